// The bridge with a real client against the local service on 127.0.0.1: a temporary home with
// the device's files, the awards bundle and the service settings, the engine and the level list.
#pragma once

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


#include "ruvu_service/users_family.h"
#include "ruvu_service/challenges_family.h"

namespace bridgetest {
using namespace cocos2d;
using ruvu::service::Emulator;
using ruvu::service::EmulatorConfig;

inline const char* const kGameId = "3f0c2b7e-9d41-4a8e-b6c5-71e2a0d4f958";
inline const char* const kGameSecret = "dGVzdC1vbmx5LWdhbWUtc2VjcmV0LWZvci10aGUtYnJpZGdlLXRlc3RzLg==";

// Answers the consent dialog without a person and counts how often it was asked.
struct ConsentAnswer {
    int button = 0;  // 0 agree, the last button declines
    int asked = 0;
};
inline int answerConsent(const alert_dialog_view* view, int, void* data) {
    auto* answer = static_cast<ConsentAnswer*>(data);
    ++answer->asked;
    return answer->button == 0 ? 0 : view->buttonCount - 1;
}

inline void writeFile(const std::string& path, const std::string& text) {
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
        ruvu::service::addUsersFamily(*emulator);
        ruvu::service::addChallengesFamily(*emulator);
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
inline void sessionDone(void* cookie, SC_Error_t status) {
    auto* r = static_cast<SessionResult*>(cookie);
    r->done = true;
    r->status = status;
}

}  // namespace bridgetest
