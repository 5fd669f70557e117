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
#include "SCLeaderboardState.h"
#include "SocialObserver.h"
#include "bps.h"
#include "engine_testing.h"

using namespace cocos2d;

namespace {

// Fixture giving each test its own temporary directory, engine session, preferences file and
// banner node. The bridge itself is one instance shared by the whole process, so its observer list
// can outlive a test and has to be compared relative to where it started.
class ServiceSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/social-XXXXXX";
        // mkdtemp fills in the six trailing X characters in place, so it needs the writable
        // buffer, and dir may take the path only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        session = new cocos2d::testing::EngineSession();
        // The path has to be set before the reload, so that award marks come from this test's
        // empty directory and not from an earlier test's file.
        CCUserDefault::setFilePathForTests(dir + "/data/UserDefault.xml");
        CCUserDefault::sharedUserDefault()->reload();
        banners = new NotificationNode();
        banners->init();
        CCDirector::sharedDirector()->setNotificationNode(banners);
        // The director retains the node, so the creation reference is dropped here and banners
        // stays a plain pointer, valid only while the director keeps that node.
        banners->release();
    }
    void TearDown() override {
        // The engine session ends before its directory is removed. If SetUp stopped early, session
        // is still null and the delete does nothing.
        delete session;
        std::filesystem::remove_all(dir);
    }
    // Counts the banner on screen plus those waiting behind it, so an award is counted whether or
    // not its banner has had its turn.
    unsigned bannerCount() { return (banners->getCurrentNotification() ? 1 : 0) + banners->getQueuedCount(); }
    std::string dir;
    cocos2d::testing::EngineSession* session = nullptr;
    NotificationNode* banners = nullptr;
};

// Keeps the base class's handlers; the test needs only its registration and its identity in the
// list.
class Observer : public SocialObserver {};

TEST_F(ServiceSwitchTest, OffWithoutAClient) {
    AchievementInterface* bridge = AchievementInterface::instance();
    EXPECT_EQ(bridge, AchievementInterface::instance());
    EXPECT_FALSE(bridge->isEnabled());
}

TEST_F(ServiceSwitchTest, EveryPlatformEventGoesOnToTheEngine) {
    ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    // Two freshly registered domains and domain 0: a false result tells the event loop that the
    // bridge did not consume the event. The test still owns each event and destroys it afterwards.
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
    // The record is kept per award, so a neighbouring id stays locked.
    EXPECT_FALSE(bridge->isAchievementUnlocked(1155642));
    // Reloading drops the values in memory, so the next check passes only if the unlock reached
    // the file.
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
    // With the service off, a score leaves no rejected mark behind and raises no banner.
    EXPECT_FALSE(CCUserDefault::sharedUserDefault()->hasKey("RejectedSocial"));
    EXPECT_EQ(bannerCount(), 0u);
}

TEST_F(ServiceSwitchTest, CompletionsWithoutWorkAreIgnored) {
    AchievementInterface* bridge = AchievementInterface::instance();
    // A controller made without a cookie, a kind with nothing to do, a score result with no score held.
    AchievementInterface::socialCallback(nullptr, SC_OK);
    // The cookie is the address of one of the bridge's constant kinds; the cast is needed only
    // because the callback takes a plain void pointer.
    AchievementInterface::socialCallback(const_cast<int*>(&AchievementInterface::SAVE_ACHIEVEMENT), SC_OK);
    AchievementInterface::socialCallback(const_cast<int*>(&AchievementInterface::SAVE_SCORE_REQUEST), SC_OK);
    EXPECT_EQ(bridge->getPendingScore(), nullptr);
    EXPECT_FALSE(bridge->isEnabled());
}

TEST_F(ServiceSwitchTest, ObserverList) {
    AchievementInterface* bridge = AchievementInterface::instance();
    // Entries already in the list are skipped by this offset, so the test does not depend on it
    // starting empty.
    size_t before = bridge->getObservers().size();
    Observer* a = new Observer();  // registers itself
    Observer* b = new Observer();
    ASSERT_EQ(bridge->getObservers().size(), before + 2);
    bridge->addObserver(a);  // no duplicate check
    // Takes a fresh copy of the entries after the offset on each call, because adding and removing
    // changes the list in between.
    auto tail = [&] {
        const auto& list = bridge->getObservers();
        return std::vector<SocialObserver*>(list.begin() + before, list.end());
    };
    EXPECT_EQ(tail(), (std::vector<SocialObserver*>{a, b, a}));
    // From a, b, a this leaves b, a: one call takes off one entry, not all entries of that
    // observer.
    bridge->removeObserver(a);  // the first occurrence
    EXPECT_EQ(tail(), (std::vector<SocialObserver*>{b, a}));
    // Its constructor lists it, so the first removal takes it off and the second finds nothing.
    // Its destructor later meets the same absent entry.
    Observer stranger;
    bridge->removeObserver(&stranger);
    bridge->removeObserver(&stranger);  // not listed any more: ignored
    EXPECT_EQ(tail(), (std::vector<SocialObserver*>{b, a}));
    // b is listed once, so destroying it leaves just the second entry of a.
    delete b;  // leaves on destruction
    EXPECT_EQ(tail(), (std::vector<SocialObserver*>{a}));
    delete a;
    EXPECT_EQ(bridge->getObservers().size(), before);
}

}  // namespace

namespace {
// Screens reached while the service is off (none should be) get the failure of every request at
// once instead of waiting for a result that never comes; nothing crashes without a client.
TEST_F(ServiceSwitchTest, RequestsWhileOffFailAtOnce) {
    // Counts the answers and notes whether one carried data or success. It registers itself on
    // construction, so the bridge reaches it without an addObserver call, and the answers are
    // counted during the requests themselves.
    struct Told : SocialObserver {
        int results = 0;
        // Starts at a value other than the empty string, so the later check proves that
        // loadedProfile ran and passed an empty login.
        std::string login = "?";
        bool anything = false;  // a list, user or challenge, or a success
        void loadedProfile(const char* l, const char*) override {
            ++results;
            login = l;
        }
        void savedProfile(unsigned status, SC_UserValidationError) override {
            ++results;
            anything = anything || status == 0;
        }
        // Not counted as a result: a call here would already be wrong with the service off, so it
        // only sets the flag.
        void loadedUserContext() override { anything = true; }
        void loadedBuddyList(SC_UserList* list) override {
            ++results;
            anything = anything || list;
        }
        void addedBuddy(SC_User* user) override {
            ++results;
            anything = anything || user;
        }
        // Fails the test on either sign of success, a list or status 0, since the two arrive
        // separately.
        void loadedLeaderboard(SC_ScoreList* scores, unsigned status) override {
            ++results;
            anything = anything || scores || status == 0;
        }
        void loadedOpenChallenges(SC_ChallengeList* list) override {
            ++results;
            anything = anything || list;
        }
        void loadedChallengeHistory(SC_ChallengeList* list) override {
            ++results;
            anything = anything || list;
        }
        void submittedChallenge(bool ok) override {
            ++results;
            anything = anything || ok;
        }
        void submittedContestantScore(bool ok) override {
            ++results;
            anything = anything || ok;
        }
    } told;
    AchievementInterface* bridge = AchievementInterface::instance();
    ASSERT_FALSE(bridge->isEnabled());
    EXPECT_EQ(bridge->getUser(), nullptr);
    bridge->loadProfile();
    bridge->saveProfile("name", "mail@example.org");
    bridge->loadUserContext();  // a failed context load tells nobody
    bridge->loadBuddyList();
    bridge->addBuddy(nullptr);
    bridge->showLeaderboards(SCLeaderboardState{0, false, 0, 0, 20});
    bridge->loadOpenChallenges();
    bridge->loadChallengeHistory();
    bridge->submitCurrentChallenge(nullptr);
    bridge->submitContestantScoreForChallenge(nullptr, nullptr);
    // Ten requests were made and the context load stays silent, which leaves nine. No event loop
    // turn runs in between, so each answer must come from inside its request.
    EXPECT_EQ(told.results, 9);
    EXPECT_FALSE(told.anything);
    EXPECT_EQ(told.login, "");
    // Creating a challenge reports failure through its return value, not through an observer, and
    // leaves no current challenge behind.
    EXPECT_FALSE(bridge->createChallenge(1, nullptr, 0, 1));
    EXPECT_EQ(bridge->getCurrentChallenge(), nullptr);
    EXPECT_EQ(bridge->getLastPayoutDate(), nullptr);
    bridge->setLastPayoutDate("2026-1-1T0:0:0+0000");  // no player: nothing kept
    EXPECT_EQ(bridge->getLastPayoutDate(), nullptr);
}
}  // namespace
