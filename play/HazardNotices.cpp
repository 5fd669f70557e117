/*
 * Shows a picture over a darkening layer, then puts the ball back and removes itself, with no
 * input needed. The actions drive it: initWithPicture fades in and waits, okClicked fades out, and
 * removeFromParent resets the ball, about 1.1 s in all (0.3 + 0.5 + 0.3). The out-of-bounds notice
 * differs only in its picture.
 */
#include "HazardNotices.h"

#include "GameState.h"

using namespace cocos2d;

bool WaterHazardLayer::init() { return initWithPicture("WaterHazard.png"); }

bool OutOfBoundsLayer::init() { return initWithPicture("OutOfBounds.png"); }

bool WaterHazardLayer::initWithPicture(const char* frame) {
    if (!CCLayerColor::initWithColor(ccc4(17, 17, 17, 0))) return false;
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    // A missing frame only leaves the picture out; the sequence below still runs, so the ball is
    // still put back.
    if (CCSprite* picture = CCSprite::spriteWithSpriteFrameName(frame)) {
        picture->setPosition(CCPoint(win.width / 2, win.height / 2));
        addChild(picture);
    }
    runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.3f, 204), CCDelayTime::actionWithDuration(0.5f),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(WaterHazardLayer::okClicked)),
                                  nullptr));
    return true;
}

void WaterHazardLayer::okClicked() {
    runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.3f, 0),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(WaterHazardLayer::removeFromParent)),
                                  nullptr));
}

void WaterHazardLayer::removeFromParent() {
    // The ball goes back first: the removal may drop the last reference to this notice.
    GameState* state = GameState::instance();
    if (state->getBikeSprite()) state->resetFromWaterwithBike(state->getBikeSprite());
    removeFromParentAndCleanup(true);
}
