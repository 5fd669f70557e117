// Shared pieces of the transport tests: test certificates made once per test process, and a main
// loop that runs the library's main-queue items on the test's own thread.
#pragma once

#include "pal.h"
#include "ruvu_service/emulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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
