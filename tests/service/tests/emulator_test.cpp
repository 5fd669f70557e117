// The service emulator on its own, driven with plain libcurl: the checks it makes of every POST,
// the handshake, device registration and session, and the scripted faults.
#include "raw_client.h"
#include "ruvu_service/emulator.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using namespace ruvu::service;
using nlohmann::json;

namespace {

using rawclient::certDir;

// Waits until done() holds; false when it still does not after a time no loaded machine reaches.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // The deadline is looked at only after done() has failed, so a condition that already
        // holds succeeds even with a timeout of 0.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sends bytes as they are (over TLS unless tls is false), ends the sending side when endSending
// holds, and returns all the server answered until it closed. A server that does not close within
// 20 s is a failure.
std::string rawExchange(int port, const std::string& bytes, bool tls, bool endSending) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) close(fd);
        ADD_FAILURE() << "no connection";
        return std::string();
    }
    timeval wait{20, 0};
    // The limit applies to each receive, not to the whole exchange. It turns a server that keeps
    // the connection open in silence into an EAGAIN error, which the checks below report.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    char piece[4096];
    if (!tls) {
        // The server may close before it has read everything; without MSG_NOSIGNAL that could end
        // the whole test program with SIGPIPE.
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Only the sending half is closed: the server sees the end of input, and its answer can
        // still be read.
        if (endSending) shutdown(fd, SHUT_WR);
        ssize_t n;
        while ((n = recv(fd, piece, sizeof piece, 0)) > 0) answer.append(piece, static_cast<size_t>(n));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ADD_FAILURE() << "the server did not close";
        close(fd);
        return answer;
    }
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, (certDir() + "/ca.pem").c_str(), nullptr);
    // With peer verification on, SSL_connect fails unless the server's certificate leads back to
    // the test CA loaded above.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_connect(ssl) == 1) {
        // Sends in pieces of at most 16384 bytes, the most one TLS record holds. The 70031-byte
        // head of the malformed input test takes five writes, the last one of 4495 bytes.
        for (size_t sent = 0; sent < bytes.size();) {
            int n = SSL_write(ssl, bytes.data() + sent, static_cast<int>(std::min<size_t>(bytes.size() - sent, 16384)));
            // A server that gives up early makes the write fail. That is no test failure here,
            // because what it answered before closing is still read below.
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        // This closes the TCP side without a TLS close message, so the server meets a bare end of
        // input in the middle of a request.
        if (endSending) shutdown(fd, SHUT_WR);
        int n;
        while ((n = SSL_read(ssl, piece, sizeof piece)) > 0) answer.append(piece, static_cast<size_t>(n));
        // Only a timeout counts as a failure. Other read errors, such as a connection dropped
        // without a TLS close message, simply end the answer.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ADD_FAILURE() << "the server did not close";
    } else {
        ADD_FAILURE() << "no TLS session";
    }
    // SSL_set_fd leaves the socket with the caller, so freeing the session does not close it and
    // close() is still needed.
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    close(fd);
    return answer;
}

// A status of 0 means no response line arrived. The code tells separately whether the transfer
// finished, since a reply can have a status and still be cut off.
struct Answer {
    long status = 0;
    std::string body;
    CURLcode code = CURLE_OK;
};

// Write callback for libcurl, which may hand over a body in several pieces, so each one is
// appended. Returning less than was offered would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Gives each test its own running emulator and plays the client against it. The tests copy
// clientId and token from a handshake reply into the fields; request() then sends them and keeps
// the token up to date. Tests provoke faults by overwriting these fields between requests.
class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = rawclient::testConfig();
        emulator = std::make_unique<Emulator>(config);
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(emulator->start()) << emulator->error();
    }
    // The stop test has already called stop() by the time this runs, so a second call must do no
    // harm.
    void TearDown() override { emulator->stop(); }

    // Makes one HTTPS POST on a fresh handle, so no connection or credentials carry over from one
    // call to the next.
    Answer post(const std::string& body, const std::string& user, const std::string& password) {
        Answer answer;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, emulator->endpoint().c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, (certDir() + "/ca.pem").c_str());
        // libcurl keeps only the pointer, so the body has to outlive the transfer. The explicit
        // size below allows zero bytes inside it.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
        // Some tests run this beside another thread, and libcurl's signal-based timeouts do not
        // suit programs with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        answer.code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_cleanup(curl);
        return answer;
    }

    // Sends one message and returns the reply object (null when the reply is not readable).
    json send(const json& message) {
        // The message travels as the single element of an encrypted JSON array, and the reply must
        // again be an array of exactly one.
        Answer a = post(encryptBody(config.bodyKey, json::array({message}).dump()), config.basicUser, config.basicPassword);
        std::string text;
        if (a.status != 200 || !decryptBody(config.bodyKey, a.body, text)) return json();
        // Parsing without exceptions gives a discarded value for bad JSON, which fails the array
        // check and so ends as null too.
        json reply = json::parse(text, nullptr, false);
        return reply.is_array() && reply.size() == 1 ? reply[0] : json();
    }

    // Leaves clientId and token untouched, so a test that goes on to use request() has to copy
    // both from the reply.
    json handshake() {
        return send({{"channel", "/meta/handshake"},
                     {"supportedConnectionTypes", {"request-response"}},
                     {"version", "1.0"},
                     {"ext", {{"api", {{"version", 3}}}, {"game", {{"version", "1.0"}, {"id", config.gameId}, {"secret", config.gameSecret}}}}}});
    }

    // Sends a message on the current session and takes over the token of the reply, also when the
    // reply is a refusal. The tests for stale tokens depend on this to get going again.
    json request(const std::string& channel, const std::string& method, const json& data) {
        // The id is raised before use, so the first request carries 1.
        json m = {{"id", ++id}, {"clientId", clientId}, {"channel", channel}, {"ext", {{"token", token}, {"method", method}}}};
        if (!data.is_null()) m["data"] = data;
        json reply = send(m);
        // A reply without a token leaves the old one in place.
        if (reply.is_object() && reply["ext"].contains("token")) token = reply["ext"]["token"];
        return reply;
    }

    EmulatorConfig config;
    std::unique_ptr<Emulator> emulator;
    std::string clientId, token;
    // The id sent last. Setting it back to 0 makes the next message carry 1, a falling id once
    // others have gone before.
    int id = 0;
};

TEST_F(EmulatorTest, RefusesWrongCredentialsAndUnreadableBodies) {
    std::string body = encryptBody(config.bodyKey, "[{}]");
    EXPECT_EQ(post(body, config.basicUser, "wrong").status, 401);
    EXPECT_EQ(post("not encrypted", config.basicUser, config.basicPassword).status, 400);
    // This body decrypts and is valid JSON, so the 400 is for its elements, which are numbers
    // instead of objects.
    EXPECT_EQ(post(encryptBody(config.bodyKey, "[1,2]"), config.basicUser, config.basicPassword).status, 400);
    auto recorded = emulator->requests();
    // Refused posts are recorded as well, in the order they came.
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
    // The handshake's status is a number, while the replies of the service channels carry theirs
    // as a string such as "404". Comparing with the wrong type would fail.
    EXPECT_EQ(hs["ext"]["status"], 200);

    // Nothing is registered yet, so the lookup gives 404. After the POST the same lookup has to
    // find the device under the id that POST returned.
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
    // The two 404 answers above are ordinary replies and do not count as protocol violations.
    EXPECT_TRUE(emulator->violations().empty());
}

// Provokes three violations one after another and expects exactly one record for each.
TEST_F(EmulatorTest, FlagsStaleTokensFallingIdsAndUnknownClients) {
    json hs = handshake();
    clientId = hs["clientId"];
    token = hs["ext"]["token"];
    std::string stale = token; // two replies old
    request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}});
    request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}});
    // The handshake's token has been followed by those of two replies, so it is neither the newest
    // nor the one before, and the message gets 401.
    token = stale;
    EXPECT_EQ(request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}})["ext"]["status"], "401");
    // Ids 1 to 3 have been used, so the next message falls back to 1. Its token is good again,
    // since request() took the one from the refusal, and the id is the only thing wrong.
    id = 0;
    request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}});
    clientId = "nobody";
    EXPECT_EQ(request("/service/device", "GET", {{"uuid", "U"}})["ext"]["status"], "402");
    EXPECT_EQ(emulator->violations().size(), 3u);
}

// A client that cancelled a request after its message went out never saw the reply's token.
TEST_F(EmulatorTest, TakesTheTokenOfTheMessageBeforeOnceInARow) {
    json hs = handshake();
    clientId = hs["clientId"];
    token = hs["ext"]["token"];
    request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}});
    // Call the handshake's token A and those of the next two replies B and C. B is held here and
    // sent again after C was given out, as a client that missed the second reply would do.
    const std::string held = token;
    request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}}); // its reply is not read
    token = held;
    // 404 is the good outcome: the token was accepted and the lookup ran, but no device U is
    // registered. A refused token gives 401.
    EXPECT_EQ(request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}})["ext"]["status"], "404");
    EXPECT_TRUE(emulator->violations().empty());
    token = held; // the same token a second time in a row
    EXPECT_EQ(request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}})["ext"]["status"], "401");
    EXPECT_EQ(emulator->violations().size(), 1u);
    // The refused message's reply carries the newest token, and with it the client goes on.
    EXPECT_EQ(request("/service/device", "GET", {{"uuid", "U"}, {"system", "S"}})["ext"]["status"], "404");
    EXPECT_EQ(emulator->violations().size(), 1u);
}

TEST_F(EmulatorTest, RejectsHandshakeOfAnotherGame) {
    // The emulator was started in SetUp with the earlier secret, so this handshake names the right
    // game with the wrong secret.
    config.gameSecret = "other";
    json hs = handshake();
    EXPECT_EQ(hs["successful"], false);
    // The error is a text that starts with its code, so only the first three characters are
    // compared.
    EXPECT_EQ(hs["error"].get<std::string>().substr(0, 3), "403");
}

// Each script is used up by one reply. The steps depend on that: the padding step expects status
// 200 although the 500 script before it names the same channel.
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
    // send() gives null for any status but 200, so the recorded request is checked as well to show
    // that the 500 was the cause.
    EXPECT_TRUE(handshake().is_null());
    EXPECT_EQ(emulator->requests().back().httpStatus, 500);

    Script padding;
    padding.badPadding = true;
    emulator->addScript(padding);
    // Posted directly because send() would give null both for a bad status and for a body that
    // cannot be decrypted. Here the status must be 200 and only the decryption fail.
    Answer a = post(encryptBody(config.bodyKey, json::array({{{"channel", "/meta/handshake"}}}).dump()), config.basicUser,
                    config.basicPassword);
    std::string text;
    EXPECT_EQ(a.status, 200);
    EXPECT_FALSE(decryptBody(config.bodyKey, a.body, text));

    Script cut;
    cut.closeAfterBodyBytes = 10;
    emulator->addScript(cut);
    Answer b = post(encryptBody(config.bodyKey, "[{\"channel\":\"/meta/handshake\"}]"), config.basicUser, config.basicPassword);
    // The status may have arrived before the cut, so the transfer's code is what shows the broken
    // body.
    EXPECT_NE(b.code, CURLE_OK);
}

TEST_F(EmulatorTest, StallHoldsTheReplyUntilReleased) {
    Script stall;
    stall.stall = true;
    emulator->addScript(stall);
    // The post below blocks while its reply is held, so the release has to come from another
    // thread. It waits until the reply is really stalled, and releases even when that wait fails.
    std::thread releaser([&] {
        EXPECT_TRUE(waitFor([&] { return emulator->stalledCount() == 1; }));
        emulator->releaseStalls();
    });
    Answer a = post(encryptBody(config.bodyKey, "[{}]"), config.basicUser, config.basicPassword);
    releaser.join();
    EXPECT_NE(a.code, CURLE_OK); // the stalled reply ends with the connection closed
    EXPECT_TRUE(handshake().is_object());
}

TEST_F(EmulatorTest, MalformedInputNeitherCrashesNorStopsTheServer) {
    struct Case {
        const char* name;
        std::string bytes;
        bool tls;
        bool endSending;         // false: the server must close on its own
        std::string answerStart; // "" = closed without an answer
    } cases[] = {
        {"not TLS", "POST /bayeux HTTP/1.1\r\n\r\n", false, false, ""},
        {"no request line", "GARBAGE\r\n\r\n", true, false, ""},
        {"head without an end", "POST /bayeux HTTP/1.1\r\nX-Long: " + std::string(70000, 'a'), true, false, ""},
        {"length too large", "POST /bayeux HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", true, false, "HTTP/1.1 413 "},
        {"negative length", "POST /bayeux HTTP/1.1\r\nContent-Length: -1\r\n\r\n", true, false, "HTTP/1.1 413 "},
        {"length not a number", "POST /bayeux HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", true, false, "HTTP/1.1 413 "},
        {"body shorter than its length", "POST /bayeux HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc", true, true, ""},
        {"other path", "GET /other HTTP/1.1\r\nConnection: close\r\n\r\n", true, false, "HTTP/1.1 404 "},
    };
    // All cases go to the same emulator in turn, so each one also shows that the input before it
    // did not stop the server.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = rawExchange(emulator->port(), c.bytes, c.tls, c.endSending);
        // An empty answerStart demands that nothing at all came back; otherwise only the start of
        // the answer is compared.
        if (c.answerStart.empty())
            EXPECT_EQ(answer, "");
        else
            EXPECT_EQ(answer.substr(0, c.answerStart.size()), c.answerStart);
    }
    // A message of the right shape whose fields have the wrong types.
    for (const char* text : {"[{\"channel\":5}]", "[{\"channel\":\"/service/device\",\"clientId\":[],\"ext\":7}]"}) {
        SCOPED_TRACE(text);
        // These bodies decrypt and parse, so the 400 comes from the types of their fields.
        EXPECT_EQ(post(encryptBody(config.bodyKey, text), config.basicUser, config.basicPassword).status, 400);
    }
    json hs = handshake();
    ASSERT_TRUE(hs.is_object());
    EXPECT_EQ(hs["successful"], true);
}

TEST_F(EmulatorTest, StopEndsIdleHalfSentAndStalledConnections) {
    // Two connections that keep still: one after a half-sent head, one with nothing sent at all.
    struct Held {
        int fd = -1;
        SSL_CTX* ctx = nullptr;
        SSL* ssl = nullptr;
        // Also runs when an assertion leaves the test early. On the normal path it runs after
        // stop(), so the server cannot count on these clients hanging up first.
        ~Held() {
            if (ssl) SSL_free(ssl);
            if (ctx) SSL_CTX_free(ctx);
            if (fd >= 0) close(fd);
        }
    } held[2];
    for (Held& h : held) {
        h.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(emulator->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(h.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        h.ctx = SSL_CTX_new(TLS_client_method());
        h.ssl = SSL_new(h.ctx);
        SSL_set_fd(h.ssl, h.fd);
        // A finished TLS handshake shows that the server has taken the connection and is now
        // waiting for a request.
        ASSERT_EQ(SSL_connect(h.ssl), 1);
    }
    const char half[] = "POST /bayeux HTTP/1.1\r\nContent-Le";
    // The terminating zero is left out, so the head breaks off in the middle of a header name.
    ASSERT_GT(SSL_write(held[0].ssl, half, sizeof half - 1), 0);
    // And a reply held back by a stall.
    Script stall;
    stall.stall = true;
    emulator->addScript(stall);
    std::thread stalled([&] { post(encryptBody(config.bodyKey, "[{}]"), config.basicUser, config.basicPassword); });
    // stop() must not be called before the reply is really held, or the stalled case would not be
    // tested.
    ASSERT_TRUE(waitFor([&] { return emulator->stalledCount() == 1; }));

    auto start = std::chrono::steady_clock::now();
    emulator->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)); // a missed connection hangs for good
    // Joined only after stop(), which is what ends the held reply. Joining earlier would wait for
    // the post's own 20 s timeout.
    stalled.join();
}

} // namespace
