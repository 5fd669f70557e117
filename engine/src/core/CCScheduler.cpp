/*
 * Calls update targets and interval timers once per tick: first the updates by ascending priority,
 * then the timers in registration order. Entries hold plain target pointers, so a target must be
 * unscheduled before it dies, as CCNode's destructor does. Callbacks may schedule and unschedule
 * during a pass; m_bInPass then sends additions to the pending lists and leaves removed entries in
 * place, marked dead. When the pass ends, tick frees the dead entries and merges the pending ones.
 * Outside a pass both kinds of change take effect immediately.
 */
#include "CCScheduler.h"

#include <algorithm>

#include "CCActionManager.h"
#include "CCLog.h"

namespace cocos2d {

static CCScheduler* s_sharedScheduler = nullptr;

CCScheduler* CCScheduler::sharedScheduler() {
    if (!s_sharedScheduler) s_sharedScheduler = new CCScheduler();
    return s_sharedScheduler;
}

// May return null. Callers that only remove, pause or resume use it so as not to create a
// scheduler for nothing.
CCScheduler* CCScheduler::existingScheduler() { return s_sharedScheduler; }

void CCScheduler::purgeSharedScheduler() {
    CCScheduler* scheduler = s_sharedScheduler;
    s_sharedScheduler = nullptr;
    delete scheduler;
}

CCScheduler::CCScheduler() : m_bInPass(false), m_fTimeScale(1.0f) {
    // The action manager is the first priority-0 target: actions run before the game's updates
    // of the same or a higher priority and before every timer.
    Update* actions = new Update{nullptr, 0, false, false, true};
    // This entry has no target and is known by its actionManager flag. The unschedule and pause
    // loops test that flag, so the entry stays in the list and running.
    m_updates.push_back(actions);
}

CCScheduler::~CCScheduler() {
    for (Update* u : m_updates) delete u;
    for (Update* u : m_pendingUpdates) delete u;
    for (Update* u : m_deadUpdates) delete u;
    for (Timer* t : m_timers) delete t;
    for (Timer* t : m_pendingTimers) delete t;
    for (Timer* t : m_deadTimers) delete t;
}

// Searches the pending list too, so a timer added earlier in the same pass is found. Dead entries
// are passed over, which lets a timer that was just removed be scheduled afresh.
CCScheduler::Timer* CCScheduler::findTimer(SEL_SCHEDULE selector, const CCObject* target) const {
    for (Timer* t : m_timers) {
        if (!t->dead && t->target == target && t->selector == selector) return t;
    }
    for (Timer* t : m_pendingTimers) {
        if (!t->dead && t->target == target && t->selector == selector) return t;
    }
    return nullptr;
}

CCScheduler::Update* CCScheduler::findUpdate(const CCObject* target) const {
    for (Update* u : m_updates) {
        if (!u->dead && !u->actionManager && u->target == target) return u;
    }
    for (Update* u : m_pendingUpdates) {
        if (!u->dead && u->target == target) return u;
    }
    return nullptr;
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, ccTime interval, bool paused) {
    if (!selector || !target) {
        CCLog("CCScheduler::scheduleSelector: no target or selector; ignored");
        return;
    }
    // A negative interval is treated as 0, which fires on each tick.
    if (interval < 0) interval = 0;
    // Scheduling again changes the interval but keeps the elapsed time and paused state. A timer
    // with 0.4 s behind it that is set to 0.5 s is due after 0.1 s more.
    if (Timer* existing = findTimer(selector, target)) {
        existing->interval = interval;
        return;
    }
    Timer* timer = new Timer{target, selector, interval, 0, paused, false};
    // tick rereads the size of m_timers as it loops, so a timer appended there would be run in the
    // pass that created it. Waiting makes its time start with the next tick.
    if (m_bInPass) {
        m_pendingTimers.push_back(timer);
    } else {
        m_timers.push_back(timer);
    }
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
    if (!selector || !target) return;
    for (Timer* t : m_timers) {
        if (!t->dead && t->target == target && t->selector == selector) t->dead = true;
    }
    for (Timer* t : m_pendingTimers) {
        if (!t->dead && t->target == target && t->selector == selector) t->dead = true;
    }
    // During a pass the marked entries must stay allocated, because tick is still walking the
    // list; it purges them itself at the end.
    if (!m_bInPass) purgeDead();
}

void CCScheduler::insertUpdate(Update* entry) {
    // After every live entry of the same or a lower priority (ties in registration order).
    auto it = m_updates.begin();
    for (; it != m_updates.end(); ++it) {
        // A lower number runs earlier. With priorities -1, 0, 0, 5 a new 0 goes in front of the 5,
        // behind its equals.
        if (entry->priority < (*it)->priority) break;
    }
    m_updates.insert(it, entry);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
    if (!target) {
        CCLog("CCScheduler::scheduleUpdateForTarget: no target; ignored");
        return;
    }
    if (Update* existing = findUpdate(target)) {
        if (existing->priority == priority) return;
        // A change of priority keeps the current paused state over the argument, so it cannot wake
        // a paused target. Within a pass the replacement waits in the pending list, so the target
        // is not updated twice in one tick.
        paused = existing->paused;
        existing->dead = true;
    }
    Update* entry = new Update{target, priority, paused, false, false};
    if (m_bInPass) {
        m_pendingUpdates.push_back(entry);
    } else {
        purgeDead();
        insertUpdate(entry);
    }
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target) {
    if (!target) return;
    for (Update* u : m_updates) {
        if (!u->actionManager && u->target == target) u->dead = true;
    }
    for (Update* u : m_pendingUpdates) {
        if (u->target == target) u->dead = true;
    }
    if (!m_bInPass) purgeDead();
}

void CCScheduler::unscheduleAllSelectorsForTarget(CCObject* target) {
    if (!target) return;
    for (Timer* t : m_timers) {
        if (t->target == target) t->dead = true;
    }
    for (Timer* t : m_pendingTimers) {
        if (t->target == target) t->dead = true;
    }
    unscheduleUpdateForTarget(target);
    if (!m_bInPass) purgeDead();
}

void CCScheduler::unscheduleAllSelectors() {
    for (Timer* t : m_timers) t->dead = true;
    for (Timer* t : m_pendingTimers) t->dead = true;
    // The action manager's entry is spared, so actions keep running after everything else is
    // unscheduled.
    for (Update* u : m_updates) {
        if (!u->actionManager) u->dead = true;
    }
    for (Update* u : m_pendingUpdates) u->dead = true;
    if (!m_bInPass) purgeDead();
}

// Pending entries are paused as well, or one added earlier in this pass would start running after
// the merge. Entries not yet reached in the current pass are skipped in it.
void CCScheduler::pauseTarget(CCObject* target) {
    if (!target) return;
    for (Timer* t : m_timers) {
        if (t->target == target) t->paused = true;
    }
    for (Timer* t : m_pendingTimers) {
        if (t->target == target) t->paused = true;
    }
    for (Update* u : m_updates) {
        if (!u->actionManager && u->target == target) u->paused = true;
    }
    for (Update* u : m_pendingUpdates) {
        if (u->target == target) u->paused = true;
    }
}

void CCScheduler::resumeTarget(CCObject* target) {
    if (!target) return;
    for (Timer* t : m_timers) {
        if (t->target == target) t->paused = false;
    }
    for (Timer* t : m_pendingTimers) {
        if (t->target == target) t->paused = false;
    }
    for (Update* u : m_updates) {
        if (!u->actionManager && u->target == target) u->paused = false;
    }
    for (Update* u : m_pendingUpdates) {
        if (u->target == target) u->paused = false;
    }
}

// The first live entry found answers for the target; a target with no entries counts as not
// paused.
bool CCScheduler::isTargetPaused(CCObject* target) {
    for (Timer* t : m_timers) {
        if (!t->dead && t->target == target) return t->paused;
    }
    for (Update* u : m_updates) {
        if (!u->dead && !u->actionManager && u->target == target) return u->paused;
    }
    for (Timer* t : m_pendingTimers) {
        if (!t->dead && t->target == target) return t->paused;
    }
    for (Update* u : m_pendingUpdates) {
        if (!u->dead && u->target == target) return u->paused;
    }
    return false;
}

// Must not run during a pass, since it frees entries and shifts the lists. remove_if tests each
// element once, so deleting inside the predicate does not lead to a second look at a freed entry.
void CCScheduler::purgeDead() {
    auto deadTimer = [](Timer* t) {
        if (t->dead) {
            delete t;
            return true;
        }
        return false;
    };
    auto deadUpdate = [](Update* u) {
        if (u->dead) {
            delete u;
            return true;
        }
        return false;
    };
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), deadTimer), m_timers.end());
    m_pendingTimers.erase(std::remove_if(m_pendingTimers.begin(), m_pendingTimers.end(), deadTimer),
                          m_pendingTimers.end());
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), deadUpdate), m_updates.end());
    m_pendingUpdates.erase(std::remove_if(m_pendingUpdates.begin(), m_pendingUpdates.end(), deadUpdate),
                           m_pendingUpdates.end());
}

void CCScheduler::tick(ccTime dt) {
    // A callback that calls tick again would restart both walks in the middle of the outer one.
    if (m_bInPass) {
        CCLog("CCScheduler::tick: called from inside a pass; ignored");
        return;
    }
    // The scaled time goes to actions, updates and timers alike: at a time scale of 0.5, a dt of
    // 0.02 reaches them as 0.01.
    if (m_fTimeScale != 1.0f) dt *= m_fTimeScale;
    m_bInPass = true;

    // 1. Update targets, by priority. The list is not changed structurally during the pass
    //    (additions wait in m_pendingUpdates, removals only mark entries dead).
    for (size_t i = 0; i < m_updates.size(); ++i) {
        Update* u = m_updates[i];
        if (u->dead || u->paused) continue;
        if (u->actionManager) {
            if (CCActionManager* manager = CCActionManager::existingManager()) {
                // The update may purge the shared manager; this reference keeps it alive until the
                // call has returned.
                manager->retain();
                manager->update(dt);
                manager->release();
            }
            continue;
        }
        CCObject* target = u->target;
        // The update may drop the last other reference to its target. Held here, the target is not
        // destroyed while its own method is running.
        target->retain();
        target->update(dt);
        target->release();
    }

    // 2. Interval timers, in registration order.
    for (size_t i = 0; i < m_timers.size(); ++i) {
        Timer* t = m_timers[i];
        if (t->dead || t->paused) continue;
        t->elapsed += dt;
        // The epsilon lets a sum that rounding left just short of the interval count as due. With
        // an interval of 0.5 and ticks of 0.2, the sums 0.2 and 0.4 pass by and 0.6 fires.
        if (t->interval <= 0 || t->elapsed >= t->interval - kCCTimerEpsilon) {
            // The callback gets the time that really passed, and the excess is not carried over.
            // An interval of 0.1 with a tick of 0.35 makes one call with 0.35, not three.
            const ccTime elapsed = t->elapsed;
            t->elapsed = 0;
            CCObject* target = t->target;
            SEL_SCHEDULE selector = t->selector;
            target->retain();
            (target->*selector)(elapsed);
            target->release();
        }
    }

    // The order matters: lowering the flag comes before the purge, and the purge before the merge,
    // so entries both added and removed in this pass are freed without entering the main lists.
    m_bInPass = false;
    purgeDead();
    // Pending updates are inserted in the order they were requested, which preserves registration
    // order among equal priorities.
    for (Update* u : m_pendingUpdates) insertUpdate(u);
    m_pendingUpdates.clear();
    for (Timer* t : m_pendingTimers) m_timers.push_back(t);
    m_pendingTimers.clear();
}

static CCTimerInfo infoOf(const CCObject* target, SEL_SCHEDULE selector, ccTime interval, ccTime elapsed,
                          bool paused) {
    return CCTimerInfo{const_cast<CCObject*>(target), selector, interval, elapsed, paused};
}

std::vector<CCTimerInfo> CCScheduler::timersForTarget(const CCObject* target) const {
    std::vector<CCTimerInfo> out;
    for (Timer* t : m_timers) {
        if (!t->dead && t->target == target) out.push_back(infoOf(t->target, t->selector, t->interval, t->elapsed, t->paused));
    }
    for (Timer* t : m_pendingTimers) {
        if (!t->dead && t->target == target) out.push_back(infoOf(t->target, t->selector, t->interval, t->elapsed, t->paused));
    }
    return out;
}

std::vector<CCTimerInfo> CCScheduler::allTimers() const {
    std::vector<CCTimerInfo> out;
    for (Timer* t : m_timers) {
        if (!t->dead) out.push_back(infoOf(t->target, t->selector, t->interval, t->elapsed, t->paused));
    }
    for (Timer* t : m_pendingTimers) {
        if (!t->dead) out.push_back(infoOf(t->target, t->selector, t->interval, t->elapsed, t->paused));
    }
    return out;
}

// Includes the action manager's entry, which shows up with a null target, so readers must allow
// for that.
std::vector<CCUpdateInfo> CCScheduler::updateTargets() const {
    std::vector<CCUpdateInfo> out;
    for (Update* u : m_updates) {
        if (!u->dead) out.push_back(CCUpdateInfo{u->target, u->priority, u->paused});
    }
    for (Update* u : m_pendingUpdates) {
        if (!u->dead) out.push_back(CCUpdateInfo{u->target, u->priority, u->paused});
    }
    return out;
}

bool CCScheduler::isScheduled(SEL_SCHEDULE selector, const CCObject* target) const {
    return findTimer(selector, target) != nullptr;
}

bool CCScheduler::hasUpdate(const CCObject* target) const { return findUpdate(target) != nullptr; }

}  // namespace cocos2d
