// A tutorial tip over the heads-up display: a picture, a text image and a continue button. While
// it is up the hole is paused; continuing marks the tip as seen so it is not shown again.
#pragma once

#include "cocos2d.h"

class TipLayer : public cocos2d::CCLayerColor {
public:
    TipLayer() : m_nTip(0) {}
    virtual bool initWithTip(int tip);
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}
    void ccTouchEnded(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}
    void ccTouchCancelled(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}
    void cancelClicked(cocos2d::CCObject* sender);
    int getTip() const { return m_nTip; }

private:
    void removeTip();
    int m_nTip;
};
