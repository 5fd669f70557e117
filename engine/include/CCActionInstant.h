// Instant actions: they apply at once (the call-func family calls back).
// A call-func does not own its selector target; the target is retained during the call. The call
// may remove the action's own node with cleanup, which stops the sequence calling it.
#pragma once

#include "CCAction.h"

namespace cocos2d {

class CCActionInstant : public CCFiniteTimeAction {
public:
    CCActionInstant() : m_bDone(false) {}
    bool isDone() override { return m_bDone; }
    void step(ccTime dt) override;
    void startWithTarget(CCNode* target) override;

protected:
    bool m_bDone;
};

class CCCallFunc : public CCActionInstant {
public:
    static CCCallFunc* actionWithTarget(CCObject* selectorTarget, SEL_CallFunc selector);
    bool initWithTarget(CCObject* selectorTarget);
    void update(ccTime t) override;
    virtual void execute();
    CCObject* getTargetCallback() { return m_pSelectorTarget; }

protected:
    CCObject* m_pSelectorTarget = nullptr;
    SEL_CallFunc m_pCallFunc = nullptr;
};

// Calls back with the action's node.
class CCCallFuncN : public CCCallFunc {
public:
    static CCCallFuncN* actionWithTarget(CCObject* selectorTarget, SEL_CallFuncN selector);
    void execute() override;

protected:
    SEL_CallFuncN m_pCallFuncN = nullptr;
};

// Calls back with the action's node and a pointer of the caller's.
class CCCallFuncND : public CCCallFuncN {
public:
    static CCCallFuncND* actionWithTarget(CCObject* selectorTarget, SEL_CallFuncND selector, void* data);
    void execute() override;

protected:
    SEL_CallFuncND m_pCallFuncND = nullptr;
    void* m_pData = nullptr;
};

}  // namespace cocos2d
