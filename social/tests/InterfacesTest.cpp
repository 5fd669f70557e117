// The callback interfaces: their defaults leave the object as it was, and a screen that inherits
// several of them is reachable through each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CCLayer.h"
#include "CCUserDefault.h"
#include "ChallengeLedger.h"
#include "DataController.h"
#include "SocialInterfaces.h"

namespace {

// A screen layer the way the online screens are built: an engine base and the interfaces beside it.
class Screen : public cocos2d::CCLayer, public SocialObserver, public IChallengeCompleter, public IContestantGetter,
               public TextFieldListener {
public:
    void setPlayerScore(long score) override { lastScore = score; }
    void editComplete(const char* text, int tag) override {
        lastText = text;
        lastTag = tag;
    }
    SC_User* heldContestant() const { return contestant; }
    SC_Challenge* heldChallenge() const { return challenge; }
    long lastScore = 0;
    std::string lastText;
    int lastTag = 0;
};

TEST(InterfacesTest, DefaultsStoreOrDoNothing) {
    Screen* screen = new Screen();
    EXPECT_TRUE(screen->isPlayerContender());  // a new challenge, being set up by the player
    EXPECT_EQ(screen->heldChallenge(), nullptr);

    SC_Challenge* challenge = reinterpret_cast<SC_Challenge*>(0x1000);
    SC_User* buddy = reinterpret_cast<SC_User*>(0x2000);
    IChallengeCompleter* completer = screen;
    completer->setChallenge(challenge);
    EXPECT_EQ(screen->heldChallenge(), challenge);
    completer->setWorld(nullptr);  // does nothing
    EXPECT_EQ(screen->heldChallenge(), challenge);
    completer->setPlayerScore(CHALLENGE_FORFEIT_SCORE);
    EXPECT_EQ(screen->lastScore, 4294967295L);

    IContestantGetter* getter = screen;
    getter->setContestant(buddy, true);
    EXPECT_EQ(screen->heldContestant(), buddy);
    getter->setContestant(nullptr, false);  // left the picker with back
    EXPECT_EQ(screen->heldContestant(), nullptr);

    TextFieldListener* listener = screen;
    listener->editComplete("", 55);
    EXPECT_EQ(screen->lastText, "");
    EXPECT_EQ(screen->lastTag, 55);
    listener->editCanceled(54);  // does nothing
    EXPECT_EQ(screen->lastTag, 55);

    SocialObserver* observer = screen;
    observer->loadedOpenChallenges(nullptr);
    observer->savedProfile(300, 4);
    observer->submittedChallenge(false);
    EXPECT_EQ(screen->heldChallenge(), challenge);
    EXPECT_EQ(screen->heldContestant(), nullptr);

    // Each interface is its own sub-object of the one screen.
    EXPECT_EQ(dynamic_cast<Screen*>(observer), screen);
    EXPECT_EQ(dynamic_cast<Screen*>(listener), screen);
    EXPECT_EQ(dynamic_cast<cocos2d::CCLayer*>(getter), static_cast<cocos2d::CCLayer*>(screen));
    screen->release();
}


}  // namespace

namespace {

// A wager is a whole number from 1 to a million, as the game writes it (digits and the letter l)
// or plain; any other text moves no Ruvu Zir.
TEST(ChallengeLedgerTest, OnlyAWholeNumberFromOneToAMillionIsAWager) {
    const struct {
        const char* text;
        int wager;
    } cases[] = {{"25l", 25},     {"25", 25},       {"1", 1},         {"1000000l", 1000000}, {"1000001", 0},
                 {"0", 0},        {"0l", 0},        {"-100", 0},      {"-100l", 0},          {"abc", 0},
                 {"", 0},         {"12.5", 0},      {"25ll", 0},      {" 25", 0},            {"+25", 0},
                 {"99999999999", 0}, {"4294967321", 0}, {"25 l", 0}, {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(ChallengeLedger::parseWager(c.text), c.wager) << (c.text ? c.text : "null");
}

TEST(ChallengeLedgerTest, RecordsOutliveARestartAndKeepTheMostRecent) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/ledger-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    cocos2d::CCUserDefault::setFilePathForTests(dir + "/UserDefault.xml");
    cocos2d::CCUserDefault::sharedUserDefault()->reload();
    EXPECT_FALSE(ChallengeLedger::isSettled("c1"));
    EXPECT_TRUE(ChallengeLedger::markSettled("c1"));
    EXPECT_FALSE(ChallengeLedger::markSettled("an id with spaces"));  // cannot be kept as a word
    ChallengeLedger::keepUnsentScore("c2", -1);
    ChallengeLedger::keepUnsentScore("c3", 4294967295L);
    ChallengeLedger::keepUnsentScore("c2", 31);  // replaces the first
    cocos2d::CCUserDefault::sharedUserDefault()->reload();  // what the file holds
    EXPECT_TRUE(ChallengeLedger::isSettled("c1"));
    auto unsent = ChallengeLedger::unsentScores();
    ASSERT_EQ(unsent.size(), 2u);
    EXPECT_EQ(unsent[0].challengeId, "c3");
    EXPECT_EQ(unsent[0].result, 4294967295L);
    EXPECT_EQ(unsent[1].challengeId, "c2");
    EXPECT_EQ(unsent[1].result, 31);
    ChallengeLedger::dropUnsentScore("c3");
    EXPECT_EQ(ChallengeLedger::unsentScores().size(), 1u);
    // The record keeps the most recent few hundred.
    for (size_t i = 0; i < ChallengeLedger::kKeptSettlements; ++i) ChallengeLedger::markSettled("n" + std::to_string(i));
    EXPECT_FALSE(ChallengeLedger::isSettled("c1"));
    EXPECT_TRUE(ChallengeLedger::isSettled("n0"));
    EXPECT_TRUE(ChallengeLedger::isSettled("n299"));
    std::filesystem::remove_all(dir);
}

}  // namespace
