// The service bridge with the service off: the switch, what the game's rules see, the award
// record and the observer list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AchievementInterface.h"
#include "CCDirector.h"
#include "CCUserDefault.h"
#include "NotificationNode.h"
#include "SocialObserver.h"
#include "bps.h"
#include "engine_testing.h"

using namespace cocos2d;

namespace {

class ServiceSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/social-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        session = new cocos2d::testing::EngineSession();
        CCUserDefault::setFilePathForTests(dir + "/data/UserDefault.xml");
        CCUserDefault::sharedUserDefault()->reload();
        banners = new NotificationNode();
        banners->init();
        CCDirector::sharedDirector()->setNotificationNode(banners);
        banners->release();
    }
    void TearDown() override {
        delete session;
        std::filesystem::remove_all(dir);
    }
    unsigned bannerCount() { return (banners->getCurrentNotification() ? 1 : 0) + banners->getQueuedCount(); }
    std::string dir;
    cocos2d::testing::EngineSession* session = nullptr;
    NotificationNode* banners = nullptr;
};

class Observer : public SocialObserver {};

TEST_F(ServiceSwitchTest, OffWithoutAClient) {
    AchievementInterface* bridge = AchievementInterface::instance();
    EXPECT_EQ(bridge, AchievementInterface::instance());
    EXPECT_FALSE(bridge->isEnabled());
}

TEST_F(ServiceSwitchTest, EveryPlatformEventGoesOnToTheEngine) {
    ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    int domains[] = {bps_register_domain(), bps_register_domain(), 0};
    for (int domain : domains) {
        bps_event_t* event = nullptr;
        ASSERT_EQ(bps_event_create(&event, domain, 7, nullptr, nullptr), BPS_SUCCESS);
        EXPECT_FALSE(AchievementInterface::instance()->HandleBPSEvent(event));
        bps_event_destroy(event);
    }
    EXPECT_FALSE(AchievementInterface::instance()->HandleBPSEvent(nullptr));
    bps_shutdown();
}

TEST_F(ServiceSwitchTest, AwardShownAndRecordedLocallySoItIsHeld) {
    AchievementInterface* bridge = AchievementInterface::instance();
    EXPECT_FALSE(bridge->isAchievementUnlocked(1155632));
    bridge->unlockAchievement(1155632);
    EXPECT_EQ(bannerCount(), 1u);
    EXPECT_TRUE(bridge->isAchievementUnlocked(1155632));
    EXPECT_FALSE(bridge->isAchievementUnlocked(1155642));
    CCUserDefault::sharedUserDefault()->reload();  // written to the file at once
    EXPECT_TRUE(bridge->isAchievementUnlocked(1155632));
    EXPECT_TRUE(CCUserDefault::sharedUserDefault()->getBoolForKey("Ach1155632", false));
    // A mark written by an earlier run counts as held.
    CCUserDefault::sharedUserDefault()->setBoolForKey("Ach1155612", true);
    EXPECT_TRUE(bridge->isAchievementUnlocked(1155612));
}

TEST_F(ServiceSwitchTest, ScoreAndSyncDoNothingOffline) {
    AchievementInterface::instance()->saveScore(12, 33);
    AchievementInterface::instance()->syncAchievementsAndLeaderboards();
    EXPECT_FALSE(CCUserDefault::sharedUserDefault()->hasKey("RejectedSocial"));
    EXPECT_EQ(bannerCount(), 0u);
}

TEST_F(ServiceSwitchTest, CompletionsWithoutWorkAreIgnored) {
    AchievementInterface* bridge = AchievementInterface::instance();
    // A controller made without a cookie, a kind with nothing to do, a score result with no score held.
    AchievementInterface::socialCallback(nullptr, SC_OK);
    AchievementInterface::socialCallback(const_cast<int*>(&AchievementInterface::SAVE_ACHIEVEMENT), SC_OK);
    AchievementInterface::socialCallback(const_cast<int*>(&AchievementInterface::SAVE_SCORE_REQUEST), SC_OK);
    EXPECT_EQ(bridge->getPendingScore(), nullptr);
    EXPECT_FALSE(bridge->isEnabled());
}

TEST_F(ServiceSwitchTest, ObserverList) {
    AchievementInterface* bridge = AchievementInterface::instance();
    size_t before = bridge->getObservers().size();
    Observer* a = new Observer();  // registers itself
    Observer* b = new Observer();
    ASSERT_EQ(bridge->getObservers().size(), before + 2);
    bridge->addObserver(a);  // no duplicate check
    auto tail = [&] {
        const auto& list = bridge->getObservers();
        return std::vector<SocialObserver*>(list.begin() + before, list.end());
    };
    EXPECT_EQ(tail(), (std::vector<SocialObserver*>{a, b, a}));
    bridge->removeObserver(a);  // the first occurrence
    EXPECT_EQ(tail(), (std::vector<SocialObserver*>{b, a}));
    Observer stranger;
    bridge->removeObserver(&stranger);
    bridge->removeObserver(&stranger);  // not listed any more: ignored
    EXPECT_EQ(tail(), (std::vector<SocialObserver*>{b, a}));
    delete b;  // leaves on destruction
    EXPECT_EQ(tail(), (std::vector<SocialObserver*>{a}));
    delete a;
    EXPECT_EQ(bridge->getObservers().size(), before);
}

}  // namespace
