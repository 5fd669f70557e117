// The home screen: its buttons and where they lead, the two switches, and the rules applied on
// entering it.
#include "AboutScene.h"
#include "AchievementsScene.h"
#include "CCDirector.h"
#include "CCSpriteFrame.h"
#include "CCUserDefault.h"
#include "CoursePackSelectScene.h"
#include "CurrencyController.h"
#include "ScreenLayer.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HelpScene.h"
#include "HomeScene.h"
#include "MusicController.h"
#include "ScreensTestSupport.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Shows the real home scene inside the fixture's engine and checks its layout, its buttons, its
// two switches and what merely entering it changes. State that the entering rules act on is
// prepared before show(), because those rules run while the scene comes up. Taps go through
// tapAndStep() or straight to a click handler, and the results are read from the recorded audio
// calls, the stored settings and the running scene or transition. The audio record keeps growing,
// so tests clear it just before the step they measure.
class HomeScreenTest : public screenstest::ScreensTest {};

TEST_F(HomeScreenTest, ServiceOffLayoutHasNoChallengesButton) {
    show<HomeScene>();
    // The four button frames are 200 by 60 in the sheet built by ScreensTestSupport.cpp, so the
    // rows lie 70 apart: 590, 520, 450, 380. Changing that height in the sheet moves the lower
    // three.
    float e = 60 + 10;  // help button height + 10
    struct Row {
        int tag;
        float x, y;
    } rows[] = {{HomeLayer::kHelp, 1024 + 7.5f, 590},
                {HomeLayer::kAbout, 1024 + 7.5f, 590 - e},
                {HomeLayer::kAwards, 1024 + 7.5f, 590 - 2 * e},
                {HomeLayer::kPlay, 1024 + 7.5f, 590 - 3 * e}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tag);
        MenuItemSprite* b = button(r.tag);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->getPosition().x, r.x);
        EXPECT_FLOAT_EQ(b->getPosition().y, r.y);
        // With the anchor in the top right corner, the position is that corner. An x of 1031.5
        // therefore puts the right edge 7.5 points beyond 1024.
        EXPECT_FLOAT_EQ(b->getAnchorPoint().x, 1);
        EXPECT_FLOAT_EQ(b->getAnchorPoint().y, 1);
    }
    // button() returns null when no button in the scene has the tag, so this checks that the
    // button was not built, not just that it is hidden.
    EXPECT_EQ(button(HomeLayer::kChallenges), nullptr);
    // Frame buttons stand in the sheet's batch node; the award button on the layer.
    HomeLayer* home = find<HomeLayer>();
    EXPECT_EQ(button(HomeLayer::kPlay)->getParent(), home->getBatchNode());
    EXPECT_EQ(button(HomeLayer::kAwards)->getParent(), home);
    // Switches in the lower left corner.
    EXPECT_FLOAT_EQ(home->getMusicSwitch()->getPosition().x, 10);
    // The 50 is the width of a switch frame in the fixture sheet, which puts the sound switch at x
    // = 70.
    EXPECT_FLOAT_EQ(home->getSoundSwitch()->getPosition().x, 10 + 1.2f * 50);
}

TEST_F(HomeScreenTest, ButtonsLeadToTheirScreensThroughAFade) {
    struct Case {
        int tag;
        const char* screen;
        // A scene's type cannot be stored as a value in the table, so each row carries its own
        // dynamic_cast. A null scene fails the check too, since the cast of null is null.
        std::function<bool(CCScene*)> is;
    } cases[] = {
        {HomeLayer::kPlay, "course packs", [](CCScene* s) { return dynamic_cast<CoursePackSelectScene*>(s) != nullptr; }},
        {HomeLayer::kAwards, "award list", [](CCScene* s) { return dynamic_cast<AchievementsScene*>(s) != nullptr; }},
        {HomeLayer::kAbout, "about", [](CCScene* s) { return dynamic_cast<AboutScene*>(s) != nullptr; }},
        {HomeLayer::kHelp, "help", [](CCScene* s) { return dynamic_cast<HelpScene*>(s) != nullptr; }},
    };
    show<HomeScene>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Without this, effects()[0] would be the click of the previous button and the check would
        // pass on old data.
        audio->clear();
        tapAndStep(button(c.tag));
        CCScene* next = fadeTarget();
        EXPECT_TRUE(c.is(next));
        ASSERT_FALSE(effects().empty());
        EXPECT_EQ(effects()[0], "ButtonSound.ogg");
        // Back to a fresh home screen for the next button.
        frametest::runFor(0.6f);
        // The 0.6 s before this outlast the 0.5 s fade, so the new home screen replaces the
        // finished target scene and not a transition that is still running.
        CCDirector::sharedDirector()->replaceScene(makeScreen<HomeScene>());
        frametest::stepFrames(1);
    }
}

TEST_F(HomeScreenTest, SoundSwitchClicksAtTheOldVolume) {
    show<HomeScene>();
    HomeLayer* home = find<HomeLayer>();
    ASSERT_TRUE(DataController::doesWantSound());
    audio->clear();
    // The handler is called directly with no sender, so no tap adds events of its own to the
    // record.
    home->soundClicked(nullptr);  // off
    EXPECT_FALSE(DataController::doesWantSound());
    home->soundClicked(nullptr);  // on again
    EXPECT_TRUE(DataController::doesWantSound());
    auto calls = audio->calls();
    std::vector<std::pair<std::string, float>> seen;
    // Cutting each call down to its name and volume lets one comparison check order, count and
    // values together. Each click sounds before the volume changes: at 1.0 on the way off and at
    // 0.0 on the way on. Switching on sets 0.5, not the 1.0 the test began with.
    for (const auto& c : calls) seen.push_back({c.operation, c.effectsVolume});
    std::vector<std::pair<std::string, float>> expected = {
        {"playEffect", 1.0f}, {"setEffectsVolume", 0.0f}, {"playEffect", 0.0f}, {"setEffectsVolume", 0.5f}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(home->getSoundSwitch()->getResourceName(), "SoundButtonEnable.png");
    // Stored at once.
    reloadStore();
    EXPECT_TRUE(DataController::doesWantSound());
}

TEST_F(HomeScreenTest, MusicSwitchStopsForgetsAndRestartsTheTheme) {
    show<HomeScene>();
    HomeLayer* home = find<HomeLayer>();
    ASSERT_TRUE(DataController::doesWantMusic());
    // Music has to be playing here, or the later check that it was forgotten would prove nothing.
    ASSERT_NE(MusicController::getCurrentMusic(), nullptr);  // the menu music started
    home->vibrateClicked(nullptr);
    EXPECT_FALSE(DataController::doesWantMusic());
    // One click clears both the music and the vibrate setting.
    EXPECT_FALSE(DataController::doesWantVibrate());
    const char* current = MusicController::getCurrentMusic();
    EXPECT_TRUE(current == nullptr || *current == 0) << current;  // forgotten
    EXPECT_EQ(home->getMusicSwitch()->getResourceName(), "VibrateButtonDisable.png");
    audio->clear();
    home->vibrateClicked(nullptr);
    EXPECT_TRUE(DataController::doesWantMusic());
    auto plays = audio->callsOf("playBackgroundMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].path.find("PellTheme.ogg"), std::string::npos);
    EXPECT_EQ(home->getMusicSwitch()->getResourceName(), "VibrateButtonEnable.png");
}

TEST_F(HomeScreenTest, ThirtyAwardsGrantNitroOnceAndNitroIsUnlockedEveryTime) {
    // A level list of 31 awards, the last being "Nitro Ball".
    std::string list = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Achievements</key><array>";
    // The ids run from 1155542 in steps of ten; i = 30 gives 1155842, the id that the next line
    // gives a value of 25.
    for (int i = 0; i <= 30; ++i) list += "<string>" + std::to_string(1155542 + 10 * i) + "</string>";
    list += "</array><key>1155842</key><string>25</string></dict></plist>";
    writeResource("Levels.plist", list);
    // SetUp() has already loaded the fixture's level list, so the data is reset before the new
    // file is read.
    DataController::resetForTests();
    DataController::initLevels();
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    // Marks i = 0 to 29, which is thirty awards, and leaves the thirty-first for the home screen
    // to grant.
    for (int i = 0; i < 30; ++i) store->setBoolForKey(("Ach" + std::to_string(1155542 + 10 * i)).c_str(), true);
    store->setBoolForKey("Ach1155842", false);
    int balance = CurrencyController::getBalance();
    show<HomeScene>();
    EXPECT_TRUE(DataController::isAchievementUnlocked("1155842"));
    EXPECT_TRUE(DataController::isPowerUnlocked(5));
    EXPECT_EQ(audio->callsOf("playEffect").size(), 1u);  // the award sound
    int afterFirst = CurrencyController::getBalance();
    // The 25 is the value stored under the last award's id in the list above.
    EXPECT_EQ(afterFirst, balance + 25);
    // Entering again grants nothing more.
    DataController::setPowerUnlocked(5, false);
    audio->clear();
    CCDirector::sharedDirector()->replaceScene(makeScreen<HomeScene>());
    frametest::stepFrames(1);
    EXPECT_TRUE(audio->callsOf("playEffect").empty());
    EXPECT_EQ(CurrencyController::getBalance(), afterFirst);
    EXPECT_TRUE(DataController::isPowerUnlocked(5));
}

TEST_F(HomeScreenTest, BackKeyDoesNothing) {
    HomeScene* scene = show<HomeScene>();
    ct::pressBack();
    frametest::stepFrames(1);
    // The same scene pointer and the absence of a transition together rule out both an instant
    // change and a fade.
    EXPECT_EQ(ct::runningScene(), scene);
    EXPECT_EQ(ct::runningTransition(), nullptr);
}

}  // namespace

namespace {

TEST_F(HomeScreenTest, EnteringDropsWhatTheLastHoleLeftBehind) {
    GameState* state = GameState::instance();
    state->setBackgroundLayer(CCLayer::node());
    state->clearGameLayer();
    // getLayer() still gives a layer after clearGameLayer(), so the end of the test compares
    // pointers instead of expecting null.
    GameLayer* lastHole = state->getLayer();
    ASSERT_NE(lastHole, nullptr);
    show<HomeScene>();
    EXPECT_EQ(state->getBackgroundLayer(), nullptr);
    EXPECT_NE(state->getLayer(), lastHole);
}

}  // namespace
