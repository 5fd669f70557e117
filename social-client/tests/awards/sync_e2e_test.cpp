// Synchronisation of the achievements with the local service, end to end: the client made from
// its settings file, the awards bundle and store in the test's own folders, the emulator on
// 127.0.0.1 with the awards family, and the platform event loop on the test's thread.
#include "bps.h"
#include "ruvu_service/awards_family.h"
#include "ruvu_service/emulator.h"
#include "sc_achievements_controller.h"
#include "sc_score_formatter.h"
#include "sc_client.h"
#include "test_support.h"
#include "event_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;
using ruvu::service::Emulator;
using ruvu::service::EmulatorConfig;
using ruvu::service::Script;

namespace {

// The same id and secret go to the emulator's configuration and to SC_Client_NewForTesting, and
// the first test builds the expected channel from the id, so both sides must keep using these
// constants.
const char* kGameId = "5b0e9c1d-3f2a-4e8b-a7c6-1d2e3f4a5b6c";
const char* kGameSecret = "dGJsjZ3iSV6kSHDiR8PqfM0rw1KbkTlqJEL7BIAdpq32ANS6zg==";

using sctest::writeFile;

// A file that cannot be opened gives an empty string, not an error, so a caller sees a missing
// store only through what it does with the text.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One record of the store file as text. The caller adds the brackets and commas, and need_sync 1
// marks an award the service has not confirmed yet. The id goes in unescaped, so it must hold no
// quotes or backslashes.
std::string entry(const char* id, int count, int needSync) {
    return std::string("{\"achievable_list_id\":\"golf-list\",\"achievable_identifier\":\"") + id +
           "\",\"achievable_type\":\"Award\",\"achieved_count\":" + std::to_string(count) +
           ",\"need_sync\":" + std::to_string(needSync) + "}";
}

// One element of a load reply, wrapped in "achievement" as the client expects. The id is derived
// from the award: remote("golf.once", 1) carries "r-golf.once", which a test can look for in the
// store to prove that the record came from the service.
json remote(const char* id, int count) {
    return json{{"achievement", {{"achievable_list_id", "golf-list"}, {"achievable_identifier", id},
                                 {"achievable_type", "Award"}, {"achieved_count", count}, {"id", std::string("r-") + id},
                                 {"user_id", "someone"}}}};
}

// Keeps each reported status in order, so a test can check how often a controller reported as well
// as what it reported.
struct Completion {
    std::vector<SC_Error_t> statuses;
};
// The cookie must point to a Completion that is still alive whenever the event loop can deliver a
// report to its controller.
void onComplete(void* cookie, SC_Error_t status) { static_cast<Completion*>(cookie)->statuses.push_back(status); }

// Each test gets its own device folder, emulator and platform layer. The client is left to the
// test, because store contents and emulator scripts have to be in place before it is created.
class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = sctest::makeDeviceFolder("/tmp/sc-awards-e2e-XXXXXX", "PIN1", "SERIAL1");
        unsetenv("USER");
        // Three awards are won by a single step (minimum 0, range 1), while golf.five counts from
        // 0 to 5 for the tests of values and limits. The list identifier must match the one in
        // entry() and remote().
        writeBundle("{\"awards\": [" + award("golf.once", 0, 1) + ", " + award("golf.two", 0, 1) + ", " +
                    award("golf.three", 0, 1) + ", " + award("golf.five", 0, 5) +
                    "], \"achievable_list_identifier\": \"golf-list\"}");

        sctest::setEmulatorConfig(config, "awards-basic-user-0123456789abcd", "awards-basic-pass-0123456789abcd",
                                  "AwardsKey0123456", kGameId, kGameSecret);
        emulator = std::make_unique<Emulator>(config);
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown, which is
        // why that method checks the client and the emulator before using them.
        ASSERT_TRUE(emulator->start()) << emulator->error();
        ruvu::service::addAwardsFamily(*emulator);
        // The settings carry the emulator's endpoint, so they are written after it has started and
        // before a test creates its client.
        sctest::writeServiceSettings(dir, emulator->endpoint(), config);
        ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    }

    // Takes things down in reverse order of use: controllers before their client, the client
    // before the emulator and the platform layer, the folder last. The short run of the event loop
    // first lets events already under way arrive while their receivers exist. The client may be
    // null here, when a test has ended it itself.
    void TearDown() override {
        if (client) runFor(20);
        for (SC_AchievementsController* c : controllers) SC_AchievementsController_Release(c);
        controllers.clear();
        SC_Client_Release(client);
        if (emulator) emulator->stop();
        bps_shutdown();
        sctest::removeDeviceFolder(dir);
    }

    // Plays the end of the game. Emulator, platform layer and folder stay, so the next
    // createClient() finds the store file as a restarted game would. Setting client to null keeps
    // TearDown from releasing it a second time.
    void TearDownClientOnly() {
        runFor(20);
        for (SC_AchievementsController* c : controllers) SC_AchievementsController_Release(c);
        controllers.clear();
        SC_Client_Release(client);
        client = nullptr;
    }

    // min and range become the award's counter limits: 0 and 5 allow the values 0 to 5. The reward
    // is the same for each award, as no test here depends on it.
    static std::string award(const char* id, int min, int range) {
        return std::string("{\"identifier\": \"") + id + "\", \"rewardMoney\": {\"amount\": 10, \"currency\": \"DBB\"}, " +
               "\"counterMin\": " + std::to_string(min) + ", \"counterRange\": " + std::to_string(range) + "}";
    }
    void writeBundle(const std::string& info) { writeFile(dir + "/app/native/social/SCAwards.bundle/Info.json", info); }
    std::string storePath() const { return dir + "/home/social/achievements_store_data"; }
    void writeStore(const std::string& text) { writeFile(storePath(), text); }
    // Reads the file anew on each call, so a result kept from earlier does not follow later
    // changes. Text that is not valid JSON gives a discarded value instead of an exception.
    json store() const { return json::parse(readFile(storePath()), nullptr, false); }

    // init is a member because it is used for as long as the client lives: the event loop is
    // driven through it, and its mainQueue shows whether the client still exists. It is filled
    // again for each new client.
    SC_Error_t createClient() {
        SC_InitData_InitWithSizeAndVersion(&init, sizeof init, 256);
        init.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
        return SC_Client_NewForTesting(&client, &init, kGameId, kGameSecret, "1.0", "DBB", "en");
    }
    // Without an argument the controller reports to the shared member done. The new controller is
    // also listed for release, so the test must not release it without clearing the list. An
    // EXPECT is used since ASSERT macros need a void function; on failure the result is null.
    SC_AchievementsController* controller(Completion* completion = nullptr) {
        SC_AchievementsController* c = nullptr;
        EXPECT_EQ(SC_Client_CreateAchievementsController(client, &c, onComplete, completion ? completion : &done),
                  SC_OK);
        if (c) controllers.push_back(c);
        return c;
    }

    // Drives the platform event loop on the test's thread until the condition holds or the time is
    // up, and tells which of the two happened. Reports to the controllers arrive while this runs,
    // so a test that only waits without it would see none.
    bool runUntil(const std::function<bool()>& until, int timeoutMs = 15000) {
        return sctest::runEventLoopUntil(&init, until, timeoutMs);
    }
    // The condition never holds, so the loop runs for the full time. Tests use this to show that
    // no further report or message follows.
    void runFor(int ms) { runUntil([] { return false; }, ms); }
    // n is the total since the Completion was made, not the number of new reports: a second
    // synchronisation reporting to done waits for 2. More than n also passes, so tests compare the
    // whole status list where an extra report matters.
    bool callbacks(Completion& c, size_t n) { return runUntil([&] { return c.statuses.size() >= n; }); }

    // Reduces the recorded traffic to the awards messages in order, for example "GET" and then
    // "POST golf.two". Messages on other channels, such as the session's, are left out. A
    // submission without an identifier shows as "?".
    std::vector<std::string> awardMessages() {
        std::vector<std::string> out;
        for (auto& r : emulator->requests()) {
            if (r.channel.find("/achievements") == std::string::npos) continue;
            std::string line = r.method;
            if (r.method == "POST") line += " " + r.message["data"]["achievement"].value("achievable_identifier", "?");
            out.push_back(line);
        }
        return out;
    }

    // Use this only between synchronisations: during one the call returns SC_ACHIEVEMENTS_BUSY and
    // the expectation fails. A failed call reads as not achieved.
    SC_Bool achieved(SC_AchievementsController* c, const char* id) {
        SC_Bool a = SC_FALSE;
        EXPECT_EQ(SC_AchievementsController_IsAchievedForAwardIdentifier(c, id, &a), SC_OK) << id;
        return a;
    }

    std::string dir;
    EmulatorConfig config;
    std::unique_ptr<Emulator> emulator;
    SC_InitData init{};
    SC_Client* client = nullptr;
    // Each entry stands for one reference that the fixture will release. A test that releases a
    // controller itself has to empty the list.
    std::vector<SC_AchievementsController*> controllers;
    Completion done;
};

TEST_F(SyncTest, FirstSynchronisationOfAFreshPlayer) {
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    for (const char* id : {"golf.once", "golf.two", "golf.three", "golf.five"}) EXPECT_FALSE(achieved(c, id));
    EXPECT_EQ(SC_AchievementsController_CountTotalAwards(c), 4u);
    // A player without a store file needs a synchronisation even before winning anything, because
    // the service may already hold awards.
    EXPECT_TRUE(SC_AchievementsController_ShouldSynchronizeAchievements(c));
    SC_Bool became = SC_FALSE;
    ASSERT_EQ(SC_AchievementsController_SetAchievedValueForAwardIdentifier(c, "golf.two", &became), SC_OK);
    EXPECT_TRUE(became);

    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, 1));
    EXPECT_EQ(done.statuses, std::vector<SC_Error_t>{SC_OK});
    EXPECT_FALSE(SC_AchievementsController_ShouldSynchronizeAchievements(c));
    // The load goes first, then one submission for each unconfirmed award; the three awards not
    // won cause no message.
    EXPECT_EQ(awardMessages(), (std::vector<std::string>{"GET", "POST golf.two"}));
    EXPECT_TRUE(emulator->violations().empty());

    // The wire: the load names the list and the session's user; the submission carries no sync mark.
    auto recorded = emulator->requests();
    // Taken from the GET and compared in the POST branch. This relies on the load coming first,
    // which the message list above has already shown.
    std::string user;
    for (auto& r : recorded) {
        if (r.channel != std::string("/service/games/") + kGameId + "/achievements") continue;
        const json& data = r.message["data"];
        if (r.method == "GET") {
            // Compares the whole object, so an additional key in the load request would fail the
            // test too.
            EXPECT_EQ(data["achievement"], (json{{"achievable_list_id", "golf-list"}}));
            user = data["user_id"];
        } else {
            const json& a = data["achievement"];
            EXPECT_EQ(a["achieved_count"], 1);
            EXPECT_EQ(a["user_id"], user);
            EXPECT_FALSE(a.contains("need_sync"));
            EXPECT_TRUE(a.contains("achieved_at"));
        }
    }
    EXPECT_FALSE(user.empty());
    // What the service confirmed is written down with its id, so it is not sent again.
    json f = store();
    // The store holds a record only for the award that was won, not for all four of the bundle.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]["need_sync"], 0);
    EXPECT_TRUE(f[0]["id"].is_string());
    EXPECT_EQ(SC_AchievementsController_CountAchievedAwards(c), 1u);
    SC_Achievement* a = nullptr;
    ASSERT_EQ(SC_AchievementsController_GetAchievementForAwardIdentifier(c, "golf.two", &a), SC_OK);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(SC_Achievement_IsUnsynced(a));

    // A later award makes the store unsynced again.
    ASSERT_EQ(SC_AchievementsController_SetAchievedValueForAwardIdentifier(c, "golf.once", &became), SC_OK);
    EXPECT_TRUE(SC_AchievementsController_ShouldSynchronizeAchievements(c));
}

// The client keeps its awards bundle, store and synchroniser itself: its last release ends it,
// with them (the platform layer closes; LeakSanitizer sees nothing left), also while a
// synchronisation is still on its way.
TEST_F(SyncTest, TheClientsLastReleaseEndsItWithItsAwards) {
    for (bool waitForTheSync : {true, false}) {
        ASSERT_EQ(createClient(), SC_OK);
        SC_AchievementsController* c = controller();
        ASSERT_NE(c, nullptr);
        SC_Bool became = SC_FALSE;
        // The value of became is not checked, because in the second pass the store file already
        // holds this award from the first.
        ASSERT_EQ(SC_AchievementsController_SetAchievedValueForAwardIdentifier(c, "golf.once", &became), SC_OK);
        Completion sync;
        // Has its own Completion, so the count at the end of the pass covers this synchronisation
        // alone.
        SC_AchievementsController* second = controller(&sync);
        ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(second), SC_OK);
        if (waitForTheSync) ASSERT_TRUE(callbacks(sync, 1));
        // TearDownClientOnly() is not used here: it runs the event loop first, which could let the
        // synchronisation finish before the client is released.
        for (SC_AchievementsController* each : controllers) SC_AchievementsController_Release(each);
        controllers.clear();
        // mainQueue is set while the client lives and null once it has ended, which makes it the
        // sign that no hidden reference kept the client alive.
        ASSERT_NE(init.mainQueue, nullptr);
        SC_Client_Release(client);
        client = nullptr;
        EXPECT_EQ(init.mainQueue, nullptr) << waitForTheSync; // the client is gone, not kept alive
        // sync is still in scope, so a report that came after the client's end would be counted.
        // Expected are the one already received, or none if the round was cut short.
        runFor(50);
        EXPECT_EQ(sync.statuses.size(), waitForTheSync ? 1u : 0u);
    }
}

// The client's score formatter is made on first need from the game's configuration and kept
// with the client: a missing configuration is reported (and tried again next time).
TEST_F(SyncTest, TheClientKeepsItsScoreFormatter) {
    ASSERT_EQ(createClient(), SC_OK);
    SC_ScoreFormatter* formatter = nullptr;
    // SetUp writes no formatter configuration, so the first request has to fail. The file written
    // below then makes the same call succeed, which shows that the failure is not remembered.
    EXPECT_EQ(SC_Client_GetScoreFormatter(client, &formatter), SC_SCORE_FORMATTER_CONFIG_NOT_FOUND);
    EXPECT_EQ(formatter, nullptr);
    EXPECT_EQ(SC_Client_GetScoreFormatter(nullptr, &formatter), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Client_GetScoreFormatter(client, nullptr), SC_INVALID_ARGUMENT);
    writeFile(dir + "/app/native/social/SLScoreFormatter.strings", "\"ResultSymbol\" = \"strokes\";\n");
    ASSERT_EQ(SC_Client_GetScoreFormatter(client, &formatter), SC_OK);
    ASSERT_NE(formatter, nullptr);
    SC_ScoreFormatter* again = nullptr;
    ASSERT_EQ(SC_Client_GetScoreFormatter(client, &again), SC_OK);
    EXPECT_EQ(again, formatter);
    SC_Score* score = nullptr;
    ASSERT_EQ(SC_Score_New(&score), SC_OK);
    // With only the symbol configured, -3.0 is written without decimals and with the symbol after
    // a space: "-3 strokes".
    SC_Score_SetResult(score, -3.0);
    SC_String* text = nullptr;
    ASSERT_EQ(SC_ScoreFormatter_FormatScore(formatter, score, SC_SCORE_FORMAT_SCORES_ONLY, &text), SC_OK);
    EXPECT_STREQ(SC_String_GetData(text), "-3 strokes");
    // The string and the score belong to the test and are released here. The formatter stays with
    // the client and is not released.
    SC_String_Release(text);
    SC_Score_Release(score);
}

TEST_F(SyncTest, HigherCounterWinsEitherWay) {
    // Each side is ahead on one award: golf.once is 0 here and 1 on the service, golf.two is 1
    // here and 0 there. The first must be taken over without a submission, the second submitted.
    writeStore("[" + entry("golf.once", 0, 0) + "," + entry("golf.two", 1, 1) + "]");
    Script s;
    s.channel = ".*/achievements";
    s.method = "GET";
    // Replaces the list in the emulator's reply to the load, so the service appears to hold
    // exactly these two records.
    s.edit = [](json& reply) {
        reply[0]["data"]["achievements"] = json::array({remote("golf.once", 1), remote("golf.two", 0)});
    };
    emulator->addScript(s);
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, 1));
    EXPECT_EQ(done.statuses.back(), SC_OK);
    EXPECT_EQ(awardMessages(), (std::vector<std::string>{"GET", "POST golf.two"}));
    EXPECT_TRUE(achieved(c, "golf.once"));
    EXPECT_TRUE(achieved(c, "golf.two"));
    json f = store();
    ASSERT_EQ(f.size(), 2u);
    // The id shows that the service's record was merged into the existing entry, which has kept
    // its place in the list.
    EXPECT_EQ(f[0]["id"], "r-golf.once");
    EXPECT_EQ(f[0]["need_sync"], 0);
    EXPECT_EQ(f[1]["need_sync"], 0);
}

TEST_F(SyncTest, BusyWhileSynchronising) {
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    SC_Bool flag = SC_FALSE;
    int32_t value = 0;
    SC_String* date = nullptr;
    // The event loop has not run since the synchronisation was started, so the round cannot have
    // finished and these checks do not depend on timing. Reading is refused just like changing,
    // since the merge may still alter the values.
    EXPECT_EQ(SC_AchievementsController_SetAchievedValueForAwardIdentifier(c, "golf.once", &flag), SC_ACHIEVEMENTS_BUSY);
    EXPECT_EQ(SC_AchievementsController_IncrementValueForAwardIdentifier(c, "golf.five", &flag), SC_ACHIEVEMENTS_BUSY);
    EXPECT_EQ(SC_AchievementsController_SetValueForAwardIdentifier(c, "golf.five", 2, &flag), SC_ACHIEVEMENTS_BUSY);
    EXPECT_EQ(SC_AchievementsController_ResetValueForAwardIdentifier(c, "golf.five", &flag), SC_ACHIEVEMENTS_BUSY);
    EXPECT_EQ(SC_AchievementsController_GetValueForAwardIdentifier(c, "golf.five", &value), SC_ACHIEVEMENTS_BUSY);
    EXPECT_EQ(SC_AchievementsController_IsAchievedForAwardIdentifier(c, "golf.once", &flag), SC_ACHIEVEMENTS_BUSY);
    EXPECT_EQ(SC_AchievementsController_GetAchievementDateForAwardIdentifier(c, "golf.once", &date), SC_ACHIEVEMENTS_BUSY);
    ASSERT_TRUE(callbacks(done, 1));
    // The same call works once the round has reported. The lines after it separate an unknown
    // award from a missing argument.
    EXPECT_EQ(SC_AchievementsController_SetAchievedValueForAwardIdentifier(c, "golf.once", &flag), SC_OK);
    EXPECT_EQ(SC_AchievementsController_SetAchievedValueForAwardIdentifier(c, "golf.none", &flag), SC_AWARD_NOT_FOUND);
    EXPECT_EQ(SC_AchievementsController_SetAchievedValueForAwardIdentifier(c, nullptr, &flag), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_AchievementsController_IsAchievedForAwardIdentifier(c, "golf.once", nullptr), SC_INVALID_ARGUMENT);
}

TEST_F(SyncTest, TwoControllersShareOneSynchronisation) {
    writeStore("[" + entry("golf.once", 1, 1) + "]");
    ASSERT_EQ(createClient(), SC_OK);
    Completion first, second;
    SC_AchievementsController* a = controller(&first);
    SC_AchievementsController* b = controller(&second);
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(a), SC_OK);
    // The second request joins the round already under way: it succeeds and gets its own report,
    // but causes no further messages.
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(b), SC_OK);
    ASSERT_TRUE(runUntil([&] { return first.statuses.size() == 1 && second.statuses.size() == 1; }));
    // Leaves time for a second round or a repeated report to show itself before the counts are
    // checked.
    runFor(200);
    EXPECT_EQ(first.statuses, std::vector<SC_Error_t>{SC_OK});
    EXPECT_EQ(second.statuses, std::vector<SC_Error_t>{SC_OK});
    EXPECT_EQ(awardMessages(), (std::vector<std::string>{"GET", "POST golf.once"}));
}

// startResult begins with an error, so the test cannot pass if the callback never made its call.
// next is used for one start only.
struct Chained {
    SC_AchievementsController* next = nullptr;
    SC_Error_t startResult = SC_INVALID_STATE;
    std::vector<SC_Error_t> statuses;
};
// Asks for the next synchronisation from inside the report of the previous one, the moment at
// which the synchroniser is just finishing its round.
void startNextInCallback(void* cookie, SC_Error_t status) {
    auto* c = static_cast<Chained*>(cookie);
    c->statuses.push_back(status);
    if (c->next) {
        c->startResult = SC_AchievementsController_SynchronizeAchievements(c->next);
        c->next = nullptr;
    }
}

TEST_F(SyncTest, RequestDuringTheReportStartsAnotherRound) {
    writeStore("[" + entry("golf.once", 1, 1) + "]");
    ASSERT_EQ(createClient(), SC_OK);
    Chained chain;
    SC_AchievementsController* a = nullptr;
    // Created directly because controller() always installs onComplete. It is then added to the
    // list by hand so that TearDown releases it.
    ASSERT_EQ(SC_Client_CreateAchievementsController(client, &a, startNextInCallback, &chain), SC_OK);
    controllers.push_back(a);
    Completion second;
    // Must be set before the first synchronisation starts, since the callback reads it when that
    // round reports.
    chain.next = controller(&second);
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(a), SC_OK);
    ASSERT_TRUE(callbacks(second, 1));
    runFor(100);
    // The first controller hears only of its own round, not of the one it started for the other.
    EXPECT_EQ(chain.statuses, std::vector<SC_Error_t>{SC_OK});
    EXPECT_EQ(chain.startResult, SC_OK);
    EXPECT_EQ(second.statuses, std::vector<SC_Error_t>{SC_OK});
    // Two rounds: the second found nothing left to send.
    EXPECT_EQ(awardMessages(), (std::vector<std::string>{"GET", "POST golf.once", "GET"}));
}

TEST_F(SyncTest, AwardsSurviveARestartAndAreSentOnce) {
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    SC_Bool became = SC_FALSE;
    ASSERT_EQ(SC_AchievementsController_SetAchievedValueForAwardIdentifier(c, "golf.three", &became), SC_OK);
    // The game ends before any synchronisation: the next run still has the award and sends it.
    TearDownClientOnly();
    ASSERT_EQ(createClient(), SC_OK);
    c = controller();
    EXPECT_TRUE(achieved(c, "golf.three"));
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, 1));
    EXPECT_EQ(done.statuses.back(), SC_OK);
    TearDownClientOnly();
    ASSERT_EQ(createClient(), SC_OK);
    c = controller();
    // Drops the messages of the earlier runs, so the list checked below belongs to the third
    // client alone.
    emulator->clearRequests();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    // done also holds the report from the second run, so the new one is number 2.
    ASSERT_TRUE(callbacks(done, 2));
    EXPECT_EQ(done.statuses.back(), SC_OK);
    EXPECT_EQ(awardMessages(), std::vector<std::string>{"GET"}); // confirmed before: not sent again
    EXPECT_TRUE(achieved(c, "golf.three"));
}

TEST_F(SyncTest, FailedSecondSubmissionEndsTheRound) {
    writeStore("[" + entry("golf.once", 1, 1) + "," + entry("golf.two", 1, 1) + "," + entry("golf.three", 1, 1) + "]");
    Script s;
    s.channel = ".*/achievements";
    s.method = "POST";
    // Lets the first submission through and fails the one after it. The script is not removed
    // later, yet the next round's submissions succeed: it applies to a single message.
    s.skip = 1;
    s.extStatus = "500";
    s.skipHandling = true; // the service keeps nothing of it
    emulator->addScript(s);
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, 1));
    EXPECT_EQ(done.statuses, std::vector<SC_Error_t>{SC_UNEXPECTED_STATUS});
    // golf.three is missing because the round stops at the first failed submission. What was
    // confirmed before it stays confirmed, and the rest remains unsynced, as the list below shows.
    EXPECT_EQ(awardMessages(), (std::vector<std::string>{"GET", "POST golf.once", "POST golf.two"}));
    SC_AchievementList* list = SC_AchievementsController_GetAchievements(c);
    ASSERT_EQ(SC_AchievementList_GetAchievementsCount(list), 3u);
    EXPECT_FALSE(SC_Achievement_IsUnsynced(SC_AchievementList_GetAchievement(list, 0)));
    EXPECT_TRUE(SC_Achievement_IsUnsynced(SC_AchievementList_GetAchievement(list, 1)));
    EXPECT_TRUE(SC_Achievement_IsUnsynced(SC_AchievementList_GetAchievement(list, 2)));
    EXPECT_TRUE(SC_AchievementsController_ShouldSynchronizeAchievements(c));

    // The next round sends only what is still unconfirmed.
    emulator->clearRequests();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, 2));
    EXPECT_EQ(done.statuses.back(), SC_OK);
    EXPECT_EQ(awardMessages(), (std::vector<std::string>{"GET", "POST golf.two", "POST golf.three"}));
    EXPECT_FALSE(SC_AchievementsController_ShouldSynchronizeAchievements(c));
}

TEST_F(SyncTest, ReleasingTheOnlySubscriberAbandonsTheRound) {
    writeStore("[" + entry("golf.once", 1, 1) + "]");
    Script s;
    s.channel = ".*/achievements";
    s.method = "POST";
    // Holds back the reply to the submission, which lets the test release the controller at a
    // known point in the middle of the round.
    s.stall = true;
    emulator->addScript(s);
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(runUntil([&] { return emulator->stalledCount() > 0; }));
    // The list is emptied first because this test releases the controller itself; otherwise
    // TearDown would release it again.
    controllers.clear();
    SC_AchievementsController_Release(c);
    // The held reply arrives only now, after its subscriber has gone, and must lead to no
    // callback.
    emulator->releaseStalls();
    runFor(300);
    EXPECT_TRUE(done.statuses.empty());
    // A new controller can synchronise at once.
    SC_AchievementsController* d = controller();
    // The abandoned submission was never confirmed to the client, so the award still counts as
    // unsynced and goes out again.
    EXPECT_TRUE(SC_AchievementsController_ShouldSynchronizeAchievements(d));
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(d), SC_OK);
    ASSERT_TRUE(callbacks(done, 1));
    EXPECT_EQ(done.statuses, std::vector<SC_Error_t>{SC_OK});
}

TEST_F(SyncTest, SubmitReplyNeverLowersAnAward) {
    writeStore("[" + entry("golf.once", 1, 1) + "]");
    Script s;
    s.channel = ".*/achievements";
    s.method = "POST";
    // The service answers with 0 for an award submitted with 1. The round still succeeds, and the
    // local count of 1 is kept both in memory and in the store file.
    s.edit = [](json& reply) { reply[0]["data"]["achievement"]["achieved_count"] = 0; };
    emulator->addScript(s);
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, 1));
    EXPECT_EQ(done.statuses.back(), SC_OK);
    EXPECT_TRUE(achieved(c, "golf.once"));
    EXPECT_EQ(store()[0]["achieved_count"], 1);
}

// name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct FailureCase {
    const char* name;
    Script script;
    SC_Error_t status;
};

// Starts from a script for the load request and lets f add the failure. f runs before this returns
// and may capture by reference, but an edit function stored in the script is called later and must
// own what it uses.
Script loadScript(std::function<void(Script&)> f) {
    Script s;
    s.channel = ".*/achievements";
    s.method = "GET";
    f(s);
    return s;
}

class SyncFailure : public SyncTest, public ::testing::WithParamInterface<FailureCase> {};

// Each failure strikes before any submission, so the award prepared here must still be marked for
// sending afterwards. The extra run of the event loop catches a second report of the same failure.
TEST_P(SyncFailure, ReachesTheCallback) {
    const FailureCase& f = GetParam();
    writeStore("[" + entry("golf.once", 1, 1) + "]");
    emulator->addScript(f.script);
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, 1));
    runFor(100);
    EXPECT_EQ(done.statuses, std::vector<SC_Error_t>{f.status});
    EXPECT_TRUE(SC_AchievementsController_ShouldSynchronizeAchievements(c));
    EXPECT_EQ(store()[0]["need_sync"], 1); // nothing was lost or marked
}

INSTANTIATE_TEST_SUITE_P(
    Table, SyncFailure,
    ::testing::Values(
        FailureCase{"HttpError", loadScript([](Script& s) { s.httpStatus = 500; }), SC_HTTP_ERROR},
        FailureCase{"LoadStatus", loadScript([](Script& s) { s.extStatus = "403"; }), SC_UNEXPECTED_STATUS},
        FailureCase{"LoadWithoutList",
                    loadScript([](Script& s) { s.edit = [](json& r) { r[0]["data"] = json::object(); }; }),
                    SC_INVALID_RESPONSE},
        FailureCase{"RemoteBelowMinimum",
                    loadScript([](Script& s) {
                        // golf.once has the minimum 0, so -1 makes the whole reply invalid. A
                        // value above the range is treated differently: it is lowered to the
                        // limit.
                        s.edit = [](json& r) { r[0]["data"]["achievements"] = json::array({remote("golf.once", -1)}); };
                    }),
                    SC_INVALID_RESPONSE},
        FailureCase{"SessionFails",
                    [] {
                        // Built without loadScript because it concerns another channel. The
                        // controller asked only for a synchronisation, yet the session's failure
                        // reaches its callback too.
                        Script s;
                        s.channel = ".*/session";
                        s.extStatus = "500";
                        return s;
                    }(),
                    SC_UNEXPECTED_STATUS}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(SyncTest, LoadReplyElementsAreChecked) {
    // An element with another key, or a value that is not an object, fails the reply.
    for (json element : {json{{"achievement", remote("golf.once", 1)["achievement"]}, {"extra", 1}},
                         json{{"achievement", 5}}}) {
        Script s = loadScript([&](Script& sc) {
            // The element is captured by value because the function runs later, when the reply is
            // made, after the lambda around it has returned.
            sc.edit = [element](json& r) { r[0]["data"]["achievements"] = json::array({element}); };
        });
        emulator->clearScripts();
        emulator->addScript(s);
        // The client is made in the first pass and kept for the others, so each bad reply also has
        // to leave the synchroniser ready for another round.
        if (!client) {
            ASSERT_EQ(createClient(), SC_OK);
        }
        SC_AchievementsController* c = controller();
        // All these controllers report to done, so the wait is for one more than the reports
        // already there.
        size_t before = done.statuses.size();
        ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
        ASSERT_TRUE(callbacks(done, before + 1));
        EXPECT_NE(done.statuses.back(), SC_OK) << element.dump();
        EXPECT_TRUE(SC_AchievementsController_ShouldSynchronizeAchievements(c));
    }
    // Awards the bundle does not hold are dropped; values above the range are lowered.
    emulator->clearScripts();
    emulator->addScript(loadScript([](Script& sc) {
        sc.edit = [](json& r) {
            r[0]["data"]["achievements"] = json::array({remote("golf.gone", 1), remote("golf.five", 9)});
        };
    }));
    SC_AchievementsController* c = controller();
    size_t before = done.statuses.size();
    ASSERT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, before + 1));
    EXPECT_EQ(done.statuses.back(), SC_OK);
    int32_t value = 0;
    ASSERT_EQ(SC_AchievementsController_GetValueForAwardIdentifier(c, "golf.five", &value), SC_OK);
    // golf.five has the minimum 0 and the range 5, so the 9 sent by the service is stored as 5.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(SC_AchievementList_GetAchievementsCount(SC_AchievementsController_GetAchievements(c)), 1u);
}

TEST_F(SyncTest, LoadAchievements) {
    writeStore("[" + entry("golf.once", 1, 0) + "]");
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = controller();
    SC_Achievement* a = nullptr;
    // The store already holds golf.once, but a controller shows nothing of it until it has loaded
    // or synchronised: the lookup is refused and the count is 0.
    EXPECT_EQ(SC_AchievementsController_GetAchievementForAwardIdentifier(c, "golf.once", &a), SC_INVALID_STATE);
    EXPECT_EQ(SC_AchievementsController_CountAchievedAwards(c), 0u);
    // The session user's own: the local list, reported later on the main queue.
    ASSERT_EQ(SC_AchievementsController_LoadAchievements(c), SC_OK);
    // The report must not come from inside the call itself, even though the list is at hand
    // without a request.
    EXPECT_TRUE(done.statuses.empty());
    ASSERT_TRUE(callbacks(done, 1));
    EXPECT_EQ(done.statuses.back(), SC_OK);
    EXPECT_EQ(SC_AchievementsController_CountAchievedAwards(c), 1u);
    EXPECT_TRUE(awardMessages().empty());
    EXPECT_EQ(SC_AchievementsController_GetAchievementForAwardIdentifier(c, "golf.gone", &a), SC_AWARD_NOT_FOUND);
    // A cancelled load reports nothing.
    ASSERT_EQ(SC_AchievementsController_LoadAchievements(c), SC_OK);
    // Cancelled before the event loop has run, so the report is certain to be still outstanding.
    SC_AchievementsController_Cancel(c);
    runFor(100);
    EXPECT_EQ(done.statuses.size(), 1u);
    // Another user's: fetched from the service; synchronising is for the session user only.
    SC_User* other = nullptr;
    ASSERT_EQ(SC_User_New(&other), SC_OK);
    ASSERT_EQ(SC_AchievementsController_SetUser(c, other), SC_OK);
    EXPECT_EQ(SC_AchievementsController_LoadAchievements(c), SC_INVALID_STATE); // no identifier to ask for
    // The identifier is set after the user was given to the controller and still takes effect,
    // because the controller refers to this same object.
    ASSERT_EQ(SC_User_SetIdentifier(other, "other-user"), SC_OK);
    EXPECT_EQ(SC_AchievementsController_GetUser(c), other);
    // Gives up the test's own reference while the controller goes on using the user for the load
    // below, so the controller must hold a reference itself.
    SC_User_Release(other);
    EXPECT_EQ(SC_AchievementsController_SynchronizeAchievements(c), SC_INVALID_STATE);
    ASSERT_EQ(SC_AchievementsController_LoadAchievements(c), SC_OK);
    ASSERT_TRUE(callbacks(done, 2));
    EXPECT_EQ(done.statuses.back(), SC_OK);
    // The emulator has no awards for this user. An empty list also shows that the session user's
    // golf.once does not leak into another user's result.
    EXPECT_EQ(SC_AchievementList_GetAchievementsCount(SC_AchievementsController_GetAchievements(c)), 0u);
    auto recorded = emulator->requests();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back().message["data"]["user_id"], "other-user");
}

TEST_F(SyncTest, ControllerCreationFailures) {
    ASSERT_EQ(createClient(), SC_OK);
    SC_AchievementsController* c = nullptr;
    EXPECT_EQ(SC_Client_CreateAchievementsController(client, &c, nullptr, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Client_CreateAchievementsController(nullptr, &c, onComplete, &done), SC_INVALID_ARGUMENT);
    // The bundle is broken only after the client was made, so its content is judged when a
    // controller is created. The next call reports a missing bundle instead, which shows that the
    // first failure is not kept.
    writeBundle("{\"awards\": [");
    EXPECT_EQ(SC_Client_CreateAchievementsController(client, &c, onComplete, &done), SC_AWARDS_BUNDLE_INVALID);
    std::remove((dir + "/app/native/social/SCAwards.bundle/Info.json").c_str());
    EXPECT_EQ(SC_Client_CreateAchievementsController(client, &c, onComplete, &done), SC_AWARDS_BUNDLE_NOT_FOUND);
    // None of the failed calls may leave a controller behind in the output.
    EXPECT_EQ(c, nullptr);
}

} // namespace
