// Frame animations: CCAnimation is a list of sprite frames with a delay per frame; CCAnimate
// shows them one after the other on a sprite (frame i from i x delay on), and can put the
// original frame back at the end.
#pragma once

#include "CCActionInterval.h"
#include "CCMutableArray.h"
#include "CCObject.h"

#include <string>

namespace cocos2d {

class CCSpriteFrame;

class CCAnimation : public CCObject {
public:
    CCAnimation();
    virtual ~CCAnimation();

    static CCAnimation* animation();
    static CCAnimation* animationWithFrames(CCMutableArray<CCSpriteFrame*>* frames);
    static CCAnimation* animationWithFrames(CCMutableArray<CCSpriteFrame*>* frames, float delay);
    bool initWithFrames(CCMutableArray<CCSpriteFrame*>* frames, float delay);

    void addFrame(CCSpriteFrame* frame);  // null ignored
    // A frame made of a whole image file; false (logged) when it cannot be loaded.
    bool addFrameWithFileName(const char* fileName);
    // A frame of the frame cache; false (logged) when unknown.
    bool addFrameWithFrameName(const char* frameName);

    CCMutableArray<CCSpriteFrame*>* getFrames() { return m_pobFrames; }
    float getDelay() const { return m_fDelay; }
    void setDelay(float delay) { m_fDelay = delay; }
    const std::string& getName() const { return m_nameStr; }
    void setName(const char* name) { m_nameStr = name ? name : ""; }

private:
    std::string m_nameStr;
    float m_fDelay;
    CCMutableArray<CCSpriteFrame*>* m_pobFrames;  // owned
};

class CCAnimate : public CCActionInterval {
public:
    CCAnimate();
    virtual ~CCAnimate();

    // Duration = frames x delay.
    static CCAnimate* actionWithAnimation(CCAnimation* animation);
    static CCAnimate* actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame);
    static CCAnimate* actionWithDuration(ccTime duration, CCAnimation* animation, bool restoreOriginalFrame);
    bool initWithAnimation(CCAnimation* animation, bool restoreOriginalFrame);
    bool initWithDuration(ccTime duration, CCAnimation* animation, bool restoreOriginalFrame);

    CCAnimation* getAnimation() { return m_pAnimation; }

    // The target must be a CCSprite; any other node is left as it is.
    void startWithTarget(CCNode* target) override;
    void update(ccTime t) override;
    void stop() override;

private:
    CCAnimation* m_pAnimation;      // retained
    CCSpriteFrame* m_pOrigFrame;    // retained while running
    bool m_bRestoreOriginalFrame;
    int m_nLastFrame;
};

}  // namespace cocos2d
