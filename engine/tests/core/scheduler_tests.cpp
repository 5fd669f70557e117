/*
 * Steps the director frame by frame with chosen time deltas and checks when, how often and in
 * which order scheduled callbacks arrive. Test nodes log their calls in the shared journal; the
 * order tests clear it, step, and compare the complete list, so an extra, lost or misplaced call
 * fails alike. A node can also run a test's own callback from inside its timer or update, which is
 * how self-unscheduling and self-removal are provoked. The fixture first brings a scene to the
 * running state, because timers of nodes outside a running scene stay paused.
 */
#include "core_test_support.h"

using namespace cocos2d;

namespace {

class Ticker : public CCNode {
public:
    std::string name;
    std::vector<float> fires;
    // Runs last in tick and update, after the journal entry, so a callback that unschedules or
    // removes its node still leaves a record. The other() timer does not run it.
    std::function<void(Ticker*)> onTick;
    void tick(ccTime dt) {
        fires.push_back(dt);
        journal().push_back(name + ".tick");
        if (onTick) onTick(this);
    }
    void other(ccTime) { journal().push_back(name + ".other"); }
    void marker() { journal().push_back(name + ".action"); }
    void update(ccTime) override {
        journal().push_back(name + ".update");
        if (onTick) onTick(this);
    }
    // Points at a flag local to the test, which has to outlive the node because the destructor
    // writes through it.
    bool* destroyed = nullptr;
    ~Ticker() override {
        if (destroyed) *destroyed = true;
    }
    // The pool holds the new node's one reference: give it a parent or retain it before stepping a
    // frame, or it is freed.
    static Ticker* make(const std::string& n) {
        Ticker* t = new Ticker();
        t->name = n;
        t->autorelease();
        return t;
    }
};

class SchedulerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene = CCScene::node();
        CCDirector::sharedDirector()->runWithScene(scene);
        // After this frame the scene is running, so nodes the tests add to it enter at once and
        // their timers are not paused.
        ct::stepFrame();
    }
    CCScene* scene = nullptr;
};

}  // namespace

TEST_F(SchedulerTest, IntervalTimersFireAtMostOncePerFrameAfterOneInterval) {
    struct Case {
        const char* name;
        float interval;
        float dt;
        int frames;
        int expectedFires;
        // A float because it is multiplied by dt to get the expected elapsed time; the frame check
        // casts it back to int.
        float firstFireFrame;  // 1-based frame of the first fire
    };
    // Counts follow from whole frames per interval: 0.3 s at 1/60 takes 18 frames, so 60 frames
    // hold fires at 18, 36 and 54, which makes 3. In the last row one frame covers five intervals
    // of 0.1 yet gives one fire, so 4 frames give 4.
    const Case cases[] = {
        {"every frame", 0, 1.0f / 60, 10, 10, 1},
        {"1/60 at 1/60", 1.0f / 60, 1.0f / 60, 120, 120, 1},
        {"1/30 at 1/60", 1.0f / 30, 1.0f / 60, 120, 60, 2},
        {"0.05 at 1/60", 0.05f, 1.0f / 60, 60, 20, 3},
        {"0.3 at 1/60", 0.3f, 1.0f / 60, 60, 3, 18},
        {"no catch-up: 0.1 at 0.5", 0.1f, 0.5f, 4, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ticker* t = Ticker::make("t");
        scene->addChild(t);
        t->schedule(schedule_selector(Ticker::tick), c.interval);
        // Zero means no fire yet; it cannot clash with a real frame because frames count from 1.
        int first = 0;
        for (int f = 1; f <= c.frames; ++f) {
            ct::stepFrame(c.dt);
            if (!first && !t->fires.empty()) first = f;
        }
        EXPECT_EQ(static_cast<int>(t->fires.size()), c.expectedFires);
        EXPECT_EQ(first, static_cast<int>(c.firstFireFrame));
        // For 1/30 at 1/60 the first call gets about 2/60; for 0.1 at 0.5 it gets 0.5, the time
        // really passed and not the interval.
        if (c.interval > 0 && !t->fires.empty()) {
            EXPECT_NEAR(t->fires[0], c.firstFireFrame * c.dt, 1e-5);  // the elapsed time is passed
        }
        t->removeFromParentAndCleanup(true);
    }
}

TEST_F(SchedulerTest, ReschedulingOnlyChangesTheInterval) {
    Ticker* t = Ticker::make("t");
    scene->addChild(t);
    t->schedule(schedule_selector(Ticker::tick), 1.0f);
    // The same selector on the same node keeps one timer and takes the new interval. Half a second
    // in steps of 0.1 then gives 5 fires, where the old interval of 1.0 would give none.
    t->schedule(schedule_selector(Ticker::tick), 0.1f);
    ASSERT_EQ(ct::timersOf(t).size(), 1u);
    EXPECT_FLOAT_EQ(ct::timersOf(t)[0].interval, 0.1f);
    ct::runFor(0.5f, 0.1f);
    EXPECT_EQ(t->fires.size(), 5u);
}

TEST_F(SchedulerTest, ATimerMayUnscheduleItself) {
    Ticker* t = Ticker::make("t");
    scene->addChild(t);
    t->onTick = [](Ticker* self) { self->unschedule(schedule_selector(Ticker::tick)); };
    t->schedule(schedule_selector(Ticker::tick), 1.0f / 30);
    ct::runFor(1);
    EXPECT_EQ(t->fires.size(), 1u);
    EXPECT_TRUE(ct::timersOf(t).empty());
}

TEST_F(SchedulerTest, UnscheduleAllInsideATimerThenScheduleAgain) {
    Ticker* t = Ticker::make("t");
    scene->addChild(t);
    t->schedule(schedule_selector(Ticker::other), 0);
    int round = 0;
    t->onTick = [&round](Ticker* self) {
        ++round;
        self->unscheduleAllSelectors();
        // Round 2 schedules nothing, so the third frame would expose any timer that outlived
        // unscheduleAllSelectors.
        if (round == 1) self->schedule(schedule_selector(Ticker::tick), 0.1f);
    };
    t->schedule(schedule_selector(Ticker::tick), 0.1f);
    journal().clear();
    for (int i = 0; i < 3; ++i) ct::stepFrame(0.1f);
    // Frame 1: other, tick (unschedules both, schedules tick again); frame 2: tick (which
    // unschedules everything); frame 3: nothing.
    EXPECT_EQ(journal(), (std::vector<std::string>{"t.other", "t.tick", "t.tick"}));
}

TEST_F(SchedulerTest, ATimerMayRemoveAndFreeItsOwnNode) {
    Ticker* t = Ticker::make("t");
    scene->addChild(t);
    // A frame of no length lets the autorelease pool drop its reference, which leaves the scene's
    // as the last one.
    ct::stepFrame(0);
    bool destroyed = false;
    t->destroyed = &destroyed;
    t->onTick = [](Ticker* self) {
        self->removeFromParentAndCleanup(true);
        self->setTag(5);  // still alive inside its own call
    };
    Ticker* other = Ticker::make("other");
    scene->addChild(other);
    t->schedule(schedule_selector(Ticker::tick), 0);
    t->schedule(schedule_selector(Ticker::other), 0);  // registered after: must not be called
    // The next node in the pass: freeing t during the pass must not skip it.
    other->schedule(schedule_selector(Ticker::tick), 0);
    journal().clear();
    ct::stepFrame();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(journal(), (std::vector<std::string>{"t.tick", "other.tick"}));
    // Nothing is compared here; the frame runs the scheduler once more after the node's memory is
    // gone.
    ct::stepFrame();
}

TEST_F(SchedulerTest, AnUpdateMayRemoveAndFreeItsOwnNode) {
    Ticker* t = Ticker::make("t");
    scene->addChild(t);
    ct::stepFrame(0);
    bool destroyed = false;
    t->destroyed = &destroyed;
    t->onTick = [](Ticker* self) {
        self->removeFromParentAndCleanup(true);  // the scene held the last reference
        self->setTag(5);                         // still alive inside its own update
    };
    Ticker* other = Ticker::make("other");
    scene->addChild(other);
    t->scheduleUpdateWithPriority(1);
    t->schedule(schedule_selector(Ticker::other), 0);  // its timer comes after: must not be called
    // Same priority as t, so it follows t directly in the update order and would be the one
    // skipped by a careless removal.
    other->scheduleUpdateWithPriority(1);
    journal().clear();
    ct::stepFrame();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(journal(), (std::vector<std::string>{"t.update", "other.update"}));
    EXPECT_EQ(CCScheduler::sharedScheduler()->updateTargets().size(), 2u) << "the action manager and other";
}

TEST_F(SchedulerTest, UpdatesByPriorityThenActionsThenTimers) {
    Ticker* late = Ticker::make("late");
    Ticker* first = Ticker::make("first");
    Ticker* second = Ticker::make("second");
    Ticker* zero = Ticker::make("zero");
    Ticker* early = Ticker::make("early");
    for (Ticker* t : {late, first, second, zero, early}) scene->addChild(t);
    // Scheduled before any update, yet it must run last: timers follow all updates whatever the
    // order of registration.
    late->schedule(schedule_selector(Ticker::tick), 0);
    first->scheduleUpdateWithPriority(1);
    second->scheduleUpdateWithPriority(1);
    zero->scheduleUpdate();
    early->scheduleUpdateWithPriority(-5);
    // An action that records when it runs: after negative priorities, before priority 0 targets.
    zero->runAction(CCCallFunc::actionWithTarget(zero, callfunc_selector(Ticker::marker)));
    journal().clear();
    ct::stepFrame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"early.update", "zero.action", "zero.update", "first.update",
                                                   "second.update", "late.tick"}));
    // Ties stay in registration order; rescheduling with the same priority changes nothing.
    first->scheduleUpdateWithPriority(1);
    journal().clear();
    ct::stepFrame();
    // The action is instant and ended in the first frame, so zero.action does not return.
    EXPECT_EQ(journal(), (std::vector<std::string>{"early.update", "zero.update", "first.update", "second.update",
                                                   "late.tick"}));
}

TEST_F(SchedulerTest, TimersOfANodeThatIsNotRunningArePausedAndDoNotAdvance) {
    Ticker* t = Ticker::make("t");
    // Without a parent the node would be freed when the pool drains during the frames below.
    t->retain();
    t->schedule(schedule_selector(Ticker::tick), 0.1f);
    t->scheduleUpdateWithPriority(0);
    ASSERT_EQ(ct::timersOf(t).size(), 1u);
    EXPECT_TRUE(ct::timersOf(t)[0].paused);
    // Ten intervals pass while paused, and none may be credited when the node enters the scene.
    ct::runFor(1, 0.1f);
    EXPECT_TRUE(t->fires.empty());
    scene->addChild(t);
    EXPECT_FALSE(ct::timersOf(t)[0].paused);
    ct::stepFrame(0.05f);
    EXPECT_TRUE(t->fires.empty());  // a full interval after entering, not at once
    ct::stepFrame(0.05f);
    EXPECT_EQ(t->fires.size(), 1u);
    // A scene covered by a pushed one fires nothing.
    CCDirector::sharedDirector()->pushScene(CCScene::node());
    // This frame and the second after it add up to eleven intervals under the covering scene, with
    // the count staying at 1.
    ct::stepFrame(0.1f);
    ct::runFor(1, 0.1f);
    EXPECT_EQ(t->fires.size(), 1u);
    CCDirector::sharedDirector()->popScene();
    ct::stepFrame(0.1f);
    // One frame of 0.1 after the pop is enough to fire, so the scene is running again before that
    // frame's timers are handled.
    EXPECT_EQ(t->fires.size(), 2u);
    t->removeFromParentAndCleanup(true);
    t->release();
}

TEST_F(SchedulerTest, PausedDirectorRunsNoPass) {
    Ticker* t = Ticker::make("t");
    scene->addChild(t);
    t->schedule(schedule_selector(Ticker::tick), 0);
    t->scheduleUpdate();
    CCDirector::sharedDirector()->pause();
    journal().clear();
    ct::runFor(1);
    EXPECT_TRUE(journal().empty());
    CCDirector::sharedDirector()->resume();
    CCDirector::sharedDirector()->resume();  // no change
    ct::stepFrame();
    // One entry of each kind: the second resume did not make the frame run its callbacks twice.
    EXPECT_EQ(journal(), (std::vector<std::string>{"t.update", "t.tick"}));
}
