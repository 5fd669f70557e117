// The pieces every test against the local service on 127.0.0.1 repeats: the device's files in a
// temporary home, the local service started with a login and its families, the client's settings
// file, the event loop that hands platform events to the bridge, and signing the client in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "AchievementInterface.h"
#include "bps.h"
#include "ruvu_service/emulator.h"
#include "sc_client.h"
#include "sc_session.h"
#include "sc_object.h"
#include "sc_user.h"
#include "test_support.h"

namespace servicetest {

inline const char* const kGameId = "3f0c2b7e-9d41-4a8e-b6c5-71e2a0d4f958";
inline const char* const kGameSecret = "dGVzdC1vbmx5LWdhbWUtc2VjcmV0LWZvci10aGUtYnJpZGdlLXRlc3RzLg==";

inline void writeTextFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// The device's properties under dir/pps and a home in dir/home; the device has no unique id
// override and no user name, so the awards bundle is read beside HOME.
inline void writeDevice(const std::string& dir, const std::string& pin, const std::string& serial) {
    writeTextFile(dir + "/pps/services/deviceproperties", "@deviceproperties\ndevice_os::TestOS\nscmbundle::1.2.3\n");
    writeTextFile(dir + "/pps/services/private/deviceproperties",
                  "@deviceproperties\ndevicepin::" + pin + "\ndeviceserialnumber::" + serial + "\n");
    setenv("RUVU_PPS_ROOT", (dir + "/pps").c_str(), 1);
    setenv("HOME", (dir + "/home").c_str(), 1);
    unsetenv("PAL_DEVICE_UNIQUE_IDENTIFIER");
    unsetenv("USER");
}

// The basic login of the local service and the key of its bodies.
struct ServiceLogin {
    std::string user;
    std::string password;
    std::string bodyKey;
};

using Family = void (*)(ruvu::service::Emulator&);

// Starts the local service for the game with the login and the given families.
inline void startService(ruvu::service::EmulatorConfig& config, std::unique_ptr<ruvu::service::Emulator>& emulator,
                         const ServiceLogin& login, std::initializer_list<Family> families) {
    config.basicUser = login.user;
    config.basicPassword = login.password;
    config.bodyKey = login.bodyKey;
    config.gameId = kGameId;
    config.gameSecret = kGameSecret;
    config.certFile = sctest::certDir() + "/server.pem";
    config.keyFile = sctest::certDir() + "/server.key";
    emulator = std::make_unique<ruvu::service::Emulator>(config);
    ASSERT_TRUE(emulator->start()) << emulator->error();
    for (Family add : families) add(*emulator);
}

// The client's settings file in dir, pointed to by RUVU_SERVICE_SETTINGS; without the game it
// lacks the game's id and secret.
inline void writeServiceSettings(const std::string& dir, ruvu::service::Emulator& emulator,
                                 const ruvu::service::EmulatorConfig& config, bool withGame = true) {
    std::string path = dir + "/service.conf";
    std::string text = "endpoint = " + emulator.endpoint() + "\nbasic_user = " + config.basicUser +
                       "\nbasic_password = " + config.basicPassword + "\nbody_key = " + config.bodyKey +
                       "\nca_file = " + sctest::certDir() + "/ca.pem\naward_prefix = org.example.testgolf\n";
    if (withGame) text += std::string("game_id = ") + kGameId + "\ngame_secret = " + kGameSecret + "\n";
    writeTextFile(path, text);
    setenv("RUVU_SERVICE_SETTINGS", path.c_str(), 1);
}

// The game's event loop: every platform event goes to the bridge first, then eachTurn runs
// (the screens step a frame there). False when done did not come true in time.
inline bool pumpEvents(const std::function<bool()>& done, int timeoutMs,
                       const std::function<void()>& eachTurn = {}) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        bps_event_t* event = nullptr;
        if (bps_get_event(&event, 1) == BPS_SUCCESS && event) AchievementInterface::instance()->HandleBPSEvent(event);
        if (eachTurn) eachTurn();
    }
    return true;
}

// Stops the local service and forgets the device's files and the consent answer.
inline void stopService(ruvu::service::Emulator& emulator) {
    emulator.stop();
    unsetenv("RUVU_PPS_ROOT");
    unsetenv("RUVU_CONSENT_ANSWER");
}

// How many requests the service had on a channel holding part with the method.
inline size_t requestsTo(ruvu::service::Emulator& emulator, const std::string& part, const std::string& method) {
    size_t n = 0;
    for (auto& r : emulator.requests())
        if (r.channel.find(part) != std::string::npos && r.method == method) ++n;
    return n;
}

struct SessionResult {
    bool done = false;
    SC_Error_t status = SC_OK;
};
inline void sessionDone(void* cookie, SC_Error_t status) {
    auto* r = static_cast<SessionResult*>(cookie);
    r->done = true;
    r->status = status;
}

// Signs the bridge's client in; run turns the loop until its condition holds.
inline void signIn(AchievementInterface* bridge, const std::function<bool(const std::function<bool()>&)>& run) {
    SC_SessionController* controller = nullptr;
    SessionResult result;
    ASSERT_EQ(SC_Client_CreateSessionController(bridge->getClient(), &controller, sessionDone, &result), SC_OK);
    ASSERT_EQ(SC_SessionController_AuthenticateSession(controller), SC_OK);
    ASSERT_TRUE(run([&] { return result.done; }));
    SC_SessionController_Release(controller);
    ASSERT_EQ(result.status, SC_OK);
}

// The signed-in player's identifier, "" when there is none.
inline std::string signedInId(AchievementInterface* bridge) {
    SC_String* id = SC_User_GetIdentifier(bridge->getUser());
    return id && SC_String_GetData(id) ? SC_String_GetData(id) : "";
}

}  // namespace servicetest
