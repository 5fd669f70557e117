// Receiver of the online service's results. Every operation does nothing unless a screen
// overrides it. An observer registers with the service bridge when it is constructed and leaves
// it when destroyed, so it hears every result while it exists, also when its screen lies under
// another one.
#pragma once

#include <cstdint>

// Objects of the service client; owned by the client library (an observer that keeps one beyond
// the call retains it there).
struct SC_User;
struct SC_UserList;
struct SC_Challenge;
struct SC_ChallengeList;
struct SC_ScoreList;
typedef int32_t SC_UserValidationError;  // the client's user-validation bits

class SocialObserver {
public:
    SocialObserver();
    virtual ~SocialObserver();

    virtual void loadedUser(SC_User* user) {}
    virtual void loadedUserContext() {}
    virtual void loadedProfile(const char* login, const char* email) {}
    // status: 0 on success, 300 when the service rejected the data, another result code
    // otherwise; errors: the client's user-validation bits.
    virtual void savedProfile(unsigned status, SC_UserValidationError errors) {}
    virtual void loadedOpenChallenges(SC_ChallengeList* list) {}
    virtual void loadedChallengeHistory(SC_ChallengeList* list) {}
    virtual void loadedBuddyList(SC_UserList* list) {}
    virtual void loadedLeaderboard(SC_ScoreList* scores, unsigned status) {}
    virtual void foundUser(SC_User* user) {}
    virtual void addedBuddy(SC_User* user) {}
    virtual void removedBuddy(SC_User* user) {}
    virtual void submittedChallenge(bool ok) {}
    virtual void submittedContestantScore(bool ok) {}
    virtual void acceptedChallenge(SC_Challenge* challenge) {}
    virtual void rejectedChallenge(SC_Challenge* challenge) {}
};
