// The game's bridge to the online service.
//
// The service is on or off for the whole run, decided once when the bridge is created: it is off
// when the player refused it in an earlier run ("RejectedSocial") and whenever no service client
// exists. The client itself, and what these operations do while the service is on, come with the
// client library; until then every run has the service off and the operations below behave as
// they do offline.
#pragma once

#include <vector>

struct bps_event_t;
class SocialObserver;

class AchievementInterface {
public:
    // The one bridge, created on the first call and never destroyed.
    static AchievementInterface* instance();

    bool isEnabled() const { return enabled; }

    // True when the event belonged to the service client and was consumed. Off: always false.
    bool HandleBPSEvent(bps_event_t* event);

    // Whether the award is held: its local mark "Ach%i".
    bool isAchievementUnlocked(int award);
    // Queues the award banner and records the award (mark "Ach%i", flushed), so that the award
    // rules grant it once.
    void unlockAchievement(int award);
    // The finished course's leaderboard score (second is not used). Off: nothing.
    void saveScore(int world, int second);
    // Off: nothing.
    void syncAchievementsAndLeaderboards();

    // Observers in registration order; no duplicate check. Removing takes out the first
    // occurrence; an observer that is not listed is ignored.
    void addObserver(SocialObserver* observer);
    void removeObserver(SocialObserver* observer);
    const std::vector<SocialObserver*>& getObservers() const { return observers; }

private:
    AchievementInterface();
    AchievementInterface(const AchievementInterface&) = delete;
    AchievementInterface& operator=(const AchievementInterface&) = delete;

    bool enabled;
    std::vector<SocialObserver*> observers;  // not owned
};
