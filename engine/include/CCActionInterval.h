// Actions that take time, and the two composites (sequence, repeat for ever).
//
// An interval action keeps its elapsed time: each step adds dt and applies
// t = elapsed / duration clamped to [0, 1]; the step that reaches the duration (within
// kCCActionEpsilon) applies t = 1 exactly; a zero duration applies t = 1 on the first step.
// Subclasses implement startWithTarget (calling the base) and update(t).
#pragma once

#include <vector>

#include "CCAction.h"
#include "CCGeometry.h"
#include "ccTypes.h"

namespace cocos2d {

class CCRGBAProtocol;

class CCActionInterval : public CCFiniteTimeAction {
public:
    CCActionInterval() : m_fElapsed(0), m_bFirstTick(true) {}
    bool initWithDuration(ccTime duration);
    ccTime getElapsed() { return m_fElapsed; }
    // Progress so far, 0..1.
    float getProgress();

    bool isDone() override;
    void step(ccTime dt) override;
    void startWithTarget(CCNode* target) override;

    static CCActionInterval* actionWithDuration(ccTime duration);

protected:
    ccTime m_fElapsed;
    bool m_bFirstTick;  // no step yet since startWithTarget
};

// Moves to a position; the start is read when the action starts.
class CCMoveTo : public CCActionInterval {
public:
    static CCMoveTo* actionWithDuration(ccTime duration, const CCPoint& position);
    bool initWithDuration(ccTime duration, const CCPoint& position);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

protected:
    CCPoint m_endPosition;
    CCPoint m_startPosition;
    CCPoint m_delta;
};

// Scales to a value (both axes, or each).
class CCScaleTo : public CCActionInterval {
public:
    static CCScaleTo* actionWithDuration(ccTime duration, float s);
    static CCScaleTo* actionWithDuration(ccTime duration, float sx, float sy);
    bool initWithDuration(ccTime duration, float s);
    bool initWithDuration(ccTime duration, float sx, float sy);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

protected:
    float m_fStartScaleX, m_fStartScaleY;
    float m_fEndScaleX, m_fEndScaleY;
};

// Turns to an angle (degrees, clockwise) the shortest way round. The final value is the angle
// asked for.
class CCRotateTo : public CCActionInterval {
public:
    static CCRotateTo* actionWithDuration(ccTime duration, float deltaAngle);
    bool initWithDuration(ccTime duration, float deltaAngle);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

protected:
    float m_fDstAngle;
    float m_fStartAngle;
    float m_fDiffAngle;
};

// Turns by an angle from where it starts.
class CCRotateBy : public CCActionInterval {
public:
    static CCRotateBy* actionWithDuration(ccTime duration, float deltaAngle);
    bool initWithDuration(ccTime duration, float deltaAngle);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

protected:
    float m_fAngle;
    float m_fStartAngle;
};

// Fades to an opacity through the target's CCRGBAProtocol (a target without it is left alone).
class CCFadeTo : public CCActionInterval {
public:
    static CCFadeTo* actionWithDuration(ccTime duration, GLubyte opacity);
    bool initWithDuration(ccTime duration, GLubyte opacity);
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;

protected:
    GLubyte m_toOpacity;
    GLubyte m_fromOpacity;
    CCRGBAProtocol* m_pRGBA;
};

// Waits.
class CCDelayTime : public CCActionInterval {
public:
    static CCDelayTime* actionWithDuration(ccTime duration);
    void update(ccTime t) override {}
};

// Runs actions one after another on their total elapsed time: time left over when one ends
// carries into the next, and each instant action fires exactly once when reached, also when one
// step passes several.
class CCSequence : public CCActionInterval {
public:
    ~CCSequence() override;
    // NULL-terminated list; null when the first is null.
    static CCFiniteTimeAction* actions(CCFiniteTimeAction* action1, ...);
    static CCFiniteTimeAction* actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
    static CCFiniteTimeAction* actionsWithVector(const std::vector<CCFiniteTimeAction*>& list);
    bool initWithActions(const std::vector<CCFiniteTimeAction*>& list);

    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(ccTime t) override;

    unsigned int getActionCount() const { return static_cast<unsigned int>(m_actions.size()); }

protected:
    std::vector<CCFiniteTimeAction*> m_actions;  // retained
    std::vector<ccTime> m_starts;
    size_t m_nCurrent = 0;
    bool m_bCurrentStarted = false;
};

// Repeats an interval action for ever; the overshoot of one cycle carries into the next.
class CCRepeatForever : public CCAction {
public:
    ~CCRepeatForever() override;
    static CCRepeatForever* actionWithAction(CCActionInterval* action);
    bool initWithAction(CCActionInterval* action);
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void step(ccTime dt) override;
    bool isDone() override { return false; }
    CCActionInterval* getInnerAction() { return m_pInnerAction; }

protected:
    CCActionInterval* m_pInnerAction = nullptr;
};

}  // namespace cocos2d
