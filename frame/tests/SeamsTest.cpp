// The seams the frame declares for the folders above it (the hole, the screens, the online
// service), each driven through the frame's own callers with a test double in the place of the
// folder that fills it at start-up.
#include <utility>
#include <vector>

#include "ButtonFixture.h"
#include "CCTransition.h"
#include "CCUserDefault.h"
#include "DataController.h"
#include "EventHandler.h"
#include "GameLink.h"
#include "NoticeLayer.h"
#include "OnlineService.h"
#include "ScreenTable.h"

using namespace cocos2d;
using namespace buttontest;
namespace ct = cocos2d::testing;

namespace {

// What the widgets told the hole.
class RecordingGameLink : public GameLinkTarget {
public:
    // The three paused and touch overrides only record, so a test sees the values exactly as
    // GameLink passed them on.
    void setIsPaused(bool p) override { paused = p; }
    bool getIsPaused() override { return paused; }
    void touchUp(const CCPoint& at) override { touchUps.push_back(at); }
    void resetHoleInOneCount() override { ++holeInOneResets; }
    bool paused = false;
    std::vector<CCPoint> touchUps;
    int holeInOneResets = 0;
};

// Each test of this fixture starts with the recording link installed. The link is a member and
// dies with the fixture, so TearDown has to take it out of GameLink first.
class GameLinkSeamTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        GameLink::install(&link);
    }
    void TearDown() override {
        GameLink::install(nullptr);
        ButtonTest::TearDown();
    }
    RecordingGameLink link;
};

// The press alone must report nothing. The release must report once even though it lands at (600,
// 400), far from the press at (100, 100).
TEST_F(GameLinkSeamTest, ReleasedTouchDownButtonSendsOneTouchUp) {
    for (Kind kind : {Down, Arrow}) {
        SCOPED_TRACE(kind);
        // One link serves both rounds, so it is emptied for the count of 1 to be about this kind
        // alone.
        link.touchUps.clear();
        MenuItemSprite* b = make(kind);
        touch(kCCTouchPhaseBegan, 100, 100);
        EXPECT_TRUE(link.touchUps.empty());
        touch(kCCTouchPhaseEnded, 600, 400);  // lifted elsewhere
        EXPECT_EQ(link.touchUps.size(), 1u);
        // The button leaves its parent before the next round, so it cannot answer that round's
        // touches at the same spot.
        b->removeFromParentAndCleanup(true);
        stepFrames(1);
    }
}

// Shows that two separate marks exist: the one in the installed link, and the one GameLink falls
// back to when nothing is installed.
TEST_F(GameLinkSeamTest, PausedMarkReachesTheInstalledHoleAndTheStandInKeepsItsOwn) {
    GameLink::setIsPaused(true);
    EXPECT_TRUE(link.paused);
    EXPECT_TRUE(GameLink::getIsPaused());
    GameLink::install(nullptr);
    EXPECT_FALSE(GameLink::getIsPaused());  // the stand-in's mark, untouched by the hole's
    GameLink::setIsPaused(true);
    EXPECT_TRUE(GameLink::getIsPaused());
    GameLink::setIsPaused(false);
    EXPECT_TRUE(link.paused);  // the hole heard nothing once it was taken out
}

// ---- screen table

// Makers counting their calls; "Nothing" stands for a screen whose build failed.
struct Made {
    // These are static because the makers are free functions with no object to record into. SetUp
    // clears calls and last but not args, so read args only after makeEmpty has run in the same
    // test.
    static inline int calls = 0;
    static inline CCScene* last = nullptr;
    static inline ScreenArgs args;
};
CCScene* makeEmpty(const ScreenArgs& args) {
    ++Made::calls;
    Made::args = args;
    // No reference is retained for last, so look inside the scene only once it is known to be the
    // running one.
    return Made::last = CCScene::node();
}
// Counts the call but leaves last and args alone: after a failed build, last still names the scene
// makeEmpty made, if there was one.
CCScene* makeNothing(const ScreenArgs&) {
    ++Made::calls;
    return nullptr;
}

// Runs each test from a known empty scene with no makers called yet. A test fills only the kinds
// it needs.
class ScreenTableTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        makeView();
        start = runEmptyScene();
        Made::calls = 0;
        Made::last = nullptr;
        GameLink::install(&link);
    }
    void TearDown() override {
        // Empties the whole table so that no maker carries over into the next test. The cast
        // relies on the kinds being numbered from 0 to kScreenKindCount - 1.
        for (int kind = 0; kind < kScreenKindCount; ++kind) setScreenMaker(static_cast<Screen>(kind), nullptr);
        GameLink::install(nullptr);
        FrameTest::TearDown();
    }
    CCScene* start = nullptr;
    RecordingGameLink link;
};

// Covers both ways to get no screen: an empty table entry, and a maker that returns null.
TEST_F(ScreenTableTest, KindNobodyFilledOrThatMakesNothingOpensNothing) {
    EXPECT_FALSE(showScreen(Screen::Scorecard));
    EXPECT_EQ(buildScreen(Screen::Scorecard), nullptr);
    setScreenMaker(Screen::Scorecard, &makeNothing);
    EXPECT_FALSE(showScreen(Screen::Scorecard));
    // The first two calls found no maker, so the single count comes from makeNothing.
    EXPECT_EQ(Made::calls, 1);
    // A scene change takes effect on a later frame, so one frame is stepped before checking that
    // the starting scene still runs.
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningScene(), start);
    EXPECT_EQ(ct::runningTransition(), nullptr);
}

// Without a third argument the change runs as a transition; with 0 the new scene is in place after
// one frame.
TEST_F(ScreenTableTest, ShownScreenFadesInOrReplacesAtOnce) {
    setScreenMaker(Screen::Scorecard, &makeEmpty);
    ScreenArgs args;
    args.course = "World3";
    args.total = 31;
    EXPECT_TRUE(showScreen(Screen::Scorecard, args));
    EXPECT_EQ(Made::args.course, "World3");
    EXPECT_EQ(Made::args.total, 31);
    frametest::stepFrames(1);
    EXPECT_NE(ct::runningTransition(), nullptr);
    // Long enough for the transition to end, after which the made scene itself is the running one.
    frametest::runFor(1.0f);
    EXPECT_EQ(ct::runningScene(), Made::last);

    EXPECT_TRUE(showScreen(Screen::Scorecard, {}, 0));
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    // makeEmpty ran again for the second call, so last now names the second scene, not the one
    // faded in above.
    EXPECT_EQ(ct::runningScene(), Made::last);
}

// Only the loading card has a maker here, so the one counted call and the running scene can come
// from nothing else.
TEST_F(ScreenTableTest, CourseStartGoesThroughTheLoadingCardAndResetsTheHoleInOnes) {
    setScreenMaker(Screen::LoadingCard, &makeEmpty);
    DataController::setToWorld(CCString::stringWithString("World1"));
    DataController::setToLevel(CCString::stringWithString("Level1"));
    DataController::loadSetLevels();
    EXPECT_EQ(link.holeInOneResets, 1);
    EXPECT_EQ(Made::calls, 1);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    EXPECT_EQ(ct::runningScene(), Made::last);
}

// A null hole makes playLevel fall back to the home screen, with one NoticeLayer on it to tell the
// player.
TEST_F(ScreenTableTest, HoleThatCannotBeBuiltLeadsHomeWithANotice) {
    setScreenMaker(Screen::Hole, &makeNothing);
    setScreenMaker(Screen::Home, &makeEmpty);
    DataController::setToWorld(CCString::stringWithString("World1"));
    DataController::setToLevel(CCString::stringWithString("Level9"));
    DataController::playLevel();
    EXPECT_EQ(Made::calls, 2);  // the hole, then home
    frametest::runFor(1.0f);
    // Asserted, not just expected, because the next line searches the nodes under last.
    ASSERT_EQ(ct::runningScene(), Made::last);
    EXPECT_EQ(ct::findNodesOfClass<NoticeLayer>(Made::last).size(), 1u);

    // With a maker that works, the same call opens the hole. The new scene carries no notice, so
    // the earlier failure leaves nothing behind.
    setScreenMaker(Screen::Hole, &makeEmpty);
    DataController::playLevel();
    frametest::runFor(1.0f);
    EXPECT_EQ(ct::runningScene(), Made::last);
    EXPECT_TRUE(ct::findNodesOfClass<NoticeLayer>(Made::last).empty());
}

// ---- online service

// What the saved data told the service; it holds the awards it was given.
class RecordingService : public OnlineService {
public:
    bool isEnabled() const override { return true; }
    bool HandleBPSEvent(bps_event_t*) override {
        ++events;
        return true;
    }
    // Answers from the list that unlockAchievement fills, so an award counts as held from the
    // moment it is given.
    bool isAchievementUnlocked(int award) override {
        for (int a : unlocked)
            if (a == award) return true;
        return false;
    }
    void unlockAchievement(int award) override { unlocked.push_back(award); }
    void saveScore(int world, int second) override { saved.emplace_back(world, second); }
    std::vector<int> unlocked;
    std::vector<std::pair<int, int>> saved;
    int events = 0;
};

// OnlineService takes a finder function, not an object, so the fixture's service is passed through
// this pointer. Setting it to null gives a finder that has no service to offer.
RecordingService* recording = nullptr;
OnlineService* findRecording() { return recording; }

class OnlineServiceSeamTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        recording = &service;
        OnlineService::install(&findRecording);
    }
    void TearDown() override {
        // The finder goes first, so nothing can ask it for a service that is about to be
        // destroyed.
        OnlineService::install(nullptr);
        recording = nullptr;
        FrameTest::TearDown();
    }
    RecordingService service;
};

TEST_F(OnlineServiceSeamTest, SavedDataReachesTheInstalledService) {
    EXPECT_TRUE(OnlineService::current()->isEnabled());
    // True means newly unlocked. The repeat on the next line gives false because the service
    // reports the award as held.
    EXPECT_TRUE(DataController::unlockAchievement(1155612));
    EXPECT_FALSE(DataController::unlockAchievement(1155612));  // held by the service now
    EXPECT_EQ(service.unlocked, std::vector<int>{1155612});
    EXPECT_TRUE(DataController::isAchievementUnlocked("1155612"));
    // Not marked locally: that is the service's business.
    EXPECT_FALSE(CCUserDefault::sharedUserDefault()->getBoolForKey("Ach1155612", false));

    DataController::saveScoreForWorld(31, CCString::stringWithString("World13"));
    ASSERT_EQ(service.saved.size(), 1u);
    // The arguments change places on the way: score 31 for "World13" arrives as world 13, then 31.
    EXPECT_EQ(service.saved[0], std::make_pair(13, 31));

    // The double never looks at the event, so null will do. The true result is the double's own
    // answer handed back.
    EXPECT_TRUE(EventHandler::instance()->HandleBPSEvent(nullptr));
    EXPECT_EQ(service.events, 1);
}

// Both cases must still give a usable object from current(), one that says it is not enabled.
TEST_F(OnlineServiceSeamTest, FinderWithoutAServiceAndNoFinderAnswerOffline) {
    recording = nullptr;  // a finder that has nothing yet
    EXPECT_FALSE(OnlineService::current()->isEnabled());
    EXPECT_FALSE(EventHandler::instance()->HandleBPSEvent(nullptr));
    OnlineService::install(nullptr);
    EXPECT_FALSE(OnlineService::current()->isEnabled());
    // With no service to hold the award, the unlock still succeeds and the mark goes into the
    // local user defaults instead.
    EXPECT_TRUE(DataController::unlockAchievement(1155612));
    EXPECT_TRUE(CCUserDefault::sharedUserDefault()->getBoolForKey("Ach1155612", false));
    EXPECT_TRUE(service.unlocked.empty());
}

}  // namespace
