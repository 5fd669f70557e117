// The game's bridge to the online service.
//
// The service is on or off for the whole run, decided once when the bridge is created:
//  - off when the player refused it in an earlier run ("RejectedSocial");
//  - off, without storing anything, when the local service settings (sc_settings.h) cannot be
//    read or name no game: that is a set-up problem of this machine, not the player's refusal,
//    so a later run with the settings in place asks again;
//  - otherwise the service client is created, which asks the player's consent while none is
//    recorded. On success the service is on; any failure (a declined consent among them) keeps it
//    off and stores "RejectedSocial", so later runs neither ask nor create a client.
// Platform events of the client's own event domain are handed to it here; the completion
// callbacks of its requests arrive through that path, on the main thread.
#pragma once

#include <string>
#include <vector>

#include "sc_init_data.h"
#include "sc_types.h"

struct bps_event_t;
struct SC_Client;
struct SC_AchievementsController;
struct SC_ScoreController;
struct SC_Score;
struct SC_UserController;
class SocialObserver;

class AchievementInterface {
public:
    // The one bridge, created on the first call and never destroyed.
    static AchievementInterface* instance();
    // Tests only: drops the bridge (and its client) so that the next instance() creates it anew.
    static void destroyInstanceForTests();

    bool isEnabled() const { return enabled; }

    // True when the event belonged to the service client and was consumed. Off: always false.
    bool HandleBPSEvent(bps_event_t* event);

    // Whether the award is held: achieved in the client's award store (service on), or its local
    // mark "Ach%i".
    bool isAchievementUnlocked(int award);
    // Queues the award banner and records the award: in the client's award store (service on;
    // its result is ignored) and as the local mark "Ach%i", flushed, in both states, so that the
    // award rules grant it once.
    void unlockAchievement(int award);
    // The award's identifier on the service: the award prefix of the service settings + "." +
    // the award's short name; empty for a number that is no award (or without a prefix).
    std::string getAchievementIdFromInt(int award);
    // Submits the tour score of the finished course's pack to the leaderboard (mode = the pack,
    // level = the course; second is not used). A submission still running is dropped. Nobody is
    // told of the outcome. Off: nothing.
    void saveScore(int world, int second);
    // Awards marked locally that the client's store does not hold (a store call refused while a
    // synchronisation ran) are put into the store again; then a synchronisation starts when one
    // is due. Leaderboards are not touched. Off: nothing.
    void syncAchievementsAndLeaderboards();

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
    const SC_InitData& getInitData() const { return initData; }

    // Request kinds: their addresses are the completion cookies of socialCallback.
    static const int SAVE_PROFILE_REQUEST;
    static const int SAVE_SCORE_REQUEST;
    static const int SAVE_ACHIEVEMENT;
    // The completion callback of the bridge's controllers.
    static void socialCallback(void* cookie, SC_Error_t status);

private:
    AchievementInterface();
    ~AchievementInterface();
    AchievementInterface(const AchievementInterface&) = delete;
    AchievementInterface& operator=(const AchievementInterface&) = delete;

    void createClient(const char* gameId, const char* gameSecret);

    bool enabled;
    std::vector<SocialObserver*> observers;  // not owned
    SC_Client* client;
    SC_InitData initData;
    SC_AchievementsController* achievementsController;  // lives as long as the client
    SC_ScoreController* scoreController;                // slot of the leaderboard submission
    SC_Score* pendingScore;                             // held until the submission completes
    SC_UserController* userController;                  // slot of the user requests
    std::string awardPrefix;
};
