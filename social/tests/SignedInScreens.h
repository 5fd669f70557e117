// Screens against the local service: a screens fixture (one with `dir` and `resources`) whose
// client is signed in before every test and whose loop steps a frame each turn.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "FrameTestSupport.h"
#include "ServiceSignIn.h"

namespace servicetest {

template <class Screens>
class SignedInScreens : public Screens {
protected:
    // Called from SetUp after Screens::SetUp; the device gets the pin and serial number.
    void signInScreens(const ServiceLogin& login, const std::string& pin, const std::string& serial,
                       std::initializer_list<Family> families) {
        AchievementInterface::destroyInstanceForTests();
        writeDevice(this->dir, pin, serial);
        setenv("RUVU_CONSENT_ANSWER", "agree", 1);
        ASSERT_NO_FATAL_FAILURE(startService(config, emulator, login, families));
        writeServiceSettings(this->dir, *emulator, config);
        ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
        bridge = AchievementInterface::instance();
        ASSERT_TRUE(bridge->isEnabled());
        ASSERT_NO_FATAL_FAILURE(signIn(bridge, [this](const std::function<bool()>& done) { return pumpUntil(done); }));
    }
    void TearDown() override {
        if (bridge && bridge->isEnabled()) pumpUntil([] { return false; }, 200);
        // Screens still alive leave the bridge made next, which is off.
        setenv("RUVU_SERVICE_SETTINGS", (this->resources + "/absent.conf").c_str(), 1);
        AchievementInterface::destroyInstanceForTests();
        bps_shutdown();
        stopService(*emulator);
        Screens::TearDown();
    }
    // The game's loop: the client's events reach the bridge, frames run.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
        return pumpEvents(done, timeoutMs, [] { frametest::stepFrames(1); });
    }

    ruvu::service::EmulatorConfig config;
    std::unique_ptr<ruvu::service::Emulator> emulator;
    AchievementInterface* bridge = nullptr;
};

}  // namespace servicetest
