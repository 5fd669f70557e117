/*
 * Builds the parts that menu screens share: sounds, the fade to another scene, pictures, buttons,
 * titles and labels. The sprite helpers go through place, and the background, back button and
 * title are built on top of them. Positions are worked out from the window size at the time of the
 * call. A picture that cannot be made comes back as null, so callers test the result before using
 * it.
 */
#include "MenuFurniture.h"

#include "CCTransition.h"
#include "GameParameters.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;

namespace screens {

void playClick() { CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect("ButtonSound.ogg"); }
void playHurt() { CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect("Hurt.ogg"); }

void fadeTo(CCScene* scene) {
    // Without a new scene the current one simply stays.
    if (!scene) return;
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, scene));
}

namespace {
// With a null parent the sprite is set up but not attached.
CCSprite* place(CCNode* parent, CCSprite* s, const CCPoint& anchor, const CCPoint& position) {
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(position);
    if (parent) parent->addChild(s);
    return s;
}
}  // namespace

CCSprite* addFile(CCNode* parent, const char* file, const CCPoint& anchor, const CCPoint& position) {
    return place(parent, CCSprite::spriteWithFile(file), anchor, position);
}

CCSprite* addFrame(CCNode* parent, const char* frame, const CCPoint& anchor, const CCPoint& position) {
    return place(parent, CCSprite::spriteWithSpriteFrameName(frame), anchor, position);
}

MenuItemSprite* addButton(CCNode* parent, CCSprite* picture, CCObject* target, SEL_MenuHandler handler,
                          const CCPoint& anchor, const CCPoint& position) {
    if (!picture) return nullptr;
    // Picture and button get the same anchor.
    picture->setAnchorPoint(anchor);
    MenuItemSprite* button = MenuItemSprite::itemFromNormalSprite(picture, target, handler);
    if (!button) return nullptr;
    button->setAnchorPoint(anchor);
    button->setPosition(position);
    if (parent) parent->addChild(button);
    return button;
}

CCSize winSize() { return CCDirector::sharedDirector()->getWinSize(); }

CCSprite* addHomeBackground(CCNode* layer) {
    CCSize win = winSize();
    CCSprite* bg = addFile(layer, "HomeBg.png", ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2));
    if (bg) bg->setScaleMode(kCCNodeScaleModeMax);
    return bg;
}

MenuItemSprite* addBackButton(CCNode* layer, CCObject* target, SEL_MenuHandler handler) {
    return addButton(layer, CCSprite::spriteWithSpriteFrameName("ButtonBack.png"), target, handler, ccp(0, 1),
                     ccp(10, winSize().height - 10));
}

// Centres the title vertically on the back button, which therefore has to be placed first. The
// button hangs from its top-left corner, so half its height below its position is its middle.
// Example: window height 720 and a 100 by 80 button at (10, 710) put the title at x = 120, 10 past
// the button's right edge, and y = 670.
CCSprite* addTitle(CCNode* layer, const char* file, MenuItemSprite* back) {
    float x = 20, y = winSize().height - 10;
    if (back) {
        CCSize b = back->getContentSizeScaled();
        x = b.width + 20;
        y = back->getPosition().y - 0.5f * b.height;
    }
    return addFile(layer, file, ccp(0, 0.5f), ccp(x, y));
}

CCLabelBMFont* label(const std::string& text) {
    return CCLabelBMFont::labelWithString(text.c_str(), getBMFFontName().c_str());
}

CCLabelBMFont* addCentredLabel(CCNode* parent, const std::string& text, float scale) {
    CCLabelBMFont* made = label(text);
    if (made) {
        CCSize win = winSize();
        made->setScale(scale);
        made->setPosition(ccp(win.width / 2, win.height / 2));
        // parent must not be null here, unlike in place.
        parent->addChild(made);
    }
    return made;
}

}  // namespace screens
