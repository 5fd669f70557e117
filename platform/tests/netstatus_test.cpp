// The network status: whether the network counts as available (also with only the loopback
// interface, for a service on this machine), and the proxy details taken from the environment.
#include "netstatus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets or clears an environment variable for one scope.
struct Env {
    std::string name;
    bool had = false;
    std::string old;
    Env(const char* n, const char* value) : name(n) {
        if (const char* o = std::getenv(n)) {
            had = true;
            old = o;
        }
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~Env() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

bool onlyLoopback() { return false; }
bool someInterface() { return true; }

TEST(NetStatus, AServiceOnThisMachineNeedsNoOtherNetwork) {
    platform::setNetStatusMode(platform::NetStatusMode::Host);
    platform::setInterfaceProbe(onlyLoopback);
    struct Case {
        const char* endpoint;
        bool available;
    };
    const Case cases[] = {
        {nullptr, false},
        {"https://127.0.0.1:4433/bayeux", true},
        {"https://127.8.9.10/bayeux", true},
        {"https://localhost:8443/bayeux", true},
        {"https://[::1]:8443/bayeux", true},
        {"https://user@127.0.0.1/bayeux", true},
        {"https://service.example.org/bayeux", false},
        {"https://128.0.0.1/bayeux", false},
        {"https://localhost.example.org/bayeux", false},
        {"https://127.0.0.1.example.org/bayeux", false},
    };
    for (const Case& c : cases) {
        platform::setServiceEndpoint(c.endpoint);
        bool available = !c.available;
        EXPECT_EQ(netstatus_get_availability(&available), NETSTATUS_SUCCESS);
        EXPECT_EQ(available, c.available) << (c.endpoint ? c.endpoint : "no service");
    }
    // Another interface that is up counts whatever the service; a forced answer wins.
    platform::setServiceEndpoint("https://service.example.org/bayeux");
    platform::setInterfaceProbe(someInterface);
    bool available = false;
    EXPECT_EQ(netstatus_get_availability(&available), NETSTATUS_SUCCESS);
    EXPECT_TRUE(available);
    platform::setServiceEndpoint("https://127.0.0.1/bayeux");
    platform::setNetStatusMode(platform::NetStatusMode::Unavailable);
    EXPECT_EQ(netstatus_get_availability(&available), NETSTATUS_SUCCESS);
    EXPECT_FALSE(available);
    platform::setNetStatusMode(platform::NetStatusMode::Host);
    platform::setServiceEndpoint(nullptr);
    platform::setInterfaceProbe(nullptr);
}

TEST(NetStatus, ProxyDetailsFromTheEnvironment) {
    struct Case {
        const char* https;
        const char* upper;
        const char* all;
        const char* host; // null: no proxy
        int port;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
        {"http://proxy.example:3128", nullptr, nullptr, "proxy.example", 3128, nullptr, nullptr},
        {"proxy.example:8080/", nullptr, nullptr, "proxy.example", 8080, nullptr, nullptr},
        {"http://proxy.example", nullptr, nullptr, "proxy.example", 0, nullptr, nullptr},
        {"http://me%40home:p%3Ass@proxy.example:3128", nullptr, nullptr, "proxy.example", 3128, "me@home", "p:ss"},
        {"http://me@proxy.example:3128", nullptr, nullptr, "proxy.example", 3128, "me", ""},
        {"https://[::1]:3129", nullptr, nullptr, "https://[::1]", 3129, nullptr, nullptr},
        {"SOCKS5H://socks.example:1080", nullptr, nullptr, "socks5h://socks.example", 1080, nullptr, nullptr},
        {nullptr, "http://upper.example:1", nullptr, "upper.example", 1, nullptr, nullptr},
        {"", nullptr, "http://all.example:2", "all.example", 2, nullptr, nullptr},
        {"http://", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    };
    Env none("no_proxy", nullptr), noneUpper("NO_PROXY", nullptr), allUpper("ALL_PROXY", nullptr);
    for (const Case& c : cases) {
        Env https("https_proxy", c.https), upper("HTTPS_PROXY", c.upper), all("all_proxy", c.all);
        netstatus_proxy_details_t details{};
        ASSERT_EQ(netstatus_get_proxy_details(&details), NETSTATUS_SUCCESS) << (c.https ? c.https : "-");
        auto text = [](const char* t) { return std::string(t ? t : "<null>"); };
        EXPECT_EQ(text(details.https_proxy_host), text(c.host)) << (c.https ? c.https : "-");
        EXPECT_EQ(details.https_proxy_port, c.port) << (c.https ? c.https : "-");
        EXPECT_EQ(text(details.proxy_login_user), text(c.user)) << (c.https ? c.https : "-");
        EXPECT_EQ(text(details.proxy_login_password), text(c.password)) << (c.https ? c.https : "-");
        EXPECT_EQ(details.no_proxy, nullptr);
        netstatus_free_proxy_details(&details);
        EXPECT_EQ(details.https_proxy_host, nullptr);
    }
    Env https("https_proxy", "http://proxy.example:3128");
    Env bypass("NO_PROXY", "127.0.0.1,.local");
    netstatus_proxy_details_t details{};
    ASSERT_EQ(netstatus_get_proxy_details(&details), NETSTATUS_SUCCESS);
    EXPECT_STREQ(details.no_proxy, "127.0.0.1,.local");
    netstatus_free_proxy_details(&details);
    EXPECT_EQ(netstatus_get_proxy_details(nullptr), NETSTATUS_FAILURE);
}

} // namespace
