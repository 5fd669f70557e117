/*
 * Checks the node tree: the order of children, parent links and reference counts, scale modes,
 * coordinate conversion, and entering, leaving and cleanup. Expected points are worked out by hand
 * from position, anchor, scale and rotation, then compared with the world and node space
 * conversions. Life cycle tests read a shared journal of callbacks or count the ticks of scheduled
 * timers. Timers and actions follow the node's running state, so these tests step frames between
 * the changes they make to the tree.
 */
#include "core_test_support.h"

#include <cmath>

using namespace cocos2d;

namespace {

// Lists the tags in the order of the child array, which is how the tests observe sorting without
// drawing.
std::vector<int> tagsOf(CCNode* parent) {
    std::vector<int> tags;
    CCObject* o = nullptr;
    CCARRAY_FOREACH(parent->getChildren(), o) { tags.push_back(static_cast<CCNode*>(o)->getTag()); }
    return tags;
}

// Appends its tag to a list shared by the whole tree, so one visit yields the drawing order. The
// list pointer has to be set before the first visit, which drawNode does.
class DrawOrderNode : public CCNode {
public:
    std::vector<int>* order = nullptr;
    void draw() override { order->push_back(getTag()); }
};

DrawOrderNode* drawNode(int tag, std::vector<int>* order) {
    DrawOrderNode* n = new DrawOrderNode();
    n->setTag(tag);
    n->order = order;
    // The autorelease pool takes over the reference from new, so a node stays alive through the
    // parent that it is added to.
    n->autorelease();
    return n;
}

// Compares with a tolerance, because rotated and scaled points pick up rounding in float.
void expectPoint(const CCPoint& p, float x, float y, float eps = 1e-3f) {
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
}

}  // namespace

using NodeTest = CoreTest;

TEST_F(NodeTest, ChildrenKeepZOrderThenInsertionOrderAndDrawNegativeZBeforeTheParent) {
    std::vector<int> order;
    DrawOrderNode* parent = drawNode(0, &order);
    parent->addChild(drawNode(1, &order), 1);
    parent->addChild(drawNode(2, &order), -1);
    parent->addChild(drawNode(3, &order), 0);
    parent->addChild(drawNode(4, &order), 1);
    parent->addChild(drawNode(5, &order), -10);
    // Sorted by z: -10, -1, 0, then the two at 1 in the order they were added, 1 before 4.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{5, 2, 3, 1, 4}));
    parent->visit();
    // The parent's own tag 0 comes after its children with negative z (5 and 2) and before the one
    // at z 0.
    EXPECT_EQ(order, (std::vector<int>{5, 2, 0, 3, 1, 4}));

    order.clear();
    parent->getChildByTag(3)->setIsVisible(false);
    parent->visit();
    EXPECT_EQ(order, (std::vector<int>{5, 2, 0, 1, 4}));

    // Into the middle, after the equal ones; at both ends; a reordered child arrives anew.
    parent->addChild(drawNode(6, &order), 0);
    parent->addChild(drawNode(7, &order), -20);
    parent->addChild(drawNode(8, &order), 5);
    parent->addChild(drawNode(9, &order), -1);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{7, 5, 2, 9, 3, 6, 1, 4, 8}));
    // Giving a child the z it already has still moves it: 1 goes behind 4, its equal at z 1. Child
    // 7 goes from the front to behind 3 and 6 at z 0.
    parent->reorderChild(parent->getChildByTag(1), 1);
    parent->reorderChild(parent->getChildByTag(7), 0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{5, 2, 9, 3, 6, 7, 4, 1, 8}));
}

TEST_F(NodeTest, TagsDefaultToMinusOneAndFindTheFirstChild) {
    CCNode* parent = CCNode::node();
    CCNode* a = CCNode::node();
    EXPECT_EQ(a->getTag(), -1);
    parent->addChild(a, 0, 7);
    parent->addChild(CCNode::node(), 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    // Two children carry the tag 7 and one call removes one of them, so one is left.
    parent->removeChildByTag(7, true);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    parent->removeChildByTag(99, true);  // logged no-op
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, EmptyChildrenIsAnArrayAndNullArgumentsAreNoOps) {
    CCNode* n = CCNode::node();
    // A childless node still returns an array, so callers can loop over the children without a
    // null check.
    ASSERT_NE(n->getChildren(), nullptr);
    EXPECT_EQ(n->getChildren()->count(), 0u);
    n->addChild(nullptr);
    n->addChild(nullptr, 3, 4);
    n->removeChild(nullptr, true);
    EXPECT_EQ(n->runAction(nullptr), nullptr);
    EXPECT_EQ(n->getChildrenCount(), 0u);
}

TEST_F(NodeTest, AddingANodeThatHasAParentIsRefused) {
    // The capture has to exist before the refused addChild, or the message would be missed.
    CCLogCapture log;
    CCNode* first = CCNode::node();
    CCNode* second = CCNode::node();
    CCNode* child = CCNode::node();
    first->addChild(child);
    // The refusal leaves the tree as it was: the child is not moved over to the second parent.
    second->addChild(child);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_TRUE(log.contains("already has a parent"));
    // A node can not become its own descendant either.
    child->addChild(first);
    EXPECT_EQ(first->getParent(), nullptr);
}

TEST_F(NodeTest, RemovedChildIsReleasedAndItsParentCleared) {
    CCNode* parent = CCNode::node();
    CCNode* child = new CCNode();
    parent->addChild(child);
    // One reference comes from new and one from the parent. Removal gives back the parent's, and
    // the test releases its own at the end.
    EXPECT_EQ(child->retainCount(), 2u);
    parent->removeChild(child, true);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->retainCount(), 1u);
    child->release();
}

// ---- scale mode

TEST_F(NodeTest, ScaleModeSequencesReexpressTheScale) {
    // The modes and the expected values are read with the same index, so both lists need the same
    // length.
    struct Case {
        const char* name;
        float min, max;
        float startScale;
        std::vector<CCNodeScaleMode> modes;
        std::vector<float> expected;  // scale after each switch
    };
    // A switch divides the scale by the factor of the old mode and multiplies it by that of the
    // new one, with 1 standing for no mode. From 2.0, min gives 1.875, and going on to max gives
    // 1.875 / 0.9375 * 1.0666667 = 2.1333334. Choosing the same mode again changes nothing.
    const float kMin = 0.9375f, kMax = 1.0666667f;
    const std::vector<Case> cases = {
        {"none-min-max-none", kMin, kMax, 1.0f,
         {kCCNodeScaleModeMin, kCCNodeScaleModeMax, kCCNodeScaleModeNone},
         {0.9375f, 1.0666667f, 1.0f}},
        {"same mode twice", kMin, kMax, 1.0f, {kCCNodeScaleModeMin, kCCNodeScaleModeMin}, {0.9375f, 0.9375f}},
        {"min to max multiplies by max/min", kMin, kMax, 2.0f,
         {kCCNodeScaleModeMin, kCCNodeScaleModeMax},
         {2.0f * kMin, 2.0f * kMin / kMin * kMax}},
        {"factors not yet set", 1.0f, 1.0f, 0.5f,
         {kCCNodeScaleModeMin, kCCNodeScaleModeMax, kCCNodeScaleModeNone}, {0.5f, 0.5f, 0.5f}},
        {"low resolution", 1.875f, 2.1333334f, 1.0f, {kCCNodeScaleModeMax, kCCNodeScaleModeMin},
         {2.1333334f, 1.875f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factors are shared by all nodes and are read when a mode is switched, so they are
        // set before the node's first switch.
        CCNode::setMinResIndScale(c.min);
        CCNode::setMaxResIndScale(c.max);
        CCNode* n = CCNode::node();
        n->setScale(c.startScale);
        for (size_t i = 0; i < c.modes.size(); ++i) {
            n->setScaleMode(c.modes[i]);
            EXPECT_EQ(n->getScaleMode(), c.modes[i]);
            EXPECT_FLOAT_EQ(n->getScaleX(), c.expected[i]);
            EXPECT_FLOAT_EQ(n->getScaleY(), c.expected[i]);
        }
    }
    CCNode::setMinResIndScale(0.9375f);
    CCNode* n = CCNode::node();
    n->setScaleMode(kCCNodeScaleModeMin);
    n->setScaleMode(kCCNodeScaleModeNone);
    EXPECT_EQ(n->getScale(), 1.0f);  // exactly back
    EXPECT_FLOAT_EQ(CCNode::getMinResIndScale(), 0.9375f);
}

// A derived class's scale getters must not take part in the re-expression.
class DoublingScaleNode : public CCNode {
public:
    // Both overrides distort the value on purpose, so that a re-expression going through them
    // would show in the result.
    float getScaleX() override { return CCNode::getScaleX() * 2; }
    void setScale(float s) override { CCNode::setScale(s * 10); }
};

TEST_F(NodeTest, ScaleModeUsesTheNodesOwnScaleAndCollapsesUnequalAxes) {
    CCNode::setMinResIndScale(0.5f);
    DoublingScaleNode n;
    n.setScaleX(1.0f);
    n.setScaleY(3.0f);
    n.setScaleMode(kCCNodeScaleModeMin);
    // The stored x scale of 1 times the factor 0.5 is put on both axes, and the y scale of 3 is
    // lost. Going through the doubling getter would give 1, and through the overridden setter 5.
    EXPECT_FLOAT_EQ(n.CCNode::getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(n.CCNode::getScaleY(), 0.5f);
    EXPECT_TRUE(n.isTransformDirty());
}

TEST_F(NodeTest, ScaledContentSizeUsesTheXScaleOnly) {
    CCNode* n = CCNode::node();
    n->setContentSize(CCSize(100, 40));
    n->setScaleX(0.5f);
    n->setScaleY(2.0f);
    CCSize s = n->getContentSizeScaled();
    EXPECT_FLOAT_EQ(s.width, 50);
    // The height is 40 * 0.5 = 20; using the y scale would have given 80.
    EXPECT_FLOAT_EQ(s.height, 20);
}

// ---- transforms

TEST_F(NodeTest, PlainNodesPutTheAnchorAtThePosition) {
    CCNode* n = CCNode::node();
    n->setContentSize(CCSize(100, 50));
    n->setAnchorPoint(CCPoint(0.5f, 0.5f));
    n->setPosition(CCPoint(200, 100));
    // The anchor is (50, 25) in node space and lands on the position. At scale 2 the origin lies
    // twice as far from it: 200 - 100 = 100 and 100 - 50 = 50.
    expectPoint(n->convertToWorldSpace(CCPoint(50, 25)), 200, 100);
    expectPoint(n->convertToWorldSpace(CCPoint(0, 0)), 150, 75);
    n->setScale(2);
    expectPoint(n->convertToWorldSpace(CCPoint(0, 0)), 100, 50);
    // Clockwise rotation: the node's right (+x) points down.
    n->setScale(1);
    n->setRotation(90);
    // The point is 50 to the right of the anchor. Turned clockwise by 90 degrees it is 50 below,
    // at y = 100 - 50.
    expectPoint(n->convertToWorldSpace(CCPoint(100, 25)), 200, 50);
}

TEST_F(NodeTest, LayersAndScenesSitAtTheirCornerAndPivotAboutTheCentre) {
    CCLayer* layer = CCLayer::node();
    EXPECT_EQ(layer->getContentSize(), CCSize(1024, 600));
    layer->setPosition(CCPoint(10, 20));
    // Unlike a plain node, the layer has its lower left corner at the position, although it scales
    // about its centre.
    expectPoint(layer->convertToWorldSpace(CCPoint(0, 0)), 10, 20);
    // The heads-up display at 1.5 grows about the window centre.
    layer->setPosition(CCPoint(0, 0));
    layer->setScale(1.5f);
    expectPoint(layer->convertToWorldSpace(CCPoint(512, 300)), 512, 300);
    // The corner is 512 and 300 away from the centre. At 1.5 that becomes 768 and 450, which puts
    // it at (-256, -150).
    expectPoint(layer->convertToWorldSpace(CCPoint(0, 0)), 512 - 768, 300 - 450);
    // The camera clamp: the visible left edge of a layer at scale s sits at (w - w s) / 2.
    layer->setScale(0.5f);
    expectPoint(layer->convertToWorldSpace(CCPoint(0, 0)), (1024 - 512) / 2.0f, (600 - 300) / 2.0f);

    CCScene* scene = CCScene::node();
    scene->setRotation(180);
    // Half a turn about the centre takes the lower left corner to the upper right one.
    expectPoint(scene->convertToWorldSpace(CCPoint(0, 0)), 1024, 600);
}

// The anchor uses the stored content size even when a class reports another one.
class BoxReportingNode : public CCNode {
public:
    const CCSize& getContentSize() override {
        static CCSize box(300, 300);
        return box;
    }
};

TEST_F(NodeTest, AnchorUsesTheStoredContentSize) {
    BoxReportingNode n;
    n.setAnchorPoint(CCPoint(0.5f, 0.5f));
    n.setPosition(CCPoint(100, 100));
    // The stored size is still zero, so the anchor shifts nothing. Had the reported 300 by 300
    // been used, the origin would be at (-50, -50).
    expectPoint(n.convertToWorldSpace(CCPoint(0, 0)), 100, 100);
    n.setContentSize(CCSize(10, 20));
    // Half of the stored 10 by 20 is taken off the position: 100 - 5 and 100 - 10.
    expectPoint(n.convertToWorldSpace(CCPoint(0, 0)), 95, 90);
}

TEST_F(NodeTest, ConvertToNodeSpaceThroughAScaledRotatedParentChain) {
    CCNode* root = CCNode::node();
    root->setPosition(CCPoint(100, 50));
    root->setScale(2);
    CCNode* mid = CCNode::node();
    mid->setContentSize(CCSize(40, 20));
    mid->setAnchorPoint(CCPoint(0.5f, 0.5f));
    mid->setPosition(CCPoint(30, 10));
    mid->setRotation(90);
    mid->setScaleX(0.5f);
    mid->setScaleY(3);
    root->addChild(mid);
    CCNode* leaf = CCNode::node();
    leaf->setPosition(CCPoint(5, 5));
    // Rotation turns the leaf about its own origin, so it has no effect on the hand-worked point;
    // the samples further down do depend on it.
    leaf->setRotation(-30);
    mid->addChild(leaf);

    // Hand-worked: leaf origin in mid space is (5,5); mid: minus anchor (20,10) -> (-15,-5), scale
    // -> (-7.5,-15), rotate 90 clockwise (x,y) -> (y,-x) = (-15,7.5), plus position (30,10) ->
    // (15,17.5); root: scale 2 -> (30,35), plus (100,50) -> (130,85).
    expectPoint(leaf->convertToWorldSpace(CCPoint(0, 0)), 130, 85);
    expectPoint(leaf->convertToNodeSpace(CCPoint(130, 85)), 0, 0);

    const CCPoint samples[] = {CCPoint(0, 0), CCPoint(3, -7), CCPoint(-12.5f, 40), CCPoint(500, 600)};
    // Converting to world space and back must return the same point. The tolerance is wider
    // because a point such as (500, 600) goes through several float steps each way.
    for (const CCPoint& p : samples) {
        CCPoint world = leaf->convertToWorldSpace(p);
        expectPoint(leaf->convertToNodeSpace(world), p.x, p.y, 1e-2f);
    }
    // Touches go through view -> GL -> node.
    CCTouch touch(0, 130, 600 - 85);
    // The touch is given in view coordinates with y counted from the top, so 600 - 85 becomes 85
    // again in GL space and meets the leaf's origin.
    expectPoint(leaf->convertTouchToNodeSpace(&touch), 0, 0);
}

TEST_F(NodeTest, SingularNodesAreHitByNothingAndDoNotCrash) {
    CCNode* parent = CCNode::node();
    parent->setScale(0);
    CCNode* child = CCNode::node();
    child->setContentSize(CCSize(10, 10));
    parent->addChild(child);
    // The child's own scale is 1; it is singular because the zero scale of its parent collapses
    // the whole chain.
    EXPECT_TRUE(child->isSingular());
    // There is no inverse to apply here, yet the result must be finite and lie outside the box, so
    // that a hit test fails in the ordinary way.
    CCPoint p = child->convertToNodeSpace(CCPoint(0, 0));
    EXPECT_FALSE(CCRect::CCRectContainsPoint(CCRect(0, 0, 10, 10), p));
    EXPECT_TRUE(std::isfinite(p.x));
    parent->setScale(-0.5f);  // negative scales are fine
    EXPECT_FALSE(child->isSingular());
    // A factor of -0.5 takes (10, 10) to (-5, -5), and the conversion takes it back.
    expectPoint(child->convertToNodeSpace(CCPoint(-5, -5)), 10, 10);
}

// ---- life cycle

TEST_F(NodeTest, EnterAndExitRecurseAndAddingToARunningParentEntersAtOnce) {
    RecNode* root = RecNode::make("root");
    RecNode* a = RecNode::make("a");
    root->addChild(a);
    EXPECT_TRUE(journal().empty());  // not running: nothing entered yet
    // Called directly instead of through a director, which is why neither root nor a is told that
    // a transition has finished. Only b gets that call, for being added to a parent that is
    // already running.
    root->onEnter();
    EXPECT_TRUE(a->getIsRunning());
    RecNode* b = RecNode::make("b");
    root->addChild(b);
    EXPECT_TRUE(b->getIsRunning());
    root->onExit();
    EXPECT_FALSE(a->getIsRunning());
    EXPECT_FALSE(b->getIsRunning());
    // A parent is logged before its children both on entering and on leaving.
    EXPECT_EQ(journal(), (std::vector<std::string>{"root.onEnter", "a.onEnter", "b.onEnter", "b.didFinish",
                                                   "root.onExit", "a.onExit", "b.onExit"}));
}

TEST_F(NodeTest, RemovalWithCleanupStopsEverythingWithoutKeepsItForReadding) {
    struct Ticker : CCNode {
        int ticks = 0;
        void tick(ccTime) { ++ticks; }
    };
    CCScene* scene = CCScene::node();
    CCDirector::sharedDirector()->runWithScene(scene);
    ct::stepFrame();
    Ticker* t = new Ticker();
    t->autorelease();
    // The extra reference keeps the node alive while it has no parent; the release at the end of
    // the test pairs with it.
    t->retain();
    scene->addChild(t);
    t->schedule(schedule_selector(Ticker::tick));
    t->runAction(CCMoveTo::actionWithDuration(1, CCPoint(100, 0)));
    ct::stepFrame();
    EXPECT_EQ(t->ticks, 1);

    scene->removeChild(t, false);  // kept, paused
    ct::stepFrame();
    EXPECT_EQ(t->ticks, 1);
    // Without cleanup the action and the timer stay registered for the node, so adding it again
    // carries on where it stopped.
    EXPECT_EQ(ct::actionsOf(t).size(), 1u);
    ASSERT_EQ(ct::timersOf(t).size(), 1u);
    EXPECT_TRUE(ct::timersOf(t)[0].paused);
    scene->addChild(t);  // resumes
    ct::stepFrame();
    EXPECT_EQ(t->ticks, 2);

    scene->removeChild(t, true);
    EXPECT_TRUE(ct::actionsOf(t).empty());
    EXPECT_TRUE(ct::timersOf(t).empty());
    scene->addChild(t);
    ct::stepFrame();
    // Cleanup discarded the timer, so entering the scene again has nothing to resume and the count
    // stays at 2.
    EXPECT_EQ(t->ticks, 2);
    t->removeFromParentAndCleanup(true);
    t->release();
}

TEST_F(NodeTest, DestroyedNodeLeavesNothingInTheRegistries) {
    struct Ticker : CCNode {
        void tick(ccTime) {}
    };
    // The node has no parent, so the reference from new is its sole owner and the release below
    // destroys it. The timer, the update and the action must not keep it alive.
    Ticker* t = new Ticker();
    t->schedule(schedule_selector(Ticker::tick), 0.5f);
    t->scheduleUpdateWithPriority(3);
    t->runAction(CCRotateBy::actionWithDuration(1, 90));
    // The per-frame update is not part of this list, so the interval timer is the single entry.
    EXPECT_EQ(CCScheduler::sharedScheduler()->allTimers().size(), 1u);
    t->release();
    EXPECT_TRUE(CCScheduler::sharedScheduler()->allTimers().empty());
    EXPECT_FALSE(CCScheduler::sharedScheduler()->hasUpdate(t));
    EXPECT_TRUE(CCActionManager::sharedManager()->actionsForTarget(t).empty());
    ct::runFor(0.1f);  // nothing dangles
}

TEST_F(NodeTest, DerivedOnEnterSchedulingFirstRunsBeforeItsChildren) {
    struct Updater : CCNode {
        std::string name;
        void update(ccTime) override { journal().push_back(name); }
    };
    struct Parent : Updater {
        void onEnter() override {
            // Scheduling before the base call matters: CCNode::onEnter enters the children, which
            // schedule themselves in turn. With equal priorities the updates run in the order they
            // were scheduled, so the parent comes first.
            scheduleUpdateWithPriority(1);
            CCNode::onEnter();
        }
    };
    struct Child : Updater {
        void onEnter() override {
            scheduleUpdateWithPriority(1);
            CCNode::onEnter();
        }
    };
    CCScene* scene = CCScene::node();
    Parent* p = new Parent();
    p->name = "parent";
    Child* c = new Child();
    c->name = "child";
    p->addChild(c);
    scene->addChild(p);
    c->release();
    p->release();
    CCDirector::sharedDirector()->runWithScene(scene);
    // One frame updates both nodes once, which gives one journal entry for each.
    ct::stepFrame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"parent", "child"}));
}
