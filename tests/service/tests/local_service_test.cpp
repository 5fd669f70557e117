// scripts/local-service with the built ruvu-service: certificates and secrets are made once, the
// service answers on the endpoint written into the settings, and a second call changes nothing.
#include "ruvu_service/emulator.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    if (pclose(pipe) != 0) return "";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True while the process runs (a zombie waiting for its parent counts as ended).
bool alive(pid_t id) {
    if (kill(id, 0) != 0) return false;
    std::string stat = readFile("/proc/" + std::to_string(id) + "/stat");
    size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

TEST(LocalServiceTest, StartsOnceWithFreshSecretsAndAnswersTheHandshake) {
    char pattern[] = "/tmp/ruvu-local-service-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string command = "'" RUVU_SOURCE_ROOT "/scripts/local-service' '" + dir + "/run' '" RUVU_SERVICE_BINARY "' 2>/dev/null";
    std::string settingsPath = run(command);
    ASSERT_EQ(settingsPath, dir + "/run/data/service.conf");
    std::string pid = readFile(dir + "/run/service/pid");
    ASSERT_FALSE(pid.empty());
    // Whatever happens below, the service this test started does not outlive it.
    struct Stopper {
        pid_t id;
        ~Stopper() {
            if (id > 0 && alive(id)) kill(id, SIGTERM);
        }
    } stopper{static_cast<pid_t>(std::stol(pid))};

    ruvu::service::SettingsMap settings;
    ASSERT_TRUE(ruvu::service::readSettingsFile(settingsPath, settings));
    EXPECT_EQ(settings["basic_user"].size(), 32u);
    EXPECT_EQ(settings["basic_password"].size(), 32u);
    EXPECT_EQ(settings["body_key"].size(), 16u);
    EXPECT_EQ(settings["game_id"].size(), 36u);
    EXPECT_EQ(settings["game_secret"].size(), 56u);
    EXPECT_EQ(settings["ca_file"], dir + "/run/service/certs/ca.pem");
    std::string endpoint = settings["endpoint"];
    EXPECT_EQ(endpoint.rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_EQ(endpoint.find(":0/"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(settingsPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u); // secrets: the owner's only

    // A second call keeps the running service and the secrets.
    std::string before = readFile(settingsPath);
    EXPECT_EQ(run(command), settingsPath);
    EXPECT_EQ(readFile(dir + "/run/service/pid"), pid);
    EXPECT_EQ(readFile(settingsPath), before);

    nlohmann::json handshake = nlohmann::json::array(
        {{{"channel", "/meta/handshake"},
          {"supportedConnectionTypes", {"request-response"}},
          {"version", "1.0"},
          {"ext", {{"api", {{"version", 3}}}, {"game", {{"version", "1.0"}, {"id", settings["game_id"]}, {"secret", settings["game_secret"]}}}}}}});
    std::string body = ruvu::service::encryptBody(settings["body_key"], handshake.dump());
    std::string reply;
    long status = 0;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, endpoint.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, settings["ca_file"].c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings["basic_user"].c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings["basic_password"].c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    EXPECT_EQ(status, 200);
    std::string text;
    ASSERT_TRUE(ruvu::service::decryptBody(settings["body_key"], reply, text));
    nlohmann::json answer = nlohmann::json::parse(text);
    EXPECT_EQ(answer[0]["successful"], true);

    // Stop the service this test started.
    pid_t id = static_cast<pid_t>(std::stol(pid));
    ASSERT_EQ(kill(id, SIGTERM), 0);
    for (int i = 0; i < 400 && alive(id); ++i) usleep(50000);
    EXPECT_FALSE(alive(id));
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
