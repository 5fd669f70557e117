// What the local service's own tests share: the test certificates, the settings they run the
// service with, and a bare client (plain libcurl and the service's body cipher, one message per
// POST) that handshakes, registers a device, opens a session and sends messages with rising ids
// and the newest token, so a test can speak to any family directly.
#pragma once

#include "ruvu_service/emulator.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace rawclient {

using nlohmann::json;

// The test certificates (ca.pem, server.pem, server.key), made once per test program.
inline std::string certDir() {
    static std::string dir = [] {
        char pattern[] = "/tmp/ruvu-service-test-XXXXXX";
        std::string d = mkdtemp(pattern);
        if (!ruvu::service::makeTestCertificates(d)) ADD_FAILURE() << "certificates not made";
        return d;
    }();
    return dir;
}

// Settings of a service on any free port with the test certificates.
inline ruvu::service::EmulatorConfig testConfig() {
    ruvu::service::EmulatorConfig config;
    config.basicUser = "user0123456789abcdef0123456789ab";
    config.basicPassword = "pass0123456789abcdef0123456789ab";
    config.bodyKey = "Ab3dEf7hIj1lMn5p";
    config.gameId = "00000000-1111-2222-3333-444444444444";
    config.gameSecret = std::string(56, 'S');
    config.certFile = certDir() + "/server.pem";
    config.keyFile = certDir() + "/server.key";
    return config;
}

struct RawClient {
    std::string endpoint, caFile, basicUser, basicPassword, bodyKey, gameId, gameSecret;
    std::string clientId, token, userId;
    int nextId = 0;

    static size_t collect(char* data, size_t size, size_t count, void* user) {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
    }

    // One message to the service and the one object of its reply (null when unreadable).
    json post(const json& message) {
        std::string body = ruvu::service::encryptBody(bodyKey, json::array({message}).dump());
        std::string reply;
        long status = 0;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, endpoint.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_USERNAME, basicUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, basicPassword.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        EXPECT_EQ(status, 200);
        std::string text;
        if (!ruvu::service::decryptBody(bodyKey, reply, text)) return json();
        json answer = json::parse(text, nullptr, false);
        return answer.is_array() && answer.size() == 1 ? answer[0] : json();
    }

    bool handshake() {
        json reply = post({{"channel", "/meta/handshake"},
                           {"supportedConnectionTypes", {"request-response"}},
                           {"version", "1.0"},
                           {"ext", {{"api", {{"version", 3}}},
                                    {"game", {{"version", "1.0"}, {"id", gameId}, {"secret", gameSecret}}}}}});
        if (reply.value("successful", false) != true) return false;
        clientId = reply.value("clientId", "");
        token = reply["ext"].value("token", "");
        return !clientId.empty();
    }

    // A message of the session's client; data null sends none.
    json send(const std::string& channel, const std::string& method, const json& data) {
        json message{{"id", ++nextId}, {"clientId", clientId}, {"channel", channel},
                     {"ext", {{"token", token}, {"method", method}}}};
        if (!data.is_null()) message["data"] = data;
        json reply = post(message);
        if (reply.contains("ext") && reply["ext"].contains("token")) token = reply["ext"]["token"];
        return reply;
    }

    static std::string status(const json& reply) {
        return reply.contains("ext") ? reply["ext"].value("status", std::string()) : std::string();
    }

    // Handshake, a device of that uuid and its session; the session's user id, or empty.
    std::string signIn(const std::string& uuid) {
        if (!handshake()) return std::string();
        json device = send("/service/device", "POST",
                           {{"device", {{"uuid", uuid}, {"name", ""}, {"system_name", "x"},
                                        {"system_version", "1"}, {"model", "m"}}}});
        if (status(device) != "201") return std::string();
        json session = send("/service/games/" + gameId + "/session", "POST",
                            {{"user", {{"device_id", device["data"]["device"]["id"]}}}});
        if (status(session) != "200" && status(session) != "201") return std::string();
        userId = session["data"]["user"].value("id", "");
        return userId;
    }

    // A client of a started test service.
    static RawClient of(const ruvu::service::Emulator& service, const ruvu::service::EmulatorConfig& config) {
        RawClient c;
        c.endpoint = service.endpoint();
        c.caFile = certDir() + "/ca.pem";
        c.basicUser = config.basicUser;
        c.basicPassword = config.basicPassword;
        c.bodyKey = config.bodyKey;
        c.gameId = config.gameId;
        c.gameSecret = config.gameSecret;
        return c;
    }
};

} // namespace rawclient
