// Messages: receivers and the submit rule, the body each factory makes, and sending against the
// local service (channel and body, failures reaching the callback, a cancelled send that never
// calls back).
#include "model_test_support.h"
#include "ruvu_service/messages_family.h"
#include "sc_challenge.h"
#include "sc_game.h"
#include "sc_message.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using ruvu::service::Script;
using ruvu::service::ServiceState;
using scmodel::Ref;

namespace {

// A receiver kind of the tests: the buddies of a user, allowed or not.
struct TestReceiver {
    // This must stay the first member. newReceiver hands out &r->base and testMaySubmit casts that
    // pointer back to TestReceiver, which works only while both share one address.
    SC_MessageReceiver base;
    SC_Bool allowed;
};
// Only the base part needs tearing down, since the flag beside it is a plain value. A field that
// owns something would have to be released here too.
void destroyTestReceiver(TestReceiver* r) { SC_MessageReceiver_ImplDestroy(&r->base); }
int describeTestReceiver(TestReceiver* r, char* buffer, size_t size) { return SC_Object_ImplDescribe(r, buffer, size); }
// The cast holds only for objects made by newReceiver, because it reads a field that lies behind
// the base receiver. The answer is the flag fixed at creation, so a test decides in advance what
// the submit rule will see.
SC_Bool testMaySubmit(SC_MessageReceiver* r) { return reinterpret_cast<TestReceiver*>(r)->allowed; }
const char* testType(SC_MessageReceiver*) { return "buddies"; }
// The object entries stand first because newReceiver registers just the address of that part. The
// submit and type functions are reached through the same address, so the nesting and the order of
// the entries matter.
const SC_MessageReceiver_vmt kTestReceiverVmt = {
    {SC_DESTROY_ENTRY(destroyTestReceiver), SC_DESCRIBE_ENTRY(describeTestReceiver)}, testMaySubmit, testType};
SC_TypeInfo kTestReceiverType = {"SC_TestReceiver", nullptr, nullptr};

// Builds a receiver and returns a reference that the caller owns, which is why the tests put it
// straight into a Ref. The object is initialized and given its type before the receiver part is
// set up, and the flag and the users follow once that part exists.
SC_MessageReceiver* newReceiver(bool allowed, std::initializer_list<const char*> users = {}) {
    auto* r = static_cast<TestReceiver*>(SC_Object_Alloc(sizeof(TestReceiver)));
    SC_Object_Initialize(r);
    SC_Object_SetType(r, &kTestReceiverVmt.object, &kTestReceiverType);
    SC_MessageReceiver_Initialize(&r->base);
    r->allowed = allowed ? SC_TRUE : SC_FALSE;
    // An empty list adds nothing, and the receiver's JSON then has no "users" key at all, as
    // `plain` shows below. Each string is released right after it is added, so the receiver has to
    // keep what it needs by itself.
    for (const char* u : users) {
        SC_String* s = nullptr;
        SC_String_New(&s, u);
        SC_MessageReceiver_AddString(&r->base, s);
        SC_String_Release(s);
    }
    return &r->base;
}

SC_String* str(const char* t) {
    SC_String* s = nullptr;
    SC_String_New(&s, t);
    return s;
}

// Lets the message write itself through a JSON builder and parses the text again, so that tests
// compare structure, not spelling. Exceptions are turned off for the parse: malformed text gives a
// discarded value, which equals none of the expected bodies.
json body(SC_Message* m) {
    std::string t = scmodel::write([&](SC_JSONBuilder* b) { return SC_Message_ToJson(m, b); });
    return json::parse(t, nullptr, false);
}

// Starts from SC_FALSE, so a query that fails without writing its result reads as "not allowed",
// besides being reported by the EXPECT.
bool allowed(SC_Message* m) {
    SC_Bool a = SC_FALSE;
    EXPECT_EQ(SC_Message_IsSubmitAllowed(m, &a), SC_OK);
    return a;
}

TEST(Message, SubmitRuleAndBody) {
    Ref<SC_Message> m;
    ASSERT_EQ(SC_Message_New(m.out()), SC_OK);
    EXPECT_FALSE(allowed(m)); // no receiver
    // `yes` and `plain` both permit sending but differ in their users, which shows later in the
    // body; `no` refuses.
    Ref<SC_MessageReceiver> yes(newReceiver(true, {"u1", "u2"})), no(newReceiver(false)), plain(newReceiver(true));
    ASSERT_EQ(SC_Message_AddReceiver(m, yes), SC_OK);
    EXPECT_TRUE(allowed(m));
    // One refusing receiver is enough to block the message although `yes` is still in it. Together
    // with the empty case this gives the rule: at least one receiver, and none that refuses.
    ASSERT_EQ(SC_Message_AddUserReceiver(m, no), SC_OK);
    EXPECT_FALSE(allowed(m));
    EXPECT_EQ(SC_Message_AddEmailReceiver(m, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Message_AddSocialNetworkReceiver(nullptr, yes), SC_INVALID_ARGUMENT);
    // Flushing takes out the refusing receiver and the permitting one alike, so the message is
    // back to the state of a new one. The Refs still hold the receivers, which lets `yes` be added
    // again.
    ASSERT_EQ(SC_Message_FlushReceivers(m), SC_OK);
    EXPECT_FALSE(allowed(m));
    SC_Message_AddReceiver(m, yes);
    SC_Message_AddReceiver(m, plain);
    SC_Message_SetText(m, "Beat \"this\"");
    Ref<SC_String> id(str("s5"));
    SC_Message_SetTarget(m, id, SC_MESSAGE_TARGET_SCORE);
    SC_Message_SetType(m, SC_MESSAGE_TYPE_RECOMMENDATION);
    // Object keys compare in any order, but the receivers are an array, so `yes` has to come
    // before `plain` just as they were added. The quotes in the text also prove that the builder
    // escapes them.
    EXPECT_EQ(body(m), json::parse(R"({"target":{"target_type":"score","id":"s5"},
        "receivers":[{"receiver_type":"buddies","users":["u1","u2"]},{"receiver_type":"buddies"}],
        "text":"Beat \"this\"","message_type":"recommendation"})"));
    EXPECT_EQ(SC_Message_SetText(nullptr, "x"), SC_INVALID_ARGUMENT);
    // A null text takes the key out of the body; it does not write an empty string or a JSON null.
    SC_Message_SetText(m, nullptr);
    EXPECT_FALSE(body(m).contains("text"));
    // A value outside the known targets still gives readable text, not a null pointer.
    EXPECT_STREQ(SC_Message_TargetTypeText(9), "unknown");
}

class MessagesTest : public scmodel::ServiceTest {
protected:
    void addFamilies(ruvu::service::Emulator& e) override { ruvu::service::addMessagesFamily(e); }
    // The base class has to run first, because the controller is created from its client. Each
    // finished request then adds one entry to completion.statuses, which the tests read by
    // position.
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_EQ(SC_Client_CreateMessageController(client, &messages, scmodel::onComplete, &completion), SC_OK);
    }
    void releaseControllers() override { SC_MessageController_Release(messages); }
    // Null until SetUp has created the controller, so releaseControllers does not see an
    // indeterminate pointer if SetUp stops early.
    SC_MessageController* messages = nullptr;
};

// Runs each factory through one table: the call, the exact target it must produce and the message
// type, if it sets one. The targets are compared whole, so an unexpected extra key fails as well.
TEST_F(MessagesTest, FactoriesMakeTheirTargets) {
    Ref<SC_Game> game;
    // This id differs from kGameId on purpose: a null game must give the client's own game, and a
    // given one must give "g-9".
    SC_Game_New(game.out(), "g-9", nullptr, nullptr);
    Ref<SC_Score> score;
    // The score and the challenge below get no identifier, so their targets must consist of the
    // type alone, without an empty or null "id".
    SC_Score_New(score.out());
    Ref<SC_Challenge> challenge;
    SC_Challenge_New(challenge.out(), nullptr);
    Ref<SC_User> user;
    SC_User_New(user.out());
    SC_User_SetIdentifier(user, "u-3");
    struct Case {
        const char* what;
        std::function<SC_Error_t(SC_Message**)> make;
        json target;
        const char* type; // null: none
    } cases[] = {
        {"invitation", [&](SC_Message** o) { return SC_MessageController_CreateGameInvitationMessage(messages, o); },
         json({{"target_type", "invitation"}}), nullptr},
        {"this game", [&](SC_Message** o) { return SC_MessageController_CreateMessageForGame(messages, nullptr, o); },
         json({{"target_type", "game"}, {"id", kGameId}}), nullptr},
        {"a game", [&](SC_Message** o) { return SC_MessageController_CreateMessageForGame(messages, game, o); },
         json({{"target_type", "game"}, {"id", "g-9"}}), nullptr},
        {"recommendation",
         [&](SC_Message** o) { return SC_MessageController_CreateGameRecomendationMessage(messages, game, o); },
         json({{"target_type", "game"}, {"id", "g-9"}}), "recommendation"},
        {"score", [&](SC_Message** o) { return SC_MessageController_CreateMessageForScore(messages, score, o); },
         json({{"target_type", "score"}}), nullptr},
        {"challenge",
         [&](SC_Message** o) { return SC_MessageController_CreateMessageForChallenge(messages, challenge, o); },
         json({{"target_type", "challenge"}}), nullptr},
        {"abuse", [&](SC_Message** o) { return SC_MessageController_CreateUserAbuseReport(messages, user, o); },
         json({{"target_type", "user"}, {"id", "u-3"}}), "abuse_report"},
    };
    for (const Case& k : cases) {
        SC_Message* m = nullptr;
        ASSERT_EQ(k.make(&m), SC_OK) << k.what;
        // The copy is not const, so looking up a missing key yields null and fails the comparison;
        // on a const json the same lookup would be undefined.
        json b = body(m);
        EXPECT_EQ(b["target"], k.target) << k.what;
        if (k.type) EXPECT_EQ(b["message_type"], k.type) << k.what;
        else EXPECT_FALSE(b.contains("message_type")) << k.what;
        // The factory's reference belongs to the caller, so each round gives its message back
        // before the next one overwrites the pointer.
        SC_Message_Release(m);
    }
    // The out pointer is valid in the first four calls, which leaves the null source as the only
    // bad argument. The last two then test a null out pointer and a null controller.
    SC_Message* m = nullptr;
    EXPECT_EQ(SC_MessageController_CreateMessageForScore(messages, nullptr, &m), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_MessageController_CreateMessageForChallenge(messages, nullptr, &m), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_MessageController_CreateMessageForAchievement(messages, nullptr, &m), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_MessageController_CreateUserAbuseReport(messages, nullptr, &m), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_MessageController_CreateGameInvitationMessage(messages, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_MessageController_CreateGameInvitationMessage(nullptr, &m), SC_INVALID_ARGUMENT);
}

TEST_F(MessagesTest, SendsAMessageAndAnAbuseReport) {
    Ref<SC_Message> invite;
    ASSERT_EQ(SC_MessageController_CreateGameInvitationMessage(messages, invite.out()), SC_OK);
    // Without a receiver the submission is refused on the spot and produces no callback. That is
    // why statuses[0] further down belongs to the second, accepted attempt.
    EXPECT_EQ(SC_MessageController_SubmitMessage(messages, invite), SC_INVALID_STATE);
    Ref<SC_MessageReceiver> buddies(newReceiver(true, {"u-1"}));
    SC_Message_AddReceiver(invite, buddies);
    SC_Message_SetText(invite, "Come and play");
    ASSERT_EQ(SC_MessageController_SubmitMessage(messages, invite), SC_OK);
    // SC_OK from the submission means only that sending has started; the outcome exists once the
    // callback has come.
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    std::string me = SC_Session_GetUserIdentifier(SC_Client_GetSession(client));
    std::string channel = std::string("/service/games/") + kGameId + "/users/" + me + "/message";
    EXPECT_EQ(lastMessage(channel, "POST")["data"]["message"],
              json::parse(R"({"target":{"target_type":"invitation"},
                  "receivers":[{"receiver_type":"buddies","users":["u-1"]}],"text":"Come and play"})"));

    // An abuse report goes to the service itself: it needs no receiver of its own.
    Ref<SC_User> user;
    SC_User_New(user.out());
    SC_User_SetIdentifier(user, "u-3");
    Ref<SC_Message> report;
    ASSERT_EQ(SC_MessageController_CreateUserAbuseReport(messages, user, report.out()), SC_OK);
    ASSERT_EQ(SC_MessageController_SubmitMessage(messages, report), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses[1], SC_OK);
    json sent = lastMessage(channel, "POST")["data"]["message"];
    // The test added no receiver, so this entry comes from the library, and it is also what lets
    // the report pass the submit rule that stopped the empty invitation.
    EXPECT_EQ(sent["receivers"], json::parse(R"([{"receiver_type":"system"}])"));
    EXPECT_EQ(sent["message_type"], "abuse_report");
    size_t logged = 0;
    emulator->withState([&](ServiceState& s) { logged = s.family("messages").size(); });
    // The invitation and the report make two. The refused first submission must not have left an
    // entry at the service.
    EXPECT_EQ(logged, 2u);
}

TEST_F(MessagesTest, FailuresReachTheCallbackAndACancelledSendNeverCallsBack) {
    Ref<SC_Message> m;
    SC_MessageController_CreateGameInvitationMessage(messages, m.out());
    // A permitting receiver gets the message past the submit rule, so the failures below come from
    // the service's replies.
    Ref<SC_MessageReceiver> r(newReceiver(true));
    SC_Message_AddReceiver(m, r);
    // The first case fails with HTTP status 500, the second through a "403" carried as the reply's
    // own status; the library reports them with different errors.
    struct Case {
        Script script;
        SC_Error_t status;
    } cases[] = {
        {scmodel::script(".*/message", "POST", 500), SC_HTTP_ERROR},
        {scmodel::script(".*/message", "POST", 0, "403"), SC_UNEXPECTED_STATUS},
    };
    size_t n = 0;
    for (Case& k : cases) {
        emulator->addScript(k.script);
        // The same message is sent in each round, so a failed send must leave it fit for another
        // one.
        ASSERT_EQ(SC_MessageController_SubmitMessage(messages, m), SC_OK);
        ASSERT_TRUE(callbacks(++n));
        EXPECT_EQ(completion.statuses.back(), k.status);
    }
    ASSERT_EQ(SC_MessageController_SubmitMessage(messages, m), SC_OK);
    // The cancel follows directly, before the test waits for anything, so the reply cannot have
    // been delivered yet.
    SC_MessageController_Cancel(messages);
    // Running on for a while gives a late reply the chance to show up. The count must stay at the
    // 2 failures from the loop.
    runFor(400);
    EXPECT_EQ(completion.statuses.size(), n);
    EXPECT_EQ(SC_MessageController_SubmitMessage(messages, nullptr), SC_INVALID_ARGUMENT);
}

} // namespace
