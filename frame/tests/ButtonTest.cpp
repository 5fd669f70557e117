// The three button kinds: hit boxes, visibility (also of ancestors), enabled state and scale,
// firing on touch-up or touch-down, and passing unclaimed touches on.
#include "ButtonFixture.h"

using namespace cocos2d;
using namespace frametest;
using namespace buttontest;

namespace {

TEST_F(ButtonTest, HitBoxesVisibilityEnabledAndScale) {
    struct Case {
        const char* what;
        Kind kind;
        float x, y;
        bool visible, parentVisible, enabled;
        float scale;
        bool claimed;
    } cases[] = {
        {"plain, centre", Plain, 100, 100, true, true, true, 1, true},
        {"plain, inside the corner", Plain, 81, 91, true, true, true, 1, true},
        {"plain, outside right", Plain, 121, 100, true, true, true, 1, false},
        {"plain, 5 below", Plain, 100, 85, true, true, true, 1, false},
        {"down, centre", Down, 100, 100, true, true, true, 1, true},
        {"down, 5 below", Down, 100, 85, true, true, true, 1, false},
        {"arrow, centre", Arrow, 100, 100, true, true, true, 1, true},
        {"arrow, 5 below", Arrow, 100, 85, true, true, true, 1, true},
        {"arrow, 9 below", Arrow, 100, 81, true, true, true, 1, true},
        {"arrow, 11 below", Arrow, 100, 79, true, true, true, 1, false},
        {"arrow, 5 above", Arrow, 100, 115, true, true, true, 1, false},
        {"hidden", Plain, 100, 100, false, true, true, 1, false},
        {"parent hidden", Plain, 100, 100, true, false, true, 1, false},
        {"parent hidden, arrow", Arrow, 100, 100, true, false, true, 1, false},
        {"disabled", Plain, 100, 100, true, true, false, 1, false},
        {"disabled, down", Down, 100, 100, true, true, false, 1, false},
        {"scale 2 reaches further", Plain, 135, 100, true, true, true, 2, true},
        {"scale 1 does not", Plain, 135, 100, true, true, true, 1, false},
        {"scale 2, arrow's extension doubles too", Arrow, 100, 65, true, true, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuItemSprite* b = make(c.kind);
        b->setIsVisible(c.visible);
        parent->setIsVisible(c.parentVisible);
        b->setIsEnabled(c.enabled);
        b->setScale(c.scale);
        target->fires = 0;
        probe->began = 0;

        touch(kCCTouchPhaseBegan, c.x, c.y);
        EXPECT_EQ(probe->began, c.claimed ? 0 : 1);
        EXPECT_EQ(b->getIsPressed(), c.claimed);
        // Touch-down kinds fire on the begin, the plain one only on the end.
        EXPECT_EQ(target->fires, c.claimed && c.kind != Plain ? 1 : 0);
        touch(kCCTouchPhaseEnded, c.x, c.y);
        EXPECT_EQ(target->fires, c.claimed ? 1 : 0);
        EXPECT_FALSE(b->getIsPressed());
        if (c.claimed) { EXPECT_EQ(target->lastSender, b); }

        b->removeFromParentAndCleanup(true);
        parent->setIsVisible(true);
        stepFrames(1);
    }
}

TEST_F(ButtonTest, PlainFiresWhenLiftedElsewhereButNotWhenMovedOnto) {
    make(Plain);
    touch(kCCTouchPhaseBegan, 100, 100);
    touch(kCCTouchPhaseMoved, 400, 400);
    touch(kCCTouchPhaseEnded, 400, 400);
    EXPECT_EQ(target->fires, 1);

    touch(kCCTouchPhaseBegan, 300, 300);  // begins outside: the probe takes it
    touch(kCCTouchPhaseMoved, 100, 100);
    touch(kCCTouchPhaseEnded, 100, 100);
    EXPECT_EQ(target->fires, 1);
    EXPECT_EQ(probe->began, 1);
}

// A press that changes the scene is the screen's last until the change is applied: two fingers
// released in one touch event, or a second tap in the same frame, leave once. A button that stays
// on its screen fires press after press.
class Leaver : public CCObject {
public:
    void leave(CCObject*) {
        ++fires;
        CCDirector::sharedDirector()->pushScene(CCScene::node());
    }
    int fires = 0;
};

TEST_F(ButtonTest, APressThatLeavesTheScreenIsTakenOnce) {
    namespace ct = cocos2d::testing;
    Leaver* leaver = new Leaver();
    auto button = [&](float x, SEL_MenuHandler sel, CCObject* t) {
        MenuItemSprite* b = MenuItemSprite::itemFromNormalSprite(CCSprite::spriteWithFile("Button.png"), t, sel);
        b->setPosition(ccp(x, 100));
        parent->addChild(b);
        return b;
    };
    MenuItemSprite* left = button(100, menu_selector(Leaver::leave), leaver);
    MenuItemSprite* right = button(200, menu_selector(Leaver::leave), leaver);
    MenuItemSprite* stays = button(300, menu_selector(Target::fire), target);
    stepFrames(1);
    auto both = [&](MenuItemSprite* a, MenuItemSprite* b) {
        std::vector<ct::TouchPoint> points = {{1, ct::viewCentreOf(a).x, ct::viewCentreOf(a).y},
                                              {2, ct::viewCentreOf(b).x, ct::viewCentreOf(b).y}};
        ct::touches(kCCTouchPhaseBegan, points);
        ct::touches(kCCTouchPhaseEnded, points);
    };
    // The button that stays: two fingers and two taps in one frame all fire.
    ct::tap(stays);
    ct::tap(stays);
    EXPECT_EQ(target->fires, 2);
    // Two leaving buttons in one event, then two fingers on one of them, then a second tap.
    both(left, right);
    EXPECT_EQ(leaver->fires, 1);
    EXPECT_EQ(CCDirector::sharedDirector()->getSceneStackDepth(), 2u);
    both(left, left);
    ct::tap(right);
    ct::tap(stays);  // the screen is on its way out: nothing on it fires
    EXPECT_EQ(leaver->fires, 1);
    EXPECT_EQ(target->fires, 2);
    // Back on the screen after the change was applied, its buttons work again.
    stepFrames(1);
    CCDirector::sharedDirector()->popScene();
    stepFrames(1);
    ASSERT_EQ(CCDirector::sharedDirector()->getRunningScene(), scene);
    ct::tap(right);
    EXPECT_EQ(leaver->fires, 2);
    stepFrames(1);
    leaver->release();
}

TEST_F(ButtonTest, CancelledTouchFiresNothing) {
    MenuItemSprite* b = make(Plain);
    touch(kCCTouchPhaseBegan, 100, 100);
    touch(kCCTouchPhaseCancelled, 100, 100);
    EXPECT_FALSE(b->getIsPressed());
    EXPECT_EQ(target->fires, 0);
}

TEST_F(ButtonTest, PriorityAndRegistrationLifetime) {
    CCSprite* normal = CCSprite::spriteWithFile("Button.png");
    MenuItemSprite* b = MenuItemSprite::itemFromNormalSprite(normal, target, menu_selector(Target::fire), -163);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTouchPriority(), -163);
    EXPECT_EQ(b->getContentSize().width, 40);
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(b));
    parent->addChild(b);
    stepFrames(1);
    EXPECT_TRUE(CCTouchDispatcher::sharedDispatcher()->isRegistered(b));
    b->removeFromParentAndCleanup(true);
    stepFrames(1);
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(b));
}

TEST_F(ButtonTest, MissingPictureGivesNoButton) {
    EXPECT_EQ(MenuItemSprite::itemFromNormalSprite(nullptr, target, menu_selector(Target::fire)), nullptr);
    EXPECT_EQ(MyMenuItemSpriteDown::itemDownFromNormalSprite(nullptr, target, menu_selector(Target::fire)), nullptr);
    EXPECT_EQ(SpecialArrowMenuItemSprite::itemDownFromNormalSprite(nullptr, target, menu_selector(Target::fire)), nullptr);
}

TEST_F(ButtonTest, RectFollowsPositionSizeAndAnchor) {
    MenuItemSprite* b = make(Plain);
    b->setAnchorPoint(ccp(0, 1));
    b->setPosition(ccp(10, 590));
    CCRect r = b->rect();
    EXPECT_FLOAT_EQ(r.origin.x, 10);
    EXPECT_FLOAT_EQ(r.origin.y, 570);
    EXPECT_FLOAT_EQ(r.size.width, 40);
    EXPECT_FLOAT_EQ(r.size.height, 20);
}

}  // namespace
