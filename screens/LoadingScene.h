// The still card shown while a hole is built: on its first tick it builds the hole (which fades
// to the hole's scene) and never again.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"

class LoadingScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class LoadingLayer : public cocos2d::CCLayer {
public:
    LoadingLayer();
    void onEnter() override;
    bool init() override;
    void tickMe(float dt);

    bool getHasStarted() const { return started; }

private:
    bool started;
};
