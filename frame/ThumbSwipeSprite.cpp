/*
 * Assembles the hint in its constructor from a background, a label and a thumb, added in that
 * order so the thumb draws on top. A part that cannot be made is left out and the others still
 * appear. Afterwards the thumb rocks by itself, and setOpacity applies both the fade and the
 * show-text choice.
 */
#include "ThumbSwipeSprite.h"

#include "CCActionInterval.h"
#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "FadingNode.h"
#include "GameParameters.h"
#include "Locale.h"

using namespace cocos2d;

ThumbSwipeSprite::ThumbSwipeSprite() : label(nullptr), showText(true), opacity(255) {
    init();
    CCSprite* background = CCSprite::spriteWithFile("ThumbSwipeBG.png");
    CCSize bgSize = CCSizeMake(0, 0);
    if (background) {
        background->setAnchorPoint(ccp(0, 0));
        background->setPosition(ccp(0, 0));
        addChild(background);
        bgSize = background->getContentSizeScaled();
    }

    CCLabelBMFont* text =
        CCLabelBMFont::labelWithString(Locale::instance()->getString("tvl_swipe_to_scroll")->getCString(),
                                       getBMFFontName().c_str());
    if (text) {
        text->setScale(CCNode::getMinResIndScale() * 0.3f);
        text->setAnchorPoint(ccp(0, 0.5f));
        // The text starts right of the background: a 100 x 40 background puts it at x = 170, y =
        // 20. Without a background bgSize is zero and the text starts at the origin.
        text->setPosition(ccp(bgSize.width * 1.7f, bgSize.height * 0.5f));
        addChild(text);
        label = text;
    }

    CCSprite* thumb = CCSprite::spriteWithFile("ThumbSwipe.png");
    if (thumb) {
        thumb->setAnchorPoint(ccp(0, 0));
        thumb->setPosition(ccp(-thumb->getContentSizeScaled().width * 0.2f, 0));
        thumb->setRotation(-20);
        // The sequence ends at -20 degrees, where it began, so the 2 s cycle repeats without a
        // jump.
        thumb->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
            CCRotateTo::actionWithDuration(1, 10), CCRotateTo::actionWithDuration(1, -20), nullptr))));
        addChild(thumb);
    }
}

ThumbSwipeSprite::~ThumbSwipeSprite() {}

void ThumbSwipeSprite::setOpacity(GLubyte o) {
    opacity = o;
    setOpacityOfChildren(this, o);
    if (label) label->setIsVisible(showText);
}

GLubyte ThumbSwipeSprite::getOpacity() const { return opacity; }

void ThumbSwipeSprite::setShowText(bool show) { showText = show; }
