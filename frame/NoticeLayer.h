// Modal message box: a dark full-window layer that fades in, one centred text and an OK button.
// While it is up it swallows every touch of a less urgent handler (priority -158; OK is at -163)
// and the game state's paused mark is set once its fade-in ends; OK clears the mark, fades the
// box out and removes it.
#pragma once

#include "ModalLayer.h"

class NoticeLayer : public ModalLayer {
public:
    NoticeLayer();
    ~NoticeLayer() override;

    // New autoreleased box showing text, or null when it cannot be built.
    static NoticeLayer* layerWithString(const char* text);

    // The box with the localised text of key; callers new, init and autorelease it themselves.
    virtual bool initWithStringId(const char* key);
    virtual bool initWithString(const char* text);

    void fadedIn();
    void cancelClicked(cocos2d::CCObject* sender);
    void cancelFinished();
    void removeFromParent();

    bool getIsClosing() const { return closing; }
    bool hasOkButton() const { return okButton != nullptr; }

    // Claims every touch; a box whose OK picture could not be loaded closes on any tap instead,
    // so it never stays up for good.
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

private:
    bool build(const char* text, float labelScale);

    // Set by the first OK: the fade-in is stopped (so it cannot set the paused mark after OK
    // cleared it) and later presses are ignored.
    bool closing;
    cocos2d::CCNode* okButton;  // child, or null when its picture is missing
};
