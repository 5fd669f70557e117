/*
 * Keeps a list of sprite frames with a delay and plays it on a sprite as an interval action.
 * CCAnimation owns the list, and CCAnimate retains the animation and reads the list while it runs.
 * startWithTarget() notes the frame on show, update() turns progress from 0 to 1 into a frame
 * index, and stop() puts the noted frame back if asked to.
 */
#include "CCAnimation.h"

#include "CCLog.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"

#include <cmath>

namespace cocos2d {

// The array is created here and released in the destructor, so the other methods can use it
// without a null check.
CCAnimation::CCAnimation() : m_fDelay(0), m_pobFrames(new CCMutableArray<CCSpriteFrame*>()) {}

CCAnimation::~CCAnimation() { m_pobFrames->release(); }

CCAnimation* CCAnimation::animation() { return animationWithFrames(nullptr, 0); }

CCAnimation* CCAnimation::animationWithFrames(CCMutableArray<CCSpriteFrame*>* frames) {
    return animationWithFrames(frames, 0);
}

CCAnimation* CCAnimation::animationWithFrames(CCMutableArray<CCSpriteFrame*>* frames, float delay) {
    CCAnimation* animation = new CCAnimation();
    animation->initWithFrames(frames, delay);
    animation->autorelease();
    return animation;
}

bool CCAnimation::initWithFrames(CCMutableArray<CCSpriteFrame*>* frames, float delay) {
    m_fDelay = delay;
    // The frames are added to the animation's own array, so later additions to the caller's array
    // do not show up here. A null list gives an empty animation.
    m_pobFrames->removeAllObjects();
    if (frames) m_pobFrames->addObjectsFromArray(frames);
    return true;
}

void CCAnimation::addFrame(CCSpriteFrame* frame) {
    if (frame) m_pobFrames->addObject(frame);
}

bool CCAnimation::addFrameWithFileName(const char* fileName) {
    // A null name skips the loading and shares the failure path with an image that cannot be
    // loaded.
    CCTexture2D* texture = fileName ? CCTextureCache::sharedTextureCache()->addImage(fileName) : nullptr;
    if (!texture) {
        CCLog("CCAnimation: cannot load frame image %s", fileName ? fileName : "(null)");
        return false;
    }
    // The frame covers the whole image, from the origin to the texture's content size.
    CCSpriteFrame* frame = CCSpriteFrame::frameWithTexture(texture, CCRectMake(0, 0, texture->getContentSize().width, texture->getContentSize().height));
    frame->setName(fileName);
    addFrame(frame);
    return true;
}

bool CCAnimation::addFrameWithFrameName(const char* frameName) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    if (!frame) return false;
    addFrame(frame);
    return true;
}

CCAnimate::CCAnimate() : m_pAnimation(nullptr), m_pOrigFrame(nullptr), m_bRestoreOriginalFrame(true), m_nLastFrame(-1) {}

CCAnimate::~CCAnimate() {
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
}

CCAnimate* CCAnimate::actionWithAnimation(CCAnimation* animation) { return actionWithAnimation(animation, true); }

CCAnimate* CCAnimate::actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    CCAnimate* action = new CCAnimate();
    // An action that failed to initialise was never autoreleased, so it is deleted directly.
    if (!action->initWithAnimation(animation, restoreOriginalFrame)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

CCAnimate* CCAnimate::actionWithDuration(ccTime duration, CCAnimation* animation, bool restoreOriginalFrame) {
    CCAnimate* action = new CCAnimate();
    if (!action->initWithDuration(duration, animation, restoreOriginalFrame)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool CCAnimate::initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
    if (!animation) {
        CCLog("CCAnimate: no animation");
        return false;
    }
    // Four frames at 0.25 give one second. The product is taken once: frames added later are still
    // played, since update() reads the current count, but they squeeze into the same duration.
    return initWithDuration(animation->getFrames()->count() * animation->getDelay(), animation, restoreOriginalFrame);
}

bool CCAnimate::initWithDuration(ccTime duration, CCAnimation* animation, bool restoreOriginalFrame) {
    if (!animation) {
        CCLog("CCAnimate: no animation");
        return false;
    }
    if (!CCActionInterval::initWithDuration(duration)) return false;
    // Retained before the release, so initialising again with the same animation does not free it.
    animation->retain();
    CC_SAFE_RELEASE(m_pAnimation);
    m_pAnimation = animation;
    m_bRestoreOriginalFrame = restoreOriginalFrame;
    return true;
}

void CCAnimate::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Drops a frame still held from an earlier start that was not followed by stop().
    CC_SAFE_RELEASE(m_pOrigFrame);
    m_pOrigFrame = nullptr;
    // No index equals -1, so the first update sets its frame even when that is frame 0.
    m_nLastFrame = -1;
    // A target that is not a sprite is accepted, but no frame is noted and update() does nothing.
    if (CCSprite* sprite = dynamic_cast<CCSprite*>(target)) {
        if (m_bRestoreOriginalFrame) {
            m_pOrigFrame = sprite->displayedFrame();
            CC_SAFE_RETAIN(m_pOrigFrame);
        }
    }
}

void CCAnimate::update(ccTime t) {
    CCSprite* sprite = dynamic_cast<CCSprite*>(getTarget());
    if (!sprite || !m_pAnimation) return;
    const unsigned int count = m_pAnimation->getFrames()->count();
    if (count == 0) return;
    // Written as a negation so that NaN is caught too; t < 0 would be false for it.
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    // With four frames, t = 0.5 gives index 2 and t = 0.99 gives 3. Only t = 1 gives 4, one past
    // the end, which the next line brings back to 3.
    int index = static_cast<int>(std::floor(t * count));
    if (index >= static_cast<int>(count)) index = static_cast<int>(count) - 1;
    if (index < 0) index = 0;
    // Many updates fall within one frame, and the sprite is touched only when the index moves on.
    if (index != m_nLastFrame) {
        m_nLastFrame = index;
        sprite->setDisplayFrame(m_pAnimation->getFrames()->getObjectAtIndex(static_cast<unsigned int>(index)));
    }
}

void CCAnimate::stop() {
    if (m_bRestoreOriginalFrame && m_pOrigFrame) {
        if (CCSprite* sprite = dynamic_cast<CCSprite*>(getTarget())) sprite->setDisplayFrame(m_pOrigFrame);
    }
    CC_SAFE_RELEASE(m_pOrigFrame);
    m_pOrigFrame = nullptr;
    // Called last, because restoring the frame above still needs the target.
    CCActionInterval::stop();
}

}  // namespace cocos2d
