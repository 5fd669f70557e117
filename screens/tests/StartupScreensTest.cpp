// The start-up screen's loading step and the intro's logo sequence at stepped time, ending in
// the fade to the home screen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "CCTransition.h"
#include "CCUserDefault.h"
#include "DataController.h"
#include "HomeScene.h"
#include "InitScene.h"
#include "IntroScene.h"
#include "SimpleAudioEngine.h"
#include "engine_testing.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Runs the start-up and intro scenes against a temporary resource folder, moving stepped time
// forward by hand so that fades can be checked at chosen moments. SetUp fills the folder with
// small generated plists and pictures, whose names and sizes the expectations rely on. Most tests
// call startAndLoad, which stops as soon as the loading step has begun a transition.
// introAfterFade then runs on until the intro is alone, and the logo timings count from that
// moment. Sounds go to a recording backend, so the tests read the calls made and play nothing.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void writePng(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 160, 220, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Builds a plist with a single 8x8 frame under the given name. Both sheets point at the same
// MainSpriteSheet.png, so the frame name is the one thing that tells which plist was loaded.
std::string sheet(const char* frame) {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>frames</key><dict><key>") +
           frame +
           "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
           "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{8,8}}</string>"
           "<key>sourceSize</key><string>{8,8}</string></dict></dict>"
           "<key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>MainSpriteSheet.png</string><key>size</key><string>{16,16}</string>"
           "</dict></dict></plist>\n";
}

// Gives each test its own temporary folder and engine session. DataController is reset in both
// SetUp and TearDown because it is reached through static calls, and a value such as the "sd" path
// must not carry over into the next test.
class StartupScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/screens-XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name only
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        res = dir + "/Resources";
        session = new ct::EngineSession();
        DataController::resetForTests();
        CCFileUtils::setResourcePath(res.c_str());
        CCUserDefault::setFilePathForTests(dir + "/data/UserDefault.xml");
        CCUserDefault::sharedUserDefault()->reload();
        audio = CocosDenshion::SimpleAudioEngine::installRecordingBackend();
        CocosDenshion::SimpleAudioEngine::sharedEngine();

        // This has to come before the pictures: writeFile creates the Resources folder, while
        // writePng expects it to exist.
        writeFile(res + "/Levels.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>LevelGroup0</key>"
                  "<array><string>World1</string><string>World2</string></array></dict></plist>");
        writeFile(res + "/MainSpriteSheet-hd.plist", sheet("HdFrame.png"));
        writeFile(res + "/MainSpriteSheet.plist", sheet("SdFrame.png"));
        writePng(res + "/MainSpriteSheet.png", 16, 16);
        writePng(res + "/schoolhouse_0.png", 16, 16);
        writePng(res + "/InitLoading.png", 200, 100);
        writePng(res + "/LogoEntry.png", 400, 200);
        writePng(res + "/Logo-ice.png", 100, 50);
        writePng(res + "/Logo-sticky.png", 120, 60);
        writePng(res + "/Logo-super.png", 80, 40);
    }
    void TearDown() override {
        DataController::resetForTests();
        delete session;
        std::filesystem::remove_all(dir);
    }
    // Runs the start-up screen until its loading step has replaced it.
    void startAndLoad() {
        // The new scene starts with one reference, which autorelease hands to the pool. The
        // director keeps the scene alive from runWithScene on.
        InitScene* scene = new InitScene();
        ASSERT_TRUE(scene->init());
        scene->autorelease();
        CCDirector::sharedDirector()->runWithScene(scene);
        // Stops at the first moment a transition exists, so a test can still inspect the fade
        // before it ends. ASSERT works here because the helper returns void; a failure leaves this
        // helper but not the calling test.
        ASSERT_TRUE(ct::runUntil([] { return ct::runningTransition() != nullptr; }, 1.0f));
    }
    // Until the intro runs on its own (its fade-in has finished).
    IntroLayer* introAfterFade() {
        // A fatal assertion cannot be used in a function that returns a value, so a timeout is
        // only recorded here. Callers have to check the result for null.
        EXPECT_TRUE(ct::runUntil(
            [] { return !ct::runningTransition() && dynamic_cast<IntroScene*>(ct::runningScene()); }, 1.0f));
        auto layers = ct::findNodesOfClass<IntroLayer>(ct::runningScene());
        return layers.empty() ? nullptr : layers[0];
    }
    std::string dir, res;
    ct::EngineSession* session = nullptr;
    CocosDenshion::RecordingAudioBackend* audio = nullptr;
};

TEST_F(StartupScreensTest, LoadingImageAtTheCentre) {
    InitScene* scene = new InitScene();
    ASSERT_TRUE(scene->init());
    scene->autorelease();
    auto sprites = ct::findNodesOfClass<CCSprite>(scene);
    ASSERT_EQ(sprites.size(), 1u);
    // The expected point is half of a 1024 x 600 screen: 1024 / 2 = 512 and 600 / 2 = 300. The
    // scene is never run, so init alone must have placed the picture.
    EXPECT_FLOAT_EQ(sprites[0]->getPosition().x, 512);
    EXPECT_FLOAT_EQ(sprites[0]->getPosition().y, 300);
    EXPECT_EQ(ct::findNodesOfClass<InitLayer>(scene).size(), 1u);
}

TEST_F(StartupScreensTest, LoadsEverythingThenFadesToTheIntro) {
    startAndLoad();
    // The level list.
    ASSERT_NE(DataController::getLevelInfo(), nullptr);
    EXPECT_EQ(DataController::getNumberOfWorlds(), 2);
    // The sheet named by the (empty) resource path.
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    EXPECT_NE(frames->spriteFrameByName("HdFrame.png"), nullptr);
    // Both plists are on disk, so a missing frame shows that this sheet was not chosen, rather
    // than that its file was absent.
    EXPECT_EQ(frames->spriteFrameByName("SdFrame.png"), nullptr);
    // The two kept textures survive dropping the unused ones.
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    // Cached frames hold references to their texture. They must go first, or the sheet's texture
    // would count as used and its survival would prove nothing.
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    textures->removeUnusedTextures();
    EXPECT_NE(textures->textureForKey("MainSpriteSheet.png"), nullptr);
    EXPECT_NE(textures->textureForKey("schoolhouse_0.png"), nullptr);
    // The 24 effects in order, then the theme, all by full path.
    auto effects = audio->callsOf("preloadEffect");
    ASSERT_EQ(effects.size(), 24u);
    for (size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i].path, res + "/" + kStartupEffects[i]);
    }
    // The loop compares with the table kStartupEffects, so it would still pass if the table itself
    // changed. The first and last names are therefore also pinned as literals.
    EXPECT_EQ(effects[0].path, res + "/BallHole.ogg");
    EXPECT_EQ(effects[23].path, res + "/Purchase.ogg");
    auto music = audio->callsOf("preloadBackgroundMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].path, res + "/PellTheme.ogg");
    // A 0.2 s fade to the intro.
    auto* fade = dynamic_cast<CCTransitionFade*>(ct::runningTransition());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.2f);
    EXPECT_NE(dynamic_cast<IntroScene*>(fade->getInScene()), nullptr);
    // Comes last because it runs time forward until the fade inspected above is gone.
    EXPECT_NE(introAfterFade(), nullptr);
}

TEST_F(StartupScreensTest, NonEmptyResourcePathLoadsTheOtherSheet) {
    // Must be set before startAndLoad, since the loading step picks the sheet, and after SetUp,
    // which resets DataController.
    DataController::setResourcePath("sd");
    startAndLoad();
    EXPECT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("SdFrame.png"), nullptr);
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("HdFrame.png"), nullptr);
}

TEST_F(StartupScreensTest, IntroLogoTimingsAndFadeToHome) {
    startAndLoad();
    IntroLayer* intro = introAfterFade();
    ASSERT_NE(intro, nullptr);
    CCSprite* entry = intro->getEntryLogo();
    CCSprite* ice = intro->getIceLogo();
    CCSprite* super = intro->getSuperLogo();
    CCSprite* sticky = intro->getStickyLogo();
    ASSERT_TRUE(entry && ice && super && sticky);

    // Placement.
    EXPECT_EQ(entry->getScaleMode(), kCCNodeScaleModeMin);
    EXPECT_FLOAT_EQ(entry->getPosition().x, 512);
    EXPECT_FLOAT_EQ(ice->getAnchorPoint().x, 1);
    EXPECT_FLOAT_EQ(ice->getPosition().x, 1024);
    // The offsets scale with the picture's height: Logo-ice.png is 50 high, giving y = 60.
    // Logo-super.png is 40 high, giving x = -8 and y = 32.
    EXPECT_FLOAT_EQ(ice->getPosition().y, 1.2f * 50);
    EXPECT_FLOAT_EQ(sticky->getPosition().x, 512);
    EXPECT_FLOAT_EQ(sticky->getPosition().y, 0);
    EXPECT_FLOAT_EQ(super->getPosition().x, -0.2f * 40);
    EXPECT_FLOAT_EQ(super->getPosition().y, 0.8f * 40);

    // Times are seconds since the intro's fade-in finished. Most rows sit at the middle of a fade,
    // where opacity is about 128. At 4.2 the entry logo is 0.1 s into its 0.4 s fade-out, so 255 *
    // 0.75 = 191; at 4.45 an eighth is left, 32.
    struct Point {
        float t;
        int entry, ice, super, sticky;  // opacity; -1: do not check
    } points[] = {
        {0.0f, 0, 0, 0, 0},
        {0.3f, 128, 0, 0, 0},
        {0.9f, 255, 0, 0, 0},       // side logos wait
        {1.3f, 255, 128, 0, 0},     // ice fading in (1.0 - 1.6)
        {1.7f, 255, 255, 128, 0},   // super fading in (1.4 - 2.0)
        {2.1f, 255, 255, 255, 128}, // sticky fading in (1.8 - 2.4)
        {3.5f, 255, 255, 255, 255},
        {3.8f, 255, 128, 255, 255}, // ice fading out (3.6 - 4.0)
        {4.2f, 191, 0, 0, 128},     // super out at 4.2; sticky (4.0 - 4.4) and entry (4.1 - 4.5) fading
        {4.45f, 32, 0, 0, 0},
    };
    float now = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.t);
        // runFor takes a length, not a moment, so going from 0.9 to 1.3 runs 0.4 s. The rows must
        // stay in ascending time.
        ct::runFor(p.t - now);
        now = p.t;
        // The logo pointers were taken from the intro without retaining them, so the test stops
        // here if the intro is no longer the running scene.
        ASSERT_EQ(dynamic_cast<IntroScene*>(ct::runningScene()) != nullptr, true);
        // The tolerance absorbs frame stepping: a 0.6 s fade changes by 425 a second, so 14 allows
        // about 0.03 s.
        EXPECT_NEAR(entry->getOpacity(), p.entry, 14);
        EXPECT_NEAR(ice->getOpacity(), p.ice, 14);
        EXPECT_NEAR(super->getOpacity(), p.super, 14);
        EXPECT_NEAR(sticky->getOpacity(), p.sticky, 14);
    }
    // At 4.5 s the intro fades to the home screen in 1 s.
    ct::runFor(0.15f);
    auto* fade = dynamic_cast<CCTransitionFade*>(ct::runningTransition());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
    EXPECT_NE(dynamic_cast<HomeScene*>(fade->getInScene()), nullptr);
    ct::runFor(0.7f);
    EXPECT_NE(ct::runningTransition(), nullptr);  // still fading
    ct::runFor(0.35f);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    EXPECT_NE(dynamic_cast<HomeScene*>(ct::runningScene()), nullptr);
}

TEST_F(StartupScreensTest, IntroWithoutItsPicturesStillReachesHome) {
    // SetUp has already written the pictures, so they are removed here, before the intro is built
    // and looks for them.
    for (const char* logo : {"LogoEntry.png", "Logo-ice.png", "Logo-sticky.png", "Logo-super.png"})
        std::filesystem::remove(res + "/" + logo);
    startAndLoad();
    IntroLayer* intro = introAfterFade();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getEntryLogo(), nullptr);
    // With no logos to animate, the move to the home screen must still wait its full time: nothing
    // at 4.4 s, a running fade at 4.6 s.
    ct::runFor(4.4f);
    EXPECT_EQ(ct::runningTransition(), nullptr);  // not before 4.5 s
    ct::runFor(0.2f);
    auto* fade = dynamic_cast<CCTransitionFade*>(ct::runningTransition());
    ASSERT_NE(fade, nullptr);
    EXPECT_NE(dynamic_cast<HomeScene*>(fade->getInScene()), nullptr);
}

}  // namespace
