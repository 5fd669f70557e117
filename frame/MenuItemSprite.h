// The game's buttons: sprites that take touches themselves, as targeted swallowing delegates at a
// priority of their own.
//  - MenuItemSprite fires when a touch that began on it ends (wherever it is lifted);
//  - MyMenuItemSpriteDown fires as soon as a touch begins on it and reports the release to the
//    game state (the aim and hold buttons), also when the touch is cancelled;
//  - SpecialArrowMenuItemSprite is a touch-down button whose hit box reaches 10 points below its
//    picture (the aim arrows).
// A button takes no touch while it or any of its ancestors is hidden, or while it is disabled.
// A press that changes the scene is the last one a screen takes: until the change is applied at
// the next frame no button fires (so two fingers, or two taps in one frame, leave a screen once);
// buttons that stay on their screen fire press after press.
// Buttons play no sound; their handlers do.
#pragma once

#include "CCSprite.h"
#include "CCTouchDelegateProtocol.h"

class MenuItemSprite : public cocos2d::CCSprite, public cocos2d::CCTargetedTouchDelegate {
public:
    MenuItemSprite();
    ~MenuItemSprite() override;

    // New autoreleased buttons made from normal's picture (priority 400 unless given), or null
    // when normal is null or has no texture.
    static MenuItemSprite* itemFromNormalSprite(cocos2d::CCSprite* normal, cocos2d::CCObject* target,
                                                cocos2d::SEL_MenuHandler selector);
    static MenuItemSprite* itemFromNormalSprite(cocos2d::CCSprite* normal, cocos2d::CCObject* target,
                                                cocos2d::SEL_MenuHandler selector, int priority);

    virtual cocos2d::CCRect rect();
    virtual bool initFromNormalSprite(cocos2d::CCSprite* normal, cocos2d::CCObject* target,
                                      cocos2d::SEL_MenuHandler selector);
    virtual bool initFromNormalSprite(cocos2d::CCSprite* normal, cocos2d::CCObject* target,
                                      cocos2d::SEL_MenuHandler selector, int priority);

    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    void onEnter() override;
    void onExit() override;

    void setIsEnabled(bool enabled);
    bool getIsEnabled() const { return enabled; }
    bool getIsPressed() const { return pressed; }
    int getTouchPriority() const { return touchPriority; }
    // Calls the target's selector with the button as sender, when enabled and a target is set and
    // no scene change is waiting.
    void activate();
    // A scene change was asked for and is applied at the next frame.
    static bool isSceneChangePending();

protected:
    // Steps 1 to 6 of the hit test; extendDown widens the box below the picture.
    bool hitTest(cocos2d::CCTouch* touch, float extendDown);
    // Visible, and every ancestor visible.
    bool isShown();

    int touchPriority;
    bool enabled;
    bool pressed;
    cocos2d::CCObject* target;  // not retained
    cocos2d::SEL_MenuHandler selector;
};

class MyMenuItemSpriteDown : public MenuItemSprite {
public:
    static MyMenuItemSpriteDown* itemDownFromNormalSprite(cocos2d::CCSprite* normal, cocos2d::CCObject* target,
                                                          cocos2d::SEL_MenuHandler selector);
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    // A cancelled hold ends like a released one, so the aim does not keep turning without a
    // finger on the button. Nothing fires.
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

protected:
    // The hit test, then the fire at once; true when the touch is claimed.
    bool pressAndFire(cocos2d::CCTouch* touch, float extendDown);
};

class SpecialArrowMenuItemSprite : public MyMenuItemSpriteDown {
public:
    static SpecialArrowMenuItemSprite* itemDownFromNormalSprite(cocos2d::CCSprite* normal, cocos2d::CCObject* target,
                                                                cocos2d::SEL_MenuHandler selector);
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
};
