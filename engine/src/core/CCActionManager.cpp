/*
 * Keeps the running actions grouped by target node and steps them once per update(). Each target
 * has one element holding a list of slots, and the manager retains the actions but not the
 * targets. During a pass nothing is erased: removal empties slots or marks elements dead, and
 * compact() frees them once the pass is over. This lets an action add or remove actions, its own
 * included, while it is being stepped.
 */
#include "CCActionManager.h"

#include <algorithm>

#include "CCAction.h"
#include "CCLog.h"
#include "CCNode.h"

namespace cocos2d {

static CCActionManager* s_sharedManager = nullptr;

CCActionManager* CCActionManager::sharedManager() {
    if (!s_sharedManager) s_sharedManager = new CCActionManager();
    return s_sharedManager;
}

// Unlike sharedManager(), this never creates the manager, so the result may be null.
CCActionManager* CCActionManager::existingManager() { return s_sharedManager; }

void CCActionManager::purgeSharedManager() {
    CCActionManager* manager = s_sharedManager;
    if (!manager) return;
    // Actions are stopped while the shared pointer is still set, so code reached from stop() finds
    // this manager rather than creating a second one.
    manager->removeAllActions();
    s_sharedManager = nullptr;
    manager->release();
}

CCActionManager::CCActionManager() : m_bInPass(false), m_nPass(0) {}

CCActionManager::~CCActionManager() {
    for (Element* e : m_elements) {
        for (auto& slot : e->actions) {
            // Remaining actions are only released here, without stop(); purgeSharedManager() stops
            // them beforehand.
            if (slot.action) slot.action->release();
        }
        delete e;
    }
    if (s_sharedManager == this) s_sharedManager = nullptr;
}

CCActionManager::Element* CCActionManager::findElement(const CCObject* target) const {
    for (Element* e : m_elements) {
        // Dead elements are skipped because they may linger until the end of a pass. A target
        // whose actions were just removed can thus get a new element in the same pass.
        if (!e->dead && e->target == target) return e;
    }
    return nullptr;
}

void CCActionManager::addAction(CCAction* action, CCNode* target, bool paused) {
    if (!action || !target) {
        CCLog("CCActionManager::addAction: no action or target; ignored");
        return;
    }
    Element* element = findElement(target);
    if (!element) {
        // The paused argument counts only when the element is created; a target already known
        // keeps its current state. The target pointer is not retained, so a node's actions must be
        // removed before the node is destroyed.
        element = new Element{target, paused, false, {}};
        m_elements.push_back(element);
    }
    for (auto& slot : element->actions) {
        if (slot.action == action) {
            CCLog("CCActionManager::addAction: the action already runs on this node; ignored");
            return;
        }
    }
    action->retain();
    // An action added during pass 7 is marked 7, so update() skips it in that pass and first steps
    // it in pass 8. Outside a pass the mark is 0, which does not match because update() increments
    // the counter from 0 before stepping.
    element->actions.push_back(Element::Slot{action, m_bInPass ? m_nPass : 0});
    action->startWithTarget(target);
}

// Detaches an action from its slot: stops it when it still runs and releases it.
static void dropSlot(CCAction*& slotAction) {
    CCAction* action = slotAction;
    // Emptied before stop(), so that a removal triggered from inside stop() can't find the action
    // again and release it twice. The slot reference is not used after this, so the vector may
    // grow meanwhile.
    slotAction = nullptr;
    if (action->getTarget()) action->stop();
    action->release();
}

void CCActionManager::removeAllActions() {
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* e = m_elements[i];
        if (e->dead) continue;
        // Marked dead before the actions are stopped, so an action added from stop() goes to a new
        // element. The loop rereads the size on each turn and would clear that one too.
        e->dead = true;
        for (size_t j = 0; j < e->actions.size(); ++j) {
            if (e->actions[j].action) dropSlot(e->actions[j].action);
        }
    }
    if (!m_bInPass) compact();
}

void CCActionManager::removeAllActionsFromTarget(CCObject* target) {
    if (!target) return;
    Element* element = findElement(target);
    if (!element) return;
    element->dead = true;
    // Stopping may call back (never into the engine in practice); walk by index.
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i].action) dropSlot(element->actions[i].action);
    }
    if (!m_bInPass) compact();
}

// Detaches the actions without calling stop(), unlike removeAllActionsFromTarget(): each one
// merely loses its target pointer and the manager's reference.
void CCActionManager::purgeTarget(CCObject* target) {
    if (!target) return;
    Element* element = findElement(target);
    if (!element) return;
    element->dead = true;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        CCAction* action = element->actions[i].action;
        if (!action) continue;
        element->actions[i].action = nullptr;
        action->setTarget(nullptr);
        action->release();
    }
    if (!m_bInPass) compact();
}

void CCActionManager::removeAction(CCAction* action) {
    if (!action) return;
    for (Element* e : m_elements) {
        if (e->dead) continue;
        for (auto& slot : e->actions) {
            if (slot.action == action) {
                dropSlot(slot.action);
                if (!m_bInPass) compact();
                return;
            }
        }
    }
}

void CCActionManager::removeActionByTag(int tag, CCObject* target) {
    Element* element = findElement(target);
    if (!element) return;
    for (auto& slot : element->actions) {
        if (slot.action && slot.action->getTag() == tag) {
            dropSlot(slot.action);
            break;
        }
    }
    if (!m_bInPass) compact();
}

CCAction* CCActionManager::getActionByTag(int tag, CCObject* target) {
    Element* element = findElement(target);
    if (!element) return nullptr;
    for (auto& slot : element->actions) {
        if (slot.action && slot.action->getTag() == tag) return slot.action;
    }
    return nullptr;
}

// Counts only filled slots, since slots emptied during a pass stay in the list until compact().
unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* target) {
    Element* element = findElement(target);
    if (!element) return 0;
    unsigned int n = 0;
    for (auto& slot : element->actions) {
        if (slot.action) ++n;
    }
    return n;
}

// The returned pointers are not retained; a caller that may remove actions while using the list
// must retain them itself.
std::vector<CCAction*> CCActionManager::actionsForTarget(CCObject* target) {
    std::vector<CCAction*> out;
    Element* element = findElement(target);
    if (!element) return out;
    for (auto& slot : element->actions) {
        if (slot.action) out.push_back(slot.action);
    }
    return out;
}

void CCActionManager::pauseTarget(CCObject* target) {
    if (Element* element = findElement(target)) element->paused = true;
}

void CCActionManager::resumeTarget(CCObject* target) {
    if (Element* element = findElement(target)) element->paused = false;
}

bool CCActionManager::isTargetPaused(CCObject* target) {
    Element* element = findElement(target);
    return element ? element->paused : false;
}

// Erases empty slots, then deletes elements that are dead or have none left. It must not run
// during a pass, because update() holds an Element pointer and indexes across calls into actions.
void CCActionManager::compact() {
    for (Element* e : m_elements) {
        e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(),
                                        [](const Element::Slot& s) { return s.action == nullptr; }),
                         e->actions.end());
        if (e->actions.empty()) e->dead = true;
    }
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                    [](Element* e) {
                                        // Deleting inside the predicate works because remove_if
                                        // applies it exactly once to each element.
                                        if (e->dead) {
                                            delete e;
                                            return true;
                                        }
                                        return false;
                                    }),
                     m_elements.end());
}

void CCActionManager::update(ccTime dt) {
    // A nested call from within an action is ignored; it would otherwise step actions twice and
    // compact the lists under the outer loop.
    if (m_bInPass) return;
    m_bInPass = true;
    ++m_nPass;
    // Elements and slots are only appended or nulled during the pass; walk by index.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* e = m_elements[i];
        if (e->dead || e->paused) continue;
        CCObject* target = e->target;
        // Keeps the target alive while its actions run, even if one of them drops the last other
        // reference.
        target->retain();
        for (size_t j = 0; j < e->actions.size(); ++j) {
            // Checked again before every slot, because the previous step may have paused the
            // target or removed its actions.
            if (e->dead || e->paused) break;
            CCAction* action = e->actions[j].action;
            if (!action || e->actions[j].addedInPass == m_nPass) continue;
            // The step may remove this very action and release the manager's reference; this extra
            // one keeps it valid until isDone() has been asked.
            action->retain();
            action->step(dt);
            // The step may have removed the action (or everything of the target).
            if (!e->dead && j < e->actions.size() && e->actions[j].action == action && action->isDone()) {
                dropSlot(e->actions[j].action);
            }
            action->release();
        }
        target->release();  // may destroy the target, which removes its element
    }
    m_bInPass = false;
    compact();
}

}  // namespace cocos2d
