// Rankings against the local service: the rank of a user or of a score with the request each
// sends, a running user ranking refusing a second one, replies without a ranking, failures
// reaching the callback, and a cancelled ranking that never calls back.
#include "model_test_support.h"
#include "ruvu_service/rankings_family.h"
#include "sc_ranking.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using ruvu::service::Script;
using ruvu::service::ServiceState;

namespace {

// Asks for ranks from an emulated service whose score table holds known rows, so each expected
// place can be worked out by hand. SetUp starts the base fixture, creates the controller and
// stores the rows. A test then starts a request, waits with callbacks(n) for the n-th completion,
// and only after that reads the status, place, total and score from the controller. Completions
// pile up in one list shared by the whole test, so n keeps counting across its requests. What went
// out is checked through the last message on the rankings channel.
class RankingsTest : public scmodel::ServiceTest {
protected:
    void addFamilies(ruvu::service::Emulator& e) override { ruvu::service::addRankingsFamily(e); }
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_EQ(SC_Client_CreateRankingController(client, &ranking, scmodel::onComplete, &completion), SC_OK);
        // Four players in mode 0 (the lowest result ranks first) and one in mode 1.
        emulator->withState([](ServiceState& s) {
            json rows = json::array();
            const char* users[] = {"u-a", "u-b", "u-c", "u-d"};
            double results[] = {10.0, 20.0, 30.0, 40.0}; // lowest first
            // Ids follow the index, so user i owns score "s<i>" and takes place i + 1: "u-c" has
            // index 2, score "s2", result 30.0 and place 3.
            for (int i = 0; i < 4; ++i)
                rows.push_back({{"id", "s" + std::to_string(i)}, {"user_id", users[i]}, {"result", results[i]},
                                {"minor_result", 0.0}, {"level", 2}, {"mode", 0}, {"device_id", "d"},
                                {"context", json::object()}});
            // This row must stay out of mode 0 rankings; if modes were mixed, the totals below
            // would be 5 instead of 4.
            rows.push_back({{"id", "s9"}, {"user_id", "u-e"}, {"result", 99.0}, {"minor_result", 0.0}, {"level", 2},
                            {"mode", 1}, {"device_id", "d"}, {"context", json::object()}});
            // Assigning replaces the whole table, so the rows above are the only scores that can
            // influence a rank.
            s.family("scores") = rows;
        });
    }
    void releaseControllers() override { SC_RankingController_Release(ranking); }

    std::string channel() { return std::string("/service/games/") + kGameId + "/scores/rankings"; }
    // Returns a reference that the caller owns; the tests wrap it in a Ref to have it released.
    SC_User* user(const char* id) {
        SC_User* u = nullptr;
        SC_User_New(&u);
        SC_User_SetIdentifier(u, id);
        return u;
    }

    SC_RankingController* ranking = nullptr;
};

TEST_F(RankingsTest, AUsersRankOnANewController) {
    scmodel::Ref<SC_User> c(user("u-c"));
    // No mode is given here, and the request must carry mode 0 by itself.
    ASSERT_EQ(SC_RankingController_RequestRankingForUser(ranking, c), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    EXPECT_EQ(lastMessage(channel(), "GET")["data"],
              json({{"user_id", "u-c"}, {"mode", 0}, {"search_list_id", "428a66d4-e6ca-4ff0-b7ea-f482ba4541a1"}}));
    // The results 10.0 and 20.0 lie ahead of 30.0, which makes place 3 among the 4 players of mode
    // 0.
    EXPECT_EQ(SC_RankingController_GetRanking(ranking), 3);
    EXPECT_EQ(SC_RankingController_GetTotal(ranking), 4);
    // The score still belongs to the controller, so the test reads it without releasing it.
    SC_Score* score = SC_RankingController_GetScore(ranking);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(std::string(SC_String_GetData(SC_Score_GetIdentifier(score))), "s2");
    EXPECT_DOUBLE_EQ(SC_Score_GetResult(score), 30.0);

    // Another mode, and the search definition once a filter is set.
    SC_RankingController_SetTimeInterval(ranking, 2);
    // The buddyhood's user differs from the ranked one, so the check below can tell whether "u-x"
    // went into the condition and not "u-e".
    scmodel::Ref<SC_User> buddy(user("u-x"));
    SC_RankingController_SetBuddyhoodOnly(ranking, buddy);
    SC_RankingController_SetCountry(ranking, "KE");
    scmodel::Ref<SC_User> e(user("u-e"));
    ASSERT_EQ(SC_RankingController_RequestRankingForUserInGameMode(ranking, e, 1), SC_OK);
    ASSERT_TRUE(callbacks(2));
    json sent = lastMessage(channel(), "GET")["data"];
    EXPECT_EQ(sent["mode"], 1);
    // The list id and the inline definition exclude each other: with filters set, only the
    // definition may be sent. The interval 2 appears in it as "seven_day".
    EXPECT_FALSE(sent.contains("search_list_id"));
    EXPECT_EQ(sent["search_list"]["definition"]["search"]["conditions"],
              json({{"time_interval", "seven_day"}, {"in_buddyhood", "u-x"}, {"area", {{"country", "KE"}}}}));
}

TEST_F(RankingsTest, AScoresRank) {
    scmodel::Ref<SC_Score> score;
    SC_Score_New(score.out());
    // No stored row has this result. It falls between 20.0 and 30.0, so its place is 3, while the
    // total stays at 4 because the asked score is not counted as a player.
    SC_Score_SetResult(score, 25.0);
    SC_Score_SetMode(score, 0);
    ASSERT_EQ(SC_RankingController_SetSearchList(ranking, 1), SC_OK);
    // A refused value must leave the earlier choice alone, so the getter still returns 1 and the
    // request carries the id that belongs to list 1.
    EXPECT_EQ(SC_RankingController_SetSearchList(ranking, 3), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_RankingController_GetSearchList(ranking), 1);
    ASSERT_EQ(SC_RankingController_RequestRankingForScore(ranking, score), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    json sent = lastMessage(channel(), "GET")["data"];
    EXPECT_DOUBLE_EQ(sent["score"]["result"].get<double>(), 25.0);
    EXPECT_EQ(sent["search_list_id"], "428a66d4-e6ca-4ff0-b7ea-f482ba4541a2");
    EXPECT_FALSE(sent.contains("user_id"));
    EXPECT_EQ(SC_RankingController_GetRanking(ranking), 3);
    EXPECT_EQ(SC_RankingController_GetTotal(ranking), 4);
    // Pointers are compared: the controller gives back the very object passed in, not a score
    // built from the reply.
    EXPECT_EQ(SC_RankingController_GetScore(ranking), score.p);
}

TEST_F(RankingsTest, ArgumentsAndARunningUserRanking) {
    scmodel::Ref<SC_User> a(user("u-a")), b(user("u-b"));
    // None of these three refused calls may leave the controller busy, or the valid request after
    // them would fail.
    EXPECT_EQ(SC_RankingController_RequestRankingForUser(ranking, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_RankingController_RequestRankingForScore(ranking, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_RankingController_RequestRankingForUser(nullptr, a), SC_INVALID_ARGUMENT);
    ASSERT_EQ(SC_RankingController_RequestRankingForUser(ranking, a), SC_OK);
    // Nothing has waited for the reply yet, so the first request is still running and the second
    // is turned away. It must not disturb the first, whose place 1 for "u-a" arrives below.
    EXPECT_EQ(SC_RankingController_RequestRankingForUser(ranking, b), SC_INVALID_ARGUMENT);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses[0], SC_OK);
    EXPECT_EQ(SC_RankingController_GetRanking(ranking), 1);
    // Once it has completed, the next one may start.
    EXPECT_EQ(SC_RankingController_RequestRankingForUser(ranking, b), SC_OK);
    // The count is 2 and not 3, because the refused request brought no callback. Place 2 belongs
    // to "u-b".
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(SC_RankingController_GetRanking(ranking), 2);
}

TEST_F(RankingsTest, FailuresReachTheCallback) {
    // The edits replace the data of the first reply in the batch, covering an empty list, an entry
    // under another key and a ranking without its rank. The other two cases fail by HTTP status
    // and by the reply's own status.
    struct Case {
        const char* what;
        Script script;
        SC_Error_t status;
    } cases[] = {
        {"no ranking", [] { Script s; s.edit = [](json& r) { r[0]["data"] = json::array(); }; return s; }(),
         SC_INVALID_RESPONSE},
        {"http 500", scmodel::script("", "", 500), SC_HTTP_ERROR},
        {"status 404", scmodel::script("", "", 0, "404"), SC_UNEXPECTED_STATUS},
        {"another key", [] { Script s; s.edit = [](json& r) { r[0]["data"] = json::parse(R"([{"rank":1}])"); }; return s; }(),
         SC_INVALID_RESPONSE},
        {"rank missing", [] { Script s; s.edit = [](json& r) { r[0]["data"] = json::parse(R"([{"ranking":{"total":3}}])"); }; return s; }(),
         SC_INVALID_RESPONSE},
    };
    scmodel::Ref<SC_User> a(user("u-a"));
    size_t n = 0;
    for (Case& k : cases) {
        // Channel and method are the same for all cases, so they are filled in here over whatever
        // the table left in them.
        k.script.channel = channel();
        k.script.method = "GET";
        emulator->addScript(k.script);
        ASSERT_EQ(SC_RankingController_RequestRankingForUser(ranking, a), SC_OK) << k.what;
        ASSERT_TRUE(callbacks(++n)) << k.what;
        EXPECT_EQ(completion.statuses.back(), k.status) << k.what;
        // After a failure the place reads 0, which no real ranking uses since places start at 1.
        EXPECT_EQ(SC_RankingController_GetRanking(ranking), 0) << k.what;
    }
    // Only the first ranking counts.
    Script two;
    two.channel = channel();
    // Both entries are valid and differ in both numbers, so 5 and 9 together show that neither
    // value was taken from the second entry.
    two.edit = [](json& r) {
        r[0]["data"] = json::parse(R"([{"ranking":{"rank":5,"total":9}},{"ranking":{"rank":7,"total":8}}])");
    };
    emulator->addScript(two);
    ASSERT_EQ(SC_RankingController_RequestRankingForUser(ranking, a), SC_OK);
    ASSERT_TRUE(callbacks(++n));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(SC_RankingController_GetRanking(ranking), 5);
    EXPECT_EQ(SC_RankingController_GetTotal(ranking), 9);
}

TEST_F(RankingsTest, ACancelledRankingNeverCallsBack) {
    scmodel::Ref<SC_User> a(user("u-a"));
    ASSERT_EQ(SC_RankingController_RequestRankingForUser(ranking, a), SC_OK);
    // The first request is allowed to finish, so the controller holds a place and a score that the
    // cancel has to clear.
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(SC_RankingController_RequestRankingForUser(ranking, a), SC_OK);
    EXPECT_EQ(SC_RankingController_Cancel(ranking), SC_OK);
    // The result is gone as soon as the cancel returns, before any further event is handled.
    EXPECT_EQ(SC_RankingController_GetRanking(ranking), 0);
    EXPECT_EQ(SC_RankingController_GetScore(ranking), nullptr);
    // Leaves time for a late reply; the single status must still be the one of the first request.
    runFor(400);
    EXPECT_EQ(completion.statuses.size(), 1u);
    // The cancelled user ranking no longer blocks the next one.
    EXPECT_EQ(SC_RankingController_RequestRankingForUser(ranking, a), SC_OK);
    // Two is enough here, since the cancelled request added no completion of its own.
    ASSERT_TRUE(callbacks(2));
}

} // namespace
