/*
 * Implements the actions that change a node over time, call functions or combine other actions. A
 * timed action's step() adds up seconds, turns them into progress from 0 to 1 and passes that to
 * update(), which computes the node's value from what startWithTarget() captured. Sequences and
 * easings drive their children through startWithTarget(), update() and stop(), without the child's
 * step(), whereas CCRepeatForever does step its child. startWithTarget() must therefore come
 * before any update, and the wrappers retain the actions they hold.
 */
#include <cmath>
#include <cstdarg>

#include "CCAction.h"
#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCLog.h"
#include "CCNode.h"
#include "CCProtocols.h"

namespace cocos2d {

// Shared ending of the factories: a failed init deletes the object and yields null, otherwise the
// object is autoreleased. A caller that wants to keep the result must retain it.
template <typename T>
static T* finish(T* action, bool ok) {
    if (!ok) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

// ---- CCAction

CCAction::CCAction() : m_pOriginalTarget(nullptr), m_pTarget(nullptr), m_nTag(kCCActionTagInvalid) {}
CCAction::~CCAction() {}

// By default an action is done at once, so the manager drops it after one step unless a subclass
// overrides this.
bool CCAction::isDone() { return true; }

void CCAction::startWithTarget(CCNode* target) {
    m_pOriginalTarget = m_pTarget = target;
}

// Clears only the current target; m_pOriginalTarget keeps its value. A null m_pTarget is what the
// update methods and wrappers take as the sign of a stopped action.
void CCAction::stop() { m_pTarget = nullptr; }
void CCAction::step(ccTime dt) {}
void CCAction::update(ccTime time) {}

// ---- CCActionInterval

bool CCActionInterval::initWithDuration(ccTime duration) {
    // Negative durations, and NaN, become 0.
    m_fDuration = duration > 0 ? duration : 0;
    m_fElapsed = 0;
    m_bFirstTick = true;
    return true;
}

CCActionInterval* CCActionInterval::actionWithDuration(ccTime duration) {
    CCActionInterval* a = new CCActionInterval();
    return finish(a, a->initWithDuration(duration));
}

float CCActionInterval::getProgress() {
    // A zero duration can't be divided by, so progress jumps from 0 before the first step to 1
    // after it.
    if (m_fDuration <= 0) return m_bFirstTick ? 0.0f : 1.0f;
    // Within the tolerance of the end, progress is exactly 1, so rounding in the summed time can't
    // leave the action just short of its end value. Otherwise 0.5 s of a 2 s action gives 0.25.
    if (m_fElapsed >= m_fDuration - kCCActionEpsilon) return 1.0f;
    float t = m_fElapsed / m_fDuration;
    return t < 0 ? 0 : t;
}

bool CCActionInterval::isDone() {
    // Not done until stepped once, so even an action of zero duration gets to apply its end value.
    if (m_bFirstTick) return false;
    return m_fDuration <= 0 || m_fElapsed >= m_fDuration - kCCActionEpsilon;
}

void CCActionInterval::step(ccTime dt) {
    // Cleared before getProgress(), which would otherwise return 0 for a zero duration and skip
    // the end value.
    m_bFirstTick = false;
    m_fElapsed += dt;
    update(getProgress());
}

void CCActionInterval::startWithTarget(CCNode* target) {
    CCFiniteTimeAction::startWithTarget(target);
    // Resetting the time here allows the same action to be run again, as CCRepeatForever does on
    // every cycle.
    m_fElapsed = 0;
    m_bFirstTick = true;
}

// ---- CCMoveTo

CCMoveTo* CCMoveTo::actionWithDuration(ccTime duration, const CCPoint& position) {
    CCMoveTo* a = new CCMoveTo();
    return finish(a, a->initWithDuration(duration, position));
}

bool CCMoveTo::initWithDuration(ccTime duration, const CCPoint& position) {
    CCActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

void CCMoveTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // The start is read when the action begins, not when it is created, so in a sequence it
    // includes the moves made by earlier actions. From x 10 to x 30 the delta is 20, and t 0.25
    // gives x 15.
    m_startPosition = target->getPosition();
    m_delta = m_endPosition - m_startPosition;
}

void CCMoveTo::update(ccTime t) {
    if (!m_pTarget) return;
    if (t >= 1) {
        // Sets the stored end position directly, so no rounding error from start plus delta
        // remains.
        m_pTarget->setPosition(m_endPosition);
    } else {
        m_pTarget->setPosition(CCPoint(m_startPosition.x + m_delta.x * t, m_startPosition.y + m_delta.y * t));
    }
}

// ---- CCScaleTo

CCScaleTo* CCScaleTo::actionWithDuration(ccTime duration, float s) {
    CCScaleTo* a = new CCScaleTo();
    return finish(a, a->initWithDuration(duration, s));
}

CCScaleTo* CCScaleTo::actionWithDuration(ccTime duration, float sx, float sy) {
    CCScaleTo* a = new CCScaleTo();
    return finish(a, a->initWithDuration(duration, sx, sy));
}

bool CCScaleTo::initWithDuration(ccTime duration, float s) { return initWithDuration(duration, s, s); }

bool CCScaleTo::initWithDuration(ccTime duration, float sx, float sy) {
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = sx;
    m_fEndScaleY = sy;
    m_fStartScaleX = m_fStartScaleY = 1;
    return true;
}

void CCScaleTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_fStartScaleX = target->getScaleX();
    m_fStartScaleY = target->getScaleY();
}

void CCScaleTo::update(ccTime t) {
    if (!m_pTarget) return;
    if (t >= 1) {
        m_pTarget->setScaleX(m_fEndScaleX);
        m_pTarget->setScaleY(m_fEndScaleY);
    } else {
        m_pTarget->setScaleX(m_fStartScaleX + (m_fEndScaleX - m_fStartScaleX) * t);
        m_pTarget->setScaleY(m_fStartScaleY + (m_fEndScaleY - m_fStartScaleY) * t);
    }
}

// ---- CCRotateTo

CCRotateTo* CCRotateTo::actionWithDuration(ccTime duration, float angle) {
    CCRotateTo* a = new CCRotateTo();
    return finish(a, a->initWithDuration(duration, angle));
}

bool CCRotateTo::initWithDuration(ccTime duration, float angle) {
    CCActionInterval::initWithDuration(duration);
    m_fDstAngle = angle;
    m_fStartAngle = m_fDiffAngle = 0;
    return true;
}

void CCRotateTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_fStartAngle = target->getRotation();
    // Takes the shorter way round. From 10 to 350 the difference is 340, which becomes -20, so the
    // node turns back through 0. The remainder lies strictly between -360 and 360, so one
    // correction is enough to bring it into -180..180.
    float diff = std::fmod(m_fDstAngle - m_fStartAngle, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    m_fDiffAngle = diff;
}

void CCRotateTo::update(ccTime t) {
    if (!m_pTarget) return;
    if (t >= 1) {
        // Ends on the angle as requested: in the 10 to 350 example the interpolation approaches
        // -10, the same direction, but the node is left at 350.
        m_pTarget->setRotation(m_fDstAngle);
    } else {
        m_pTarget->setRotation(m_fStartAngle + m_fDiffAngle * t);
    }
}

// ---- CCRotateBy

CCRotateBy* CCRotateBy::actionWithDuration(ccTime duration, float angle) {
    CCRotateBy* a = new CCRotateBy();
    return finish(a, a->initWithDuration(duration, angle));
}

bool CCRotateBy::initWithDuration(ccTime duration, float angle) {
    CCActionInterval::initWithDuration(duration);
    m_fAngle = angle;
    m_fStartAngle = 0;
    return true;
}

void CCRotateBy::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_fStartAngle = target->getRotation();
}

void CCRotateBy::update(ccTime t) {
    if (!m_pTarget) return;
    // The angle is not reduced to one turn, so 720 makes two full turns. Progress above 1 is held
    // at 1.
    m_pTarget->setRotation(m_fStartAngle + m_fAngle * (t >= 1 ? 1.0f : t));
}

// ---- CCFadeTo

CCFadeTo* CCFadeTo::actionWithDuration(ccTime duration, GLubyte opacity) {
    CCFadeTo* a = new CCFadeTo();
    return finish(a, a->initWithDuration(duration, opacity));
}

bool CCFadeTo::initWithDuration(ccTime duration, GLubyte opacity) {
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    m_fromOpacity = 255;
    m_pRGBA = nullptr;
    return true;
}

void CCFadeTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Opacity belongs to a separate protocol that not every node implements. Without it the
    // pointer is null and the action still runs for its full duration, changing nothing.
    m_pRGBA = dynamic_cast<CCRGBAProtocol*>(target);
    if (m_pRGBA) {
        m_fromOpacity = m_pRGBA->getOpacity();
    } else {
        CCLog("CCFadeTo: the node has no opacity; nothing fades");
    }
}

void CCFadeTo::update(ccTime t) {
    if (!m_pTarget || !m_pRGBA) return;
    if (t >= 1) {
        m_pRGBA->setOpacity(m_toOpacity);
    } else {
        // Computed in float so that a fade to a lower opacity gets a negative difference: from 255
        // to 0 at t 0.25 gives 191.25, stored as 191. The limits below matter because converting a
        // float outside the byte's range is undefined.
        float value = m_fromOpacity + (static_cast<float>(m_toOpacity) - m_fromOpacity) * t;
        if (value < 0) value = 0;
        if (value > 255) value = 255;
        m_pRGBA->setOpacity(static_cast<GLubyte>(value));
    }
}

// ---- CCDelayTime

CCDelayTime* CCDelayTime::actionWithDuration(ccTime duration) {
    CCDelayTime* a = new CCDelayTime();
    return finish(a, a->initWithDuration(duration));
}

// ---- CCSequence

CCSequence::~CCSequence() {
    for (CCFiniteTimeAction* a : m_actions) a->release();
}

// Collects the arguments up to the first null pointer. The list must end with one, or va_arg reads
// past the arguments that were passed.
CCFiniteTimeAction* CCSequence::actions(CCFiniteTimeAction* action1, ...) {
    if (!action1) {
        CCLog("CCSequence::actions: no first action; no sequence");
        return nullptr;
    }
    std::vector<CCFiniteTimeAction*> list{action1};
    va_list args;
    va_start(args, action1);
    for (;;) {
        CCFiniteTimeAction* next = va_arg(args, CCFiniteTimeAction*);
        if (!next) break;
        list.push_back(next);
    }
    va_end(args);
    return actionsWithVector(list);
}

CCFiniteTimeAction* CCSequence::actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
    std::vector<CCFiniteTimeAction*> list;
    if (one) list.push_back(one);
    if (two) list.push_back(two);
    // Null arguments were left out above; if both were null the list is empty and the result is
    // null.
    return actionsWithVector(list);
}

CCFiniteTimeAction* CCSequence::actionsWithVector(const std::vector<CCFiniteTimeAction*>& list) {
    CCSequence* s = new CCSequence();
    return finish(s, s->initWithActions(list));
}

// Retains each child and notes when it starts, measured from the beginning of the sequence.
// Durations 1, 0 and 2 give starts 0, 1 and 1 and a total of 3. Null entries are skipped, and a
// list with no actions fails.
bool CCSequence::initWithActions(const std::vector<CCFiniteTimeAction*>& list) {
    ccTime total = 0;
    for (CCFiniteTimeAction* a : list) {
        if (!a) continue;
        a->retain();
        m_actions.push_back(a);
        m_starts.push_back(total);
        total += a->getDuration();
    }
    if (m_actions.empty()) {
        CCLog("CCSequence: no actions");
        return false;
    }
    CCActionInterval::initWithDuration(total);
    return true;
}

void CCSequence::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_nCurrent = 0;
    m_bCurrentStarted = false;
}

void CCSequence::stop() {
    // Only the current child can be running: earlier ones were stopped when they finished and
    // later ones have not started.
    if (m_bCurrentStarted && m_nCurrent < m_actions.size()) {
        CCFiniteTimeAction* current = m_actions[m_nCurrent];
        if (current->getTarget()) current->stop();
    }
    m_bCurrentStarted = false;
    CCActionInterval::stop();
}

// Turns progress back into seconds and carries on from the current child, finishing as many as the
// time covers. With durations 1 and 2, t 0.5 means 1.5 s: the first child gets update(1) and is
// stopped, then the second starts and gets 0.25. A long frame therefore skips no child.
void CCSequence::update(ccTime t) {
    const bool final = t >= 1;
    const ccTime now = final ? m_fDuration : t * m_fDuration;
    while (m_pTarget && m_nCurrent < m_actions.size()) {
        CCFiniteTimeAction* action = m_actions[m_nCurrent];
        const ccTime start = m_starts[m_nCurrent];
        const ccTime duration = action->getDuration();
        if (!final && now < start - kCCActionEpsilon) break;
        // Each child starts only when its turn comes, after the ones before it have applied their
        // end values, since it reads its start values from the node.
        if (!m_bCurrentStarted) {
            m_bCurrentStarted = true;
            action->startWithTarget(m_pTarget);
        }
        // On the final update every remaining child is run to its end in order, whatever rounding
        // did to the start times.
        if (final || duration <= 0 || now >= start + duration - kCCActionEpsilon) {
            // The update may run a callback that stops this sequence and releases its children, so
            // the child is held until the checks below are done.
            action->retain();
            action->update(1);
            if (!m_pTarget) {  // the call stopped this sequence (its node was cleaned up)
                action->release();
                return;
            }
            if (action->getTarget()) action->stop();
            action->release();
            ++m_nCurrent;
            m_bCurrentStarted = false;
            continue;
        }
        // Duration is above 0 here, because children of zero duration were completed in the branch
        // above.
        action->update((now - start) / duration);
        break;
    }
}

// ---- CCRepeatForever

CCRepeatForever::~CCRepeatForever() { CC_SAFE_RELEASE(m_pInnerAction); }

CCRepeatForever* CCRepeatForever::actionWithAction(CCActionInterval* action) {
    CCRepeatForever* a = new CCRepeatForever();
    return finish(a, a->initWithAction(action));
}

bool CCRepeatForever::initWithAction(CCActionInterval* action) {
    if (!action) {
        CCLog("CCRepeatForever: no action");
        return false;
    }
    action->retain();
    m_pInnerAction = action;
    return true;
}

void CCRepeatForever::startWithTarget(CCNode* target) {
    CCAction::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeatForever::stop() {
    // The inner action may already have been stopped, so its target is checked first.
    if (m_pInnerAction->getTarget()) m_pInnerAction->stop();
    CCAction::stop();
}

void CCRepeatForever::step(ccTime dt) {
    if (!m_pTarget) return;
    m_pInnerAction->step(dt);
    // A very short inner action could otherwise spin here; the rest waits for the next frame.
    for (int cycles = 0; m_pTarget && m_pInnerAction->isDone() && cycles < 1000; ++cycles) {
        // Read before the restart, which resets the elapsed time. With an inner duration of 1 and
        // 2.5 elapsed, 1.5 carries over; the next cycle uses 1 of it and the third begins at 0.5.
        // Long frames thus don't slow the repetition.
        ccTime over = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->startWithTarget(m_pTarget);
        // There may be nothing to carry over, as isDone() accepts a time slightly short of the
        // duration. The inner action has already been restarted and continues on the next frame.
        if (over <= 0 || m_pInnerAction->getDuration() <= 0) break;
        m_pInnerAction->step(over);
    }
}

// ---- instant actions

void CCActionInstant::startWithTarget(CCNode* target) {
    CCFiniteTimeAction::startWithTarget(target);
    m_bDone = false;
}

void CCActionInstant::step(ccTime dt) {
    // Marked done before update(1), since that call may run arbitrary callback code.
    m_bDone = true;
    update(1);
}

CCCallFunc* CCCallFunc::actionWithTarget(CCObject* selectorTarget, SEL_CallFunc selector) {
    CCCallFunc* a = new CCCallFunc();
    a->m_pCallFunc = selector;
    return finish(a, a->initWithTarget(selectorTarget));
}

bool CCCallFunc::initWithTarget(CCObject* selectorTarget) {
    // No reference is taken here, so the object must still be alive when the callback runs;
    // execute() retains it only for the length of the call.
    m_pSelectorTarget = selectorTarget;
    return true;
}

void CCCallFunc::update(ccTime t) {
    // Set here as well as in step(), because a sequence calls update() directly.
    m_bDone = true;
    execute();
}

void CCCallFunc::execute() {
    if (!m_pSelectorTarget || !m_pCallFunc) return;
    CCObject* target = m_pSelectorTarget;
    // The callback may drop the last other reference to its own object, so one is held until it
    // returns. The local copy is used for the release, so no member is read after the call.
    target->retain();
    (target->*m_pCallFunc)();
    target->release();
}

CCCallFuncN* CCCallFuncN::actionWithTarget(CCObject* selectorTarget, SEL_CallFuncN selector) {
    CCCallFuncN* a = new CCCallFuncN();
    a->m_pCallFuncN = selector;
    return finish(a, a->initWithTarget(selectorTarget));
}

void CCCallFuncN::execute() {
    if (!m_pSelectorTarget || !m_pCallFuncN) return;
    CCObject* target = m_pSelectorTarget;
    // Copied because the callback may stop this action and clear m_pTarget; the release below must
    // reach the same node that was retained.
    CCNode* node = m_pTarget;
    target->retain();
    if (node) node->retain();
    (target->*m_pCallFuncN)(node);
    if (node) node->release();
    target->release();
}

CCCallFuncND* CCCallFuncND::actionWithTarget(CCObject* selectorTarget, SEL_CallFuncND selector, void* data) {
    CCCallFuncND* a = new CCCallFuncND();
    a->m_pCallFuncND = selector;
    // The data pointer is handed to the callback unchanged; this code neither copies nor frees it.
    a->m_pData = data;
    return finish(a, a->initWithTarget(selectorTarget));
}

void CCCallFuncND::execute() {
    if (!m_pSelectorTarget || !m_pCallFuncND) return;
    CCObject* target = m_pSelectorTarget;
    CCNode* node = m_pTarget;
    target->retain();
    if (node) node->retain();
    (target->*m_pCallFuncND)(node, m_pData);
    if (node) node->release();
    target->release();
}

// ---- easing

CCActionEase::~CCActionEase() { CC_SAFE_RELEASE(m_pOther); }

CCActionEase* CCActionEase::actionWithAction(CCActionInterval* action) {
    CCActionEase* a = new CCActionEase();
    return finish(a, a->initWithAction(action));
}

bool CCActionEase::initWithAction(CCActionInterval* action) {
    if (!action) {
        CCLog("CCActionEase: no action");
        return false;
    }
    // The easing lasts as long as the action it wraps; only the progress inside that time is
    // reshaped.
    CCActionInterval::initWithDuration(action->getDuration());
    action->retain();
    m_pOther = action;
    return true;
}

void CCActionEase::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // The inner action is started too, so that it captures its start values from the node before
    // the first update.
    m_pOther->startWithTarget(target);
}

void CCActionEase::stop() {
    if (m_pOther->getTarget()) m_pOther->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(ccTime t) {
    if (!m_pTarget) return;
    // The ends bypass ease(), so the inner action receives exactly 0 or 1 there, whatever the
    // curve gives. It is never stepped, so its own elapsed time stays at 0.
    m_pOther->update(t >= 1 ? 1.0f : (t <= 0 ? 0.0f : ease(t)));
}

bool CCEaseRateAction::initWithAction(CCActionInterval* action, float rate) {
    if (!CCActionEase::initWithAction(action)) return false;
    m_fRate = rate;
    return true;
}

CCEaseInOut* CCEaseInOut::actionWithAction(CCActionInterval* action, float rate) {
    CCEaseInOut* a = new CCEaseInOut();
    return finish(a, a->initWithAction(action, rate));
}

// Two mirrored halves that meet at 0.5. With rate 2, t 0.25 gives 0.125 and t 0.75 gives 0.875:
// slow at both ends and fastest in the middle.
float CCEaseInOut::ease(float t) {
    if (t < 0.5f) return 0.5f * std::pow(2.0f * t, m_fRate);
    return 1.0f - 0.5f * std::pow(2.0f * (1.0f - t), m_fRate);
}

CCEaseExponentialOut* CCEaseExponentialOut::actionWithAction(CCActionInterval* action) {
    CCEaseExponentialOut* a = new CCEaseExponentialOut();
    return finish(a, a->initWithAction(action));
}

// Fast at first, then levelling off: t 0.5 already gives 0.96875. The formula reaches only about
// 0.999 at t 1, hence the explicit 1.
float CCEaseExponentialOut::ease(float t) { return t >= 1 ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }

CCEaseExponentialIn* CCEaseExponentialIn::actionWithAction(CCActionInterval* action) {
    CCEaseExponentialIn* a = new CCEaseExponentialIn();
    return finish(a, a->initWithAction(action));
}

// The mirror image of the exponential-out curve: t 0.5 gives only 0.03125. At t 0 the power would
// still be about 0.001, so 0 is returned explicitly.
float CCEaseExponentialIn::ease(float t) { return t <= 0 ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)); }

}  // namespace cocos2d
