// The scene of a hole (background, world layer, heads-up display) and the world layer itself:
// it drives the frame tick and lets the player look around the hole with one finger.
#pragma once

#include "cocos2d.h"

class GameScene : public cocos2d::CCScene {
public:
    static GameScene* node();
    bool init() override;
};

class GameLayer : public cocos2d::CCLayer {
public:
    GameLayer();
    ~GameLayer() override;
    static GameLayer* node();
    bool init() override;

    void update(cocos2d::ccTime dt) override;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    int getTrackedTouch() const { return m_nTrackedTouch; }
    float getTouchAge() const { return m_fTouchAge; }

private:
    int m_nTrackedTouch;
    float m_fTouchAge;
    cocos2d::CCPoint m_tDragStart;
};
