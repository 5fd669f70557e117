/*
 * Runs one pack purchase from tap to outcome. packClicked records the pack and raises the cover,
 * startPurchase follows a moment later with the billing call and the polling, and poll turns the
 * billing status into one of four endings. These all pass through finish, which clears the
 * purchase state, leaves a notice on the parent and removes the dialog. The purchasing flag spans
 * the whole run and blocks both a second pack and the close button.
 */
#include "CurrencyPackSelectLayer.h"

#include <string>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "MenuFurniture.h"
#include "NoticeLayer.h"
#include "Purchases.h"

using namespace cocos2d;
using namespace screens;

// Seconds, measured as the sum of the poll intervals; at 30 polls a second that is about 450
// polls.
const float CurrencyPackSelectLayer::kTimeout = 15.0f;

CurrencyPackSelectLayer::CurrencyPackSelectLayer()
    : ModalLayer(kTouchPriority, true), text(nullptr), packs{}, close(nullptr), processing(nullptr), pack(buckPurchase1),
      purchasing(false), waited(0) {}

CurrencyPackSelectLayer* CurrencyPackSelectLayer::layerWithColor(const ccColor4B& color) {
    CurrencyPackSelectLayer* layer = new CurrencyPackSelectLayer();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CurrencyPackSelectLayer::initWithColor(const ccColor4B& color) {
    // The caller's alpha is dropped: the layer starts clear and the fade below brings it to 245.
    // The call is qualified because an unqualified one would enter this override again.
    if (!CCLayerColor::initWithColor(ccc4(color.r, color.g, color.b, 0))) return false;
    CCSize win = winSize();
    float s = CCNode::getMinResIndScale();
    // Read once while building: without billing the text and the packs are hidden, and the close
    // button is left as the way out.
    bool billing = Purchases::instance()->isBillingSupported();

    if ((text = label("Tap to buy additional ruvu zir."))) {
        text->setScale(s * 0.37f);
        text->setPosition(ccp(win.width / 2, 0.8f * win.height));
        text->setIsVisible(billing);
        addChild(text);
    }
    // The five packs in a row across the middle of the window.
    static const char* const kFrames[] = {"Bux50.png", "Bux150.png", "Bux500.png", "Bux1500.png", "Bux5000.png"};
    for (int i = 0; i < 5; ++i) {
        CCSprite* picture = CCSprite::spriteWithSpriteFrameName(kFrames[i]);
        if (!picture) continue;
        MenuItemSprite* b = MenuItemSprite::itemFromNormalSprite(
            picture, this, menu_selector(CurrencyPackSelectLayer::packClicked), kButtonPriority);
        if (!b) continue;
        // packClicked turns these tags, 1 to 5, into a pack. The row divides the width by six, so
        // at 480 the packs stand at 80, 160, 240, 320 and 400; a pack without its picture leaves a
        // gap and a null entry.
        b->setTag(i + 1);
        b->setPosition(ccp(win.width * (i + 1) / 6.0f, win.height / 2));
        b->setIsVisible(billing);
        addChild(b);
        packs[i] = b;
    }
    if (CCSprite* picture = CCSprite::spriteWithSpriteFrameName("Close.png")) {
        picture->setAnchorPoint(ccp(1, 1));
        if ((close = MenuItemSprite::itemFromNormalSprite(picture, this,
                                                          menu_selector(CurrencyPackSelectLayer::closeClicked),
                                                          kButtonPriority))) {
            close->setAnchorPoint(ccp(1, 1));
            close->setPosition(ccp(win.width - 10, win.height - 10));
            addChild(close);
        }
    }
    runAction(CCFadeTo::actionWithDuration(0.3f, 245));
    return true;
}

void CurrencyPackSelectLayer::packClicked(CCObject* sender) {
    // One purchase at a time: the cover goes up only for a purchase that really starts, so a
    // second tap cannot leave one behind that nothing removes.
    if (purchasing || Purchases::instance()->hasPendingPurchase()) return;
    CCNode* node = dynamic_cast<CCNode*>(sender);
    pack = Purchases::packFromInt(node ? node->getTag() : 1);
    // Set at the tap rather than in startPurchase, so a tap during the short delay below is
    // refused too.
    purchasing = true;
    waited = 0;
    CCSize win = winSize();
    processing = new CCLayerColor();
    if (processing->initWithColorWidthHeight(ccc4(0, 0, 0, 246), win.width, win.height)) {
        processing->autorelease();
        if (CCLabelBMFont* l = label("Processing...")) {
            l->setScale(CCNode::getMinResIndScale() * 0.4f);
            l->setPosition(ccp(win.width / 2, win.height / 2));
            processing->addChild(l);
        }
        addChild(processing, 10);
    } else {
        delete processing;
        processing = nullptr;
    }
    // 0.02 s is longer than one frame at 60 a second (about 0.017 s), so the cover can be drawn
    // before the billing call is made.
    runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(0.02f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CurrencyPackSelectLayer::startPurchase)), nullptr));
}

void CurrencyPackSelectLayer::startPurchase() {
    playClick();
    schedule(schedule_selector(CurrencyPackSelectLayer::poll), 1.0f / 30);
    Purchases::instance()->buyBucks(pack);
}

void CurrencyPackSelectLayer::poll(float dt) {
    waited += dt;
    // The status is looked at before the time, so a success on the poll that passes 15 s is still
    // credited.
    int status = Purchases::instance()->isPendingBuckPurchaseComplete(pack);
    switch (Purchases::resultFromInt(status)) {
        case kPurchaseSucceeded:
            // Credited before finish, which confirms the purchase and removes the dialog; no
            // member may be used after it returns.
            CurrencyController::creditPurchase(pack);
            finish("Purchase successful!");
            return;
        case kPurchaseCanceled:
            finish("Purchase canceled.");
            return;
        case kPurchasePending:
            if (waited >= kTimeout) finish("Error. Purchase has timed out.");
            return;
        default:
            finish("Error. Purchase failed.");
            return;
    }
}

void CurrencyPackSelectLayer::finish(const char* message) {
    // Polling stops first, so no later poll can credit or report the same purchase again.
    unschedule(schedule_selector(CurrencyPackSelectLayer::poll));
    Purchases::instance()->confirmBuckPurchaseComplete(pack);
    purchasing = false;
    if (processing) {
        processing->removeFromParentAndCleanup(true);
        processing = nullptr;
    }
    if (CCNode* below = getParent()) {
        if (NoticeLayer* notice = NoticeLayer::layerWithString(message)) below->addChild(notice);
    }
    removeFromParentAndCleanup(true);
}

void CurrencyPackSelectLayer::closeClicked(CCObject*) {
    // A running purchase ends through its own outcome (and is confirmed there), not by closing.
    if (purchasing) return;
    playClick();
    stopAllActions();
    runAction(CCSequence::actions(
        CCFadeTo::actionWithDuration(0.2f, 0),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CurrencyPackSelectLayer::closeFinished)), nullptr));
}

void CurrencyPackSelectLayer::closeFinished() { removeFromParentAndCleanup(true); }
