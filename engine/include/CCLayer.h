// A full-window layer that can take touches and keys.
//
// Touch: with the touch-enabled flag set, the layer registers with the touch dispatcher on
// onEnter (through the virtual registerWithTouchDispatcher; by default a standard delegate at
// priority 0) and unregisters on onExit. While running, enabling registers at once and disabling
// unregisters at once. A layer whose flag is not set registers nothing by itself (layers that
// register explicitly are not doubled).
// Keypad: with the keypad-enabled flag set, the layer gets keyBackClicked/keyMenuClicked while
// running.
#pragma once

#include "CCKeypadDelegate.h"
#include "CCNode.h"
#include "CCTouchDelegateProtocol.h"

namespace cocos2d {

class CCLayer : public CCNode, public CCTouchDelegate, public CCKeypadDelegate {
public:
    CCLayer();
    ~CCLayer() override;
    static CCLayer* node();  // autoreleased
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    virtual void registerWithTouchDispatcher();

    virtual bool getIsTouchEnabled() { return m_bIsTouchEnabled; }
    virtual void setIsTouchEnabled(bool enabled);
    virtual bool getIsKeypadEnabled() { return m_bIsKeypadEnabled; }
    virtual void setIsKeypadEnabled(bool enabled);

protected:
    bool m_bIsTouchEnabled;
    bool m_bIsKeypadEnabled;
};

}  // namespace cocos2d
