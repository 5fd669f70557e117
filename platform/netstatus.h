// Network availability as the platform reports it. By default the host is asked (a non-loopback
// interface that is up counts as a connection); tests and settings can force the answer.
#pragma once

#define NETSTATUS_SUCCESS 0
#define NETSTATUS_FAILURE (-1)

int netstatus_get_availability(bool* is_available);

namespace platform {
enum class NetStatusMode { Host, Available, Unavailable, Failure };
// Forces the answer of netstatus_get_availability. The environment variable
// RUVU_NETSTATUS (available, unavailable, failure) sets the starting mode.
void setNetStatusMode(NetStatusMode mode);
NetStatusMode netStatusMode();
} // namespace platform
