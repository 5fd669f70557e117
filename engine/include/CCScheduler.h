// The scheduler: per-frame update targets and interval timers.
//
// One pass per frame (none while the director is paused):
//   1. update targets in ascending priority, ties in registration order; the action manager is
//      a built-in target of priority 0 registered before every other, so actions run before the
//      priority-0 and positive updates;
//   2. interval timers in registration order.
// Timer rule: elapsed += dt; when elapsed >= interval - kCCTimerEpsilon the timer fires once with
// the elapsed time and restarts from 0 (no catch-up, at most once per frame). Interval 0 fires
// every frame with dt. The first fire comes one interval after scheduling.
// A paused target (a node that is not running) is skipped and its timers do not advance.
// Each call holds a retain on its target; entries added during a pass are first considered in the
// next pass, entries removed during a pass are not called again. The scheduler does not own its
// targets: a node's destructor removes its entries.
#pragma once

#include <vector>

#include "CCObject.h"

namespace cocos2d {

const float kCCTimerEpsilon = 1e-4f;

// What the tests see of one timer.
struct CCTimerInfo {
    CCObject* target;
    SEL_SCHEDULE selector;
    ccTime interval;
    ccTime elapsed;
    bool paused;
};
struct CCUpdateInfo {
    CCObject* target;  // null for the action manager
    int priority;
    bool paused;
};

class CCScheduler {
public:
    static CCScheduler* sharedScheduler();
    static CCScheduler* existingScheduler();
    static void purgeSharedScheduler();

    // Time scale applied to dt (1 by default).
    ccTime getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(ccTime scale) { m_fTimeScale = scale; }

    // One pass (the director calls this once per frame when not paused).
    void tick(ccTime dt);

    // Timers. Scheduling a selector that is already scheduled on the target only changes its
    // interval (and keeps one timer).
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, ccTime interval, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);
    // update(dt) every frame. Scheduling again with another priority moves the target.
    void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);
    void unscheduleUpdateForTarget(const CCObject* target);
    void unscheduleAllSelectorsForTarget(CCObject* target);  // timers and update
    void unscheduleAllSelectors();                             // everything but the action manager

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);

    // Inspection (tests).
    std::vector<CCTimerInfo> timersForTarget(const CCObject* target) const;
    std::vector<CCTimerInfo> allTimers() const;
    std::vector<CCUpdateInfo> updateTargets() const;
    bool isScheduled(SEL_SCHEDULE selector, const CCObject* target) const;
    bool hasUpdate(const CCObject* target) const;

private:
    CCScheduler();
    ~CCScheduler();

    struct Timer {
        CCObject* target;
        SEL_SCHEDULE selector;
        ccTime interval;
        ccTime elapsed;
        bool paused;
        bool dead;
    };
    struct Update {
        CCObject* target;
        int priority;
        bool paused;
        bool dead;
        bool actionManager;
    };
    void insertUpdate(Update* entry);
    void purgeDead();
    Timer* findTimer(SEL_SCHEDULE selector, const CCObject* target) const;
    Update* findUpdate(const CCObject* target) const;

    std::vector<Update*> m_updates;
    std::vector<Timer*> m_timers;
    std::vector<Update*> m_pendingUpdates;
    std::vector<Timer*> m_pendingTimers;
    std::vector<Update*> m_deadUpdates;
    std::vector<Timer*> m_deadTimers;
    bool m_bInPass;
    ccTime m_fTimeScale;
};

}  // namespace cocos2d
