// Touch delegates. A targeted delegate gets touches one by one and claims a touch by returning
// true from ccTouchBegan; a standard delegate gets the set of touches nobody swallowed.
// A delegate is never owned by the dispatcher; destroying one removes its registration.
#pragma once

#include "CCSet.h"
#include "CCTouch.h"

namespace cocos2d {

class CCTouchDelegate {
public:
    CCTouchDelegate() {}
    virtual ~CCTouchDelegate();

    // Targeted.
    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event) { return false; }
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) {}
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) {}
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) {}

    // Standard.
    virtual void ccTouchesBegan(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesMoved(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesEnded(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesCancelled(CCSet* touches, CCEvent* event) {}
};

class CCTargetedTouchDelegate : public CCTouchDelegate {};
class CCStandardTouchDelegate : public CCTouchDelegate {};

}  // namespace cocos2d
