// Activities: the activity object's reading table, and the feeds against the local service (the
// channel of each load, the list of the reply, failures reaching the callback without a list, a
// cancelled load that never calls back).
#include "model_test_support.h"
#include "ruvu_service/activities_family.h"
#include "sc_activity.h"
#include "sc_game.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using ruvu::service::Script;
using ruvu::service::ServiceState;
using scmodel::Ref;

namespace {

// A null string becomes the visible text "<null>", so a missing field can be compared and printed
// like any other and no std::string is built from a null pointer.
std::string text(SC_String* s) { return s ? SC_String_GetData(s) : "<null>"; }

// The parser handed to the lambda is live only during scmodel::parse. The object may be read into
// more than once: members absent from a later text keep their values, which the reading table
// relies on.
SC_Error_t read(SC_Activity* a, const std::string& t) {
    return scmodel::parse(t, [&](SC_JSONParser* p) { return SC_Activity_StartParsing(a, p); });
}

TEST(Activity, ReadingTable) {
    Ref<SC_Activity> a;
    ASSERT_EQ(SC_Activity_New(a.out()), SC_OK);
    ASSERT_EQ(read(a, R"({"target_id":"t","updated_at":"2026-1-1T1:1:1+0000","time_ago":"1 h","user_id":"u",
                         "game_id":"g","message":"played","target_type":"game"})"),
              SC_OK);
    EXPECT_EQ(text(SC_Activity_GetTargetId(a)), "t");
    EXPECT_EQ(text(SC_Activity_GetUpdatedAt(a)), "2026-1-1T1:1:1+0000");
    EXPECT_EQ(text(SC_Activity_GetTimeAgo(a)), "1 h");
    EXPECT_EQ(text(SC_Activity_GetUserId(a)), "u");
    EXPECT_EQ(text(SC_Activity_GetGameId(a)), "g");
    EXPECT_EQ(text(SC_Activity_GetMessage(a)), "played");
    EXPECT_EQ(text(SC_Activity_GetTargetType(a)), "game");
    // A null clears a field; a null message is accepted.
    ASSERT_EQ(read(a, R"({"updated_at":null,"message":null,"target_id":null})"), SC_OK);
    EXPECT_EQ(SC_Activity_GetMessage(a), nullptr);
    EXPECT_EQ(SC_Activity_GetTargetId(a), nullptr);
    // The second text has no user_id, so the value of the first read stays. Absent and null are
    // different: only null clears.
    EXPECT_EQ(text(SC_Activity_GetUserId(a)), "u");

    // Each text breaks one rule: the message is missing, updated_at is missing, the message is a
    // number. Together with the nulls accepted above, this means both keys must be present,
    // whatever may stand in them.
    const char* bad[] = {R"({"updated_at":"x"})", R"({"message":"m"})", R"({"updated_at":"x","message":3})"};
    for (const char* t : bad) {
        // A new object for each text, so that a field filled by an earlier one cannot satisfy the
        // check for a missing member.
        Ref<SC_Activity> b;
        SC_Activity_New(b.out());
        EXPECT_NE(read(b, t), SC_OK) << t;
    }
}

// Adds the activities channels to the emulator and one controller on the base fixture's client.
// Its loads report to the shared completion, whose statuses pile up during a test, so tests wait
// for a running total of callbacks.
class ActivitiesTest : public scmodel::ServiceTest {
protected:
    void addFamilies(ruvu::service::Emulator& e) override { ruvu::service::addActivitiesFamily(e); }
    void SetUp() override {
        // The base must be set up first: the controller below is created on its client.
        ServiceTest::SetUp();
        ASSERT_EQ(SC_Client_CreateActivitiesController(client, &activities, scmodel::onComplete, &completion), SC_OK);
    }
    // Releases whichever controller is current, since a test may replace the one made in SetUp.
    void releaseControllers() override { SC_ActivitiesController_Release(activities); }
    // Replaces the whole list the emulator holds for one channel. The items carry the two members
    // an activity cannot do without, and their messages are numbered from zero: n = 3 gives m0, m1
    // and m2.
    void feed(const std::string& channel, int n) {
        emulator->withState([&](ServiceState& s) {
            json items = json::array();
            for (int i = 0; i < n; ++i)
                items.push_back({{"updated_at", "2026-1-1T1:1:1+0000"}, {"message", "m" + std::to_string(i)}});
            s.family("activities")[channel] = items;
        });
    }
    // Meant for use after a successful load, because a failed one leaves the controller without a
    // list.
    unsigned count() { return SC_ActivitiesList_GetActivitiesCount(SC_ActivitiesController_GetActivities(activities)); }
    SC_ActivitiesController* activities = nullptr;
};

// The player's own feed and the buddies' feed as the first request of a fresh client: the player
// is named once the session is open, not refused for being unknown when the request was made.
TEST_F(ActivitiesTest, TheFirstRequestNamesThePlayerOnceSignedIn) {
    for (bool buddies : {false, true}) {
        if (buddies) {
            // A fresh client: the device is known, the player is signed in anew.
            SC_ActivitiesController_Release(activities);
            // A failing ASSERT below leaves the test at once, and releaseControllers would then be
            // given a pointer that was already released.
            activities = nullptr;
            SC_Client_Release(client);
            ASSERT_EQ(SC_Client_NewForTesting(&client, &init, kGameId, kGameSecret, "1.0", "DBB", "en"), SC_OK);
            ASSERT_EQ(SC_Client_CreateActivitiesController(client, &activities, scmodel::onComplete, &completion),
                      SC_OK);
        }
        // Statuses of the first round are still in the list. In round one before is 0 and the wait
        // is for one callback; in round two it is 1, the wait is for two, and statuses[1] is the
        // one checked.
        size_t before = completion.statuses.size();
        // The precondition of the test: with an identifier already known, the load would not show
        // that the path waits for the session.
        ASSERT_EQ(SC_Session_GetUserIdentifier(SC_Client_GetSession(client)), nullptr);
        ASSERT_EQ(buddies ? SC_ActivitiesController_LoadBuddyActivities(activities)
                          : SC_ActivitiesController_LoadUserActivities(activities, nullptr),
                  SC_OK);
        ASSERT_TRUE(callbacks(before + 1)) << buddies;
        EXPECT_EQ(completion.statuses[before], SC_OK) << buddies;
        // Read only after the callback. Earlier the identifier is still null, and a std::string
        // must not be built from that.
        std::string me = SC_Session_GetUserIdentifier(SC_Client_GetSession(client));
        EXPECT_TRUE(lastMessage("/service/users/" + me + (buddies ? "/buddies/last_activities" : "/activities"), "GET")
                        .is_object())
            << buddies;
    }
}

TEST_F(ActivitiesTest, EachFeedHasItsChannel) {
    feed("/service/activities", 3);
    ASSERT_EQ(SC_ActivitiesController_LoadCommunityActivities(activities), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    EXPECT_EQ(count(), 3u);
    // The last of the three items, which shows that the list keeps the order of the reply.
    EXPECT_EQ(text(SC_Activity_GetMessage(
                  SC_ActivitiesList_GetActivity(SC_ActivitiesController_GetActivities(activities), 2))),
              "m2");
    json message = lastMessage("/service/activities", "GET");
    EXPECT_FALSE(message.contains("data"));

    // The load above has signed the player in, so the identifier is available for the expected
    // paths below.
    std::string me = SC_Session_GetUserIdentifier(SC_Client_GetSession(client));
    Ref<SC_User> other;
    SC_User_New(other.out());
    SC_User_SetIdentifier(other, "u-7");
    Ref<SC_Game> game;
    SC_Game_New(game.out(), "g-2", nullptr, nullptr);
    // Pairs a load with the channel it must ask. The lambdas capture by reference, so the game and
    // the other user have to live until the loop is done.
    struct Case {
        std::function<SC_Error_t()> load;
        std::string channel;
    } cases[] = {
        {[&] { return SC_ActivitiesController_LoadBuddyActivities(activities); },
         "/service/users/" + me + "/buddies/last_activities"},
        {[&] { return SC_ActivitiesController_LoadThisGameActivities(activities); },
         std::string("/service/games/") + kGameId + "/activities"},
        {[&] { return SC_ActivitiesController_LoadGameActivities(activities, game); }, "/service/games/g-2/activities"},
        {[&] { return SC_ActivitiesController_LoadUserActivities(activities, nullptr); },
         "/service/users/" + me + "/activities"},
        {[&] { return SC_ActivitiesController_LoadUserActivities(activities, other); }, "/service/users/u-7/activities"},
    };
    // The community load has already called back once, hence n starts at 1. The item count grows
    // by one per case, so a list left over from the previous load shows up as a wrong count: the
    // fifth case expects 5 items and the sixth callback.
    size_t n = 1;
    int items = 1;
    for (Case& k : cases) {
        feed(k.channel, items);
        ASSERT_EQ(k.load(), SC_OK) << k.channel;
        ASSERT_TRUE(callbacks(++n)) << k.channel;
        EXPECT_EQ(completion.statuses.back(), SC_OK) << k.channel;
        EXPECT_EQ(count(), static_cast<unsigned>(items)) << k.channel;
        EXPECT_FALSE(lastMessage(k.channel, "GET").is_null()) << k.channel;
        ++items;
    }
}

TEST_F(ActivitiesTest, FailuresLeaveNoListAndCancelledLoadsNeverCallBack) {
    // Each script spoils the reply of the same channel in one way. The load itself still starts
    // with SC_OK; the failure arrives through the callback.
    struct Case {
        const char* what;
        Script script;
        SC_Error_t status;
    } cases[] = {
        {"http 500", scmodel::script("/service/activities", "GET", 500), SC_HTTP_ERROR},
        {"status 404", scmodel::script("/service/activities", "GET", 0, "404"), SC_UNEXPECTED_STATUS},
        {"no message", [] {
             // The edit replaces the data of the first message in the reply. This activity has
             // updated_at but no message, so its own parse fails and the whole load with it.
             Script s = scmodel::script("/service/activities", "GET");
             s.edit = [](json& r) { r[0]["data"] = json::parse(R"([{"activity":{"updated_at":"x"}}])"); };
             return s;
         }(), SC_INVALID_RESPONSE},
        {"another key", [] {
             Script s = scmodel::script("/service/activities", "GET");
             // The list entry is wrapped in "news" where "activity" is expected, and such an entry
             // is refused, not skipped.
             s.edit = [](json& r) { r[0]["data"] = json::parse(R"([{"news":{}}])"); };
             return s;
         }(), SC_INVALID_RESPONSE},
    };
    size_t n = 0;
    for (Case& k : cases) {
        emulator->addScript(k.script);
        ASSERT_EQ(SC_ActivitiesController_LoadCommunityActivities(activities), SC_OK);
        ASSERT_TRUE(callbacks(++n)) << k.what;
        EXPECT_EQ(completion.statuses.back(), k.status) << k.what;
        EXPECT_EQ(SC_ActivitiesController_GetActivities(activities), nullptr) << k.what;
    }
    // Cancelled before the event loop runs again. The wait gives a late callback time to arrive,
    // and the number of statuses must still be the n counted in the loop.
    ASSERT_EQ(SC_ActivitiesController_LoadCommunityActivities(activities), SC_OK);
    SC_ActivitiesController_Cancel(activities);
    runFor(400);
    EXPECT_EQ(completion.statuses.size(), n);
    // A missing controller is reported by the return value, as there is no callback to use.
    EXPECT_EQ(SC_ActivitiesController_LoadBuddyActivities(nullptr), SC_INVALID_ARGUMENT);
}

} // namespace
