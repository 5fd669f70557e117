// One challenge as a row of the online lists: the course picture (locked or not), the course name,
// one line per player (name, strokes, score against par, the winner highlighted) and the wager.
// The row measures itself from its children as they were when added, so lists can stack rows by
// their real size; its anchor applies to that box.
#pragma once

#include <string>

#include "CCNode.h"
#include "CCSprite.h"

struct SC_Challenge;
struct SC_User;

// One player's line: a container (scale 0.35, x1.5 for the winner) of "Arial" labels.
class PlayerScoreLabel : public cocos2d::CCNode {
public:
    // strokes 0xFFFFFFFF: the player gave up ("Quit"). score: strokes minus par. Null when the
    // labels could not be made.
    static PlayerScoreLabel* labelWithPlayerStrokesScoreWinner(const char* name, unsigned long strokes, int score,
                                                               bool winner);
    // The name as the line shows it: more than 12 characters become the first 10 and "...: ",
    // otherwise the name and ": ". Cut by character, never inside one.
    static std::string nameText(const char* name);
    cocos2d::CCNode* getContainer() const { return container; }

private:
    cocos2d::CCNode* container = nullptr;  // child
};

class SocialChallengeSummarySprite : public cocos2d::CCSprite {
public:
    static SocialChallengeSummarySprite* spriteWithChallenge(SC_Challenge* challenge);
    virtual bool initWithChallenge(SC_Challenge* challenge);

    const cocos2d::CCSize& getContentSize() override;
    cocos2d::CCSize getContentSizeScaled() override;
    void setPosition(const cocos2d::CCPoint& position) override;
    using cocos2d::CCSprite::addChild;
    void addChild(cocos2d::CCNode* child) override;
    void updateMaxsAndMins(cocos2d::CCNode* child);

    SC_Challenge* getChallenge() const { return challenge; }
    // Whether the course picture carries the lock (a course the player has not opened, or a level
    // that is none of our courses).
    bool isCourseLocked() const { return locked; }
    cocos2d::CCNode* getPicture() const { return picture; }
    PlayerScoreLabel* getContenderLine() const { return contenderLine; }
    PlayerScoreLabel* getContestantLine() const { return contestantLine; }
    cocos2d::CCSprite* getWagerIcon() const { return wagerIcon; }
    cocos2d::CCNode* getWagerLabel() const { return wagerLabel; }

    // Same player: the same object or the same identifier (null never matches).
    static bool sameUser(SC_User* a, SC_User* b);

protected:
    SC_Challenge* challenge = nullptr;  // plain reference
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    cocos2d::CCSize boxSize;
    bool locked = false;
    cocos2d::CCNode* picture = nullptr;
    PlayerScoreLabel* contenderLine = nullptr;
    PlayerScoreLabel* contestantLine = nullptr;
    cocos2d::CCSprite* wagerIcon = nullptr;
    cocos2d::CCNode* wagerLabel = nullptr;
};
