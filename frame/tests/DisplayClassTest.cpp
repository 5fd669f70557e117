// The display class and the start-up steps that set the display parameters.
#include <string>

#include "AppDelegate.h"
#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCNode.h"
#include "CCTexture2D.h"
#include "DataController.h"
#include "EventHandler.h"
#include "FrameTestSupport.h"
#include "GameParameters.h"
#include "NotificationNode.h"

using namespace cocos2d;

namespace {

class DisplayClassTest : public frametest::FrameTest {};

// Makes a new node for each call, so the scale read back comes from the mode and the factors in
// force now, not from an earlier display class.
float scaleOf(CCNodeScaleMode mode) {
    CCNode* n = CCNode::node();
    n->setScaleMode(mode);
    return n->getScale();
}

TEST_F(DisplayClassTest, ClassFontAndFactors) {
    // High needs both a texture limit of at least 2048 and a width above 480. The factors are the
    // view size over a design size of 960 x 640 for high and 480 x 320 for low. For 1024 x 600
    // high that is 1024 / 960 = 1.0666667 and 600 / 640 = 0.9375, the smaller being min; for low
    // it is 1024 / 480 = 2.1333334 and 600 / 320 = 1.875.
    struct Case {
        int maxTexture;
        float width, height;
        bool high;
        const char* font;
        float absolute, min, max;
    } cases[] = {
        {2048, 1024, 600, true, "schoolhouse-hd.fnt", 1.0f, 0.9375f, 1.0666667f},
        {4096, 1024, 600, true, "schoolhouse-hd.fnt", 1.0f, 0.9375f, 1.0666667f},
        {1024, 1024, 600, false, "schoolhouse.fnt", 0.5f, 1.875f, 2.1333334f},
        {2047, 1024, 600, false, "schoolhouse.fnt", 0.5f, 1.875f, 2.1333334f},
        {4096, 480, 320, false, "schoolhouse.fnt", 0.5f, 1.0f, 1.0f},  // exactly 480 wide: low
        {4096, 481, 640, true, "schoolhouse-hd.fnt", 1.0f, 481.0f / 960, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxTexture) + " " + std::to_string(c.width));
        // The cases share one test without a reset in between, so each call must replace
        // everything the one before it set.
        AppDelegate::chooseDisplayClass(c.maxTexture, c.width, c.height);
        EXPECT_EQ(DataController::isHighRes(), c.high);
        EXPECT_EQ(getBMFFontName(), c.font);
        EXPECT_FLOAT_EQ(DataController::getAbsoluteScaleFactor(), c.absolute);
        EXPECT_FLOAT_EQ(CCNode::getMinResIndScale(), c.min);
        EXPECT_FLOAT_EQ(scaleOf(kCCNodeScaleModeMin), c.min);
        EXPECT_FLOAT_EQ(scaleOf(kCCNodeScaleModeMax), c.max);
        EXPECT_STREQ(DataController::getResourcePath(), "");
    }
}

TEST_F(DisplayClassTest, StartUpStepsOnTheDirector) {
    // Texture limit and sound choice are set first because the start-up step reads them: 2048 with
    // a view 1024 wide gives the high class checked below.
    CCConfiguration::sharedConfiguration()->setMaxTextureSize(2048);
    DataController::setDoesWantSound(false);
    // Made by hand and not with makeView, which would hand the view to the director itself; here
    // the start-up step has to do that.
    CCEGLView* view = new CCEGLView();
    ASSERT_TRUE(view->Create(1024, 600));

    AppDelegate::setUpDisplayAndServices();

    CCDirector* director = CCDirector::sharedDirector();
    EXPECT_EQ(director->getProjection(), kCCDirectorProjection2D);
    EXPECT_FALSE(director->getDepthTest());
    EXPECT_EQ(director->getOpenGLView(), view);
    // This is 1/60 rounded to float and then widened to double, so the exact comparison holds only
    // if the interval passes through a float.
    EXPECT_EQ(director->getAnimationInterval(), 0.01666666753590107);
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(retrievePixelFormat(), 7);
    EXPECT_TRUE(DataController::isHighRes());
    EXPECT_EQ(view->getEventHandler(), EventHandler::instance());
    EXPECT_NE(dynamic_cast<NotificationNode*>(director->getNotificationNode()), nullptr);
    // Sound off: effects silent; the music is not touched.
    EXPECT_FLOAT_EQ(CocosDenshion::SimpleAudioEngine::sharedEngine()->getEffectsVolume(), 0.0f);
    EXPECT_TRUE(audio->callsOf("playBackgroundMusic").empty());
    EXPECT_TRUE(audio->callsOf("stopBackgroundMusic").empty());
}

TEST_F(DisplayClassTest, SoundOnLeavesEffectsAtFullVolume) {
    // Runs without a view and with the sound setting as the reset left it, so the step must cope
    // with both.
    AppDelegate::setUpDisplayAndServices();
    EXPECT_FLOAT_EQ(CocosDenshion::SimpleAudioEngine::sharedEngine()->getEffectsVolume(), 1.0f);
}

TEST_F(DisplayClassTest, FontNameDefaultsUntilSet) {
    EXPECT_EQ(getBMFFontName(), "schoolhouse-hd.fnt");
    // Read twice on purpose: the first read must not change what the second returns.
    EXPECT_EQ(getBMFFontName(), "schoolhouse-hd.fnt");
    setBMFFontName("schoolhouse.fnt");
    EXPECT_EQ(getBMFFontName(), "schoolhouse.fnt");
}

// A path gets a closing slash unless it is empty or already has one. An empty path stays empty,
// since a lone slash would point at the root folder.
TEST_F(DisplayClassTest, ResourcePathAndHoleDigit) {
    struct Path {
        const char* in;
        const char* out;
    } paths[] = {{"a", "a/"}, {"a/", "a/"}, {"", ""}, {"hd/x", "hd/x/"}};
    for (const Path& p : paths) {
        DataController::setResourcePath(p.in);
        EXPECT_STREQ(DataController::getResourcePath(), p.out) << p.in;
    }
    // Only the sixth character of the name is used: "Level12" gives 1, not 12, and a name of five
    // characters or fewer adds nothing between prefix and suffix.
    struct Name {
        const char* name;
        const char* out;
    } names[] = {{"Level3", "Outline3.png"}, {"Level12", "Outline1.png"}, {"Level", "Outline.png"},
                 {"Lev", "Outline.png"}, {"", "Outline.png"}};
    for (const Name& n : names) {
        // Starts with old text to show that the result replaces the string and is not appended to
        // it.
        std::string out = "stale";
        extractWorldNum(out, n.name, "Outline", ".png");
        EXPECT_EQ(out, n.out) << n.name;
    }
}

}  // namespace
