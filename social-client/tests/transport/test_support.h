// Shared pieces of the transport tests: test certificates made once per test process, and a main
// loop that runs the library's main-queue items on the test's own thread.
#pragma once

#include "pal.h"
#include "ruvu_service/emulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace sctest {

// Folder with the files of tests/service/make-test-certs.sh; removed when the process ends.
inline const std::string& certDir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/sc-transport-certs-XXXXXX";
        std::string d = mkdtemp(pattern);
        if (!ruvu::service::makeTestCertificates(d)) ADD_FAILURE() << "test certificates not made";
        static std::string cleanup = d;
        std::atexit([] { std::system(("rm -rf '" + cleanup + "'").c_str()); });
        return d;
    }();
    return dir;
}

// Writes a file, making its folder first.
inline void writeFile(const std::string& path, const std::string& text) {
    std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
    std::ofstream(path, std::ios::binary) << text;
}

// A test's own folder (from a mkdtemp pattern) holding the device property files of a device
// with this PIN and serial number; the client reads them there and keeps its files under it.
inline std::string makeDeviceFolder(const char* pattern, const std::string& pin, const std::string& serial) {
    std::string made = pattern;
    std::string dir = mkdtemp(made.data());
    writeFile(dir + "/pps/services/deviceproperties", "@deviceproperties\ndevice_os::TestOS\nscmbundle::1.2.3\n");
    writeFile(dir + "/pps/services/private/deviceproperties",
              "@deviceproperties\ndevicepin::" + pin + "\ndeviceserialnumber::" + serial + "\n");
    setenv("RUVU_PPS_ROOT", (dir + "/pps").c_str(), 1);
    setenv("HOME", (dir + "/home").c_str(), 1);
    unsetenv("PAL_DEVICE_UNIQUE_IDENTIFIER");
    return dir;
}

// The emulator's credentials and the test certificates.
inline void setEmulatorConfig(ruvu::service::EmulatorConfig& config, const char* basicUser, const char* basicPassword,
                              const char* bodyKey, const char* gameId, const char* gameSecret) {
    config.basicUser = basicUser;
    config.basicPassword = basicPassword;
    config.bodyKey = bodyKey;
    config.gameId = gameId;
    config.gameSecret = gameSecret;
    config.certFile = certDir() + "/server.pem";
    config.keyFile = certDir() + "/server.key";
}

// The client's service settings file in dir for an endpoint, named by RUVU_SERVICE_SETTINGS.
inline void writeServiceSettings(const std::string& dir, const std::string& endpoint,
                                 const ruvu::service::EmulatorConfig& config, const std::string& ca = "ca.pem",
                                 const std::string& extra = "") {
    std::string path = dir + "/service.conf";
    writeFile(path, "endpoint = " + endpoint + "\nbasic_user = " + config.basicUser + "\nbasic_password = " +
                        config.basicPassword + "\nbody_key = " + config.bodyKey + "\nca_file = " + certDir() + "/" + ca +
                        "\n" + extra);
    setenv("RUVU_SERVICE_SETTINGS", path.c_str(), 1);
}

// Removes a test's folder and the settings it named.
inline void removeDeviceFolder(const std::string& dir) {
    std::system(("rm -rf '" + dir + "'").c_str());
    unsetenv("RUVU_SERVICE_SETTINGS");
    unsetenv("RUVU_PPS_ROOT");
}

// Runs main-queue items until done() holds or the time is up; false on time-out.
inline bool pumpUntil(PAL_DispatchQueue* queue, const std::function<bool()>& done, int timeoutMs = 30000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (PAL_DispatchQueue_Poll(queue) > 0)
            PAL_DispatchQueue_Process(queue);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs main-queue items for a while (to show that nothing more arrives).
inline void pumpFor(PAL_DispatchQueue* queue, int ms) {
    pumpUntil(queue, [] { return false; }, ms);
}

} // namespace sctest
