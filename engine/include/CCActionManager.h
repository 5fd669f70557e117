// Runs the actions of every running node (in the running scene or not: the notification node's
// banners too). Stepped once per frame by the scheduler as a priority-0 update, before the
// game's updates and every interval timer.
//
// Targets are stepped in the order their first action was added, a target's actions in the order
// added. Each step holds a retain on the target and the action, so an action's callback may
// remove (and free) its own node; actions removed during the pass are not stepped again. An
// action added during the pass is first stepped in the next frame. Actions of a paused target (a
// node that is not running) wait. The manager retains its actions, not its targets; a node's
// destructor removes its actions.
#pragma once

#include <vector>

#include "CCObject.h"

namespace cocos2d {

class CCAction;
class CCNode;

class CCActionManager : public CCObject {
public:
    static CCActionManager* sharedManager();
    static CCActionManager* existingManager();
    static void purgeSharedManager();

    // Starts the action on the target at once (startWithTarget).
    void addAction(CCAction* action, CCNode* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(CCObject* target);
    // For a target being destroyed: its actions are dropped without stop() (which could call
    // into the half-destroyed node); their target is cleared.
    void purgeTarget(CCObject* target);
    void removeAction(CCAction* action);
    void removeActionByTag(int tag, CCObject* target);
    CCAction* getActionByTag(int tag, CCObject* target);
    unsigned int numberOfRunningActionsInTarget(CCObject* target);
    // The target's live actions in the order added (tests).
    std::vector<CCAction*> actionsForTarget(CCObject* target);

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);

    void update(ccTime dt) override;

private:
    CCActionManager();
    ~CCActionManager() override;

    struct Element {
        CCObject* target;
        bool paused;
        bool dead;
        struct Slot {
            CCAction* action;  // retained; null once removed
            unsigned long addedInPass;
        };
        std::vector<Slot> actions;
    };
    Element* findElement(const CCObject* target) const;
    void compact();

    std::vector<Element*> m_elements;
    bool m_bInPass;
    unsigned long m_nPass;
};

}  // namespace cocos2d
