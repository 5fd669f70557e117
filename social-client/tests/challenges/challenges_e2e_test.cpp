// Challenges against the local service: the rules refused before anything is sent, creating and
// submitting the contender's score, accepting, rejecting and completing a challenge addressed to
// the player, the open and history lists with their reader, failures reaching the callback with
// their result code (and a refused accept leaving the challenge as it was), and cancelled
// operations that never call back.
#include "ruvu_service/challenges_family.h"
#include "sc_challenge.h"
#include "model_test_support.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using ruvu::service::Script;
using ruvu::service::ServiceState;

namespace {

// The second player in these tests: contender of the seeded challenges, contestant of the created
// ones, and owner of the score that the controller turns down.
const std::string kOther = "u-other";

// Drives two controllers of one client. The single-challenge controller reports to the inherited
// `completion` and the list controller to `listed`, so a test can count the outcomes of one
// without the loads of the other getting in between. Most tests call loadOpen() first, because
// creating a challenge needs a session and seeding one for the player needs their identifier.
class ChallengesTest : public scmodel::ServiceTest {
protected:
    void addFamilies(ruvu::service::Emulator& e) override { ruvu::service::addChallengesFamily(e); }

    // The base runs first because both controllers are created on its client. A failed assertion
    // here is fatal, so gtest then skips the test body.
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_EQ(SC_Client_CreateChallengeController(client, &challenge, scmodel::onComplete, &completion), SC_OK);
        ASSERT_EQ(SC_Client_CreateChallengesController(client, &challenges, scmodel::onComplete, &listed), SC_OK);
        // Taken before sign-in and used for the whole test, so the client has to keep the same
        // session object when the player signs in. It is borrowed: releaseControllers() gives back
        // the two controllers and leaves the session alone.
        session = SC_Client_GetSession(client);
    }
    void releaseControllers() override {
        SC_ChallengeController_Release(challenge);
        SC_ChallengesController_Release(challenges);
    }

    // Without a tail this is the channel for loading lists and creating a challenge; with "/" and
    // an identifier it is the channel that updates that one challenge. challengeMessages() uses
    // the bare form as a prefix that covers both.
    std::string channel(const std::string& tail = "") {
        return std::string("/service/games/") + kGameId + "/challenges" + tail;
    }
    // Gives an empty string while the session has no player yet, since building a std::string from
    // a null pointer is undefined. Call loadOpen() first where the real identifier matters.
    std::string myId() {
        const char* id = SC_Session_GetUserIdentifier(session);
        return id ? id : "";
    }
    SC_User* me() { return SC_Session_GetUser(session); }

    // Loads the open list (which also opens the session) and waits for it.
    void loadOpen() {
        // The count is taken before the load starts, so the wait ends on this load's own callback
        // even when earlier loads have already reported. An ASSERT failing in this helper leaves
        // only the helper; the calling test goes on.
        size_t before = listed.statuses.size();
        ASSERT_EQ(SC_ChallengesController_LoadOpenChallenges(challenges), SC_OK);
        ASSERT_TRUE(runUntil([&] { return listed.statuses.size() > before; }));
        ASSERT_EQ(listed.statuses.back(), SC_OK);
    }

    // A challenge by another player, stored as the service would after its creation.
    std::string seedChallenge(const std::string& state, bool addressedToMe, double contenderResult = 3.0) {
        // With addressedToMe the session must already be open, or the row would get an empty
        // contestant. Without it the row has no contestant key at all, which is how a challenge
        // open to anyone is stored here. The stake is 0, so the balance never stands in the way of
        // accepting, and the default result of 3.0 leaves room for a lower one to win.
        std::string id;
        std::string mine = myId();
        emulator->withState([&](ServiceState& s) {
            s.users[kOther] = json{{"id", kOther}, {"login", "rival"}};
            id = s.newId("seed");
            json row{{"id", id},
                     {"game_id", kGameId},
                     {"state", state},
                     {"level", 4},
                     {"mode", 0},
                     {"stake", {{"amount", 0}, {"currency", "DBB"}}},
                     {"contender", kOther},
                     {"contender_score",
                      {{"id", s.newId("cs")}, {"result", contenderResult}, {"level", 4}, {"mode", 0}, {"context", json::object()}}},
                     {"created_at", "2026-3-4T5:6:7+0000"},
                     {"context", {{"wager", "25l"}}},
                     {"order", s.nextNumber++}};
            if (addressedToMe) row["contestant"] = mine;
            json& rows = s.family("challenges");
            // The family may not hold an object yet. Indexing a JSON array by a string key throws,
            // so the first seeding makes it an object and later ones add to it.
            if (!rows.is_object()) rows = json::object();
            rows[id] = row;
        });
        return id;
    }

    // The caller owns the returned score; the tests hand it straight to a Ref. Level 4 and the
    // default mode 0 match what seedChallenge() stores. No user is set, which leaves it to the
    // submission to fill in the player.
    SC_Score* newScore(double result, int32_t mode = 0) {
        SC_Score* score = nullptr;
        SC_Score_New(&score);
        SC_Score_SetResult(score, result);
        SC_Score_SetMode(score, mode);
        SC_Score_SetLevel(score, 4);
        return score;
    }

    // The first loaded challenge with this identifier.
    SC_Challenge* find(const std::string& id) {
        // Null both when no list is loaded and when no entry matches. The pointer is the list's
        // own object and no reference is added, so a change the controller makes to it shows up in
        // a later find() without reloading.
        SC_ChallengeList* list = SC_ChallengesController_GetChallenges(challenges);
        if (!list) return nullptr;
        for (unsigned i = 0; i < SC_ChallengeList_GetChallengesCount(list); ++i) {
            SC_Challenge* c = SC_ChallengeList_GetChallenge(list, i);
            // Entries without an identifier are skipped before the comparison, because comparing a
            // std::string with a null pointer is undefined.
            if (SC_Challenge_GetIdentifier(c) && id == SC_String_GetData(SC_Challenge_GetIdentifier(c))) return c;
        }
        return nullptr;
    }

    // Counts loads, creations and updates alike: rfind with position 0 matches only at the start
    // of the channel. Session requests go to another channel and are left out, so equal counts
    // before and after a step mean that no challenge message was sent.
    size_t challengeMessages() {
        size_t n = 0;
        for (auto& r : emulator->requests())
            if (r.channel.rfind(channel(), 0) == 0) ++n;
        return n;
    }

public:
    // These members are public because the table in the first test reaches `challenge` through a
    // ChallengesTest pointer. A TEST_F body is a derived class, and C++ does not let it use a
    // protected member through a pointer to the base.
    SC_Session* session = nullptr;
    SC_ChallengeController* challenge = nullptr;
    SC_ChallengesController* challenges = nullptr;
    scmodel::Completion listed;
};

// The steps share one controller, so their order matters: first no session, then a session without
// a challenge, then refused creations, and last a challenge that exists but has not been
// submitted.
TEST_F(ChallengesTest, RulesAreRefusedBeforeAnythingIsSent) {
    // One stake for each outcome: 0 is covered, 1001 is more than the player has after sign-in,
    // and -5 is refused as an argument and not as a matter of balance.
    scmodel::Ref<SC_Money> zero, tooMuch, negative;
    SC_Client_CreateMoney(client, zero.out(), 0);
    SC_Client_CreateMoney(client, tooMuch.out(), 1001);
    SC_Client_CreateMoney(client, negative.out(), -5);
    // Before the session exists.
    EXPECT_EQ(SC_ChallengeController_CreateChallenge(challenge, zero, nullptr, 0, 1), SC_NOT_AUTHENTICATED);
    loadOpen();
    // Taken after loadOpen(), whose own request goes to the same channel and would otherwise count
    // as something the refused calls had sent.
    size_t sent = challengeMessages();

    // The operation is a plain function pointer, so its lambdas cannot capture anything and get
    // the fixture as their argument.
    struct Case {
        const char* what;
        SC_Error_t (*op)(ChallengesTest*);
        SC_Error_t expected;
    } cases[] = {
        {"no challenge: accept", [](ChallengesTest* t) { return SC_ChallengeController_AcceptChallenge(t->challenge); },
         SC_NO_CHALLENGE},
        {"no challenge: reject", [](ChallengesTest* t) { return SC_ChallengeController_RejectChallenge(t->challenge); },
         SC_NO_CHALLENGE},
        {"no challenge: submit", [](ChallengesTest* t) { return SC_ChallengeController_SubmitChallenge(t->challenge); },
         SC_NO_CHALLENGE},
        {"null controller", [](ChallengesTest*) { return SC_ChallengeController_AcceptChallenge(nullptr); },
         SC_INVALID_ARGUMENT},
    };
    for (const Case& k : cases) EXPECT_EQ(k.op(this), k.expected) << k.what;
    scmodel::Ref<SC_Score> score(newScore(1.0));
    EXPECT_EQ(SC_ChallengeController_SubmitChallengeScore(challenge, score), SC_NO_CHALLENGE);

    EXPECT_EQ(SC_ChallengeController_CreateChallenge(challenge, nullptr, nullptr, 0, 1), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_ChallengeController_CreateChallenge(challenge, negative, nullptr, 0, 1), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_ChallengeController_CreateChallenge(challenge, tooMuch, nullptr, 0, 1), SC_BALANCE_TOO_LOW);
    // The three refused creations leave no half-made challenge behind as the current one.
    EXPECT_EQ(SC_ChallengeController_GetChallenge(challenge), nullptr);

    // Mode 1 and level 7 differ, so a mix-up of the two neighbouring integer arguments would show
    // in the checks below.
    ASSERT_EQ(SC_ChallengeController_CreateChallenge(challenge, zero, nullptr, 1, 7), SC_OK);
    SC_Challenge* created = SC_ChallengeController_GetChallenge(challenge);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(SC_Session_GetChallenge(session), created);
    EXPECT_EQ(SC_Challenge_GetContender(created), me());
    EXPECT_EQ(SC_Challenge_GetMode(created), 1);
    EXPECT_EQ(SC_Challenge_GetLevel(created), 7);
    // Never submitted: accepting passes the playable check, rejecting an unassigned one does not.
    EXPECT_EQ(SC_ChallengeController_RejectChallenge(challenge), SC_CHALLENGE_NOT_REJECTABLE);

    // The score has mode 2 and the challenge mode 1. The check comes before any change: the
    // challenge stays in its created state and does not keep the score.
    scmodel::Ref<SC_Score> wrongMode(newScore(1.0, 2));
    EXPECT_EQ(SC_ChallengeController_SubmitChallengeScore(challenge, wrongMode), SC_CHALLENGE_MODE_MISMATCH);
    EXPECT_TRUE(SC_Challenge_IsCreated(created));
    EXPECT_EQ(SC_Challenge_GetContenderScore(created), nullptr);

    // The mode is 1 like the challenge's, so it cannot be the reason here. The score already
    // belongs to another user, and the submission refuses it where it would have filled in the
    // player for a score without one.
    scmodel::Ref<SC_Score> someoneElses(newScore(1.0, 1));
    scmodel::Ref<SC_User> other;
    SC_User_New(other.out());
    SC_User_SetIdentifier(other, kOther.c_str());
    SC_Score_SetUser(someoneElses, other);
    EXPECT_EQ(SC_ChallengeController_SubmitChallengeScore(challenge, someoneElses), SC_INVALID_ARGUMENT);

    // Gives a message or callback that was wrongly queued time to appear. A refusal is reported by
    // the return value alone, so `completion` must still be empty.
    runFor(100);
    EXPECT_EQ(challengeMessages(), sent);
    EXPECT_TRUE(completion.statuses.empty());
}

// The client makes a challenge of its session's player by the controller's rules, without making
// it the session's current challenge or sending anything.
TEST_F(ChallengesTest, TheClientMakesAChallengeByTheSameRules) {
    scmodel::Ref<SC_Money> stake, tooMuch;
    SC_Client_CreateMoney(client, stake.out(), 500);
    SC_Client_CreateMoney(client, tooMuch.out(), 1001);
    // Starts as null and is passed to each refused call below, so the later null check shows that
    // no failure handed out an object.
    SC_Challenge* made = nullptr;
    EXPECT_EQ(SC_Client_CreateChallenge(client, stake, nullptr, 0, 1, &made), SC_NOT_AUTHENTICATED);
    loadOpen();
    size_t sent = challengeMessages();
    EXPECT_EQ(SC_Client_CreateChallenge(nullptr, stake, nullptr, 0, 1, &made), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Client_CreateChallenge(client, nullptr, nullptr, 0, 1, &made), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Client_CreateChallenge(client, tooMuch, nullptr, 0, 1, &made), SC_BALANCE_TOO_LOW);
    EXPECT_EQ(made, nullptr);
    scmodel::Ref<SC_User> other;
    SC_User_New(other.out());
    SC_User_SetIdentifier(other, kOther.c_str());
    // A stake of 500 is covered where 1001 was not. The pointer checks that follow show that the
    // challenge holds the very stake and user objects passed in, not copies of them.
    ASSERT_EQ(SC_Client_CreateChallenge(client, stake, other, 2, 5, &made), SC_OK);
    // Takes over the reference that the call handed out without adding one. The count of 1 checked
    // below therefore also means that neither the client nor the session kept a reference.
    scmodel::Ref<SC_Challenge> challengeMade(made);
    EXPECT_EQ(SC_Challenge_GetContender(made), me());
    EXPECT_EQ(SC_Challenge_GetContestant(made), other.p);
    EXPECT_EQ(SC_Challenge_GetStake(made), stake.p);
    EXPECT_EQ(SC_Challenge_GetMode(made), 2);
    EXPECT_EQ(SC_Challenge_GetLevel(made), 5);
    EXPECT_TRUE(SC_Challenge_IsCreated(made));
    // This is the difference from the controller's creation, which does make the new challenge the
    // session's current one.
    EXPECT_EQ(SC_Session_GetChallenge(session), nullptr);
    EXPECT_EQ(SC_Object_GetRetainCount(made), 1u); // the caller's
    runFor(50);
    EXPECT_EQ(challengeMessages(), sent);
}

// Balances are compared as numbers, never by wrapping subtraction or as unsigned values: with a
// negative balance a zero stake is still covered and any other stake is not.
TEST_F(ChallengesTest, ANegativeBalanceCoversOnlyAZeroStake) {
    // The script rewrites the reply that opens the session, so it has to be added before
    // loadOpen() sends that request.
    Script negative = scmodel::script(std::string("/service/games/") + kGameId + "/session", "POST");
    negative.edit = [](json& reply) { reply[0]["data"]["user"]["balance"]["amount"] = -5; };
    emulator->addScript(negative);
    loadOpen();
    ASSERT_EQ(SC_Money_GetAmount(SC_User_GetBalance(me())), -5);
    scmodel::Ref<SC_Money> zero, five, huge;
    SC_Client_CreateMoney(client, zero.out(), 0);
    SC_Client_CreateMoney(client, five.out(), 5);
    // The largest 32-bit value exposes a check by subtraction: -5 - 2147483647 is -2147483652,
    // which wraps to 2147483644 and looks like money left over. The stake of 5 exposes an unsigned
    // comparison, where -5 reads as 4294967291 and seems to cover it.
    SC_Client_CreateMoney(client, huge.out(), 2147483647);
    EXPECT_EQ(SC_ChallengeController_CreateChallenge(challenge, five, nullptr, 0, 1), SC_BALANCE_TOO_LOW);
    EXPECT_EQ(SC_ChallengeController_CreateChallenge(challenge, huge, nullptr, 0, 1), SC_BALANCE_TOO_LOW);
    EXPECT_EQ(SC_ChallengeController_CreateChallenge(challenge, zero, nullptr, 0, 1), SC_OK);

    // Accepting a challenge whose stake the balance does not cover.
    scmodel::Ref<SC_Challenge> costly;
    // Built without the client or the controller, because CreateChallenge would already refuse
    // this stake and the check made on accepting would not be reached.
    SC_Challenge_New(costly.out(), huge);
    ASSERT_EQ(SC_ChallengeController_SetChallenge(challenge, costly), SC_OK);
    EXPECT_EQ(SC_ChallengeController_AcceptChallenge(challenge), SC_BALANCE_TOO_LOW);
    EXPECT_TRUE(SC_Challenge_IsCreated(costly));
}

// Creating a challenge only prepares it; submitting the contender's score is what sends it. The
// test checks the local changes right after the call, then the message, then what the reply wrote
// back.
TEST_F(ChallengesTest, TheContendersScoreSendsTheNewChallenge) {
    loadOpen();
    scmodel::Ref<SC_Money> zero;
    SC_Client_CreateMoney(client, zero.out(), 0);
    scmodel::Ref<SC_User> rival;
    SC_User_New(rival.out());
    SC_User_SetIdentifier(rival, kOther.c_str());
    // The service has to know the rival's login, since the local user object carries only an
    // identifier. Finding "rival" on the contestant later therefore proves that it came from the
    // reply.
    emulator->withState([](ServiceState& s) { s.users[kOther] = json{{"id", kOther}, {"login", "rival"}}; });
    ASSERT_EQ(SC_ChallengeController_CreateChallenge(challenge, zero, rival, 0, 4), SC_OK);
    SC_Challenge* c = SC_ChallengeController_GetChallenge(challenge);
    scmodel::Ref<SC_Context> context;
    SC_Context_New(context.out());
    scmodel::Ref<SC_String> wager;
    SC_String_New(wager.out(), "25l");
    SC_Context_Put(context, "wager", wager);
    ASSERT_EQ(SC_Challenge_SetContext(c, context), SC_OK);

    scmodel::Ref<SC_Score> score(newScore(2.0));
    ASSERT_EQ(SC_ChallengeController_SubmitChallengeScore(challenge, score), SC_OK);
    // Checked before waiting for the callback: the challenge is opened and the score gets its user
    // when the call starts, not when the reply comes.
    EXPECT_TRUE(SC_Challenge_IsOpen(c));
    EXPECT_EQ(SC_Score_GetUser(score), me());
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses[0], SC_OK);

    json sent = lastMessage(channel(), "POST")["data"]["challenge"];
    ASSERT_TRUE(sent.is_object());
    // Sent as "open" even though a contestant is named; it is the reply that turns the challenge
    // into an assigned one. The message has no identifier either, because the service gives the
    // challenge one.
    EXPECT_EQ(sent["state"], "open");
    EXPECT_EQ(sent["contender_id"], myId());
    EXPECT_EQ(sent["contestant_id"], kOther);
    EXPECT_EQ(sent["level"], 4);
    EXPECT_EQ(sent["context"], json({{"wager", "25l"}}));
    EXPECT_EQ(sent["contender_score"]["user_id"], myId());
    EXPECT_TRUE(sent["contender_score"]["device_id"].is_string());
    EXPECT_FALSE(sent.contains("id"));

    // The reply refreshed the same object.
    ASSERT_NE(SC_Challenge_GetIdentifier(c), nullptr);
    EXPECT_TRUE(SC_Challenge_IsAssigned(c));
    EXPECT_EQ(std::string(SC_String_GetData(SC_User_GetLogin(SC_Challenge_GetContestant(c)))), "rival");
    EXPECT_NE(SC_Score_GetIdentifier(SC_Challenge_GetContenderScore(c)), nullptr);
    EXPECT_EQ(SC_Session_GetChallenge(session), c);
}

// Follows one challenge from assigned through accepted to complete, with the player as contestant
// throughout.
TEST_F(ChallengesTest, AChallengeAddressedToThePlayerIsAcceptedAndCompleted) {
    // Two loads are needed: this one opens the session, so that the seeded row can name the
    // player, and the second fetches the seeded rows.
    loadOpen();
    std::string id = seedChallenge("assigned", true, 3.0);
    std::string notMine = seedChallenge("open", false);
    loadOpen();
    ASSERT_EQ(SC_ChallengeList_GetChallengesCount(SC_ChallengesController_GetChallenges(challenges)), 2u);
    json asked = lastMessage(channel(), "GET")["data"];
    // The whole object is compared, so this also checks that no mode is sent while none has been
    // set on the controller.
    EXPECT_EQ(asked, json({{"search_list_id", "#open"}, {"user_id", myId()}}));
    SC_Challenge* listedOne = find(id);
    ASSERT_NE(listedOne, nullptr);
    ASSERT_NE(find(notMine), nullptr);
    EXPECT_TRUE(SC_Challenge_IsAssigned(listedOne));

    ASSERT_EQ(SC_ChallengeController_SetChallenge(challenge, listedOne), SC_OK);
    ASSERT_EQ(SC_ChallengeController_AcceptChallenge(challenge), SC_OK);
    // The state changes as soon as the call succeeds; the reply has yet to arrive. A refusal
    // therefore has to undo it, which a later test checks.
    EXPECT_TRUE(SC_Challenge_IsAccepted(listedOne));
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    json accept = lastMessage(channel("/" + id), "PUT")["data"]["challenge"];
    EXPECT_EQ(accept["state"], "accepted");
    EXPECT_EQ(accept["contestant_id"], myId());
    // The contender's score already exists at the service, so it goes as an identifier only. The
    // player has not played yet, so there is no contestant score to send.
    EXPECT_TRUE(accept["contender_score_id"].is_string());
    EXPECT_FALSE(accept.contains("contestant_score"));

    // A lower result wins.
    scmodel::Ref<SC_Score> score(newScore(1.0));
    // The same call that opened a new challenge for its contender completes this one, because the
    // challenge is accepted and the player is its contestant. The player's 1.0 is below the seeded
    // 3.0, so the contestant wins.
    ASSERT_EQ(SC_ChallengeController_SubmitChallengeScore(challenge, score), SC_OK);
    EXPECT_TRUE(SC_Challenge_IsComplete(listedOne));
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    json complete = lastMessage(channel("/" + id), "PUT")["data"]["challenge"];
    EXPECT_EQ(complete["state"], "complete");
    EXPECT_EQ(complete["contestant_score"]["user_id"], myId());
    EXPECT_TRUE(SC_Challenge_IsComplete(listedOne));
    EXPECT_EQ(SC_Challenge_GetWinner(listedOne), SC_Challenge_GetContestant(listedOne));
    EXPECT_EQ(SC_Challenge_GetLoser(listedOne), SC_Challenge_GetContender(listedOne));
    EXPECT_TRUE(SC_Challenge_IsWinner(listedOne, me()));
    EXPECT_NE(SC_Challenge_GetCompletedAt(listedOne), nullptr);

    // The history shows it, newest first, with the same verdict.
    size_t before = listed.statuses.size();
    ASSERT_EQ(SC_ChallengesController_LoadChallengeHistory(challenges), SC_OK);
    ASSERT_TRUE(runUntil([&] { return listed.statuses.size() > before; }));
    ASSERT_EQ(listed.statuses.back(), SC_OK);
    EXPECT_EQ(lastMessage(channel(), "GET")["data"]["search_list_id"], "#history");
    SC_ChallengeList* history = SC_ChallengesController_GetChallenges(challenges);
    // Only the completed challenge is here: the second seeded one is still open and belongs to the
    // open list.
    ASSERT_EQ(SC_ChallengeList_GetChallengesCount(history), 1u);
    SC_Challenge* done = SC_ChallengeList_GetChallenge(history, 0);
    EXPECT_TRUE(SC_Challenge_IsComplete(done));
    EXPECT_TRUE(SC_Challenge_IsWinner(done, me()));
}

TEST_F(ChallengesTest, ThePlayerRejectsAChallengeAddressedToThem) {
    loadOpen();
    std::string id = seedChallenge("assigned", true);
    loadOpen();
    ASSERT_EQ(SC_ChallengeController_SetChallenge(challenge, find(id)), SC_OK);
    ASSERT_EQ(SC_ChallengeController_RejectChallenge(challenge), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses[0], SC_OK);
    EXPECT_EQ(lastMessage(channel("/" + id), "PUT")["data"]["challenge"]["state"], "rejected");
    // find() searches the list loaded before the rejection, so this sees the change in the object
    // that the list and the controller share.
    EXPECT_TRUE(SC_Challenge_IsRejected(find(id)));
}

// A refused accept or reject leaves the challenge as the service still has it: assigned, with
// the same contestant, so that the player can try again.
TEST_F(ChallengesTest, ARefusedAcceptOrRejectLeavesTheChallengeAsItWas) {
    loadOpen();
    std::string id = seedChallenge("assigned", true);
    loadOpen();
    SC_Challenge* c = find(id);
    // Kept to compare pointers later: after the refusal the challenge must hold the same user
    // object, not merely one with the same identifier.
    SC_User* contestant = SC_Challenge_GetContestant(c);
    ASSERT_EQ(SC_ChallengeController_SetChallenge(challenge, c), SC_OK);
    // The service changes nothing for either refusal.
    Script refused = scmodel::script(channel("/" + id), "PUT", 0, "500");
    refused.skipHandling = true;
    // The two failures differ in kind. The first is a delivered reply whose own status is "500",
    // reported as SC_UNEXPECTED_STATUS; the second is an HTTP 503, reported as SC_HTTP_ERROR. Each
    // script serves one request in the order added, so the accept meets the first, the reject the
    // second, and the final accept neither.
    emulator->addScript(refused);
    Script unavailable = scmodel::script(channel("/" + id), "PUT", 503);
    unavailable.skipHandling = true;
    emulator->addScript(unavailable);
    ASSERT_EQ(SC_ChallengeController_AcceptChallenge(challenge), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses[0], SC_UNEXPECTED_STATUS);
    EXPECT_TRUE(SC_Challenge_IsAssigned(c));
    EXPECT_EQ(SC_Challenge_GetContestant(c), contestant);
    ASSERT_EQ(SC_ChallengeController_RejectChallenge(challenge), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses[1], SC_HTTP_ERROR);
    EXPECT_TRUE(SC_Challenge_IsAssigned(c));
    // The retry goes through.
    ASSERT_EQ(SC_ChallengeController_AcceptChallenge(challenge), SC_OK);
    ASSERT_TRUE(callbacks(3));
    EXPECT_EQ(completion.statuses[2], SC_OK);
    EXPECT_TRUE(SC_Challenge_IsAccepted(c));
}

// The stale copy passes the controller's own checks, so the call starts with SC_OK and the refusal
// can only come from the service.
TEST_F(ChallengesTest, TheServiceRefusingAStrangersAcceptReachesTheCallback) {
    loadOpen();
    std::string id = seedChallenge("accepted", false);
    // The service's copy is no longer open; the player's copy still says so.
    scmodel::Ref<SC_Challenge> stale;
    SC_Challenge_New(stale.out(), nullptr);
    ASSERT_EQ(scmodel::parse(R"({"id":")" + id + R"(","state":"open","contender":{"id":"u-other"}})",
                             [&](SC_JSONParser* p) { return SC_Challenge_StartParsing(stale, p); }),
              SC_OK);
    ASSERT_EQ(SC_ChallengeController_SetChallenge(challenge, stale), SC_OK);
    ASSERT_EQ(SC_ChallengeController_AcceptChallenge(challenge), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses[0], SC_UNEXPECTED_STATUS);
    // Back to open, the state before the accept, and not the "accepted" that the service holds.
    EXPECT_TRUE(SC_Challenge_IsOpen(stale));
}

// A challenge identifier from a reply goes into the update's channel: one that would change the
// channel's path is refused and nothing goes out on another channel.
TEST_F(ChallengesTest, AnIdentifierThatWouldChangeTheChannelIsRefused) {
    loadOpen();
    // One adds a path segment, one names the parent level, and one holds a line break.
    for (const char* id : {"a/b", "..", "x\ny"}) {
        scmodel::Ref<SC_Challenge> odd;
        SC_Challenge_New(odd.out(), nullptr);
        // Built as a JSON value and then dumped, so the line break is escaped and the parser gets
        // valid JSON. The identifier must survive parsing for the refusal to happen in the update.
        json reply = {{"id", id}, {"state", "open"}, {"contender", {{"id", "u-other"}}}};
        ASSERT_EQ(scmodel::parse(reply.dump(), [&](SC_JSONParser* p) { return SC_Challenge_StartParsing(odd, p); }),
                  SC_OK);
        ASSERT_EQ(SC_ChallengeController_SetChallenge(challenge, odd), SC_OK);
        size_t before = completion.statuses.size();
        SC_Error_t started = SC_ChallengeController_AcceptChallenge(challenge);
        // The refusal may come as the return value or through the callback. Only a call that
        // started owes a callback, so waiting in the other case would run out of time. The
        // challenge must stay open both ways.
        if (started == SC_OK) {
            ASSERT_TRUE(callbacks(before + 1)) << id;
            EXPECT_NE(completion.statuses.back(), SC_OK) << id;
        }
        EXPECT_TRUE(SC_Challenge_IsOpen(odd)) << id;
    }
    // Looks at requests on every channel, since a message sent to the wrong place would not show
    // up under the challenges prefix.
    for (auto& r : emulator->requests()) EXPECT_EQ(r.method == "PUT", false) << r.channel;
}

// Separates the reader's two refusals: an integer where an object or array belongs gives
// SC_NOT_SUPPORTED, while text, a nested array or a challenge without an identifier gives
// SC_INVALID_RESPONSE. One bad entry fails the whole list, even after a good one.
TEST_F(ChallengesTest, ListReplies) {
    loadOpen();
    struct Case {
        const char* what;
        json challengesValue;
        SC_Error_t status;
        int count; // -1: no list
    } cases[] = {
        {"empty array", json::array(), SC_OK, 0},
        {"two wrappers", json::parse(R"([{"challenge":{"id":"a"}},{"challenge":{"id":"b","state":"open"}}])"), SC_OK, 2},
        {"integer in the list", json::parse(R"([{"challenge":{"id":"a"}},5])"), SC_NOT_SUPPORTED, -1},
        {"integer in a wrapper", json::parse(R"([{"other":5}])"), SC_NOT_SUPPORTED, -1},
        {"text in a wrapper", json::parse(R"([{"other":"x"}])"), SC_INVALID_RESPONSE, -1},
        {"bad challenge", json::parse(R"([{"challenge":{"state":"open"}}])"), SC_INVALID_RESPONSE, -1},
        {"nested arrays", json::parse(R"([[]])"), SC_INVALID_RESPONSE, -1},
    };
    for (const Case& k : cases) {
        Script s = scmodel::script(channel(), "GET");
        json value = k.challengesValue;
        // Replaces only the data of the service's reply and keeps its successful status, so the
        // outcome depends on the reader alone. The value is captured by copy because the edit runs
        // later, when the reply is made.
        s.edit = [value](json& reply) { reply[0]["data"] = json{{"challenges", value}}; };
        emulator->addScript(s);
        size_t before = listed.statuses.size();
        ASSERT_EQ(SC_ChallengesController_LoadChallengeHistory(challenges), SC_OK);
        ASSERT_TRUE(runUntil([&] { return listed.statuses.size() > before; })) << k.what;
        EXPECT_EQ(listed.statuses.back(), k.status) << k.what;
        SC_ChallengeList* list = SC_ChallengesController_GetChallenges(challenges);
        if (k.count < 0) {
            // The case before the first failing one loaded two challenges, so null here means that
            // the failed load dropped the old list.
            EXPECT_EQ(list, nullptr) << k.what;
        } else {
            ASSERT_NE(list, nullptr) << k.what;
            EXPECT_EQ(SC_ChallengeList_GetChallengesCount(list), static_cast<unsigned>(k.count)) << k.what;
        }
    }
}

TEST_F(ChallengesTest, FailedLoadsReachTheCallbackWithoutAList) {
    loadOpen();
    // Makes sure there is a list to lose; without it the null checks after the failures would
    // prove nothing.
    ASSERT_NE(SC_ChallengesController_GetChallenges(challenges), nullptr);
    struct Case {
        Script script;
        SC_Error_t status;
    } cases[] = {
        {scmodel::script(channel(), "GET", 500), SC_HTTP_ERROR},
        {scmodel::script(channel(), "GET", 0, "404"), SC_UNEXPECTED_STATUS},
    };
    for (Case& k : cases) {
        emulator->addScript(k.script);
        size_t before = listed.statuses.size();
        ASSERT_EQ(SC_ChallengesController_LoadOpenChallenges(challenges), SC_OK);
        ASSERT_TRUE(runUntil([&] { return listed.statuses.size() > before; }));
        EXPECT_EQ(listed.statuses.back(), k.status);
        EXPECT_EQ(SC_ChallengesController_GetChallenges(challenges), nullptr);
    }
    SC_ChallengesController_SetMode(challenges, 2);
    EXPECT_EQ(SC_ChallengesController_GetMode(challenges), 2);
    // Also shows that the controller can be used again after failed loads, and that the mode set
    // above now goes out with the request.
    loadOpen();
    EXPECT_EQ(lastMessage(channel(), "GET")["data"]["mode"], 2);
}

TEST_F(ChallengesTest, CancelledOperationsNeverCallBack) {
    loadOpen();
    size_t before = listed.statuses.size();
    // A new load replaces the running one: one callback, for the second.
    Script slow = scmodel::script(channel(), "GET");
    slow.stall = true;
    emulator->addScript(slow);
    ASSERT_EQ(SC_ChallengesController_LoadOpenChallenges(challenges), SC_OK);
    // Waits until the service is really holding the first load, so the second one replaces a
    // request already under way and not one still waiting to be sent.
    ASSERT_TRUE(runUntil([&] { return emulator->stalledCount() == 1; }));
    ASSERT_EQ(SC_ChallengesController_LoadChallengeHistory(challenges), SC_OK);
    ASSERT_TRUE(runUntil([&] { return listed.statuses.size() > before; }));
    // Lets the held reply go after the second load has finished. It must be ignored when it
    // arrives, which leaves the count one above `before`.
    emulator->releaseStalls();
    runFor(300);
    EXPECT_EQ(listed.statuses.size(), before + 1);

    std::string id = seedChallenge("assigned", true);
    loadOpen();
    ASSERT_EQ(SC_ChallengeController_SetChallenge(challenge, find(id)), SC_OK);
    ASSERT_EQ(SC_ChallengeController_AcceptChallenge(challenge), SC_OK);
    EXPECT_EQ(SC_ChallengeController_Cancel(challenge), SC_OK);
    ASSERT_EQ(SC_ChallengesController_LoadOpenChallenges(challenges), SC_OK);
    SC_ChallengesController_Cancel(challenges);
    // The list loaded just before is gone too: a cancelled load leaves no list. Anything needed
    // from find() has to be fetched before this point.
    EXPECT_EQ(SC_ChallengesController_GetChallenges(challenges), nullptr);
    runFor(500);
    EXPECT_TRUE(completion.statuses.empty());
    // The two are the history load and the loadOpen() above; the replaced load and the cancelled
    // one add nothing.
    EXPECT_EQ(listed.statuses.size(), before + 2);
}

} // namespace
