// The main menu: title, animated background, the column of buttons (play, help, about, the award
// list or the online hub, and the challenges while the service is on) and the music and sound
// switches. Entering it applies the thirty-awards rule, starts the award sync and drops what
// the last hole left behind.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"
#include "CCSpriteBatchNode.h"
#include "MenuItemSprite.h"

class HomeScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class HomeLayer : public cocos2d::CCLayer {
public:
    // Button tags.
    enum { kPlay = 1, kAwards = 2, kAbout = 3, kHelp = 4, kChallenges = 10 };

    HomeLayer();
    bool init() override;
    void onEnter() override;
    virtual void slideOutToSelector(cocos2d::CCObject* sender);
    void keyBackClicked() override;
    virtual void vibrateClicked(cocos2d::CCObject* sender);
    virtual void soundClicked(cocos2d::CCObject* sender);
    void loadHomeScreen();

    cocos2d::CCSpriteBatchNode* getBatchNode() const { return batch; }
    MenuItemSprite* getMusicSwitch() const { return musicSwitch; }
    MenuItemSprite* getSoundSwitch() const { return soundSwitch; }

private:
    cocos2d::CCSpriteBatchNode* batch;
    MenuItemSprite* musicSwitch;
    MenuItemSprite* soundSwitch;
};
