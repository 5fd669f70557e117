/*
 * Ties a dialog's time on stage to its registration with the touch dispatcher, and builds buttons
 * that call back into the dialog.
 */
#include "ModalLayer.h"

#include "CCSprite.h"
#include "CCTouchDispatcher.h"
#include "MenuItemSprite.h"

using namespace cocos2d;

// order lets just one of the two base calls run, so the children enter once, on the chosen side of
// the registration. onExit tests the same values and must stay its counterpart.
void ModalLayer::onEnter() {
    if (order == Registration::AfterChildren) CCLayerColor::onEnter();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, touchPriority, true);
    if (order == Registration::BeforeChildren) CCLayerColor::onEnter();
}

void ModalLayer::onExit() {
    if (order == Registration::AfterChildren) CCLayerColor::onExit();
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    if (order == Registration::BeforeChildren) CCLayerColor::onExit();
}

bool ModalLayer::ccTouchBegan(CCTouch*, CCEvent*) { return claimsTouches; }

MenuItemSprite* ModalLayer::addButton(const char* file, SEL_MenuHandler handler, int buttonPriority,
                                      const CCPoint& anchor, const CCPoint& at) {
    CCSprite* normal = CCSprite::spriteWithFile(file);
    if (!normal) return nullptr;
    normal->setAnchorPoint(anchor);
    MenuItemSprite* b = MenuItemSprite::itemFromNormalSprite(normal, this, handler, buttonPriority);
    if (!b) return nullptr;
    // Set again because the button does not take over the picture's anchor.
    b->setAnchorPoint(anchor);
    b->setPosition(at);
    addChild(b);
    return b;
}
