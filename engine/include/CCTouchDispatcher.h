// Touch dispatch.
//
//  1. Targeted delegates first, in ascending priority (the lower number first; compared with <,
//     so any int works, -2147483647 and INT_MAX included); among equal priorities the most
//     recently registered first.
//  2. A ccTouchBegan that returns true binds that touch to the delegate for its moved, ended and
//     cancelled; when the delegate swallows, no later delegate (targeted or standard) sees it.
//     A touch nobody claims goes on down.
//  3. Standard delegates then get the set of touches left (in the same priority order), and
//     nothing when it is empty.
//  4. Registrations and removals made during a dispatch take effect after the current event; a
//     removed delegate gets nothing more, also not later in the same event, except a cancel for
//     each touch it had claimed (after the event, or at once outside one); those touches then go
//     to nobody else until they end. A delegate being destroyed is never called.
//  5. Nothing is dispatched while a scene transition runs (or is about to start); the view cancels
//     the touches in progress when one starts, and a touch that begins meanwhile goes to nobody.
// The dispatcher does not own its delegates; a delegate that is a CCObject is retained while it
// is called.
#pragma once

#include <vector>

#include "CCSet.h"
#include "CCTouch.h"
#include "CCTouchDelegateProtocol.h"

namespace cocos2d {

enum {
    CCTOUCHBEGAN = 0,
    CCTOUCHMOVED = 1,
    CCTOUCHENDED = 2,
    CCTOUCHCANCELLED = 3,
    ccTouchMax = 4,
};

// One registration as the tests see it, in dispatch order.
struct CCTouchRegistration {
    CCTouchDelegate* delegate;
    int priority;
    bool swallows;
    bool targeted;
};

class CCTouchDispatcher {
public:
    static CCTouchDispatcher* sharedDispatcher();
    // The dispatcher when it exists, never creating it (destructors).
    static CCTouchDispatcher* existingDispatcher();
    static void purgeSharedDispatcher();

    // A delegate already registered (or waiting to be) is not added twice.
    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(CCTouchDelegate* delegate, int priority);
    void removeDelegate(CCTouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, CCTouchDelegate* delegate);

    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool dispatch) { m_bDispatchEvents = dispatch; }

    // Entry points (the view calls these). `index` is CCTOUCHBEGAN ... CCTOUCHCANCELLED.
    void touches(CCSet* touches, CCEvent* event, unsigned int index);
    void touchesBegan(CCSet* touches, CCEvent* event) { this->touches(touches, event, CCTOUCHBEGAN); }
    void touchesMoved(CCSet* touches, CCEvent* event) { this->touches(touches, event, CCTOUCHMOVED); }
    void touchesEnded(CCSet* touches, CCEvent* event) { this->touches(touches, event, CCTOUCHENDED); }
    void touchesCancelled(CCSet* touches, CCEvent* event) { this->touches(touches, event, CCTOUCHCANCELLED); }

    // Registrations in dispatch order (targeted first), pending ones not included.
    std::vector<CCTouchRegistration> registrations() const;
    bool isRegistered(CCTouchDelegate* delegate) const;
    bool isDispatching() const { return m_nDispatchDepth > 0; }

    // Cancels these touches now, also while a transition blocks dispatch (the view cancels the
    // touches in progress when a fade starts).
    void cancelTouches(CCSet* touches);

    // Called by ~CCTouchDelegate: drops the delegate without calling it again.
    void forgetDelegate(CCTouchDelegate* delegate);
    // The view calls this when a touch object ends (claims on it are dropped).
    void forgetTouch(CCTouch* touch);

private:
    CCTouchDispatcher();
    ~CCTouchDispatcher();

    struct Handler {
        CCTouchDelegate* delegate;
        int priority;
        bool swallows;
        bool dead;
        std::vector<CCTouch*> claimed;  // targeted: touches it claimed (not retained)
    };
    void addHandler(std::vector<Handler*>& list, CCTouchDelegate* delegate, int priority,
                    bool swallows, bool targeted);
    void insertHandler(std::vector<Handler*>& list, Handler* handler);
    void applyPending();
    bool blockedByTransition() const;
    void dispatch(CCSet* touches, CCEvent* event, unsigned int index);
    void markDead(CCTouchDelegate* delegate, bool cancelClaims);
    void deliverCancels();

    std::vector<Handler*> m_targeted;
    std::vector<Handler*> m_standard;
    struct Pending {
        Handler* handler;
        bool targeted;
    };
    std::vector<Pending> m_pending;
    // Touches that go to nobody until they end: their claimant was removed, or they began while
    // dispatch was blocked.
    std::vector<CCTouch*> m_orphans;
    // Cancels owed to removed delegates for the touches they had claimed (delivered after the
    // current event, or at once outside one).
    struct Cancel {
        CCTouchDelegate* delegate;
        CCTouch* touch;
    };
    std::vector<Cancel> m_cancels;
    bool m_bDispatchEvents;
    int m_nDispatchDepth;
};

}  // namespace cocos2d
