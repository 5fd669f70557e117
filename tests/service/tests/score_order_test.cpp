// The scores and rankings families with several players: the game's score order decides which
// row leads and which result a player keeps, and each player has one row per mode whatever
// course a submission names.
#include "raw_client.h"
#include "ruvu_service/rankings_family.h"
#include "ruvu_service/scores_family.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace ruvu::service;
using nlohmann::json;
using rawclient::RawClient;

namespace {

// Each order runs against its own service, with the scores and rankings families and three
// signed-in players. The players vector keeps the order ann, bob, cat, and the tests pick them by
// index.
class ScoreOrderTest : public ::testing::TestWithParam<EmulatorConfig::ScoreOrder> {
protected:
    void SetUp() override {
        config = rawclient::testConfig();
        config.scoreOrder = GetParam();
        emulator = std::make_unique<Emulator>(config);
        addScoresFamily(*emulator);
        addRankingsFamily(*emulator);
        ASSERT_TRUE(emulator->start()) << emulator->error();
        for (const char* name : {"ann", "bob", "cat"}) {
            players.push_back(RawClient::of(*emulator, config));
            // Each player signs in with a separate device uuid. An empty user id means the sign-in
            // failed; the ASSERT then ends SetUp and gtest skips the test body.
            ASSERT_FALSE(players.back().signIn(std::string("device-") + name).empty());
        }
    }
    // gtest calls this even after a failed ASSERT in SetUp, so stop() can also meet a service that
    // did not start.
    void TearDown() override { emulator->stop(); }

    std::string scores() { return "/service/games/" + config.gameId + "/scores"; }
    // The ASSERT leaves only this helper, so after a refused score the test body goes on.
    void submit(RawClient& p, double result, int mode, int level) {
        json reply = p.send(scores(), "POST",
                            {{"score", {{"result", result}, {"level", level}, {"mode", mode}, {"minor_result", 0.0}}}});
        ASSERT_EQ(RawClient::status(reply), "201") << reply.dump();
    }
    // The mode's leaderboard as (user id, result) rows, first row first.
    std::vector<std::pair<std::string, double>> board(int mode) {
        // Ten per page is more than the three players, so a second row for one of them would show.
        json reply = players[0].send(scores(), "GET", {{"per_page", 10}, {"offset", 0}, {"mode", mode},
                                                        {"search_list_id", "l"}});
        std::vector<std::pair<std::string, double>> rows;
        for (const json& row : reply["data"]["scores"])
            rows.emplace_back(row["score"]["user"]["id"], row["score"]["result"].get<double>());
        return rows;
    }
    int rankOf(const RawClient& p, int mode) {
        json reply = players[0].send(scores() + "/rankings", "GET",
                                     {{"user_id", p.userId}, {"mode", mode}, {"search_list_id", "l"}});
        // Empty data becomes rank 0, which no expectation uses, so a missing row fails the
        // comparison.
        return reply["data"].empty() ? 0 : reply["data"][0]["ranking"]["rank"].get<int>();
    }

    EmulatorConfig config;
    std::unique_ptr<Emulator> emulator;
    std::vector<RawClient> players;
};

TEST_P(ScoreOrderTest, BestResultLeadsAndEachPlayerKeepsOneBestRowPerMode) {
    const bool lowestFirst = GetParam() == EmulatorConfig::ScoreOrder::LowestFirst;
    RawClient& ann = players[0];
    RawClient& bob = players[1];
    RawClient& cat = players[2];
    // Tour totals of mode 1 on several courses; ann improves, then plays worse.
    submit(ann, 3, 1, 1);
    submit(bob, 0, 1, 1);
    submit(cat, -2, 1, 2);
    // With LowestFirst this -1 replaces ann's 3 and the later 5 is dropped; with HighestFirst the
    // 3 stays until the 5 replaces it. The three levels differ in part, so a row per course would
    // list ann twice.
    submit(ann, -1, 1, 3);
    submit(ann, 5, 1, 1);
    submit(cat, 4, 2, 1); // another mode is another board
    std::vector<std::pair<std::string, double>> expected =
        lowestFirst ? std::vector<std::pair<std::string, double>>{{cat.userId, -2}, {ann.userId, -1}, {bob.userId, 0}}
                    : std::vector<std::pair<std::string, double>>{{ann.userId, 5}, {bob.userId, 0}, {cat.userId, -2}};
    EXPECT_EQ(board(1), expected);
    EXPECT_EQ(board(2), (std::vector<std::pair<std::string, double>>{{cat.userId, 4}}));
    EXPECT_EQ(rankOf(ann, 1), lowestFirst ? 2 : 1);
    EXPECT_EQ(rankOf(cat, 1), lowestFirst ? 1 : 3);

    // Where a score would stand counts only the rows that beat it.
    json where = ann.send(scores() + "/rankings", "GET",
                          {{"score", {{"result", -1.5}, {"mode", 1}, {"level", 1}}}, {"search_list_id", "l"}});
    // With LowestFirst only cat's -2 beats -1.5, giving rank 2; with HighestFirst ann's 5 and
    // bob's 0 do, giving rank 3. The total stays 3 because the score asked about is not a row.
    EXPECT_EQ(where["data"][0]["ranking"]["rank"], lowestFirst ? 2 : 3);
    EXPECT_EQ(where["data"][0]["ranking"]["total"], 3);
}

INSTANTIATE_TEST_SUITE_P(Orders, ScoreOrderTest,
                         ::testing::Values(EmulatorConfig::ScoreOrder::LowestFirst,
                                           EmulatorConfig::ScoreOrder::HighestFirst),
                         [](const ::testing::TestParamInfo<EmulatorConfig::ScoreOrder>& info) {
                             // gtest puts this text into the test's name, where only letters,
                             // digits and underscores are allowed.
                             return info.param == EmulatorConfig::ScoreOrder::LowestFirst ? "LowestFirst"
                                                                                           : "HighestFirst";
                         });

TEST(ScoreOrderSettingTest, ReadFromTheSettingsWithLowestFirstByDefault) {
    SettingsMap settings{{"basic_user", "u"}, {"basic_password", "p"}, {"body_key", "0123456789abcdef"},
                         {"game_id", "g"},    {"game_secret", "s"}};
    EmulatorConfig config;
    ASSERT_TRUE(config.fromSettings(settings));
    EXPECT_EQ(config.scoreOrder, EmulatorConfig::ScoreOrder::LowestFirst);
    // The same config is read again, so this reading has to replace the order left by the first.
    settings["score_order"] = "descending";
    ASSERT_TRUE(config.fromSettings(settings));
    EXPECT_EQ(config.scoreOrder, EmulatorConfig::ScoreOrder::HighestFirst);
    settings["score_order"] = "sideways";
    std::string error;
    EXPECT_FALSE(config.fromSettings(settings, &error));
    EXPECT_NE(error.find("score_order"), std::string::npos);
}

} // namespace
