/*
 * Carries one edit from showWithString to the listener. The bar, field and buttons are built once
 * in initWithListener; entering the running scene opens the keyboard and starts claiming touches,
 * and leaving it undoes both. The field asks onTextFieldInsertText before it takes typed text, and
 * the limit stays 0, refusing all typing, until showWithString sets it.
 */
#include "TextFieldLabel.h"

#include "CCDirector.h"
#include "CCSprite.h"
#include "CCTouchDispatcher.h"
#include "DataController.h"
#include "MenuItemSprite.h"
#include "TextFieldListener.h"

using namespace cocos2d;

namespace {
// The dispatcher asks lower numbers first, so the buttons get a touch before the layer swallows
// it. With the order reversed they could never be pressed.
const int kEntryPriority = -148;
const int kButtonPriority = -159;

// Characters (UTF-8 code points) in the first len bytes of text.
int characterCount(const char* text, int len) {
    int count = 0;
    // UTF-8 continuation bytes have the top bits 10 and are skipped: the two bytes C3 A9 count as
    // one character.
    for (int i = 0; i < len && text[i]; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}
}  // namespace

TextFieldLabel::TextFieldLabel()
    : textField(nullptr), okButton(nullptr), cancelButton(nullptr), listener(nullptr), tag(-1), reserved(0), maxLength(0) {}

bool TextFieldLabel::initWithListener(TextFieldListener* l) {
    if (!initWithColor(ccc4(0, 0, 0, 251))) return false;
    listener = l;
    tag = -1;
    reserved = 0;
    maxLength = 0;
    CCSize win = CCDirector::sharedDirector()->getWinSize();

    CCLayerColor* bar = CCLayerColor::layerWithColorWidthHeight(ccc4(255, 255, 255, 255), 0.84f * win.width, 0.08f * win.height);
    bar->setPosition(ccp(0.08f * win.width, 0.6f * win.height));
    addChild(bar);

    textField = CCTextFieldTTF::textFieldWithPlaceHolder("", "Arial", 44 * DataController::getAbsoluteScaleFactor());
    if (textField) {
        // Anchored at its right edge, so a text wider than the bar runs out to the left and its
        // end stays in view.
        textField->setAnchorPoint(ccp(1, 0.5f));
        CCSize barSize = bar->getContentSize();
        textField->setPosition(ccp(0.96f * barSize.width, 0.5f * barSize.height));
        textField->setColorSpaceHolder(ccc3(255, 255, 255));
        textField->setColor(ccc3(0, 0, 0));
        textField->setDelegate(this);
        bar->addChild(textField);
    }

    cancelButton = MenuItemSprite::itemFromNormalSprite(CCSprite::spriteWithFile("button-cancel.png"), this,
                                                        menu_selector(TextFieldLabel::cancelClicked), kButtonPriority);
    if (cancelButton) {
        cancelButton->setAnchorPoint(ccp(0, 0.5f));
        cancelButton->setPosition(ccp(0.51f * win.width, 0.5f * win.height));
        addChild(cancelButton);
    }
    okButton = MenuItemSprite::itemFromNormalSprite(CCSprite::spriteWithFile("button-ok.png"), this,
                                                    menu_selector(TextFieldLabel::doneClicked), kButtonPriority);
    if (okButton) {
        okButton->setAnchorPoint(ccp(1, 0.5f));
        okButton->setPosition(ccp(0.49f * win.width, 0.5f * win.height));
        addChild(okButton);
    }
    return textField != nullptr;
}

void TextFieldLabel::showWithString(const char* text, int t, int r, int maximum) {
    if (textField) textField->setString(text ? text : "");
    tag = t;
    reserved = r;
    maxLength = maximum;
}

// The listener gets the field's own string and must copy it to keep it beyond the entry's life.
void TextFieldLabel::doneClicked(CCObject*) {
    if (listener) listener->editComplete(textField ? textField->getString() : "", tag);
}

void TextFieldLabel::cancelClicked(CCObject*) {
    if (listener) listener->editCanceled(tag);
}

void TextFieldLabel::onEnter() {
    if (textField) textField->attachWithIME();
    // The dispatcher retains its delegates, so without the removal in onExit the layer would stay
    // alive and go on swallowing touches.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kEntryPriority, true);
    CCLayer::onEnter();
}

void TextFieldLabel::onExit() {
    if (textField) textField->detachWithIME();
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    CCLayer::onExit();
}

bool TextFieldLabel::ccTouchBegan(CCTouch*, CCEvent*) { return true; }

// Returning true makes the field drop the whole insertion, not just the excess: with a maximum of
// 40 and 39 characters present, one more is accepted and two together are refused.
bool TextFieldLabel::onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) {
    int count = sender ? sender->getCharCount() : 0;
    return count + characterCount(text ? text : "", length) > maxLength;
}
