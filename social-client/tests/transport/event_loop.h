// The platform event loop of a test's main thread for the client's service tests: events are
// handed to the client until done() holds or the time is up.
#pragma once

#include "bps.h"
#include "sc_client.h"

#include <chrono>
#include <functional>

namespace sctest {

// False on time-out.
inline bool runEventLoopUntil(SC_InitData* init, const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        bps_event_t* event = nullptr;
        if (bps_get_event(&event, 1) == BPS_SUCCESS && event) SC_HandleBPSEvent(init, event);
    }
    return true;
}

} // namespace sctest
