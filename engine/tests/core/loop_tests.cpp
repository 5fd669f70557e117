/*
 * Exercises the application loop from the platform's event queue through the view to the director.
 * An event is offered to the handler first; a window event it declines reaches the view, which
 * turns background changes into application calls. A pass also drains queued input, and runOnePass
 * steps the director by the clock. Counting or simulated backends, renderers and clocks make
 * frames and time checkable by number. The clock and the backend factory hold references to test
 * locals, so they are set back to null after use.
 */
#include "core_test_support.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

#include "bps.h"

using namespace cocos2d;

namespace {

// Notes the domain of each event it is offered, and the code of those it consumes. With the
// default domain of -1 no registered domain matches, so everything is passed on.
class RecordingHandler : public CCEGLView::EventHandler {
public:
    int domain = -1;  // events of this domain are consumed
    std::vector<unsigned int> consumed;
    std::vector<int> seenDomains;
    bool HandleBPSEvent(bps_event_t* event) override {
        seenDomains.push_back(bps_event_get_domain(event));
        if (bps_event_get_domain(event) != domain) return false;
        consumed.push_back(bps_event_get_code(event));
        return true;
    }
};

// Logs the application callbacks in the order they arrive. The two flags make either start-up
// stage fail, and onLaunch lets a test set up its scene at the point where a game would.
class TestApp : public CCApplication {
public:
    bool initOk = true;
    bool launchOk = true;
    std::function<void()> onLaunch;
    std::vector<std::string> calls;
    bool initInstance() override {
        calls.push_back("init");
        if (!initOk) return false;
        // The view made by the session has to go before a new one takes its place as the shared
        // view. The pointer is not kept here: tests reach the new view through sharedOpenGLView.
        CCEGLView::purgeSharedOpenGLView();
        CCEGLView* view = new CCEGLView();
        return view->Create(1024, 600);
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        // A launch that is to fail skips the scene set-up, so nothing is left running after it.
        if (launchOk && onLaunch) onLaunch();
        return launchOk;
    }
    void applicationDidEnterBackground() override {
        calls.push_back("background");
        CCDirector::sharedDirector()->pause();
    }
    void applicationWillEnterForeground() override {
        calls.push_back("foreground");
        CCDirector::sharedDirector()->resume();
    }
};

// The event carries no payload and no completion function; its code is what the handler records.
int pushEvent(int channel, int domain, unsigned int code) {
    bps_event_t* event = nullptr;
    if (bps_event_create(&event, domain, code, nullptr, nullptr) != BPS_SUCCESS) return BPS_FAILURE;
    return bps_channel_push_event(channel, event);
}

using LoopTest = CoreTest;

}  // namespace

TEST_F(LoopTest, AnEventPushedFromAnotherThreadWakesTheWaitingLoopAndReachesTheHandler) {
    RecordingHandler handler;
    // A freshly registered domain keeps the two posted events apart from those of the platform.
    handler.domain = bps_register_domain();
    session.view()->setEventHandler(&handler);
    // The active channel belongs to the calling thread, so it is read here and handed to the
    // poster, which would otherwise not know where the loop is waiting.
    const int channel = bps_channel_get_active();
    ASSERT_GE(channel, 0);
    TestApp app;
    CCDirector::sharedDirector()->runWithScene(CCScene::node());

    std::atomic<bool> pushed{false};
    std::thread poster([&] {
        // The delay gives the main thread time to be waiting already, so that the push has to wake
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pushEvent(channel, handler.domain, 7);
        pushEvent(channel, handler.domain, 8);
        pushed = true;
    });
    // Waits (up to far longer than the poster needs) on the platform's get-event.
    const int taken = session.view()->processEvents(20000);
    // Joining first makes sure both pushes are done before the flag and the recorded codes are
    // checked.
    poster.join();
    EXPECT_TRUE(pushed);
    EXPECT_GE(taken, 1);
    // A consumed event is followed by the next at once: both arrive in this pass or the next.
    if (handler.consumed.size() < 2) ct::pumpOnce();
    EXPECT_EQ(handler.consumed, (std::vector<unsigned int>{7, 8}));
    // Consumed events stop at the handler, so the application hears nothing.
    EXPECT_TRUE(app.calls.empty());
}

TEST_F(LoopTest, UnconsumedWindowEventsReachTheView) {
    RecordingHandler handler;
    handler.domain = bps_register_domain();  // the game's own domain; window events pass through
    session.view()->setEventHandler(&handler);
    TestApp app;
    // The calls are cumulative: a row with the same list as the one before it states that its
    // event caused no new call.
    struct Step {
        ccWindowEvent event;
        std::vector<std::string> calls;  // application calls so far
        bool paused;
    };
    const Step steps[] = {
        {kCCWindowEventInactive, {}, false},
        {kCCWindowEventMinimized, {"background"}, true},
        {kCCWindowEventHidden, {"background"}, true},  // already in the background
        {kCCWindowEventSwipeDown, {"background"}, true},
        {kCCWindowEventRestored, {"background", "foreground"}, false},
        {kCCWindowEventShown, {"background", "foreground"}, false},
        {kCCWindowEventHidden, {"background", "foreground", "background"}, true},
        {kCCWindowEventShown, {"background", "foreground", "background", "foreground"}, false},
    };
    // Going to the background counts once: minimized followed by hidden gives one call, and shown
    // after restored gives none. A later hidden and shown pair starts a second round, which makes
    // four calls in the end.
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.event));
        ASSERT_EQ(CCEGLView::postWindowEvent(s.event), BPS_SUCCESS);
        ct::pumpOnce();
        EXPECT_EQ(app.calls, s.calls);
        EXPECT_EQ(CCDirector::sharedDirector()->isPaused(), s.paused);
    }
    EXPECT_FALSE(handler.seenDomains.empty()) << "the handler is offered every event first";
    ASSERT_EQ(CCEGLView::postWindowEvent(kCCWindowEventActive), BPS_SUCCESS);
    ct::pumpOnce();
    EXPECT_TRUE(session.view()->isActive());

    // A window event the handler consumes never reaches the view.
    handler.domain = CCEGLView::windowEventDomain();
    CCEGLView::postWindowEvent(kCCWindowEventMinimized);
    ct::pumpOnce();
    // Still the four calls from the table, so the minimized event caused no fifth.
    EXPECT_EQ(app.calls.size(), 4u);
    EXPECT_FALSE(session.view()->isInBackground());
}

TEST_F(LoopTest, AfterTheEventsThePassDrainsTheInputQueue) {
    // Registers itself as a targeted delegate, so that ccTouchBegan gets single touches, and
    // counts them.
    struct Layer : CCLayer {
        int began = 0;
        void registerWithTouchDispatcher() override {
            CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 0, true);
        }
        bool ccTouchBegan(CCTouch*, CCEvent*) override {
            ++began;
            return true;
        }
    };
    CCScene* scene = CCScene::node();
    Layer* layer = new Layer();
    // Creating the layer with new bypasses the node() factory, so init has to be called by hand.
    // The scene holds its own reference after addChild, and the release below gives up the one
    // from new.
    layer->init();
    layer->setIsTouchEnabled(true);
    scene->addChild(layer);
    layer->release();
    CCDirector::sharedDirector()->runWithScene(scene);
    // The layer registers for touches on entering, which takes a stepped frame; without it the
    // touch would find no delegate.
    ct::stepFrame();
    // Pushing only queues the touch: two entries are pending and the layer has seen nothing until
    // the pump runs.
    session.view()->pushTouch(kCCTouchPhaseBegan, 3, 10, 10);
    session.view()->pushTouch(kCCTouchPhaseEnded, 3, 10, 10);
    EXPECT_EQ(session.view()->pendingInput(), 2u);
    EXPECT_EQ(layer->began, 0);
    ct::pumpOnce();
    EXPECT_EQ(session.view()->pendingInput(), 0u);
    EXPECT_EQ(layer->began, 1);
    // The ended phase drops the touch from the view's table, which frees the id 3 for a new
    // finger.
    EXPECT_EQ(session.view()->touchForId(3), nullptr);
}

TEST_F(LoopTest, TheViewMapsTheDesignFrameByTheSmallerRatioCentred) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {1024, 600, 1, 0, 0}, {1280, 800, 1.25f, 0, 25}, {2048, 600, 1, 512, 0}, {480, 320, 0.46875f, 0, 19.375f},
    };
    // The scale is the smaller of w / 1024 and h / 600, and the space left over is split evenly.
    // For 1280x800 the ratios are 1.25 and 1.333, so 1.25 is taken; the frame is 600 * 1.25 = 750
    // high and (800 - 750) / 2 = 25 remains above and below. For 480x320 the height is 281.25,
    // which leaves 19.375.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        CCEGLView view;
        ASSERT_TRUE(view.Create(c.w, c.h));
        EXPECT_FLOAT_EQ(view.getFrameScale(), c.scale);
        CCRect port = view.getViewPortRect();
        EXPECT_FLOAT_EQ(port.origin.x, c.offsetX);
        EXPECT_FLOAT_EQ(port.origin.y, c.offsetY);
        EXPECT_FLOAT_EQ(port.size.width, 1024 * c.scale);
        CCPoint centre = view.windowToDesign(c.w / 2.0f, c.h / 2.0f);
        EXPECT_FLOAT_EQ(centre.x, 512);
        EXPECT_FLOAT_EQ(centre.y, 300);
        // The design origin lands on the offset itself, so this mapping does not turn the y axis
        // over.
        CCPoint back = view.designToWindow(CCPoint(0, 0));
        EXPECT_FLOAT_EQ(back.x, c.offsetX);
        EXPECT_FLOAT_EQ(back.y, c.offsetY);
    }
    CCEGLView bad;
    // A zero width is refused, and the view stays uncreated.
    EXPECT_FALSE(bad.Create(0, 600));
    EXPECT_FALSE(bad.isCreated());
}

namespace {
// Discards the drawing and counts how often a frame is opened and closed, which should match the
// presents of the backend.
class CountingRenderer : public CCRenderer {
public:
    int begins = 0, ends = 0;
    void beginFrame() override { ++begins; }
    void endFrame() override { ++ends; }
    void drawTexturedQuad(CCTexture2D*, const CCPoint[4], const float[8], const ccColor4B[4], ccBlendFunc) override {}
    void fillQuad(const CCPoint[4], const ccColor4B&) override {}
};
// Can refuse to create its window, and counts presents and input polls. The renderer is a member,
// so its address stays valid for as long as the backend does.
class CountingBackend : public CCWindowBackend {
public:
    bool fail = false;
    int presents = 0;
    int polls = 0;
    CountingRenderer r;
    bool create(int, int) override { return !fail; }
    CCRenderer* renderer() override { return &r; }
    void pollInput(CCEGLView* view) override {
        // Only the first poll pushes a key, so later polls add nothing to the queue.
        if (++polls == 1) view->pushKey(kCCKeyBack);
    }
    void present() override { ++presents; }
};
}  // namespace

TEST_F(LoopTest, TheBackendFactoryMakesTheWindowAndTheDirectorDrawsThroughIt) {
    bool failNext = true;
    // The lambda reads failNext by reference at the time of the call, so changing the variable
    // later makes the same factory succeed.
    CCEGLView::setBackendFactory([&failNext] {
        CountingBackend* b = new CountingBackend();
        b->fail = failNext;
        return b;
    });
    {
        CCEGLView failing;
        EXPECT_FALSE(failing.Create(1024, 600));
    }
    failNext = false;
    CCEGLView::purgeSharedOpenGLView();
    CCEGLView* view = new CCEGLView();
    ASSERT_TRUE(view->Create(1024, 600));
    // The view already has its backend, so the factory can go now. It refers to a local of this
    // test and must not outlive it.
    CCEGLView::setBackendFactory(nullptr);
    CountingBackend* backend = static_cast<CountingBackend*>(view->getBackend());
    EXPECT_EQ(CCDirector::sharedDirector()->getRenderer(), &backend->r);
    CCDirector::sharedDirector()->runWithScene(CCScene::node());
    ct::stepFrame();
    ct::stepFrame();
    EXPECT_EQ(backend->r.begins, 2);
    EXPECT_EQ(backend->r.ends, 2);
    EXPECT_EQ(backend->presents, 2);
    ct::pumpOnce();  // the backend feeds the queue when the pass drains it
    // A count of one shows that the two stepped frames did not poll for input; the pump did.
    EXPECT_EQ(backend->polls, 1);
    CCEGLView::purgeSharedOpenGLView();
    EXPECT_NE(dynamic_cast<CCNullRenderer*>(CCDirector::sharedDirector()->getRenderer()), nullptr)
        << "a dropped view leaves the null renderer";
}

TEST_F(LoopTest, RunReturnsOneWithoutEnteringTheLoopWhenStartUpFails) {
    // The first round fails in initInstance, so launching is not attempted. The second gets
    // through that and fails in applicationDidFinishLaunching. In both, no frame is drawn.
    for (int which = 0; which < 2; ++which) {
        TestApp app;
        app.initOk = which != 0;
        app.launchOk = false;
        EXPECT_EQ(app.run(), 1);
        const std::vector<std::string> expected =
            which == 0 ? std::vector<std::string>{"init"} : std::vector<std::string>{"init", "launch"};
        EXPECT_EQ(app.calls, expected);
        EXPECT_EQ(CCDirector::sharedDirector()->getFrameCount(), 0u);
    }
}

TEST_F(LoopTest, RunLoopsUntilTheLastSceneIsPoppedAndReturnsZero) {
    struct Closer : CCNode {
        int ticks = 0;
        void tick(ccTime) {
            // Popping the sole scene from inside a timer callback ends the director, which is what
            // lets run() return here.
            if (++ticks == 3) CCDirector::sharedDirector()->popScene();
        }
    };
    TestApp app;
    Closer* closer = nullptr;
    app.onLaunch = [&closer] {
        CCScene* scene = CCScene::node();
        closer = new Closer();
        scene->addChild(closer);
        closer->release();
        closer->schedule(schedule_selector(Closer::tick));
        CCDirector::sharedDirector()->runWithScene(scene);
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(CCDirector::sharedDirector()->hasEnded());
    EXPECT_EQ(CCApplication::sharedApplication(), &app);
}

TEST_F(LoopTest, ClosingTheWindowEndsTheRun) {
    TestApp app;
    app.onLaunch = [] {
        CCDirector::sharedDirector()->runWithScene(CCScene::node());
        // The close is requested during launch, before the loop has made a pass, and must not be
        // lost.
        CCEGLView::sharedOpenGLView()->requestClose();
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(CCDirector::sharedDirector()->hasEnded());
}

TEST_F(LoopTest, APassStepsWholeAnimationIntervalsOrDrawsEveryQuarterSecondWhenPaused) {
    // The test moves time by assigning to this variable, which the clock reads by reference.
    double now = 100.0;
    CCApplication::setClock([&now] { return now; });
    TestApp app;
    struct Stepper : CCNode {
        std::vector<float> dts;
        void update(ccTime dt) override { dts.push_back(dt); }
    };
    CCScene* scene = CCScene::node();
    Stepper* stepper = new Stepper();
    scene->addChild(stepper);
    stepper->release();
    stepper->scheduleUpdate();
    CCDirector* director = CCDirector::sharedDirector();
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(scene);
    // One row is one pass. A step is due once the interval of about 0.01667 s has built up:
    // 100.0155 is too early, 100.017 is not. What is left over carries on, so 100.030 falls short
    // of 100.0333 and 100.040 makes the third step.
    struct Pass {
        double at;
        unsigned long frames;  // frames drawn so far
        size_t steps;          // scheduler passes so far
    };
    // 100.5: a stall of 0.46 s counts as 0.1 s, six steps of which only the last is drawn.
    const Pass running[] = {{100.0, 1, 1},   {100.010, 1, 1}, {100.0155, 1, 1}, {100.017, 2, 2},
                            {100.030, 2, 2}, {100.040, 3, 3}, {100.5, 4, 9},    {100.505, 4, 9}};
    // After the stall the capped 0.1 s and the 0.0067 s left over make 0.1067 s, which holds six
    // intervals: the steps go from 3 to 9 and the frames from 3 to 4. The remainder plus 5 ms is
    // not yet a seventh at 100.505.
    for (const Pass& p : running) {
        now = p.at;
        EXPECT_TRUE(app.runOnePass(0));
        EXPECT_EQ(director->getFrameCount(), p.frames) << "at " << p.at;
        EXPECT_EQ(stepper->dts.size(), p.steps) << "at " << p.at;
    }
    // dt: 0 for the first frame, then always the animation interval.
    ASSERT_EQ(stepper->dts.size(), 9u);
    EXPECT_FLOAT_EQ(stepper->dts[0], 0.0f);
    for (size_t i = 1; i < stepper->dts.size(); ++i) EXPECT_FLOAT_EQ(stepper->dts[i], 1.0f / 60) << i;

    director->pause();
    const Pass paused[] = {{100.6, 4, 9}, {100.75, 4, 9}, {100.751, 5, 9}, {100.9, 5, 9}, {101.002, 6, 9}};
    // The last frame came at 100.5. The pass at 100.75 does not draw yet, the one at 100.751 does,
    // and the next frame follows at 101.002, again just over a quarter of a second later.
    for (const Pass& p : paused) {
        now = p.at;
        app.runOnePass(0);
        EXPECT_EQ(director->getFrameCount(), p.frames) << "paused, at " << p.at;
    }
    EXPECT_EQ(stepper->dts.size(), 9u) << "no updates while paused";
    director->resume();
    now = 101.05;
    app.runOnePass(0);
    ASSERT_EQ(stepper->dts.size(), 10u);
    EXPECT_FLOAT_EQ(stepper->dts[9], 0.0f) << "the first frame after resume has dt 0";
    // Ten milliseconds after the resumed frame is less than an interval, so a further step here
    // could only come from the pause.
    now = 101.06;
    app.runOnePass(0);
    EXPECT_EQ(stepper->dts.size(), 10u) << "the paused time is not made up";
    CCApplication::setClock(nullptr);
}

namespace {

// A screen with a vsynced present: showing a frame waits for the next refresh of the display.
class VsyncBackend : public CCWindowBackend {
public:
    VsyncBackend(double* clock, double refreshHz) : m_clock(clock), m_period(1.0 / refreshHz) {}
    bool create(int, int) override { return true; }
    CCRenderer* renderer() override { return &m_renderer; }
    void pollInput(CCEGLView*) override {}
    void present() override {
        // Finds the first refresh after the current time. At 60 Hz a clock of 0.020 is 1.2
        // periods, so it moves to 2 periods, 0.0333. The small addend keeps a time that sits on a
        // refresh from rounding down to just before it, which would make the wait almost zero
        // instead of a full period.
        const double next = (std::floor(*m_clock / m_period + 1e-9) + 1) * m_period;
        *m_clock = next;
        ++presents;
    }
    unsigned long presents = 0;

private:
    // Points at the test's clock, which present() moves forward. It is not owned and has to
    // outlive the backend.
    double* m_clock;
    double m_period;
    CCNullRenderer m_renderer;
};

}  // namespace

TEST_F(LoopTest, TimersAndActionsKeepTheirRealTimeRateOnAnyRefreshRate) {
    struct Ticker : CCNode {
        int fires = 0;
        void tick(ccTime) { ++fires; }
    };
    // Covers displays slower than, equal to, close to and faster than the 60 steps a second of the
    // game.
    for (double hz : {60.0, 50.0, 61.7, 75.0, 120.0, 144.0, 30.0}) {
        SCOPED_TRACE(::testing::Message() << hz << " Hz");
        double now = 0;
        CCApplication::setClock([&now] { return now; });
        VsyncBackend* backend = nullptr;
        // Assigning inside the return keeps a pointer for the test to read the presents from,
        // while the view gets the same object.
        CCEGLView::setBackendFactory([&]() -> CCWindowBackend* { return backend = new VsyncBackend(&now, hz); });
        CCEGLView::purgeSharedOpenGLView();
        CCEGLView* view = new CCEGLView();
        ASSERT_TRUE(view->Create(1024, 600));
        CCEGLView::setBackendFactory(nullptr);
        TestApp app;
        CCDirector* director = CCDirector::sharedDirector();
        // This is 1/60 rounded to a float, slightly longer than the 60 Hz refresh period computed
        // in double. Missing every other refresh because of that difference would halve the rate
        // and fail the checks below.
        director->setAnimationInterval(0.01666666753590107);

        CCScene* scene = CCScene::node();
        Ticker* ticker = new Ticker();
        scene->addChild(ticker);
        ticker->release();
        ticker->schedule(schedule_selector(Ticker::tick), 1.0f / 60);
        ticker->runAction(CCMoveTo::actionWithDuration(1.0f, ccp(600, 0)));
        // The director has no scene in the first round; later rounds find the scene of the
        // previous rate still running and replace it.
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);

        // Each pass takes about a millisecond of waiting for events; a present waits for vsync.
        const double start = now;
        double movedAt = -1;
        while (now - start < 2.0) {
            app.runOnePass(0);
            now += 0.001;
            // Takes the first time the node is at its target, with a small tolerance for float
            // rounding in the position.
            if (movedAt < 0 && ticker->getPosition().x >= 600 - 1e-3) movedAt = now - start;
        }
        // A present can carry the clock past the two seconds, so the rates are worked out from the
        // time that really went by.
        const double elapsed = now - start;
        // 60 fires a second, give or take a frame at either end.
        EXPECT_NEAR(ticker->fires / elapsed, 60.0, 1.5) << ticker->fires << " fires in " << elapsed << " s";
        // The one-second glide ends one second later, within a step and a refresh.
        EXPECT_GE(movedAt, 1.0 - 1.0 / 60);
        // At 30 Hz the limit is 1 + 0.0167 + 0.0333 + 0.002, about 1.052 s.
        EXPECT_LE(movedAt, 1.0 + 1.0 / 60 + 1.0 / hz + 0.002);
        // Never more frames on screen than the display shows, nor more than 60 a second.
        ASSERT_NE(backend, nullptr);
        // At 30 Hz about 60 frames are shown in two seconds while the timer fires about 120 times,
        // so steps are made up without being drawn. At 144 Hz the limit is 60 a second, about 120
        // frames.
        EXPECT_LE(backend->presents, static_cast<unsigned long>(std::min(hz, 60.0) * elapsed) + 2);
        EXPECT_GE(backend->presents, static_cast<unsigned long>(std::min(hz, 60.0) * elapsed * 0.9));
    }
    CCApplication::setClock(nullptr);
}
