/*
 * Shows one numbered tip as a modal panel and records it as passed when the player dismisses it.
 * initWithTip places the background, button and title, then looks the number up in kTips for the
 * pictures. onEnter pauses the game; cancelClicked resumes it, stores the tip as passed and fades
 * the panel out before removeTip detaches it.
 */
#include "TipLayer.h"

#include "DataController.h"
#include "GameParameters.h"
#include "GameState.h"
#include "MenuItemSprite.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;

namespace {

struct TipArt {
    int tip;
    const char* picture;
    bool pictureFromSheet;
    float pictureScale;  // times the display's minimum scale
    float pictureX;      // W/2 + this x background width
    const char* content;
    float contentX;
};

// One row per tip; 1 and 2 share the same art. A number without a row, such as 5, still gets the
// background, title and button, but no pictures. Tip 8 has no content image, so its picture sits
// in the centre.
const TipArt kTips[] = {
    {1, "Power0Large.png", true, 0.95f, -0.3f, "TipContentPower.png", 0.15f},
    {2, "Power0Large.png", true, 0.95f, -0.3f, "TipContentPower.png", 0.15f},
    {3, "Power1Large.png", true, 0.95f, -0.3f, "TipContentSticky.png", 0.15f},
    {4, "TipPinch.png", false, 0.95f, -0.3f, "TipContentControls.png", 0.15f},
    {6, "ButtonCoursePack2.png", false, 0.65f, -0.35f, "TipContentClassic.png", 0.15f},
    {7, "Power0Large.png", true, 0.95f, -0.35f, "TipPowerups.png", 0.14f},
    {8, "TipLastPowerup.png", false, 0.95f, 0.0f, nullptr, 0.0f},
};

}  // namespace

bool TipLayer::initWithTip(int tip) {
    if (!CCLayerColor::initWithColor(ccc4(17, 17, 17, 0))) return false;
    // Kept for cancelClicked, which needs the number to record the tip.
    m_nTip = tip;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const float W = win.width, H = win.height;
    const float s = CCNode::getMinResIndScale();

    // These stay 0 if the background can't be loaded, and the offsets based on them then collapse
    // to the screen's centre.
    float b = 0, bh = 0;
    if (CCSprite* bg = CCSprite::spriteWithFile("TipBG.png")) {
        bg->setPosition(CCPoint(W / 2, H / 2));
        addChild(bg);
        b = bg->getContentSizeScaled().width;
        bh = bg->getContentSizeScaled().height;
    }
    if (CCSprite* picture = CCSprite::spriteWithFile("ButtonContinue.png")) {
        if (MenuItemSprite* button = MenuItemSprite::itemFromNormalSprite(
                picture, this, menu_selector(TipLayer::cancelClicked), -125)) {
            button->setAnchorPoint(CCPoint(0.5f, 1));
            // The button's top edge hangs below the panel: with bh 300 it is 186 under the centre,
            // 36 past the background's lower edge at 150.
            button->setPosition(CCPoint(W / 2, H / 2 - 0.62f * bh));
            addChild(button);
        }
    }
    std::string font = getBMFFontName();
    if (!font.empty()) {
        if (CCLabelBMFont* title = CCLabelBMFont::labelWithString("Tip!", font.c_str())) {
            title->setScale(0.8f * s);
            title->setColor(ccc3(255, 255, 255));
            title->setPosition(CCPoint(W / 2, H / 2 + 0.72f * bh));
            addChild(title);
        }
    }
    for (const TipArt& art : kTips) {
        if (art.tip != tip) continue;
        // Sheet pictures are looked up by frame name, so their sprite sheet must already be in the
        // frame cache; the others load from their own files.
        CCSprite* picture = art.pictureFromSheet ? CCSprite::spriteWithSpriteFrameName(art.picture)
                                                 : CCSprite::spriteWithFile(art.picture);
        if (picture) {
            picture->setScale(art.pictureScale * s);
            // Offsets scale with the background: at b = 400, -0.3 puts the picture 120 left of
            // centre and 0.15 puts the content 60 right of it.
            picture->setPosition(CCPoint(W / 2 + art.pictureX * b, H / 2));
            addChild(picture);
        }
        if (art.content) {
            if (CCSprite* content = CCSprite::spriteWithFile(art.content)) {
                content->setPosition(CCPoint(W / 2 + art.contentX * b, H / 2));
                addChild(content);
            }
        }
    }
    runAction(CCFadeTo::actionWithDuration(0.3f, 255));
    return true;
}

void TipLayer::onEnter() {
    GameState::instance()->setIsPaused(true);
    ModalLayer::onEnter();
}

void TipLayer::cancelClicked(CCObject*) {
    CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect("ButtonSound.ogg");
    // The game resumes at the tap, while the panel is still fading for 0.2 seconds. Unlike the
    // shop, this layer doesn't clear the pause in an onExit here, so this call is what ends it.
    GameState::instance()->setIsPaused(false);
    // Recorded on dismissal, not on display, so a tip that was shown but not closed with the
    // button isn't marked here.
    DataController::setHasPassedTip(m_nTip, true);
    runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.2f, 0),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(TipLayer::removeTip)),
                                  nullptr));
}

void TipLayer::removeTip() { removeFromParentAndCleanup(true); }
