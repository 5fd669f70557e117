/*
 * Puts nodes into a running scene, gives them actions and steps frames by hand, then checks the
 * values the actions leave and the moment they leave the node's action list. Time moves only
 * through stepFrame() and runFor(), so the expected positions, angles and opacities follow from
 * the frame lengths passed in. Nodes made by the make() helpers or node() belong to the
 * autorelease pool, so a test adds them to the scene, or retains them, before it steps a frame.
 * Callback nodes report back through counters, a hook and a flag owned by the test.
 */
#include "core_test_support.h"

#include <cmath>

using namespace cocos2d;

namespace {

// A node with opacity, as sprites and colour layers have it.
class OpacityNode : public CCNode, public CCRGBAProtocol {
public:
    // The pool owns the new node, so a caller must hand it to a parent or retain it before the
    // next frame drains the pool.
    static OpacityNode* make() {
        OpacityNode* n = new OpacityNode();
        n->autorelease();
        return n;
    }
    void setColor(const ccColor3B& c) override { m_color = c; }
    const ccColor3B& getColor() override { return m_color; }
    GLubyte getOpacity() override { return m_opacity; }
    void setOpacity(GLubyte o) override { m_opacity = o; }
    void setIsOpacityModifyRGB(bool) override {}
    bool getIsOpacityModifyRGB() override { return false; }

private:
    ccColor3B m_color{255, 255, 255};
    // Starts opaque: the fade case in the table runs from 255 down to 245, while the protocol test
    // sets 0 first and fades up.
    GLubyte m_opacity = 255;
};

// Runs the scene with one node in it.
class ActionTest : public CoreTest {
protected:
    // The scene is only put on request by runWithScene() and becomes the running one in the next
    // frame. Without the step here, nodes added by a test would not be running and their actions
    // would stay paused.
    void SetUp() override {
        CoreTest::SetUp();
        scene = CCScene::node();
        CCDirector::sharedDirector()->runWithScene(scene);
        ct::stepFrame();
    }
    CCScene* scene = nullptr;
};

// Calls back into a test-owned function.
class Callback : public CCNode {
public:
    // Hook run by call() alone, after the counter has gone up. callN() and callND() record their
    // arguments and leave it untouched.
    std::function<void(Callback*)> onCall;
    int calls = 0;
    void call() {
        ++calls;
        if (onCall) onCall(this);
    }
    void callN(CCNode* node) {
        ++calls;
        lastNode = node;
    }
    void callND(CCNode* node, void* data) {
        ++calls;
        lastNode = node;
        lastData = data;
    }
    CCNode* lastNode = nullptr;
    void* lastData = nullptr;
    // Points at a flag outside the node, so that a test can still read the answer once the node
    // itself is gone. Null means nobody is asking.
    bool* destroyed = nullptr;
    ~Callback() override {
        if (destroyed) *destroyed = true;
    }
    static Callback* make() {
        Callback* c = new Callback();
        c->autorelease();
        return c;
    }
};

}  // namespace

TEST_F(ActionTest, IntervalActionsLandOnExactEndValues) {
    struct Case {
        const char* name;
        // A factory rather than a finished action: the action is built when its case runs. One
        // built with the table would be autoreleased and could be gone after the first case's
        // frames.
        std::function<CCAction*()> make;
        float duration;
        std::function<void(OpacityNode*)> check;
    };
    // The checks compare exactly, and values such as 0.37 and 123.4 are not exact in binary.
    // Adding a scaled difference to the start value can miss the target by the last bit, so an
    // action has to land on the end value itself.
    const std::vector<Case> cases = {
        {"move", [] { return CCMoveTo::actionWithDuration(0.8f, CCPoint(123.4f, -56.7f)); }, 0.8f,
         [](OpacityNode* n) { EXPECT_EQ(n->getPosition(), CCPoint(123.4f, -56.7f)); }},
        {"scale", [] { return CCScaleTo::actionWithDuration(0.5f, 0.37f); }, 0.5f,
         [](OpacityNode* n) {
             EXPECT_EQ(n->getScaleX(), 0.37f);
             EXPECT_EQ(n->getScaleY(), 0.37f);
         }},
        {"scale xy", [] { return CCScaleTo::actionWithDuration(0.3f, 2.0f, 0.1f); }, 0.3f,
         [](OpacityNode* n) {
             EXPECT_EQ(n->getScaleX(), 2.0f);
             EXPECT_EQ(n->getScaleY(), 0.1f);
         }},
        {"fade", [] { return CCFadeTo::actionWithDuration(0.3f, 245); }, 0.3f,
         [](OpacityNode* n) { EXPECT_EQ(n->getOpacity(), 245); }},
        {"rotate to", [] { return CCRotateTo::actionWithDuration(1.0f, 14.8f); }, 1.0f,
         [](OpacityNode* n) { EXPECT_EQ(n->getRotation(), 14.8f); }},
        {"rotate by", [] { return CCRotateBy::actionWithDuration(3.0f, 360); }, 3.0f,
         [](OpacityNode* n) { EXPECT_EQ(n->getRotation(), 360.0f); }},
        {"eased move", [] { return CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(0.5f, CCPoint(7, 9))); },
         0.5f, [](OpacityNode* n) { EXPECT_EQ(n->getPosition(), CCPoint(7, 9)); }},
        {"ease in-out", [] { return CCEaseInOut::actionWithAction(CCMoveTo::actionWithDuration(0.75f, CCPoint(-3, 1)), 3); },
         0.75f, [](OpacityNode* n) { EXPECT_EQ(n->getPosition(), CCPoint(-3, 1)); }},
        {"zero duration", [] { return CCMoveTo::actionWithDuration(0, CCPoint(5, 5)); }, 0.0f,
         [](OpacityNode* n) { EXPECT_EQ(n->getPosition(), CCPoint(5, 5)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpacityNode* n = OpacityNode::make();
        // A start away from the origin and from the targets, so the moves have a real distance to
        // cover.
        n->setPosition(CCPoint(1, 2));
        scene->addChild(n);
        n->runAction(c.make());
        // Rounding instead of truncating keeps the frame count right when the float product falls
        // just short of a whole number: 0.8 s gives 48 frames, 0.3 s gives 18.
        const int frames = static_cast<int>(std::lround(c.duration * 60));
        // Stops one frame short, where the action must still be listed. The zero duration case has
        // 0 frames: the loop and the early check are both passed over, and the single step below
        // must finish it.
        for (int i = 0; i < frames - 1; ++i) ct::stepFrame();
        if (frames > 0) {
            EXPECT_EQ(ct::actionsOf(n).size(), 1u) << "finished a frame early";
        }
        ct::stepFrame();
        c.check(n);
        EXPECT_TRUE(ct::actionsOf(n).empty()) << "not finished on its last frame";
        // Takes the node out again so that the cases don't pile up in the one scene they share.
        n->removeFromParentAndCleanup(true);
    }
}

TEST_F(ActionTest, FortyEightSixtiethsCompleteAPointEightSecondMove) {
    // Added up in float, as an action adds its frame times, 48 steps of 1/60 stay just under 0.8.
    // An action that compared the sum strictly with its duration would need a 49th frame.
    float sum = 0;
    for (int i = 0; i < 48; ++i) sum += 1.0f / 60;
    ASSERT_LT(sum, 0.8f);  // the case the slack is for
    CCNode* n = CCNode::node();
    scene->addChild(n);
    n->runAction(CCMoveTo::actionWithDuration(0.8f, CCPoint(0, 100)));
    for (int i = 0; i < 48; ++i) ct::stepFrame(1.0f / 60);
    EXPECT_EQ(n->getPosition(), CCPoint(0, 100));
    EXPECT_TRUE(ct::actionsOf(n).empty());
}

TEST_F(ActionTest, MoveStartsFromWhereTheNodeIsWhenItStarts) {
    CCNode* n = CCNode::node();
    n->setPosition(CCPoint(0, 0));
    scene->addChild(n);
    n->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.5f),
                                     CCMoveTo::actionWithDuration(0.5f, CCPoint(100, 0)), nullptr));
    // Uses half of the delay. The node is then moved by hand, and the next 0.5 s splits into 0.25
    // s for the rest of the delay and 0.25 s for the move. A start taken at runAction() would give
    // x = 50 instead of 75.
    ct::stepFrame(0.25f);
    n->setPosition(CCPoint(50, 0));
    ct::stepFrame(0.5f);  // delay done, move halfway from 50
    EXPECT_NEAR(n->getPosition().x, 50 + 50 * 0.5f, 1e-3);
}

TEST_F(ActionTest, EaseCurvesHitTheirEndPointsExactly) {
    struct Curve {
        const char* name;
        CCActionEase* ease;
        float mid;  // value at t = 0.5
    };
    // Only there to give the eases something to wrap. The curves are asked directly through
    // ease(), so no action is run and no frame is stepped.
    CCActionInterval* inner = CCDelayTime::actionWithDuration(1);
    std::vector<Curve> curves = {
        {"exponential out", CCEaseExponentialOut::actionWithAction(inner), 1 - std::pow(2.0f, -5.0f)},
        {"exponential in", CCEaseExponentialIn::actionWithAction(inner), std::pow(2.0f, -5.0f)},
        {"in-out rate 3", CCEaseInOut::actionWithAction(inner, 3), 0.5f},
    };
    for (Curve& c : curves) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ease->ease(1.0f), 1.0f);
        // At half time the exponential curves give 1 - 1/32 = 0.96875 and 1/32 = 0.03125.
        EXPECT_NEAR(c.ease->ease(0.5f), c.mid, 1e-6);
    }
    // Exact zero needs care in the exponential curve: 2^(10(t - 1)) at t = 0 is 2^-10, about
    // 0.001, which would show as a small jump at the start.
    EXPECT_EQ(curves[1].ease->ease(0.0f), 0.0f);
    EXPECT_EQ(curves[2].ease->ease(0.0f), 0.0f);
    // The in-out curve is two mirrored halves. At 0.25 it gives 0.5 * 0.5^3 = 0.0625, and at 0.75
    // it gives 1 - 0.0625 = 0.9375.
    EXPECT_NEAR(curves[2].ease->ease(0.25f), 0.5f * std::pow(0.5f, 3.0f), 1e-6);
    EXPECT_NEAR(curves[2].ease->ease(0.75f), 1 - 0.5f * std::pow(0.5f, 3.0f), 1e-6);
    // Exponential out starts at 1 - 2^0 = 0 as well.
    EXPECT_NEAR(curves[0].ease->ease(0.0f), 0.0f, 1e-7);
}

TEST_F(ActionTest, RotateToTakesTheShortestWayRound) {
    struct Case {
        float from, to, halfway;
    };
    // The difference is brought to the short side and added to the unchanged start angle. From 350
    // to 10 it is -340, so +20, and halfway reads 360; from 720 to 90 it is -630, so +90, and
    // halfway reads 765. An exact half turn, 0 to 180, goes the positive way.
    const Case cases[] = {{-20, 10, -5}, {10, -20, -5}, {350, 10, 360}, {10, 350, 0}, {0, 180, 90}, {720, 90, 765}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        CCNode* n = CCNode::node();
        n->setRotation(c.from);
        scene->addChild(n);
        n->runAction(CCRotateTo::actionWithDuration(1, c.to));
        ct::stepFrame(0.5f);
        EXPECT_NEAR(n->getRotation(), c.halfway, 1e-3);
        ct::stepFrame(0.5f);
        // The end is the angle asked for, not start plus turn: 350 to 10 must finish on 10, not on
        // 370.
        EXPECT_EQ(n->getRotation(), c.to);
        n->removeFromParentAndCleanup(true);
    }
}

TEST_F(ActionTest, SequenceCarriesLeftoverTimeAndFiresEachCallOnce) {
    Callback* cb = Callback::make();
    scene->addChild(cb);
    int calls = 0;
    cb->onCall = [&](Callback*) { ++calls; };
    // Two instant calls passed in one big step both fire once; the move gets the leftover.
    cb->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.1f),
                                      CCCallFunc::actionWithTarget(cb, callfunc_selector(Callback::call)),
                                      CCCallFunc::actionWithTarget(cb, callfunc_selector(Callback::call)),
                                      CCMoveTo::actionWithDuration(0.4f, CCPoint(40, 0)),
                                      CCCallFunc::actionWithTarget(cb, callfunc_selector(Callback::call)), nullptr));
    // 0.1 s goes to the delay, the calls take none, and the remaining 0.2 s is half of the 0.4 s
    // move, so x = 20.
    ct::stepFrame(0.3f);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(cb->getPosition().x, 20, 1e-3);
    // Brings the move to 0.39 s of 0.4 s, just before the last call is due.
    ct::stepFrame(0.19f);
    EXPECT_EQ(calls, 2);
    ct::stepFrame(0.01f);  // the sequence ends in a call-func, which fires on the last frame
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(cb->getPosition(), CCPoint(40, 0));
    EXPECT_TRUE(ct::actionsOf(cb).empty());
    // A further second shows that the finished sequence is not stepped again.
    ct::runFor(1);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, TwoActionSequenceAndCallFuncVariants) {
    Callback* cb = Callback::make();
    scene->addChild(cb);
    // Only its address matters: the callback must receive the very pointer given to the action.
    int data = 42;
    cb->runAction(CCSequence::actionOneTwo(CCCallFuncN::actionWithTarget(cb, callfuncN_selector(Callback::callN)),
                                           CCCallFuncND::actionWithTarget(cb, callfuncND_selector(Callback::callND), &data)));
    // A list that ends at once makes no sequence but returns null.
    EXPECT_EQ(CCSequence::actions(nullptr), nullptr);
    ct::stepFrame();
    EXPECT_EQ(cb->calls, 2);
    EXPECT_EQ(cb->lastNode, cb);
    EXPECT_EQ(cb->lastData, &data);
}

TEST_F(ActionTest, NodeRemovingItselfInItsOwnCallbackStopsItsActions) {
    Callback* cb = Callback::make();
    scene->addChild(cb);
    ct::stepFrame(0);  // the pool lets go: the scene holds the only reference
    ASSERT_EQ(cb->retainCount(), 1u);
    bool destroyed = false;
    cb->destroyed = &destroyed;
    int calls = 0;
    cb->onCall = [&](Callback* self) {
        ++calls;
        self->removeFromParentAndCleanup(true);  // drops the last outside reference
        self->setPosition(CCPoint(1, 1));          // still alive until the call returns
    };
    // A second queued sequence must never run once the first removed the node.
    cb->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.1f),
                                      CCCallFunc::actionWithTarget(cb, callfunc_selector(Callback::call)),
                                      CCMoveTo::actionWithDuration(0.1f, CCPoint(999, 999)), nullptr));
    cb->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.1f),
                                      CCCallFunc::actionWithTarget(cb, callfunc_selector(Callback::call)), nullptr));
    // Long enough for both 0.1 s delays, so a second sequence that outlived the removal would
    // raise the count to 2.
    ct::runFor(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionTest, RemovingANodeInsideItsRepeatingSequenceEndsTheRepeat) {
    Callback* cb = Callback::make();
    // Unlike in the self-removal test above, the node is kept alive here, because its counter and
    // its action list are read after it has left the scene.
    cb->retain();
    scene->addChild(cb);
    cb->onCall = [](Callback* self) { self->removeFromParentAndCleanup(true); };
    cb->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
        CCDelayTime::actionWithDuration(0.1f), CCCallFunc::actionWithTarget(cb, callfunc_selector(Callback::call)),
        nullptr))));
    // Five rounds of 0.1 s would fit in this time. One call shows that the repeat doesn't start
    // its sequence again after cleanup has stopped it in mid-step.
    ct::runFor(0.5f);
    EXPECT_EQ(cb->calls, 1);
    EXPECT_TRUE(ct::actionsOf(cb).empty());
    cb->release();
}

TEST_F(ActionTest, RepeatForeverCarriesTheOvershoot) {
    CCNode* n = CCNode::node();
    scene->addChild(n);
    n->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
    // 0.45 s is 0.3 s plus 0.15 s, so 36 degrees plus 18. Dropping the overshoot would leave 36.
    ct::stepFrame(0.45f);  // one full turn and half of the next
    EXPECT_NEAR(n->getRotation(), 54, 1e-3);
    // 51 steps of 0.05 s add 2.55 s to the 0.45 s. The wider tolerance below allows for the
    // rounding gathered over so many steps.
    for (int i = 0; i < 51; ++i) ct::stepFrame(0.05f);  // to 3.0 s: ten turns
    EXPECT_NEAR(n->getRotation(), 360, 1e-2);
    // The rays: turn to 14.8, jump back in 0 s, for ever.
    CCNode* rays = CCNode::node();
    scene->addChild(rays);
    rays->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
        CCRotateTo::actionWithDuration(1, 14.8f), CCRotateTo::actionWithDuration(0, 0), nullptr))));
    ct::stepFrame(0.5f);
    EXPECT_NEAR(rays->getRotation(), 7.4f, 1e-3);
    // 1.25 s in total: the turn ends at 1 s, the zero-length turn sets 0, and 0.25 s are left for
    // the next round, giving 3.7. If the zero-length turn were skipped, that round would start at
    // 14.8 and stand still.
    ct::stepFrame(0.75f);  // past the end: snapped back to 0 and a quarter into the next turn
    EXPECT_NEAR(rays->getRotation(), 14.8f * 0.25f, 1e-3);
}

TEST_F(ActionTest, ActionsOnANodeThatIsNotRunningWaitForOnEnter) {
    CCNode* n = CCNode::node();
    // The node has no parent while the first second runs, so without this reference the pool would
    // free it.
    n->retain();
    n->runAction(CCMoveTo::actionWithDuration(0.5f, CCPoint(10, 0)));
    ct::runFor(1);
    EXPECT_EQ(n->getPosition(), CCPoint(0, 0));
    scene->addChild(n);
    ct::stepFrame(0.25f);
    EXPECT_NEAR(n->getPosition().x, 5, 1e-3);
    // Called directly, with the node still a child of the scene, to pause it alone. The move keeps
    // its 0.25 s and takes the other 0.25 s after onEnter().
    n->onExit();  // paused again
    ct::stepFrame(0.25f);
    EXPECT_NEAR(n->getPosition().x, 5, 1e-3);
    n->onEnter();
    ct::stepFrame(0.25f);
    EXPECT_EQ(n->getPosition(), CCPoint(10, 0));
    n->release();
}

TEST_F(ActionTest, ActionsRunInOrderAddedAndALaterMoveWins) {
    CCNode* n = CCNode::node();
    scene->addChild(n);
    n->runAction(CCMoveTo::actionWithDuration(1, CCPoint(100, 0)));
    ct::stepFrame(0.5f);
    // Takes its start, x = 50, right here. Had it waited for its first step, the older move would
    // already have written 60 and halfway would be 30, not 25.
    n->runAction(CCMoveTo::actionWithDuration(0.2f, CCPoint(0, 0)));
    ct::stepFrame(0.1f);
    // Both stepped: the first writes 60, the second (added later) writes halfway from 50 to 0.
    EXPECT_NEAR(n->getPosition().x, 25, 1e-3);
    // Neither move has ended: one is at 0.6 of 1 s, the other at 0.1 of 0.2 s.
    n->stopAllActions();
    EXPECT_TRUE(ct::actionsOf(n).empty());
}

TEST_F(ActionTest, AnActionStartedDuringThePassIsFirstSteppedNextFrame) {
    Callback* cb = Callback::make();
    scene->addChild(cb);
    CCNode* other = CCNode::node();
    scene->addChild(other);
    cb->onCall = [other](Callback*) { other->runAction(CCMoveTo::actionWithDuration(0.5f, CCPoint(50, 0))); };
    cb->runAction(CCCallFunc::actionWithTarget(cb, callfunc_selector(Callback::call)));
    // The call fires in this step. Had the new move shared the same 0.25 s, the other node would
    // already be at 25.
    ct::stepFrame(0.25f);
    EXPECT_EQ(other->getPosition(), CCPoint(0, 0));
    ct::stepFrame(0.25f);
    EXPECT_NEAR(other->getPosition().x, 25, 1e-3);
}

TEST_F(ActionTest, FadeGoesThroughTheOpacityProtocolAndIgnoresPlainNodes) {
    OpacityNode* n = OpacityNode::make();
    n->setOpacity(0);
    scene->addChild(n);
    n->runAction(CCFadeTo::actionWithDuration(0.2f, 200));
    ct::stepFrame(0.1f);
    EXPECT_EQ(n->getOpacity(), 100);
    CCNode* plain = CCNode::node();
    scene->addChild(plain);
    // A node without the opacity protocol has nothing to fade, yet the action must still run its
    // time and end.
    plain->runAction(CCFadeTo::actionWithDuration(0.2f, 0));
    ct::runFor(0.3f);
    EXPECT_EQ(n->getOpacity(), 200);
    EXPECT_TRUE(ct::actionsOf(plain).empty());
}

TEST_F(ActionTest, PausedDirectorRunsNoActions) {
    CCNode* n = CCNode::node();
    scene->addChild(n);
    n->runAction(CCMoveTo::actionWithDuration(1, CCPoint(100, 0)));
    CCDirector::sharedDirector()->pause();
    // Twice the length of the move, so any leak of time through the pause would show. The paused
    // time isn't made up afterwards either: the next 0.5 s gives exactly half the way.
    ct::runFor(2);
    EXPECT_EQ(n->getPosition(), CCPoint(0, 0));
    CCDirector::sharedDirector()->resume();
    ct::stepFrame(0.5f);
    EXPECT_NEAR(n->getPosition().x, 50, 1e-3);
}

namespace {
// An action whose stop() reads its node, as an animation restoring a picture does.
class TouchyStop : public CCActionInterval {
public:
    static TouchyStop* make(float d) {
        TouchyStop* a = new TouchyStop();
        a->initWithDuration(d);
        a->autorelease();
        return a;
    }
    void update(ccTime) override {}
    // The target is read before the base stop(), which lets go of it.
    void stop() override {
        journal().push_back("stop");
        if (getTarget()) getTarget()->getPosition();
        CCActionInterval::stop();
    }
};
}  // namespace

TEST_F(ActionTest, ADestroyedNodesActionsAreDroppedWithoutStopping) {
    // Made with new and left out of the pool, so the release below gives back the test's own
    // reference at once instead of at some later frame.
    CCNode* n = new CCNode();
    n->runAction(TouchyStop::make(1));
    journal().clear();
    n->release();  // stop() would read a half-destroyed node
    EXPECT_TRUE(journal().empty());
    // Stopping a live node's actions does call stop().
    CCNode* m = CCNode::node();
    scene->addChild(m);
    m->runAction(TouchyStop::make(1));
    ct::stepFrame();
    m->stopAllActions();
    EXPECT_EQ(journal(), std::vector<std::string>{"stop"});
}
