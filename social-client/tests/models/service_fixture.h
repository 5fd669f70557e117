// A client against the local service on 127.0.0.1, with the platform event loop on the test's
// thread and a recorder of completion callbacks.
#pragma once

#include "bps.h"
#include "sc_client.h"
#include "sc_session.h"
#include "test_support.h"
#include "event_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scmodel {

struct Completion {
    std::vector<SC_Error_t> statuses;
};
// The cookie must point to a Completion, and the statuses are kept in order of arrival.
inline void onComplete(void* cookie, SC_Error_t status) { static_cast<Completion*>(cookie)->statuses.push_back(status); }

// A null extStatus leaves that member unset, because a std::string must not be built from a null
// pointer.
inline ruvu::service::Script script(const std::string& channel, const std::string& method, int httpStatus = 0,
                                    const char* extStatus = nullptr) {
    ruvu::service::Script s;
    s.channel = channel;
    s.method = method;
    s.httpStatus = httpStatus;
    if (extStatus) s.extStatus = std::string(extStatus);
    return s;
}

class ServiceTest : public ::testing::Test {
protected:
    static constexpr const char* kGameId = "3c9a1f20-7d4e-4b8a-a6c5-0e1f2d3c4b5a";
    static constexpr const char* kGameSecret = "dXDkytYojGJuiQ0sOH2uXFUoZ0NuoI9bc1ZzcNhvJXLufFH6bfL";

    // Families are added by the test before the client is made.
    virtual void addFamilies(ruvu::service::Emulator&) {}

    // The order matters: the families are added to the running emulator, the settings need its
    // endpoint, and the client is made after the settings are in the device folder.
    void SetUp() override {
        dir = sctest::makeDeviceFolder("/tmp/sc-models-e2e-XXXXXX", "PIN3", "SERIAL3");
        sctest::setEmulatorConfig(config, "w1234567890abcdefghijklmnopqrstu", "z1234567890abcdefghijklmnopqrstu",
                                  "Us3rsK3yUs3rsK39", kGameId, kGameSecret);
        emulator = std::make_unique<ruvu::service::Emulator>(config);
        ASSERT_TRUE(emulator->start()) << emulator->error();
        addFamilies(*emulator);
        sctest::writeServiceSettings(dir, emulator->endpoint(), config);
        ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
        SC_InitData_InitWithSizeAndVersion(&init, sizeof init, 256);
        init.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
        ASSERT_EQ(SC_Client_NewForTesting(&client, &init, kGameId, kGameSecret, "1.0", "DBB", "en"), SC_OK);
    }

    // Controllers made by the test are released here, before the client.
    virtual void releaseControllers() {}

    // GoogleTest calls this even when SetUp stopped at a failed assertion, so the client can still
    // be null here. The short run lets pending events arrive while the controllers still exist.
    void TearDown() override {
        if (client) runFor(20);
        releaseControllers();
        SC_Client_Release(client);
        emulator->stop();
        bps_shutdown();
        sctest::removeDeviceFolder(dir);
    }

    bool runUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
        return sctest::runEventLoopUntil(&init, done, timeoutMs);
    }
    // The condition is never true, so the loop runs for the whole time. Tests use it to show that
    // no further callback comes.
    void runFor(int ms) { runUntil([] { return false; }, ms); }
    // Here n is the total since the test began, not the number of new callbacks. After one
    // sign-in, the next request is awaited with callbacks(2).
    bool callbacks(size_t n) { return runUntil([&] { return completion.statuses.size() >= n; }); }

    // The last message on a channel with a method, or null.
    nlohmann::json lastMessage(const std::string& channel, const std::string& method) {
        // Starts as JSON null and is overwritten by each match, so the latest request wins.
        nlohmann::json message;
        for (auto& r : emulator->requests())
            if (r.channel == channel && r.method == method) message = r.message;
        return message;
    }

    std::string dir;
    ruvu::service::EmulatorConfig config;
    std::unique_ptr<ruvu::service::Emulator> emulator;
    SC_InitData init{};
    SC_Client* client = nullptr;
    // Its address is the callback cookie, so it has to outlive the controllers, which TearDown
    // releases.
    Completion completion;
};

} // namespace scmodel
