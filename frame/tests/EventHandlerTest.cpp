// The platform-event hook and the network check.
#include "CCDirector.h"
#include "EventHandler.h"
#include "FrameTestSupport.h"
#include "GameParameters.h"
#include "NotificationNode.h"
#include "bps.h"
#include "netstatus.h"

using namespace cocos2d;

namespace {

class EventHandlerTest : public frametest::FrameTest {
protected:
    // The font is written and named before any banner can need it for its label, and a scene is
    // running before the banner node is attached.
    void SetUp() override {
        FrameTest::SetUp();
        setBMFFontName(frametest::writeFixtureFont(resources).c_str());
        makeView();
        runEmptyScene();
        banners = new NotificationNode();
        banners->init();
        CCDirector::sharedDirector()->setNotificationNode(banners);
        // Gives up the test's own reference; the director's keeps the node alive, so the banners
        // member is valid only while the director holds it.
        banners->release();
    }
    void TearDown() override {
        // The faked network state is global, so it goes back to Host before the base tear-down and
        // cannot leak into the next test.
        platform::setNetStatusMode(platform::NetStatusMode::Host);
        FrameTest::TearDown();
    }
    // Counts the banner on show together with those waiting, so the total does not depend on which
    // of them has already been put up.
    unsigned bannerCount() { return (banners->getCurrentNotification() ? 1 : 0) + banners->getQueuedCount(); }
    NotificationNode* banners = nullptr;
};

TEST_F(EventHandlerTest, NetworkCheck) {
    // The cases build on each other and their order matters: no frame is stepped between them, so
    // no banner expires and the count runs 0, 1, 2, 3, 3.
    struct Case {
        platform::NetStatusMode mode;
        bool available;
        unsigned bannersAfter;
    } cases[] = {
        {platform::NetStatusMode::Available, true, 0},
        {platform::NetStatusMode::Unavailable, false, 1},
        {platform::NetStatusMode::Unavailable, false, 2},  // each failed check queues one more
        {platform::NetStatusMode::Failure, false, 3},      // a failed query counts as no network
        {platform::NetStatusMode::Available, true, 3},
    };
    for (const Case& c : cases) {
        platform::setNetStatusMode(c.mode);
        EXPECT_EQ(EventHandler::instance()->verifyNetworkAvailable(), c.available);
        EXPECT_EQ(bannerCount(), c.bannersAfter);
    }
    // The banner on show is the generic one with the notice.
    ASSERT_NE(banners->getCurrentNotification(), nullptr);
    CCLabelBMFont* text = frametest::labelIn(banners->getCurrentNotification());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getString(), "You do not currently have a network connection.");
    // The banner is as wide as the 1024 view made in SetUp.
    EXPECT_FLOAT_EQ(banners->getCurrentNotification()->getContentSize().width, 1024);
}

TEST_F(EventHandlerTest, EventsTheServiceDoesNotTakeGoToTheView) {
    ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    bps_event_t* event = nullptr;
    // The event carries a newly registered domain, which no service can claim as its own, so the
    // handler must return false. The test created the event and destroys it itself, before the
    // library is shut down.
    ASSERT_EQ(bps_event_create(&event, bps_register_domain(), 1, nullptr, nullptr), BPS_SUCCESS);
    EXPECT_FALSE(EventHandler::instance()->HandleBPSEvent(event));
    bps_event_destroy(event);
    bps_shutdown();
}

}  // namespace
