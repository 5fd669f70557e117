// The snap-scroll list (on the course list), the course rows, the course-pack chooser and the
// course list's buttons.
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCTransition.h"
#include "CoursePackSelectScene.h"
#include "DataController.h"
#include "GameState.h"
#include "HomeScene.h"
#include "IChallengeCompleter.h"
#include "PowerSelectScene.h"
#include "PracticeScene.h"
#include "ScreenLayer.h"
#include "ScreensTestSupport.h"
#include "WorldSelectScene.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Fixture for the course list and the course-pack chooser. The tests build real screens, drive
// them with simulated touches or direct calls, advance frames by hand, then read back node
// positions, stored choices, played sounds and the scene a fade leads to. Layout numbers in the
// tests rest on the three-course pack chosen in SetUp. Challenge mode and saved totals live in
// static DataController state, so a test that registers a completer also has to see it removed.
class CourseListTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The pack must be chosen before a list is built, since it decides the rows. Three rows
        // give the container's resting heights used throughout: 60, 180 and 300, one row height of
        // 120 apart.
        DataController::setToLevelPack(CCString::stringWithString("LevelGroup0"));  // World1, World2, World3
    }
    // The layer belongs to the scene being shown, so callers must not release it and should fetch
    // it again after replacing the scene.
    WorldSelectLayer* showList() {
        show<WorldSelectScene>();
        return find<WorldSelectLayer>();
    }
    // Counts rows from 0 in list order, like currentSelectedTag(), whereas labels() takes the
    // row's tag, which starts at 1. World2 is therefore item 1 but label node 2.
    static CCNode* item(WorldSelectLayer* l, int i) {
        return static_cast<CCNode*>(l->getList().getItems()->objectAtIndex(i));
    }
    // The texts of the labels in a course's label node.
    static std::vector<std::string> labels(WorldSelectLayer* l, int k) {
        // The order of the result matters to callers: an open course yields three texts, with the
        // par at index 1 and the best result at index 2, while a closed one yields a single text.
        std::vector<std::string> out;
        CCNode* node = l->getList().getCompanion()->getChildByTag(k + 100);
        for (CCLabelBMFont* label : ct::findNodesOfClass<CCLabelBMFont>(node)) out.push_back(label->getString());
        return out;
    }
    // Finds a sprite below a row by its frame name and returns null when there is none, which is
    // how the tests check that a badge is absent. The row is a sprite too, so it is left out of
    // the match.
    static CCSprite* badge(CCNode* item, const std::string& frame) {
        for (CCSprite* s : ct::findNodesOfClass<CCSprite>(item))
            if (s != item && s->getResourceName() == frame) return s;
        return nullptr;
    }
    // A height of 60 puts the first row on the middle line, 180 the second and 300 the third.
    static float containerY(WorldSelectLayer* l) { return l->getList().getContainer()->getPosition().y; }
};

// The callback does nothing because the tests only need a completer to be registered, which is
// what switches challenge mode on. Instances sit on the stack, so DataController must drop the
// pointer before the test returns.
class Completer : public IChallengeCompleter {
public:
    void setPlayerScore(long) override {}
};

// ---------------------------------------------------------------- the list

TEST_F(CourseListTest, ItemsShrinkAndFadeWithTheirDistanceFromTheMiddle) {
    WorldSelectLayer* l = showList();
    SnapScrollList& list = l->getList();
    // Three items of height 120: lower bound 300 + 120 - 360, the first item on the middle line.
    EXPECT_FLOAT_EQ(list.getLowerBound(), 60);
    EXPECT_FLOAT_EQ(list.getUpperBound(), 300);
    EXPECT_FLOAT_EQ(containerY(l), 60);
    struct Row {
        int i;
        float y, scale;
        // Each row of distance costs 0.2 of scale and 0.4 of opacity: the second row has 255 * 0.6
        // = 153 and the third 255 * 0.2 = 51. The y values are relative to the container, so the
        // first row is at 60 + 240 = 300, the middle line.
        int opacity;
    } rows[] = {{0, 240, 1.0f, 255}, {1, 120, 0.8f, 153}, {2, 0, 0.6f, 51}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.i);
        CCSprite* it = static_cast<CCSprite*>(item(l, r.i));
        EXPECT_FLOAT_EQ(it->getPosition().y, r.y);
        EXPECT_NEAR(it->getScale(), r.scale, 1e-4);
        EXPECT_EQ(it->getOpacity(), r.opacity);
        // The course's label node follows its item.
        CCNode* labelsNode = list.getCompanion()->getChildByTag(it->getTag() + 100);
        ASSERT_NE(labelsNode, nullptr);
        EXPECT_NEAR(labelsNode->getScale(), r.scale, 1e-4);
    }
}

// The list travels twice the finger's distance, so 400 points from 60 would reach 860, and the
// position is held at 300 instead. The release then has nowhere further to go, and the third row,
// index 2, stays selected.
TEST_F(CourseListTest, DragStopsAtTheBoundsAndTheGlideLandsOnTheLastItem) {
    WorldSelectLayer* l = showList();
    // Finger up by 400 points (view y falls): the container would pass the upper bound.
    ct::touchBegan(0, 100, 400);
    ct::touchMoved(0, 100, 0);
    frametest::stepFrames(1);
    EXPECT_FLOAT_EQ(containerY(l), 300);
    ct::touchEnded(0, 100, 0);
    EXPECT_FLOAT_EQ(l->getList().getSnapTarget().y, 300);
    frametest::runFor(0.6f);
    EXPECT_FLOAT_EQ(containerY(l), 300);
    EXPECT_EQ(l->currentSelectedTag(), 2);
}

TEST_F(CourseListTest, ReleaseHalfWayBetweenTwoItemsSnapsToTheFirst) {
    WorldSelectLayer* l = showList();
    struct Case {
        float y;
        // The midpoints between resting heights are 120 and 240. Exactly on one, the lower height
        // wins, so 120 gives 60 and 240 gives 180; the slightest step beyond, 120.5 or 240.1, goes
        // on to the next row.
        float target;
    } cases[] = {{120, 60}, {120.5f, 180}, {240, 180}, {240.1f, 300}};
    for (const Case& c : cases) {
        l->getList().getContainer()->stopAllActions();
        l->getList().getContainer()->setPosition(ccp(0, c.y));
        l->snapToPosition();
        // No frame runs inside the loop, so the target is read as soon as it is chosen and the
        // container has not begun to glide.
        EXPECT_FLOAT_EQ(l->getList().getSnapTarget().y, c.target) << c.y;
    }
}

TEST_F(CourseListTest, TwoFingersNeverMoveTheListButTheReleaseSnaps) {
    WorldSelectLayer* l = showList();
    frametest::runFor(0.6f);
    ct::touches(kCCTouchPhaseBegan, {{0, 100, 400}, {1, 200, 400}});
    // An x of -1 marks that no drag is in progress. With a second finger down no start point is
    // kept, so the later move of finger 0 alone has nothing to measure from and the container
    // stays at 60.
    EXPECT_FLOAT_EQ(l->getList().getTouchStart().x, -1);
    ct::touchMoved(0, 100, 100);
    frametest::stepFrames(2);
    EXPECT_FLOAT_EQ(containerY(l), 60);
    l->getList().getContainer()->setPosition(ccp(0, 170));  // moved some other way
    ct::touches(kCCTouchPhaseEnded, {{0, 100, 100}, {1, 200, 400}});
    // 170 lies between the midpoints 120 and 240, so the release picks 180. This shows that
    // snapping works from the container's current position, not from the touch.
    EXPECT_FLOAT_EQ(l->getList().getSnapTarget().y, 180);
}

TEST_F(CourseListTest, HintFadesInAfterRestingOnTheFirstItemAndOutAwayFromIt) {
    WorldSelectLayer* l = showList();
    ThumbSwipeSprite* hint = l->getList().getHint();
    ASSERT_NE(hint, nullptr);
    frametest::runFor(2.4f);
    EXPECT_EQ(hint->getOpacity(), 0);
    // 32 ticks of 8 make 256, so the last step has to stop at 255.
    frametest::runFor(1.0f);  // past 2.5 s: 8 per tick, full after 32 ticks
    EXPECT_EQ(hint->getOpacity(), 255);
    // Snap to the second item: out again at 8 per tick.
    l->getList().getContainer()->setPosition(ccp(0, 180));
    l->snapToPosition();
    frametest::stepFrames(10);
    // Exactly ten frames are stepped to catch the fade part way, at 175. The following second is
    // ample for the remaining 22 ticks and shows that the opacity ends at 0 without wrapping.
    EXPECT_EQ(hint->getOpacity(), 255 - 80);
    frametest::runFor(1.0f);
    EXPECT_EQ(hint->getOpacity(), 0);
}

// ---------------------------------------------------------------- course rows

TEST_F(CourseListTest, BestResultLabelAndRankBadgeAgainstPar) {
    struct Case {
        int total;  // World1 has par 30
        const char* best;
        // The badge depends on the total minus par: bronze from 0 down to -4, silver from -5 to
        // -9, gold from -10. The cases sit on both sides of each limit, and one stroke over par,
        // 31, earns nothing.
        const char* badge;  // null: none
    } cases[] = {{30, "tvl_best_score 0", "RankBronze.png"}, {31, "tvl_best_score 1", nullptr},
                 {26, "tvl_best_score -4", "RankBronze.png"}, {25, "tvl_best_score -5", "RankSilver.png"},
                 {21, "tvl_best_score -9", "RankSilver.png"}, {20, "tvl_best_score -10", "RankGold.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        CCUserDefault::sharedUserDefault()->setStringForKey("World1Score", "");
        DataController::saveScoreForWorld(c.total, CCString::stringWithString("World1"));
        // The layer is created without a scene, so the test owns it and releases it at the end of
        // each round. A new one is needed per case because the score must be saved before the rows
        // are built.
        WorldSelectLayer* l = new WorldSelectLayer();
        ASSERT_TRUE(l->init());
        std::vector<std::string> texts = labels(l, 1);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[1], "tvl_9_holes_par 30");
        EXPECT_EQ(texts[2], c.best);
        CCNode* it = item(l, 0);
        for (const char* frame : {"RankBronze.png", "RankSilver.png", "RankGold.png"})
            EXPECT_EQ(badge(it, frame) != nullptr, c.badge && std::string(c.badge) == frame) << frame;
        CCLabelBMFont* best = ct::findNodesOfClass<CCLabelBMFont>(l->getList().getCompanion()->getChildByTag(101))[2];
        bool green = best->getColor().g == 215;
        // Level par counts as good: a difference of 0 is green like the negative ones, and +1 is
        // not.
        EXPECT_EQ(green, c.total - 30 < 1);
        l->release();
    }
}

TEST_F(CourseListTest, CleanBallBadgeStandsAboveTheRankBadge) {
    DataController::saveScoreForWorld(30, CCString::stringWithString("World1"));
    DataController::setWorldPassedWithoutPower(CCString::stringWithString("World1"), true);
    WorldSelectLayer* l = showList();
    CCNode* it = item(l, 0);
    CCSprite* ball = badge(it, "BallAward.png");
    CCSprite* rank = badge(it, "RankBronze.png");
    ASSERT_TRUE(ball && rank);
    EXPECT_FLOAT_EQ(ball->getPosition().x, 0.32f * 16);
    // 60 is half the row height, so the ball at 71 lies above the row's middle and the rank badge
    // at 47 below it.
    EXPECT_FLOAT_EQ(ball->getPosition().y, 3 + 60 + 8);
    EXPECT_FLOAT_EQ(rank->getPosition().x, 0.2f * 20);
    EXPECT_FLOAT_EQ(rank->getPosition().y, 60 - 3 - 10);
}

TEST_F(CourseListTest, ClosedCourseShowsTheLockAndKeepsPlayOffScreen) {
    WorldSelectLayer* l = showList();
    // World2 is closed (World1 has no total): lock, closed text, only the name.
    CCNode* closed = item(l, 1);
    EXPECT_NE(badge(closed, "LockIcon.png"), nullptr);
    EXPECT_NE(badge(closed, "CourseLockedText.png"), nullptr);
    EXPECT_EQ(labels(l, 2).size(), 1u);
    // The open first course slides the play button in.
    frametest::runFor(0.3f);
    // The view is 1024 wide, so 894 is the button's resting place on screen, and an x of 1024 puts
    // it past the right edge.
    EXPECT_FLOAT_EQ(l->getPlayButton()->getPosition().x, 1024 - 120 - 10);
    // Centring the closed one: out on the finger-down, and it stays out.
    ct::touchBegan(0, 100, 300);
    ct::touchMoved(0, 100, 240);  // up by 60: twice that is one item
    frametest::stepFrames(1);
    ct::touchEnded(0, 100, 240);
    frametest::runFor(0.6f);
    EXPECT_EQ(l->currentSelectedTag(), 1);
    EXPECT_FLOAT_EQ(l->getPlayButton()->getPosition().x, 1024);
    // A press that still reaches the button starts nothing on a closed course.
    audio->clear();
    // Calling the handler directly bypasses the button's position. The click sound still plays,
    // but the closed course stops the handler before any transition starts.
    l->playClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    EXPECT_EQ(effects(), std::vector<std::string>{"ButtonSound.ogg"});
}

TEST_F(CourseListTest, TourScoreCountsOnlyCoursesWithATotal) {
    DataController::saveScoreForWorld(25, CCString::stringWithString("World1"));
    WorldSelectLayer* l = showList();
    // Only World1 has a total, 25 against par 30, giving -5. Had the two unplayed courses counted
    // as zero strokes, their pars would have pulled the sum lower.
    bool found = false;
    for (CCLabelBMFont* label : ct::findNodesOfClass<CCLabelBMFont>(l))
        if (std::string(label->getString()) == "tvl_tour_score -5") found = true;
    EXPECT_TRUE(found);
}

// ---------------------------------------------------------------- buttons

TEST_F(CourseListTest, PlayChoosesTheCourseAndGoesOnToPracticeOrTheBag) {
    WorldSelectLayer* l = showList();
    l->playClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<PracticeScene*>(fadeTarget()), nullptr);
    EXPECT_EQ(DataController::getToWorld()->m_sString, "World1");
    EXPECT_EQ(DataController::getToLevel()->m_sString, "Level1");

    // In challenge mode: a campaign course straight into the bag.
    Completer completer;
    DataController::setChallengeCompleter(&completer);
    // Practice mode and a later level are set as leftovers from an earlier game. Play has to clear
    // both and leave an empty score list, so the campaign starts at Level0.
    DataController::setPracticeMode(true);
    GameState::instance()->setCurrentLevel("Level5");
    // Lets the fade to the practice screen finish before another scene replaces it.
    frametest::runFor(0.6f);
    CCDirector::sharedDirector()->replaceScene(makeScreen<WorldSelectScene>());
    frametest::stepFrames(1);
    find<WorldSelectLayer>()->playClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<PowerSelectScene*>(fadeTarget()), nullptr);
    EXPECT_FALSE(DataController::isPracticeMode());
    EXPECT_EQ(GameState::instance()->getCurrentLevel(), "Level0");
    ASSERT_NE(GameState::instance()->getWorldScores(), nullptr);
    EXPECT_EQ(GameState::instance()->getWorldScores()->count(), 0u);
    EXPECT_TRUE(DataController::isChallengeMode());
    DataController::setChallengeCompleter(nullptr);
}

TEST_F(CourseListTest, BackGoesToTheCoursePacks) {
    showList();
    tapAndStep(buttonAt(10, 590));
    EXPECT_NE(dynamic_cast<CoursePackSelectScene*>(fadeTarget()), nullptr);
}

TEST_F(CourseListTest, PackButtonsChooseTheirPack) {
    struct Case {
        float x;
        // The middle button holds LevelGroup0 and the left one LevelGroup1, so the pack numbers do
        // not follow the order on screen.
        const char* pack;
    } cases[] = {{20, "LevelGroup1"}, {512, "LevelGroup0"}, {1014, "LevelGroup2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        CCDirector::sharedDirector()->replaceScene(makeScreen<CoursePackSelectScene>());
        frametest::stepFrames(1);
        audio->clear();
        tapAndStep(buttonAt(c.x, 300 - 35));
        EXPECT_EQ(DataController::getToLevelPack()->m_sString, c.pack);
        EXPECT_NE(dynamic_cast<WorldSelectScene*>(fadeTarget()), nullptr);
        EXPECT_EQ(effects(), std::vector<std::string>{"ButtonSound.ogg"});
        frametest::runFor(0.6f);
    }
}

TEST_F(CourseListTest, ChoosingAPackInChallengeModeKeepsTheChallenge) {
    Completer completer;
    DataController::setChallengeCompleter(&completer);
    show<CoursePackSelectScene>();
    tapAndStep(buttonAt(20, 300 - 35));
    EXPECT_NE(dynamic_cast<WorldSelectScene*>(fadeTarget()), nullptr);
    // Compares the pointer itself, so the same completer must survive the choice, not merely some
    // challenge state.
    EXPECT_EQ(DataController::getChallengeCompleter(), &completer);
    DataController::setChallengeCompleter(nullptr);
}

TEST_F(CourseListTest, PackBackLeavesTheChallengeFlowOrGoesHome) {
    // Pushed by an online screen in challenge mode: back clears the completer and pops.
    CCScene* below = show<CCScene>();
    Completer completer;
    DataController::setChallengeCompleter(&completer);
    CCDirector::sharedDirector()->pushScene(makeScreen<CoursePackSelectScene>());
    frametest::stepFrames(1);
    tapAndStep(buttonAt(10, 590));
    EXPECT_FALSE(DataController::isChallengeMode());
    EXPECT_EQ(ct::runningScene(), below);
    // Popping returns to the scene below at once, with no fade, which is why the running scene can
    // be compared after a single step. The completer is gone by now, so the second half runs
    // outside challenge mode.
    EXPECT_EQ(ct::runningTransition(), nullptr);
    // Otherwise home through a fade.
    CCDirector::sharedDirector()->replaceScene(makeScreen<CoursePackSelectScene>());
    frametest::stepFrames(1);
    tapAndStep(buttonAt(10, 590));
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
}

}  // namespace
