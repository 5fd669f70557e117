// scripts/local-service with the built ruvu-service: certificates and secrets are made once, the
// service answers on the endpoint written into the settings, and a second call changes nothing;
// the program answers one request of every family it serves.
#include "raw_client.h"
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

// Returns what the command wrote to standard output, without trailing newlines. A command that
// cannot be started or ends with a non-zero status gives an empty string, even if it printed
// something.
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

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True while the process runs (a zombie waiting for its parent counts as ended).
bool alive(pid_t id) {
    // Signal 0 delivers nothing and only asks whether the process can be signalled. A zombie still
    // passes, so its state is read below.
    if (kill(id, 0) != 0) return false;
    std::string stat = readFile("/proc/" + std::to_string(id) + "/stat");
    // The program name stands in parentheses and may itself contain one, so the last closing one
    // is taken. In "42 (a) b) Z" it is at index 8, and the state letter follows two places on, at
    // 10. A stat text that cannot be read counts as running.
    size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

TEST(LocalServiceTest, StartsOnceWithFreshSecretsAndAnswersEveryFamily) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/ruvu-local-service-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string command = "'" RUVU_SOURCE_ROOT "/scripts/local-service' '" + dir + "/run' '" RUVU_SERVICE_BINARY "' 2>/dev/null";
    std::string settingsPath = run(command);
    // The script prints the path of the settings file, and an empty result here means that it
    // failed.
    ASSERT_EQ(settingsPath, dir + "/run/data/service.conf");
    std::string pid = readFile(dir + "/run/service/pid");
    ASSERT_FALSE(pid.empty());
    // Whatever happens below, the service this test started does not outlive it.
    struct Stopper {
        pid_t id;
        ~Stopper() {
            // At the end of a good run the service has already ended, so the check keeps the
            // signal from being sent again.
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
    EXPECT_EQ(settings["score_order"], "ascending"); // a golf score: the lowest leads
    std::string endpoint = settings["endpoint"];
    EXPECT_EQ(endpoint.rfind("https://127.0.0.1:", 0), 0u);
    // Port 0 asks the system to choose a port, so the settings must hold the chosen one and not
    // the 0.
    EXPECT_EQ(endpoint.find(":0/"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(settingsPath.c_str(), &info), 0);
    // The mask leaves only the permission bits, since st_mode also holds the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600u); // secrets: the owner's only

    // A second call keeps the running service and the secrets.
    std::string before = readFile(settingsPath);
    EXPECT_EQ(run(command), settingsPath);
    // The same process id shows that no second service was started in place of the first.
    EXPECT_EQ(readFile(dir + "/run/service/pid"), pid);
    EXPECT_EQ(readFile(settingsPath), before);

    rawclient::RawClient client;
    client.endpoint = endpoint;
    client.caFile = settings["ca_file"];
    client.basicUser = settings["basic_user"];
    client.basicPassword = settings["basic_password"];
    client.bodyKey = settings["body_key"];
    client.gameId = settings["game_id"];
    client.gameSecret = settings["game_secret"];
    ASSERT_TRUE(client.handshake());

    // Then one message of every family, each answered by that family (never "no such
    // channel", 404, nor "not here", 405), with the status it gives.
    const std::string game = "/service/games/" + settings["game_id"];
    // Comes before the routes because the first of them looks up the device "route-test" and
    // expects to find it. The returned user id goes into the channels below.
    std::string me = client.signIn("route-test");
    ASSERT_FALSE(me.empty());
    const std::string user = "/service/users/" + me;
    nlohmann::json search{{"name", "UserLoginSearch"}, {"definition", {{"search", {{"conditions", nlohmann::json::object()}}}}}};
    // Names no user_id, so the score goes to the session's player. It uses the same mode as the
    // rankings route below.
    nlohmann::json score{{"result", -3.0}, {"level", 2}, {"mode", 1}, {"minor_result", 0.0}, {"context", nlohmann::json::object()}};
    // Run in the order listed, so the score is posted before it is listed and ranked. The two
    // routes that store something expect 201 and the reads 200. The message route must name the
    // signed-in user, as posting for someone else gives 403.
    struct Route {
        std::string channel, method;
        nlohmann::json data;
        std::string expected;
    } routes[] = {
        {"/service/device", "GET", {{"uuid", "route-test"}, {"system", "x"}}, "200"},
        {game + "/users/" + me, "GET", nullptr, "200"},
        {game + "/users/" + me + "/detail", "GET", nullptr, "200"},
        {game + "/users/" + me + "/context", "GET", nullptr, "200"},
        {user + "/buddies", "GET", nullptr, "200"},
        {"/service/users", "GET", {{"search_list", search}, {"limit", 25}}, "200"},
        {game + "/users", "GET", {{"search_list", search}, {"limit", 25}}, "200"},
        {user + "/games/" + settings["game_id"] + "/buddies", "GET",
         {{"search_list", {{"name", "UserGameBuddiesSearch"}, {"definition", {{"search", nlohmann::json::object()}}}}},
          {"limit", 25}}, "200"},
        {game + "/scores", "POST", {{"score", score}}, "201"},
        {game + "/scores", "GET", {{"per_page", 11}, {"offset", 0}, {"search_list_id", "l"}}, "200"},
        {game + "/scores/rankings", "GET", {{"user_id", me}, {"mode", 1}, {"search_list_id", "l"}}, "200"},
        {game + "/achievements", "GET", {{"achievement", {{"achievable_list_id", "a"}}}, {"user_id", me}}, "200"},
        {game + "/challenges", "GET", {{"search_list_id", "#open"}, {"user_id", me}}, "200"},
        {"/service/games/", "GET", {{"per_page", 5}, {"offset", 0}}, "200"},
        {user + "/games", "GET", {{"per_page", 5}, {"offset", 0}}, "200"},
        {"/service/activities", "GET", nullptr, "200"},
        {game + "/activities", "GET", nullptr, "200"},
        {user + "/activities", "GET", nullptr, "200"},
        {user + "/buddies/last_activities", "GET", nullptr, "200"},
        {game + "/users/" + me + "/message", "POST",
         {{"message", {{"target", {{"type", "user"}, {"id", me}}}, {"text", "hi"}}}}, "201"},
    };
    for (const Route& route : routes) {
        nlohmann::json reply = client.send(route.channel, route.method, route.data);
        // The whole reply is printed on a mismatch, as the status alone does not tell which check
        // refused the message.
        EXPECT_EQ(rawclient::RawClient::status(reply), route.expected) << route.method << " " << route.channel << ": " << reply.dump();
    }
    EXPECT_EQ(rawclient::RawClient::status(client.send("/service/nowhere", "GET", nullptr)), "404"); // and no route answers everything

    // Stop the service this test started.
    pid_t id = static_cast<pid_t>(std::stol(pid));
    ASSERT_EQ(kill(id, SIGTERM), 0);
    // Waits up to 20 s, 400 rounds of 50 ms. The service was started by the script and is not a
    // direct child of this test, so it is polled instead of waited for.
    for (int i = 0; i < 400 && alive(id); ++i) usleep(50000);
    EXPECT_FALSE(alive(id));
    // Removed only after the wait, so that the service is not still using the directory.
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
