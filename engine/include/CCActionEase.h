// Easing wrappers: the inner action runs with its progress t mapped through a curve that is 0 at
// t = 0 and exactly 1 at t = 1.
#pragma once

#include "CCActionInterval.h"

namespace cocos2d {

class CCActionEase : public CCActionInterval {
public:
    ~CCActionEase() override;
    static CCActionEase* actionWithAction(CCActionInterval* action);
    bool initWithAction(CCActionInterval* action);
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(ccTime t) override;
    // The curve; the plain wrapper is linear.
    virtual float ease(float t) { return t; }
    CCActionInterval* getInnerAction() { return m_pOther; }

protected:
    CCActionInterval* m_pOther = nullptr;
};

class CCEaseRateAction : public CCActionEase {
public:
    bool initWithAction(CCActionInterval* action, float rate);
    float getRate() { return m_fRate; }
    void setRate(float rate) { m_fRate = rate; }

protected:
    float m_fRate = 1;
};

// t < 0.5: 0.5 (2t)^rate; else 1 - 0.5 (2 (1 - t))^rate.
class CCEaseInOut : public CCEaseRateAction {
public:
    static CCEaseInOut* actionWithAction(CCActionInterval* action, float rate);
    float ease(float t) override;
};

// 1 - 2^(-10 t), exactly 1 at t = 1.
class CCEaseExponentialOut : public CCActionEase {
public:
    static CCEaseExponentialOut* actionWithAction(CCActionInterval* action);
    float ease(float t) override;
};

// 2^(10 (t - 1)), exactly 0 at t = 0.
class CCEaseExponentialIn : public CCActionEase {
public:
    static CCEaseExponentialIn* actionWithAction(CCActionInterval* action);
    float ease(float t) override;
};

}  // namespace cocos2d
