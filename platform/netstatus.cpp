#include "netstatus.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>

namespace platform {
namespace {

NetStatusMode initialMode() {
    const char* v = std::getenv("RUVU_NETSTATUS");
    if (!v) return NetStatusMode::Host;
    if (std::strcmp(v, "available") == 0) return NetStatusMode::Available;
    if (std::strcmp(v, "unavailable") == 0) return NetStatusMode::Unavailable;
    if (std::strcmp(v, "failure") == 0) return NetStatusMode::Failure;
    return NetStatusMode::Host;
}

std::atomic<int>& modeStore() {
    static std::atomic<int> mode{static_cast<int>(initialMode())};
    return mode;
}

bool hostHasConnection() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK)) {
            up = true;
            break;
        }
    }
    freeifaddrs(list);
    return up;
}

} // namespace

void setNetStatusMode(NetStatusMode mode) { modeStore().store(static_cast<int>(mode)); }
NetStatusMode netStatusMode() { return static_cast<NetStatusMode>(modeStore().load()); }

} // namespace platform

int netstatus_get_availability(bool* is_available) {
    if (!is_available) return NETSTATUS_FAILURE;
    switch (platform::netStatusMode()) {
    case platform::NetStatusMode::Available: *is_available = true; return NETSTATUS_SUCCESS;
    case platform::NetStatusMode::Unavailable: *is_available = false; return NETSTATUS_SUCCESS;
    case platform::NetStatusMode::Failure: return NETSTATUS_FAILURE;
    case platform::NetStatusMode::Host: break;
    }
    *is_available = platform::hostHasConnection();
    return NETSTATUS_SUCCESS;
}
