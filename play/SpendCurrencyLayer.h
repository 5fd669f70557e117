// The shop the power-up picker opens: one more use of each unlocked power-up for 10 Ruvu Zir,
// with the purse's balance and a close button. While it is open the hole is paused.
#pragma once

#include "ModalLayer.h"
#include "cocos2d.h"

class SpendCurrencyLayer : public ModalLayer {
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

    cocos2d::CCLabelBMFont* getBalanceLabel() { return m_pBalance; }
    int getPurchases(int type) const { return type >= 0 && type < 20 ? m_nPurchases[type] : 0; }

private:
    cocos2d::CCLabelBMFont* m_pBalance;
    int m_nPurchases[20];
};
