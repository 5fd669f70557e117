// From the chosen course to a hole: the loading card builds the hole once and fades to it; a
// hole that cannot be built leads back to the home screen with a message box.
#include "CCTransition.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HomeScene.h"
#include "LoadingScene.h"
#include "MusicController.h"
#include "NoticeLayer.h"
#include "PlayTestSupport.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Each test begins with an empty running scene and a course list that knows only World1, with
// Level1 at par 3. Level files are not part of the setup, so a test that needs a playable hole
// writes one itself.
class HoleStartTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        playtest::writeFile(resources + "/Levels.plist",
                            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                            "<key>World1Song</key><string>World1Song.ogg</string>"
                            "<key>World1/Level1/Par</key><string>3</string></dict></plist>");
        // The plist must be on disk before initLevels, and the reset comes first so that no static
        // state from an earlier test survives.
        DataController::resetForTests();
        DataController::initLevels();
        CCDirector::sharedDirector()->runWithScene(CCScene::node());
        // The director only queues the scene in runWithScene; this frame makes it the running one.
        ct::stepFrame();
    }
    void TearDown() override {
        DataController::resetForTests();
        MusicController::resetForTests();
        PlayTest::TearDown();
    }
    void choose(const char* level, const char* world) {
        DataController::setToLevel(CCString::stringWithString(level));
        DataController::setToWorld(CCString::stringWithString(world));
    }
    // Gives null when the running scene holds no loading card. The pointer is borrowed from the
    // scene and must not be used once the card is gone.
    LoadingLayer* card() {
        auto layers = ct::findNodesOfClass<LoadingLayer>(ct::runningScene());
        return layers.empty() ? nullptr : layers[0];
    }
};

TEST_F(HoleStartTest, CardBuildsTheHoleOnceAndFadesToIt) {
    writeLevel(resources, playtest::flatLevel("START{100,396}"));
    choose("Level1", "World1");
    // Starting from 3 gives the zero check below its meaning: only a reset during loading can make
    // it pass.
    GameState::instance()->setHoleInOneCount(3);
    DataController::loadSetLevels();
    EXPECT_EQ(GameState::instance()->getHoleInOneCount(), 0);
    ct::stepFrame();
    LoadingLayer* layer = card();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(ct::runningTransition(), nullptr);  // the card came without a fade
    ASSERT_TRUE(ct::runUntil([&] { return layer->getHasStarted(); }, 0.2f));
    b2World* world = GameState::instance()->getWorld();
    ASSERT_NE(world, nullptr);
    // A late second tick before the fade has taken the card away builds nothing.
    layer->tickMe(1.0f / 30);
    EXPECT_EQ(GameState::instance()->getWorld(), world);
    // A replaced scene takes over on the next frame, so the fade is not visible until this step.
    ct::stepFrame();
    auto* fade = dynamic_cast<CCTransitionFade*>(ct::runningTransition());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_NE(dynamic_cast<GameScene*>(fade->getInScene()), nullptr);
    // 0.6 s outlasts the 0.5 s fade, so the running scene is then the GameScene itself and no
    // longer the transition.
    ct::runFor(0.6f);
    EXPECT_NE(dynamic_cast<GameScene*>(ct::runningScene()), nullptr);
}

TEST_F(HoleStartTest, UnloadableHoleReturnsHomeWithAMessage) {
    choose("Level4", "World1");  // no files
    DataController::loadSetLevels();
    ASSERT_TRUE(ct::runUntil([] { return ct::runningTransition() != nullptr; }, 0.5f));
    auto* fade = dynamic_cast<CCTransitionFade*>(ct::runningTransition());
    ASSERT_NE(fade, nullptr);
    // While the fade runs, the transition is the running scene, so the home scene is reached
    // through it. The notice must already be attached at this point.
    auto* home = dynamic_cast<HomeScene*>(fade->getInScene());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(ct::findNodesOfClass<NoticeLayer>(home).size(), 1u);
    EXPECT_EQ(ct::findNodesOfClass<GameScene>(home).size(), 0u);
}

TEST_F(HoleStartTest, CourseMusicAlreadyPlayingIsNotRestarted) {
    writeLevel(resources, playtest::flatLevel("START{100,396}"));
    choose("Level1", "World1");
    DataController::loadSetLevels();
    auto first = audio->callsOf("playBackgroundMusic");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].path.find("World1Song.ogg"), std::string::npos);
    ct::runFor(0.2f);
    // Dropping the recorded calls leaves the music controller's own state alone, so the final
    // check sees only what the second load requests.
    audio->clear();
    choose("Level1", "World1");
    DataController::loadSetLevels();
    EXPECT_TRUE(audio->callsOf("playBackgroundMusic").empty());
}

}  // namespace
