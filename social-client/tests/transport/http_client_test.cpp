// The HTTP client on its I/O thread against a local HTTPS server: whole replies with and without a
// Content-Length, empty bodies, failures, aborts at every point, stalls, the header lines on the
// wire and certificate checks. Every delegate call must happen on the test's (main) thread.
#include "pal_http.h"
#include "ruvu_service/https_server.h"
#include "test_support.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ruvu::service::HttpReply;
using ruvu::service::HttpRequest;
using ruvu::service::HttpsServer;

namespace {

struct Event {
    enum Kind { Failed, Status, Body, Finished } kind;
    int value = 0;       // error or response code
    size_t length = 0;
    bool isLast = false;
    bool onMainThread = false;
};

struct Recorder {
    std::vector<Event> events;
    std::string body;
    std::thread::id mainThread = std::this_thread::get_id();
    bool stopAtStatus = false;
    std::function<void()> onBody;

    bool finished() const { return !events.empty() && events.back().kind == Event::Finished; }
    int count(Event::Kind kind) const {
        int n = 0;
        for (auto& e : events) n += e.kind == kind;
        return n;
    }
    int lastCount() const {
        int n = 0;
        for (auto& e : events) n += e.kind == Event::Body && e.isLast;
        return n;
    }
};

// Waits until done() holds; false when it still does not after a time no loaded machine reaches.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Recorder* self(void* context) { return static_cast<Recorder*>(context); }
bool onMain(Recorder* r) { return std::this_thread::get_id() == r->mainThread; }

const PAL_HttpClientDelegate kDelegate = {
    [](void* c, PAL_HttpRequest*, PAL_Error_t error) {
        self(c)->events.push_back({Event::Failed, error, 0, false, onMain(self(c))});
    },
    [](void* c, PAL_HttpRequest*, int code) -> SC_Bool {
        self(c)->events.push_back({Event::Status, code, 0, false, onMain(self(c))});
        return self(c)->stopAtStatus ? 0 : 1;
    },
    [](void* c, PAL_HttpRequest*, const uint8_t* bytes, size_t length, SC_Bool isLast) -> SC_Bool {
        self(c)->events.push_back({Event::Body, 0, length, isLast != 0, onMain(self(c))});
        self(c)->body.append(reinterpret_cast<const char*>(bytes), length);
        if (self(c)->onBody) self(c)->onBody();
        return 1;
    },
    [](void* c, PAL_HttpRequest*) { self(c)->events.push_back({Event::Finished, 0, 0, false, onMain(self(c))}); },
};

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }

    void SetUp() override {
        ASSERT_EQ(PAL_DispatchQueue_New(&context.mainQueue), PAL_OK);
        client = PAL_HttpClient_New(&context, &kDelegate, &recorder);
        ASSERT_NE(client, nullptr);
        ASSERT_EQ(PAL_HttpClient_SetCAFile(client, (sctest::certDir() + "/ca.pem").c_str()), 0);
    }

    void TearDown() override {
        PAL_HttpClient_Free(client);
        server.stop();
        // Items of aborted transfers may still wait; running them frees them.
        while (PAL_DispatchQueue_Poll(context.mainQueue) > 0) PAL_DispatchQueue_Process(context.mainQueue);
        PAL_DispatchQueue_Free(context.mainQueue);
    }

    void serve(HttpsServer::Handler handler, const std::string& cert = "server") {
        ASSERT_TRUE(server.start(sctest::certDir() + "/" + cert + ".pem", sctest::certDir() + "/" + cert + ".key", 0,
                                 [this, handler](const HttpRequest& request) {
                                     {
                                         std::lock_guard<std::mutex> lock(mutex);
                                         received.push_back(request);
                                     }
                                     HttpReply reply = handler(request);
                                     served++;
                                     return reply;
                                 }))
            << server.error();
    }

    std::string url(const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(server.port()) + "/bayeux";
    }

    void submit(const std::string& body = "hello", const std::string& address = "") {
        PAL_HttpRequest* request = PAL_HttpRequest_CreatePostRequest(address.empty() ? url().c_str() : address.c_str(),
                                                                     body.data(), body.size());
        ASSERT_NE(request, nullptr);
        ASSERT_EQ(PAL_HttpClient_SubmitRequest(client, request), 0);
    }

    bool pumpToFinish(int ms = 30000) {
        return sctest::pumpUntil(context.mainQueue, [&] { return recorder.finished(); }, ms);
    }

    void expectAllOnMainThread() {
        for (auto& e : recorder.events) EXPECT_TRUE(e.onMainThread);
    }

    PAL_Context context{};
    PAL_HttpClient* client = nullptr;
    Recorder recorder;
    HttpsServer server;
    std::mutex mutex;
    std::vector<HttpRequest> received;
    std::atomic<int> served{0};
};

std::string bigBody() {
    std::string body(20000, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('A' + i % 23);
    return body;
}

TEST_F(HttpClientTest, LargeReplyArrivesWholeWithOneLastPiece) {
    const std::string body = bigBody();
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "Content-Length");
        server.stop();
        serve([&](const HttpRequest&) {
            HttpReply reply;
            reply.body = body;
            if (chunked) reply.chunks = {7000, 1, 6999, 3000};
            return reply;
        });
        recorder = Recorder();
        submit();
        ASSERT_TRUE(pumpToFinish());
        EXPECT_EQ(recorder.body, body);
        EXPECT_EQ(recorder.count(Event::Status), 1);
        EXPECT_EQ(recorder.events.front().kind, Event::Status);
        EXPECT_EQ(recorder.events.front().value, 200);
        EXPECT_EQ(recorder.lastCount(), 1);
        ASSERT_GE(recorder.events.size(), 3u);
        EXPECT_TRUE(recorder.events[recorder.events.size() - 2].isLast); // the last body call
        EXPECT_EQ(recorder.count(Event::Failed), 0);
        expectAllOnMainThread();
    }
}

TEST_F(HttpClientTest, EmptyBodyStillReportsItsStatus) {
    int status = 0;
    serve([&](const HttpRequest&) {
        HttpReply reply;
        reply.status = status;
        return reply;
    });
    for (int code : {200, 500}) {
        status = code;
        recorder = Recorder();
        submit();
        ASSERT_TRUE(pumpToFinish());
        ASSERT_EQ(recorder.events.size(), 2u) << code;
        EXPECT_EQ(recorder.events[0].kind, Event::Status);
        EXPECT_EQ(recorder.events[0].value, code);
        EXPECT_EQ(recorder.events[1].kind, Event::Finished);
        expectAllOnMainThread();
    }
}

TEST_F(HttpClientTest, StatusAnsweredWithStopDropsTheBody) {
    serve([&](const HttpRequest&) {
        HttpReply reply;
        reply.status = 500;
        reply.body = bigBody();
        reply.chunks = {100, 100, 100};
        return reply;
    });
    recorder.stopAtStatus = true;
    submit();
    ASSERT_TRUE(pumpToFinish());
    EXPECT_EQ(recorder.count(Event::Status), 1);
    EXPECT_EQ(recorder.count(Event::Body), 0);
    // The transfer ended on purpose: that is no failure to report.
    EXPECT_EQ(recorder.count(Event::Failed), 0);
}

TEST_F(HttpClientTest, RefusedConnectionFailsCleanly) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd); // nothing listens there now
    submit("x", "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/bayeux");
    ASSERT_TRUE(pumpToFinish());
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].kind, Event::Failed);
    EXPECT_EQ(recorder.events[0].value, PAL_HTTP_IO_ERROR);
    EXPECT_EQ(recorder.events[1].kind, Event::Finished);
    expectAllOnMainThread();
}

TEST_F(HttpClientTest, CertificateOfAnotherAuthorityOrHostFails) {
    for (const char* cert : {"other-ca-server", "wrong-host"}) {
        SCOPED_TRACE(cert);
        server.stop();
        serve([](const HttpRequest&) { return HttpReply(); }, cert);
        recorder = Recorder();
        submit();
        ASSERT_TRUE(pumpToFinish());
        ASSERT_EQ(recorder.events.size(), 2u);
        EXPECT_EQ(recorder.events[0].kind, Event::Failed);
        EXPECT_EQ(recorder.events[0].value, PAL_HTTP_IO_ERROR);
        EXPECT_EQ(served.load(), 0);
    }
    // The good certificate, through the host name, works.
    server.stop();
    serve([](const HttpRequest&) { return HttpReply(); });
    recorder = Recorder();
    submit("x", url("localhost"));
    ASSERT_TRUE(pumpToFinish());
    EXPECT_EQ(recorder.count(Event::Failed), 0);
}

TEST_F(HttpClientTest, AbortStopsEveryCallback) {
    serve([&](const HttpRequest&) {
        HttpReply reply;
        reply.body = bigBody();
        reply.chunks = {1000, 1000, 1000, 1000, 1000, 1000};
        reply.pieceGapMs = 40;
        return reply;
    });
    // Before anything came back.
    submit();
    PAL_HttpClient_AbortCurrentRequest(client);
    sctest::pumpFor(context.mainQueue, 400);
    EXPECT_TRUE(recorder.events.empty());

    // In the middle of the body, from inside a body call.
    recorder = Recorder();
    recorder.onBody = [&] { PAL_HttpClient_AbortCurrentRequest(client); };
    submit();
    sctest::pumpUntil(context.mainQueue, [&] { return recorder.count(Event::Body) > 0; });
    sctest::pumpFor(context.mainQueue, 400);
    EXPECT_EQ(recorder.count(Event::Body), 1);
    EXPECT_EQ(recorder.count(Event::Finished), 0);

    // After the whole reply is waiting on the main queue.
    recorder = Recorder();
    int before = served.load();
    submit();
    ASSERT_TRUE(waitFor([&] { return served.load() != before; }));
    // Nothing runs the main queue here, so pieces pile up; wait until some are there and no more
    // come for a while (the reply takes about 250 ms to send).
    ASSERT_TRUE(waitFor([&] { return PAL_DispatchQueue_Poll(context.mainQueue) > 0; }));
    waitFor([&, count = -1]() mutable {
        int now = PAL_DispatchQueue_Poll(context.mainQueue);
        if (now == count) return true;
        count = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return false;
    });
    PAL_HttpClient_AbortCurrentRequest(client);
    sctest::pumpFor(context.mainQueue, 200);
    EXPECT_TRUE(recorder.events.empty());

    // The client still works.
    submit();
    ASSERT_TRUE(pumpToFinish());
    EXPECT_EQ(recorder.lastCount(), 1);
}

TEST_F(HttpClientTest, StalledServerTimesOutAndTheNextTransferCompletes) {
    std::atomic<int> calls{0};
    std::atomic<bool> midBody{false};
    serve([&](const HttpRequest&) {
        HttpReply reply;
        reply.body = "fine";
        if (calls++ % 2 == 0) {
            // Nothing at all, or the head and a few body bytes, then silence.
            reply.body = bigBody();
            if (midBody)
                reply.stallAfterBodyBytes = 100;
            else
                reply.stall = true;
        }
        return reply;
    });
    PAL_HttpClient_SetTimeouts(client, 2000, 1000);
    for (bool inBody : {false, true}) {
        SCOPED_TRACE(inBody ? "stall in the body" : "stall before the reply");
        midBody = inBody;
        recorder = Recorder();
        auto start = std::chrono::steady_clock::now();
        submit();
        ASSERT_TRUE(pumpToFinish(15000));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(recorder.count(Event::Failed), 1);
        EXPECT_EQ(recorder.count(Event::Status), inBody ? 1 : 0);
        EXPECT_EQ(recorder.lastCount(), 0);
        ASSERT_GE(recorder.events.size(), 2u);
        EXPECT_EQ(recorder.events[recorder.events.size() - 2].kind, Event::Failed);
        EXPECT_EQ(recorder.events[recorder.events.size() - 2].value, PAL_HTTP_IO_ERROR);

        recorder = Recorder();
        submit();
        ASSERT_TRUE(pumpToFinish());
        EXPECT_EQ(recorder.body, "fine");
        server.releaseStalls();
    }
}

TEST_F(HttpClientTest, AbortOfAStalledTransferFreesTheThreadAtOnce) {
    std::atomic<int> calls{0};
    serve([&](const HttpRequest&) {
        HttpReply reply;
        if (calls++ == 0) reply.stall = true;
        reply.body = "next";
        return reply;
    });
    submit(); // default time-outs: far longer than this test waits
    ASSERT_TRUE(waitFor([&] { return server.stalledCount() == 1; }));
    PAL_HttpClient_AbortCurrentRequest(client);
    submit();
    ASSERT_TRUE(pumpToFinish(PAL_HTTP_STALL_TIMEOUT_MS / 2));
    EXPECT_EQ(recorder.body, "next");
    EXPECT_EQ(recorder.count(Event::Failed), 0);
}

TEST_F(HttpClientTest, FreeingTheClientDuringAStallDoesNotHang) {
    serve([&](const HttpRequest&) {
        HttpReply reply;
        reply.stall = true;
        return reply;
    });
    submit();
    ASSERT_TRUE(waitFor([&] { return server.stalledCount() == 1; }));
    auto start = std::chrono::steady_clock::now();
    PAL_HttpClient_Free(client);
    client = nullptr;
    // Well under the stall time-out (30 s), which would also end it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(PAL_HTTP_STALL_TIMEOUT_MS / 2));
    sctest::pumpFor(context.mainQueue, 100);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(HttpClientTest, HeaderLinesOnTheWire) {
    serve([](const HttpRequest&) { return HttpReply(); });
    const std::string user = "user0123456789abcdef0123456789ab", password = "pass0123456789abcdef0123456789ab";
    for (bool withUser : {true, false}) {
        ASSERT_EQ(PAL_HttpClient_SetCredentials(client, withUser ? user.c_str() : nullptr, password.c_str()), 0);
        std::string body(37, 'b');
        PAL_HttpRequest* request = PAL_HttpRequest_CreatePostRequest(url().c_str(), body.data(), body.size());
        for (int i : {0, 1, 2, 4, 3}) {
            std::string value = std::string("v") + std::to_string(i);
            ASSERT_EQ(PAL_HttpRequest_SetRequestHeader(request, i, value.c_str()), 0);
        }
        EXPECT_NE(PAL_HttpRequest_SetRequestHeader(request, 3, "bad\r\nInjected: 1"), 0);
        recorder = Recorder();
        ASSERT_EQ(PAL_HttpClient_SubmitRequest(client, request), 0);
        ASSERT_TRUE(pumpToFinish());
        std::vector<std::string> expected = {"Host: 127.0.0.1:" + std::to_string(server.port()),
                                             "Content-Type: v0",
                                             "Accept: v1",
                                             "X-Social-SDK-Version: v2",
                                             "User-Agent: v3",
                                             "X-Social-Test-Client: v4",
                                             "Content-Length: 37"};
        if (withUser)
            expected.push_back("Authorization: Basic dXNlcjAxMjM0NTY3ODlhYmNkZWYwMTIzNDU2Nzg5YWI6cGFzczAxMjM0NTY3ODlhYmNkZWYwMTIzNDU2Nzg5YWI=");
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back().requestLine, "POST /bayeux HTTP/1.1");
        EXPECT_EQ(received.back().headerLines, expected);
        EXPECT_EQ(received.back().body, body);
    }
}

TEST(HttpAuthTest, BasicValueIsSizedFromTheCredentials) {
    char small[16];
    EXPECT_EQ(PAL_HttpAuth_PrepareHeader(small, sizeof small, "user", "a-long-password"), 1);
    char value[64];
    ASSERT_EQ(PAL_HttpAuth_PrepareHeader(value, sizeof value, "Aladdin", "open sesame"), 0);
    EXPECT_STREQ(value, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

} // namespace
