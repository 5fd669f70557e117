// The client end to end against the local service emulator: creation from the settings file, the
// handshake, device registration and session, one request through a controller, the wire as the
// emulator saw it, the queue's rules, and a scripted failure at each step reaching the callback
// with its result code. A platform event loop on the test's thread runs the library's work.
#include "bps.h"
#include "pal_dialog.h"
#include "pal_http.h"
#include "sc_client.h"
#include "sc_game.h"
#include "sc_money.h"
#include "sc_server.h"
#include "sc_activity.h"
#include "sc_session.h"
#include "sc_social_credentials.h"
#include "sc_user.h"
#include "test_support.h"
#include "event_loop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ruvu::service::Emulator;
using ruvu::service::EmulatorConfig;
using ruvu::service::FamilyCall;
using ruvu::service::FamilyResult;
using ruvu::service::Script;
using nlohmann::json;

namespace {

// ---- A request family for the tests: POST "/service/test/echo" {"text"} -> {"echo"} --------------

struct EchoRequest {
    SC_Request base;
    SC_Session* session;
    std::string text;
    std::string echo;
};

EchoRequest* echoRequest(void* r) { return static_cast<EchoRequest*>(r); }

void echoDestroy(EchoRequest* r) {
    SC_Session_Release(r->session);
    r->text.~basic_string();
    r->echo.~basic_string();
    SC_Request_ImplDestroy(&r->base);
}

const SC_JSONField kEchoFields[] = {
    {"echo", 0, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING,
     static_cast<SC_JSONValueHandler_t>([](void* target, int, const void* value) -> SC_Error_t {
         echoRequest(target)->echo = static_cast<const char*>(value);
         return SC_OK;
     })},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

const SC_Request_vmt kEchoVmt = {
    {SC_DESTROY_ENTRY(echoDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl,
    SC_Request_StartParsingResponseImpl,
    [](SC_Request*) { return static_cast<int>(SC_REQUEST_METHOD_POST); },
    [](SC_Request*, SC_String** out) { return SC_String_New(out, "/service/test/echo"); },
    [](SC_Request* r, SC_JSONBuilder* b) {
        SC_Error_t rc = SC_JSONBuilder_StartObject(b);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "text", echoRequest(r)->text.c_str());
        return rc == SC_OK ? SC_JSONBuilder_CloseObject(b) : rc;
    },
    [](SC_Request* r, SC_JSONParser* parser) {
        SC_JSONObjectBinding* binding = nullptr;
        return SC_JSONObjectBinding_New(&binding, r, parser, kEchoFields, SC_JSON_BINDING_DELETE_ON_POP);
    },
    [](SC_Request* r) { return r->extStatus == 200 ? SC_OK : SC_UNEXPECTED_STATUS; },
};
SC_TypeInfo kEchoTypeInfo = {"SC_TestEchoRequest", nullptr, nullptr};

// The controller the game would hold for this family.
struct EchoController {
    SC_RequestController base;
    std::string result;
};

void echoControllerDestroy(EchoController* c) {
    c->result.~basic_string();
    SC_RequestController_ImplDestroy(&c->base);
}
const SC_Object_vmt kEchoControllerVmt = {SC_DESTROY_ENTRY(echoControllerDestroy),
                                          SC_DESCRIBE_ENTRY(SC_RequestController_Describe)};
SC_TypeInfo kEchoControllerTypeInfo = {"SC_TestEchoController", nullptr, nullptr};

EchoController* newEchoController(SC_Session* session, SC_CompletionCallback_t callback, void* cookie) {
    auto* c = static_cast<EchoController*>(SC_Object_Alloc(sizeof(EchoController)));
    SC_Object_Initialize(c);
    SC_Object_SetType(c, &kEchoControllerVmt, &kEchoControllerTypeInfo);
    SC_RequestController_Initialize(&c->base, session, callback, cookie);
    new (&c->result) std::string();
    SC_Object_CreationHook(c);
    return c;
}

void echoCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<EchoController*>(context);
    SC_Request* request = c->base.request;
    if (status == SC_OK && request) c->result = echoRequest(request)->echo;
    SC_Object_Retain(c);
    SC_RequestController_ReleaseRequest(&c->base);
    SC_RequestController_InvokeCallback(&c->base, status);
    SC_Object_Release(c);
}

SC_Error_t echo(EchoController* c, const std::string& text) {
    c->result.clear();
    auto* r = static_cast<EchoRequest*>(SC_Object_Alloc(sizeof(EchoRequest)));
    SC_Object_Initialize(r);
    SC_Object_SetType(r, &kEchoVmt.object, &kEchoTypeInfo);
    SC_Request_Initialize(&r->base, echoCompleted, c, SC_REQUEST_FLAG_HAS_DATA);
    r->session = SC_Session_Retain(c->base.session);
    new (&r->text) std::string(text);
    new (&r->echo) std::string();
    SC_Object_CreationHook(r);
    SC_Error_t rc = SC_RequestController_StartRequest(&c->base, &r->base);
    SC_Request_Release(&r->base);
    return rc;
}

// ---- Fixture -------------------------------------------------------------------------------------

struct Completion {
    std::vector<SC_Error_t> statuses;
    bool onMainThread = true;
    std::thread::id mainThread = std::this_thread::get_id();
};

void onComplete(void* cookie, SC_Error_t status) {
    auto* c = static_cast<Completion*>(cookie);
    c->statuses.push_back(status);
    if (std::this_thread::get_id() != c->mainThread) c->onMainThread = false;
}

const char* kGameId = "7d3c1e2a-0b4f-4c55-9a61-2f6e8d9b0c13";
const char* kGameSecret = "c2VjcmV0LWdhbWUtc2VjcmV0LXRoYXQtaXMtZmlmdHktc2l4LWNoYXJz";

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = sctest::makeDeviceFolder("/tmp/sc-client-e2e-XXXXXX", "PIN1", "SERIAL1");
        sctest::setEmulatorConfig(config, "u1234567890abcdefghijklmnopqrstu", "p1234567890abcdefghijklmnopqrstu",
                                  "K3yK3yK3yK3yK3y9", kGameId, kGameSecret);
        startEmulator();
        writeSettings();
        ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    }

    void TearDown() override {
        releaseAll();
        if (emulator) emulator->stop();
        bps_shutdown();
        sctest::removeDeviceFolder(dir);
    }

    void releaseAll() {
        if (client) runFor(20); // let work that is already on its way finish first
        for (EchoController* c : controllers) SC_Object_Release(c);
        controllers.clear();
        if (client) {
            SC_Client_Release(client);
            client = nullptr;
        }
    }

    void startEmulator() {
        emulator = std::make_unique<Emulator>(config);
        ASSERT_TRUE(emulator->start()) << emulator->error();
        emulator->addFamily("/service/test/echo", {"POST"}, [](FamilyCall& call) -> FamilyResult {
            if (call.client.userId.empty()) return {"401", ruvu::service::errorData(401, "no session")};
            return {"200", json{{"echo", call.data.value("text", "")}}};
        });
    }

    void writeSettings(const std::string& extra = "", const std::string& endpoint = "",
                       const std::string& ca = "ca.pem") {
        sctest::writeServiceSettings(dir, endpoint.empty() ? emulator->endpoint() : endpoint, config, ca, extra);
    }

    SC_Error_t createClient(bool testing = true, const char* version = "1.0") {
        SC_InitData_InitWithSizeAndVersion(&init, sizeof init, 256);
        init.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
        return testing ? SC_Client_NewForTesting(&client, &init, kGameId, kGameSecret, version, "DBB", "en")
                       : SC_Client_New(&client, &init, kGameId, kGameSecret, version, "DBB", "en");
    }

    EchoController* controller() {
        controllers.push_back(newEchoController(SC_Client_GetSession(client), onComplete, &completion));
        return controllers.back();
    }

    // A client whose first operation (handshake, device and session included) is done, and the
    // controller that made it; the next echo is scripted with shape.
    EchoController* signedIn(const std::function<void(Script&)>& shape) {
        if (!client) EXPECT_EQ(createClient(), SC_OK);
        EchoController* c = controller();
        size_t before = completion.statuses.size();
        EXPECT_EQ(echo(c, "warm up"), SC_OK);
        EXPECT_TRUE(callbacks(before + 1));
        Script script;
        script.channel = "/service/test/echo";
        shape(script);
        emulator->addScript(script);
        return c;
    }

    // The platform event loop of a main thread.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
        return sctest::runEventLoopUntil(&init, done, timeoutMs);
    }
    void runFor(int ms) { runUntil([] { return false; }, ms); }

    bool callbacks(size_t n) {
        return runUntil([&] { return completion.statuses.size() >= n; });
    }

    std::vector<std::string> channels() {
        std::vector<std::string> out;
        for (auto& r : emulator->requests()) out.push_back(r.channel + (r.method.empty() ? "" : " " + r.method));
        return out;
    }

    std::string dir;
    EmulatorConfig config;
    std::unique_ptr<Emulator> emulator;
    SC_InitData init{};
    SC_Client* client = nullptr;
    std::vector<EchoController*> controllers;
    Completion completion;
};

const std::string kSession = std::string("/service/games/") + kGameId + "/session POST";

TEST_F(ClientTest, FirstOperationRegistersTheDeviceAndLogsIn) {
    ASSERT_EQ(createClient(), SC_OK);
    EchoController* c = controller();
    ASSERT_EQ(echo(c, "hello \"golf\""), SC_OK);
    ASSERT_TRUE(callbacks(1));
    runFor(50);
    EXPECT_EQ(completion.statuses, std::vector<SC_Error_t>{SC_OK});
    EXPECT_TRUE(completion.onMainThread);
    EXPECT_EQ(c->result, "hello \"golf\"");
    EXPECT_EQ(channels(), (std::vector<std::string>{"/meta/handshake", "/service/device GET", "/service/device POST",
                                                    kSession, "/service/test/echo POST"}));
    EXPECT_TRUE(emulator->violations().empty()) << emulator->violations().front();

    SC_Session* session = SC_Client_GetSession(client);
    EXPECT_EQ(SC_Session_GetState(session), SC_SESSION_AUTHENTICATED);
    EXPECT_EQ(SC_Device_GetState(SC_Session_GetDevice(session)), SC_DEVICE_REGISTERED);
    EXPECT_EQ(SC_Money_GetAmount(SC_Session_GetBalance(session)), 1000);
    SC_MoneyList* stakes = SC_Session_GetChallangeStakes(session);
    ASSERT_NE(stakes, nullptr);
    EXPECT_EQ(SC_Session_GetChallengeStakes(session), stakes);
    ASSERT_EQ(SC_MoneyList_GetCount(stakes), 6u);
    EXPECT_EQ(SC_Money_GetAmount(SC_MoneyList_GetMoney(stakes, 0)), 100);
    EXPECT_EQ(SC_Money_GetAmount(SC_MoneyList_GetMoney(stakes, 5)), 5000);
    EXPECT_STREQ(SC_String_GetData(SC_Money_GetCurrency(SC_MoneyList_GetMoney(stakes, 5))), "DBB");

    // A second operation goes out alone.
    emulator->clearRequests();
    ASSERT_EQ(echo(c, "again"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(channels(), std::vector<std::string>{"/service/test/echo POST"});
}

TEST_F(ClientTest, MessagesOnTheWire) {
    ASSERT_EQ(createClient(), SC_OK);
    ASSERT_EQ(echo(controller(), "x"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    auto recorded = emulator->requests();
    ASSERT_EQ(recorded.size(), 5u);
    utsname name{};
    uname(&name);
    for (auto& r : recorded) {
        EXPECT_EQ(r.requestLine, "POST /bayeux HTTP/1.1");
        std::vector<std::string> expected = {
            "Host: 127.0.0.1:" + std::to_string(emulator->port()),
            "Content-Type: x-application/sjson",
            "Accept: x-application/sjson",
            "X-Social-SDK-Version: SC-120123",
            std::string("User-Agent: Unknown/1.0  TestOS/1.2.3 (") + name.machine + ") SC-TabletOS/SC-120123",
            "X-Social-Test-Client: SC-120123",
            "Content-Length: " + std::to_string(r.body.size()),
            "Authorization: Basic dTEyMzQ1Njc4OTBhYmNkZWZnaGlqa2xtbm9wcXJzdHU6cDEyMzQ1Njc4OTBhYmNkZWZnaGlqa2xtbm9wcXJzdHU=",
        };
        EXPECT_EQ(r.headerLines, expected);
        EXPECT_EQ(r.body.size(), (r.plaintext.size() / 16 + 1) * 16);
    }
    EXPECT_EQ(recorded[0].plaintext,
              std::string("[{\"channel\":\"/meta/handshake\",\"supportedConnectionTypes\":[\"request-response\"],"
                          "\"version\":\"1.0\",\"ext\":{\"api\":{\"version\":3},\"game\":{\"version\":\"1.0\",\"id\":\"") +
                  kGameId + "\",\"secret\":\"" + kGameSecret + "\"}}}]");
    // Device id of PIN1 + SERIAL1: Base64(SHA-1("PIN1SERIAL1")).
    const json& verify = recorded[1].message;
    std::string expectedVerify = "[{\"id\":1,\"clientId\":\"" + verify["clientId"].get<std::string>() +
                                 "\",\"channel\":\"/service/device\",\"ext\":{\"token\":\"" +
                                 verify["ext"]["token"].get<std::string>() +
                                 "\",\"method\":\"GET\"},\"data\":{\"uuid\":\"eF1DbMY+ckCuYVraNZjnqJ+i5vY=\",\"system\":\"TestOS\"}}]";
    EXPECT_EQ(recorded[1].plaintext, expectedVerify);
    EXPECT_EQ(recorded[2].message["data"]["device"],
              json({{"uuid", "eF1DbMY+ckCuYVraNZjnqJ+i5vY="}, {"name", ""}, {"system_name", "TestOS"},
                    {"system_version", "1.2.3"}, {"model", name.machine}}));
    EXPECT_NE(recorded[2].plaintext.find("\"data\":{\"device\":{\"uuid\""), std::string::npos); // key order
    std::string deviceId = recorded[3].message["data"]["user"]["device_id"];
    EXPECT_FALSE(deviceId.empty());
    for (size_t i = 1; i < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i].message["id"], static_cast<int>(i));
        EXPECT_EQ(recorded[i].message["clientId"], recorded[1].message["clientId"]);
    }
    EXPECT_TRUE(emulator->violations().empty()); // every message carried the newest token
}

TEST_F(ClientTest, GameClientSendsNoTestHeader) {
    ASSERT_EQ(createClient(false), SC_OK);
    ASSERT_EQ(echo(controller(), "x"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    for (auto& r : emulator->requests())
        for (auto& line : r.headerLines) {
            EXPECT_EQ(line.find("X-Social-Test-Client"), std::string::npos);
        }
}

TEST_F(ClientTest, KnownDeviceIsNotCreatedAgain) {
    ASSERT_EQ(createClient(), SC_OK);
    EchoController* c = controller();
    ASSERT_EQ(echo(c, "one"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    releaseAll();
    emulator->clearRequests();
    // A new client on the same device: verification finds it.
    ASSERT_EQ(createClient(), SC_OK);
    ASSERT_EQ(echo(controller(), "two"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(channels(), (std::vector<std::string>{"/meta/handshake", "/service/device GET", kSession,
                                                    "/service/test/echo POST"}));
}

struct FailureCase {
    const char* name;
    const char* channel;
    const char* method;
    std::function<void(Script&)> shape;
    SC_Error_t expected;
    size_t sent; // messages on the wire for the failed operation
};

TEST_F(ClientTest, ScriptedFailureAtEachStepReachesTheCallback) {
    auto edit = [](std::function<void(json&)> f) { return [f](Script& s) { s.edit = [f](json& a) { f(a[0]); }; }; };
    const std::vector<FailureCase> cases = {
        {"handshake HTTP 500", "/meta/handshake", "", [](Script& s) { s.httpStatus = 500; }, SC_HTTP_ERROR, 1},
        {"handshake unsuccessful", "/meta/handshake", "", edit([](json& m) { m["successful"] = false; }), SC_HANDSHAKE_FAILED, 1},
        {"handshake without token", "/meta/handshake", "", edit([](json& m) { m["ext"].erase("token"); }), SC_HANDSHAKE_FAILED, 1},
        {"handshake error 111", "/meta/handshake", "", edit([](json& m) { m["error"] = "111::busy"; }), SC_HANDSHAKE_ERROR_111, 1},
        {"handshake error 402", "/meta/handshake", "", edit([](json& m) { m["error"] = "402::gone"; }), SC_UNEXPECTED_STATUS, 1},
        {"handshake error of two digits", "/meta/handshake", "", edit([](json& m) { m["error"] = "40"; }), SC_UNEXPECTED_STATUS, 1},
        {"handshake token too long", "/meta/handshake", "", edit([](json& m) { m["ext"]["token"] = std::string(301, 't'); }), SC_INVALID_RESPONSE, 1},
        {"verify status 500", "/service/device", "GET", [](Script& s) { s.extStatus = "500"; }, SC_UNEXPECTED_STATUS, 2},
        {"verify bad padding", "/service/device", "GET", [](Script& s) { s.badPadding = true; }, SC_INVALID_RESPONSE, 2},
        {"verify empty body", "/service/device", "GET", [](Script& s) { s.emptyBody = true; }, SC_INVALID_RESPONSE, 2},
        {"verify without token", "/service/device", "GET", [](Script& s) { s.dropToken = true; }, SC_INVALID_RESPONSE, 2},
        {"verify token too long", "/service/device", "GET", edit([](json& m) { m["ext"]["token"] = std::string(301, 't'); }), SC_INVALID_RESPONSE, 2},
        {"verify status as a number", "/service/device", "GET", edit([](json& m) { m["ext"]["status"] = 404; }), SC_INVALID_RESPONSE, 2},
        {"verify closed mid-body", "/service/device", "GET", [](Script& s) { s.closeAfterBodyBytes = 20; }, SC_HTTP_ERROR, 2},
        {"verify two objects", "/service/device", "GET", [](Script& s) { s.edit = [](json& a) { a.push_back(a[0]); }; }, SC_INVALID_RESPONSE, 2},
        {"verify HTTP 500 with empty body", "/service/device", "GET", [](Script& s) { s.httpStatus = 500; s.emptyBody = true; }, SC_HTTP_ERROR, 2},
        {"create status 500", "/service/device", "POST", [](Script& s) { s.extStatus = "500"; }, SC_UNEXPECTED_STATUS, 3},
        {"create without device", "/service/device", "POST", edit([](json& m) { m["data"] = json::object(); }), SC_INVALID_RESPONSE, 3},
        {"session status 403", "/service/games/.*", "POST", [](Script& s) { s.extStatus = "403"; }, SC_UNEXPECTED_STATUS, 4},
        {"session chunked and cut", "/service/games/.*", "POST", [](Script& s) { s.chunks = {10, 10}; s.closeAfterBodyBytes = 25; }, SC_HTTP_ERROR, 4},
        {"echo HTTP 503", "/service/test/echo", "POST", [](Script& s) { s.httpStatus = 503; }, SC_HTTP_ERROR, 5},
        {"echo status 201", "/service/test/echo", "POST", [](Script& s) { s.extStatus = "201"; }, SC_UNEXPECTED_STATUS, 5},
        {"echo not JSON", "/service/test/echo", "POST", [](Script& s) { s.plaintext = "[{\"ext\":"; }, SC_INVALID_RESPONSE, 5},
    };
    for (const FailureCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        releaseAll();
        emulator->stop();
        startEmulator();
        writeSettings();
        completion = Completion();
        Script script;
        script.channel = fc.channel;
        script.method = fc.method;
        fc.shape(script);
        emulator->addScript(script);
        ASSERT_EQ(createClient(), SC_OK);
        EchoController* c = controller();
        ASSERT_EQ(echo(c, "x"), SC_OK);
        ASSERT_TRUE(callbacks(1));
        runFor(30);
        EXPECT_EQ(completion.statuses, std::vector<SC_Error_t>{fc.expected});
        EXPECT_TRUE(completion.onMainThread);
        EXPECT_EQ(emulator->requests().size(), fc.sent);
        if (fc.sent == 4) {
            EXPECT_EQ(SC_Session_GetState(SC_Client_GetSession(client)), SC_SESSION_FAILED);
        }

        // The next operation succeeds and sends only what is still missing.
        ASSERT_EQ(echo(c, "retry"), SC_OK);
        ASSERT_TRUE(callbacks(2));
        EXPECT_EQ(completion.statuses.back(), SC_OK);
        EXPECT_EQ(c->result, "retry");
        EXPECT_TRUE(emulator->violations().empty()) << emulator->violations().front();
    }
}

TEST_F(ClientTest, AfterAFailedSessionOnlyTheSessionIsSentAgain) {
    Script script;
    script.channel = "/service/games/.*";
    script.extStatus = "403";
    emulator->addScript(script);
    ASSERT_EQ(createClient(), SC_OK);
    EchoController* c = controller();
    ASSERT_EQ(echo(c, "x"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses.back(), SC_UNEXPECTED_STATUS);
    emulator->clearRequests();
    ASSERT_EQ(echo(c, "y"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(channels(), (std::vector<std::string>{kSession, "/service/test/echo POST"}));
}

TEST_F(ClientTest, RequestOfAnotherControllerFailsWithoutASession) {
    Script script;
    script.channel = "/service/games/.*";
    script.extStatus = "403";
    emulator->addScript(script);
    ASSERT_EQ(createClient(), SC_OK);
    Completion other;
    EchoController* a = controller();
    controllers.push_back(newEchoController(SC_Client_GetSession(client), onComplete, &other));
    EchoController* b = controllers.back();
    ASSERT_EQ(echo(a, "a"), SC_OK);
    ASSERT_EQ(echo(b, "b"), SC_OK); // queued behind the authentication that a started
    ASSERT_TRUE(runUntil([&] { return completion.statuses.size() == 1 && other.statuses.size() == 1; }));
    EXPECT_EQ(completion.statuses.back(), SC_UNEXPECTED_STATUS);
    EXPECT_EQ(other.statuses.back(), SC_NOT_AUTHENTICATED);
    for (auto& ch : channels()) EXPECT_NE(ch, "/service/test/echo POST"); // neither was sent
}

TEST_F(ClientTest, CancelledRequestsNeverCallBack) {
    ASSERT_EQ(createClient(), SC_OK);
    EchoController* a = controller();
    EchoController* b = controller();
    ASSERT_EQ(echo(a, "first"), SC_OK);
    ASSERT_EQ(echo(b, "second"), SC_OK);
    SC_RequestController_Reset(&b->base); // cancelled while queued
    // A second operation on the same controller cancels the first silently.
    ASSERT_EQ(echo(a, "third"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    runFor(300);
    EXPECT_EQ(completion.statuses, std::vector<SC_Error_t>{SC_OK});
    EXPECT_EQ(a->result, "third");
    int echoes = 0;
    for (auto& r : emulator->requests())
        if (r.channel == "/service/test/echo") {
            echoes++;
            EXPECT_EQ(r.message["data"]["text"], "third");
        }
    EXPECT_EQ(echoes, 1);
}

TEST_F(ClientTest, ReleasingAControllerWithItsRequestOnTheWire) {
    EchoController* a = signedIn([](Script& s) { s.stall = true; });
    EchoController* b = controller();
    ASSERT_EQ(echo(b, "stalled"), SC_OK);
    ASSERT_TRUE(runUntil([&] { return emulator->stalledCount() == 1; }));
    controllers.pop_back();
    SC_Object_Release(b); // aborts the transfer
    ASSERT_EQ(echo(a, "next"), SC_OK); // goes out at once
    ASSERT_TRUE(callbacks(2));
    runFor(100);
    EXPECT_EQ(completion.statuses, (std::vector<SC_Error_t>{SC_OK, SC_OK}));
    EXPECT_EQ(a->result, "next");
    emulator->releaseStalls();
}

TEST_F(ClientTest, StalledServiceTimesOutAsATransportFailure) {
    ASSERT_EQ(createClient(), SC_OK);
    EchoController* c = controller();
    ASSERT_EQ(echo(c, "warm up"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    PAL_HttpClient_SetTimeouts(SC_BayeuxConnection_GetHttpClient(SC_Server_GetConnection(SC_Client_GetServer(client))),
                               2000, 1000);
    for (bool inBody : {false, true}) {
        SCOPED_TRACE(inBody ? "stall in the body" : "stall before the reply");
        Script stall;
        stall.channel = "/service/test/echo";
        if (inBody)
            stall.stallAfterBodyBytes = 16;
        else
            stall.stall = true;
        emulator->addScript(stall);
        size_t before = completion.statuses.size();
        ASSERT_EQ(echo(c, "stalled"), SC_OK);
        ASSERT_TRUE(callbacks(before + 1));
        EXPECT_EQ(completion.statuses.back(), SC_HTTP_ERROR);
        emulator->releaseStalls();
        ASSERT_EQ(echo(c, "next"), SC_OK); // the queue goes on
        ASSERT_TRUE(callbacks(before + 2));
        EXPECT_EQ(completion.statuses.back(), SC_OK);
        EXPECT_EQ(c->result, "next");
    }
}

TEST_F(ClientTest, QueueHoldsThirtyTwoRequests) {
    ASSERT_EQ(createClient(), SC_OK);
    SC_Server* server = SC_Client_GetServer(client);
    std::vector<EchoController*> many;
    // The first one starts the authentication (3 requests) and queues itself: 4 in the ring.
    SC_Error_t last = SC_OK;
    int accepted = 0;
    for (int i = 0; i < 40 && last == SC_OK; ++i) {
        last = echo(controller(), "n" + std::to_string(i));
        if (last == SC_OK) accepted++;
    }
    EXPECT_EQ(last, SC_LIMIT_REACHED);
    EXPECT_EQ(server->count, static_cast<unsigned>(SC_SERVER_QUEUE_SIZE));
    EXPECT_EQ(accepted, SC_SERVER_QUEUE_SIZE - 3);
    ASSERT_TRUE(callbacks(static_cast<size_t>(accepted)));
    runFor(50);
    EXPECT_EQ(completion.statuses.size(), static_cast<size_t>(accepted)); // the refused one never calls back
    for (SC_Error_t s : completion.statuses) EXPECT_EQ(s, SC_OK);
}

TEST_F(ClientTest, CertificateOfAnotherAuthorityOrHostFails) {
    writeSettings("", "", "other-ca.pem");
    ASSERT_EQ(createClient(), SC_OK);
    ASSERT_EQ(echo(controller(), "x"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses.back(), SC_HTTP_ERROR);
    EXPECT_TRUE(emulator->requests().empty());
    releaseAll();

    emulator->stop();
    config.certFile = sctest::certDir() + "/wrong-host.pem";
    config.keyFile = sctest::certDir() + "/wrong-host.key";
    startEmulator();
    writeSettings();
    ASSERT_EQ(createClient(), SC_OK);
    ASSERT_EQ(echo(controller(), "x"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses.back(), SC_HTTP_ERROR);
    EXPECT_TRUE(emulator->requests().empty());
}

TEST_F(ClientTest, CreationChecksVersionAndSettings) {
    const struct {
        const char* version;
        SC_Error_t expected;
    } versions[] = {{"1.0", SC_OK}, {"12.34", SC_OK}, {"1", SC_INVALID_ARGUMENT}, {"1.", SC_INVALID_ARGUMENT},
                    {"1.0.1", SC_INVALID_ARGUMENT}, {".5", SC_INVALID_ARGUMENT}, {"", SC_INVALID_ARGUMENT}};
    for (auto& row : versions) {
        EXPECT_EQ(createClient(true, row.version), row.expected) << row.version;
        releaseAll();
    }
    const std::string bad[] = {"endpoint = http://127.0.0.1:1/bayeux", "body_key = short", "basic_user =",
                               "transfer_deadline_ms = soon", "reply_max_bytes = 0", "reply_text_max_bytes = -5"};
    for (const std::string& line : bad) {
        writeSettings(line + "\n");
        EXPECT_EQ(createClient(), SC_PLATFORM_ERROR) << line;
        EXPECT_EQ(client, nullptr);
    }
    setenv("RUVU_SERVICE_SETTINGS", (dir + "/none.conf").c_str(), 1);
    EXPECT_EQ(createClient(), SC_PLATFORM_ERROR);
    writeSettings();
    ASSERT_EQ(createClient(), SC_OK);
    void* social = nullptr;
    EXPECT_EQ(SC_Client_CreateSocialController(client, &social, 0, onComplete), SC_NOT_SUPPORTED);
    EXPECT_EQ(SC_Client_CreateSocialController(client, &social, 3, onComplete), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Client_CreateSocialController(client, nullptr, 0, onComplete), SC_INVALID_ARGUMENT);
}

std::mutex logMutex;
std::vector<std::string> logLines;
void captureLog(const char* line) {
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.emplace_back(line ? line : "");
}

TEST_F(ClientTest, SecretsNeverReachTheLog) {
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.clear();
    }
    PAL_LOG_SetLogWriter(captureLog); // also for the settings check, which runs before the platform starts
    auto create = [&] {
        SC_InitData_InitWithSizeAndVersion(&init, sizeof init, 256);
        init.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
        init.logWriter = captureLog;
        return SC_Client_NewForTesting(&client, &init, kGameId, kGameSecret, "1.0", "DBB", "en");
    };
    // Refused settings name the key that is wrong.
    writeSettings("endpoint = http://127.0.0.1:1/bayeux\n");
    EXPECT_EQ(create(), SC_PLATFORM_ERROR);
    writeSettings("body_key = " + config.bodyKey + "x\n");
    EXPECT_EQ(create(), SC_PLATFORM_ERROR);
    // Failures on the way, then a good round trip.
    writeSettings();
    ASSERT_EQ(create(), SC_OK);
    EchoController* c = controller();
    Script failures[3];
    failures[0].httpStatus = 500;
    failures[1].badPadding = true;
    failures[2].plaintext = "[{\"ext\":";
    for (Script& f : failures) {
        f.channel = "/service/test/echo";
        emulator->addScript(f);
    }
    for (size_t i = 1; i <= 4; ++i) {
        ASSERT_EQ(echo(c, "x"), SC_OK);
        ASSERT_TRUE(callbacks(i));
    }
    EXPECT_EQ(completion.statuses, (std::vector<SC_Error_t>{SC_HTTP_ERROR, SC_INVALID_RESPONSE, SC_INVALID_RESPONSE, SC_OK}));
    releaseAll();
    PAL_LOG_SetLogWriter(nullptr);

    char basic[256];
    ASSERT_EQ(PAL_HttpAuth_PrepareHeader(basic, sizeof basic, config.basicUser.c_str(), config.basicPassword.c_str()), 0);
    const std::string secrets[] = {config.basicUser, config.basicPassword, config.bodyKey, kGameSecret, basic + 6};
    std::lock_guard<std::mutex> lock(logMutex);
    bool namedKey = false, namedStatus = false;
    for (const std::string& line : logLines) {
        for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        namedKey = namedKey || line.find("'endpoint'") != std::string::npos;
        namedStatus = namedStatus || line.find("500") != std::string::npos;
    }
    EXPECT_TRUE(namedKey); // the log was captured
    EXPECT_TRUE(namedStatus);
}

int dialogsShown = 0;
int declineConsent(const alert_dialog_view*, int, void*) {
    dialogsShown++;
    return 1; // "I Do Not Agree"
}

TEST_F(ClientTest, RefusedCreationLeavesNoClient) {
    alert_dialog_set_presenter(declineConsent, nullptr);
    SC_InitData_InitWithSizeAndVersion(&init, sizeof init, 256);
    dialogsShown = 0;
    EXPECT_EQ(SC_Client_New(&client, &init, kGameId, kGameSecret, "1.0.1", "DBB", "en"), SC_INVALID_ARGUMENT);
    EXPECT_EQ(dialogsShown, 0); // refused before any dialog
    EXPECT_EQ(SC_Client_New(&client, &init, kGameId, kGameSecret, "1.0", "DBB", "en"), SC_EULA_REJECTED);
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(client, nullptr);
    alert_dialog_set_presenter(nullptr, nullptr);

    std::remove((dir + "/pps/services/private/deviceproperties").c_str());
    EXPECT_EQ(createClient(), SC_DEVICE_PERMISSION_DENIED);
    EXPECT_EQ(client, nullptr);
    EXPECT_TRUE(emulator->requests().empty());
}

// ---- Faults of a hostile service and a careless caller -----------------------------------------

TEST_F(ClientTest, ReleasingTheClientFromItsOwnCallback) {
    ASSERT_EQ(createClient(), SC_OK);
    struct Releaser {
        SC_Client** client;
        std::vector<SC_Error_t> statuses;
    } releaser{&client, {}};
    EchoController* c = newEchoController(SC_Client_GetSession(client), [](void* cookie, SC_Error_t status) {
        auto* r = static_cast<Releaser*>(cookie);
        r->statuses.push_back(status);
        SC_Client_Release(*r->client); // the game's last reference, from inside the callback
        *r->client = nullptr;
    }, &releaser);
    controllers.push_back(c);
    // A second controller's request waits behind the first: it must end quietly with the client.
    Completion other;
    controllers.push_back(newEchoController(SC_Client_GetSession(client), onComplete, &other));
    ASSERT_EQ(echo(c, "last words"), SC_OK);
    ASSERT_EQ(echo(controllers.back(), "never"), SC_OK);
    ASSERT_TRUE(runUntil([&] { return !releaser.statuses.empty(); }));
    EXPECT_EQ(releaser.statuses, std::vector<SC_Error_t>{SC_OK});
    EXPECT_EQ(client, nullptr);
    runFor(100); // events still on their way are not the library's any more
    EXPECT_TRUE(other.statuses.empty());
    EXPECT_EQ(init.mainQueue, nullptr);
}

TEST_F(ClientTest, ASecondClientWithTheSameInitRecord) {
    ASSERT_EQ(createClient(), SC_OK);
    ASSERT_EQ(echo(controller(), "first"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    runFor(20);
    // Work queued for the main thread, whose platform event is still on its way when the client
    // goes: it is dropped, and the event is no longer the library's.
    int ran = 0;
    ASSERT_EQ(PAL_DispatchQueue_Add(init.mainQueue, [](void* n) { ++*static_cast<int*>(n); }, &ran), PAL_OK);
    SC_Client_Release(client);
    client = nullptr;
    EXPECT_EQ(init.mainQueue, nullptr);
    EXPECT_EQ(init.eventDomain, 0);
    bps_event_t* event = nullptr;
    ASSERT_EQ(bps_get_event(&event, 100), BPS_SUCCESS);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(SC_HandleBPSEvent(&init, event), -1);
    EXPECT_EQ(ran, 0);
    // The same record again, as the game keeps it: the new client's replies arrive.
    ASSERT_EQ(SC_Client_NewForTesting(&client, &init, kGameId, kGameSecret, "1.0", "DBB", "en"), SC_OK);
    EchoController* c = controller();
    ASSERT_EQ(echo(c, "second"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(c->result, "second");
}

TEST_F(ClientTest, ReleasingTheClientWithReplyPiecesStillQueued) {
    EchoController* c = signedIn([](Script& s) {
        s.chunks = {16, 16, 16, 16};
        s.pieceGapMs = 0;
    });
    ASSERT_EQ(echo(c, "left behind"), SC_OK);
    // The reply's pieces reach the main queue, but the main loop does not run them.
    for (int i = 0; i < 5000 && PAL_DispatchQueue_Poll(init.mainQueue) < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(PAL_DispatchQueue_Poll(init.mainQueue), 3);
    for (EchoController* e : controllers) SC_Object_Release(e);
    controllers.clear();
    SC_Client_Release(client); // the pieces go with the queue: nothing of them is left (LeakSanitizer)
    client = nullptr;
    EXPECT_EQ(completion.statuses.size(), 1u);
}

TEST_F(ClientTest, ChunkedRepliesInSmallPiecesReadWhole) {
    ASSERT_EQ(createClient(), SC_OK);
    EchoController* c = controller();
    // Every reply of the first operation chunked: the handshake, the device, the session and the
    // echo, in pieces of 1 to 7 bytes (the rest in one piece); each ends with an empty piece.
    Script chunked;
    chunked.times = -1;
    chunked.chunks = {1, 1, 2, 3, 5, 7, 1, 1, 4, 6, 2, 2, 3};
    chunked.pieceGapMs = 0;
    emulator->addScript(chunked);
    std::string text(3000, 'g');
    ASSERT_EQ(echo(c, text), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses, std::vector<SC_Error_t>{SC_OK});
    EXPECT_EQ(c->result, text);
    EXPECT_EQ(emulator->requests().size(), 5u);
    EXPECT_TRUE(emulator->violations().empty()) << emulator->violations().front();
}

TEST_F(ClientTest, AHandshakeReplyWithoutATokenFailsAlsoAfterAnEarlierOne) {
    // The first handshake fails but hands out a token; the next one hands out none.
    Script unsuccessful;
    unsuccessful.channel = "/meta/handshake";
    unsuccessful.edit = [](json& a) { a[0]["successful"] = false; };
    emulator->addScript(unsuccessful);
    Script tokenless;
    tokenless.channel = "/meta/handshake";
    tokenless.edit = [](json& a) { a[0]["ext"].erase("token"); };
    emulator->addScript(tokenless);
    ASSERT_EQ(createClient(), SC_OK);
    EchoController* c = controller();
    for (size_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(echo(c, "x"), SC_OK);
        ASSERT_TRUE(callbacks(i));
    }
    EXPECT_EQ(completion.statuses, (std::vector<SC_Error_t>{SC_HANDSHAKE_FAILED, SC_HANDSHAKE_FAILED, SC_OK}));
    EXPECT_TRUE(emulator->violations().empty()) << emulator->violations().front();
}

struct LivenessCase {
    const char* name;
    std::string limits; // settings lines
    std::function<void(Script&)> shape;
    SC_Error_t expected;
};

TEST_F(ClientTest, ABadSlowOrEndlessReplyEndsWithoutHoldingTheQueue) {
    const std::vector<LivenessCase> cases = {
        // Known to be bad at once: the rest of the body is not read.
        {"HTTP 500 with a body that never ends", "", [](Script& s) { s.httpStatus = 500; s.endlessBody = true; }, SC_HTTP_ERROR},
        {"a reply that does not parse and never ends", "", [](Script& s) { s.plaintext = "[}"; s.endlessBody = true; }, SC_INVALID_RESPONSE},
        {"a body that never ends", "reply_max_bytes = 262144\n", [](Script& s) { s.endlessBody = true; s.pieceGapMs = 0; }, SC_HTTP_ERROR},
        {"a reply trickled a byte at a time", "transfer_deadline_ms = 1000\n", [](Script& s) { s.trickleMs = 40; }, SC_HTTP_ERROR},
        {"one huge string", "reply_text_max_bytes = 4096\n", [](Script& s) { s.hugeStringBytes = 4 << 20; }, SC_INVALID_RESPONSE},
    };
    for (const LivenessCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        releaseAll();
        completion = Completion();
        writeSettings(lc.limits);
        EchoController* c = signedIn(lc.shape);
        ASSERT_EQ(echo(c, "bad"), SC_OK);
        // Well before the stall time-out (30 s) and the default deadline (60 s).
        ASSERT_TRUE(runUntil([&] { return completion.statuses.size() == 2; }, 15000));
        EXPECT_EQ(completion.statuses.back(), lc.expected);
        ASSERT_EQ(echo(c, "next"), SC_OK); // the queue goes on
        ASSERT_TRUE(callbacks(3));
        EXPECT_EQ(completion.statuses.back(), SC_OK);
        EXPECT_EQ(c->result, "next");
    }
    // A long string within the limit is read.
    releaseAll();
    completion = Completion();
    writeSettings("reply_text_max_bytes = 4096\n");
    EchoController* c = signedIn([](Script& s) { s.hugeStringBytes = 4000; });
    ASSERT_EQ(echo(c, "big"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(c->result, "big");
}

// A forwarding proxy on 127.0.0.1 that answers CONNECT and records what it was asked.
class ConnectProxy {
public:
    ConnectProxy() {
        listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 8) != 0 ||
            getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ConnectProxy() {
        stopping_ = true;
        shutdown(listenFd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        close(listenFd_);
    }
    int port() const { return port_; }
    std::vector<std::string> heads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heads_;
    }

private:
    void serve() {
        while (!stopping_) {
            pollfd p{listenFd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            tunnel(client);
            close(client);
        }
    }
    // One tunnel at a time is all the client needs.
    void tunnel(int client) {
        std::string head;
        char byte;
        while (head.find("\r\n\r\n") == std::string::npos && recv(client, &byte, 1, 0) == 1) head += byte;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            heads_.push_back(head);
        }
        int port = 0;
        if (sscanf(head.c_str(), "CONNECT 127.0.0.1:%d ", &port) != 1) return;
        int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(static_cast<uint16_t>(port));
        if (connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            close(server);
            return;
        }
        const char ok[] = "HTTP/1.1 200 Connection established\r\n\r\n";
        send(client, ok, sizeof ok - 1, MSG_NOSIGNAL);
        char buffer[16384];
        for (bool open = true; open && !stopping_;) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(fds, 2, 50) <= 0) continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
                open = n > 0 && send(fds[1 - i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
            }
        }
        close(server);
    }

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> heads_;
};

TEST_F(ClientTest, TheProxyOfTheDesktopCarriesTheTransfers) {
    ConnectProxy proxy;
    ASSERT_NE(proxy.port(), 0);
    std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());
    setenv("https_proxy", ("http://proxy%40user:s3cr%3At@" + proxyAddress).c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.clear();
    }
    SC_InitData_InitWithSizeAndVersion(&init, sizeof init, 256);
    init.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
    init.logWriter = captureLog;
    ASSERT_EQ(SC_Client_NewForTesting(&client, &init, kGameId, kGameSecret, "1.0", "DBB", "en"), SC_OK);
    EchoController* c = controller();
    ASSERT_EQ(echo(c, "via the proxy"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(c->result, "via the proxy");
    std::vector<std::string> heads = proxy.heads();
    ASSERT_FALSE(heads.empty());
    std::string target = "127.0.0.1:" + std::to_string(emulator->port());
    EXPECT_EQ(heads[0].rfind("CONNECT " + target + " HTTP/1.1\r\n", 0), 0u) << heads[0];
    char basic[128];
    ASSERT_EQ(PAL_HttpAuth_PrepareHeader(basic, sizeof basic, "proxy@user", "s3cr:t"), 0);
    EXPECT_NE(heads[0].find(std::string("Proxy-Authorization: ") + basic + "\r\n"), std::string::npos) << heads[0];

    // The hosts of no_proxy go direct.
    setenv("no_proxy", "127.0.0.1", 1);
    ASSERT_EQ(echo(c, "direct"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(proxy.heads().size(), heads.size());
    releaseAll();
    unsetenv("https_proxy");
    unsetenv("no_proxy");
    PAL_LOG_SetLogWriter(nullptr);

    // The log names the proxy once, never its login.
    std::lock_guard<std::mutex> lock(logMutex);
    int named = 0;
    for (const std::string& line : logLines) {
        if (line.find("Using the HTTPS proxy " + proxyAddress) != std::string::npos) named++;
        EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
        EXPECT_EQ(line.find("proxy@user"), std::string::npos) << line;
    }
    EXPECT_EQ(named, 1);
}

// The session reply is read into the one session user with the whole user table: every field
// exactly, 32-bit edges, escaped and non-ASCII text, buddies and the last activity.
TEST_F(ClientTest, TheSessionReplyFillsTheWholeSessionUser) {
    const std::string awkward = "Zo\xC3\xAB \"the\" \\golfer\\ \xF0\x9F\x98\x80";
    json user = {{"id", "u-full"}, {"state", "suspended"}, {"gender", "f"}, {"login", awkward},
                 {"email", "zoe@example.org"}, {"date_of_birth", "1990-02-03"}, {"games_counter", 2147483647},
                 {"buddies_counter", -2147483648LL}, {"global_achievements_counter", 0},
                 {"last_active_at", "2026-12-18T10:00:00+00:00"}, {"device_id", "dev-from-reply"},
                 {"nationality", "KE"}, {"skill", {{"value", -2147483648LL}, {"deviation", 1.5}}},
                 {"balance", {{"amount", 2147483647}, {"currency", "DBB"}}},
                 {"facebook", {{"uid", "fb-1"}}},
                 {"buddies", json::array({{{"id", "b1"}, {"login", "bea"}}, {{"id", "b2"}, {"state", "active"}}})},
                 {"last_activity", {{"message", "played \xE2\x9B\xB3"}, {"updated_at", "2026-12-18T09:00:00+00:00"}}},
                 {"challenges_lost", 3}, {"challenges_won", -1}, {"winning_probability", 0.75},
                 {"image", {{"source", "twitter"}, {"url", "https://127.0.0.1/i.png"}}}};
    Script script;
    script.channel = ".*/session";
    script.edit = [&](json& reply) { reply[0]["data"]["user"] = user; };
    emulator->addScript(script);
    ASSERT_EQ(createClient(), SC_OK);
    SC_Session* session = SC_Client_GetSession(client);
    SC_User* me = SC_Session_GetUser(session);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(SC_User_GetIdentifier(me), nullptr); // the same object is filled at sign-in
    EchoController* c = controller();
    EXPECT_EQ(SC_RequestController_GetUser(&c->base), me);
    EXPECT_EQ(SC_RequestController_GetGame(&c->base), SC_Client_GetGame(client));
    EXPECT_STREQ(SC_String_GetData(SC_Game_GetIdentifier(SC_Client_GetGame(client))), kGameId);
    ASSERT_EQ(echo(c, "x"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    ASSERT_EQ(SC_Session_GetUser(session), me);
    auto text = [](SC_String* t) { return t ? std::string(SC_String_GetData(t)) : std::string("<null>"); };
    EXPECT_EQ(text(SC_User_GetIdentifier(me)), "u-full");
    EXPECT_EQ(SC_User_GetState(me), SC_USER_STATE_SUSPENDED);
    EXPECT_EQ(SC_User_GetGender(me), SC_USER_GENDER_FEMALE);
    EXPECT_EQ(text(SC_User_GetLogin(me)), awkward);
    EXPECT_EQ(text(SC_User_GetEmail(me)), "zoe@example.org");
    EXPECT_EQ(text(SC_User_GetDateOfBirth(me)), "1990-02-03");
    EXPECT_EQ(SC_User_GetGamesCount(me), INT32_MAX);
    EXPECT_EQ(SC_User_GetBuddiesCount(me), INT32_MIN);
    EXPECT_EQ(SC_User_GetGlobalAchievementsCount(me), 0);
    EXPECT_EQ(text(SC_User_GetLastActiveAt(me)), "2026-12-18T10:00:00+00:00");
    EXPECT_EQ(text(SC_User_GetDeviceId(me)), "dev-from-reply");
    EXPECT_EQ(text(SC_User_GetNationality(me)), "KE");
    EXPECT_EQ(SC_User_GetSkillValue(me), INT32_MIN);
    EXPECT_EQ(SC_Money_GetAmount(SC_Session_GetBalance(session)), INT32_MAX);
    EXPECT_EQ(text(SC_Money_GetCurrency(SC_User_GetBalance(me))), "DBB");
    ASSERT_NE(SC_User_GetSocialCredentials(me, 0), nullptr);
    EXPECT_EQ(text(SC_SocialCredentials_GetUid(SC_User_GetSocialCredentials(me, 0))), "fb-1");
    SC_UserList* buddies = SC_User_GetBuddyUsers(me);
    ASSERT_NE(buddies, nullptr);
    ASSERT_EQ(SC_UserList_GetUsersCount(buddies), 2u);
    EXPECT_EQ(text(SC_User_GetLogin(SC_UserList_GetUser(buddies, 0))), "bea");
    EXPECT_EQ(SC_User_GetState(SC_UserList_GetUser(buddies, 1)), SC_USER_STATE_ACTIVE);
    ASSERT_NE(SC_User_GetLastActivity(me), nullptr);
    EXPECT_EQ(text(SC_Activity_GetMessage(SC_User_GetLastActivity(me))), "played \xE2\x9B\xB3");
    EXPECT_EQ(SC_UserDetails_GetChallengesLost(SC_User_GetDetail(me)), 3);
    EXPECT_EQ(SC_UserDetails_GetChallengesWon(SC_User_GetDetail(me)), -1);
    EXPECT_DOUBLE_EQ(SC_UserDetails_GetWinningProbability(SC_User_GetDetail(me)), 0.75);
    EXPECT_EQ(SC_User_GetImageSource(me), SC_USER_IMAGE_SOURCE_TWITTER);
    EXPECT_EQ(text(SC_User_GetImageUrl(me)), "https://127.0.0.1/i.png");
    // The stakes follow the balance read.
    SC_MoneyList* stakes = SC_Session_GetChallangeStakes(session);
    ASSERT_NE(stakes, nullptr);
    EXPECT_EQ(SC_Money_GetAmount(SC_MoneyList_GetMoney(stakes, 0)), 1000);
    EXPECT_EQ(SC_Money_GetAmount(SC_MoneyList_GetMoney(stakes, 5)), 100000);
}

// A session reply the user table refuses fails the sign-in with the reader's code, and the
// operation waiting on it hears that code; deep buddies never crash the reader.
TEST_F(ClientTest, SessionRepliesTheUserTableRefuses) {
    auto nested = [](int levels) {
        json user = {{"id", "u-deep"}};
        for (int i = levels; i >= 1; --i) user = {{"id", "b" + std::to_string(i)}, {"buddies", json::array({user})}};
        user["id"] = "u-top";
        return user;
    };
    struct Case {
        const char* what;
        json user;
        SC_Error_t status;
    } cases[] = {
        {"a state outside the table", {{"id", "u1"}, {"state", "frozen"}}, SC_INVALID_RESPONSE},
        {"no identifier", {{"login", "who"}}, SC_INVALID_RESPONSE},
        {"a number outside 32 bits", {{"id", "u1"}, {"games_counter", 2147483648LL}}, SC_INVALID_RESPONSE},
        {"a text where a number goes", {{"id", "u1"}, {"games_counter", "3"}}, SC_INVALID_RESPONSE},
        {"buddies nested past the reply's depth", nested(9), SC_INVALID_RESPONSE},
        {"buddies nested as deep as a reply may go", nested(6), SC_OK},
    };
    for (const Case& k : cases) {
        emulator->clearScripts();
        Script script;
        script.channel = ".*/session";
        json user = k.user;
        script.edit = [user](json& reply) { reply[0]["data"]["user"] = user; };
        emulator->addScript(script);
        completion.statuses.clear();
        ASSERT_EQ(createClient(), SC_OK) << k.what;
        ASSERT_EQ(echo(controller(), "x"), SC_OK) << k.what;
        ASSERT_TRUE(callbacks(1)) << k.what;
        EXPECT_EQ(completion.statuses[0], k.status) << k.what;
        EXPECT_EQ(SC_Session_GetState(SC_Client_GetSession(client)),
                  k.status == SC_OK ? SC_SESSION_AUTHENTICATED : SC_SESSION_FAILED)
            << k.what;
        releaseAll();
    }
}

TEST(SessionStakesTest, TiersFollowTheBalance) {
    const struct {
        int32_t balance;
        int32_t first, last;
    } table[] = {{9999, 100, 5000}, {10000, 500, 20000}, {99999, 500, 20000}, {100000, 1000, 100000}, {-5, 100, 5000}};
    SC_Game* game = nullptr;
    ASSERT_EQ(SC_Game_New(&game, "g", "s", "1.0"), SC_OK);
    SC_Session* session = nullptr;
    ASSERT_EQ(SC_Session_New(&session, nullptr, game, nullptr), SC_OK);
    SC_Game_Release(game);
    for (auto& row : table) {
        SC_String* currency = nullptr;
        ASSERT_EQ(SC_String_New(&currency, "ZIR"), SC_OK);
        SC_Money* balance = nullptr;
        ASSERT_EQ(SC_Money_New(&balance, row.balance, currency), SC_OK);
        SC_String_Release(currency);
        SC_User_SetBalance(SC_Session_GetUser(session), balance);
        SC_Money_Release(balance);
        ASSERT_EQ(SC_Session_BuildStakes(session), SC_OK);
        SC_MoneyList* stakes = SC_Session_GetChallangeStakes(session);
        ASSERT_EQ(SC_MoneyList_GetCount(stakes), 6u);
        EXPECT_EQ(SC_Money_GetAmount(SC_MoneyList_GetMoney(stakes, 0)), row.first) << row.balance;
        EXPECT_EQ(SC_Money_GetAmount(SC_MoneyList_GetMoney(stakes, 5)), row.last) << row.balance;
        EXPECT_STREQ(SC_String_GetData(SC_Money_GetCurrency(SC_MoneyList_GetMoney(stakes, 5))), "ZIR");
    }
    SC_Session_Release(session);
}

} // namespace
