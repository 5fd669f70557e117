/*
 * Shows a card and starts the level from a timer, so that the card can reach the screen before the
 * level is built.
 */
#include "LoadingScene.h"

#include "CCDirector.h"
#include "CCSprite.h"
#include "DataController.h"
#include "ScreenLayer.h"

using namespace cocos2d;

bool LoadingScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<LoadingLayer>(this);
    return true;
}

LoadingLayer::LoadingLayer() : started(false) {}

bool LoadingLayer::init() {
    if (!CCLayer::init()) return false;
    started = false;
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    if (CCSprite* card = CCSprite::spriteWithSpriteFrameName("Loading.png")) {
        card->setPosition(ccp(win.width / 2, win.height / 2));
        card->setScaleMode(kCCNodeScaleModeMin);
        addChild(card);
    }
    return true;
}

void LoadingLayer::onEnter() {
    CCLayer::onEnter();
    schedule(schedule_selector(LoadingLayer::tickMe), 1.0f / 30);
}

void LoadingLayer::tickMe(float) {
    // The flag is set before playLevel and is not cleared on a later entry, so neither a further
    // tick nor entering the layer again builds the level twice.
    if (started) return;
    started = true;
    unschedule(schedule_selector(LoadingLayer::tickMe));
    DataController::playLevel();
}
