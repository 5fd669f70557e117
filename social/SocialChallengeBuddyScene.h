// The buddy picker: the player's buddies, each with a challenge button. The chosen buddy (or no
// one, when left with back) goes to whoever opened the picker; the picker then pops itself.
#pragma once

#include "CCScene.h"
#include "IContestantGetter.h"
#include "ScrollLayer.h"
#include "SocialObserver.h"

class SocialChallengeBuddyLayer : public ScrollLayer, public SocialObserver {
public:
    static constexpr int kSpinnerTag = 4173;

    SocialChallengeBuddyLayer();
    ~SocialChallengeBuddyLayer() override;
    bool initWithContestantGetter(IContestantGetter* getter);

    void challengeClicked(cocos2d::CCObject* sender);
    void backButtonClicked(cocos2d::CCObject* sender);

    void loadedBuddyList(SC_UserList* list) override;
    void addedBuddy(SC_User* user) override {}

    SC_UserList* getBuddies() const { return buddies; }

private:
    IContestantGetter* getter;  // not owned
    SC_UserList* buddies;       // retained; null before it arrives and after a failure
};

class SocialChallengeBuddyScene : public cocos2d::CCScene {
public:
    bool initWithContestantGetter(IContestantGetter* getter);
};
