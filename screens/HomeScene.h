// PLACEHOLDER: the home screen is not built yet. Until it is, the intro fades to this empty
// scene (a scene holding one empty layer), which shows nothing and reacts to nothing. The real
// home screen replaces both classes.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"

class HomeScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class HomeLayer : public cocos2d::CCLayer {
public:
    bool init() override;
};
