// The challenge history: the hub's history as summary rows in a scrolling list, the first entry
// on top, at most 20. It makes no request of its own; back returns to the hub.
#pragma once

#include "CCScene.h"
#include "ScrollLayer.h"

class SocialChallengesScene;
struct SC_ChallengeList;

class SocialHistoryLayer : public ScrollLayer {
public:
    static constexpr unsigned kMaxRows = 20;

    SocialHistoryLayer() : history(nullptr) {}
    // source may be null or without a history: then the list says there is none.
    bool initWithChallengeHistorySource(SocialChallengesScene* source);
    void backButtonClicked(cocos2d::CCObject* sender);
    SC_ChallengeList* getHistory() const { return history; }

private:
    SC_ChallengeList* history;  // plain reference: the hub below keeps it alive
};

class SocialHistoryScene : public cocos2d::CCScene {
public:
    bool initWithChallengeHistorySource(SocialChallengesScene* source);
};
