// The credits page, with a back button to the home screen.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"

class AboutScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class AboutLayer : public cocos2d::CCLayer {
public:
    bool init() override;
    virtual void backButtonClicked(cocos2d::CCObject* sender);
};
