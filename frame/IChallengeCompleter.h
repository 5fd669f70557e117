// Finishes a challenge round: the course-selection state holds one of these while a challenge is
// being set up or played, and hands it the course and the player's total when the round ends.
// The online screens that run challenges implement it.
#pragma once

#include "CCString.h"

struct SC_Challenge;
struct SC_User;

class IChallengeCompleter {
public:
    IChallengeCompleter() : challenge(nullptr) {}
    // A completer that goes while the course selection still holds it leaves challenge mode, so
    // nothing is left pointing at it.
    virtual ~IChallengeCompleter();

    // The course total, as a signed number (a total below zero is reported as itself), or
    // CHALLENGE_FORFEIT_SCORE when the round was given up.
    virtual void setPlayerScore(long score) = 0;
    virtual void setWorld(cocos2d::CCString* world) {}
    virtual void setChallenge(SC_Challenge* c) { challenge = c; }
    // The two players of the held challenge (null without one).
    virtual SC_User* getContestant();
    virtual SC_User* getContender();
    // Whether the player set up this challenge: no challenge held yet (a new one), or the held
    // challenge's contender is the signed-in player.
    virtual bool isPlayerContender();

    // Whether two users are the same player: the same object, or the same non-empty identifier.
    static bool sameUser(SC_User* a, SC_User* b);

protected:
    SC_Challenge* challenge;  // plain reference
};
