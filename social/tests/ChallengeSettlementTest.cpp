// The challenge hub's settlement against the local service: the creator of a finished challenge
// receives twice the wager for a win and pays the wager for a loss when the hub has loaded the
// history and the user context; each challenge is settled once, also across a second visit and a
// restart, and the newest completion time is kept on the service and in the user defaults.
#include "BridgeFixture.h"

#include <map>

#include "CCLabelBMFont.h"
#include "CCLabelTTF.h"
#include "ChallengeBuilder.h"
#include "ChallengeLedger.h"
#include "SocialChallengeSummarySprite.h"
#include "CurrencyController.h"
#include "GameParameters.h"
#include "IChallengeCompleter.h"
#include "NotificationNode.h"
#include "SocialChallengesScene.h"
#include "SocialObserver.h"
#include "engine_testing.h"
#include "sc_challenge.h"
#include "sc_user.h"

using namespace cocos2d;
using namespace bridgetest;
using nlohmann::json;
namespace ct = cocos2d::testing;

namespace {

struct ContextCounter : SocialObserver {
    int contexts = 0, histories = 0;
    void loadedUserContext() override { ++contexts; }
    void loadedChallengeHistory(SC_ChallengeList*) override { ++histories; }
};

// What the bridge tells of an accepted challenge.
struct ContestantHeard : SocialObserver {
    SC_ChallengeList* open = nullptr;
    bool accepted = false;
    int submitted = 0;
    void loadedOpenChallenges(SC_ChallengeList* l) override { open = l; }
    void acceptedChallenge(SC_Challenge* ch) override { accepted = ch != nullptr; }
    void submittedContestantScore(bool) override { ++submitted; }
};

class ChallengeSettlementTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        setenv("RUVU_CONSENT_ANSWER", "agree", 1);
        setBMFFontName(frametest::writeFixtureFont(dir + "/Resources").c_str());
        ASSERT_TRUE(AchievementInterface::instance()->isEnabled());
        signIn();
        emulator->withState([](ruvu::service::ServiceState& s) {
            s.users["u900"] = json{{"id", "u900"}, {"login", "rival"}, {"email", "rival@example.org"}};
        });
        freshBanners();
    }
    void TearDown() override {
        CCDirector::sharedDirector()->setNotificationNode(nullptr);
        BridgeTest::TearDown();
    }
    void signIn() {
        ASSERT_NO_FATAL_FAILURE(signInClient());
        me = servicetest::signedInId(AchievementInterface::instance());
        ASSERT_FALSE(me.empty());
    }
    void freshBanners() {
        NotificationNode* banners = new NotificationNode();
        banners->init();
        CCDirector::sharedDirector()->setNotificationNode(banners);
        banners->release();
    }
    // The banners shown since freshBanners: the text of the current one ("" when none) and the count.
    std::pair<std::string, int> banner() {
        auto* node = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode());
        if (!node || !node->getCurrentNotification()) return {"", 0};
        auto labels = ct::findNodesOfClass<CCLabelBMFont>(node->getCurrentNotification());
        return {labels.empty() ? "?" : labels[0]->getString(), 1 + static_cast<int>(node->getQueuedCount())};
    }
    // A finished challenge of the player against the rival. winner: "me", "rival" or "" (none).
    void addFinished(const std::string& id, bool iCreated, const std::string& winner, const json& context,
                     const std::string& completedAt) {
        emulator->withState([&](ruvu::service::ServiceState& s) {
            json& rows = s.family("challenges");
            if (!rows.is_object()) rows = json::object();
            std::string contender = iCreated ? me : "u900", contestant = iCreated ? "u900" : me;
            auto score = [&](const std::string& user, double result) {
                return json{{"id", "s-" + id + user}, {"result", result}, {"minor_result", 0.0}, {"level", 1},
                            {"mode", 0},  {"device_id", ""}, {"user_id", user},   {"context", json::object()}};
            };
            json row{{"id", id}, {"game_id", kGameId}, {"level", 1}, {"mode", 0},
                     {"stake", {{"amount", 0}, {"currency", "DBB"}}}, {"contender", contender},
                     {"contender_score", score(contender, 30)}, {"contestant", contestant},
                     {"contestant_score", score(contestant, 32)}, {"created_at", "2026-11-1T10:0:0+0000"},
                     {"completed_at", completedAt}, {"context", context}, {"state", "complete"},
                     {"order", static_cast<long long>(rows.size() + 1)}};
            if (winner == "me") row["winner"] = me;
            if (winner == "rival") row["winner"] = "u900";
            rows[id] = row;
        });
    }
    // Opens the hub and waits until it has settled (the history, then the user context).
    SocialChallengesScene* visitHub() {
        ContextCounter counter;  // registered before the hub: it hears the context first
        SocialChallengesScene* hub = new SocialChallengesScene();
        EXPECT_TRUE(hub->init());
        EXPECT_TRUE(runUntil([&] { return counter.histories == 1 && counter.contexts == 1; }, 15000));
        runFor(50);
        EXPECT_TRUE(hub->isChallengeHistoryLoaded());
        return hub;
    }
    std::string localDate() {
        return CCUserDefault::sharedUserDefault()->getStringForKey("LastPayoutDate", "");
    }
    std::string serviceDate() {
        std::string date;
        emulator->withState([&](ruvu::service::ServiceState& s) {
            json& contexts = s.family("contexts");
            if (contexts.is_object() && contexts.contains(me))
                date = contexts[me]["context"].value("last_payout_date", "");
        });
        return date;
    }
    // Seeds a challenge of rival's (scored 30, wager 40) addressed to the player and accepts it.
    void acceptAssigned(const std::string& id, ContestantHeard& heard) {
        emulator->withState([&](ruvu::service::ServiceState& s) {
            json& rows = s.family("challenges");
            if (!rows.is_object()) rows = json::object();
            rows[id] = json{{"id", id}, {"game_id", kGameId}, {"level", 1}, {"mode", 0},
                            {"stake", {{"amount", 0}, {"currency", "DBB"}}}, {"contender", "u900"},
                            {"contender_score", {{"id", "cs-" + id}, {"result", 30.0}, {"minor_result", 0.0},
                                                 {"level", 1}, {"mode", 0}, {"device_id", ""},
                                                 {"user_id", "u900"}, {"context", json::object()}}},
                            {"created_at", "2026-12-1T10:0:0+0000"}, {"context", json{{"wager", "40l"}}},
                            {"contestant", me}, {"state", "assigned"}, {"order", 100}};
        });
        AchievementInterface* bridge = AchievementInterface::instance();
        bridge->loadOpenChallenges();
        ASSERT_TRUE(runUntil([&] { return heard.open != nullptr; }));
        SC_Challenge* challenge = nullptr;
        for (unsigned i = 0; i < SC_ChallengeList_GetChallengesCount(heard.open); ++i) {
            SC_String* cid = SC_Challenge_GetIdentifier(SC_ChallengeList_GetChallenge(heard.open, i));
            if (cid && id == SC_String_GetData(cid)) challenge = SC_ChallengeList_GetChallenge(heard.open, i);
        }
        ASSERT_NE(challenge, nullptr);
        ASSERT_TRUE(bridge->acceptChallenge(challenge));
        ASSERT_TRUE(runUntil([&] { return heard.accepted; }));
    }
    std::string me;
};

}  // namespace

TEST_F(ChallengeSettlementTest, CreatorsWinsAndLossesAreSettledOnce) {
    struct Case {
        const char* name;
        bool iCreated;
        const char* winner;
        json context;
        int balance, after;
        const char* banner;  // "" for none
    };
    const Case cases[] = {
        {"creator won", true, "me", json{{"wager", "10l"}}, 50, 70, "You won 20 Ruvu Zir in a challenge!"},
        {"creator lost", true, "rival", json{{"wager", "10"}}, 50, 40, "You lost 10 Ruvu Zir in a challenge."},
        {"creator lost, balance below the wager", true, "rival", json{{"wager", "10"}}, 5, 0,
         "You lost 5 Ruvu Zir in a challenge."},
        {"creator lost, nothing left", true, "rival", json{{"wager", "10"}}, 0, 0, "You lost 0 Ruvu Zir in a challenge."},
        {"creator, no winner", true, "", json{{"wager", "15"}}, 50, 35, "You lost 15 Ruvu Zir in a challenge."},
        {"creator without a wager", true, "me", json::object(), 50, 50, ""},
        // Only a whole number from 1 to a million is a wager; nothing else moves Ruvu Zir.
        {"negative wager", true, "me", json{{"wager", "-100"}}, 50, 50, ""},
        {"wager not a number", true, "rival", json{{"wager", "lots"}}, 50, 50, ""},
        {"wager of 0", true, "rival", json{{"wager", "0l"}}, 50, 50, ""},
        {"wager above a million", true, "me", json{{"wager", "1000001"}}, 50, 50, ""},
        {"wager past the integers", true, "me", json{{"wager", "99999999999l"}}, 50, 50, ""},
        {"wager of a million", true, "me", json{{"wager", "1000000l"}}, 50, 2000050,
         "You won 2000000 Ruvu Zir in a challenge!"},
        {"acceptor won", false, "me", json{{"wager", "40"}}, 50, 50, ""},
        {"acceptor lost", false, "rival", json{{"wager", "40"}}, 50, 50, ""},
    };
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds one challenge, finished later than every one before; the older ones stay
        // in the history and must not be settled again.
        char completed[40];
        snprintf(completed, sizeof completed, "2026-12-%dT10:0:0+0000", day++);
        addFinished(std::string("c-") + c.name, c.iCreated, c.winner, c.context, completed);
        CurrencyController::saveBalance(c.balance);
        freshBanners();
        SocialChallengesScene* hub = visitHub();
        EXPECT_EQ(CurrencyController::getBalance(), c.after);
        auto shown = banner();
        EXPECT_EQ(shown.first, c.banner);
        EXPECT_EQ(shown.second, *c.banner ? 1 : 0);
        // The newest completion time, locally and on the service.
        EXPECT_EQ(localDate(), completed);
        runUntil([&] { return serviceDate() == completed; }, 5000);
        EXPECT_EQ(serviceDate(), completed);
        // A user context that comes again for the same history settles nothing.
        hub->loadedUserContext();
        EXPECT_EQ(CurrencyController::getBalance(), c.after);
        hub->release();
    }

    // A second visit: everything is settled already.
    CurrencyController::saveBalance(50);
    freshBanners();
    SocialChallengesScene* again = visitHub();
    EXPECT_EQ(CurrencyController::getBalance(), 50);
    EXPECT_EQ(banner().second, 0);
    again->release();

    // A restart after the service lost the date: the local copy still stops a second payout.
    std::string kept = localDate();
    emulator->withState([&](ruvu::service::ServiceState& s) { s.family("contexts").erase(me); });
    newRun();
    ASSERT_TRUE(AchievementInterface::instance()->isEnabled());
    signIn();
    freshBanners();
    SocialChallengesScene* restarted = visitHub();
    EXPECT_EQ(CurrencyController::getBalance(), 50);
    EXPECT_EQ(banner().second, 0);
    EXPECT_EQ(localDate(), kept);
    restarted->release();

    // A date on the service that cannot be read and no local copy: everything counts as
    // unsettled, and the record of each settled challenge still pays none of them again.
    CCUserDefault::sharedUserDefault()->setStringForKey("LastPayoutDate", "");
    emulator->withState([&](ruvu::service::ServiceState& s) {
        s.family("contexts")[me] = json{{"version", 7}, {"context", {{"last_payout_date", "not a date"}}}};
    });
    newRun();
    signIn();
    freshBanners();
    SocialChallengesScene* unreadable = visitHub();
    EXPECT_EQ(CurrencyController::getBalance(), 50);
    EXPECT_EQ(banner().second, 0);
    unreadable->release();
}

TEST_F(ChallengeSettlementTest, NoStoredDateSettlesEveryFinishedChallengeAndStoresTheNewest) {
    addFinished("c-a", true, "me", json{{"wager", "5"}}, "2026-12-3T9:0:0+0000");
    addFinished("c-b", true, "rival", json{{"wager", "20"}}, "2026-12-10T8:0:0+0000");  // the newest
    addFinished("c-c", false, "me", json{{"wager", "40"}}, "2026-12-4T9:0:0+0000");
    CurrencyController::saveBalance(100);
    SocialChallengesScene* hub = visitHub();
    EXPECT_EQ(CurrencyController::getBalance(), 100 + 10 - 20);
    EXPECT_EQ(banner().second, 2);
    EXPECT_EQ(localDate(), "2026-12-10T8:0:0+0000");
    // The box shows the challenge completed last, the player's line named "You".
    auto rows = ct::findNodesOfClass<SocialChallengeSummarySprite>(hub->getMain()->recentLayer());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->getChallenge(), hub->getShownChallenge());
    auto firstText = [](PlayerScoreLabel* line) {
        auto labels = line ? ct::findNodesOfClass<CCLabelTTF>(line) : std::vector<CCLabelTTF*>();
        return labels.empty() ? std::string() : std::string(labels[0]->getString());
    };
    EXPECT_EQ(firstText(rows[0]->getContenderLine()), "You: ");
    EXPECT_EQ(firstText(rows[0]->getContestantLine()), "rival: ");
    hub->release();
}

TEST_F(ChallengeSettlementTest, AStoredDateEqualToACompletionIsNotPaidAgain) {
    CCUserDefault::sharedUserDefault()->setStringForKey("LastPayoutDate", "2026-12-5T10:0:0+0000");
    addFinished("c-same", true, "me", json{{"wager", "10"}}, "2026-12-5T10:0:0+0000");
    addFinished("c-before", true, "me", json{{"wager", "10"}}, "2026-12-4T23:59:59+0000");
    addFinished("c-after", true, "me", json{{"wager", "10"}}, "2026-12-5T10:0:1+0000");
    CurrencyController::saveBalance(0);
    SocialChallengesScene* hub = visitHub();
    EXPECT_EQ(CurrencyController::getBalance(), 20);  // only the one a second later
    EXPECT_EQ(localDate(), "2026-12-5T10:0:1+0000");
    hub->release();
}

TEST_F(ChallengeSettlementTest, AnEmptyHistorySettlesNothingAndStoresNoDate) {
    CurrencyController::saveBalance(30);
    SocialChallengesScene* hub = visitHub();
    EXPECT_EQ(CurrencyController::getBalance(), 30);
    EXPECT_EQ(localDate(), "");
    EXPECT_EQ(serviceDate(), "");
    EXPECT_EQ(hub->getShownChallenge(), nullptr);
    hub->release();
}

// The hub lies under the pending screen while an accepted challenge's score goes up: it announces
// the outcome; the Ruvu Zir were moved by the bridge (paid on accepting, twice the wager on a win).
TEST_F(ChallengeSettlementTest, AnAcceptedChallengesOutcomeIsAnnouncedUnderThePendingScreen) {
    struct Case {
        const char* name;
        double myResult;  // the rival scored 30; lower wins
        int after;
        const char* banner;
    };
    const Case cases[] = {{"won", 25, 50 - 40 + 80, "You won 80 in a challenge!"},
                          {"lost", 35, 50 - 40, "You lost 40 in a challenge"}};
    SocialChallengesScene* hub = visitHub();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrencyController::saveBalance(50);
        std::string id = std::string("c-open-") + c.name;
        ContestantHeard heard;
        ASSERT_NO_FATAL_FAILURE(acceptAssigned(id, heard));
        freshBanners();
        SC_Score* score = nullptr;
        ASSERT_EQ(SC_Score_New(&score), SC_OK);
        SC_Score_SetResult(score, c.myResult);
        SC_Score_SetMode(score, 0);
        AchievementInterface* bridge = AchievementInterface::instance();
        bridge->submitContestantScoreForChallenge(score, bridge->getCurrentChallenge());
        SC_Score_Release(score);
        ASSERT_TRUE(runUntil([&] { return heard.submitted == 1; }));
        EXPECT_EQ(CurrencyController::getBalance(), c.after);
        auto shown = banner();
        EXPECT_EQ(shown.first, c.banner);
        EXPECT_EQ(shown.second, 1);
    }
    hub->release();
}

// A contestant's money is never lost: the wager taken at accepting stays taken, and a win is paid
// exactly once whether the score's reply came, failed, or was lost after the service recorded it.
// An unconfirmed score says it will be sent again, never that the round was lost; the hub sends it
// again on its next visit, or pays the win the service recorded meanwhile.
TEST_F(ChallengeSettlementTest, AContestantsWinIsPaidOnceWhateverBecomesOfTheScoresReply) {
    struct Case {
        const char* name;
        double myResult;  // the rival scored 30; lower wins
        bool applied;     // the service took the score before the reply went wrong
        int httpStatus;   // else the connection closes before the reply
        int afterSubmit, afterHub;
        const char* hubBanner;
    };
    const Case cases[] = {
        {"win, reply lost", 25, true, 0, 10, 90, "You won 80 in a challenge!"},
        {"win, HTTP 500 after the service recorded it", 25, true, 500, 10, 90, "You won 80 in a challenge!"},
        {"win, HTTP 500 before it", 25, false, 500, 10, 90, "You won 80 in a challenge!"},
        {"loss, reply lost", 35, true, 0, 10, 10, "You lost 40 in a challenge"},
        {"a total below zero, reply lost", -1, true, 0, 10, 90, "You won 80 in a challenge!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrencyController::saveBalance(50);
        std::string id = std::string("c-open-") + std::to_string(&c - cases);
        SocialChallengesScene* hub = visitHub();  // under the pending screen during the round
        ContestantHeard heard;
        ASSERT_NO_FATAL_FAILURE(acceptAssigned(id, heard));
        AchievementInterface* bridge = AchievementInterface::instance();
        EXPECT_EQ(CurrencyController::getBalance(), 10);

        // The score goes out and its reply goes wrong.
        ruvu::service::Script fault;
        fault.channel = ".*/challenges/" + id;
        fault.method = "PUT";
        fault.httpStatus = c.httpStatus;
        fault.applyFirst = c.applied;
        if (!c.httpStatus) fault.closeAfterBodyBytes = 0;
        emulator->addScript(fault);
        freshBanners();
        SC_Score* score = nullptr;
        ASSERT_EQ(SC_Score_New(&score), SC_OK);
        SC_Score_SetResult(score, c.myResult);
        bridge->submitContestantScoreForChallenge(score, bridge->getCurrentChallenge());
        SC_Score_Release(score);
        ASSERT_TRUE(runUntil([&] { return heard.submitted == 1; }));
        EXPECT_EQ(CurrencyController::getBalance(), c.afterSubmit);
        EXPECT_EQ(banner(), std::make_pair(std::string(SocialChallengesScene::kScoreSentAgain), 1));
        hub->release();
        emulator->clearScripts();

        // The next visit settles it: sent again, or the recorded outcome paid.
        freshBanners();
        SocialChallengesScene* next = visitHub();
        EXPECT_TRUE(runUntil([&] { return ChallengeLedger::unsentScores().empty() && banner().second > 0; }, 10000));
        EXPECT_EQ(CurrencyController::getBalance(), c.afterHub);
        EXPECT_EQ(banner(), std::make_pair(std::string(c.hubBanner), 1));
        std::string state;
        double result = 0;
        emulator->withState([&](ruvu::service::ServiceState& s) {
            json& row = s.family("challenges")[id];
            state = row["state"];
            if (row.contains("contestant_score")) result = row["contestant_score"]["result"].get<double>();
        });
        EXPECT_EQ(state, "complete");
        EXPECT_EQ(result, c.myResult);  // sent as it stands, -1 as -1
        next->release();

        // Further visits and a restart pay nothing more.
        for (bool restart : {false, true}) {
            if (restart) {
                newRun();
                signIn();
            }
            freshBanners();
            SocialChallengesScene* again = visitHub();
            runFor(200);
            EXPECT_EQ(CurrencyController::getBalance(), c.afterHub) << (restart ? "after a restart" : "next visit");
            EXPECT_EQ(banner().second, 0);
            again->release();
        }
    }
}

// The completer of an accepted challenge reads its two players, and the player is the contender
// exactly when the challenge's contender is the signed-in player.
TEST_F(ChallengeSettlementTest, TheCompleterComparesTheContenderWithTheSignedInPlayer) {
    struct Completer : IChallengeCompleter {
        void setPlayerScore(long) override {}
    };
    challengetest::ChallengeBuilder b;
    SC_User* rival = b.user("rival", "u900");
    SC_User* mine = b.user("me-again", me);  // another object for the signed-in player
    challengetest::ChallengeBuilder::Spec theirs;
    theirs.contender = rival;
    theirs.contestant = mine;
    challengetest::ChallengeBuilder::Spec ours;
    ours.contender = mine;
    ours.contestant = rival;
    Completer completer;
    EXPECT_TRUE(completer.isPlayerContender());  // a new challenge, set up by the player
    EXPECT_EQ(completer.getContender(), nullptr);
    completer.setChallenge(b.add(theirs));
    EXPECT_EQ(completer.getContender(), rival);
    EXPECT_EQ(completer.getContestant(), mine);
    EXPECT_FALSE(completer.isPlayerContender());
    completer.setChallenge(b.add(ours));
    EXPECT_TRUE(completer.isPlayerContender());
    DataController::setChallengeCompleter(&completer);
    EXPECT_TRUE(DataController::isPlayerContender());
    DataController::setChallengeCompleter(nullptr);
}
