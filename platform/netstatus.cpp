/*
 * Answers whether a network is available and which HTTPS proxy to use. A forced mode decides the
 * first answer; in host mode it comes from the loopback flag kept by setServiceEndpoint, then an
 * installed probe, or else a walk over the host's interfaces. Mode, flag and probe are separate
 * atomics shared by the whole process, so one thread may set them while another asks. The proxy
 * query reads the environment on each call and fills a struct with malloc'd texts, which the
 * caller hands back to netstatus_free_proxy_details.
 */
#include "netstatus.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace platform {
namespace {

// An unset variable and an unknown word both give Host. The match is exact, so "Available" with a
// capital counts as unknown.
NetStatusMode initialMode() {
    const char* v = std::getenv("RUVU_NETSTATUS");
    if (!v) return NetStatusMode::Host;
    if (std::strcmp(v, "available") == 0) return NetStatusMode::Available;
    if (std::strcmp(v, "unavailable") == 0) return NetStatusMode::Unavailable;
    if (std::strcmp(v, "failure") == 0) return NetStatusMode::Failure;
    return NetStatusMode::Host;
}

std::atomic<int>& modeStore() {
    // A function-local static, so the environment is read once, at first use. Changing the
    // variable later has no effect; use setNetStatusMode for that.
    static std::atomic<int> mode{static_cast<int>(initialMode())};
    return mode;
}

std::atomic<bool> theServiceIsLocal{false};
std::atomic<bool (*)()> theProbe{nullptr};

bool hostHasConnection() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface counts only if it is both up and running and is not loopback, which is
        // there without any network.
        if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK)) {
            up = true;
            break;
        }
    }
    freeifaddrs(list);
    return up;
}

// The host part of "scheme://[user@]host[:port][/path]" ("[...]" kept off an IPv6 literal).
std::string hostOf(const std::string& url) {
    size_t start = url.find("://");
    // Without "://" the text is taken to start at the host, so "localhost:8080" works as well as a
    // full URL.
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last '@' is used, so one inside the user part does not cut the host short.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        // For "[::1]:80" the bracket closes at index 4, so three characters from index 1 give
        // "::1". A missing bracket gives an empty host.
        return close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

// Uses malloc because the texts are released with free. The caller must check for null.
char* copyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// %XX sequences of a URL's user or password.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must be present, otherwise the '%' is kept as it stands: "a%40b" becomes
        // "a@b", while "50%" stays "50%".
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

const char* firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // A variable set to an empty text counts as not set, so the search goes on to the next
        // name.
        if (value && value[0]) return value;
    }
    return nullptr;
}

} // namespace

void setNetStatusMode(NetStatusMode mode) { modeStore().store(static_cast<int>(mode)); }
NetStatusMode netStatusMode() { return static_cast<NetStatusMode>(modeStore().load()); }

bool isLoopbackHost(const char* host) {
    if (!host) return false;
    std::string h = host;
    // Accepts a bracketed IPv6 literal too; inet_pton does not take the brackets.
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // ".localhost" is 10 characters long, so the size test asks for at least one more in front:
    // "a.localhost" passes.
    if (h == "localhost" || (h.size() > 10 && h.compare(h.size() - 10, 10, ".localhost") == 0)) return true;
    in_addr v4{};
    // The first byte decides, so the whole 127 block counts, not only 127.0.0.1. ntohl puts that
    // byte on top before the shift.
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// Only the yes or no is stored, not the URL. Null clears the flag.
void setServiceEndpoint(const char* url) { theServiceIsLocal.store(url && isLoopbackHost(hostOf(url).c_str())); }

void setInterfaceProbe(bool (*probe)()) { theProbe.store(probe); }

} // namespace platform

int netstatus_get_availability(bool* is_available) {
    if (!is_available) return NETSTATUS_FAILURE;
    switch (platform::netStatusMode()) {
    case platform::NetStatusMode::Available: *is_available = true; return NETSTATUS_SUCCESS;
    case platform::NetStatusMode::Unavailable: *is_available = false; return NETSTATUS_SUCCESS;
    // Leaves *is_available unwritten, so callers must look at the return code first.
    case platform::NetStatusMode::Failure: return NETSTATUS_FAILURE;
    case platform::NetStatusMode::Host: break;
    }
    bool (*probe)() = platform::theProbe.load();
    // The service on this machine is reachable without any other network.
    *is_available = platform::theServiceIsLocal.load() || (probe ? probe() : platform::hostHasConnection());
    return NETSTATUS_SUCCESS;
}

int netstatus_get_proxy_details(netstatus_proxy_details_t* details) {
    if (!details) return NETSTATUS_FAILURE;
    *details = netstatus_proxy_details_t{};
    const char* bypass = platform::firstSet({"no_proxy", "NO_PROXY"});
    if (bypass && !(details->no_proxy = platform::copyText(bypass))) return NETSTATUS_FAILURE;
    const char* value = platform::firstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"});
    if (!value) return NETSTATUS_SUCCESS;
    std::string url = value, scheme;
    size_t sep = url.find("://");
    if (sep != std::string::npos) {
        scheme = url.substr(0, sep);
        url.erase(0, sep + 3);
    }
    // Drops a path or query, so that an '@' or ':' in it cannot be taken for part of the login or
    // port.
    url = url.substr(0, url.find_first_of("/?#"));
    std::string user, password;
    size_t at = url.rfind('@');
    if (at != std::string::npos) {
        std::string login = url.substr(0, at);
        url.erase(0, at + 1);
        size_t colon = login.find(':');
        // Split first and decoded after, so an encoded "%3A" in the user name is not mistaken for
        // the separator.
        user = platform::percentDecoded(login.substr(0, colon));
        if (colon != std::string::npos) password = platform::percentDecoded(login.substr(colon + 1));
    }
    std::string host = url;
    int port = 0;
    size_t close = url[0] == '[' ? url.find(']') : std::string::npos;
    // For "[::1]:3128" the search starts at the closing bracket, so the colons inside the address
    // are skipped: host "[::1]", port 3128.
    size_t colon = url.find(':', close == std::string::npos ? 0 : close);
    if (colon != std::string::npos) {
        host = url.substr(0, colon);
        port = std::atoi(url.c_str() + colon + 1);
        // A port out of range becomes 0, the same value as no port given.
        if (port < 0 || port > 65535) port = 0;
    }
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!scheme.empty() && scheme != "http") host = scheme + "://" + host;
    bool ok = !host.empty() && (details->https_proxy_host = platform::copyText(host)) != nullptr;
    details->https_proxy_port = port;
    if (ok && !user.empty()) {
        details->proxy_login_user = platform::copyText(user);
        // With a user but no password this is an empty text, not null, so the pair is either both
        // set or both null.
        details->proxy_login_password = platform::copyText(password);
        ok = details->proxy_login_user && details->proxy_login_password;
    }
    std::fill(user.begin(), user.end(), '\0');
    std::fill(password.begin(), password.end(), '\0');
    if (!ok) {
        netstatus_free_proxy_details(details);
        return host.empty() ? NETSTATUS_SUCCESS : NETSTATUS_FAILURE;
    }
    return NETSTATUS_SUCCESS;
}

void netstatus_free_proxy_details(netstatus_proxy_details_t* details) {
    if (!details) return;
    // The password is overwritten before its memory is given back; volatile keeps the compiler
    // from dropping those writes.
    if (details->proxy_login_password) {
        volatile char* p = details->proxy_login_password;
        while (*p) *p++ = '\0';
    }
    std::free(details->https_proxy_host);
    std::free(details->proxy_login_user);
    std::free(details->proxy_login_password);
    std::free(details->no_proxy);
    *details = netstatus_proxy_details_t{};
}
