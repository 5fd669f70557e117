// The intro: a logo sequence of about four and a half seconds, then a 1 s fade to the home screen.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"
#include "CCSprite.h"

class IntroScene : public cocos2d::CCScene {
public:
    ~IntroScene() override;
    bool init() override;
};

class IntroLayer : public cocos2d::CCLayer {
public:
    IntroLayer();
    ~IntroLayer() override;
    bool init() override;
    // Builds the four logos and starts the sequence.
    void onEnterTransitionDidFinish() override;
    virtual void loadNewBg();  // does nothing
    virtual void loadNewBg2();
    virtual void loadNewBg3();

    cocos2d::CCSprite* getIceLogo() const { return ice; }
    cocos2d::CCSprite* getSuperLogo() const { return super; }
    cocos2d::CCSprite* getStickyLogo() const { return sticky; }
    cocos2d::CCSprite* getEntryLogo() const { return entry; }

private:
    // Plain references; the layer holds them as children.
    cocos2d::CCSprite* ice;
    cocos2d::CCSprite* super;
    cocos2d::CCSprite* sticky;
    cocos2d::CCSprite* entry;
};
