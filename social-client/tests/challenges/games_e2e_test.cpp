// Games: the game object's reading table, and lists of games against the local service (the
// request each load sends, paging by the extra row, argument checks, failures reaching the
// callback, a cancelled load that never calls back).
#include "model_test_support.h"
#include "ruvu_service/games_family.h"
#include "sc_game.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using ruvu::service::Script;
using ruvu::service::ServiceState;
using scmodel::Ref;

namespace {

// A complete game row with the ten required fields and without the optional score formatter. The
// number goes into the name and the identifier, so gameJson(1) is "Game 1" with "g1". It serves
// both as parser input and as the service's catalogue, so dropping a field here breaks both uses.
json gameJson(int i) {
    return json{{"name", "Game " + std::to_string(i)}, {"image_url", "http://127.0.0.1/g.png"},
                {"characteristic", "c"},                {"id", "g" + std::to_string(i)},
                {"publisher_name", "p"},                {"version", "1.0"},
                {"download_url", "http://127.0.0.1/g"}, {"description", "d"},
                {"mode_count", 3},                      {"state", "live"}};
}

// Makes a missing text comparable: an unset field fails the check with "<null>" in the message
// instead of passing a null pointer to std::string.
std::string text(SC_String* s) { return s ? SC_String_GetData(s) : "<null>"; }

TEST(Game, NewCopiesItsTexts) {
    Ref<SC_Game> game;
    ASSERT_EQ(SC_Game_New(game.out(), "id1", "secret", "2.0"), SC_OK);
    EXPECT_EQ(text(SC_Game_GetIdentifier(game)), "id1");
    EXPECT_EQ(text(SC_Game_GetSecret(game)), "secret");
    EXPECT_EQ(text(SC_Game_GetVersion(game)), "2.0");
    // Whatever the constructor is not given stays unset: null for a text and 0 for the mode count.
    EXPECT_EQ(SC_Game_GetName(game), nullptr);
    EXPECT_EQ(SC_Game_GetModeCount(game), 0);
}

TEST(Game, ReadingTable) {
    Ref<SC_Game> game;
    SC_Game_NewWithoutParameters(game.out());
    json full = gameJson(1);
    full["score_formatter"] = "f";
    ASSERT_EQ(scmodel::parse(full.dump(), [&](SC_JSONParser* p) { return SC_Game_StartParsing(game, p); }), SC_OK);
    EXPECT_EQ(text(SC_Game_GetName(game)), "Game 1");
    EXPECT_EQ(text(SC_Game_GetImageUrl(game)), "http://127.0.0.1/g.png");
    EXPECT_EQ(text(SC_Game_GetCharacteristic(game)), "c");
    EXPECT_EQ(text(SC_Game_GetIdentifier(game)), "g1");
    EXPECT_EQ(text(SC_Game_GetPublisherName(game)), "p");
    EXPECT_EQ(text(SC_Game_GetDownloadUrl(game)), "http://127.0.0.1/g");
    EXPECT_EQ(text(SC_Game_GetDescription(game)), "d");
    EXPECT_EQ(text(SC_Game_GetScoreFormatter(game)), "f");
    EXPECT_EQ(text(SC_Game_GetState(game)), "live");
    EXPECT_EQ(SC_Game_GetModeCount(game), 3);

    // Every field but the score formatter is required, with its type.
    for (const char* key : {"name", "image_url", "characteristic", "id", "publisher_name", "version", "download_url",
                            "description", "mode_count", "state"}) {
        // Each round drops one key from a complete row and reads it into a new game, so a value
        // left from an earlier read cannot hide the missing one.
        json missing = gameJson(1);
        missing.erase(key);
        Ref<SC_Game> g;
        SC_Game_NewWithoutParameters(g.out());
        EXPECT_NE(scmodel::parse(missing.dump(), [&](SC_JSONParser* p) { return SC_Game_StartParsing(g, p); }), SC_OK)
            << key;
    }
    json wrongType = gameJson(1);
    // The text "3" is not converted to a number; it fails like a missing field.
    wrongType["mode_count"] = "3";
    Ref<SC_Game> g;
    SC_Game_NewWithoutParameters(g.out());
    EXPECT_NE(scmodel::parse(wrongType.dump(), [&](SC_JSONParser* p) { return SC_Game_StartParsing(g, p); }), SC_OK);
}

// Runs the games controller against a catalogue stored before any request, so the expected pages
// and owners follow from the loop in SetUp.
class GamesTest : public scmodel::ServiceTest {
protected:
    void addFamilies(ruvu::service::Emulator& e) override { ruvu::service::addGamesFamily(e); }
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_EQ(SC_Client_CreateGamesController(client, &games, scmodel::onComplete, &completion), SC_OK);
        emulator->withState([](ServiceState& s) {
            json catalogue = json::array();
            for (int i = 0; i < 7; ++i) {
                json g = gameJson(i);
                // Odd numbers belong to u-owner. Of g0 to g6 these are g1, g3 and g5, hence the
                // three games with g1 first in the user's list below.
                g["owners"] = i % 2 ? json::array({"u-owner"}) : json::array();
                catalogue.push_back(g);
            }
            s.family("games") = catalogue;
        });
    }
    void releaseControllers() override { SC_GamesController_Release(games); }

    // Both helpers expect a loaded list, and first() also needs at least one game in it.
    unsigned count() { return SC_GamesList_GetGamesCount(SC_GamesController_GetGames(games)); }
    std::string first() {
        return text(SC_Game_GetIdentifier(SC_GamesList_GetGame(SC_GamesController_GetGames(games), 0)));
    }

    SC_GamesController* games = nullptr;
};

TEST_F(GamesTest, PagesThroughAllGames) {
    EXPECT_FALSE(SC_GamesController_HasNextRange(games));
    EXPECT_FALSE(SC_GamesController_HasPreviousRange(games));
    // Refused on the spot because no range has been loaded yet. It causes no callback, so the load
    // below is still the first one counted.
    EXPECT_EQ(SC_GamesController_LoadNextRange(games), SC_OUT_OF_RANGE);
    ASSERT_EQ(SC_GamesController_LoadGames(games, 0, 0, 3, SC_TRUE), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    // A page of 3 asks for 4 rows. The fourth only tells whether another range follows and is not
    // counted in the list. List 0 sends no search list, even with the last argument true.
    EXPECT_EQ(lastMessage("/service/games/", "GET")["data"], json({{"per_page", 4}, {"offset", 0}}));
    EXPECT_EQ(count(), 3u);
    EXPECT_TRUE(SC_GamesController_HasNextRange(games));
    EXPECT_FALSE(SC_GamesController_HasPreviousRange(games));
    EXPECT_EQ(SC_GamesController_LoadPreviousRange(games), SC_OUT_OF_RANGE);

    ASSERT_EQ(SC_GamesController_LoadNextRange(games), SC_OK);
    ASSERT_TRUE(callbacks(2));
    EXPECT_EQ(first(), "g3");
    ASSERT_EQ(SC_GamesController_LoadNextRange(games), SC_OK);
    ASSERT_TRUE(callbacks(3));
    // With seven games the pages start at 0, 3 and 6. The last request gets only g6, so there is
    // no extra row and no next range; going back gives 6 - 3 = 3.
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(first(), "g6");
    EXPECT_FALSE(SC_GamesController_HasNextRange(games));
    EXPECT_TRUE(SC_GamesController_HasPreviousRange(games));
    ASSERT_EQ(SC_GamesController_LoadPreviousRange(games), SC_OK);
    ASSERT_TRUE(callbacks(4));
    EXPECT_EQ(SC_GamesController_GetRangeStart(games), 3);
    EXPECT_EQ(first(), "g3");
}

TEST_F(GamesTest, ANamedListAndAUsersGames) {
    ASSERT_EQ(SC_GamesController_LoadGames(games, 2, 0, 25, SC_TRUE), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    json list = lastMessage("/service/games/", "GET")["data"]["search_list"];
    // List 2 goes out under this name, and list 4 below as "#new_games". With the last argument
    // true the search list also carries a condition naming this device; with false it holds
    // nothing but its identifier, which the exact comparison below checks.
    EXPECT_EQ(list["id"], "#featured_games");
    std::string device = text(SC_Device_GetIdentifier(SC_Session_GetDevice(SC_Client_GetSession(client))));
    EXPECT_EQ(list["definition"]["search"]["conditions"]["playable_by_device"], device);

    Ref<SC_User> owner;
    SC_User_New(owner.out());
    SC_User_SetIdentifier(owner, "u-owner");
    ASSERT_EQ(SC_GamesController_LoadUserGames(games, 4, owner, 0, 25, SC_FALSE), SC_OK);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    json sent = lastMessage("/service/users/u-owner/games", "GET")["data"];
    EXPECT_EQ(sent["search_list"], json({{"id", "#new_games"}}));
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(first(), "g1");

    // Without a user: the session's player.
    ASSERT_EQ(SC_GamesController_LoadUserGames(games, 0, nullptr, 0, 25, SC_FALSE), SC_OK);
    ASSERT_TRUE(callbacks(3));
    EXPECT_FALSE(lastMessage(std::string("/service/users/") + SC_Session_GetUserIdentifier(SC_Client_GetSession(client)) + "/games",
                             "GET").is_null());
}

// The player's game list as the first request of a fresh client names the player once signed in.
TEST_F(GamesTest, TheFirstRequestNamesThePlayerOnceSignedIn) {
    // Confirms that nobody is signed in yet. The channel contains the player's identifier, so it
    // cannot be complete when the load is called and has to be filled in after sign-in.
    ASSERT_EQ(SC_Session_GetUserIdentifier(SC_Client_GetSession(client)), nullptr);
    ASSERT_EQ(SC_GamesController_LoadUserGames(games, 0, nullptr, 0, 25, SC_FALSE), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_EQ(completion.statuses[0], SC_OK);
    const char* me = SC_Session_GetUserIdentifier(SC_Client_GetSession(client));
    ASSERT_NE(me, nullptr);
    EXPECT_TRUE(lastMessage(std::string("/service/users/") + me + "/games", "GET").is_object());
}

TEST_F(GamesTest, ArgumentsAreCheckedBeforeAnythingIsSent) {
    struct Case {
        // List numbers just outside the accepted ones, a negative start, a zero length, and the
        // largest length, for which the extra row would overflow: 2147483647 + 1 does not fit in
        // 32 bits.
        int32_t list, start, length;
    } cases[] = {{5, 0, 25}, {-1, 0, 25}, {0, -1, 25}, {0, 0, 0}, {0, 0, INT32_MAX}};
    for (const Case& k : cases)
        EXPECT_EQ(SC_GamesController_LoadGames(games, k.list, k.start, k.length, SC_FALSE), SC_INVALID_ARGUMENT)
            << k.list << " " << k.start << " " << k.length;
    Ref<SC_User> sneaky;
    SC_User_New(sneaky.out());
    SC_User_SetIdentifier(sneaky, "../games");
    // Unlike the cases above, an identifier that would alter the path is not refused by the call
    // itself. The load starts and the failure arrives through the callback, with no request on
    // such a channel.
    ASSERT_EQ(SC_GamesController_LoadUserGames(games, 0, sneaky, 0, 5, SC_FALSE), SC_OK);
    ASSERT_TRUE(callbacks(1));
    EXPECT_NE(completion.statuses[0], SC_OK);
    for (auto& r : emulator->requests()) EXPECT_EQ(r.channel.find(".."), std::string::npos) << r.channel;
}

TEST_F(GamesTest, FailuresReachTheCallbackAndKeepTheLastList) {
    ASSERT_EQ(SC_GamesController_LoadGames(games, 0, 0, 2, SC_FALSE), SC_OK);
    ASSERT_TRUE(callbacks(1));
    // Kept to compare pointers: after each failure the controller must still hold this very list.
    // The challenges list controller does the opposite and drops its list when a load fails.
    SC_GamesList* loaded = SC_GamesController_GetGames(games);
    struct Case {
        const char* what;
        Script script;
        SC_Error_t status;
    } cases[] = {
        {"http 500", scmodel::script("/service/games/", "GET", 500), SC_HTTP_ERROR},
        {"status 404", scmodel::script("/service/games/", "GET", 0, "404"), SC_UNEXPECTED_STATUS},
        {"no description", [] {
             // This lambda and the next are called in place, because each script needs its edit
             // set before it goes into the table. Here the single row lacks a required field; in
             // the next one the game is complete but wrapped under a key other than "game".
             Script s = scmodel::script("/service/games/", "GET");
             s.edit = [](json& r) {
                 json g = gameJson(1);
                 g.erase("description");
                 r[0]["data"] = json::array({json{{"game", g}}});
             };
             return s;
         }(), SC_INVALID_RESPONSE},
        {"another key", [] {
             Script s = scmodel::script("/service/games/", "GET");
             s.edit = [](json& r) { r[0]["data"] = json::array({json{{"app", gameJson(1)}}}); };
             return s;
         }(), SC_INVALID_RESPONSE},
    };
    // Counts the callbacks so far, beginning with the successful load above. After the loop it is
    // 5, and the cancelled load at the end must leave it there.
    size_t n = 1;
    for (Case& k : cases) {
        emulator->addScript(k.script);
        ASSERT_EQ(SC_GamesController_LoadGames(games, 0, 0, 2, SC_FALSE), SC_OK);
        ASSERT_TRUE(callbacks(++n)) << k.what;
        EXPECT_EQ(completion.statuses.back(), k.status) << k.what;
        EXPECT_EQ(SC_GamesController_GetGames(games), loaded) << k.what;
    }
    ASSERT_EQ(SC_GamesController_LoadGames(games, 0, 0, 2, SC_FALSE), SC_OK);
    SC_GamesController_Cancel(games);
    runFor(400);
    EXPECT_EQ(completion.statuses.size(), n);
}

} // namespace
