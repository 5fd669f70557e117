// The callback interfaces: their defaults leave the object as it was, and a screen that inherits
// several of them is reachable through each.
#include <gtest/gtest.h>

#include "CCLayer.h"
#include "SocialInterfaces.h"

namespace {

// A screen layer the way the online screens are built: an engine base and the interfaces beside it.
class Screen : public cocos2d::CCLayer, public SocialObserver, public IChallengeCompleter, public IContestantGetter,
               public TextFieldListener {
public:
    void setPlayerScore(unsigned score) override { lastScore = score; }
    void editComplete(const char* text, int tag) override {
        lastText = text;
        lastTag = tag;
    }
    SC_User* heldContestant() const { return contestant; }
    SC_Challenge* heldChallenge() const { return challenge; }
    unsigned lastScore = 0;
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
    completer->setPlayerScore(0xFFFFFFFFu);
    EXPECT_EQ(screen->lastScore, 0xFFFFFFFFu);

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

TEST(InterfacesTest, LeaderboardStateIsAPlainValue) {
    SCLeaderboardState state{0, false, 2, 0, 20};
    SCLeaderboardState copy = state;
    copy.rangeStart += copy.rangeLength;
    copy.buddiesOnly = true;
    EXPECT_EQ(state.rangeStart, 0);
    EXPECT_FALSE(state.buddiesOnly);
    EXPECT_EQ(copy.rangeStart, 20);
    EXPECT_EQ(copy.mode, 2u);
}

}  // namespace
