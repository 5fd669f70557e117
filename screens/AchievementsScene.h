// Every award of the level data as a snap-scroll list: its picture once held (a placeholder
// before), title, description and the Ruvu Zir it pays. Built once; back returns home.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"
#include "SnapScrollList.h"

class AchievementsScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class AchievementsLayer : public cocos2d::CCLayer {
public:
    AchievementsLayer();
    ~AchievementsLayer() override;
    bool init() override;
    void ccTouchesBegan(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesMoved(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesEnded(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesCancelled(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    virtual void backButtonClicked(cocos2d::CCObject* sender);
    void tick(float dt);
    void snapToPosition();

    SnapScrollList& getList() { return list; }

private:
    SnapScrollList list;
    cocos2d::CCArray* awards;  // retained
};
