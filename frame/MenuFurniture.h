// Pieces every menu screen shares: the button click, the 0.5 s fade to the next screen, the
// full-window background, the back button of the sprite sheet and the title beside it.
#pragma once

#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCNode.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "MenuItemSprite.h"
#include "ScreenLayer.h"

namespace screens {

// "ButtonSound.ogg".
void playClick();
// "Hurt.ogg".
void playHurt();

// Replaces the running scene with scene through a 0.5 s fade through black; nothing when scene
// is null.
void fadeTo(cocos2d::CCScene* scene);
template <class Scene>
void fadeToNew() {
    fadeTo(makeScreen<Scene>());
}

// A sprite of its own file or of a sheet frame, added to parent with the anchor at position
// (not added, and null, when the picture is missing).
cocos2d::CCSprite* addFile(cocos2d::CCNode* parent, const char* file, const cocos2d::CCPoint& anchor,
                           const cocos2d::CCPoint& position);
cocos2d::CCSprite* addFrame(cocos2d::CCNode* parent, const char* frame, const cocos2d::CCPoint& anchor,
                            const cocos2d::CCPoint& position);

// A button from a picture (null when the picture is missing), anchor set on picture and button,
// added to parent.
MenuItemSprite* addButton(cocos2d::CCNode* parent, cocos2d::CCSprite* picture, cocos2d::CCObject* target,
                          cocos2d::SEL_MenuHandler handler, const cocos2d::CCPoint& anchor,
                          const cocos2d::CCPoint& position);

// "HomeBg.png" at the window centre, scale mode max.
cocos2d::CCSprite* addHomeBackground(cocos2d::CCNode* layer);
// Frame "ButtonBack.png", anchor (0, 1) at (10, H - 10).
MenuItemSprite* addBackButton(cocos2d::CCNode* layer, cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler);
// A title picture (own file), anchor (0, 0.5), 20 points right of the back button and level with
// its middle.
cocos2d::CCSprite* addTitle(cocos2d::CCNode* layer, const char* file, MenuItemSprite* back);

// A bitmap-font label in the game's font (null when the font is missing).
cocos2d::CCLabelBMFont* label(const std::string& text);
// A label of text at scale, added to parent at the window centre (null when the font is missing).
cocos2d::CCLabelBMFont* addCentredLabel(cocos2d::CCNode* parent, const std::string& text, float scale);

cocos2d::CCSize winSize();

}  // namespace screens
