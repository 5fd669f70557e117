#include "ModalLayer.h"

#include "CCTouchDispatcher.h"

using namespace cocos2d;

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
