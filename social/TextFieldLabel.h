// The modal one-line text entry of the online screens: a nearly opaque black layer over the
// window with a white entry bar, the keyboard, and OK and Cancel buttons. The owner creates it
// once, adds it to its node tree and calls showWithString; the result goes to the owner's
// TextFieldListener with the owner's tag. The entry does not close itself: the listener removes
// it. While it is on screen it claims every touch that its buttons do not take.
#pragma once

#include <string>

#include "CCLayerColor.h"
#include "CCTextFieldTTF.h"

class MenuItemSprite;
class TextFieldListener;

class TextFieldLabel : public cocos2d::CCLayerColor, public cocos2d::CCTextFieldDelegate {
public:
    TextFieldLabel();

    bool initWithListener(TextFieldListener* listener);
    // Puts the text into the field and remembers the tag and the largest number of characters
    // that typing may reach (text given here is shown whole even when longer). reserved is kept
    // and not used (callers pass 0).
    void showWithString(const char* text, int tag, int reserved, int maxLength);

    void doneClicked(cocos2d::CCObject* sender);
    void cancelClicked(cocos2d::CCObject* sender);

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override {}
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override {}
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override {}

    // Refuses typing that would take the field past the maximum (counted in characters).
    bool onTextFieldInsertText(cocos2d::CCTextFieldTTF* sender, const char* text, int length) override;

    cocos2d::CCTextFieldTTF* getTextField() const { return textField; }
    MenuItemSprite* getOkButton() const { return okButton; }
    MenuItemSprite* getCancelButton() const { return cancelButton; }
    int getTag() const { return tag; }
    int getMaxLength() const { return maxLength; }

private:
    cocos2d::CCTextFieldTTF* textField;  // a child of the bar
    MenuItemSprite* okButton;            // children of the layer (null when the picture is missing)
    MenuItemSprite* cancelButton;
    TextFieldListener* listener;  // not owned
    int tag;
    int reserved;
    int maxLength;
};
