// The dialog in which the player confirms unlocking a locked power-up type for Ruvu Zir. Yes pays,
// grants the power-up's award (which unlocks it) and shows the bag anew, with the announcement on
// top when the award was new; cancel fades the dialog away. The dialog claims no touch itself, so
// the bag's own buttons stay live below it.
#pragma once

#include "CCLabelBMFont.h"
#include "MenuItemSprite.h"
#include "ModalLayer.h"

class ConfirmBuyPowerupLayer : public ModalLayer {
public:
    ConfirmBuyPowerupLayer();

    // A new autoreleased dialog, or null when it cannot be built.
    static ConfirmBuyPowerupLayer* layerWithPowerupNum(int power);
    virtual bool initWithPowerupNum(int power);

    void confirmClicked(cocos2d::CCObject* sender);
    void cancelClicked(cocos2d::CCObject* sender);
    void cancelFinished();


    int getPower() const { return power; }
    cocos2d::CCLabelBMFont* getQuestion() const { return question; }
    MenuItemSprite* getYesButton() const { return yes; }
    MenuItemSprite* getCancelButton() const { return cancel; }

    static const int kTouchPriority = -148;
    static const int kButtonPriority = -153;
    static const char* const kTooFewZir;

private:
    int power;
    cocos2d::CCLabelBMFont* question;
    MenuItemSprite* yes;
    MenuItemSprite* cancel;
    bool answered;
};
