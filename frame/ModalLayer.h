// Base of the game's modal dialogs: a colour layer that, while it is on stage, is a targeted touch
// handler at a fixed priority which swallows the touches it claims. Each dialog gives its priority,
// whether it claims touches at all, and whether it registers before its children do (the usual
// order: it registers, then the layer's onEnter brings the children in) or after them.
#pragma once

#include "CCLayerColor.h"

class MenuItemSprite;

class ModalLayer : public cocos2d::CCLayerColor {
public:
    void onEnter() override;
    void onExit() override;

    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}
    void ccTouchEnded(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}
    void ccTouchCancelled(cocos2d::CCTouch*, cocos2d::CCEvent*) override {}

protected:
    enum class Registration {
        BeforeChildren,  // register, then the layer's onEnter; leave before the layer's onExit
        AfterChildren,   // the layer's onEnter, then register; leave after the layer's onExit
    };

    ModalLayer(int touchPriority, bool claimsTouches, Registration order = Registration::BeforeChildren)
        : touchPriority(touchPriority), claimsTouches(claimsTouches), order(order) {}

    // Adds a button of the picture `file` (anchored at `anchor`, placed at `at`) that calls `handler` on
    // this dialog at touch priority `buttonPriority`. Null, with nothing added, when the picture or the
    // button cannot be made.
    MenuItemSprite* addButton(const char* file, cocos2d::SEL_MenuHandler handler, int buttonPriority,
                              const cocos2d::CCPoint& anchor, const cocos2d::CCPoint& at);

private:
    int touchPriority;
    bool claimsTouches;
    Registration order;
};
