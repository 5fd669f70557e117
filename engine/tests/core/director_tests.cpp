/*
 * Drives the director through scene changes and compares the order of life-cycle calls, the scene
 * stack and the running scene with what is expected. A change request alters the stack at once,
 * but the switch itself happens in the next stepped frame, so the tests follow a request, step,
 * inspect pattern. Recording scenes write to the shared journal, which is cleared just before the
 * part under test. Destruction is looked up there separately, often one frame later, because the
 * pool may hold the last reference.
 */
#include "core_test_support.h"

#include <fstream>
#include <map>

using namespace cocos2d;

namespace {

CCDirector* director() { return CCDirector::sharedDirector(); }

// Life-cycle calls without the destruction entries (their timing depends on the pool).
std::vector<std::string> lifecycle() {
    std::vector<std::string> out;
    for (const std::string& e : journal()) {
        if (e.find(".destroyed") == std::string::npos) out.push_back(e);
    }
    return out;
}

// Only knows what the journal still holds: clearing it after a scene has died makes this answer
// false for that scene.
bool wasDestroyed(const std::string& name) {
    for (const std::string& e : journal()) {
        if (e == name + ".destroyed") return true;
    }
    return false;
}

class DirectorTest : public CoreTest {
public:
    // Plain pointers without a reference. A name may be looked up again only while its scene
    // lives, and tests that reset the engine between rounds clear the map first.
    std::map<std::string, RecScene*> scenes;
    // Makes the scene on the first request and returns the same one afterwards. A new scene is
    // autoreleased, so it must reach the director, or a transition, before the next frame.
    RecScene* scene(const std::string& name) {
        auto it = scenes.find(name);
        if (it != scenes.end()) return it->second;
        RecScene* s = RecScene::make(name);
        scenes[name] = s;
        return s;
    }
    // Joins the names from the bottom of the stack to the top, e.g. "AB" for B pushed over A. With
    // one-letter names the length of the string is also the stack depth, which the table test
    // relies on.
    std::string names(const std::vector<CCScene*>& list) {
        std::string out;
        for (CCScene* s : list) {
            RecScene* r = dynamic_cast<RecScene*>(s);
            out += r ? r->name : std::string("?");
        }
        return out;
    }
    // Gives "-" when no scene runs and "?" when the running scene isn't a recording one, as during
    // a fade, where the transition itself is the running scene.
    std::string runningName() {
        RecScene* r = dynamic_cast<RecScene*>(director()->getRunningScene());
        return r ? r->name : std::string(director()->getRunningScene() ? "?" : "-");
    }
};

}  // namespace

TEST_F(DirectorTest, SceneChangesWaitForTheNextFrameAndCompose) {
    struct Case {
        const char* title;
        std::function<void(DirectorTest*)> setup;    // run between frames before the handler
        std::function<void(DirectorTest*)> handler;  // the operations of one handler
        std::string stack;
        std::string running;
        // Covers the handler's frame only. A scene missing here was passed over: a pop followed by
        // a push goes straight from B to C without entering A.
        std::vector<std::string> calls;  // life-cycle calls at the next frame
        std::vector<std::string> destroyed;
    };
    // Builds a handler that pushes the named scene. The scene is looked up when the handler runs,
    // so it belongs to that case's fresh engine.
    auto push = [](const char* n) { return [n](DirectorTest* t) { director()->pushScene(t->scene(n)); }; };
    const std::vector<Case> cases = {
        {"replace", nullptr, [](DirectorTest* t) { director()->replaceScene(t->scene("B")); }, "B", "B",
         {"A.onExit", "A.cleanup", "B.onEnter", "B.didFinish"}, {"A"}},
        {"push keeps the covered scene intact", nullptr, push("B"), "AB", "B",
         {"A.onExit", "B.onEnter", "B.didFinish"}, {}},
        {"pop returns without a transition", push("B"), [](DirectorTest*) { director()->popScene(); }, "A", "A",
         {"B.onExit", "B.cleanup", "A.onEnter", "A.didFinish"}, {"B"}},
        {"pop then push", push("B"),
         [](DirectorTest* t) {
             director()->popScene();
             director()->pushScene(t->scene("C"));
         },
         "AC", "C", {"B.onExit", "B.cleanup", "C.onEnter", "C.didFinish"}, {"B"}},
        {"two pushes: only the top one runs",
         nullptr,
         [](DirectorTest* t) {
             director()->pushScene(t->scene("B"));
             // B is covered before any frame has run, so it never enters, yet it takes its place
             // in the stack as "ABC".
             director()->pushScene(t->scene("C"));
         },
         "ABC", "C", {"A.onExit", "C.onEnter", "C.didFinish"}, {}},
        {"two pops: a scene that never ran is only released",
         [](DirectorTest* t) {
             director()->pushScene(t->scene("B"));
             director()->pushScene(t->scene("C"));
         },
         [](DirectorTest*) {
             // Only C has run. B leaves the stack without exit or cleanup calls, but both must be
             // destroyed.
             director()->popScene();
             director()->popScene();
         },
         "A", "A", {"C.onExit", "C.cleanup", "A.onEnter", "A.didFinish"}, {"B", "C"}},
        {"replace inside a pushed stack", push("B"), [](DirectorTest* t) { director()->replaceScene(t->scene("C")); },
         "AC", "C", {"B.onExit", "B.cleanup", "C.onEnter", "C.didFinish"}, {"B"}},
        {"replace the whole stack", push("B"), [](DirectorTest* t) { director()->replaceAllScenes(t->scene("C")); },
         "C", "C", {"B.onExit", "B.cleanup", "C.onEnter", "C.didFinish", "A.cleanup"}, {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Cleared together with the engine reset, or the next case would be handed pointers to
        // scenes of the previous one.
        scenes.clear();
        ct::resetEngine();
        director()->runWithScene(scene("A"));
        EXPECT_EQ(director()->getRunningScene(), nullptr);  // not before the frame
        ct::stepFrame();
        if (c.setup) {
            c.setup(this);
            ct::stepFrame();
        }
        // Drops the entries of the first scene and the setup, leaving only what the handler
        // causes.
        journal().clear();
        c.handler(this);
        // The stack is read before and after the switch and must be the same both times: the frame
        // carries out the change but doesn't alter it.
        EXPECT_EQ(names(director()->getSceneStack()), c.stack) << "the stack changes at once";
        EXPECT_TRUE(lifecycle().empty()) << "nothing switches before the frame";
        ct::stepFrame();
        ct::stepFrame();  // the pool lets go of what the director released
        EXPECT_EQ(runningName(), c.running);
        EXPECT_EQ(names(director()->getSceneStack()), c.stack);
        EXPECT_EQ(director()->getSceneStackDepth(), c.stack.size());
        EXPECT_EQ(lifecycle(), c.calls);
        for (const std::string& d : c.destroyed) EXPECT_TRUE(wasDestroyed(d)) << d;
    }
}

TEST_F(DirectorTest, AHandlerMayUseItsSceneAfterPoppingIt) {
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    director()->pushScene(scene("B"));
    ct::stepFrame();
    // The first step switches to B, this one drains the pool, so that afterwards no pool reference
    // can keep B alive and blur the result.
    ct::stepFrame();
    RecScene* b = scene("B");
    director()->popScene();
    // The pop has emptied B's place in the stack, but B stays the running scene until the next
    // frame.
    EXPECT_EQ(director()->getRunningScene(), b);
    b->setTag(3);  // still alive: the director holds the running scene apart from the stack
    EXPECT_FALSE(wasDestroyed("B"));
    ct::stepFrame();
    ct::stepFrame();
    EXPECT_TRUE(wasDestroyed("B"));
}

TEST_F(DirectorTest, RunWithSceneEntersAndFinishesAtOnce) {
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"A.onEnter", "A.didFinish"}));
    // Depth stays 1: the new scene takes the place of A instead of being stacked over it.
    director()->runWithScene(scene("B"));  // a second run replaces
    ct::stepFrame();
    EXPECT_EQ(runningName(), "B");
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);
}

TEST_F(DirectorTest, FadeEntersTheNewSceneAtItsStartAndExitsTheOldAtItsEnd) {
    struct Ticker : CCNode {
        int ticks = 0;
        void tick(ccTime) { ++ticks; }
    };
    // Both ways share the fade and differ in what happens to A: replaced, it is cleaned up at the
    // end of the fade; pushed over, it is only exited and can come back.
    for (bool pushed : {false, true}) {
        SCOPED_TRACE(pushed ? "pushed" : "replaced");
        scenes.clear();
        ct::resetEngine();
        director()->runWithScene(scene("A"));
        ct::stepFrame();
        Ticker* ta = new Ticker();
        scene("A")->addChild(ta);
        // addChild() took its own reference, so the test gives up the one from new and the scene
        // decides how long the node lives.
        ta->release();
        ta->schedule(schedule_selector(Ticker::tick));
        Ticker* tb = new Ticker();
        scene("B")->addChild(tb);
        tb->release();
        tb->schedule(schedule_selector(Ticker::tick));  // scheduled in init: starts with the fade
        journal().clear();

        // B was autoreleased when it was first asked for above. No frame may be stepped between
        // that and here, where the transition takes it over.
        CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(0.5f, scene("B"));
        if (pushed) {
            director()->pushScene(fade);
        } else {
            director()->replaceScene(fade);
        }
        EXPECT_EQ(ct::runningTransition(), fade) << "a pending transition already counts";
        ct::stepFrame();
        EXPECT_EQ(director()->getRunningScene(), fade);
        EXPECT_EQ(ct::runningTransition()->getInScene(), scene("B"));
        EXPECT_FLOAT_EQ(ct::runningTransition()->getDuration(), 0.5f);
        // A has not exited yet, and B's finishing call is held back until the fade is over.
        EXPECT_EQ(lifecycle(), (std::vector<std::string>{"B.onEnter"}));
        // Both scenes tick during the fade.
        ct::runFor(0.25f);
        // One frame is 1/30 of this fade, about 0.033, so the tolerance forgives being one frame
        // off but not two.
        EXPECT_NEAR(fade->getProgress(), 0.5f, 0.05f);
        // 15 frames pass in 0.25 s. The bound leaves some room and still fails if either scene
        // stands still.
        EXPECT_GT(ta->ticks, 10);
        EXPECT_GT(tb->ticks, 10);
        EXPECT_EQ(ct::findNodesOfClass<Ticker>(ct::runningScene()).size(), 2u) << "both scenes are searched";
        ct::runUntil([] { return !ct::runningTransition(); }, 1.0f);
        EXPECT_EQ(runningName(), "B");
        std::vector<std::string> expected{"B.onEnter", "A.onExit"};
        // Cleanup would stop A's timers, so it must not happen to a scene that is only covered.
        if (!pushed) expected.push_back("A.cleanup");
        expected.push_back("B.didFinish");
        EXPECT_EQ(lifecycle(), expected);
        EXPECT_EQ(names(director()->getSceneStack()), pushed ? "AB" : "B");
        // The fade took 30 frames of 1/60 s (the first started with the switch).
        EXPECT_NEAR(fade->getElapsed(), 0.5f, 1e-3);

        if (pushed) {
            journal().clear();
            director()->popScene();
            ct::stepFrame();
            EXPECT_EQ(lifecycle(), (std::vector<std::string>{"B.onExit", "B.cleanup", "A.onEnter", "A.didFinish"}));
            const int before = ta->ticks;
            ct::stepFrame();
            // Exactly one more tick per frame: the timer was neither lost nor registered twice on
            // the way back.
            EXPECT_EQ(ta->ticks, before + 1) << "a pushed-over scene comes back intact";
        }
    }
}

TEST_F(DirectorTest, FadeDrawsTheOldSceneThenTheNewUnderACover) {
    struct Drawer : CCNode {
        std::string name;
        void draw() override { journal().push_back(name + ".draw"); }
    };
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    Drawer* da = new Drawer();
    da->name = "a";
    scene("A")->addChild(da);
    da->release();
    Drawer* db = new Drawer();
    db->name = "b";
    scene("B")->addChild(db);
    db->release();
    CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(1.0f, scene("B"));
    director()->replaceScene(fade);
    // The tests draw through a renderer that only counts, which lets the cover be seen as one more
    // fill.
    CCNullRenderer* renderer = dynamic_cast<CCNullRenderer*>(director()->getRenderer());
    ASSERT_NE(renderer, nullptr);
    journal().clear();
    // This one step both switches to the fade and advances it by a quarter.
    ct::stepFrame(0.25f);
    // The cover goes from clear to black in the first half and back in the second, so it is half
    // black at 0.25 and at 0.75: 255 * 0.5 = 127.5, rounded to 128.
    EXPECT_EQ(fade->getCoverOpacity(), 128);  // a quarter in: half black over the old scene
    EXPECT_EQ(journalOf("a."), std::vector<std::string>{"a.draw"});
    EXPECT_TRUE(journalOf("b.").empty());
    // Taken between the two frames, so the comparison below counts one frame alone.
    const unsigned long fills = renderer->fills();
    journal().clear();
    ct::stepFrame(0.5f);
    EXPECT_EQ(fade->getCoverOpacity(), 128);
    EXPECT_EQ(journalOf("b."), std::vector<std::string>{"b.draw"});
    EXPECT_TRUE(journalOf("a.").empty());
    EXPECT_EQ(renderer->fills(), fills + 1);
}

TEST_F(DirectorTest, ASecondChangeDuringAFadeIsNotLostOrDoubled) {
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    director()->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, scene("B")));
    ct::stepFrame();
    ct::runFor(0.2f);
    journal().clear();
    // The fade is cut short: A gets the exit and cleanup it was still owed, then B leaves without
    // its finishing call, because its entrance was never completed.
    director()->replaceScene(scene("C"));  // e.g. from a timer of the incoming scene
    ct::stepFrame();
    ct::stepFrame();
    EXPECT_EQ(runningName(), "C");
    EXPECT_EQ(ct::runningTransition(), nullptr);
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"A.onExit", "A.cleanup", "B.onExit", "B.cleanup", "C.onEnter",
                                                     "C.didFinish"}));
    EXPECT_TRUE(wasDestroyed("A"));
    EXPECT_TRUE(wasDestroyed("B"));
}

TEST_F(DirectorTest, NotificationNodeIsVisitedAfterTheSceneAndSurvivesSceneChanges) {
    struct Drawer : CCNode {
        std::string name;
        void draw() override { journal().push_back(name + ".draw"); }
    };
    Drawer* banner = new Drawer();
    banner->name = "banner";
    Drawer* content = new Drawer();
    content->name = "scene";
    scene("A")->addChild(content);
    content->release();
    director()->setNotificationNode(banner);
    // The director keeps its own reference from here on, and the pointer stays usable through it.
    banner->release();
    EXPECT_EQ(director()->getNotificationNode(), banner);
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    EXPECT_FALSE(banner->getIsRunning()) << "never entered by the director";
    EXPECT_EQ(journalOf("banner.").size(), 1u);
    // Being last in the journal proves the drawing order: the banner lies on top of the scene.
    EXPECT_EQ(journal().back(), "banner.draw");
    // Entered by hand, its actions run whatever the scenes do.
    banner->onEnter();
    banner->runAction(CCMoveTo::actionWithDuration(1, CCPoint(0, 100)));
    // Half of the one-second move runs under A and half under B. Reaching the end exactly shows
    // that the scene change neither paused nor restarted it.
    ct::runFor(0.5f);
    director()->replaceScene(scene("B"));
    ct::runFor(0.5f);
    EXPECT_EQ(banner->getPosition(), CCPoint(0, 100));
    // Balances the onEnter() made by hand, since the director leaves both calls to whoever set the
    // node.
    banner->onExit();
}

TEST_F(DirectorTest, PopingTheLastSceneEndsAndWritesTheUserDefaults) {
    // The session keeps the store in its own temporary folder.
    const std::string path = CCUserDefault::getXMLFilePath();
    // An assertion that stops the test before the store is written, so a path outside the
    // session's folder can't have real settings overwritten.
    ASSERT_EQ(path.compare(0, session.tempDir().size(), session.tempDir()), 0) << path;
    CCUserDefault::sharedUserDefault()->setStringForKey("k", "v");
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    director()->popScene();
    // An empty stack is not yet the end. The decision falls in the next frame, which leaves a
    // handler time to push another scene.
    EXPECT_FALSE(director()->hasEnded());
    journal().clear();
    ct::stepFrame();
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"A.onExit", "A.cleanup"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    std::ifstream file(path);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("v"), std::string::npos);
    ct::stepFrame();  // an ended director draws nothing more
}

TEST_F(DirectorTest, PopThenPushDoesNotEnd) {
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    director()->popScene();
    // The stack is empty only between these two calls, and the director looks at it in the frame,
    // when B is already there.
    director()->pushScene(scene("B"));
    ct::stepFrame();
    EXPECT_FALSE(director()->hasEnded());
    EXPECT_EQ(runningName(), "B");
}

TEST_F(DirectorTest, PauseSkipsUpdatesButStillDrawsAndResumeZeroesTheNextDelta) {
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    const unsigned long frames = director()->getFrameCount();
    director()->pause();
    // Pausing twice must not nest: the single resume() below is enough.
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    ct::stepFrame();
    EXPECT_EQ(director()->getFrameCount(), frames + 1);
    // The argument is an absolute time in seconds and the result is the distance from the previous
    // call. Stepped frames carry their own length and leave this clock unset, so the first call
    // has nothing to subtract and gives 0.
    EXPECT_FLOAT_EQ(director()->calculateDeltaTime(10.0), 0.0f);   // the first one
    EXPECT_FLOAT_EQ(director()->calculateDeltaTime(10.05), 0.05f);
    // 1.95 s have passed, but the result stops at 0.1 so that a long stall doesn't become one huge
    // step.
    EXPECT_FLOAT_EQ(director()->calculateDeltaTime(12.0), 0.1f);   // capped
    director()->resume();
    EXPECT_FALSE(director()->isPaused());
    // Without the reset, the 8 s since the last call would come out as a capped 0.1 step.
    EXPECT_FLOAT_EQ(director()->calculateDeltaTime(20.0), 0.0f);   // after resume
    EXPECT_FLOAT_EQ(director()->calculateDeltaTime(20.01), 0.01f);
}

TEST_F(DirectorTest, SetUpValuesAndSizes) {
    director()->setProjection(kCCDirectorProjection2D);
    director()->setDepthTest(false);
    // The float 1/60 widened to double is 0.0166666675..., not the double 1/60. Reading back the
    // same digits shows that the interval is stored as a double, untouched.
    director()->setAnimationInterval(static_cast<double>(1.0f / 60));
    EXPECT_EQ(director()->getProjection(), kCCDirectorProjection2D);
    EXPECT_FALSE(director()->getDepthTest());
    EXPECT_EQ(director()->getAnimationInterval(), 0.01666666753590107);
    EXPECT_EQ(director()->getWinSize(), CCSize(1024, 600));
    EXPECT_EQ(director()->getDisplaySizeInPixels(), CCSize(1024, 600));
    EXPECT_EQ(director()->getContentScaleFactor(), 1.0f);
    // The two systems differ in the direction of y: with a height of 600, 100 from the top is 500
    // from the bottom, while x stays.
    EXPECT_EQ(director()->convertToGL(CCPoint(10, 100)), CCPoint(10, 500));
    EXPECT_EQ(director()->convertToUI(CCPoint(10, 500)), CCPoint(10, 100));
    EXPECT_EQ(director()->getOpenGLView(), session.view());
}

TEST_F(DirectorTest, AScenePushedDuringAFadeComesBackToTheInScene) {
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    director()->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, scene("B")));
    ct::stepFrame();
    ct::runFor(0.1f);
    journal().clear();
    // The fade ends early and B takes its place in the stack, which reads "BC". B is exited but
    // not cleaned up, since it will come back, whereas A had been replaced and is finished for
    // good.
    director()->pushScene(scene("C"));
    ct::stepFrame();
    EXPECT_EQ(runningName(), "C");
    EXPECT_EQ(names(director()->getSceneStack()), "BC");
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"A.onExit", "A.cleanup", "B.onExit", "C.onEnter", "C.didFinish"}));
    journal().clear();
    // Leads to B itself and not to a second run of the fade, so B now gets the finishing call it
    // missed.
    director()->popScene();
    ct::stepFrame();
    EXPECT_EQ(runningName(), "B");
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"C.onExit", "C.cleanup", "B.onEnter", "B.didFinish"}));
    EXPECT_EQ(ct::runningTransition(), nullptr);
}

TEST_F(DirectorTest, AFadeOverAFadeEndsOnTheLastScene) {
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    director()->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, scene("B")));
    ct::stepFrame();
    ct::runFor(0.1f);
    // Asked for while the first fade is still running, so the new fade starts out from a scene
    // whose own entrance isn't complete.
    director()->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, scene("C")));
    ct::runUntil([] { return !ct::runningTransition(); }, 2.0f);
    ct::stepFrame();
    EXPECT_EQ(runningName(), "C");
    EXPECT_EQ(names(director()->getSceneStack()), "C");
    EXPECT_TRUE(wasDestroyed("A"));
    EXPECT_TRUE(wasDestroyed("B"));
    EXPECT_TRUE(scene("C")->hasEverRun());
}

TEST_F(DirectorTest, ResettingDuringAFadeLeavesNothingBehind) {
    struct Ticker : CCNode {
        void tick(ccTime) {}
    };
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    Ticker* t = new Ticker();
    scene("B")->addChild(t);
    t->release();
    t->schedule(schedule_selector(Ticker::tick));
    // B isn't running yet, so the action and the timer wait, paused, and start when the fade
    // enters B.
    t->runAction(CCRotateBy::actionWithDuration(5, 90));
    director()->pushScene(CCTransitionFade::transitionWithDuration(0.5f, scene("B")));
    ct::stepFrame();
    ct::stepFrame();
    // Reset in mid-fade, when A, B and the transition are all in use and B's timer and action are
    // active. The destruction entries can be checked below because the journal isn't cleared in
    // between.
    ct::resetEngine();  // leak-checked: scenes, the transition and the node all go
    EXPECT_TRUE(wasDestroyed("A"));
    EXPECT_TRUE(wasDestroyed("B"));
    EXPECT_TRUE(CCScheduler::sharedScheduler()->allTimers().empty());
}

namespace {
// A recording scene that can request scene changes from inside its own enter and exit. The hooks
// run after the base calls, so the scene has already entered or exited when a hook reaches the
// director. An empty hook is skipped.
class SelfMovingScene : public RecScene {
public:
    std::function<void()> onEnterHook, onExitHook;
    static SelfMovingScene* make(const std::string& n) {
        SelfMovingScene* s = new SelfMovingScene();
        s->name = n;
        s->init();
        s->autorelease();
        return s;
    }
    void onEnter() override {
        RecScene::onEnter();
        if (onEnterHook) onEnterHook();
    }
    void onExit() override {
        RecScene::onExit();
        if (onExitHook) onExitHook();
    }
};
}  // namespace

TEST_F(DirectorTest, ScenesChangingScenesFromTheirOwnEnterAndExit) {
    SelfMovingScene* a = SelfMovingScene::make("A");
    director()->runWithScene(a);
    ct::stepFrame();
    // A's exit asks for yet another scene while the director switches to B.
    a->onExitHook = [this] { director()->replaceScene(scene("C")); };
    SelfMovingScene* b = SelfMovingScene::make("B");
    b->onEnterHook = [] {};
    director()->replaceScene(b);
    ct::stepFrame();
    // A second step, because C was requested while the switch to B was under way and may need a
    // frame of its own.
    ct::stepFrame();
    EXPECT_EQ(runningName(), "C");
    // C took over B's place. A depth of 2 would mean the request made during the switch had been
    // stacked on top.
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);
    // A scene that pops itself while it enters: the run ends at the next frame.
    SelfMovingScene* d = SelfMovingScene::make("D");
    // The pop comes while the director is still entering D. It only empties the stack, so D is the
    // running scene after this frame and the director ends in the next one.
    d->onEnterHook = [] { director()->popScene(); };
    director()->replaceScene(d);
    ct::stepFrame();
    EXPECT_EQ(runningName(), "D");
    ct::stepFrame();
    EXPECT_TRUE(director()->hasEnded());
}

TEST_F(DirectorTest, PoppingAPushedFadeBeforeItsEndReturnsToTheCoveredScene) {
    struct Ticker : CCNode {
        int ticks = 0;
        void tick(ccTime) { ++ticks; }
    };
    director()->runWithScene(scene("A"));
    ct::stepFrame();
    Ticker* ta = new Ticker();
    scene("A")->addChild(ta);
    ta->release();
    ta->schedule(schedule_selector(Ticker::tick));
    director()->pushScene(CCTransitionFade::transitionWithDuration(0.5f, scene("B")));
    ct::stepFrame();
    ct::runFor(0.1f);
    journal().clear();
    director()->popScene();  // e.g. a timer of the incoming scene gives up
    ct::stepFrame();
    ct::stepFrame();
    EXPECT_EQ(runningName(), "A");
    EXPECT_EQ(names(director()->getSceneStack()), "A");
    EXPECT_EQ(ct::runningTransition(), nullptr);
    // The fade had entered B while A was still running, so both must exit before A can enter
    // again. A gets no cleanup because it was only covered, and B gets no finishing call.
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"A.onExit", "B.onExit", "B.cleanup", "A.onEnter", "A.didFinish"}));
    EXPECT_TRUE(wasDestroyed("B"));
    const int before = ta->ticks;
    ct::stepFrame();
    EXPECT_EQ(ta->ticks, before + 1) << "the covered scene comes back with its timers";
}
