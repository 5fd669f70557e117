// Network availability and proxy details as the platform reports them. By default the host is
// asked (a non-loopback interface that is up counts as a connection, and so does a configured
// service on this machine's loopback address); tests and settings can force the answer. The proxy
// details come from the desktop's standard proxy environment variables.
#pragma once

#define NETSTATUS_SUCCESS 0
#define NETSTATUS_FAILURE (-1)

int netstatus_get_availability(bool* is_available);

// The HTTPS proxy to use, filled from the environment: https_proxy, HTTPS_PROXY, then all_proxy,
// ALL_PROXY ("[scheme://][user[:password]@]host[:port]"); no_proxy / NO_PROXY are the hosts that
// bypass it. Texts are null and the port 0 when not given (no host: no proxy). Free with
// netstatus_free_proxy_details.
typedef struct netstatus_proxy_details_t {
    char* https_proxy_host; // with its scheme in front when it is not "http" (e.g. "socks5h://host")
    int https_proxy_port;
    char* proxy_login_user;
    char* proxy_login_password;
    char* no_proxy;
} netstatus_proxy_details_t;
int netstatus_get_proxy_details(netstatus_proxy_details_t* details);
void netstatus_free_proxy_details(netstatus_proxy_details_t* details);

namespace platform {
enum class NetStatusMode { Host, Available, Unavailable, Failure };
// Forces the answer of netstatus_get_availability. The environment variable
// RUVU_NETSTATUS (available, unavailable, failure) sets the starting mode.
void setNetStatusMode(NetStatusMode mode);
NetStatusMode netStatusMode();

// The endpoint (URL) of the online service this run is configured for, or null for none. When its
// host is a loopback address ("127.x.x.x", "::1", "localhost"), the host's network counts as
// available: the service is on this machine.
void setServiceEndpoint(const char* url);
bool isLoopbackHost(const char* host);
// How the host mode looks for a non-loopback interface that is up; null restores the real check.
void setInterfaceProbe(bool (*probe)());
} // namespace platform
