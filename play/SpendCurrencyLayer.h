// The shop the power-up picker opens: one more use of each unlocked power-up for 10 Ruvu Zir,
// with the purse's balance and a close button. While it is open the hole is paused.
#pragma once

#include "cocos2d.h"

class SpendCurrencyLayer : public cocos2d::CCLayerColor {
public:
    SpendCurrencyLayer();
    static SpendCurrencyLayer* layerWithColor(const cocos2d::ccColor4B& colour);
    bool initWithColor(const cocos2d::ccColor4B& colour) override;
    void packClicked(cocos2d::CCObject* sender);
    void cancelClicked(cocos2d::CCObject* sender);
    void cancelFinished();
    void tickMe(cocos2d::ccTime dt);
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}
    void ccTouchEnded(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}
    void ccTouchCancelled(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}

    cocos2d::CCLabelBMFont* getBalanceLabel() { return m_pBalance; }
    int getPurchases(int type) const { return type >= 0 && type < 20 ? m_nPurchases[type] : 0; }

private:
    cocos2d::CCLabelBMFont* m_pBalance;
    int m_nPurchases[20];
};
