/*
 * Asks one yes-or-no question and carries the purchase through. The power-up number given to
 * layerWithPowerupNum later drives the price, the award and the announcement. Yes debits first and
 * grants only after that, so a failed payment ends in a notice on the parent instead. Both buttons
 * share the answered flag: once either answer is taken, further taps do nothing while the dialog
 * fades or the scene is replaced.
 */
#include "ConfirmBuyPowerupLayer.h"

#include <string>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "MenuFurniture.h"
#include "NoticeLayer.h"
#include "PowerSelectScene.h"
#include "PowerUnlockLayer.h"

using namespace cocos2d;
using namespace screens;

const char* const ConfirmBuyPowerupLayer::kTooFewZir = "You don't have enough ruvu zir to unlock that.";

// Touch handlers with lower numbers are served first, so the buttons at -153 get a touch before
// the layer at -148.
ConfirmBuyPowerupLayer::ConfirmBuyPowerupLayer()
    : ModalLayer(kTouchPriority, false), power(0), question(nullptr), yes(nullptr), cancel(nullptr), answered(false) {}

ConfirmBuyPowerupLayer* ConfirmBuyPowerupLayer::layerWithPowerupNum(int power) {
    ConfirmBuyPowerupLayer* layer = new ConfirmBuyPowerupLayer();
    if (!layer->initWithPowerupNum(power)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ConfirmBuyPowerupLayer::initWithPowerupNum(int type) {
    if (!initWithColor(ccc4(7, 7, 7, 0))) return false;
    power = type;
    CCSize win = winSize();
    std::string text = "Unlock the " + DataController::getPowerName(power)->m_sString + " for " +
                       std::to_string(DataController::getCostOfPowerup(power)) + " ruvu zir?";
    if ((question = label(text))) {
        question->setScale(CCNode::getMinResIndScale() * 0.4f);
        question->setPosition(ccp(win.width / 2, 0.67f * win.height));
        addChild(question);
    }
    auto button = [&](const char* file, SEL_MenuHandler handler, const CCPoint& anchor, const CCPoint& at) {
        return addButton(file, handler, kButtonPriority, anchor, at);
    };
    // The inner edges of the two buttons stand 6% of the width apart: in a window 480 wide, cancel
    // ends at 225.6 and yes starts at 254.4.
    cancel = button("ButtonPurchaseCancel.png", menu_selector(ConfirmBuyPowerupLayer::cancelClicked), ccp(1, 0.5f),
                    ccp(0.47f * win.width, 0.4f * win.height));
    yes = button("ButtonPurchaseYes.png", menu_selector(ConfirmBuyPowerupLayer::confirmClicked), ccp(0, 0.5f),
                 ccp(0.53f * win.width, 0.4f * win.height));
    runAction(CCFadeTo::actionWithDuration(0.3f, 245));
    return true;
}

void ConfirmBuyPowerupLayer::confirmClicked(CCObject*) {
    if (answered) return;
    playClick();
    // The balance was enough when the dialog opened, but another dialog opened over the same bag
    // may have spent it since: nothing is granted unpaid.
    if (!CurrencyController::debit(DataController::getCostOfPowerup(power))) {
        answered = true;
        // The parent is taken before the dialog is removed, since a removed node has none; the
        // notice goes on it so that it outlives the dialog.
        CCNode* below = getParent();
        if (below) {
            if (NoticeLayer* notice = NoticeLayer::layerWithString(kTooFewZir)) below->addChild(notice);
        }
        removeFromParentAndCleanup(true);
        return;
    }
    answered = true;
    bool granted = DataController::unlockAchievement(DataController::getAchIdFromPower(power));
    PowerUnlockLayer* announcement = nullptr;
    if (granted) {
        announcement = new PowerUnlockLayer();
        if (!announcement->initWithPower(power)) {
            // Not yet autoreleased, so a layer that fails to initialise is deleted here; the
            // payment and the award stand without it.
            delete announcement;
            announcement = nullptr;
        } else {
            announcement->autorelease();
        }
    }
    PowerSelectScene* bag = makeScreen<PowerSelectScene>();
    if (!bag) {
        // The bag cannot be shown anew: stay on this screen, with the announcement over it.
        CCLog("power-up bag could not be built after the unlock");
        CCScene* running = CCDirector::sharedDirector()->getRunningScene();
        if (announcement && running) running->addChild(announcement);
        removeFromParentAndCleanup(true);
        return;
    }
    // The announcement belongs to the new scene, not to the dialog, which goes away with the old
    // one.
    if (announcement) bag->addChild(announcement);
    CCDirector::sharedDirector()->replaceScene(bag);
}

void ConfirmBuyPowerupLayer::cancelClicked(CCObject*) {
    if (answered) return;
    answered = true;
    playClick();
    // A cancel within the first 0.3 s would otherwise leave the fade to 245 running against the
    // fade to 0.
    stopAllActions();
    runAction(CCSequence::actions(
        CCFadeTo::actionWithDuration(0.2f, 0),
        CCCallFunc::actionWithTarget(this, callfunc_selector(ConfirmBuyPowerupLayer::cancelFinished)), nullptr));
}

void ConfirmBuyPowerupLayer::cancelFinished() { removeFromParentAndCleanup(true); }
