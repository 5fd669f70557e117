// The online screens' scrolling list: drag at four times the finger's travel within bounds, the
// glide to the nearest resting position, hiding by the visible rectangle, the swipe hint.
#include <gtest/gtest.h>

#include <vector>

#include "CCDirector.h"
#include "CCScene.h"
#include "ScrollLayer.h"
#include "ThumbSwipeSprite.h"
#include "engine_testing.h"

using namespace cocos2d;
namespace t = cocos2d::testing;

namespace {

class RecordingList : public ScrollLayer {
public:
    void positionChanged(CCPoint position) override { positions.push_back(position.y); }
    std::vector<float> positions;
};

class ScrollLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = new t::EngineSession();
        scene = CCScene::node();
        list = new RecordingList();
        ASSERT_TRUE(list->init());
        list->autorelease();
        scene->addChild(list);
        CCDirector::sharedDirector()->runWithScene(scene);
        t::stepFrame();
    }
    void TearDown() override { delete session; }

    // n plain items, 50 apart; the visible rectangle is the window below y 400.
    void fill(unsigned n, CCRect visible = CCRect(0, 0, 1024, 400)) {
        CCArray* nodes = CCArray::arrayWithCapacity(n);
        for (unsigned i = 0; i < n; ++i) {
            CCNode* item = new CCNode();
            item->autorelease();
            nodes->addObject(item);
        }
        list->setScrollNodes(nodes, 50, visible, true);
        t::runFor(0.6f);  // the first glide (onto the position it is at)
        list->positions.clear();
    }
    float columnY() { return list->getListContainer()->getPosition().y; }
    CCNode* item(unsigned i) { return static_cast<CCNode*>(list->getItems()->objectAtIndex(i)); }
    // A one-finger drag by dy points upward on screen (view y runs down), then lifted.
    void drag(float dy, bool lift = true) {
        t::touchBegan(0, 500, 400);
        t::stepFrame();
        t::touchMoved(0, 500, 400 - dy);
        t::stepFrame();
        if (lift) t::touchEnded(0, 500, 400 - dy);
    }

    t::EngineSession* session = nullptr;
    CCScene* scene = nullptr;
    RecordingList* list = nullptr;
};

TEST_F(ScrollLayerTest, ItemsStackUpwardBetweenTheBounds) {
    fill(10);
    // Lower bound: H/2 + s - n*s; upper: lower + (n-1)*s.
    EXPECT_FLOAT_EQ(list->getLowerBound(), -150);
    EXPECT_FLOAT_EQ(list->getUpperBound(), 300);
    EXPECT_FLOAT_EQ(columnY(), -150);
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(item(i)->getPosition().y, 20 + 50.0f * i);
        EXPECT_EQ(item(i)->getAnchorPoint().y, 1);
    }
}

TEST_F(ScrollLayerTest, DragMovesFourTimesTheFingerWithinBounds) {
    fill(10);
    drag(10, false);
    EXPECT_FLOAT_EQ(columnY(), -110);  // 10 points of finger: 40 of column
    ASSERT_FALSE(list->positions.empty());
    EXPECT_FLOAT_EQ(list->positions.back(), -110);
    t::stepFrame();  // reported every tick while the finger is down, moving or not
    EXPECT_FLOAT_EQ(list->positions.back(), -110);
    t::touchMoved(0, 500, 0);  // far up: held at the upper bound
    t::stepFrame();
    EXPECT_FLOAT_EQ(columnY(), 300);
    t::touchMoved(0, 500, 599);  // far down: held at the lower bound
    t::stepFrame();
    EXPECT_FLOAT_EQ(columnY(), -150);
    t::touchEnded(0, 500, 599);
}

TEST_F(ScrollLayerTest, ReleaseGlidesToTheNearestRestingPosition) {
    struct Case {
        float finger;  // points of finger travel upward
        float rest;    // where the column settles
    };
    const Case cases[] = {
        {10, -100},     // column at -110: nearest step -100
        {6.25f, -150},  // column at -125, exactly between -150 and -100: the lower one
        {7, -100},      // column at -122
        {200, 300},     // clamped to the top
    };
    for (const Case& c : cases) {
        fill(10);
        drag(c.finger);
        ASSERT_FALSE(list->positions.empty());
        EXPECT_FLOAT_EQ(list->positions.back(), c.rest) << c.finger;  // told at once
        t::runFor(0.6f);
        EXPECT_NEAR(columnY(), c.rest, 0.01f) << c.finger;
        list->unscheduleAllSelectors();
        list->setIsTouchEnabled(false);
        list->clearScroll();
        EXPECT_EQ(list->getListContainer(), nullptr);
    }
}

TEST_F(ScrollLayerTest, OneItemCannotMove) {
    fill(1);
    EXPECT_FLOAT_EQ(list->getLowerBound(), 300);
    EXPECT_FLOAT_EQ(list->getUpperBound(), 300);
    drag(30);
    t::runFor(0.6f);
    EXPECT_FLOAT_EQ(columnY(), 300);
}

TEST_F(ScrollLayerTest, TwoFingersDoNotScrollButTheirReleaseSnaps) {
    fill(10);
    t::touches(kCCTouchPhaseBegan, {{0, 500, 400}, {1, 600, 400}});
    t::stepFrame();
    t::touches(kCCTouchPhaseMoved, {{0, 500, 300}, {1, 600, 300}});
    t::stepFrame();
    EXPECT_FLOAT_EQ(columnY(), -150);
    EXPECT_TRUE(list->positions.empty());
    t::touches(kCCTouchPhaseEnded, {{0, 500, 300}, {1, 600, 300}});
    ASSERT_EQ(list->positions.size(), 1u);
    EXPECT_FLOAT_EQ(list->positions[0], -150);
}

TEST_F(ScrollLayerTest, ItemsOutsideTheVisibleRectangleAreHidden) {
    fill(10);
    // Item i's top-left corner is at y = column + 20 + 50 i in the window.
    for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(item(i)->getIsVisible(), -130 + 50.0f * i >= 0) << i;
    drag(200);  // to the top: column at 300
    t::runFor(0.6f);
    for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(item(i)->getIsVisible(), 320 + 50.0f * i <= 400) << i;
}

TEST_F(ScrollLayerTest, SwipeHintOnlyForLongListsAfterIdling) {
    ThumbSwipeSprite* hint = list->getSwipeHint();
    ASSERT_NE(hint, nullptr);
    fill(6);  // lower bound 50: short list, no hint
    t::runFor(4);
    EXPECT_EQ(hint->getOpacity(), 0);
    list->unscheduleAllSelectors();
    list->setIsTouchEnabled(false);
    list->clearScroll();

    fill(10);  // lower bound -150
    t::runFor(1.8f);  // 2.4 s since filling
    EXPECT_EQ(hint->getOpacity(), 0);
    t::runFor(0.2f);
    GLubyte early = hint->getOpacity();
    EXPECT_GT(early, 0);
    t::stepFrame();
    EXPECT_EQ(hint->getOpacity(), early + 8);  // 8 a tick
    t::runFor(1);
    EXPECT_EQ(hint->getOpacity(), 255);
    drag(10);  // rests elsewhere: fades out by 8 a tick
    t::stepFrame();
    GLubyte fading = hint->getOpacity();
    EXPECT_LT(fading, 255);
    t::stepFrame();
    EXPECT_EQ(hint->getOpacity(), fading - 8);
    t::runFor(1);
    EXPECT_EQ(hint->getOpacity(), 0);
}

}  // namespace

namespace {
TEST_F(ScrollLayerTest, FillingAgainReplacesTheOldRows) {
    // A second result for the same screen arrives without a clear in between.
    fill(5);
    CCNode* oldColumn = list->getListContainer();
    oldColumn->retain();
    fill(2);
    EXPECT_EQ(oldColumn->getParent(), nullptr);  // taken off the layer
    EXPECT_NE(list->getListContainer(), oldColumn);
    EXPECT_EQ(list->getItems()->count(), 2u);
    EXPECT_EQ(list->getListContainer()->getChildrenCount(), 2u);
    oldColumn->release();
}
}  // namespace
