// Finishes a challenge round: the course-selection state holds one of these while a challenge is
// being set up or played, and hands it the course and the player's total when the round ends.
// The online screens that run challenges implement it.
#pragma once

#include "CCString.h"

struct SC_Challenge;

class IChallengeCompleter {
public:
    IChallengeCompleter() : challenge(nullptr) {}
    virtual ~IChallengeCompleter() {}

    // The course total, or CHALLENGE_FORFEIT_SCORE when the round was given up.
    virtual void setPlayerScore(unsigned score) = 0;
    virtual void setWorld(cocos2d::CCString* world) {}
    virtual void setChallenge(SC_Challenge* c) { challenge = c; }
    // Whether the player set up this challenge (a new one, no challenge held yet). The comparison
    // of an accepted challenge's contender with the signed-in user is the service bridge's; until
    // the bridge has a user, a held challenge counts as accepted from someone else.
    virtual bool isPlayerContender() { return challenge == nullptr; }

protected:
    SC_Challenge* challenge;  // plain reference
};
