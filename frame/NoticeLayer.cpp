/*
 * Builds and runs the message box. Both init methods end in build, which lays out the text and the
 * button and starts the fade-in; its end calls fadedIn. A press goes to cancelClicked, whose
 * fade-out ends in cancelFinished and the removal. The closing flag makes this a one-way path.
 */
#include "NoticeLayer.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "GameLink.h"
#include "GameParameters.h"
#include "Locale.h"
#include "MenuItemSprite.h"

using namespace cocos2d;

NoticeLayer::NoticeLayer() : ModalLayer(-158, true), closing(false), okButton(nullptr) {}
NoticeLayer::~NoticeLayer() {}

NoticeLayer* NoticeLayer::layerWithString(const char* text) {
    NoticeLayer* box = new NoticeLayer();
    if (!box->initWithString(text)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool NoticeLayer::initWithString(const char* text) { return build(text, CCNode::getMinResIndScale() * 0.45f); }

bool NoticeLayer::initWithStringId(const char* key) {
    return build(Locale::instance()->getString(key)->getCString(), CCNode::getMinResIndScale() * 0.46f);
}

bool NoticeLayer::build(const char* text, float labelScale) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    if (!initWithColorWidthHeight(ccc4(17, 17, 17, 0), win.width, win.height)) return false;

    CCLabelBMFont* label = CCLabelBMFont::labelWithString(text ? text : "", getBMFFontName().c_str());
    if (label) {
        label->setScale(labelScale);
        // In a 480 x 320 window the text is centred at (240, 210) and the button below at (240,
        // 115.2).
        label->setPosition(ccp(win.width * 0.5f, win.height * 0.5f + 50));
        addChild(label);
    }

    // A missing picture makes this null, which okButton records so that ccTouchBegan can offer
    // another way out.
    MenuItemSprite* ok = MenuItemSprite::itemFromNormalSprite(
        CCSprite::spriteWithFile("ButtonOk.png"), this, menu_selector(NoticeLayer::cancelClicked), -163);
    if (ok) {
        ok->setPosition(ccp(win.width * 0.5f, win.height * 0.36f));
        addChild(ok);
    }
    okButton = ok;

    // The layer starts fully transparent and ends almost opaque, at 245 of 255.
    runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.3f, 245),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(NoticeLayer::fadedIn)), nullptr));
    return true;
}

bool NoticeLayer::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!okButton) cancelClicked(nullptr);
    return ModalLayer::ccTouchBegan(touch, event);
}

void NoticeLayer::fadedIn() { GameLink::setIsPaused(true); }

void NoticeLayer::cancelClicked(CCObject*) {
    // A second press during the fade-out would otherwise start a second fade and a second removal.
    if (closing) return;
    closing = true;
    stopAllActions();
    GameLink::setIsPaused(false);
    // The fade starts from the opacity reached so far: pressed halfway through the fade-in, it
    // runs from about 122 to 0. Until it ends the box still claims touches.
    runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.2f, 0),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(NoticeLayer::cancelFinished)),
                                  nullptr));
}

void NoticeLayer::cancelFinished() { removeFromParent(); }

void NoticeLayer::removeFromParent() { removeFromParentAndCleanup(true); }
