/*
 * Builds a modal announcement whose stages are driven by cocos2d actions. initWithPower lays a
 * picture and a hidden instructions page on the same centre point, then fades the backdrop in
 * while the picture pops. Entering the stage pauses the game; cancelClicked resumes it at once, so
 * play is already running during the 0.4 s fade-out. Removal comes last, through cancelFinished,
 * when that fade has ended.
 */
#include "PowerUnlockLayer.h"

#include <string>

#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "GameLink.h"
#include "MenuFurniture.h"

using namespace cocos2d;
using namespace screens;

PowerUnlockLayer::PowerUnlockLayer()
    : ModalLayer(kTouchPriority, true), power(0), picture(nullptr), instructionsPage(nullptr), backButton(nullptr),
      instructionsButton(nullptr), closing(false) {}

PowerUnlockLayer::~PowerUnlockLayer() {}

bool PowerUnlockLayer::initWithPower(int type) {
    CCSize win = winSize();
    if (!initWithColorWidthHeight(ccc4(17, 17, 17, 0), win.width, win.height)) return false;
    power = type;
    CCPoint centre = ccp(win.width / 2, win.height / 2);

    std::string unlocked = "Power" + std::to_string(power) + "ScreenUnlocked.png";
    float pictureHeight = 0;
    // The scale addFile leaves on the sprite is its resting size s. The picture starts at 0.3,
    // overshoots to s + 0.1 and settles on s: with s = 0.5 that is 0.3, 0.6, 0.5, finished after
    // 0.1 + 0.13 + 0.05 = 0.28 s.
    if ((picture = addFile(this, unlocked.c_str(), ccp(0.5f, 0.5f), centre))) {
        picture->setOpacity(255);
        float s = picture->getScale();
        pictureHeight = picture->getContentSize().height;
        picture->setScale(0.3f);
        picture->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(0.1f),
            CCEaseExponentialOut::actionWithAction(CCScaleTo::actionWithDuration(0.13f, s + 0.1f)),
            CCEaseExponentialIn::actionWithAction(CCScaleTo::actionWithDuration(0.05f, s)), nullptr));
    }

    std::string page = "Power" + std::to_string(power) + "ScreenInstructions.png";
    if ((instructionsPage = addFile(this, page.c_str(), ccp(0.5f, 0.5f), centre))) instructionsPage->setIsVisible(false);

    // The buttons' -125 is below the layer's -123, and cocos2d offers a touch to lower values
    // first, so they get it before the layer claims it.
    auto button = [&](const char* file, SEL_MenuHandler handler, const CCPoint& anchor, const CCPoint& at) {
        return addButton(file, handler, kButtonPriority, anchor, at);
    };
    backButton = button("ButtonBack.png", menu_selector(PowerUnlockLayer::cancelClicked), ccp(0, 1),
                        ccp(10, win.height - 10));
    // pictureHeight is unscaled, hence the resolution factor. A height of 400 at factor 0.5 puts
    // the button's top edge 0.3 * 400 * 0.5 = 60 below the centre; without a picture it sits on
    // the centre.
    instructionsButton =
        button("ButtonInstructions.png", menu_selector(PowerUnlockLayer::instructionsClicked), ccp(0.5f, 1),
               ccp(win.width / 2, win.height / 2 - 0.3f * pictureHeight * CCNode::getMinResIndScale()));

    runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.3f, 255),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(PowerUnlockLayer::fadedIn)),
                                  nullptr));
    return true;
}

void PowerUnlockLayer::onEnter() {
    GameLink::setIsPaused(true);
    ModalLayer::onEnter();
}

void PowerUnlockLayer::instructionsClicked(CCObject* sender) {
    if (CCNode* node = dynamic_cast<CCNode*>(sender)) node->setIsVisible(false);
    if (picture) picture->setIsVisible(false);
    if (instructionsPage) {
        instructionsPage->setIsVisible(true);
        instructionsPage->setOpacity(255);
    }
}

void PowerUnlockLayer::cancelClicked(CCObject*) {
    // A second press while the layer fades away would start a second removal.
    if (closing) return;
    closing = true;
    playClick();
    GameLink::setIsPaused(false);
    // A press within the first 0.3 s would otherwise leave the fade-in running against the
    // fade-out.
    stopAllActions();
    runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.4f, 0),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(PowerUnlockLayer::cancelFinished)),
                                  nullptr));
}

void PowerUnlockLayer::cancelFinished() { removeFromParent(); }

// The parent's reference may be the last one, so nothing may touch the layer after this call.
void PowerUnlockLayer::removeFromParent() { removeFromParentAndCleanup(true); }
