/*
 * Offers touches to targeted handlers one by one, lowest priority number first, then passes what
 * is left as a set to the standard handlers. A targeted handler that accepts a touch at its start
 * records it as claimed and gets its later phases; if it swallows, handlers further on do not see
 * the touch. Touches whose claimant was removed, or that began while dispatch was blocked, are
 * kept in m_orphans and are withheld from later phases. While m_nDispatchDepth is above 0,
 * additions wait and removals only mark handlers dead. Back at 0, applyPending settles the lists
 * and deliverCancels sends the queued cancels.
 */
#include "CCTouchDispatcher.h"

#include <algorithm>

#include "CCDirector.h"
#include "CCKeepAlive.h"
#include "CCLog.h"

namespace cocos2d {

static CCTouchDispatcher* s_sharedDispatcher = nullptr;

namespace {
bool contains(const std::vector<CCTouch*>& list, CCTouch* touch) {
    return std::find(list.begin(), list.end(), touch) != list.end();
}
}  // namespace

// Takes a dying delegate out of the dispatcher, which keeps plain pointers. It uses
// forgetDelegate, not removeDelegate, because a cancel must not be called on an object being
// destroyed.
CCTouchDelegate::~CCTouchDelegate() {
    if (CCTouchDispatcher* dispatcher = CCTouchDispatcher::existingDispatcher()) dispatcher->forgetDelegate(this);
}

CCTouchDispatcher* CCTouchDispatcher::sharedDispatcher() {
    if (!s_sharedDispatcher) s_sharedDispatcher = new CCTouchDispatcher();
    return s_sharedDispatcher;
}

CCTouchDispatcher* CCTouchDispatcher::existingDispatcher() { return s_sharedDispatcher; }

void CCTouchDispatcher::purgeSharedDispatcher() {
    CCTouchDispatcher* dispatcher = s_sharedDispatcher;
    s_sharedDispatcher = nullptr;
    delete dispatcher;
}

CCTouchDispatcher::CCTouchDispatcher() : m_bDispatchEvents(true), m_nDispatchDepth(0) {}

CCTouchDispatcher::~CCTouchDispatcher() {
    for (Handler* h : m_targeted) delete h;
    for (Handler* h : m_standard) delete h;
    for (Pending& p : m_pending) delete p.handler;
}

void CCTouchDispatcher::insertHandler(std::vector<Handler*>& list, Handler* handler) {
    // Before every handler of the same or a higher priority: the most recent registration of a
    // priority is served first.
    auto it = list.begin();
    for (; it != list.end(); ++it) {
        // With priorities -1, 0, 0, 3 a new 0 goes in front of the first 0. The scheduler settles
        // ties the other way round.
        if (!((*it)->priority < handler->priority)) break;
    }
    list.insert(it, handler);
}

void CCTouchDispatcher::addHandler(std::vector<Handler*>& list, CCTouchDelegate* delegate, int priority,
                                   bool swallows, bool targeted) {
    if (!delegate) {
        CCLog("CCTouchDispatcher: no delegate given; ignored");
        return;
    }
    // A delegate has one registration across both lists, so a second request is ignored, even with
    // another priority or kind.
    if (isRegistered(delegate)) return;
    // isRegistered does not look at waiting handlers, so they are checked here. Dead ones do not
    // count, which lets a delegate be removed and added again within one event.
    for (const Pending& p : m_pending) {
        if (!p.handler->dead && p.handler->delegate == delegate) return;
    }
    Handler* handler = new Handler{delegate, priority, swallows, false, {}};
    if (m_nDispatchDepth > 0) {
        m_pending.push_back(Pending{handler, targeted});
    } else {
        insertHandler(list, handler);
    }
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches) {
    addHandler(m_targeted, delegate, priority, swallowsTouches, true);
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* delegate, int priority) {
    addHandler(m_standard, delegate, priority, false, false);
}

// Touches the delegate had claimed are cancelled for it. Inside an event that waits for the end of
// dispatch; otherwise the lists are settled first and the cancels go out before this returns.
void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate) {
    if (!delegate) return;
    markDead(delegate, true);
    if (m_nDispatchDepth == 0) {
        applyPending();
        deliverCancels();
    }
}

void CCTouchDispatcher::forgetDelegate(CCTouchDelegate* delegate) {
    // The delegate is going away: nothing may be called on it any more.
    markDead(delegate, false);
    // An earlier removeDelegate may have queued cancels for this delegate, and delivering them
    // later would call a destroyed object.
    m_cancels.erase(std::remove_if(m_cancels.begin(), m_cancels.end(),
                                   [delegate](const Cancel& c) { return c.delegate == delegate; }),
                    m_cancels.end());
    if (m_nDispatchDepth == 0) applyPending();
}

void CCTouchDispatcher::markDead(CCTouchDelegate* delegate, bool cancelClaims) {
    auto mark = [&](Handler* h) {
        if (h->delegate != delegate || h->dead) return;
        h->dead = true;
        // Its touches end for it (a cancel) and go to nobody else.
        for (CCTouch* touch : h->claimed) {
            // Two handlers can claim the same touch when the first does not swallow it, so a touch
            // may already be listed.
            if (!contains(m_orphans, touch)) m_orphans.push_back(touch);
            if (cancelClaims) m_cancels.push_back(Cancel{delegate, touch});
        }
        h->claimed.clear();
    };
    for (Handler* h : m_targeted) mark(h);
    for (Handler* h : m_standard) mark(h);
    for (Pending& p : m_pending) mark(p.handler);
}

void CCTouchDispatcher::deliverCancels() {
    // A removal made inside ccTouchCancelled sees a raised depth and just queues its cancels; this
    // loop then picks them up, without recursion.
    while (!m_cancels.empty() && m_nDispatchDepth == 0) {
        // One at a time from the front: a call may remove or destroy delegates, which edits the list.
        const Cancel c = m_cancels.front();
        m_cancels.erase(m_cancels.begin());
        // A delegate whose destruction is under way (no references left) is not called.
        if (CCObject* object = dynamic_cast<CCObject*>(c.delegate)) {
            if (object->retainCount() == 0) continue;
        }
        // With the depth raised, changes to the handler lists made by the callback are deferred
        // until applyPending below.
        ++m_nDispatchDepth;
        CCEvent* event = new CCEvent();
        c.touch->retain();
        {
            // The inner block ends this guard while the depth is still raised. If the delegate is
            // destroyed at that point, its handler is merely marked and is freed afterwards.
            CCKeepAlive keep(c.delegate);
            c.delegate->ccTouchCancelled(c.touch, event);
        }
        c.touch->release();
        event->release();
        --m_nDispatchDepth;
        applyPending();
    }
}

// Clears the touch from the orphans, queued cancels and claims. These lists do not retain touches,
// so a stale entry could dangle or match a new touch at the same address.
void CCTouchDispatcher::forgetTouch(CCTouch* touch) {
    m_orphans.erase(std::remove(m_orphans.begin(), m_orphans.end(), touch), m_orphans.end());
    m_cancels.erase(std::remove_if(m_cancels.begin(), m_cancels.end(),
                                   [touch](const Cancel& c) { return c.touch == touch; }),
                    m_cancels.end());
    for (std::vector<Handler*>* list : {&m_targeted, &m_standard}) {
        for (Handler* h : *list) {
            auto it = std::find(h->claimed.begin(), h->claimed.end(), touch);
            if (it != h->claimed.end()) h->claimed.erase(it);
        }
    }
    for (Pending& p : m_pending) {
        auto it = std::find(p.handler->claimed.begin(), p.handler->claimed.end(), touch);
        if (it != p.handler->claimed.end()) p.handler->claimed.erase(it);
    }
}

// Unlike removeDelegate this sends no cancels and drops those already queued. Claimed touches
// become orphans, so handlers added afterwards do not receive the rest of them.
void CCTouchDispatcher::removeAllDelegates() {
    auto mark = [this](Handler* h) {
        for (CCTouch* touch : h->claimed) {
            if (!contains(m_orphans, touch)) m_orphans.push_back(touch);
        }
        h->claimed.clear();
        h->dead = true;
    };
    for (Handler* h : m_targeted) mark(h);
    for (Handler* h : m_standard) mark(h);
    for (Pending& p : m_pending) mark(p.handler);
    m_cancels.clear();
    if (m_nDispatchDepth == 0) applyPending();
}

void CCTouchDispatcher::setPriority(int priority, CCTouchDelegate* delegate) {
    for (std::vector<Handler*>* list : {&m_targeted, &m_standard}) {
        for (Handler* h : *list) {
            if (!h->dead && h->delegate == delegate) {
                // Re-registered at the new priority (as the newest of it), after the event.
                Handler* moved = new Handler{delegate, priority, h->swallows, false, h->claimed};
                // The claims went along with the copy, so touches in progress keep reaching the
                // delegate. The old entry is marked directly because markDead would orphan those
                // touches and queue cancels.
                h->dead = true;
                if (m_nDispatchDepth > 0) {
                    m_pending.push_back(Pending{moved, list == &m_targeted});
                } else {
                    // Frees the old handler, so h must not be used after this, and the loops must
                    // be left by the return below.
                    applyPending();
                    insertHandler(*list, moved);
                }
                return;
            }
        }
    }
}

// Requires a depth of 0: it deletes handlers and shifts the lists, which a running dispatch still
// indexes.
void CCTouchDispatcher::applyPending() {
    auto purge = [](std::vector<Handler*>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](Handler* h) {
                                      if (h->dead) {
                                          delete h;
                                          return true;
                                      }
                                      return false;
                                  }),
                   list.end());
    };
    purge(m_targeted);
    purge(m_standard);
    std::vector<Pending> pending;
    // The waiting handlers are moved out first, leaving m_pending empty for later additions. They
    // are inserted in request order, so the latest of a priority ends up in front.
    pending.swap(m_pending);
    for (Pending& p : pending) {
        if (p.handler->dead) {
            delete p.handler;
            continue;
        }
        insertHandler(p.targeted ? m_targeted : m_standard, p.handler);
    }
}

// A delegate added during an event does not count until the event is over.
bool CCTouchDispatcher::isRegistered(CCTouchDelegate* delegate) const {
    for (Handler* h : m_targeted) {
        if (!h->dead && h->delegate == delegate) return true;
    }
    for (Handler* h : m_standard) {
        if (!h->dead && h->delegate == delegate) return true;
    }
    return false;
}

std::vector<CCTouchRegistration> CCTouchDispatcher::registrations() const {
    std::vector<CCTouchRegistration> out;
    for (Handler* h : m_targeted) {
        if (!h->dead) out.push_back(CCTouchRegistration{h->delegate, h->priority, h->swallows, true});
    }
    for (Handler* h : m_standard) {
        if (!h->dead) out.push_back(CCTouchRegistration{h->delegate, h->priority, false, false});
    }
    return out;
}

bool CCTouchDispatcher::blockedByTransition() const {
    CCDirector* director = CCDirector::existingDirector();
    return director && director->isTransitionRunning();
}

void CCTouchDispatcher::touches(CCSet* touchSet, CCEvent* event, unsigned int index) {
    if (!touchSet || touchSet->count() == 0 || index >= ccTouchMax) return;
    // If a touch begins during a transition and the transition then ends, its moves do get to
    // dispatch, where the orphan entry made here keeps them from all handlers.
    if (!m_bDispatchEvents || blockedByTransition()) {
        // A touch that began unseen stays nobody's to its end.
        if (index == CCTOUCHBEGAN) {
            for (CCObject* object : *touchSet) {
                CCTouch* touch = static_cast<CCTouch*>(object);
                if (!contains(m_orphans, touch)) m_orphans.push_back(touch);
            }
        }
        return;
    }
    dispatch(touchSet, event, index);
}

// Goes straight to dispatch, past the tests in touches, so claimed touches can be closed even
// while events are switched off or a transition runs.
void CCTouchDispatcher::cancelTouches(CCSet* touchSet) {
    if (!touchSet || touchSet->count() == 0) return;
    CCEvent* event = new CCEvent();
    dispatch(touchSet, event, CCTOUCHCANCELLED);
    event->release();
}

void CCTouchDispatcher::dispatch(CCSet* touchSet, CCEvent* event, unsigned int index) {
    ++m_nDispatchDepth;
    // The touches still on offer; claimed-and-swallowed ones leave it, and so do touches whose
    // claimant went away (they belong to nobody now).
    CCSet* remaining = touchSet->copy();
    // A retained list in fixed order, so callbacks may release touches or change either set
    // without upsetting the loops.
    std::vector<CCTouch*> touches;
    for (CCObject* object : *touchSet) {
        CCTouch* touch = static_cast<CCTouch*>(object);
        touch->retain();
        touches.push_back(touch);
    }
    // Run again before the standard handlers, because a delegate removed by a targeted callback
    // orphans its touches midway through the event.
    auto dropOrphans = [&] {
        for (CCTouch* touch : touches) {
            if (contains(m_orphans, touch)) remaining->removeObject(touch);
        }
    };
    if (index != CCTOUCHBEGAN) dropOrphans();

    // 1. Targeted handlers. The list is only appended to (pending) or marked during the event.
    const size_t targetedCount = m_targeted.size();
    // One handler is offered all the remaining touches before the next handler sees any. The loop
    // ends early once everything has been swallowed.
    for (size_t i = 0; i < targetedCount && remaining->count() > 0; ++i) {
        for (CCTouch* touch : touches) {
            Handler* h = m_targeted[i];
            // Tested for each touch, since the delegate may remove itself while handling the first
            // one. The handler's memory stays valid, as it is freed only at depth 0.
            if (h->dead) break;
            if (!remaining->containsObject(touch)) continue;
            bool claimed = false;
            if (index == CCTOUCHBEGAN) {
                bool took;
                {
                    CCKeepAlive keep(h->delegate);
                    took = h->delegate->ccTouchBegan(touch, event);
                }
                if (took && !h->dead) {
                    if (!contains(h->claimed, touch)) h->claimed.push_back(touch);
                    claimed = true;
                }
                if (took && h->dead) claimed = true;  // removed while claiming: still takes it
            } else if (contains(h->claimed, touch)) {
                claimed = true;
                // The claim is dropped before the call. If the delegate removes itself inside
                // ccTouchEnded, no cancel is queued for a touch that has already ended.
                if (index == CCTOUCHENDED || index == CCTOUCHCANCELLED) {
                    h->claimed.erase(std::find(h->claimed.begin(), h->claimed.end(), touch));
                }
                CCKeepAlive keep(h->delegate);
                switch (index) {
                    case CCTOUCHMOVED: h->delegate->ccTouchMoved(touch, event); break;
                    case CCTOUCHENDED: h->delegate->ccTouchEnded(touch, event); break;
                    case CCTOUCHCANCELLED: h->delegate->ccTouchCancelled(touch, event); break;
                    default: break;
                }
            }
            // A claim without swallowing leaves the touch on offer. With two touches and one
            // swallowed here, the standard handlers receive a set of one.
            if (claimed && h->swallows) remaining->removeObject(touch);
        }
    }

    // 2. Standard handlers with the touches left.
    if (index != CCTOUCHBEGAN) dropOrphans();
    const size_t standardCount = m_standard.size();
    for (size_t i = 0; i < standardCount && remaining->count() > 0; ++i) {
        // Standard handlers claim nothing and share the same set object, so a change one of them
        // makes to it is seen by the next.
        Handler* h = m_standard[i];
        if (h->dead) continue;
        CCKeepAlive keep(h->delegate);
        switch (index) {
            case CCTOUCHBEGAN: h->delegate->ccTouchesBegan(remaining, event); break;
            case CCTOUCHMOVED: h->delegate->ccTouchesMoved(remaining, event); break;
            case CCTOUCHENDED: h->delegate->ccTouchesEnded(remaining, event); break;
            case CCTOUCHCANCELLED: h->delegate->ccTouchesCancelled(remaining, event); break;
            default: break;
        }
    }

    // The touch is over, so its orphan mark goes too; a touch object used again would otherwise be
    // ignored.
    if (index == CCTOUCHENDED || index == CCTOUCHCANCELLED) {
        for (CCTouch* touch : touches) m_orphans.erase(std::remove(m_orphans.begin(), m_orphans.end(), touch), m_orphans.end());
    }
    for (CCTouch* touch : touches) touch->release();
    remaining->release();
    --m_nDispatchDepth;
    // A dispatch started from inside a callback leaves this to the outermost one, whose loops
    // still index the lists. Settling comes first, so cancel callbacks meet up-to-date
    // registrations.
    if (m_nDispatchDepth == 0) {
        applyPending();
        deliverCancels();
    }
}

}  // namespace cocos2d
