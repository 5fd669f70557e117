// Shared pieces of the award tests: a temporary home with the client's read-only application
// folder beside it, and files written into either.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace awardtest {

class TempHome {
public:
    TempHome() {
        char pattern[] = "/tmp/sc-awards-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) ADD_FAILURE() << "no temporary folder";
        root = made ? made : "/tmp";
        setenv("HOME", (root + "/home").c_str(), 1);
        unsetenv("USER");
    }
    ~TempHome() { std::system(("rm -rf '" + root + "'").c_str()); }

    // A file in the read-only application folder (dirname(HOME)/app/native/social/<name>).
    void writeApp(const std::string& name, const std::string& text) const { write(appPath(name), text); }
    // A file in the writable folder (HOME/social/<name>).
    void writeHome(const std::string& name, const std::string& text) const { write(homePath(name), text); }
    std::string appPath(const std::string& name) const { return root + "/app/native/social/" + name; }
    std::string homePath(const std::string& name) const { return root + "/home/social/" + name; }

    static void write(const std::string& path, const std::string& text) {
        std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
        std::ofstream(path, std::ios::binary) << text;
    }
    static bool exists(const std::string& path) { return std::ifstream(path).good(); }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string root;
};

// Info.json of a bundle with the given awards ({"identifier", min, range} ...).
struct AwardSpec {
    std::string identifier;
    int minimum;
    int range;
};
inline std::string infoJson(const std::string& listId, std::initializer_list<AwardSpec> awards) {
    std::string text = "{\"awards\": [";
    bool first = true;
    for (const AwardSpec& a : awards) {
        if (!first) text += ", ";
        first = false;
        text += "{\"identifier\": \"" + a.identifier + "\", \"rewardMoney\": {\"amount\": 5, \"currency\": \"DBB\"}, " +
                "\"counterMin\": " + std::to_string(a.minimum) + ", \"counterRange\": " + std::to_string(a.range) + "}";
    }
    return text + "], \"achievable_list_identifier\": \"" + listId + "\"}";
}

} // namespace awardtest
