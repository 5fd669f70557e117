// The pending challenges: the open challenges addressed to the player or left open to anyone,
// each with accept and reject. Accepting pays the wager and starts the challenge's course in
// challenge mode; when the round ends the player's total goes out as the contestant's score and
// the screen closes. A Ruvu Zir counter follows the balance.
#pragma once

#include "CCArray.h"
#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "CCLayerColor.h"
#include "CCScene.h"
#include "IChallengeCompleter.h"
#include "ScrollLayer.h"
#include "SocialObserver.h"

class SocialPendingChallengesLayer : public cocos2d::CCLayer, public SocialObserver, public IChallengeCompleter {
public:
    static constexpr int kSpinnerTag = 4173;
    static constexpr unsigned kMaxRows = 20;

    SocialPendingChallengesLayer();
    ~SocialPendingChallengesLayer() override;
    bool init() override;

    void tickBux(cocos2d::ccTime dt);
    void challengeClicked(cocos2d::CCObject* sender);
    void rejectClicked(cocos2d::CCObject* sender);
    void backButtonClicked(cocos2d::CCObject* sender);

    void loadedOpenChallenges(SC_ChallengeList* list) override;
    void acceptedChallenge(SC_Challenge* challenge) override;
    void rejectedChallenge(SC_Challenge* challenge) override;
    void setPlayerScore(long score) override;

    SC_ChallengeList* getChallenges() const { return challenges; }
    cocos2d::CCArray* getAcceptButtons() const { return acceptButtons; }
    cocos2d::CCArray* getRejectButtons() const { return rejectButtons; }
    cocos2d::CCLayerColor* getRejectOverlay() const { return rejectOverlay; }
    cocos2d::CCLabelBMFont* getBalanceLabel() const { return balanceLabel; }
    ScrollLayer* getList() const { return list; }
    bool isAccepting() const { return accepting; }

private:
    void notice(const char* text);
    // Every accept and reject button (and, while an accept runs, back) enabled or dimmed.
    void setButtonsEnabled(bool enabled);
    void dimRow(unsigned row);

    SC_ChallengeList* challenges;         // retained
    cocos2d::CCLabelBMFont* balanceLabel;
    cocos2d::CCArray* acceptButtons;      // retained; index = row
    cocos2d::CCArray* rejectButtons;      // retained
    cocos2d::CCLayerColor* rejectOverlay; // retained while a rejection runs
    ScrollLayer* list;
    cocos2d::CCNode* backButton;
    bool accepting;  // an accept this screen started is under way
};

class SocialPendingChallengesScene : public cocos2d::CCScene {
public:
    bool init() override;
};
