// After a course is chosen: practice (a picker of the course's nine holes, each played with every
// unlocked power-up) or campaign (the whole course from hole 1, through the power-up bag).
#pragma once

#include "CCLayer.h"
#include "CCScene.h"

class PracticeScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class PracticeLayer : public cocos2d::CCLayer {
public:
    bool init() override;
    virtual void backButtonClicked(cocos2d::CCObject* sender);
    virtual void campaignButtonClicked(cocos2d::CCObject* sender);
    virtual void practiceButtonClicked(cocos2d::CCObject* sender);
};

class HoleSelectScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class HoleSelectLayer : public cocos2d::CCLayer {
public:
    bool init() override;
    virtual void backButtonClicked(cocos2d::CCObject* sender);
    virtual void holeButtonClicked(cocos2d::CCObject* sender);
};
