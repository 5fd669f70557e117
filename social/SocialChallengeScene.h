// The create-challenge screen: the finished course, its stroke total and the difference to par,
// the wager in Ruvu Zir (5 to 500 in steps of 5, raised only within the balance) and the
// opponent (anyone, or a buddy from the picker, or one fixed by the screen that opened it).
// Sending holds the challenge with its wager and submits it with the player's score.
#pragma once

#include <string>

#include "CCLabelBMFont.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCLayerColor.h"
#include "CCScene.h"
#include "CCString.h"
#include "IContestantGetter.h"
#include "MenuItemSprite.h"
#include "SocialObserver.h"

struct SC_Score;

class SocialChallengeLayer : public cocos2d::CCLayer, public SocialObserver, public IContestantGetter {
public:
    enum { kSendTag = 0, kBuddyTag = 1, kAnyoneTag = 2, kBackTag = 3, kPlusTag = 4, kMinusTag = 5 };
    static constexpr unsigned kWagerStep = 5;
    static constexpr unsigned kMaxWager = 500;

    SocialChallengeLayer();
    ~SocialChallengeLayer() override;
    // Keeps score (released by the destructor) and the course number, and builds the screen.
    bool initWithLevelAndScore(unsigned level, SC_Score* score);

    void raiseStakesClicked(cocos2d::CCObject* sender);
    void lowerStakesClicked(cocos2d::CCObject* sender);
    void openChallengeClicked(cocos2d::CCObject* sender);
    void targetedChallengeClicked(cocos2d::CCObject* sender);
    void createButtonClicked(cocos2d::CCObject* sender);
    void backButtonClicked(cocos2d::CCObject* sender);

    void submittedChallenge(bool ok) override;
    // The opponent is retained while the screen holds it (the picker's list goes with the picker).
    void setContestant(SC_User* user, bool fixed) override;

    // A login longer than 17 characters shown as its first 15 and "..." (cut by code point).
    static std::string opponentName(const char* login);

    unsigned getWager() const { return wager; }
    unsigned getLevel() const { return level; }
    SC_User* getContestant() const { return contestant; }
    SC_Score* getScore() const { return score; }
    cocos2d::CCLayerColor* getOverlay() const { return overlay; }
    MenuItemSprite* getAnyoneButton() const { return anyoneButton; }
    MenuItemSprite* getBuddyButton() const { return buddyButton; }
    cocos2d::CCLabelTTF* getOpponentLabel() const { return opponentLabel; }
    cocos2d::CCLabelBMFont* getWagerLabel() const { return wagerLabel; }

private:
    void showWager();

    SC_Score* score;  // owned
    unsigned level;
    unsigned wager;
    cocos2d::CCLayerColor* overlay;  // on the parent scene while sending; null before
    MenuItemSprite* anyoneButton;    // null once a fixed opponent removed it
    MenuItemSprite* buddyButton;
    cocos2d::CCLabelTTF* opponentLabel;
    cocos2d::CCLabelBMFont* wagerLabel;
};

class SocialChallengeScene : public cocos2d::CCScene {
public:
    SocialChallengeScene() : layer(nullptr) {}
    // world: "World" + the course number; score: the player's stroke total.
    bool initWithWorldAndScore(cocos2d::CCString* world, int score);
    void setContestant(SC_User* user, bool fixed);
    SocialChallengeLayer* getLayer() const { return layer; }

private:
    SocialChallengeLayer* layer;
};
