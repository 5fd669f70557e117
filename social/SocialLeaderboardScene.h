// One page of a course pack's leaderboard: filters by time and place (all time, today, own
// country) and by circle (friends or everyone), pages of 20, add a row's player as a friend or
// challenge that player.
#pragma once

#include "CCScene.h"
#include "CCSprite.h"
#include "CCString.h"
#include "IChallengeCompleter.h"
#include "SCLeaderboardState.h"
#include "ScrollLayer.h"
#include "SocialObserver.h"

class MenuItemSprite;

class SocialLeaderboardLayer : public ScrollLayer, public SocialObserver, public IChallengeCompleter {
public:
    // The deepest first entry of a page the next-page button may lead to: 999 - 20 = 979 is the
    // last start the paging rule accepts, so 980 holds entries 981 to 1000.
    static constexpr int kDeepestStart = 980;

    SocialLeaderboardLayer();
    ~SocialLeaderboardLayer() override;
    bool initWithMode(int mode, const char* title);

    // Shows the filters of the state; with reload, asks for the page 0.1 s later (several taps
    // within that time end in one request with the last state).
    void updateUIForState(bool reload);
    void reloadCurrentState(cocos2d::ccTime dt);

    void globalButtonClicked(cocos2d::CCObject* sender);
    void twentyFourButtonClicked(cocos2d::CCObject* sender);
    void countryButtonClicked(cocos2d::CCObject* sender);
    void buddyButtonClicked(cocos2d::CCObject* sender);
    void prevButtonClicked(cocos2d::CCObject* sender);
    void nextButtonClicked(cocos2d::CCObject* sender);
    void friendClicked(cocos2d::CCObject* sender);
    void challengeClicked(cocos2d::CCObject* sender);
    void backButtonClicked(cocos2d::CCObject* sender);

    void positionChanged(cocos2d::CCPoint position) override;
    void loadedLeaderboard(SC_ScoreList* scores, unsigned status) override;
    void addedBuddy(SC_User* user) override;
    void loadedBuddyList(SC_UserList* list) override;
    void setPlayerScore(long score) override;
    void setWorld(cocos2d::CCString* world) override;

    // The texts of a row: a login longer than 17 characters is cut to 17 and "..."; a score
    // below 1 is "%d", from 1 up "+%d".
    static std::string rowName(const char* login);
    static std::string scoreText(int score);

    const SCLeaderboardState& getState() const { return state; }
    bool isReloadPending() const { return reloadPending; }
    MenuItemSprite* getFilterButton(int index) const { return filters[index]; }  // Country, Global, Today, Friends, Everyone
    MenuItemSprite* getPrevButton() const { return prevButton; }
    MenuItemSprite* getNextButton() const { return nextButton; }
    cocos2d::CCSprite* getSpinner() const { return spinner; }
    SC_ScoreList* getScores() const { return scores; }

private:
    void setFiltersEnabled(bool enabled);
    void setPageButton(MenuItemSprite* button, bool on);
    cocos2d::CCNode* makeRow(int index, SC_User* me);

    SCLeaderboardState state;
    SC_ScoreList* scores;    // retained
    SC_UserList* buddies;    // retained
    bool reloadPending;
    MenuItemSprite* filters[5];
    MenuItemSprite* prevButton;
    MenuItemSprite* nextButton;
    cocos2d::CCSprite* spinner;
    cocos2d::CCString* world;  // plain: used at once by setPlayerScore
    SC_User* contestant;       // retained while a challenge round runs
    float spacing;
};

class SocialLeaderboardScene : public cocos2d::CCScene {
public:
    bool initWithMode(int mode, const char* title);
};
