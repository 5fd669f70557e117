/*
 * Builds and runs a modal purchase panel. initWithColor lays out a row of buttons from
 * DataController's unlocked list and stores a power-up number in each button's tag, which
 * packClicked reads to check the limit, debit the price and credit GameState. The balance label is
 * refreshed by a timer, not by the purchase code. GameState's pause flag follows the layer's
 * presence in the scene: onEnter sets it and onExit clears it, and the close button gets there
 * through a short fade and cancelFinished.
 */
#include "SpendCurrencyLayer.h"

#include <cstdlib>
#include <string>

#include "CurrencyController.h"
#include "DataController.h"
#include "GameParameters.h"
#include "GameState.h"
#include "MenuItemSprite.h"
#include "NoticeLayer.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;

namespace {

void effect(const char* name) { CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect(name); }

// Returns null when no bitmap font is named or the label can't be made, so callers test the result
// and leave that text out.
CCLabelBMFont* label(const char* text, float scale) {
    std::string font = getBMFFontName();
    CCLabelBMFont* l = font.empty() ? nullptr : CCLabelBMFont::labelWithString(text, font.c_str());
    if (l) l->setScale(scale);
    return l;
}

}  // namespace

SpendCurrencyLayer::SpendCurrencyLayer() : ModalLayer(-118, true), m_pBalance(nullptr) {
    for (int& n : m_nPurchases) n = 0;
}

// Returns null if initialisation fails. On success the layer is autoreleased, so the caller must
// add it to a parent or retain it before the pool drains.
SpendCurrencyLayer* SpendCurrencyLayer::layerWithColor(const ccColor4B& colour) {
    SpendCurrencyLayer* layer = new SpendCurrencyLayer();
    if (!layer->initWithColor(colour)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SpendCurrencyLayer::initWithColor(const ccColor4B& colour) {
    if (!CCLayerColor::initWithColor(colour)) return false;
    for (int& n : m_nPurchases) n = 0;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const float W = win.width, H = win.height;
    const float s = CCNode::getMinResIndScale();

    float titleY = 0.7f * H, titleH = 0;
    if (CCLabelBMFont* title = label("Tap to purchase additional power-ups.", 0.4f * s)) {
        title->setPosition(CCPoint(0.5f * W, titleY));
        addChild(title);
        titleH = title->getContentSizeScaled().height;
    }
    // Measured but never added to the layer: its scaled size gives the row's spacing before the
    // first button exists.
    CCSprite* templ = CCSprite::spriteWithSpriteFrameName("Power6Large.png");
    float tw = 0, th = 0;
    if (templ) {
        templ->setScale(0.5f * s);
        tw = templ->getContentSizeScaled().width;
        th = templ->getContentSizeScaled().height;
    }
    const float g = 0.2f * tw;
    const float rowY = titleY - 0.5f * titleH - 0.75f * th;
    CCArray* unlocked = DataController::getUnlockedPowerupsList();
    const unsigned int n = unlocked ? unlocked->count() : 0;
    // Centre of the first button, chosen so the whole row is centred. With tw 100 and g 20, three
    // buttons sit at W/2 - 120, W/2 and W/2 + 120. The cast comes before the subtraction so that n
    // = 0 doesn't wrap round as unsigned.
    float x = 0.5f * W - (static_cast<float>(n) - 1) * 0.5f * (tw + g);
    for (unsigned int i = 0; i < n; ++i) {
        CCString* entry = dynamic_cast<CCString*>(unlocked->objectAtIndex(i));
        if (!entry) continue;
        const std::string frame = "Power" + entry->m_sString + "Large.png";
        CCSprite* picture = CCSprite::spriteWithSpriteFrameName(frame.c_str());
        MenuItemSprite* button =
            picture ? MenuItemSprite::itemFromNormalSprite(picture, this, menu_selector(SpendCurrencyLayer::packClicked),
                                                           -133)
                    : nullptr;
        // A skipped entry doesn't advance x, so the next button takes its place and the row has no
        // gap.
        if (!button) continue;
        button->setScale(0.5f * s);
        // The tag is how packClicked learns which power-up was tapped: entry "3" shows
        // Power3Large.png and gets tag 3.
        button->setTag(std::atoi(entry->getCString()));
        button->setPosition(CCPoint(x, rowY));
        addChild(button);
        const float bw = button->getContentSizeScaled().width;
        const float priceY = rowY - 0.7f * bw;
        if (CCSprite* icon = CCSprite::spriteWithSpriteFrameName("BuxSmall.png")) {
            icon->setAnchorPoint(CCPoint(0, 0.5f));
            icon->setPosition(CCPoint(x, priceY));
            addChild(icon);
        }
        // This text is separate from the amount debited in packClicked; change both together. The
        // label's right edge lies just left of x, where the icon begins.
        if (CCLabelBMFont* price = label("10", 0.27f * s)) {
            price->setAnchorPoint(CCPoint(1, 0.5f));
            price->setPosition(CCPoint(x - 0.3f * price->getContentSizeScaled().width, priceY));
            addChild(price);
        }
        x += g + bw;
    }
    if (CCLabelBMFont* note = label("( Purchases are only available for the current round )", 0.25f * s)) {
        note->setPosition(CCPoint(0.5f * W, rowY - 1.35f * th));
        addChild(note);
    }
    if (CCSprite* icon = CCSprite::spriteWithSpriteFrameName("BuxBig.png")) {
        icon->setAnchorPoint(CCPoint(0.4f, 0.5f));
        icon->setPosition(CCPoint(0.5f * W, 0.15f * H));
        addChild(icon);
        if ((m_pBalance = label("", 0.57f * s))) {
            // Anchored at its right edge, so a longer balance grows leftwards, away from the icon.
            m_pBalance->setAnchorPoint(CCPoint(1, 0.5f));
            m_pBalance->setPosition(CCPoint(0.5f * W - 0.5f * icon->getContentSizeScaled().width, 0.15f * H));
            addChild(m_pBalance);
        }
    }
    if (CCSprite* picture = CCSprite::spriteWithSpriteFrameName("Close.png")) {
        if (MenuItemSprite* close = MenuItemSprite::itemFromNormalSprite(
                picture, this, menu_selector(SpendCurrencyLayer::cancelClicked), -133)) {
            CCSize cs = close->getContentSizeScaled();
            close->setPosition(CCPoint(W - 1.5f * cs.width, H - 1.5f * cs.height));
            addChild(close);
        }
    }
    // Polls the balance 30 times a second, so a purchase shows up without packClicked touching the
    // label.
    schedule(schedule_selector(SpendCurrencyLayer::tickMe), 1.0f / 30);
    runAction(CCFadeTo::actionWithDuration(0.3f, 246));
    return true;
}

void SpendCurrencyLayer::tickMe(ccTime) {
    if (m_pBalance) m_pBalance->setString(std::to_string(CurrencyController::getBalance()).c_str());
}

void SpendCurrencyLayer::packClicked(CCObject* sender) {
    MenuItemSprite* button = dynamic_cast<MenuItemSprite*>(sender);
    if (!button) return;
    const int type = button->getTag();
    GameState* state = GameState::instance();
    const char* refusal = nullptr;
    // The limit is tested before debit, so a refusal here costs nothing. With 8 held the purchase
    // may go on; with 9 it is refused.
    if (state->getNumOfThisPowerup(type) > 8) {
        refusal = "tvl_purchase_max_reached";
    } else if (CurrencyController::debit(10)) {
        effect("Purchase.ogg");
        state->addPowerup(type, 1);
        // Counts purchases made in this layer, not the number held. A type outside 0 to 19 has no
        // slot in the array and is shown as 1.
        int count = type >= 0 && type < 20 ? ++m_nPurchases[type] : 1;
        // Clears the previous count mark, so marks don't pile up on repeated purchases.
        button->removeAllChildrenWithCleanup(false);
        // The mark stops at X9.png: a twelfth purchase still shows 9.
        const std::string frame = "X" + std::to_string(count > 9 ? 9 : count) + ".png";
        if (CCSprite* mark = CCSprite::spriteWithSpriteFrameName(frame.c_str())) {
            mark->setScale(2);
            mark->setAnchorPoint(CCPoint(1, 0));
            // Uses the unscaled size because a child is placed in its parent's own coordinates.
            // The button's 0.5 * s scale also applies to the mark, so its scale of 2 comes out as
            // s.
            const CCSize size = button->getContentSize();
            mark->setPosition(CCPoint(0.77f * size.width, 0.1f * size.height));
            button->addChild(mark);
        }
        return;
    } else {
        refusal = "tvl_purchase_not_enough";
    }
    // Reached by the two refusals alone, since a purchase has already returned.
    effect("Hurt.ogg");
    NoticeLayer* notice = new NoticeLayer();
    // Once autoreleased, the notice is kept alive by addChild; if initialisation fails nothing
    // else holds it, so it is deleted directly.
    if (notice->initWithStringId(refusal)) {
        notice->autorelease();
        addChild(notice);
    } else {
        delete notice;
    }
}

void SpendCurrencyLayer::cancelClicked(CCObject*) {
    effect("ButtonSound.ogg");
    // The layer stays in the scene during the 0.2 second fade, so the hole remains paused until
    // cancelFinished removes it. The nullptr ends the variable argument list.
    runAction(CCSequence::actions(
        CCFadeTo::actionWithDuration(0.2f, 0),
        CCCallFunc::actionWithTarget(this, callfunc_selector(SpendCurrencyLayer::cancelFinished)), nullptr));
}

void SpendCurrencyLayer::cancelFinished() { removeFromParentAndCleanup(true); }

void SpendCurrencyLayer::onEnter() {
    GameState::instance()->setIsPaused(true);
    ModalLayer::onEnter();
}

void SpendCurrencyLayer::onExit() {
    // Clearing the flag here rather than in cancelClicked means the pause also ends when the layer
    // leaves the scene some other way.
    GameState::instance()->setIsPaused(false);
    ModalLayer::onExit();
}
