// The online hub: the three course-pack leaderboards, the award list and the player's profile.
// Every button but back first checks that a network connection exists.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"

class SocialLayer : public cocos2d::CCLayer {
public:
    bool init() override;

    void backButtonClicked(cocos2d::CCObject* sender);
    // The pressed pack button's tag picks the board: 0 (middle) pack 0 "Tour 2", 1 (left) pack 1
    // "Tour 1", 2 (right) pack 2 "Tour 3".
    void leaderboardsClicked(cocos2d::CCObject* sender);
    void achievementsClicked(cocos2d::CCObject* sender);
    void profileClicked(cocos2d::CCObject* sender);
};

class SocialScene : public cocos2d::CCScene {
public:
    // True even when the layer could not be built (then the scene stays empty).
    bool init() override;
};
