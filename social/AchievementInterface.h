// The game's bridge to the online service.
//
// The service is on or off for the whole run, decided once when the bridge is created:
//  - off when the player refused it in an earlier run ("RejectedSocial");
//  - off, without storing anything, when the local service settings (sc_settings.h) cannot be
//    read or name no game: that is a set-up problem of this machine, not the player's refusal,
//    so a later run with the settings in place asks again;
//  - otherwise the service client is created, which asks the player's consent while none is
//    recorded. On success the service is on. When the player declines the terms, it is off and
//    "RejectedSocial" is stored, so later runs neither ask nor create a client. Any other failure
//    (a consent dialog that cannot be shown on this machine, the platform, the device) keeps it
//    off for this run only, with one log line, and the next start tries again.
// Platform events of the client's own event domain are handed to it here; the completion
// callbacks of its requests arrive through that path, on the main thread.
#pragma once

#include <string>
#include <vector>

#include "OnlineService.h"
#include "sc_init_data.h"
#include "sc_types.h"

struct SC_Client;
struct SC_AchievementsController;
struct SC_ScoreController;
struct SC_Score;
struct SC_UserController;
struct SC_ScoresController;
struct SC_ChallengeController;
struct SC_ChallengesController;
struct SC_User;
struct SC_Challenge;
class SocialObserver;
struct SCLeaderboardState;

class AchievementInterface : public OnlineService {
public:
    // The one bridge, created on the first call and never destroyed.
    static AchievementInterface* instance();
    // Tests only: drops the bridge (and its client) so that the next instance() creates it anew.
    static void destroyInstanceForTests();

    bool isEnabled() const override { return enabled; }

    // True when the event belonged to the service client and was consumed. Off: always false.
    bool HandleBPSEvent(bps_event_t* event) override;

    // Whether the award is held: achieved in the client's award store (service on), or its local
    // mark "Ach%i".
    bool isAchievementUnlocked(int award) override;
    // Queues the award banner and records the award: in the client's award store (service on;
    // its result is ignored) and as the local mark "Ach%i", flushed, in both states, so that the
    // award rules grant it once.
    void unlockAchievement(int award) override;
    // The award's identifier on the service: the award prefix of the service settings + "." +
    // the award's short name; empty for a number that is no award (or without a prefix).
    std::string getAchievementIdFromInt(int award);
    // Submits the tour score of the finished course's pack to the leaderboard (mode = the pack,
    // level = the course; second is not used). A submission still running is dropped. Nobody is
    // told of the outcome. Off: nothing.
    void saveScore(int world, int second) override;
    // Awards marked locally that the client's store does not hold (a store call refused while a
    // synchronisation ran) are put into the store again; then a synchronisation starts when one
    // is due. Leaderboards are not touched. Off: nothing.
    void syncAchievementsAndLeaderboards() override;

    // ---- Requests of the online screens (only while the service is on). Each request takes the
    // slot of its kind (user: profile, profile save, user context, payout date, buddies, add buddy;
    // scores: leaderboards; challenge: accept, reject, the scores of a challenge; challenges: open
    // challenges and history); a new request drops the one still running in its slot, whose
    // result then never comes. The result goes to every observer registered when it arrives, in
    // registration order (one added meanwhile hears the next one, one removed meanwhile none).
    // A request the client refuses to start reports that failure to the observers at once, inside
    // the call, as the result a failed request would have had.

    // The signed-in player (never null while the service is on).
    SC_User* getUser() override;
    // loadedProfile(login, e-mail), each "" when missing, whatever the outcome.
    void loadProfile();
    // Puts login and email into the player and sends them: savedProfile(status, validation bits).
    // The third text is not used.
    void saveProfile(const char* login, const char* email, const char* third = nullptr);
    // loadedUserContext() on success only.
    void loadUserContext();
    // The newest settled completion time: the later of the "last_payout_date" text of the
    // player's context and the copy kept in the user defaults ("LastPayoutDate"); null when
    // neither has one. Valid until the next call.
    const char* getLastPayoutDate();
    // Keeps date in the user defaults (flushed), stores it as "last_payout_date" in the player's
    // context (made when missing) and sends the context; nobody is told of the outcome.
    void setLastPayoutDate(const char* date);
    // loadedBuddyList(the player's buddies, or null on failure).
    void loadBuddyList();
    // addedBuddy(user, or null on failure).
    void addBuddy(SC_User* user);
    // loadedLeaderboard(scores or null, status).
    void showLeaderboards(SCLeaderboardState state);
    // loadedOpenChallenges / loadedChallengeHistory (list, or null on failure).
    void loadOpenChallenges();
    void loadChallengeHistory();
    // The challenge of the challenge slot, or null.
    SC_Challenge* getCurrentChallenge();
    // False, starting nothing, when the challenge's "wager" exceeds the balance; otherwise true
    // and acceptedChallenge(challenge or null) follows. The wager is taken from the purse when
    // the service confirms the accept.
    bool acceptChallenge(SC_Challenge* challenge);
    // True when the reject request was started: rejectedChallenge(challenge or null) follows.
    // False when the client refused it (rejectedChallenge(null) has been told).
    bool rejectChallenge(SC_Challenge* challenge);
    // The contestant's score: when the service names the player the winner, twice the wager is
    // credited before submittedContestantScore(ok) is told.
    void submitContestantScoreForChallenge(SC_Score* score, SC_Challenge* challenge);
    // A new challenge held locally (nothing is sent) with its wager in the challenge's context;
    // false when the wager exceeds the balance or the client refused the challenge.
    bool createChallenge(unsigned long wager, SC_User* contestant, unsigned mode, unsigned level);
    // Sends the session's current challenge with the player's score: submittedChallenge(ok).
    void submitCurrentChallenge(SC_Score* score);

    // The wager of a challenge ("wager" of its context read as a number), 0 when it has none.
    static int wagerOf(SC_Challenge* challenge);

    // Observers in registration order; no duplicate check. Removing takes out the first
    // occurrence; an observer that is not listed is ignored.
    void addObserver(SocialObserver* observer);
    void removeObserver(SocialObserver* observer);
    const std::vector<SocialObserver*>& getObservers() const { return observers; }

    // The client (null while the service is off) and the init record it was made with.
    SC_Client* getClient() const { return client; }
    SC_AchievementsController* getAchievementsController() const { return achievementsController; }
    // The leaderboard score being submitted, or null.
    SC_Score* getPendingScore() const { return pendingScore; }
    SC_UserController* getUserController() const { return userController; }
    SC_ScoresController* getScoresController() const { return scoresController; }
    SC_ChallengeController* getChallengeController() const { return challengeController; }
    SC_ChallengesController* getChallengesController() const { return challengesController; }
    const SC_InitData& getInitData() const { return initData; }

    // Request kinds: their addresses are the completion cookies of socialCallback.
    static const int SAVE_PROFILE_REQUEST;
    static const int SAVE_SCORE_REQUEST;
    static const int SAVE_ACHIEVEMENT;
    // The completion callback of the bridge's controllers.
    static void socialCallback(void* cookie, SC_Error_t status);

private:
    friend struct AchievementInterfaceCallbacks;
    AchievementInterface();
    ~AchievementInterface() override;
    AchievementInterface(const AchievementInterface&) = delete;
    AchievementInterface& operator=(const AchievementInterface&) = delete;

    void createClient(const char* gameId, const char* gameSecret);
    // Calls f on every observer registered now that is still registered when its turn comes.
    template <class F>
    void notifyObservers(F f);

    // Completions (also reached at once with the refusal when a start is refused).
    void profileLoaded(SC_Error_t status);
    void profileSaved(SC_Error_t status);
    void userContextLoaded(SC_Error_t status);
    void buddyListLoaded(SC_Error_t status);
    void buddyAdded(SC_Error_t status);
    void leaderboardLoaded(SC_Error_t status);
    void openChallengesLoaded(SC_Error_t status);
    void challengeHistoryLoaded(SC_Error_t status);
    void challengeRejected(SC_Error_t status);
    void challengeAccepted(SC_Error_t status);
    void contestantScoreSubmitted(SC_Error_t status);
    void challengeSubmitted(SC_Error_t status);
    // A new user controller in the user slot (the old one and its request dropped).
    bool renewUserController(void (*callback)(void*, SC_Error_t), void* cookie);
    bool renewChallengeController(void (*callback)(void*, SC_Error_t));
    bool renewChallengesController(void (*callback)(void*, SC_Error_t));

    bool enabled;
    std::vector<SocialObserver*> observers;  // not owned
    SC_Client* client;
    SC_InitData initData;
    SC_AchievementsController* achievementsController;  // lives as long as the client
    SC_ScoreController* scoreController;                // slot of the leaderboard submission
    SC_Score* pendingScore;                             // held until the submission completes
    SC_UserController* userController;                  // slot of the user requests
    SC_ScoresController* scoresController;              // slot of the leaderboard loads
    SC_ChallengeController* challengeController;        // slot of one challenge's requests
    SC_ChallengesController* challengesController;      // slot of the challenge lists
    std::string awardPrefix;
    std::string localPayoutDate;  // the text getLastPayoutDate last read from the user defaults
};
