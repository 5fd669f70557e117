// A picture of a fixture hole for a person to look at, and every hole of the generated courses
// loaded into a physics world.
#include <filesystem>

#include "BackgroundLayer.h"
#include "BikeSprite.h"
#include "CourseReport.h"
#include "DataController.h"
#include "MenuItemSprite.h"
#include "OverlayLayer.h"
#include "GameScene.h"
#include "GameState.h"
#include "PlayTestSupport.h"
#include "ScreenshotHelper.h"

using namespace cocos2d;
using namespace playtest;
namespace ct = cocos2d::testing;

namespace {

class Course : public PlayTest {};

}  // namespace

TEST_F(Course, ScreenshotOfAFixtureHole) {
    FixtureLevel level = flatLevel("START{100,300}",
                                   "GREEN{700,400:10/200}\r\n"
                                   "WATER{300,400:24/120}\r\n"
                                   "SAND{500,400:3/80}\r\n"
                                   "POWER{250,250:-1}\r\n"
                                   "POWER{450,250:2}\r\n"
                                   "TORCH{900,370}\r\n");
    play(level);
    // Skips the opening flight of the camera so that the picture shows the hole ready to play; the
    // second that follows lets it settle.
    skipFlight();
    ct::runFor(1.0f);
    std::string path = std::string(PLAY_SCREENSHOT_DIR) + "/fixture-hole.png";
    // A point low in the left part of the picture, where the soil of the foreground tile is
    // expected. takeScreenshot fills in the colour found there.
    CCPoint soil(60, 40);
    ccColor4B colour{};
    // An ASSERT, because the size and colour checks below mean nothing if no picture was written.
    ASSERT_TRUE(takeScreenshot(path, &soil, &colour)) << path;
    // A low limit that catches an empty or cut-off picture file without depending on how well it
    // compresses.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    // The foreground tile's soil is drawn under the course.
    EXPECT_NEAR(colour.r, 120, 8);
    EXPECT_NEAR(colour.g, 80, 8);
    EXPECT_NEAR(colour.b, 40, 8);
    std::printf("fixture hole picture: %s\n", path.c_str());
}

TEST_F(Course, EveryGeneratedHoleLoads) {
    const std::string real = PLAY_RESOURCES_DIR;
    // Generated courses are optional, so a checkout without them skips the test instead of failing
    // it. The check must come before the resource path is changed.
    if (!std::filesystem::exists(real + "/Levels.plist")) GTEST_SKIP() << "no generated resources in " << real;
    CCFileUtils::setResourcePath(real.c_str());
    // The game's own sheet when it has been made; the fixture sheet (same frame names) otherwise.
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* sheet : {"MainSpriteSheet-hd.plist", "MainSpriteSheet.plist"}) {
        if (std::filesystem::exists(real + "/" + sheet)) frames->addSpriteFramesWithFile(sheet);
    }
    // Taken from the level list and not from the folders, so a hole that is listed but has no
    // files fails the load below.
    std::vector<coursereport::HoleId> holes = coursereport::levelListHoles(real);
    ASSERT_FALSE(holes.empty()) << "Levels.plist lists no hole";
    for (const coursereport::HoleId& hole : holes) {
        CCString level(hole.level), world(hole.world);
        // Each hole is loaded over the one before, in the same GameState, so this also covers the
        // change from hole to hole. The first that fails ends the test, with its name and the log
        // in the message.
        ASSERT_TRUE(GameState::instance()->loadLevel(&level, &world)) << hole.world << "/" << hole.level << "\n"
                                                                      << logText();
        GameState* state = GameState::instance();
        EXPECT_NE(state->getWorld(), nullptr);
        EXPECT_GE(state->getTileRows(), 1);
        // Before the first shot the ball settles without a penalty (no water or out of bounds).
        for (int i = 0; i < 240; ++i) state->tick(1.0f / 60);
        // A penalty is counted as a shot, so any value but 0 means the ball rolled or fell into
        // trouble from its starting place.
        EXPECT_EQ(state->getLevelShotsTaken(), 0) << hole.world << "/" << hole.level << ": penalty before the first shot";
        // Under half a metre per second counts as settled. A ball still rolling faster after four
        // seconds started on a slope that does not hold it.
        EXPECT_LT(state->getBikeSprite()->getb2body()->GetLinearVelocity().Length(), 0.5f)
            << hole.world << "/" << hole.level << ": the ball does not settle at the start";
    }
    std::printf("%zu holes loaded\n", holes.size());
}

TEST_F(Course, ScreenshotOfTheFirstGeneratedHole) {
    const std::string real = PLAY_RESOURCES_DIR;
    // This test draws the hole, so it needs the real sprite sheet as well as the level list, and
    // skips if either is absent.
    if (!std::filesystem::exists(real + "/Levels.plist") || !std::filesystem::exists(real + "/MainSpriteSheet.plist"))
        GTEST_SKIP() << "no generated resources in " << real;
    CCFileUtils::setResourcePath(real.c_str());
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("MainSpriteSheet.plist");
    std::vector<coursereport::HoleId> holes = coursereport::levelListHoles(real);
    ASSERT_FALSE(holes.empty());
    CCString level(holes[0].level), world(holes[0].world);
    ASSERT_TRUE(GameState::instance()->loadLevel(&level, &world)) << logText();
    CCDirector::sharedDirector()->runWithScene(GameScene::node());
    // Six seconds of frames give the opening flight time to finish before the picture is taken.
    ct::runFor(6.0f);
    std::string path = std::string(PLAY_SCREENSHOT_DIR) + "/" + holes[0].world + "-" + holes[0].level + ".png";
    ASSERT_TRUE(takeScreenshot(path)) << path;
    // The summary is compared with loose limits, because the look of a generated hole is not
    // fixed: more than 5% of the picture must differ from its commonest colour, less than 80% may
    // be nearly black, and more than 64 colours must appear.
    const PictureSummary picture = summarizeRunningScene();
    EXPECT_GT(picture.notCommonest, 0.05) << "a flat picture";
    EXPECT_LT(picture.nearBlack, 0.8) << "a black picture (the sky is black without a backdrop)";
    EXPECT_GT(picture.colours, 64u);
    // Guards against a picture that looks fine as a whole while the ball is hidden or covered.
    EXPECT_GT(shareDrawnBy(GameState::instance()->getBikeSprite()), 0.2) << "the ball shows at its place";
    std::printf("first hole picture: %s\n", path.c_str());
}

TEST_F(Course, ScreenshotOfTheFirstGeneratedHoleWithDisplayAndBackground) {
    const std::string real = PLAY_RESOURCES_DIR;
    if (!std::filesystem::exists(real + "/Levels.plist") || !std::filesystem::exists(real + "/MainSpriteSheet.plist"))
        GTEST_SKIP() << "no generated resources in " << real;
    CCFileUtils::setResourcePath(real.c_str());
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("MainSpriteSheet.plist");
    std::vector<coursereport::HoleId> holes = coursereport::levelListHoles(real);
    ASSERT_FALSE(holes.empty());
    // This test follows the path of the real game more closely: the level list is read and the
    // hole chosen in DataController before the state loads it.
    DataController::initLevels();
    CCString* level = CCString::stringWithString(holes[0].level);
    CCString* world = CCString::stringWithString(holes[0].world);
    DataController::setToLevel(level);
    DataController::setToWorld(world);
    GameState* state = GameState::instance();
    OverlayLayer* hud = OverlayLayer::node();
    ASSERT_NE(hud, nullptr);
    // The display starts hidden, so finding it visible after the flight and the tap shows that
    // play brought it up.
    hud->setIsVisible(false);
    hud->setScale(1.5f);
    // The display and the background are handed over before loadLevel, so that both are in place
    // when the hole and its scene are built.
    state->setOverlayLayer(hud);
    BackgroundLayer* background = new BackgroundLayer();
    // Fails for a world without a backdrop picture. autorelease follows once the layer is known to
    // be good.
    ASSERT_TRUE(background->initWithWorld(world)) << holes[0].world << " has no Background.png";
    background->autorelease();
    state->setBackgroundLayer(background);
    ASSERT_TRUE(state->loadLevel(level, world)) << logText();
    // The display does not know the new hole's count by itself here, so it is given the number of
    // shots taken, 0 after a load.
    hud->setStroke(state->getLevelShotsTaken());
    CCDirector::sharedDirector()->runWithScene(GameScene::node());
    ct::runFor(7.0f);
    // Taps the go button as a player would after the flight; the half second that follows lets the
    // display react before the picture is taken.
    ct::tap(hud->getGoButton());
    ct::runFor(0.5f);
    std::string path = std::string(PLAY_SCREENSHOT_DIR) + "/" + holes[0].world + "-" + holes[0].level + "-hud.png";
    ASSERT_TRUE(takeScreenshot(path)) << path;
    EXPECT_TRUE(hud->getIsVisible());
    const PictureSummary picture = summarizeRunningScene();
    EXPECT_GT(picture.notCommonest, 0.05) << "a flat picture";
    // Stricter than the 0.8 in the test without a backdrop, since the background should now cover
    // what was black sky.
    EXPECT_LT(picture.nearBlack, 0.5) << "a black picture";
    EXPECT_GT(shareDrawnBy(state->getBikeSprite()), 0.2) << "the ball shows at its place";
    EXPECT_GT(shareDrawnBy(background), 0.2) << "the backdrop shows behind the course";
    std::printf("hole with display: %s\n", path.c_str());
    // DataController's state is shared by the whole test program, so the chosen level and world
    // are cleared for the tests that follow.
    DataController::resetForTests();
}
