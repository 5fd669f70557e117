// The course result after the ninth hole of a campaign course: stores the total as the course's
// best when it is lower, reports the pack's tour score, shows the total against par with its
// badges, grants the course awards (announcing the power-ups they open), pays the gold-star and
// clean-ball Ruvu Zir, and offers continue and, with the service on, a challenge.
#pragma once

#include <vector>

#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCString.h"
#include "MenuItemSprite.h"

class FinishedScene : public cocos2d::CCScene {
public:
    virtual bool initWithWorld(cocos2d::CCString* world, int score);
};

class FinishedLayer : public cocos2d::CCLayer {
public:
    FinishedLayer();
    ~FinishedLayer() override;

    virtual bool initWithWorld(cocos2d::CCString* world, int score);
    // Everything the result writes and shows happens here, once, when the fade-in ends.
    void onEnterTransitionDidFinish() override;
    void goButtonClicked(cocos2d::CCObject* sender);
    void challengeButtonClicked(cocos2d::CCObject* sender);

    void setTheWorld(cocos2d::CCString* world);  // retained
    cocos2d::CCString* getTheWorld() const { return theWorld; }
    int getScore() const { return score; }

    cocos2d::CCLabelBMFont* getSavingLabel() const { return savingLabel; }
    MenuItemSprite* getContinueButton() const { return continueButton; }
    MenuItemSprite* getChallengeButton() const { return challengeButton; }
    cocos2d::CCSprite* getCard() const { return card; }
    // The power-up types announced, in the order their layers were stacked.
    const std::vector<int>& getAnnounced() const { return announced; }

    static const char* const kTooFewZirForChallenge;

private:
    // Step by step of the result, in order.
    void showResult(int par, int previousBest, bool wasOpen, bool nowOpen);
    void grantCourseAwards(int par);
    void announce(int power);

    cocos2d::CCLabelBMFont* savingLabel;  // plain reference
    int score;
    cocos2d::CCString* theWorld;
    MenuItemSprite* continueButton;
    MenuItemSprite* challengeButton;
    cocos2d::CCSprite* card;
    std::vector<int> announced;
    bool done;
};
