// The touch-down buttons end the hole's aim hold when they are lifted or the touch is cancelled.
#include "ButtonFixture.h"
#include "GameState.h"

using namespace cocos2d;
using namespace frametest;
using namespace buttontest;

namespace {

TEST_F(ButtonTest, ReleasingATouchDownButtonEndsTheAimHold) {
    for (Kind kind : {Down, Arrow}) {
        GameState::instance()->setIsRotatingLeft(true);
        MenuItemSprite* b = make(kind);
        touch(kCCTouchPhaseBegan, 100, kind == Arrow ? 85 : 100);  // the arrow: in its extended box
        EXPECT_TRUE(GameState::instance()->getIsRotatingLeft());
        touch(kCCTouchPhaseEnded, 600, 400);  // lifted elsewhere
        EXPECT_FALSE(GameState::instance()->getIsRotatingLeft()) << kind;
        EXPECT_EQ(target->fires, 1);  // fired on the begin only
        target->fires = 0;
        b->removeFromParentAndCleanup(true);
        stepFrames(1);
    }
}

TEST_F(ButtonTest, CancelledHoldEndsTheAimHoldWithoutFiring) {
    for (Kind kind : {Down, Arrow}) {
        SCOPED_TRACE(kind);
        MenuItemSprite* b = make(kind);
        touch(kCCTouchPhaseBegan, 100, 100);
        GameState::instance()->setIsRotatingLeft(true);  // the handler started the turn
        touch(kCCTouchPhaseCancelled, 100, 100);
        EXPECT_FALSE(GameState::instance()->getIsRotatingLeft());
        EXPECT_FALSE(b->getIsPressed());
        EXPECT_EQ(target->fires, 1);  // the begin only
        target->fires = 0;
        b->removeFromParentAndCleanup(true);
        stepFrames(1);
    }
}

}  // namespace
