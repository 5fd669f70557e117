// The requests of the online screens against the local service: each one reaches the service and
// its result goes to every registered observer; refused starts report at once; the Ruvu Zir of
// challenges.
#include "BridgeFixture.h"

#include <map>

#include "CurrencyController.h"
#include "SCLeaderboardState.h"
#include "SocialObserver.h"
#include "sc_challenge.h"
#include "sc_context.h"
#include "sc_user.h"
#include "sc_user_controller.h"

using namespace cocos2d;
using namespace bridgetest;
using nlohmann::json;

namespace {

// Counts every result and keeps what it was given.
int g_calls = 0;  // every observer call, numbered

struct Recorder : SocialObserver {
    std::map<std::string, int> calls;
    int lastCall = 0;
    std::string login, email;
    unsigned status = 12345;
    SC_UserValidationError errors = -1;
    int listCount = -1;  // of the last list given (-1: null)
    bool gotUser = false, gotChallenge = false, ok = false;
    int balanceWhenTold = -1;

    void loadedProfile(const char* l, const char* e) override {
        ++calls["profile"];
        login = l;
        email = e;
    }
    void savedProfile(unsigned s, SC_UserValidationError e) override {
        ++calls["saved"];
        status = s;
        errors = e;
    }
    void loadedUserContext() override { ++calls["context"]; }
    void loadedBuddyList(SC_UserList* list) override {
        ++calls["buddies"];
        listCount = list ? static_cast<int>(SC_UserList_GetUsersCount(list)) : -1;
    }
    void addedBuddy(SC_User* user) override {
        ++calls["added"];
        gotUser = user != nullptr;
    }
    void loadedLeaderboard(SC_ScoreList* scores, unsigned s) override {
        ++calls["leaderboard"];
        lastCall = ++g_calls;
        listCount = scores ? static_cast<int>(SC_ScoreList_GetScoresCount(scores)) : -1;
        status = s;
    }
    void loadedOpenChallenges(SC_ChallengeList* list) override {
        ++calls["open"];
        listCount = list ? static_cast<int>(SC_ChallengeList_GetChallengesCount(list)) : -1;
    }
    void loadedChallengeHistory(SC_ChallengeList* list) override {
        ++calls["history"];
        listCount = list ? static_cast<int>(SC_ChallengeList_GetChallengesCount(list)) : -1;
    }
    void acceptedChallenge(SC_Challenge* c) override {
        ++calls["accepted"];
        gotChallenge = c != nullptr;
        balanceWhenTold = CurrencyController::getBalance();
    }
    void rejectedChallenge(SC_Challenge* c) override {
        ++calls["rejected"];
        gotChallenge = c != nullptr;
    }
    void submittedContestantScore(bool o) override {
        ++calls["contestant"];
        ok = o;
        balanceWhenTold = CurrencyController::getBalance();
    }
    void submittedChallenge(bool o) override {
        ++calls["submitted"];
        ok = o;
    }
    int count(const char* what) { return calls[what]; }
};

class RequestsTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        setenv("RUVU_CONSENT_ANSWER", "agree", 1);
        bridge = AchievementInterface::instance();
        ASSERT_TRUE(bridge->isEnabled());
        ASSERT_NO_FATAL_FAILURE(signInClient());
        me = textOf(SC_User_GetIdentifier(bridge->getUser()));
        ASSERT_FALSE(me.empty());
        // Another player of the service.
        emulator->withState([](ruvu::service::ServiceState& s) {
            s.users["u900"] = json{{"id", "u900"}, {"login", "rival"}, {"email", "rival@example.org"}};
        });
        first = std::make_unique<Recorder>();
        second = std::make_unique<Recorder>();
    }
    void TearDown() override {
        first.reset();
        second.reset();
        BridgeTest::TearDown();
    }
    static std::string textOf(SC_String* s) { return s && SC_String_GetData(s) ? SC_String_GetData(s) : ""; }
    // Both observers have heard `what` once.
    bool bothHeard(const char* what) {
        return runUntil([&] { return first->count(what) >= 1 && second->count(what) >= 1; }, 15000);
    }
    SC_User* rival() {
        SC_User* user = nullptr;
        EXPECT_EQ(SC_User_New(&user), SC_OK);
        SC_User_SetIdentifier(user, "u900");
        SC_User_SetLogin(user, "rival");
        return user;
    }
    void addScores(int count, int mode, const std::string& user) {
        emulator->withState([&](ruvu::service::ServiceState& s) {
            json& rows = s.family("scores");
            if (!rows.is_array()) rows = json::array();
            for (int i = 0; i < count; ++i)
                rows.push_back(json{{"id", s.newId("s")}, {"user_id", user}, {"device_id", ""},
                                    {"result", static_cast<double>(i)}, {"minor_result", 0.0},
                                    {"level", 100 + i}, {"mode", mode}, {"context", json::object()}});
        });
    }

    AchievementInterface* bridge = nullptr;
    std::string me;
    std::unique_ptr<Recorder> first, second;
};

TEST_F(RequestsTest, ProfileIsLoadedAndSavedWithTheServicesValidation) {
    bridge->loadProfile();
    ASSERT_TRUE(bothHeard("profile"));
    EXPECT_EQ(first->login, "player" + me.substr(1));
    EXPECT_EQ(second->login, first->login);
    EXPECT_EQ(first->email, "");  // none on the service: the empty text

    bridge->saveProfile("newname", "new@example.org", "unused");
    ASSERT_TRUE(bothHeard("saved"));
    EXPECT_EQ(first->status, 0u);
    EXPECT_EQ(second->status, 0u);
    std::string stored;
    emulator->withState([&](ruvu::service::ServiceState& s) { stored = s.users[me].value("login", ""); });
    EXPECT_EQ(stored, "newname");

    // A login another player holds: refused with its bit.
    bridge->saveProfile("rival", "new@example.org");
    ASSERT_TRUE(runUntil([&] { return first->count("saved") == 2 && second->count("saved") == 2; }));
    EXPECT_EQ(first->status, 300u);
    EXPECT_TRUE(first->errors & 4);
    EXPECT_EQ(second->errors, first->errors);
}

TEST_F(RequestsTest, UserContextAndThePayoutDate) {
    EXPECT_EQ(bridge->getLastPayoutDate(), nullptr);
    bridge->loadUserContext();
    ASSERT_TRUE(bothHeard("context"));
    // The context the service gave (or a new one) keeps the date and is sent.
    bridge->setLastPayoutDate("2026-12-1T10:5:0+0000");
    ASSERT_NE(bridge->getLastPayoutDate(), nullptr);
    EXPECT_STREQ(bridge->getLastPayoutDate(), "2026-12-1T10:5:0+0000");
    ASSERT_TRUE(runUntil([&] { return requestsTo("context", "POST") >= 1; }));
    runFor(300);
    // A fresh load reads it back from the service.
    bridge->loadUserContext();
    ASSERT_TRUE(runUntil([&] { return first->count("context") == 2; }));
    ASSERT_NE(bridge->getLastPayoutDate(), nullptr);
    EXPECT_STREQ(bridge->getLastPayoutDate(), "2026-12-1T10:5:0+0000");
    std::string onService;
    emulator->withState([&](ruvu::service::ServiceState& s) {
        onService = s.family("contexts")[me]["context"].value("last_payout_date", "");
    });
    EXPECT_EQ(onService, "2026-12-1T10:5:0+0000");

    // A newer date whose upload is dropped by the next user request is not forgotten: settled
    // challenges are not paid again.
    bridge->setLastPayoutDate("2026-12-2T9:0:0+0000");
    bridge->loadBuddyList();
    ASSERT_TRUE(bothHeard("buddies"));
    bridge->loadUserContext();
    ASSERT_TRUE(runUntil([&] { return first->count("context") == 3; }));
    ASSERT_NE(bridge->getLastPayoutDate(), nullptr);
    EXPECT_STREQ(bridge->getLastPayoutDate(), "2026-12-2T9:0:0+0000");
}

TEST_F(RequestsTest, BuddiesAreAddedAndListed) {
    bridge->loadBuddyList();
    ASSERT_TRUE(bothHeard("buddies"));
    EXPECT_EQ(first->listCount, 0);

    SC_User* user = rival();
    bridge->addBuddy(user);
    SC_User_Release(user);  // the caller's user may go: the result still names the buddy
    ASSERT_TRUE(bothHeard("added"));
    EXPECT_TRUE(first->gotUser);
    EXPECT_TRUE(second->gotUser);

    bridge->loadBuddyList();
    ASSERT_TRUE(runUntil([&] { return first->count("buddies") == 2 && second->count("buddies") == 2; }));
    EXPECT_EQ(first->listCount, 1);
    EXPECT_EQ(second->listCount, 1);
}

TEST_F(RequestsTest, ASecondUserRequestDropsTheFirst) {
    bridge->loadProfile();
    bridge->loadBuddyList();
    ASSERT_TRUE(bothHeard("buddies"));
    runFor(500);
    EXPECT_EQ(first->count("profile"), 0);
    EXPECT_EQ(second->count("profile"), 0);
}

TEST_F(RequestsTest, LeaderboardPagesAndFriends) {
    addScores(25, 0, "u900");
    addScores(3, 1, "u900");
    struct Case {
        SCLeaderboardState state;
        int expected;
    };
    const Case cases[] = {
        {{0, false, 0, 0, 20}, 20},  // a full first page
        {{0, false, 0, 20, 20}, 5},  // the rest
        {{1, false, 1, 0, 20}, 3},   // another pack's board
        {{0, true, 0, 0, 20}, 0},    // no friends yet
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        bridge->showLeaderboards(c.state);
        ASSERT_TRUE(runUntil([&] { return first->count("leaderboard") == n && second->count("leaderboard") == n; }));
        EXPECT_EQ(first->status, 0u) << n;
        EXPECT_EQ(first->listCount, c.expected) << n;
        EXPECT_EQ(second->listCount, c.expected) << n;
        EXPECT_LT(first->lastCall, second->lastCall) << "in the order they registered";
    }
    // The page asks for one row more than it shows.
    bool asked = false;
    for (auto& r : emulator->requests())
        if (r.channel.find("scores") != std::string::npos && r.message["data"].contains("per_page"))
            asked = asked || r.message["data"]["per_page"].get<int>() == 21;
    EXPECT_TRUE(asked);
}

// The screen's leaderboard state reaches the service field by field, as it was when asked for.
TEST_F(RequestsTest, TheLeaderboardStateGoesOutFieldByField) {
    SCLeaderboardState state{1, false, 2, 40, 10};
    emulator->clearRequests();
    bridge->showLeaderboards(state);
    state.rangeStart = 0;  // the screen moves on: the request already went with its own copy
    ASSERT_TRUE(runUntil([&] { return first->count("leaderboard") == 1; }));
    json sent;
    for (auto& r : emulator->requests())
        if (r.channel.find("scores") != std::string::npos && r.method == "GET") sent = r.message["data"];
    ASSERT_TRUE(sent.is_object());
    EXPECT_EQ(sent.value("offset", -1), 40);
    EXPECT_EQ(sent.value("per_page", -1), 11);
    EXPECT_EQ(sent.value("mode", -1), 2);
}

TEST_F(RequestsTest, AnObserverGoneDuringTheFanOutIsNotCalled) {
    // The first observer closes the second one's screen when it hears the result.
    struct Closer : Recorder {
        std::unique_ptr<Recorder>* victim = nullptr;
        void loadedBuddyList(SC_UserList* list) override {
            Recorder::loadedBuddyList(list);
            victim->reset();
        }
    };
    first.reset();
    auto closer = std::make_unique<Closer>();
    closer->victim = &second;
    bridge->loadBuddyList();
    ASSERT_TRUE(runUntil([&] { return closer->count("buddies") == 1; }));
    EXPECT_EQ(second, nullptr);  // gone, and not called after it was destroyed (ASan would tell)
}

TEST_F(RequestsTest, RefusedStartsReportTheirFailureAtOnce) {
    // Each of these is refused by the client before anything is sent; the result is there
    // inside the call, without pumping any event.
    bridge->addBuddy(bridge->getUser());  // oneself
    EXPECT_EQ(first->count("added"), 1);
    EXPECT_FALSE(first->gotUser);
    EXPECT_EQ(second->count("added"), 1);

    bridge->submitCurrentChallenge(nullptr);  // no score, no challenge
    EXPECT_EQ(first->count("submitted"), 1);
    EXPECT_FALSE(first->ok);

    // A challenge the client will not let this player reject (not assigned to the player), and
    // whose service stake the player's service balance does not cover.
    SC_Money* stake = nullptr;
    ASSERT_EQ(SC_Client_CreateMoney(bridge->getClient(), &stake, 100000000), SC_OK);
    SC_Challenge* foreign = nullptr;
    ASSERT_EQ(SC_Challenge_New(&foreign, stake), SC_OK);
    SC_Money_Release(stake);
    EXPECT_FALSE(bridge->rejectChallenge(foreign));
    EXPECT_EQ(first->count("rejected"), 1);
    EXPECT_FALSE(first->gotChallenge);

    int before = CurrencyController::getBalance();
    EXPECT_TRUE(bridge->acceptChallenge(foreign));  // not refused for Ruvu Zir: no "wager"
    EXPECT_EQ(first->count("accepted"), 1);
    EXPECT_EQ(second->count("accepted"), 1);
    EXPECT_FALSE(first->gotChallenge);
    EXPECT_EQ(CurrencyController::getBalance(), before);
    SC_Challenge_Release(foreign);
    runFor(200);
    EXPECT_EQ(first->count("accepted"), 1);  // and no second result later
}

TEST_F(RequestsTest, CreatedChallengeKeepsItsWagerAndIsSent) {
    CurrencyController::saveBalance(25);
    emulator->clearRequests();
    EXPECT_FALSE(bridge->createChallenge(26, nullptr, 0, 3));  // more than the purse
    EXPECT_EQ(bridge->getCurrentChallenge(), nullptr);
    ASSERT_TRUE(bridge->createChallenge(25, nullptr, 0, 3));  // exactly the purse
    SC_Challenge* challenge = bridge->getCurrentChallenge();
    ASSERT_NE(challenge, nullptr);
    SC_String* text = nullptr;
    ASSERT_EQ(SC_Context_Get(SC_Challenge_GetContext(challenge), "wager", &text), SC_OK);
    EXPECT_STREQ(SC_String_GetData(text), "25l");
    EXPECT_EQ(AchievementInterface::wagerOf(challenge), 25);
    EXPECT_EQ(CurrencyController::getBalance(), 25);  // the creator pays nothing now
    runFor(200);
    EXPECT_EQ(requestsTo("challenges", "POST"), 0u);  // made here, sent only with the score

    SC_Score* score = nullptr;
    ASSERT_EQ(SC_Score_New(&score), SC_OK);
    SC_Score_SetResult(score, 31);
    SC_Score_SetMode(score, 0);
    bridge->submitCurrentChallenge(score);
    SC_Score_Release(score);
    ASSERT_TRUE(bothHeard("submitted"));
    EXPECT_TRUE(first->ok);
    json stored;
    emulator->withState([&](ruvu::service::ServiceState& s) { stored = s.family("challenges"); });
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin().value()["context"]["wager"], "25l");

    EXPECT_EQ(requestsTo("challenges", "POST"), 1u);

    bridge->loadOpenChallenges();  // an open one of our own is not ours to play
    ASSERT_TRUE(bothHeard("open"));
    EXPECT_EQ(first->listCount, 0);
    bridge->loadChallengeHistory();  // but it is in our history
    ASSERT_TRUE(bothHeard("history"));
    EXPECT_EQ(first->listCount, 1);
}


TEST_F(RequestsTest, AcceptingAndWinningAChallengeMovesTheWager) {
    struct Case {
        const char* name;
        json context;
        int balance;
        bool affordable;
        double myResult;  // lower wins; the rival scored 30
        int afterAccept, afterScore;
        bool serviceFails = false;  // the score's upload fails: no winner is known
    };
    const Case cases[] = {
        {"win", json{{"wager", "40l"}}, 50, true, 25, 10, 90},
        {"loss", json{{"wager", "40"}}, 50, true, 35, 10, 10},
        {"too dear", json{{"wager", "40l"}}, 39, false, 0, 39, 39},
        {"free", json::object(), 5, true, 25, 5, 5},
        {"upload fails", json{{"wager", "40l"}}, 50, true, 25, 10, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrencyController::saveBalance(c.balance);
        std::string id = std::string("c-") + c.name;
        emulator->withState([&](ruvu::service::ServiceState& s) {
            json& rows = s.family("challenges");
            if (!rows.is_object()) rows = json::object();
            rows[id] = json{{"id", id}, {"game_id", kGameId}, {"level", 3}, {"mode", 0},
                            {"stake", {{"amount", 0}, {"currency", "DBB"}}}, {"contender", "u900"},
                            {"contender_score", {{"id", "cs-" + id}, {"result", 30.0}, {"minor_result", 0.0},
                                                 {"level", 3}, {"mode", 0}, {"device_id", ""},
                                                 {"user_id", "u900"}, {"context", json::object()}}},
                            {"created_at", "2026-12-1T10:0:0+0000"}, {"context", c.context},
                            {"contestant", me}, {"state", "assigned"}, {"order", 1}};
        });
        int heard = first->count("open");
        bridge->loadOpenChallenges();
        ASSERT_TRUE(runUntil([&] { return first->count("open") == heard + 1; }));
        ASSERT_GE(first->listCount, 1);
        // The open list is held by the challenges slot until the next list request.
        SC_ChallengeList* list = SC_ChallengesController_GetChallenges(bridge->getChallengesController());
        SC_Challenge* challenge = nullptr;
        for (unsigned i = 0; i < SC_ChallengeList_GetChallengesCount(list); ++i)
            if (textOf(SC_Challenge_GetIdentifier(SC_ChallengeList_GetChallenge(list, i))) == id)
                challenge = SC_ChallengeList_GetChallenge(list, i);
        ASSERT_NE(challenge, nullptr);

        int accepted = first->count("accepted");
        ASSERT_EQ(bridge->acceptChallenge(challenge), c.affordable);
        if (!c.affordable) {
            runFor(200);
            EXPECT_EQ(first->count("accepted"), accepted);  // nothing started
            EXPECT_EQ(CurrencyController::getBalance(), c.afterAccept);
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return first->count("accepted") == accepted + 1; }));
        EXPECT_TRUE(first->gotChallenge);
        EXPECT_EQ(first->balanceWhenTold, c.afterAccept);  // taken before the screens hear it

        SC_Score* score = nullptr;
        ASSERT_EQ(SC_Score_New(&score), SC_OK);
        SC_Score_SetResult(score, c.myResult);
        SC_Score_SetMode(score, 0);
        int submitted = first->count("contestant");
        if (c.serviceFails) {
            ruvu::service::Script fail;
            fail.channel = ".*challenges.*";
            fail.httpStatus = 500;
            emulator->addScript(fail);
        }
        bridge->submitContestantScoreForChallenge(score, bridge->getCurrentChallenge());
        SC_Score_Release(score);
        ASSERT_TRUE(runUntil([&] { return first->count("contestant") == submitted + 1; }));
        EXPECT_EQ(first->ok, !c.serviceFails);
        emulator->clearScripts();
        EXPECT_EQ(first->balanceWhenTold, c.afterScore);  // the prize is there before they hear
        EXPECT_EQ(CurrencyController::getBalance(), c.afterScore);
    }
}

TEST_F(RequestsTest, RejectingAChallengeAssignedToThePlayer) {
    emulator->withState([&](ruvu::service::ServiceState& s) {
        json& rows = s.family("challenges");
        rows = json::object();
        rows["c-r"] = json{{"id", "c-r"}, {"game_id", kGameId}, {"level", 3}, {"mode", 0},
                           {"stake", {{"amount", 0}, {"currency", "DBB"}}}, {"contender", "u900"},
                           {"contender_score", {{"id", "cs-r"}, {"result", 30.0}, {"minor_result", 0.0},
                                                {"level", 3}, {"mode", 0}, {"device_id", ""},
                                                {"user_id", "u900"}, {"context", json::object()}}},
                           {"created_at", "2026-12-1T10:0:0+0000"}, {"context", json::object()},
                           {"contestant", me}, {"state", "assigned"}, {"order", 1}};
    });
    bridge->loadOpenChallenges();
    ASSERT_TRUE(bothHeard("open"));
    ASSERT_EQ(first->listCount, 1);
    SC_ChallengeList* list = SC_ChallengesController_GetChallenges(bridge->getChallengesController());
    ASSERT_TRUE(bridge->rejectChallenge(SC_ChallengeList_GetChallenge(list, 0)));
    ASSERT_TRUE(bothHeard("rejected"));
    EXPECT_TRUE(first->gotChallenge);
    std::string state;
    emulator->withState([&](ruvu::service::ServiceState& s) { state = s.family("challenges")["c-r"]["state"]; });
    EXPECT_EQ(state, "rejected");
}

}  // namespace
