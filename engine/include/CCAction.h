// Actions: objects that change a node over time, run by the action manager (CCNode::runAction).
//
// Protocol (also for actions written outside the engine core, e.g. an animation):
//   startWithTarget(node)  the action begins on the node (reads its start values);
//   step(dt)               called once per frame by the runner;
//   update(t)              applies progress t in [0, 1]; t = 1 applies the exact end value;
//   isDone()               true once the last step applied t = 1;
//   stop()                 the action ends (also when it is removed early); clears the target.
// A runner (manager, sequence, repeat) checks getTarget() after each call: null means the
// action was stopped from inside the call (its node was cleaned up) and nothing more may happen.
#pragma once

#include "CCObject.h"

namespace cocos2d {

class CCNode;

enum {
    kCCActionTagInvalid = -1,
};

// Completion slack: 48 steps of 1/60 s sum to just under 0.8 s in single precision.
const float kCCActionEpsilon = 1e-4f;

class CCAction : public CCObject {
public:
    CCAction();
    virtual ~CCAction();

    virtual bool isDone();
    virtual void startWithTarget(CCNode* target);
    virtual void stop();
    virtual void step(ccTime dt);
    void update(ccTime time) override;

    CCNode* getTarget() { return m_pTarget; }
    void setTarget(CCNode* target) { m_pTarget = target; }
    CCNode* getOriginalTarget() { return m_pOriginalTarget; }
    void setOriginalTarget(CCNode* target) { m_pOriginalTarget = target; }
    int getTag() { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    CCNode* m_pOriginalTarget;
    CCNode* m_pTarget;
    int m_nTag;
};

// An action with a known duration (instant actions have 0).
class CCFiniteTimeAction : public CCAction {
public:
    CCFiniteTimeAction() : m_fDuration(0) {}
    ccTime getDuration() { return m_fDuration; }
    void setDuration(ccTime duration) { m_fDuration = duration; }

protected:
    ccTime m_fDuration;
};

}  // namespace cocos2d
