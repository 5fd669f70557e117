// The banner queue: one banner at a time sliding up, staying and sliding away over stepped
// time, in the order added, undisturbed by scene changes; the three banner kinds.
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCLayerColor.h"
#include "CCLog.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "FrameTestSupport.h"
#include "GameParameters.h"
#include "NotificationNode.h"

using namespace cocos2d;

namespace {

// Shows banners over an empty running scene. They move only when a test steps time with runFor, so
// positions can be checked at chosen moments.
class BannerTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        setBMFFontName(frametest::writeFixtureFont(resources).c_str());
        // The fallback award picture; its width of 50 is what places the award text in
        // BannerKinds.
        frametest::writePng(resources + "/Achievement.png", 50, 50);
        makeView();
        runEmptyScene();
        banners = new NotificationNode();
        ASSERT_TRUE(banners->init());
        // The director takes its own reference, and the release below leaves it as the only owner.
        // The banners member is then a plain pointer.
        CCDirector::sharedDirector()->setNotificationNode(banners);
        banners->release();
    }
    CCNode* current() { return banners->getCurrentNotification(); }
    // With no banner on show the answer is -1000, far below the -100 where a banner starts, so it
    // cannot pass for a real position.
    float y() { return current() ? current()->getPosition().y : -1000; }
    static CCLabelBMFont* labelOf(CCNode* banner) { return frametest::labelIn(banner); }
    NotificationNode* banners = nullptr;
};

TEST_F(BannerTest, ThreeBannersOneAfterAnother) {
    banners->addGenericNotification("A");
    banners->addGenericNotification("AA");
    banners->addGenericNotification("AAA");
    // The first banner goes on show as soon as it is added, so only two of the three wait.
    EXPECT_EQ(banners->getQueuedCount(), 2u);
    CCNode* first = current();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(labelOf(first)->getString(), "A");

    struct Point {
        float t;  // seconds since the banners were added
        const char* text;
        // Resting points have tolerance 0 and must match exactly; points in motion allow for the
        // size of the time steps.
        float y, tolerance;
    } points[] = {
        {0.0f, "A", -100, 0},     {0.4f, "A", -14, 3},   {0.85f, "A", 72, 0},  {1.75f, "A", 72, 0},
        {2.2f, "A", -20, 10},     {2.65f, "AA", -84, 8}, {3.45f, "AA", 72, 0}, {4.2f, "AA", 72, 0},
        {5.35f, "AAA", -62, 18},  {6.2f, "AAA", 72, 0},
    };
    float now = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.t);
        // The table holds absolute times, so only the difference from the previous point is run.
        frametest::runFor(p.t - now);
        now = p.t;
        ASSERT_NE(current(), nullptr);
        EXPECT_STREQ(labelOf(current())->getString(), p.text);
        EXPECT_NEAR(y(), p.y, p.tolerance);
        EXPECT_FLOAT_EQ(current()->getPosition().x, 0);
    }
    frametest::runFor(1.8f);  // 8 s > 3 x 2.55 s
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(banners->getQueuedCount(), 0u);
}

TEST_F(BannerTest, BannerAddedWhileOneIsShownWaits) {
    banners->addGenericNotification("A");
    frametest::runFor(1.0f);
    banners->addGenericNotification("AA");
    EXPECT_EQ(banners->getQueuedCount(), 1u);
    frametest::runFor(1.45f);  // 2.45 s: the first is still leaving
    EXPECT_STREQ(labelOf(current())->getString(), "A");
    frametest::runFor(0.2f);  // 2.65 s: the second has started
    EXPECT_STREQ(labelOf(current())->getString(), "AA");
    EXPECT_EQ(banners->getQueuedCount(), 0u);
}

// Replaces the scene once while the banner rises and once while it rests. The heights match those
// of the undisturbed run in ThreeBannersOneAfterAnother, because the director holds the queue and
// no scene does. At 2.7 s, past the 2.55 s a banner lasts, it is gone.
TEST_F(BannerTest, SceneChangeDoesNotInterrupt) {
    banners->addGenericNotification("A");
    frametest::runFor(0.5f);
    CCDirector::sharedDirector()->replaceScene(CCScene::node());
    frametest::runFor(0.5f);  // 1.0 s: on show
    EXPECT_FLOAT_EQ(y(), 72);
    CCDirector::sharedDirector()->replaceScene(CCScene::node());
    frametest::runFor(1.2f);  // 2.2 s: leaving
    EXPECT_NEAR(y(), -20, 10);
    frametest::runFor(0.5f);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(BannerTest, BannerKinds) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    banners->addGenericNotification("A A");
    auto* generic = dynamic_cast<CCLayerColor*>(current());
    ASSERT_NE(generic, nullptr);
    EXPECT_FLOAT_EQ(generic->getContentSize().width, win.width);
    EXPECT_FLOAT_EQ(generic->getContentSize().height, win.height * 0.13f);
    EXPECT_EQ(generic->getOpacity(), 255);
    EXPECT_EQ(generic->getColor().r, 0);
    CCLabelBMFont* text = labelOf(generic);
    EXPECT_FLOAT_EQ(text->getScale(), 0.45f);
    EXPECT_FLOAT_EQ(text->getPosition().x, win.width * 0.5f);

    // An award outside the table: the fallback picture, an empty title and a reward of 10.
    banners->addAchievementNotification(1155550);
    banners->addGolfBuxNotification("AA");
    // Just past the first banner's 2.55 s, so the award banner is now the one on show. The later
    // step of 2.55 s brings the total to 5.2 s, past the 5.10 s at which the third begins.
    frametest::runFor(2.65f);
    auto* award = dynamic_cast<CCLayerColor*>(current());
    ASSERT_NE(award, nullptr);
    EXPECT_FLOAT_EQ(award->getContentSize().width, win.width * 0.95f);
    // A banner 0.95 of the window wide leaves 0.05 over, half of it on each side.
    EXPECT_FLOAT_EQ(award->getPosition().x, win.width * 0.025f);
    CCLabelBMFont* awardText = labelOf(award);
    ASSERT_NE(awardText, nullptr);
    EXPECT_STREQ(awardText->getString(), "Achieved: ''! 10 ruvu zir");
    EXPECT_FLOAT_EQ(awardText->getScale(), 0.35f);
    EXPECT_FLOAT_EQ(awardText->getAnchorPoint().x, 0);
    EXPECT_FLOAT_EQ(awardText->getPosition().x, 50 + 4);  // picture content width, unscaled
    CCSprite* picture = nullptr;
    // Stops at the first sprite. If no child is one, the last cast leaves picture null and the
    // assertion below catches it.
    for (unsigned i = 0; i < award->getChildren()->count(); ++i)
        if ((picture = dynamic_cast<CCSprite*>(award->getChildren()->objectAtIndex(i)))) break;
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getScale(), 0.9f);

    frametest::runFor(2.55f);
    auto* bux = dynamic_cast<CCLayerColor*>(current());
    ASSERT_NE(bux, nullptr);
    EXPECT_FLOAT_EQ(bux->getContentSize().width, win.width * 0.95f);
    ASSERT_NE(labelOf(bux), nullptr);
    EXPECT_FLOAT_EQ(labelOf(bux)->getScale(), 0.3f);
    EXPECT_FLOAT_EQ(labelOf(bux)->getPosition().x, 4);  // no sheet loaded: no picture, the text stays
}

// Counterpart of the last check in BannerKinds: with the sheet loaded the text moves from x = 4 to
// 30 + 4 = 34.
TEST_F(BannerTest, RuvuZirBannerShowsTheCurrencyIconFromTheSheet) {
    frametest::writePng(resources + "/MainSpriteSheet.png", 64, 64);
    // The sheet has a single untrimmed frame: its offset is zero and its source size equals the
    // frame, so the icon's content size is 30 x 20.
    writeResource("MainSpriteSheet.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>frames</key><dict><key>BuxBig.png</key><dict>"
                  "<key>frame</key><string>{{0,0},{30,20}}</string><key>offset</key><string>{0,0}</string>"
                  "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{30,20}}</string>"
                  "<key>sourceSize</key><string>{30,20}</string></dict></dict>"
                  "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>textureFileName</key><string>MainSpriteSheet.png</string>"
                  "<key>size</key><string>{64,64}</string></dict></dict></plist>\n");
    // Both the picture and the plist must be written before this call, and the frames loaded
    // before the banner is added, as the banner looks for its icon when it is built.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("MainSpriteSheet.plist");
    banners->addGolfBuxNotification("AA");
    CCNode* bux = current();
    ASSERT_NE(bux, nullptr);
    CCSpriteBatchNode* batch = nullptr;
    for (unsigned i = 0; i < bux->getChildren()->count() && !batch; ++i)
        batch = dynamic_cast<CCSpriteBatchNode*>(bux->getChildren()->objectAtIndex(i));
    ASSERT_NE(batch, nullptr);
    // One child means the batch holds just the icon. The two-letter text could not pass for it,
    // even though cocos2d-x labels are batch nodes too.
    ASSERT_EQ(batch->getChildrenCount(), 1u);
    auto* icon = dynamic_cast<CCSprite*>(batch->getChildren()->objectAtIndex(0));
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->getScale(), 0.9f);
    EXPECT_FLOAT_EQ(icon->getAnchorPoint().x, 0);
    EXPECT_FLOAT_EQ(icon->getPosition().y, bux->getContentSize().height * 0.5f);
    ASSERT_NE(labelOf(bux), nullptr);
    EXPECT_FLOAT_EQ(labelOf(bux)->getPosition().x, 30 + 4);  // icon content width, unscaled
}

TEST_F(BannerTest, DestructorLogsAndLetsGoOfTheShownBanner) {
    banners->addGenericNotification("A");
    banners->addGenericNotification("AA");
    // Capturing has to start before the node is let go, as the line is logged during its
    // destruction.
    CCLogCapture log;
    // One banner is on show and one is waiting at this point, so the node is destroyed with both
    // still in hand. The banners member must not be used after this.
    CCDirector::sharedDirector()->setNotificationNode(nullptr);  // the last reference
    EXPECT_TRUE(log.contains("~NotificationNode"));
}

}  // namespace
