// Opacity that reaches one level of children, and the swipe hint.
#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "FadingNode.h"
#include "FrameTestSupport.h"
#include "GameParameters.h"
#include "ThumbSwipeSprite.h"

using namespace cocos2d;

namespace {

class FadingTest : public frametest::FrameTest {
protected:
    // The picture sizes feed the positions checked in the swipe hint test: the background is 100 x
    // 40. The files must exist before a sprite asks for them.
    void SetUp() override {
        FrameTest::SetUp();
        frametest::writePng(resources + "/Pic.png", 10, 10);
        frametest::writePng(resources + "/ThumbSwipeBG.png", 100, 40);
        frametest::writePng(resources + "/ThumbSwipe.png", 30, 30);
        setBMFFontName(frametest::writeFixtureFont(resources).c_str());
        makeView();
        scene = runEmptyScene();
    }
    static CCSprite* pic() { return CCSprite::spriteWithFile("Pic.png"); }
    CCScene* scene = nullptr;
};

// The sprite and the label take the value 40, while the plain node in between stops it, so the
// grandchild stays at 255.
TEST_F(FadingTest, FadingNodeReachesDirectChildrenOnly) {
    FadingNode* node = FadingNode::node();
    CCSprite* sprite = pic();
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("A", getBMFFontName().c_str());
    ASSERT_NE(label, nullptr);
    CCNode* plain = CCNode::node();
    CCSprite* grandchild = pic();
    plain->addChild(grandchild);
    node->addChild(sprite);
    node->addChild(label);
    node->addChild(plain);
    node->setOpacity(40);
    EXPECT_EQ(sprite->getOpacity(), 40);
    EXPECT_EQ(label->getOpacity(), 40);
    EXPECT_EQ(grandchild->getOpacity(), 255);
}

// The value travels from row to inner, and inner, being a FadingSprite too, hands it to
// innerChild. Under the plain node the chain ends and underPlain stays at 255.
TEST_F(FadingTest, FadingSpritePassesItsOpacityOnOneLevel) {
    FadingSprite* row = new FadingSprite();
    ASSERT_TRUE(row->initWithFile("Pic.png"));
    row->autorelease();
    FadingSprite* inner = new FadingSprite();  // passes it on to its own children
    ASSERT_TRUE(inner->initWithFile("Pic.png"));
    inner->autorelease();
    CCSprite* innerChild = pic();
    inner->addChild(innerChild);
    CCNode* plain = CCNode::node();
    CCSprite* underPlain = pic();
    plain->addChild(underPlain);
    row->addChild(inner);
    row->addChild(plain);

    row->setColor(ccc3(200, 100, 50));
    row->setIsOpacityModifyRGB(true);
    row->setOpacity(128);
    EXPECT_EQ(row->getOpacity(), 128);
    EXPECT_EQ(inner->getOpacity(), 128);
    EXPECT_EQ(innerChild->getOpacity(), 128);
    EXPECT_EQ(underPlain->getOpacity(), 255);
    // The colour as last set stays what getColor reports; the drawn colour darkens.
    EXPECT_EQ(row->getColor().r, 200);
    // Integer division cuts the fraction: 200 * 128 / 255 gives 100 and 50 * 128 / 255 gives 25.
    EXPECT_EQ(row->getDisplayedColor().r, 200 * 128 / 255);
    EXPECT_EQ(row->getDisplayedColor().b, 50 * 128 / 255);
}

TEST_F(FadingTest, SwipeHintBuildAndOpacity) {
    ThumbSwipeSprite* hint = new ThumbSwipeSprite();
    hint->autorelease();
    // The hint must be in the running scene, or its rocking action would not advance in the frames
    // stepped at the end.
    scene->addChild(hint);
    // The order of the children is relied on below: background, label, thumb.
    ASSERT_EQ(hint->getChildrenCount(), 3u);
    auto* bg = dynamic_cast<CCSprite*>(hint->getChildren()->objectAtIndex(0));
    auto* label = dynamic_cast<CCLabelBMFont*>(hint->getChildren()->objectAtIndex(1));
    auto* thumb = dynamic_cast<CCSprite*>(hint->getChildren()->objectAtIndex(2));
    ASSERT_TRUE(bg && label && thumb);
    EXPECT_STREQ(label->getString(), "tvl_swipe_to_scroll");  // no strings file: the key
    // With the 100 x 40 background, x is 1.7 * 100 = 170 and y is half the height, 20.
    EXPECT_FLOAT_EQ(label->getPosition().x, 170);  // 1.7 x the background's scaled width
    EXPECT_FLOAT_EQ(label->getPosition().y, 20);
    EXPECT_FLOAT_EQ(thumb->getPosition().x, -6);
    EXPECT_FLOAT_EQ(thumb->getRotation(), -20);
    EXPECT_EQ(hint->getOpacity(), 255);

    hint->setShowText(false);
    EXPECT_TRUE(label->getIsVisible());  // takes effect at the next setOpacity
    // One call does two things: it passes the opacity to all three children and applies the
    // pending setShowText choice to the label.
    hint->setOpacity(0);
    EXPECT_EQ(hint->getOpacity(), 0);
    EXPECT_EQ(bg->getOpacity(), 0);
    EXPECT_EQ(thumb->getOpacity(), 0);
    EXPECT_EQ(label->getOpacity(), 0);
    EXPECT_FALSE(label->getIsVisible());
    hint->setShowText(true);
    hint->setOpacity(200);
    EXPECT_TRUE(label->getIsVisible());

    // The thumb keeps rocking at any opacity.
    hint->setOpacity(0);
    // One swing from -20 to 10 degrees takes a second. Half a second in, the angle only has to lie
    // between the ends, which leaves the easing open; after one second it is near 10 and after two
    // back near -20. The 1.5 degrees allow for time advancing in whole frames.
    frametest::runFor(0.5f);
    float mid = thumb->getRotation();
    EXPECT_GT(mid, -20);
    EXPECT_LT(mid, 10);
    frametest::runFor(0.5f);
    EXPECT_NEAR(thumb->getRotation(), 10, 1.5);
    frametest::runFor(1.0f);
    EXPECT_NEAR(thumb->getRotation(), -20, 1.5);
}

}  // namespace
