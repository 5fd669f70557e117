// The service bridge with a real client against the local service: creation with the player's
// consent, a declined consent stored as a refusal, a machine without service settings, the
// client's platform events, and the award identifiers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AchievementInterface.h"
#include "CCFileUtils.h"
#include "CCUserDefault.h"
#include "DataController.h"
#include "FrameTestSupport.h"
#include "bps.h"
#include "engine_testing.h"
#include "pal.h"
#include "pal_dialog.h"
#include "ruvu_service/awards_family.h"
#include "ruvu_service/scores_family.h"
#include "sc_achievements_controller.h"
#include "sc_client.h"
#include "sc_score.h"
#include "sc_session.h"
#include "test_support.h"

using namespace cocos2d;
using ruvu::service::Emulator;
using ruvu::service::EmulatorConfig;

namespace {

const char* kGameId = "3f0c2b7e-9d41-4a8e-b6c5-71e2a0d4f958";
const char* kGameSecret = "dGVzdC1vbmx5LWdhbWUtc2VjcmV0LWZvci10aGUtYnJpZGdlLXRlc3RzLg==";

// Answers the consent dialog without a person and counts how often it was asked.
struct ConsentAnswer {
    int button = 0;  // 0 agree, the last button declines
    int asked = 0;
};
int answerConsent(const alert_dialog_view* view, int, void* data) {
    auto* answer = static_cast<ConsentAnswer*>(data);
    ++answer->asked;
    return answer->button == 0 ? 0 : view->buttonCount - 1;
}

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/social-bridge-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        writeFile(dir + "/pps/services/deviceproperties", "@deviceproperties\ndevice_os::TestOS\nscmbundle::1.2.3\n");
        writeFile(dir + "/pps/services/private/deviceproperties",
                  "@deviceproperties\ndevicepin::PIN7\ndeviceserialnumber::SERIAL7\n");
        setenv("RUVU_PPS_ROOT", (dir + "/pps").c_str(), 1);
        setenv("HOME", (dir + "/home").c_str(), 1);
        unsetenv("PAL_DEVICE_UNIQUE_IDENTIFIER");
        unsetenv("RUVU_CONSENT_ANSWER");
        unsetenv("USER");  // the awards bundle is read beside HOME
        // The awards bundle of the game: three of its awards.
        writeFile(dir + "/app/native/social/SCAwards.bundle/Info.json",
                  std::string("{\"awards\": [") + award("eagle") + ", " + award("500swings") + ", " + award("hardcore") +
                      "], \"achievable_list_identifier\": \"bridge-list\"}");

        config.basicUser = "bridgeuser0123456789abcdefghijkl";
        config.basicPassword = "bridgepass0123456789abcdefghijkl";
        config.bodyKey = "Br1dgeK3yBr1dge9";
        config.gameId = kGameId;
        config.gameSecret = kGameSecret;
        config.certFile = sctest::certDir() + "/server.pem";
        config.keyFile = sctest::certDir() + "/server.key";
        emulator = std::make_unique<Emulator>(config);
        ASSERT_TRUE(emulator->start()) << emulator->error();
        ruvu::service::addAwardsFamily(*emulator);
        ruvu::service::addScoresFamily(*emulator);
        writeSettings();

        session = new cocos2d::testing::EngineSession();
        // The level list: LevelGroup0 = World1 (par 30), World2 (30), World3 (12).
        writeFile(dir + "/Resources/Levels.plist", frametest::fixtureLevelsPlist());
        CCFileUtils::setResourcePath((dir + "/Resources").c_str());
        DataController::resetForTests();
        DataController::initLevels();
        CCUserDefault::setFilePathForTests(dir + "/data/UserDefault.xml");
        CCUserDefault::sharedUserDefault()->reload();
        ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    }
    void TearDown() override {
        if (AchievementInterface::instance()->isEnabled()) runFor(20);  // let work on its way finish
        AchievementInterface::destroyInstanceForTests();
        DataController::resetForTests();
        alert_dialog_set_presenter(nullptr, nullptr);
        bps_shutdown();
        delete session;
        emulator->stop();
        unsetenv("RUVU_SERVICE_SETTINGS");
        unsetenv("RUVU_PPS_ROOT");
        unsetenv("RUVU_CONSENT_ANSWER");
        std::filesystem::remove_all(dir);
    }

    void writeSettings(bool withGame = true) {
        std::string path = dir + "/service.conf";
        std::string text = "endpoint = " + emulator->endpoint() + "\nbasic_user = " + config.basicUser +
                           "\nbasic_password = " + config.basicPassword + "\nbody_key = " + config.bodyKey +
                           "\nca_file = " + sctest::certDir() + "/ca.pem\naward_prefix = org.example.testgolf\n";
        if (withGame) text += std::string("game_id = ") + kGameId + "\ngame_secret = " + kGameSecret + "\n";
        writeFile(path, text);
        setenv("RUVU_SERVICE_SETTINGS", path.c_str(), 1);
    }

    // A fresh run: the bridge is made anew from the stored defaults.
    AchievementInterface* newRun() {
        AchievementInterface::destroyInstanceForTests();
        CCUserDefault::sharedUserDefault()->reload();
        return AchievementInterface::instance();
    }

    bool storedRejection() {
        CCUserDefault::sharedUserDefault()->reload();
        return CCUserDefault::sharedUserDefault()->getBoolForKey("RejectedSocial", false);
    }

    // The game's event loop: every platform event goes to the bridge first.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            bps_event_t* event = nullptr;
            if (bps_get_event(&event, 1) == BPS_SUCCESS && event) AchievementInterface::instance()->HandleBPSEvent(event);
        }
        return true;
    }

    void runFor(int ms) { runUntil([] { return false; }, ms); }

    static std::string award(const char* name) {
        return std::string("{\"identifier\": \"org.example.testgolf.") + name +
               "\", \"rewardMoney\": {\"amount\": 10, \"currency\": \"DBB\"}, \"counterMin\": 0, \"counterRange\": 1}";
    }
    // Whether the client's award store holds the award as achieved.
    bool inStore(int awardNumber) {
        AchievementInterface* bridge = AchievementInterface::instance();
        SC_Bool achieved = 0;
        SC_AchievementsController_IsAchievedForAwardIdentifier(
            bridge->getAchievementsController(), bridge->getAchievementIdFromInt(awardNumber).c_str(), &achieved);
        return achieved == 1;
    }
    size_t requestsTo(const std::string& part, const std::string& method) {
        size_t n = 0;
        for (auto& r : emulator->requests())
            if (r.channel.find(part) != std::string::npos && r.method == method) ++n;
        return n;
    }

    std::string dir;
    EmulatorConfig config;
    std::unique_ptr<Emulator> emulator;
    cocos2d::testing::EngineSession* session = nullptr;
    ConsentAnswer consent;
};

struct SessionResult {
    bool done = false;
    SC_Error_t status = SC_OK;
};
void sessionDone(void* cookie, SC_Error_t status) {
    auto* r = static_cast<SessionResult*>(cookie);
    r->done = true;
    r->status = status;
}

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
    // Headless without an answer: the consent is declined at once.
    AchievementInterface* bridge = AchievementInterface::instance();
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
    alert_dialog_set_presenter(answerConsent, &consent);
    AchievementInterface* next = newRun();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->getClient(), nullptr);
    EXPECT_EQ(consent.asked, 0);
    EXPECT_TRUE(emulator->requests().empty());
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

TEST_F(BridgeTest, AwardIdentifiersUseThePrefixOfTheSettings) {
    AchievementInterface* bridge = AchievementInterface::instance();  // off (consent declined): still named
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
