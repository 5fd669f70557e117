// The service emulator on its own, driven with plain libcurl: the checks it makes of every POST,
// the handshake, device registration and session, and the scripted faults.
#include "ruvu_service/emulator.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace ruvu::service;
using nlohmann::json;

namespace {

std::string certDir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/ruvu-service-test-XXXXXX";
        std::string d = mkdtemp(pattern);
        if (!makeTestCertificates(d)) ADD_FAILURE() << "certificates not made";
        return d;
    }();
    return dir;
}

struct Answer {
    long status = 0;
    std::string body;
    CURLcode code = CURLE_OK;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.basicUser = "user0123456789abcdef0123456789ab";
        config.basicPassword = "pass0123456789abcdef0123456789ab";
        config.bodyKey = "Ab3dEf7hIj1lMn5p";
        config.gameId = "00000000-1111-2222-3333-444444444444";
        config.gameSecret = std::string(56, 'S');
        config.certFile = certDir() + "/server.pem";
        config.keyFile = certDir() + "/server.key";
        emulator = std::make_unique<Emulator>(config);
        ASSERT_TRUE(emulator->start()) << emulator->error();
    }
    void TearDown() override { emulator->stop(); }

    Answer post(const std::string& body, const std::string& user, const std::string& password) {
        Answer answer;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, emulator->endpoint().c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, (certDir() + "/ca.pem").c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        answer.code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_cleanup(curl);
        return answer;
    }

    // Sends one message and returns the reply object (null when the reply is not readable).
    json send(const json& message) {
        Answer a = post(encryptBody(config.bodyKey, json::array({message}).dump()), config.basicUser, config.basicPassword);
        std::string text;
        if (a.status != 200 || !decryptBody(config.bodyKey, a.body, text)) return json();
        json reply = json::parse(text, nullptr, false);
        return reply.is_array() && reply.size() == 1 ? reply[0] : json();
    }

    json handshake() {
        return send({{"channel", "/meta/handshake"},
                     {"supportedConnectionTypes", {"request-response"}},
                     {"version", "1.0"},
                     {"ext", {{"api", {{"version", 3}}}, {"game", {{"version", "1.0"}, {"id", config.gameId}, {"secret", config.gameSecret}}}}}});
    }

    json request(const std::string& channel, const std::string& method, const json& data) {
        json m = {{"id", ++id}, {"clientId", clientId}, {"channel", channel}, {"ext", {{"token", token}, {"method", method}}}};
        if (!data.is_null()) m["data"] = data;
        json reply = send(m);
        if (reply.is_object() && reply["ext"].contains("token")) token = reply["ext"]["token"];
        return reply;
    }

    EmulatorConfig config;
    std::unique_ptr<Emulator> emulator;
    std::string clientId, token;
    int id = 0;
};

TEST_F(EmulatorTest, RefusesWrongCredentialsAndUnreadableBodies) {
    std::string body = encryptBody(config.bodyKey, "[{}]");
    EXPECT_EQ(post(body, config.basicUser, "wrong").status, 401);
    EXPECT_EQ(post("not encrypted", config.basicUser, config.basicPassword).status, 400);
    EXPECT_EQ(post(encryptBody(config.bodyKey, "[1,2]"), config.basicUser, config.basicPassword).status, 400);
    auto recorded = emulator->requests();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].requestLine, "POST /bayeux HTTP/1.1");
    EXPECT_EQ(recorded[0].httpStatus, 401);
}

TEST_F(EmulatorTest, RegistersDeviceAndCreatesSession) {
    json hs = handshake();
    ASSERT_TRUE(hs.is_object());
    EXPECT_EQ(hs["successful"], true);
    clientId = hs["clientId"];
    token = hs["ext"]["token"];
    EXPECT_EQ(hs["ext"]["status"], 200);

    json verify = request("/service/device", "GET", {{"uuid", "U1"}, {"system", "Linux"}});
    EXPECT_EQ(verify["ext"]["status"], "404");
    EXPECT_EQ(verify["data"]["error"]["code"], 404);
    json create = request("/service/device", "POST", {{"device", {{"uuid", "U1"}, {"name", ""}}}});
    EXPECT_EQ(create["ext"]["status"], "201");
    std::string deviceId = create["data"]["device"]["id"];
    json again = request("/service/device", "GET", {{"uuid", "U1"}, {"system", "Linux"}});
    EXPECT_EQ(again["ext"]["status"], "200");
    EXPECT_EQ(again["data"]["device"]["id"], deviceId);

    json session = request("/service/games/" + config.gameId + "/session", "POST", {{"user", {{"device_id", deviceId}}}});
    EXPECT_EQ(session["ext"]["status"], "201");
    EXPECT_EQ(session["data"]["user"]["device_id"], deviceId);
    EXPECT_EQ(session["data"]["user"]["balance"]["amount"], 1000);
    json wrongGame = request("/service/games/other/session", "POST", {{"user", {{"device_id", deviceId}}}});
    EXPECT_EQ(wrongGame["ext"]["status"], "404");
    EXPECT_TRUE(emulator->violations().empty());
}

TEST_F(EmulatorTest, FlagsStaleTokensFallingIdsAndUnknownClients) {
    json hs = handshake();
    clientId = hs["clientId"];
    token = hs["ext"]["token"];
    request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}});
    std::string stale = token;
    request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}});
    token = stale;
    EXPECT_EQ(request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}})["ext"]["status"], "401");
    id = 0;
    request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}});
    clientId = "nobody";
    EXPECT_EQ(request("/service/device", "GET", {{"uuid", "U"}})["ext"]["status"], "402");
    EXPECT_EQ(emulator->violations().size(), 3u);
}

TEST_F(EmulatorTest, RejectsHandshakeOfAnotherGame) {
    config.gameSecret = "other";
    json hs = handshake();
    EXPECT_EQ(hs["successful"], false);
    EXPECT_EQ(hs["error"].get<std::string>().substr(0, 3), "403");
}

TEST_F(EmulatorTest, ScriptsShapeTheReply) {
    Script chunked;
    chunked.channel = "/meta/handshake";
    chunked.chunks = {5, 7, 3};
    emulator->addScript(chunked);
    EXPECT_TRUE(handshake().is_object()); // chunked and reassembled by libcurl

    Script status;
    status.channel = "/meta/handshake";
    status.httpStatus = 500;
    emulator->addScript(status);
    EXPECT_TRUE(handshake().is_null());
    EXPECT_EQ(emulator->requests().back().httpStatus, 500);

    Script padding;
    padding.badPadding = true;
    emulator->addScript(padding);
    Answer a = post(encryptBody(config.bodyKey, json::array({{{"channel", "/meta/handshake"}}}).dump()), config.basicUser,
                    config.basicPassword);
    std::string text;
    EXPECT_EQ(a.status, 200);
    EXPECT_FALSE(decryptBody(config.bodyKey, a.body, text));

    Script cut;
    cut.closeAfterBodyBytes = 10;
    emulator->addScript(cut);
    Answer b = post(encryptBody(config.bodyKey, "[{\"channel\":\"/meta/handshake\"}]"), config.basicUser, config.basicPassword);
    EXPECT_NE(b.code, CURLE_OK);
}

TEST_F(EmulatorTest, StallHoldsTheReplyUntilReleased) {
    Script stall;
    stall.stall = true;
    emulator->addScript(stall);
    std::thread releaser([&] {
        for (int i = 0; i < 500 && emulator->stalledCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(emulator->stalledCount(), 1);
        emulator->releaseStalls();
    });
    Answer a = post(encryptBody(config.bodyKey, "[{}]"), config.basicUser, config.basicPassword);
    releaser.join();
    EXPECT_NE(a.code, CURLE_OK); // the stalled reply ends with the connection closed
    EXPECT_TRUE(handshake().is_object());
}

} // namespace
