// Receives the opponent chosen for a new challenge (the buddy picker hands it over).
#pragma once

struct SC_User;

class IContestantGetter {
public:
    IContestantGetter() : contestant(nullptr) {}
    // A null user: no opponent was chosen (the picker was left with back). fixed: the opponent may
    // not be changed on the create-challenge screen.
    virtual void setContestant(SC_User* user, bool fixed) { contestant = user; }
    virtual ~IContestantGetter() {}

protected:
    SC_User* contestant;  // plain reference
};
