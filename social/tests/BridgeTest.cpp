// The service bridge with a real client against the local service: creation with the player's
// consent, a declined consent stored as a refusal, a machine without service settings, the
// client's platform events, and the award identifiers.
#include "BridgeFixture.h"
#include "netstatus.h"

using namespace cocos2d;
using namespace bridgetest;

namespace {

TEST_F(BridgeTest, AgreedConsentCreatesTheClientWhoseWorkRunsThroughTheBridge) {
    setenv("RUVU_CONSENT_ANSWER", "agree", 1);  // the headless answer
    AchievementInterface* bridge = AchievementInterface::instance();
    ASSERT_TRUE(bridge->isEnabled());
    ASSERT_NE(bridge->getClient(), nullptr);
    EXPECT_NE(bridge->getAchievementsController(), nullptr);
    EXPECT_NE(bridge->getUserController(), nullptr);  // idle: starts nothing
    EXPECT_TRUE(CCUserDefault::sharedUserDefault()->hasKey("RejectedSocial"));  // stored false
    EXPECT_FALSE(CCUserDefault::sharedUserDefault()->getBoolForKey("RejectedSocial", true));

    // The client signs in against the local service; its completion arrives through the bridge.
    SC_SessionController* controller = nullptr;
    SessionResult result;
    ASSERT_EQ(SC_Client_CreateSessionController(bridge->getClient(), &controller, sessionDone, &result), SC_OK);
    ASSERT_EQ(SC_SessionController_AuthenticateSession(controller), SC_OK);
    EXPECT_TRUE(runUntil([&] { return result.done; }));
    EXPECT_EQ(result.status, SC_OK);
    EXPECT_EQ(SC_Session_GetState(SC_Client_GetSession(bridge->getClient())), SC_SESSION_AUTHENTICATED);
    EXPECT_FALSE(emulator->requests().empty());
    SC_SessionController_Release(controller);

    // The consent is recorded: the next run does not ask again.
    alert_dialog_set_presenter(answerConsent, &consent);
    consent.button = 1;
    EXPECT_TRUE(newRun()->isEnabled());
    EXPECT_EQ(consent.asked, 0);
}

TEST_F(BridgeTest, PlatformEventsOfTheClientAreConsumedOthersPassOn) {
    alert_dialog_set_presenter(answerConsent, &consent);
    AchievementInterface* bridge = AchievementInterface::instance();
    ASSERT_TRUE(bridge->isEnabled());
    EXPECT_EQ(consent.asked, 1);
    int clientDomain = bridge->getInitData().eventDomain;
    ASSERT_NE(clientDomain, 0);

    // A piece of the client's main-thread work runs when its wake-up event reaches the bridge.
    int ran = 0;
    ASSERT_EQ(PAL_DispatchQueue_Add(bridge->getInitData().mainQueue, [](void* n) { ++*static_cast<int*>(n); }, &ran),
              PAL_OK);
    EXPECT_TRUE(runUntil([&] { return ran == 1; }));

    struct Case {
        int domain;
        bool consumed;
    };
    const Case cases[] = {{clientDomain, true}, {bps_register_domain(), false}, {alert_dialog_get_domain(), false}};
    for (const Case& c : cases) {
        bps_event_t* event = nullptr;
        ASSERT_EQ(bps_event_create(&event, c.domain, 3, nullptr, nullptr), BPS_SUCCESS);
        EXPECT_EQ(bridge->HandleBPSEvent(event), c.consumed) << "domain " << c.domain;
        bps_event_destroy(event);
    }
    EXPECT_FALSE(bridge->HandleBPSEvent(nullptr));
}

TEST_F(BridgeTest, DeclinedConsentIsStoredAndKeepsEveryOnlineFeatureOff) {
    // The player answers "I Do Not Agree".
    alert_dialog_set_presenter(answerConsent, &consent);
    consent.button = 1;
    AchievementInterface* bridge = AchievementInterface::instance();
    EXPECT_EQ(consent.asked, 1);
    EXPECT_FALSE(bridge->isEnabled());
    EXPECT_EQ(bridge->getClient(), nullptr);
    EXPECT_TRUE(CCUserDefault::sharedUserDefault()->getBoolForKey("RejectedSocial", false));
    bps_event_t* event = nullptr;
    ASSERT_EQ(bps_event_create(&event, bps_register_domain(), 0, nullptr, nullptr), BPS_SUCCESS);
    EXPECT_FALSE(bridge->HandleBPSEvent(event));
    bps_event_destroy(event);

    // Stored without a flush: it reaches the file with the store's next one.
    CCUserDefault::sharedUserDefault()->flush();
    EXPECT_TRUE(storedRejection());
    // Later runs neither ask nor create a client, even with a willing player.
    consent = ConsentAnswer();
    AchievementInterface* next = newRun();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->getClient(), nullptr);
    EXPECT_EQ(consent.asked, 0);
    EXPECT_TRUE(emulator->requests().empty());
}

TEST_F(BridgeTest, ConsentThatCannotBeAskedStoresNothingAndTheNextStartAsks) {
    // No presenter, no display and no answer given ahead: nobody was asked, so nobody declined.
    AchievementInterface* bridge = AchievementInterface::instance();
    EXPECT_FALSE(bridge->isEnabled());
    EXPECT_EQ(bridge->getClient(), nullptr);
    CCUserDefault::sharedUserDefault()->flush();
    EXPECT_FALSE(CCUserDefault::sharedUserDefault()->hasKey("RejectedSocial"));
    EXPECT_FALSE(storedRejection());
    // The next start asks; a player who agrees, but a client creation that fails on the way (here
    // the device), is no refusal either.
    alert_dialog_set_presenter(answerConsent, &consent);
    std::filesystem::remove(dir + "/pps/services/private/deviceproperties");
    EXPECT_FALSE(newRun()->isEnabled());
    EXPECT_EQ(consent.asked, 1);
    CCUserDefault::sharedUserDefault()->flush();
    EXPECT_FALSE(storedRejection());
    // The next start with the device in place goes online with the consent given before.
    servicetest::writeDevice(dir, "PIN7", "SERIAL7");
    consent = ConsentAnswer();
    AchievementInterface* next = newRun();
    EXPECT_TRUE(next->isEnabled());
    EXPECT_NE(next->getClient(), nullptr);
    EXPECT_EQ(consent.asked, 0);
}

TEST_F(BridgeTest, MissingSettingsPlayOfflineWithoutStoringARefusal) {
    alert_dialog_set_presenter(answerConsent, &consent);
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"no settings file", [&] { setenv("RUVU_SERVICE_SETTINGS", (dir + "/absent.conf").c_str(), 1); }},
        {"no game identity", [&] { writeSettings(false); }},
    };
    for (const Case& c : cases) {
        c.setUp();
        AchievementInterface* bridge = newRun();
        EXPECT_FALSE(bridge->isEnabled()) << c.name;
        EXPECT_FALSE(CCUserDefault::sharedUserDefault()->hasKey("RejectedSocial")) << c.name;
        EXPECT_EQ(consent.asked, 0) << c.name;
    }
    // Once the machine is set up, the next run asks and goes online.
    writeSettings();
    EXPECT_TRUE(newRun()->isEnabled());
    EXPECT_EQ(consent.asked, 1);
}

TEST_F(BridgeTest, TheLocalServiceCountsAsANetworkOnAMachineWithOnlyLoopback) {
    platform::setInterfaceProbe([] { return false; }); // no interface but loopback is up
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool available;
    };
    const Case cases[] = {
        {"the service on 127.0.0.1", [&] { writeSettings(); }, true},
        {"no settings file", [&] { setenv("RUVU_SERVICE_SETTINGS", (dir + "/absent.conf").c_str(), 1); }, false},
    };
    for (const Case& c : cases) {
        c.setUp();
        newRun();
        bool available = !c.available;
        EXPECT_EQ(netstatus_get_availability(&available), NETSTATUS_SUCCESS);
        EXPECT_EQ(available, c.available) << c.name;
    }
    platform::setInterfaceProbe(nullptr);
    platform::setServiceEndpoint(nullptr);
}

TEST_F(BridgeTest, AwardIdentifiersUseThePrefixOfTheSettings) {
    AchievementInterface* bridge = AchievementInterface::instance();  // off (consent not asked): still named
    const std::pair<int, std::string> cases[] = {
        {1155592, "org.example.testgolf.marrowbysnipes"},
        {1155542, "org.example.testgolf.thelocksmith"},
        {1156052, "org.example.testgolf.limeramp"},
        {1155932, "org.example.testgolf.6inarow"},
        {1155550, ""},
        {1155782, ""},
        {0, ""},
        {-1155592, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(bridge->getAchievementIdFromInt(c.first), c.second) << c.first;
}

const int kEagle = 1155632, kHardcore = 1155722, kLocksmith = 1155542;  // the last is not in the bundle

TEST_F(BridgeTest, AwardsGoToTheClientStoreAndTheLocalMark) {
    setenv("RUVU_CONSENT_ANSWER", "agree", 1);
    AchievementInterface* bridge = AchievementInterface::instance();
    ASSERT_TRUE(bridge->isEnabled());
    ASSERT_NE(bridge->getAchievementsController(), nullptr);
    EXPECT_FALSE(bridge->isAchievementUnlocked(kEagle));

    bridge->unlockAchievement(kEagle);
    EXPECT_TRUE(inStore(kEagle));
    EXPECT_TRUE(bridge->isAchievementUnlocked(kEagle));
    // The store refuses an award it does not know; the mark still holds it.
    bridge->unlockAchievement(kLocksmith);
    EXPECT_TRUE(bridge->isAchievementUnlocked(kLocksmith));
    CCUserDefault::sharedUserDefault()->reload();  // both marks flushed
    EXPECT_TRUE(CCUserDefault::sharedUserDefault()->getBoolForKey("Ach1155632", false));
    EXPECT_TRUE(CCUserDefault::sharedUserDefault()->getBoolForKey("Ach1155542", false));

    // Entering the home screen sends what is due to the service.
    bridge->syncAchievementsAndLeaderboards();
    EXPECT_TRUE(runUntil([&] { return requestsTo("achievements", "POST") >= 1; }));
    EXPECT_TRUE(runUntil([&] { return !SC_AchievementsController_ShouldSynchronizeAchievements(bridge->getAchievementsController()); }));
}

TEST_F(BridgeTest, AnAwardOnlyMarkedLocallyReachesTheStoreAtTheNextSync) {
    setenv("RUVU_CONSENT_ANSWER", "agree", 1);
    AchievementInterface* bridge = AchievementInterface::instance();
    ASSERT_NE(bridge->getAchievementsController(), nullptr);
    // Granted while the store refused it (a synchronisation was running): only the mark is set.
    CCUserDefault::sharedUserDefault()->setBoolForKey("Ach1155722", true);
    ASSERT_FALSE(inStore(kHardcore));
    EXPECT_TRUE(bridge->isAchievementUnlocked(kHardcore));
    bridge->syncAchievementsAndLeaderboards();
    EXPECT_TRUE(runUntil([&] { return !SC_AchievementsController_ShouldSynchronizeAchievements(bridge->getAchievementsController()); }));
    EXPECT_TRUE(inStore(kHardcore));
    EXPECT_FALSE(inStore(kEagle));  // not marked: left alone
    EXPECT_GE(requestsTo("achievements", "POST"), 1u);  // sent to the service
}

TEST_F(BridgeTest, CourseResultSubmitsThePacksTourScore) {
    setenv("RUVU_CONSENT_ANSWER", "agree", 1);
    AchievementInterface* bridge = AchievementInterface::instance();
    ASSERT_TRUE(bridge->isEnabled());
    CCUserDefault::sharedUserDefault()->setStringForKey("World1Score", "33");  // par 30: +3
    CCUserDefault::sharedUserDefault()->setStringForKey("World3Score", "10");  // par 12: -2

    bridge->saveScore(3, 10);
    ASSERT_NE(bridge->getPendingScore(), nullptr);
    EXPECT_TRUE(runUntil([&] { return bridge->getPendingScore() == nullptr; }));  // released on completion
    ASSERT_EQ(requestsTo("scores", "POST"), 1u);
    for (auto& r : emulator->requests()) {
        if (r.channel.find("scores") == std::string::npos) continue;
        const auto& score = r.message["data"]["score"];
        EXPECT_EQ(score["result"].get<double>(), 1.0);  // the pack's tour: +3 - 2
        EXPECT_EQ(score["mode"].get<int>(), 0);
        EXPECT_EQ(score["level"].get<int>(), 3);
    }

    // Two results in a row: the first submission is dropped, only the second completes.
    emulator->clearRequests();
    bridge->saveScore(1, 33);
    bridge->saveScore(2, 40);
    EXPECT_TRUE(runUntil([&] { return bridge->getPendingScore() == nullptr; }));
    runFor(100);
    ASSERT_GE(requestsTo("scores", "POST"), 1u);
    int lastLevel = -1;
    for (auto& r : emulator->requests())
        if (r.channel.find("scores") != std::string::npos) lastLevel = r.message["data"]["score"]["level"].get<int>();
    EXPECT_EQ(lastLevel, 2);

    // A course in no pack is no leaderboard's.
    emulator->clearRequests();
    bridge->saveScore(40, 12);
    EXPECT_EQ(bridge->getPendingScore(), nullptr);
    runFor(100);
    EXPECT_EQ(requestsTo("scores", "POST"), 0u);
}

TEST_F(BridgeTest, AwardsAndScoresWhileOffStayLocal) {
    AchievementInterface* bridge = AchievementInterface::instance();  // consent declined
    ASSERT_FALSE(bridge->isEnabled());
    EXPECT_EQ(bridge->getAchievementsController(), nullptr);
    EXPECT_EQ(bridge->getUserController(), nullptr);
    bridge->unlockAchievement(kEagle);
    EXPECT_TRUE(bridge->isAchievementUnlocked(kEagle));
    bridge->saveScore(1, 30);
    bridge->syncAchievementsAndLeaderboards();
    EXPECT_EQ(bridge->getPendingScore(), nullptr);
    EXPECT_TRUE(emulator->requests().empty());
}

}  // namespace
