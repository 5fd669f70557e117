// Scores against the local service: submitting a score, loading leaderboard ranges with paging
// and the search definition, a local score merged at its rank, failures reaching the callback
// with their result code, and a cancelled load that never calls back.
#include "bps.h"
#include "ruvu_service/rankings_family.h"
#include "ruvu_service/scores_family.h"
#include "sc_client.h"
#include "sc_score.h"
#include "sc_session.h"
#include "model_test_support.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using ruvu::service::Emulator;
using ruvu::service::EmulatorConfig;
using ruvu::service::Script;

namespace {

using scmodel::onComplete;
using scmodel::Ref;
using scmodel::script;

// Runs the scores and score controllers against the emulated service and checks both ends: the
// requests the emulator recorded and the results the client holds. A test usually seeds rows in
// the service state, starts a load or submission, waits with callbacks(n) until n completions have
// arrived, then reads lastData() for what was sent and logins() for the resulting list. Both
// controllers report into the same completion record, so its statuses are numbered across all
// calls of a test. Calls refused at once return their error directly and add no status.
class ScoresTest : public scmodel::ServiceTest {
protected:
    // Centred loads ask the rankings channel before they load a range, so the scores family alone
    // would not be enough.
    void addFamilies(Emulator& e) override {
        ruvu::service::addScoresFamily(e);
        ruvu::service::addRankingsFamily(e);
    }

    void SetUp() override {
        ServiceTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // controllers would be created from a client that may not exist.
        if (HasFatalFailure()) return;
        ASSERT_EQ(SC_Client_CreateScoresController(client, &scores, onComplete, &completion), SC_OK);
        ASSERT_EQ(SC_Client_CreateScoreController(client, &submitter, onComplete, &completion), SC_OK);
    }

    // Gives back the two controllers made in SetUp; the tests release only the objects they create
    // themselves.
    void releaseControllers() override {
        SC_ScoresController_Release(scores);
        SC_ScoreController_Release(submitter);
    }

    // Leaderboard rows of other players, best (lowest) first: results 0, 10, ...
    void seedRows(int count, int mode = 0) {
        emulator->withState([&](ruvu::service::ServiceState& s) {
            json& rows = s.family("scores");
            // Creates the array on first use, so rows already there are kept. Identifiers start at
            // o1 and r1 on every call, so a second call in one test would repeat them.
            if (!rows.is_array()) rows = json::array();
            for (int i = 0; i < count; ++i) {
                std::string uid = "o" + std::to_string(i + 1);
                // The row holds only the user's id; the login that logins() shows later comes from
                // this entry.
                s.users[uid] = json{{"id", uid}, {"login", "other" + std::to_string(i + 1)}, {"state", "active"}};
                // For i = 2 this gives row r3 of user o3 with result 20, which stands third
                // because lower results rank first.
                rows.push_back(json{{"id", "r" + std::to_string(i + 1)}, {"user_id", uid}, {"device_id", "dx"},
                                    {"result", 10.0 * i}, {"minor_result", 0.0}, {"level", 1},
                                    {"mode", mode}, {"context", json::object()}});
            }
        });
    }

    // Goes through all recorded requests without stopping, so the latest match wins. With no match
    // the result is a null JSON value. Rankings requests have a longer channel name and are not
    // counted.
    json lastData(const std::string& method) {
        json data;
        for (auto& r : emulator->requests())
            if (r.channel == std::string("/service/games/") + kGameId + "/scores" && r.method == method)
                data = r.message.value("data", json());
        return data;
    }

    // Turns the current list into texts such as "1:other1", rank before login, with "-" for a
    // score without user or login. A missing list and an empty one both give an empty vector.
    std::vector<std::string> logins() {
        std::vector<std::string> out;
        SC_ScoreList* list = SC_ScoresController_GetScores(scores);
        for (unsigned i = 0; list && i < SC_ScoreList_GetScoresCount(list); ++i) {
            SC_Score* s = SC_ScoreList_GetScore(list, i);
            SC_User* u = SC_Score_GetUser(s);
            out.push_back(std::to_string(SC_Score_GetRank(s)) + ":" +
                          (u && SC_User_GetLogin(u) ? SC_String_GetData(SC_User_GetLogin(u)) : "-"));
        }
        return out;
    }

    SC_ScoresController* scores = nullptr;
    SC_ScoreController* submitter = nullptr;
};

TEST_F(ScoresTest, SubmitsAsTheSessionPlayerFromThisDevice) {

    SC_Score* score = nullptr;
    ASSERT_EQ(SC_Score_New(&score), SC_OK);
    SC_Score_SetResult(score, 4321.0);
    SC_Score_SetMode(score, 2);
    SC_Score_SetLevel(score, 5);
    // The score is given a foreign owner on purpose: the submission has to replace it with the
    // session's player.
    SC_User* stranger = nullptr;
    ASSERT_EQ(SC_User_New(&stranger), SC_OK);
    SC_User_SetIdentifier(stranger, "someone-else");
    SC_Score_SetUser(score, stranger);
    SC_User_Release(stranger);
    ASSERT_EQ(SC_ScoreController_SubmitScore(submitter, score), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses[0], SC_OK);

    const char* myId = SC_Session_GetUserIdentifier(SC_Client_GetSession(client));
    ASSERT_NE(myId, nullptr);
    // The service gets the score wrapped in a "score" member, so the checks look one level below
    // "data".
    json sent = lastData("POST")["score"];
    EXPECT_EQ(sent["user_id"], myId);
    EXPECT_EQ(sent["device_id"], SC_String_GetData(SC_Device_GetIdentifier(SC_Session_GetDevice(SC_Client_GetSession(client)))));
    EXPECT_EQ(sent["mode"], 2);
    EXPECT_EQ(sent["level"], 5);
    EXPECT_DOUBLE_EQ(sent["result"].get<double>(), 4321.0);
    EXPECT_EQ(sent["context"], json::object());
    // The score now holds the service's answer.
    ASSERT_NE(SC_Score_GetIdentifier(score), nullptr);
    // The owner is now the session player and no longer "someone-else", so the local score changed
    // along with the request.
    EXPECT_EQ(std::string(SC_String_GetData(SC_User_GetIdentifier(SC_Score_GetUser(score)))), myId);
    // The controller hands back the very object that was submitted, not a copy.
    EXPECT_EQ(SC_ScoreController_GetScore(submitter), score);
    SC_Score_Release(score);
    EXPECT_TRUE(emulator->violations().empty());
}

TEST_F(ScoresTest, RangesAskForOneRowMoreAndPage) {
    // With pages of ten, 25 rows make two full pages and a last one of five.
    seedRows(25);
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 10), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    json sent = lastData("GET");
    // Eleven rows are asked for to fill a page of ten. The extra row only tells whether a next
    // range exists and must not show up in the list, which is why logins() has ten entries below.
    EXPECT_EQ(sent["per_page"], 11);
    EXPECT_EQ(sent["offset"], 0);
    EXPECT_EQ(sent["search_list_id"], "428a66d4-e6ca-4ff0-b7ea-f482ba4541a1");
    // As long as no mode is set on the controller, none is sent.
    EXPECT_FALSE(sent.contains("mode"));
    std::vector<std::string> firstPage = logins();
    ASSERT_EQ(firstPage.size(), 10u);
    EXPECT_EQ(firstPage.front(), "1:other1");
    EXPECT_EQ(firstPage.back(), "10:other10");
    EXPECT_TRUE(SC_ScoresController_HasNextRange(scores));
    EXPECT_FALSE(SC_ScoresController_HasPreviousRange(scores));
    // Refused without a request or callback, so the count of completions stays at one for the
    // waits that follow.
    EXPECT_EQ(SC_ScoresController_LoadPreviousRange(scores), SC_OUT_OF_RANGE);

    // Each step moves the offset by the range length, here to 10 and then to 20.
    ASSERT_EQ(SC_ScoresController_LoadNextRange(scores), SC_OK);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(SC_ScoresController_LoadNextRange(scores), SC_OK);
    ASSERT_TRUE(callbacks(3));
    EXPECT_EQ(lastData("GET")["offset"], 20);
    std::vector<std::string> last = logins();
    ASSERT_EQ(last.size(), 5u);
    EXPECT_EQ(last.front(), "21:other21");
    // Only rows 21 to 25 are left, fewer than the eleven asked for, so there is no next range.
    EXPECT_FALSE(SC_ScoresController_HasNextRange(scores));
    EXPECT_EQ(SC_ScoresController_LoadNextRange(scores), SC_OUT_OF_RANGE);
    EXPECT_TRUE(SC_ScoresController_HasPreviousRange(scores));

    // Back from offset 5 with length 10 goes to offset 0.
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 5, 10), SC_OK);
    ASSERT_TRUE(callbacks(4));
    ASSERT_EQ(SC_ScoresController_LoadPreviousRange(scores), SC_OK);
    ASSERT_TRUE(callbacks(5));
    EXPECT_EQ(lastData("GET")["offset"], 0);
    EXPECT_EQ(SC_ScoresController_GetRangeOffset(scores), 0);
    // Up to here only the first status was looked at; this covers all five loads.
    for (SC_Error_t s : completion.statuses) EXPECT_EQ(s, SC_OK);
}

TEST_F(ScoresTest, RangeArgumentsAreChecked) {
    EXPECT_EQ(SC_ScoresController_LoadRange(scores, -1, 10), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_ScoresController_LoadRange(scores, 0, 0), SC_INVALID_ARGUMENT);
    // One row more than the length is requested, and INT32_MAX plus one would not fit a 32-bit
    // integer.
    EXPECT_EQ(SC_ScoresController_LoadRange(scores, 0, INT32_MAX), SC_INVALID_ARGUMENT);
    // Ranks start at 1, so rank 0 is no position in the list.
    EXPECT_EQ(SC_ScoresController_LoadRangeAtRank(scores, 0, 5), SC_INVALID_ARGUMENT);
    // Index 2 is accepted in a later test, so 3 is the first one refused.
    EXPECT_EQ(SC_ScoresController_SetSearchList(scores, 3), SC_INVALID_ARGUMENT);
    // Nothing has been loaded yet, so there is no range to go on from.
    EXPECT_EQ(SC_ScoresController_LoadNextRange(scores), SC_OUT_OF_RANGE);
    EXPECT_EQ(SC_ScoresController_LoadRangeForScoreResult(scores), SC_NOT_SUPPORTED);
    // Handles events for a while so that a late callback or request would show. The request list
    // must stay empty, so not even a sign-in may have started.
    runFor(50);
    EXPECT_TRUE(completion.statuses.empty());
    EXPECT_TRUE(emulator->requests().empty());
}

// The buddies' leaderboard as the first request of a fresh client: the player's buddyhood is
// named once the session is open.
TEST_F(ScoresTest, BuddiesViewAsTheFirstRequest) {
    seedRows(3);
    SC_User* me = SC_Session_GetUser(SC_Client_GetSession(client));
    // Proves that the player is still unknown when the view is chosen. The same user object is
    // read again after the load, when signing in has filled in its identifier.
    ASSERT_EQ(SC_User_GetIdentifier(me), nullptr);
    ASSERT_EQ(SC_ScoresController_SetBuddyhoodOnly(scores, me), SC_OK);
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 10), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    std::string myId = SC_String_GetData(SC_User_GetIdentifier(me));
    json sent = lastData("GET");
    EXPECT_EQ(sent["user_id"], myId);
    // The identifier did not exist when the load was started, so the condition can only have been
    // filled in after the session opened.
    EXPECT_EQ(sent["search_list"]["definition"]["search"]["conditions"]["in_buddyhood"], myId);
    EXPECT_EQ(logins(), std::vector<std::string>{}); // no buddies, no own score yet
}

TEST_F(ScoresTest, BuddiesViewUsesTheSearchDefinitionForGood) {
    seedRows(5, 1);
    // Sign in first so that the session player is known.
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 3), SC_OK);
    ASSERT_TRUE(callbacks(1));
    SC_User* me = SC_Session_GetUser(SC_Client_GetSession(client));
    std::string myId = SC_String_GetData(SC_User_GetIdentifier(me));
    // Buddy lists are stored under the player's id, which is known only after the first load has
    // signed in.
    emulator->withState([&](ruvu::service::ServiceState& s) { s.family("buddies")[myId] = json::array({"o2", "o4"}); });
    // Must match the mode the rows were seeded with.
    SC_ScoresController_SetMode(scores, 1);
    ASSERT_EQ(SC_ScoresController_SetBuddyhoodOnly(scores, me), SC_OK);
    // A search list chosen after the buddyhood does not bring "search_list_id" back: the request
    // below still carries the written-out definition.
    ASSERT_EQ(SC_ScoresController_SetSearchList(scores, 2), SC_OK);
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 10), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(completion.statuses[1], SC_OK);
    json sent = lastData("GET");
    EXPECT_FALSE(sent.contains("search_list_id"));
    EXPECT_EQ(sent["mode"], 1);
    json conditions = sent["search_list"]["definition"]["search"]["conditions"];
    EXPECT_EQ(conditions["time_interval"], "global");
    EXPECT_EQ(conditions["in_buddyhood"], myId);
    // No country has been set, so the condition is left out altogether.
    EXPECT_FALSE(conditions.contains("area"));
    // Ranks count within the buddies: other2 and other4 stand first and second here, though they
    // are second and fourth among all rows.
    EXPECT_EQ(logins(), (std::vector<std::string>{"1:other2", "2:other4"}));

    ASSERT_EQ(SC_ScoresController_SetTimeInterval(scores, SC_SCORES_TIME_INTERVAL_7_DAYS), SC_OK);
    // The quote in the country would break the request's JSON if it were written unescaped; it
    // must come back unchanged below.
    ASSERT_EQ(SC_ScoresController_SetCountry(scores, "T\"Z"), SC_OK);
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 10), SC_OK);
    ASSERT_TRUE(callbacks(3));
    conditions = lastData("GET")["search_list"]["definition"]["search"]["conditions"];
    EXPECT_EQ(conditions["time_interval"], "seven_day");
    EXPECT_EQ(conditions["area"]["country"], "T\"Z");
}

// Centred loads ask the rankings family where the score or the user stands, then load the range
// around it; a score of the player's own is merged in at its rank.
TEST_F(ScoresTest, CentredLoadsGoThroughTheRankingAndMergeTheLocalScore) {
    seedRows(6); // other1 0, other2 10, ... other6 50
    const std::string rankings = std::string("/service/games/") + kGameId + "/scores/rankings";
    Ref<SC_Score> local;
    ASSERT_EQ(SC_Score_New(local.out()), SC_OK);
    // 15 lies between other2 with 10 and other3 with 20, so the service has to place it third.
    SC_Score_SetResult(local, 15.0);
    SC_Score_SetRank(local, 9); // whatever it said, the service's rank counts
    ASSERT_EQ(SC_ScoresController_LoadRangeForScore(scores, local, 5), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    json asked = lastMessage(rankings, "GET")["data"];
    EXPECT_DOUBLE_EQ(asked["score"]["result"].get<double>(), 15.0);
    EXPECT_EQ(asked["search_list_id"], "428a66d4-e6ca-4ff0-b7ea-f482ba4541a1");
    EXPECT_EQ(SC_Score_GetRank(local), 3);
    EXPECT_EQ(lastData("GET")["offset"], 1); // rank 3 less half of 5
    // From offset 1 the service has other2 to other6. The local score goes in as third, moves the
    // rows after it down by one rank and pushes other6 out of the five places. It shows "-"
    // because it has no user.
    EXPECT_EQ(logins(), (std::vector<std::string>{"2:other2", "3:-", "4:other3", "5:other4", "6:other5"}));
    // The list holds the caller's own score object, not a copy of it.
    EXPECT_EQ(SC_ScoreList_GetScore(SC_ScoresController_GetScores(scores), 1), local.p);
    // The service has no rows past other6, but other6 itself was pushed out by the merge and is
    // still to come.
    EXPECT_TRUE(SC_ScoresController_HasNextRange(scores));

    // The same row from the service is not shown twice.
    SC_String* id = nullptr;
    SC_String_New(&id, "r3");
    // Sets the field directly and hands the string over to the score, so the test does not release
    // it.
    local->identifier = id;
    SC_Score_SetResult(local, 20.0);
    ASSERT_EQ(SC_ScoresController_LoadRangeForScore(scores, local, 5), SC_OK);
    ASSERT_TRUE(callbacks(2));
    // The local score now has the id of the service's row r3, so that row is shown and nothing is
    // inserted. No row is pushed out and other6 stays in the list.
    EXPECT_EQ(logins(), (std::vector<std::string>{"2:other2", "3:other3", "4:other4", "5:other5", "6:other6"}));

    // A user's rank, in the controller's mode.
    Ref<SC_User> fourth;
    ASSERT_EQ(SC_User_New(fourth.out()), SC_OK);
    SC_User_SetIdentifier(fourth, "o4");
    SC_ScoresController_SetMode(scores, 0);
    ASSERT_EQ(SC_ScoresController_LoadRangeForUser(scores, fourth, 3), SC_OK);
    ASSERT_TRUE(callbacks(3));
    ASSERT_EQ(completion.statuses[2], SC_OK);
    asked = lastMessage(rankings, "GET")["data"];
    EXPECT_EQ(asked["user_id"], "o4");
    // Mode 0 was set explicitly and is sent, unlike a mode that was never set.
    EXPECT_EQ(asked["mode"], 0);
    // Rank 4 less half of 3, rounded down to 1, gives offset 3, so the list starts at rank 4.
    EXPECT_EQ(logins(), (std::vector<std::string>{"4:other4", "5:other5", "6:other6"}));
    EXPECT_FALSE(SC_ScoresController_HasNextRange(scores));

    // A user without a score has no rank: the ranking's failure reaches the callback once and
    // no range is asked for.
    size_t loads = 0;
    // Counts the range requests so far; the rankings requests go to another channel and do not add
    // to it.
    for (auto& r : emulator->requests()) loads += r.channel == std::string("/service/games/") + kGameId + "/scores";
    Ref<SC_User> nobody;
    ASSERT_EQ(SC_User_New(nobody.out()), SC_OK);
    SC_User_SetIdentifier(nobody, "o99");
    // Starting the load still succeeds, because the missing rank is only known once the service
    // has answered.
    ASSERT_EQ(SC_ScoresController_LoadRangeForUser(scores, nobody, 3), SC_OK);
    ASSERT_TRUE(callbacks(4));
    EXPECT_EQ(completion.statuses[3], SC_INVALID_RESPONSE);
    // The list of the previous load is gone too, so old rows cannot be taken for the answer.
    EXPECT_EQ(SC_ScoresController_GetScores(scores), nullptr);
    // Leaves time for a second callback or a range request that should not come.
    runFor(50);
    EXPECT_EQ(completion.statuses.size(), 4u);
    size_t after = 0;
    for (auto& r : emulator->requests()) after += r.channel == std::string("/service/games/") + kGameId + "/scores";
    EXPECT_EQ(after, loads);

    EXPECT_EQ(SC_ScoresController_LoadRangeForScore(scores, nullptr, 5), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_ScoresController_LoadRangeForUser(scores, fourth, 0), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_ScoresController_LoadRangeForUser(nullptr, fourth, 3), SC_INVALID_ARGUMENT);
}

// A centred load cancelled while its ranking runs never calls back.
TEST_F(ScoresTest, CancellingACentredLoadDuringItsRanking) {
    seedRows(3);
    Ref<SC_User> first;
    ASSERT_EQ(SC_User_New(first.out()), SC_OK);
    SC_User_SetIdentifier(first, "o1");
    ASSERT_EQ(SC_ScoresController_LoadRangeForUser(scores, first, 3), SC_OK);
    // No events are handled between start and cancel, so the ranking's answer cannot have been
    // taken in yet.
    SC_ScoresController_Cancel(scores);
    // Long enough for an answer to arrive, so the empty status list means the callback was held
    // back and not just late.
    runFor(300);
    EXPECT_TRUE(completion.statuses.empty());
}

TEST_F(ScoresTest, FailuresReachTheCallbackAndTheListStaysEmpty) {
    seedRows(3);
    const std::string channel = std::string("/service/games/") + kGameId + "/scores";
    // The cases fail at different levels: the status inside the reply, the HTTP status, and
    // contents that do not fit. Replies with changed contents start as normal ones and are edited
    // just before use, so only the one change can cause the error.
    struct Case {
        const char* name;
        Script script;
        SC_Error_t expected;
    } cases[] = {
        {"status", script(channel, "GET", 0, "500"), SC_UNEXPECTED_STATUS},
        {"row without result",
         [&] {
             Script s = script(channel, "GET");
             // Removes a required member from the first row; one bad row fails the whole load,
             // though the other two are intact.
             s.edit = [](json& reply) { reply[0]["data"]["scores"][0]["score"].erase("result"); };
             return s;
         }(),
         SC_INVALID_RESPONSE},
        {"unknown key",
         [&] {
             Script s = script(channel, "GET");
             // A member the reader does not know is an error too and is not skipped.
             s.edit = [](json& reply) { reply[0]["data"]["surprise"] = 1; };
             return s;
         }(),
         SC_INVALID_RESPONSE},
        {"wrapper key",
         [&] {
             Script s = script(channel, "GET");
             // Rows are expected inside a "score" member; here the second one is called "row".
             s.edit = [](json& reply) { reply[0]["data"]["scores"][1] = json{{"row", json::object()}}; };
             return s;
         }(),
         SC_INVALID_RESPONSE},
        {"http", script(channel, "GET", 503), SC_HTTP_ERROR},
    };
    size_t n = 0;
    for (Case& c : cases) {
        // A script is used up by one request, so each case meets only its own and the load after
        // the loop gets a normal reply.
        emulator->addScript(c.script);
        ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 10), SC_OK) << c.name;
        ASSERT_TRUE(callbacks(++n)) << c.name;
        // Looks at the latest status, since those of the earlier cases are still in the record.
        EXPECT_EQ(completion.statuses.back(), c.expected) << c.name;
        EXPECT_EQ(SC_ScoresController_GetScores(scores), nullptr) << c.name;
        EXPECT_FALSE(SC_ScoresController_HasNextRange(scores)) << c.name;
    }
    // And a good load after them all.
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 10), SC_OK);
    // The same controller is used throughout, so this shows that no failure leaves it unable to
    // load again.
    ASSERT_TRUE(callbacks(++n));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(logins().size(), 3u);
}

TEST_F(ScoresTest, SubmitFailureReachesTheCallback) {
    emulator->addScript(script(std::string("/service/games/") + kGameId + "/scores", "POST", 0, "200"));
    SC_Score* score = nullptr;
    ASSERT_EQ(SC_Score_New(&score), SC_OK);
    // The start is accepted; the unsuitable status is reported through the callback only.
    ASSERT_EQ(SC_ScoreController_SubmitScore(submitter, score), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses[0], SC_UNEXPECTED_STATUS); // only 201 is a stored score
    SC_Score_Release(score);
    EXPECT_EQ(SC_ScoreController_SubmitScore(submitter, nullptr), SC_INVALID_ARGUMENT);
}

TEST_F(ScoresTest, CancelledAndReplacedLoadsNeverCallBack) {
    seedRows(4);
    const std::string channel = std::string("/service/games/") + kGameId + "/scores";
    Script stall = script(channel, "GET");
    // Holds the reply back in the service until releaseStalls(), so the load can be cancelled at a
    // known point.
    stall.stall = true;
    emulator->addScript(stall);
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 2), SC_OK);
    // Signing in comes before the load, so the test waits until the service really holds the
    // request; cancelling earlier would test a different state.
    ASSERT_TRUE(runUntil([&] { return emulator->stalledCount() > 0; }));
    SC_ScoresController_Cancel(scores);
    // The reply is let go only after the cancel, and running on gives it the chance to arrive and
    // be ignored.
    emulator->releaseStalls();
    runFor(300);
    EXPECT_TRUE(completion.statuses.empty());

    // Starting a load while one runs replaces it: one callback, for the second.
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 2), SC_OK);
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 2, 2), SC_OK);
    ASSERT_TRUE(callbacks(1));
    // Runs on after the first callback, as one from the replaced load might come later.
    runFor(300);
    ASSERT_EQ(completion.statuses.size(), 1u);
    EXPECT_EQ(completion.statuses[0], SC_OK);
    // Ranks 3 and 4 belong to offset 2, so the list is that of the second load.
    EXPECT_EQ(logins(), (std::vector<std::string>{"3:other3", "4:other4"}));
}

TEST_F(ScoresTest, ReplacingALoadTheServiceAlreadyAnsweredStillGivesTheSecond) {
    seedRows(4);
    const std::string channel = std::string("/service/games/") + kGameId + "/scores";
    // Counts a load only once its extStatus is filled in, so a request that has merely arrived
    // does not end the wait below.
    auto loadsSeen = [&] {
        size_t n = 0;
        for (auto& r : emulator->requests()) n += r.channel == channel && r.method == "GET" && !r.extStatus.empty();
        return n;
    };
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 2), SC_OK); // signs in on the way
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);

    // The next load reaches the service and is answered, but the client reads nothing (no event
    // is handled) before a new load replaces it: its reply, and the token in it, never arrive.
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 0, 2), SC_OK);
    // Waits by sleeping, since running the client's events would let it read the reply this test
    // needs unread. The deadline keeps a missing request from blocking the test forever.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (loadsSeen() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // One is the load that signed in and one is the load about to be replaced; this also catches a
    // wait that ran out of time.
    ASSERT_EQ(loadsSeen(), 2u);
    ASSERT_EQ(SC_ScoresController_LoadRange(scores, 2, 2), SC_OK);
    // The second callback belongs to the replacing load, as the rows at ranks 3 and 4 confirm; the
    // replaced one adds none.
    ASSERT_TRUE(callbacks(2));
    runFor(100);
    ASSERT_EQ(completion.statuses.size(), 2u);
    EXPECT_EQ(completion.statuses[1], SC_OK);
    EXPECT_EQ(logins(), (std::vector<std::string>{"3:other3", "4:other4"}));
    // The client had to go on without the token from the unread reply, and the service must not
    // have recorded that as a breach of its rules.
    EXPECT_TRUE(emulator->violations().empty());
}

} // namespace
