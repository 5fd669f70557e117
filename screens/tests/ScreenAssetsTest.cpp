// Every menu screen built on the game's generated assets: each picture, frame and font it names
// is there (nothing is logged as missing), and each screen is drawn once into the build folder
// for a person to look at.
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>

#include "AboutScene.h"
#include "BikeSprite.h"
#include "AchievementsScene.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCSpriteFrameCache.h"
#include "CCUserDefault.h"
#include "ConfirmBuyPowerupLayer.h"
#include "CoursePackSelectScene.h"
#include "CourseRound.h"
#include "GeneratedAssetsTest.h"
#include "FinishedScene.h"
#include "PowerUnlockLayer.h"
#include "ScoreScene.h"
#include "DataController.h"
#include "GameParameters.h"
#include "GameState.h"
#include "HelpScene.h"
#include "GameScene.h"
#include "HomeScene.h"
#include "LoadingScene.h"
#include "MenuItemSprite.h"
#include "PowerSelectScene.h"
#include "PracticeScene.h"
#include "ScreenLayer.h"
#include "ScreenshotHelper.h"
#include "SimpleAudioEngine.h"
#include "WorldSelectScene.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Runs the menu screens on the generated assets and fails when the log reports something missing
// or the picture looks empty. One group of tests passes scenes to checkScene(), which shows each
// for a second, saves a screenshot and then inspects both picture and log. The other group walks
// through the screens by tapping buttons, from home to a practice hole and from the scorecard
// onwards. The current pack, course and level live in DataController and GameState, so they must
// be set before a scene that reads them is created.
class ScreenAssetsTest : public screenstest::GeneratedAssetsTest {
protected:
    ScreenAssetsTest() : GeneratedAssetsTest(SCREENS_RESOURCES_DIR) {}
    // Shows the screen for a second, draws it, and expects no asset to have been missing.
    template <class Scene>
    void check(const char* name) {
        checkScene(makeScreen<Scene>(), name);
    }
    void checkScene(CCScene* scene, const char* name) {
        // A failed ASSERT leaves only this helper and the test goes on to the next screen, so the
        // trace has to say which screen it was.
        SCOPED_TRACE(name);
        // Emptied first so that a message from an earlier screen is not blamed on this one.
        clearLog();
        CCDirector* director = CCDirector::sharedDirector();
        ASSERT_NE(scene, nullptr);
        // The director needs runWithScene() for its first scene; later ones replace the scene that
        // is running.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        ct::runFor(1.0f);
        EXPECT_TRUE(playtest::takeScreenshot(std::string(SCREENS_SCREENSHOT_DIR) + "/" + name + ".png"));
        expectADrawnScreen();
        const std::string log = logText();
        // These are pieces of text looked for anywhere in the log, so an unrelated message
        // containing one of them fails the screen as well.
        for (const char* sign : {"cannot", "not found", "without a"}) EXPECT_EQ(log.find(sign), std::string::npos) << log;
    }
    // What the picture shows: a drawn screen, not a flat or black one, whose buttons show up
    // where they can be pressed.
    static void expectADrawnScreen() {
        const playtest::PictureSummary picture = playtest::summarizeRunningScene();
        ASSERT_TRUE(picture.drawn);
        EXPECT_GT(picture.notCommonest, 0.05) << "a flat picture";
        EXPECT_LT(picture.nearBlack, 0.98) << "a black picture (a dimmed dialog may come close)";
        EXPECT_GT(picture.colours, 32u);
        int shown = 0, drawn = 0;
        for (MenuItemSprite* button : ct::findNodesOfClass<MenuItemSprite>(ct::runningScene())) {
            // Hidden buttons are left out, including those whose parent is hidden, as they are not
            // expected in the picture.
            if (!ct::isVisibleWithAncestors(button)) continue;
            ++shown;
            if (playtest::shareDrawnBy(button) > 0.2) ++drawn;
        }
        if (shown > 0) {
            // One button with more than a fifth of itself drawn is enough: five shown and one
            // drawn passes, five shown and none drawn fails. A screen without visible buttons
            // skips the check.
            EXPECT_GT(drawn, 0) << "none of " << shown << " buttons shows on screen";
        }
    }
};

TEST_F(ScreenAssetsTest, EveryMenuScreenFindsItsPictures) {
    // A course with a best total and a clean ball, so that the badges are drawn too.
    DataController::setToLevelPack(CCString::stringWithString("LevelGroup0"));
    CCArray* pack = DataController::getCurrentLevelPack();
    // Stops the test before objectAtIndex(0) is called on an empty pack.
    ASSERT_GT(pack->count(), 0u);
    CCString* course = static_cast<CCString*>(pack->objectAtIndex(0));
    // Six under the course's total par is stored as its score, and the next line marks it as
    // passed without a power-up.
    DataController::saveScoreForWorld(DataController::getTotalParForWorld(course) - 6, course);
    DataController::setWorldPassedWithoutPower(course, true);
    DataController::setToWorld(course);
    // The loading screen at the end builds the chosen hole, so a level must be set as well as a
    // course.
    DataController::setToLevel(CCString::stringWithString("Level1"));

    check<HomeScene>("home");
    check<CoursePackSelectScene>("course-packs");
    for (const char* group : {"LevelGroup0", "LevelGroup1", "LevelGroup2"}) {
        // Set before check(), which creates the scene, so that each course list is built for its
        // own pack.
        DataController::setToLevelPack(CCString::stringWithString(group));
        // The joined string is a temporary that lives until the end of this statement, so its
        // c_str() stays valid during the whole check.
        check<WorldSelectScene>((std::string("courses-") + group).c_str());
    }
    check<PracticeScene>("practice-or-campaign");
    check<HoleSelectScene>("hole-picker");
    check<PowerSelectScene>("power-up-bag");
    check<HelpScene>("help");
    check<AboutScene>("about");
    check<AchievementsScene>("awards");
    // Last: the card goes on to build the chosen hole.
    check<LoadingScene>("loading-card-then-hole");
}

// Taps the button and runs until the fade it starts has ended.
void tapThrough(MenuItemSprite* button) {
    ASSERT_NE(button, nullptr);
    ct::tap(button);
    // The transition begins on the frame after the tap, so it can only be looked for once this
    // frame has run.
    ct::stepFrame();
    // A button that changes scene without a transition fails here. Such buttons are tapped and
    // stepped by hand in the tests below.
    ASSERT_NE(ct::runningTransition(), nullptr);
    // Waiting for the transition to go leaves the target as the running scene, which callers check
    // next. The limit of 2 s keeps a stuck fade from hanging the test.
    ASSERT_TRUE(ct::runUntil([] { return ct::runningTransition() == nullptr; }, 2.0f));
}

// Returns null if no button has the tag; tapThrough() turns that into a test failure.
MenuItemSprite* buttonTagged(int tag) {
    for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(ct::runningScene()))
        if (b->getTag() == tag) return b;
    return nullptr;
}

MenuItemSprite* buttonAt(float x, float y) {
    // Positions are relative to each button's parent, so the first button with matching numbers is
    // returned whichever parent it has.
    for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(ct::runningScene()))
        if (std::abs(b->getPosition().x - x) < 0.01f && std::abs(b->getPosition().y - y) < 0.01f) return b;
    return nullptr;
}

TEST_F(ScreenAssetsTest, FromTheHomeScreenToAPracticeHole) {
    CCDirector::sharedDirector()->runWithScene(makeScreen<HomeScene>());
    ct::runFor(1.0f);
    tapThrough(buttonTagged(HomeLayer::kPlay));
    ASSERT_NE(dynamic_cast<CoursePackSelectScene*>(ct::runningScene()), nullptr);
    tapThrough(buttonAt(512, 300 - 35));  // the first pack
    ASSERT_NE(dynamic_cast<WorldSelectScene*>(ct::runningScene()), nullptr);
    ct::runFor(0.3f);  // the play button slides in for the open first course
    WorldSelectLayer* courses = ct::findNodesOfClass<WorldSelectLayer>(ct::runningScene())[0];
    tapThrough(courses->getPlayButton());
    ASSERT_NE(dynamic_cast<PracticeScene*>(ct::runningScene()), nullptr);
    tapThrough(buttonAt(512 - 10, 300));  // practice
    ASSERT_NE(dynamic_cast<HoleSelectScene*>(ct::runningScene()), nullptr);
    // The loading screen appears after one frame without a transition, so tapThrough() would fail
    // on this button.
    ct::tap(buttonTagged(1));
    ct::stepFrame();
    ASSERT_NE(dynamic_cast<LoadingScene*>(ct::runningScene()), nullptr);
    // The hole is built while the loading screen runs, hence the wait for the scene to change by
    // itself. On a timeout the log is printed.
    ASSERT_TRUE(ct::runUntil([] { return dynamic_cast<GameScene*>(ct::runningScene()) != nullptr; }, 3.0f))
        << logText();
    EXPECT_NE(GameState::instance()->getBikeSprite(), nullptr);
    EXPECT_TRUE(DataController::isPracticeMode());
    // The opening flight runs from the flag back to the ball (longer on a longer hole).
    ASSERT_TRUE(ct::runUntil([] { return GameState::instance()->getCanAdjust(); }, 10.0f)) << "the opening flight ends";
    ct::runFor(0.5f);
    EXPECT_TRUE(playtest::takeScreenshot(std::string(SCREENS_SCREENSHOT_DIR) + "/practice-hole.png"));
    expectADrawnScreen();
    EXPECT_GT(playtest::shareDrawnBy(GameState::instance()->getBikeSprite()), 0.2) << "the ball shows";
}

using screenstest::playCourseUpTo;

TEST_F(ScreenAssetsTest, TheEndOfACourseFindsItsPictures) {
    // The result screens need the scores of a played course, so the holes are played first.
    CCString* course = playCourseUpTo(9);
    ScoreScene* card = new ScoreScene();
    card->autorelease();
    // The scene is started with a course, so it is created by hand here and not through
    // makeScreen<>().
    ASSERT_TRUE(card->initWithWorld(course->m_sString));
    checkScene(card, "scorecard");

    // Far under par without power-ups: every badge, the new best and the next course opened.
    FinishedScene* result = new FinishedScene();
    result->autorelease();
    ASSERT_TRUE(result->initWithWorld(course, DataController::getTotalParForWorld(course) - 10));
    checkScene(result, "course-result");

    // Power 4 is left out, as it is in the sheet that ScreensTestSupport.cpp builds.
    for (int power : {1, 2, 3, 5, 6, 7}) {
        CCScene* scene = makeScreen<PowerSelectScene>();
        ASSERT_NE(scene, nullptr);
        PowerUnlockLayer* announcement = new PowerUnlockLayer();
        ASSERT_TRUE(announcement->initWithPower(power));
        announcement->autorelease();
        // The scene keeps the announcement alive, so the pointer can still be used after
        // checkScene() to tap its button.
        scene->addChild(announcement);
        checkScene(scene, ("power-up-unlocked-" + std::to_string(power)).c_str());
        // Tapping here brings up the instructions, which get a screenshot and a picture check of
        // their own.
        ct::tap(announcement->getInstructionsButton());
        ct::runFor(0.1f);
        EXPECT_TRUE(playtest::takeScreenshot(std::string(SCREENS_SCREENSHOT_DIR) + "/power-up-instructions-" +
                                             std::to_string(power) + ".png"));
        expectADrawnScreen();
    }

    CCScene* bag = makeScreen<PowerSelectScene>();
    ASSERT_NE(bag, nullptr);
    ConfirmBuyPowerupLayer* confirm = ConfirmBuyPowerupLayer::layerWithPowerupNum(1);
    ASSERT_NE(confirm, nullptr);
    // The confirmation is a layer, so it is laid over the bag before the scene is shown and both
    // are drawn together.
    bag->addChild(confirm);
    checkScene(bag, "unlock-confirmation");
}

TEST_F(ScreenAssetsTest, TheScorecardLeadsToTheNextHole) {
    playCourseUpTo(1);
    ScoreScene* card = new ScoreScene();
    card->autorelease();
    ASSERT_TRUE(card->initWithWorld(GameState::instance()->getCurrentWorld()));
    CCDirector::sharedDirector()->runWithScene(card);
    ct::runFor(0.5f);
    ScoreLayer* layer = ct::findNodesOfClass<ScoreLayer>(card).at(0);
    ct::tap(layer->getContinueButton());
    ct::stepFrame();
    ASSERT_NE(dynamic_cast<LoadingScene*>(ct::runningScene()), nullptr);
    ASSERT_TRUE(ct::runUntil([] { return dynamic_cast<GameScene*>(ct::runningScene()) != nullptr; }, 3.0f))
        << logText();
    // The card was shown after hole 1, so continuing must have moved the current level on by one
    // before the game scene was built.
    EXPECT_EQ(GameState::instance()->getCurrentLevel(), "Level2");
    EXPECT_FALSE(DataController::isPracticeMode());
}

TEST_F(ScreenAssetsTest, AfterTheNinthHoleTheResultThenHome) {
    CCString* course = playCourseUpTo(9);
    ScoreScene* card = new ScoreScene();
    card->autorelease();
    ASSERT_TRUE(card->initWithWorld(course->m_sString));
    CCDirector::sharedDirector()->runWithScene(card);
    ct::runFor(0.5f);
    // After the ninth hole the continue button fades to the course result, while after the first
    // hole it leads to the loading screen with no fade.
    tapThrough(ct::findNodesOfClass<ScoreLayer>(card).at(0)->getContinueButton());
    ASSERT_NE(dynamic_cast<FinishedScene*>(ct::runningScene()), nullptr);
    ct::runFor(0.5f);
    // The nine holes played by the helper add up to par, and that total must be stored by the time
    // the result is on screen.
    EXPECT_EQ(DataController::getScoreForWorld(course)->toInt(), DataController::getTotalParForWorld(course));
    FinishedLayer* result = ct::findNodesOfClass<FinishedLayer>(ct::runningScene()).at(0);
    tapThrough(result->getContinueButton());
    EXPECT_NE(dynamic_cast<HomeScene*>(ct::runningScene()), nullptr);
    // The log is not cleared during this test, so this covers the scorecard, the result and the
    // home screen together.
    const std::string log = logText();
    for (const char* sign : {"cannot", "not found", "without a"}) EXPECT_EQ(log.find(sign), std::string::npos) << log;
}

}  // namespace
