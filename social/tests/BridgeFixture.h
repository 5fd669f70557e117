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
#include "ServiceSignIn.h"


#include "ruvu_service/users_family.h"
#include "ruvu_service/challenges_family.h"

namespace bridgetest {
using namespace cocos2d;
using ruvu::service::Emulator;
using ruvu::service::EmulatorConfig;

using servicetest::kGameId;
using servicetest::kGameSecret;
using servicetest::SessionResult;
using servicetest::sessionDone;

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

inline void writeFile(const std::string& path, const std::string& text) { servicetest::writeTextFile(path, text); }

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/social-bridge-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        servicetest::writeDevice(dir, "PIN7", "SERIAL7");
        unsetenv("RUVU_CONSENT_ANSWER");
        // The awards bundle of the game: three of its awards.
        writeFile(dir + "/app/native/social/SCAwards.bundle/Info.json",
                  std::string("{\"awards\": [") + award("eagle") + ", " + award("500swings") + ", " + award("hardcore") +
                      "], \"achievable_list_identifier\": \"bridge-list\"}");

        ASSERT_NO_FATAL_FAILURE(servicetest::startService(
            config, emulator, {"bridgeuser0123456789abcdefghijkl", "bridgepass0123456789abcdefghijkl", "Br1dgeK3yBr1dge9"},
            {ruvu::service::addAwardsFamily, ruvu::service::addScoresFamily, ruvu::service::addUsersFamily,
             ruvu::service::addChallengesFamily}));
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
        servicetest::stopService(*emulator);
        unsetenv("RUVU_SERVICE_SETTINGS");
        std::filesystem::remove_all(dir);
    }

    void writeSettings(bool withGame = true) { servicetest::writeServiceSettings(dir, *emulator, config, withGame); }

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
        return servicetest::pumpEvents(done, timeoutMs);
    }
    // Signs the client in against the local service.
    void signInClient() {
        servicetest::signIn(AchievementInterface::instance(), [this](const std::function<bool()>& done) { return runUntil(done); });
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
        return servicetest::requestsTo(*emulator, part, method);
    }

    std::string dir;
    EmulatorConfig config;
    std::unique_ptr<Emulator> emulator;
    cocos2d::testing::EngineSession* session = nullptr;
    ConsentAnswer consent;
};

}  // namespace bridgetest
