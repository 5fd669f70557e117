// The announcement that a power-up type has just been unlocked: a dark full-window layer that
// pops the power-up's picture in, offers its instructions page and a back button that fades the
// layer away. It claims every touch outside its two buttons and keeps the hole paused from
// entering until back is pressed. Several can be stacked; each closes on its own.
#pragma once

#include "CCSprite.h"
#include "CCTouchDelegateProtocol.h"
#include "MenuItemSprite.h"
#include "ModalLayer.h"

class PowerUnlockLayer : public ModalLayer {
public:
    PowerUnlockLayer();
    ~PowerUnlockLayer() override;

    // Creators new the layer, call this, autorelease it and add it to the scene it belongs to.
    virtual bool initWithPower(int power);

    void onEnter() override;

    void cancelClicked(cocos2d::CCObject* sender);
    void instructionsClicked(cocos2d::CCObject* sender);
    void cancelFinished();
    void removeFromParent();
    void fadedIn() {}

    int getPower() const { return power; }
    cocos2d::CCSprite* getPicture() const { return picture; }
    cocos2d::CCSprite* getInstructionsPage() const { return instructionsPage; }
    MenuItemSprite* getBackButton() const { return backButton; }
    MenuItemSprite* getInstructionsButton() const { return instructionsButton; }

    static const int kTouchPriority = -123;
    static const int kButtonPriority = -125;

private:
    int power;
    cocos2d::CCSprite* picture;           // child; null when the picture is missing
    cocos2d::CCSprite* instructionsPage;  // child; null when the page is missing
    MenuItemSprite* backButton;
    MenuItemSprite* instructionsButton;
    bool closing;
};
