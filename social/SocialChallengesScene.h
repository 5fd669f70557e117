// The challenge hub: the most recent challenge, the pending list, the history and the
// challenge-a-friend flow. It also settles the Ruvu Zir of the challenges the player created: once
// the history and then the user context have come, every challenge completed after the stored
// payout date pays the creator twice the wager for a win or costs the wager for a loss, and the
// newest completion time becomes the payout date. The date is stored before any Ruvu Zir moves,
// and one history load settles at most once, so no challenge is paid twice.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"
#include "CCString.h"
#include "IChallengeCompleter.h"
#include "IContestantGetter.h"
#include "SocialObserver.h"

struct SC_Challenge;
struct SC_ChallengeList;
struct SC_User;

// -1 when a was created (respectively completed) later than b, 1 when earlier, 0 when equal. Times
// are "%d-%d-%dT%d:%d:%d+0000" texts compared field by field; a missing text counts as earliest.
int ChallengeDateCompare(SC_Challenge* a, SC_Challenge* b);
int ChallengeDateCompletedCompare(SC_Challenge* a, SC_Challenge* b);
// The same order on two date texts (null counts as earliest).
int ChallengeDateTextCompare(const char* a, const char* b);

class SocialChallengesLayer : public cocos2d::CCLayer, public IChallengeCompleter, public IContestantGetter {
public:
    enum { kFriendTag = 0, kHistoryTag = 1, kPendingTag = 2, kSpinnerTag = 3 };

    SocialChallengesLayer();
    ~SocialChallengesLayer() override;
    bool init() override;
    cocos2d::CCLayer* recentLayer() const { return recent; }
    void enableButtons();
    void stopLoaderSprite();

    void challengeButtonClicked(cocos2d::CCObject* sender);
    void pendingButtonClicked(cocos2d::CCObject* sender);
    void historyButtonClicked(cocos2d::CCObject* sender);
    void backButtonClicked(cocos2d::CCObject* sender);

    void setPlayerScore(long score) override;
    void setWorld(cocos2d::CCString* world) override;
    void setContestant(SC_User* user, bool fixed) override;
    SC_User* getContestant() const { return contestant; }
    cocos2d::CCString* getWorld() const { return world; }

private:
    cocos2d::CCLayer* recent;      // child
    // Retained: the course of a finished round may be let go by its owner before the score comes.
    cocos2d::CCString* world;
};

class SocialChallengesScene : public cocos2d::CCScene, public SocialObserver {
public:
    SocialChallengesScene();
    ~SocialChallengesScene() override;
    bool init() override;

    SocialChallengesLayer* getMain() const { return mainLayer; }
    bool isChallengeHistoryLoaded() const { return historyLoaded; }
    SC_ChallengeList* getChallengeHistory() const { return challengeHistory; }
    // The challenge the box shows, or null.
    SC_Challenge* getShownChallenge() const { return shown; }

    void loadedChallengeHistory(SC_ChallengeList* list) override;
    void loadedUserContext() override;
    void submittedContestantScore(bool ok) override;

    // The most recent challenge of a list: the newest created one, unless a complete challenge
    // finished strictly after that creation. Null for an empty list.
    static SC_Challenge* mostRecentChallenge(SC_ChallengeList* list);

    // Shown when the player's score for an accepted challenge was not confirmed.
    static constexpr const char* kScoreSentAgain = "Your challenge score will be sent again.";

private:
    // The player's unconfirmed scores as contestant: a challenge the history shows complete is
    // settled (a win paid once), one still waiting gets its score again.
    void settleUnsentScores();

    SocialChallengesLayer* mainLayer;    // child
    SC_ChallengeList* challengeHistory;  // retained
    bool historyLoaded;
    bool settlementDue;  // a history came and has not been settled yet
    SC_Challenge* shown;  // borrowed from the history
};
