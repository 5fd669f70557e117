// The online service as the saved data and the menus see it: is it on, award held / granted,
// course total saved, platform event handed over, awards and leaderboards brought in step.
//
// The service's bridge lives in social/, above this folder: social::install() makes current()
// answer with it at start-up. Until then (and in the tests of the folders below social/) the
// service is off, and this base class answers as the bridge does while it is off: awards are
// held as the local marks "Ach%i", granting one shows its banner, and everything else does
// nothing.
#pragma once

#include <string>

struct bps_event_t;
struct SC_User;

class OnlineService {
public:
    virtual ~OnlineService() {}

    virtual bool isEnabled() const { return false; }
    // True when the event belonged to the service and was consumed.
    virtual bool HandleBPSEvent(bps_event_t* event) { return false; }
    // Off: the local mark.
    virtual bool isAchievementUnlocked(int award) { return hasLocalMark(award); }
    // Off: the banner and the local mark (flushed).
    virtual void unlockAchievement(int award);
    virtual void saveScore(int world, int second) {}
    virtual void syncAchievementsAndLeaderboards() {}
    // The signed-in player; off: null.
    virtual SC_User* getUser() { return nullptr; }

    // The service now in use: the one the installed finder returns, or the off stand-in.
    static OnlineService* current();
    // find is asked on every current() call, so a service it creates on first use is created
    // only when first needed; null puts the stand-in back.
    static void install(OnlineService* (*find)());

protected:
    // The award's local mark "Ach%i", kept in the user defaults.
    static std::string localMarkKey(int award);
    static bool hasLocalMark(int award);
    static void setLocalMark(int award);  // flushed
    // Queues the award's banner on the notification node (nothing when there is none).
    static void showAwardBanner(int award);
};
