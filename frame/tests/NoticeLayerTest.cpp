// The message box: its touch priority over everything below it, the paused mark, the OK button
// and the removal timing, also when OK comes during the fade-in.
#include <filesystem>

#include "CCLabelBMFont.h"
#include "CCTouchDispatcher.h"
#include "FrameTestSupport.h"
#include "GameLink.h"
#include "GameParameters.h"
#include "MenuItemSprite.h"
#include "NoticeLayer.h"

using namespace cocos2d;

namespace {


class NoticeLayerTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frametest::writePng(resources + "/ButtonOk.png", 60, 30);
        setBMFFontName(frametest::writeFixtureFont(resources).c_str());
        makeView();
        scene = runEmptyScene();
        GameLink::setIsPaused(false);
    }
    NoticeLayer* show(const char* text = "AAA") {
        NoticeLayer* box = NoticeLayer::layerWithString(text);
        EXPECT_NE(box, nullptr);
        scene->addChild(box);
        return box;
    }
    static MenuItemSprite* okOf(NoticeLayer* box) {
        CCArray* children = box->getChildren();
        for (unsigned i = 0; i < children->count(); ++i)
            if (auto* b = dynamic_cast<MenuItemSprite*>(children->objectAtIndex(i))) return b;
        return nullptr;
    }
    static CCLabelBMFont* labelOf(NoticeLayer* box) { return frametest::labelIn(box); }
    // The OK button sits at (512, 216).
    static void tapOk() { frametest::tap(512, 216); }
    CCScene* scene = nullptr;
};

TEST_F(NoticeLayerTest, LayoutAndLook) {
    NoticeLayer* box = show();
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_EQ(box->getColor().r, 17);
    EXPECT_FLOAT_EQ(box->getContentSize().width, 1024);
    EXPECT_FLOAT_EQ(box->getContentSize().height, 600);
    MenuItemSprite* ok = okOf(box);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTouchPriority(), -163);
    EXPECT_FLOAT_EQ(ok->getPosition().x, 512);
    EXPECT_FLOAT_EQ(ok->getPosition().y, 216);
    CCLabelBMFont* label = labelOf(box);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "AAA");
    EXPECT_FLOAT_EQ(label->getPosition().y, 350);
    EXPECT_FLOAT_EQ(label->getScale(), 0.45f);

    NoticeLayer* byKey = new NoticeLayer();
    ASSERT_TRUE(byKey->initWithStringId("tvl_unknown_key"));
    byKey->autorelease();
    ASSERT_NE(labelOf(byKey), nullptr);
    EXPECT_STREQ(labelOf(byKey)->getString(), "tvl_unknown_key");
    EXPECT_FLOAT_EQ(labelOf(byKey)->getScale(), 0.46f);
}

TEST_F(NoticeLayerTest, SwallowsEverythingBelowButOkWorks) {
    auto* below = new frametest::TouchProbe();  // every screen button, the game layer, less urgent dialogs
    auto* above = new frametest::TouchProbe();  // more urgent than the box
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(below, -157, true);
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(above, -170, false);
    NoticeLayer* box = show();
    frametest::stepFrames(1);

    frametest::tap(100, 500);
    EXPECT_EQ(below->began, 0);
    EXPECT_EQ(above->began, 1);
    tapOk();
    EXPECT_EQ(below->began, 0);
    EXPECT_TRUE(box->getIsClosing());

    CCTouchDispatcher::sharedDispatcher()->removeDelegate(below);
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(above);
    below->release();
    above->release();
}

TEST_F(NoticeLayerTest, PausedAfterFadeInClearedAtOkRemovedAfterFadeOut) {
    NoticeLayer* box = show();
    box->retain();
    frametest::runFor(0.25f);
    EXPECT_FALSE(GameLink::getIsPaused());
    frametest::runFor(0.1f);
    EXPECT_TRUE(GameLink::getIsPaused());
    EXPECT_EQ(box->getOpacity(), 245);
    // Only the layer's own colour fades; the text and the button are drawn at full opacity.
    ASSERT_NE(labelOf(box), nullptr);
    EXPECT_EQ(labelOf(box)->getOpacity(), 255);
    EXPECT_EQ(okOf(box)->getOpacity(), 255);

    tapOk();
    EXPECT_FALSE(GameLink::getIsPaused());
    frametest::runFor(0.15f);
    EXPECT_EQ(box->getParent(), scene);  // still fading out
    frametest::runFor(0.1f);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(box));
    box->release();
}

TEST_F(NoticeLayerTest, OkDuringFadeInLeavesTheGameUnpaused) {
    NoticeLayer* box = show();
    box->retain();
    frametest::runFor(0.1f);
    tapOk();
    tapOk();  // a second press while closing changes nothing
    frametest::runFor(1.0f);
    EXPECT_FALSE(GameLink::getIsPaused());
    EXPECT_EQ(box->getParent(), nullptr);
    box->release();
}

// Without its OK picture the box would stay up for good, swallowing every touch: it closes on
// any tap instead, and clears the paused mark like OK.
TEST_F(NoticeLayerTest, ABoxWithoutItsOkPictureClosesOnAnyTap) {
    std::filesystem::remove(resources + "/ButtonOk.png");
    NoticeLayer* box = show();
    box->retain();
    EXPECT_FALSE(box->hasOkButton());
    frametest::runFor(0.4f);
    EXPECT_TRUE(GameLink::getIsPaused());
    frametest::TouchProbe* below = new frametest::TouchProbe();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(below, 400, true);
    frametest::tap(100, 500);
    EXPECT_EQ(below->began, 0);  // the tap that closes it is still its own
    EXPECT_FALSE(GameLink::getIsPaused());
    frametest::runFor(0.3f);
    EXPECT_EQ(box->getParent(), nullptr);
    frametest::tap(100, 500);
    EXPECT_EQ(below->began, 1);
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(below);
    below->release();
    box->release();
}

}  // namespace
