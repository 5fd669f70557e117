// The dialog for buying Ruvu Zir packs (no screen opens it in this build): five pack buttons, a
// close button, and while a purchase runs a "Processing..." cover that polls the billing
// interface until the purchase ends, is cancelled, fails or times out after 15 s. The outcome is
// told in a message box on the screen below, and the dialog goes away. The dialog claims every
// touch outside its buttons while it is up.
#pragma once

#include "CCLabelBMFont.h"
#include "CurrencyController.h"
#include "MenuItemSprite.h"
#include "ModalLayer.h"

class CurrencyPackSelectLayer : public ModalLayer {
public:
    CurrencyPackSelectLayer();

    // A new autoreleased dialog, or null when it cannot be built.
    static CurrencyPackSelectLayer* layerWithColor(const cocos2d::ccColor4B& color);
    bool initWithColor(const cocos2d::ccColor4B& color) override;


    void packClicked(cocos2d::CCObject* sender);
    void startPurchase();
    void poll(float dt);
    void closeClicked(cocos2d::CCObject* sender);
    void closeFinished();

    cocos2d::CCLabelBMFont* getText() const { return text; }
    MenuItemSprite* getPackButton(int pack) const { return pack >= 1 && pack <= 5 ? packs[pack - 1] : nullptr; }
    MenuItemSprite* getCloseButton() const { return close; }
    cocos2d::CCLayerColor* getProcessingLayer() const { return processing; }
    bool getIsPurchasing() const { return purchasing; }

    static const int kTouchPriority = -148;
    static const int kButtonPriority = -153;
    static const float kTimeout;

private:
    void finish(const char* message);

    cocos2d::CCLabelBMFont* text;
    MenuItemSprite* packs[5];
    MenuItemSprite* close;
    cocos2d::CCLayerColor* processing;  // child while a purchase runs
    buckPurchase pack;
    bool purchasing;
    float waited;
};
