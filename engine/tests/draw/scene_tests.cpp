// Whole scenes: a fade transition seen half way, and the audio a small scene makes.
#include <gtest/gtest.h>

#include "DrawFixtures.h"
#include "cocos2d.h"
#include "engine_draw_testing.h"
#include "engine_testing.h"

using namespace cocos2d;
using namespace CocosDenshion;

namespace {

// The audio engine is shared by the whole process, so the destructor resets it for the next test.
// A destructor body runs before the members go, so the stage and folder still exist at that point.
// The stage is declared last and is therefore destroyed before the folder.
class SceneTest : public ::testing::Test {
protected:
    ~SceneTest() override { SimpleAudioEngine::resetForTests(); }
    drawtest::ResourceFolder folder;
    drawtest::SoftwareStage stage;
};

// The scene comes back autoreleased, so the caller must hand it to the stage or the director
// before the pool is drained.
CCScene* colourScene(const ccColor4B& colour) {
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(colour));
    return scene;
}

}  // namespace

TEST_F(SceneTest, FadeTransitionIsHalfDarkAQuarterInAndBlackHalfWay) {
    stage.show(colourScene(ccc4(255, 255, 255, 255)));
    EXPECT_TRUE(drawtest::near(drawtest::kWhite, stage.probe(512, 300)));
    CCDirector::sharedDirector()->replaceScene(
        CCTransitionFade::transitionWithDuration(1.0f, colourScene(ccc4(0, 0, 255, 255))));
    // A quarter of the way: the old scene under black at about half.
    const float dt = 1.0f / 60.0f;
    // 15 frames of 1/60 s make 0.25 s, half of the 0.5 s fade to black, so white 255 falls to
    // about 128. One frame moves the value by 255 / 30, or 8.5 levels, so the tolerance of 20
    // forgives about two frames of lag.
    for (int i = 0; i < 15; ++i) stage.frame(dt);
    ccColor4B c = stage.probe(512, 300);
    EXPECT_NEAR(128, c.r, 20) << drawtest::describe(c);
    EXPECT_NEAR(128, c.g, 20);
    // Half way: fully black.
    for (int i = 0; i < 15; ++i) stage.frame(dt);
    c = stage.probe(512, 300);
    EXPECT_LT(c.r + c.g + c.b, 30) << drawtest::describe(c);
    // Three quarters: the new scene under half black.
    for (int i = 0; i < 15; ++i) stage.frame(dt);
    c = stage.probe(512, 300);
    // Red tells the scenes apart: the white scene would still give red here, the blue one has
    // none.
    EXPECT_LT(c.r, 20);
    EXPECT_NEAR(128, c.b, 20) << drawtest::describe(c);
    // This brings the total to 65 frames, five more than the one second of the transition, so the
    // blue scene is drawn without the fade.
    for (int i = 0; i < 20; ++i) stage.frame(dt);
    EXPECT_TRUE(drawtest::near(drawtest::kBlue, stage.probe(512, 300)));
}

namespace {

// A small scene: preloads and plays its sounds on entering, like a menu.
class JingleLayer : public CCLayer {
public:
    // The autorelease gives up the reference made by new, so the layer lives on only if a parent
    // retains it, as addChild does.
    static JingleLayer* node() {
        JingleLayer* layer = new JingleLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    void onEnter() override {
        // The base call comes first because it marks the node as running, and an action added to a
        // running node starts unpaused.
        CCLayer::onEnter();
        SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
        audio->preloadEffect("ButtonSound.ogg");
        audio->playBackgroundMusic("PellTheme.ogg", true);
        // The volume is set before the delayed click, so the recorded effect carries 0.5. The test
        // also checks the order of these three audio calls by index.
        audio->setEffectsVolume(0.5f);
        // The click comes after 0.1 s, about six frames at 1/60 s, which the test's ten frames
        // cover. The nullptr ends the variable argument list and must stay last.
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.1f),
                                      CCCallFunc::actionWithTarget(this, callfunc_selector(JingleLayer::click)),
                                      nullptr));
    }
    void click() { SimpleAudioEngine::sharedEngine()->playEffect("ButtonSound.ogg"); }
};

}  // namespace

TEST_F(SceneTest, RecordingAudioBackendSeesTheCallsOfAScene) {
    // The recorder goes in before the scene is shown, because the layer makes its first calls on
    // entering.
    RecordingAudioBackend* audio = SimpleAudioEngine::installRecordingBackend();
    ASSERT_NE(nullptr, SimpleAudioEngine::sharedEngine());
    CCScene* scene = CCScene::node();
    scene->addChild(JingleLayer::node());
    stage.show(scene);
    for (int i = 0; i < 10; ++i) stage.frame(1.0f / 60.0f);
    const std::vector<AudioCall>& calls = audio->calls();
    // Three calls on entering plus the click make four. The check stops the test before the
    // indexing below could run past the end.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ("preloadEffect", calls[0].operation);
    EXPECT_EQ("ButtonSound.ogg", calls[0].path);
    EXPECT_EQ("playBackgroundMusic", calls[1].operation);
    EXPECT_TRUE(calls[1].loop);
    EXPECT_EQ("setEffectsVolume", calls[2].operation);
    const std::vector<AudioCall> plays = audio->callsOf("playEffect");
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ("ButtonSound.ogg", plays[0].path);
    EXPECT_FLOAT_EQ(0.5f, plays[0].effectsVolume);
    // The resolved path must lie in the fixture's folder, which shows that the bare file name went
    // through the resource lookup.
    EXPECT_NE(std::string::npos, plays[0].resolved.find(folder.path()));
}

// ---- test support of the drawing layer with the engine's test driver

TEST(DrawTestSupport, FindersProbesAndTheEngineResetOfTheCaches) {
    installSoftwareBackend();
    {
        // The inner block ends the session before the checks that follow it, since the reset they
        // look at happens when the session is destroyed.
        cocos2d::testing::EngineSession session;
        ASSERT_TRUE(session.created());
        drawtest::ResourceFolder folder;
        // The format is set before the sprite loads its texture, and it differs from the default
        // so that the reset can be seen afterwards.
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB565);
        CCSprite* sprite = CCSprite::spriteWithFile("halves.png");
        ASSERT_NE(nullptr, sprite);
        sprite->setPosition(ccp(512, 300));
        CCLabelBMFont* label = CCLabelBMFont::labelWithString("AB", "tiny.fnt");
        ASSERT_NE(nullptr, label);
        CCScene* scene = CCScene::node();
        scene->addChild(sprite);
        scene->addChild(label);
        CCDirector::sharedDirector()->runWithScene(scene);
        cocos2d::testing::stepFrame();

        EXPECT_EQ(1u, cocos2d::testing::findSpritesByResource(scene, "halves.png").size());
        EXPECT_TRUE(cocos2d::testing::findSpritesByResource(scene, "white.png").empty());
        ASSERT_EQ(1u, cocos2d::testing::findLabelsByText(scene, "AB").size());
        EXPECT_EQ(label, cocos2d::testing::findLabelsByText(scene, "AB")[0]);
        // The picture is 40 wide and centred on x 512, so it spans 492 to 532 and x 500 falls in
        // its left half.
        EXPECT_TRUE(drawtest::near(drawtest::kRed, cocos2d::testing::probePixel(ccp(500, 300))));
        const auto entries = cocos2d::testing::textureCacheEntries();
        ASSERT_EQ(2u, entries.size());  // the picture and the font page
        EXPECT_EQ(folder.file("halves.png"), entries[0].path);
        EXPECT_EQ(kCCTexture2DPixelFormat_RGB565, entries[0].pixelFormat);
        EXPECT_EQ(40u, entries[0].width);
    }
    // The session's reset ran the drawing hook.
    EXPECT_TRUE(cocos2d::testing::textureCacheEntries().empty());
    EXPECT_EQ(kCCTexture2DPixelFormat_Default, CCTexture2D::defaultAlphaPixelFormat());
    EXPECT_EQ(0u, CCSpriteFrameCache::sharedSpriteFrameCache()->count());
    // The backend factory is static state of the view class, so it is cleared for later tests.
    CCEGLView::setBackendFactory(nullptr);
}
