/*
 * Builds the controls and counters in front of a hole and turns button presses into calls on
 * GameState. Nearly all pictures are children of one batch node, and one that cannot be made
 * leaves a null pointer that later code tests. A shot takes two presses of Go: the first arms it,
 * tickMe then swings the arrow, and the second reads the arrow's angle as power. The same tick
 * picks the faces of the Go button from the ball's state. Strokes and picker buttons are kept in
 * lists so they can be taken away and rebuilt.
 */
#include "OverlayLayer.h"

#include <cstdlib>
#include <string>

#include "BikeSprite.h"
#include "DataController.h"
#include "GameParameters.h"
#include "GameState.h"
#include "HoleMenus.h"
#include "LevelPower.h"
#include "ManSprite.h"
#include "MenuItemSprite.h"
#include "SimpleAudioEngine.h"
#include "SpendCurrencyLayer.h"

using namespace cocos2d;

namespace {

CCSpriteFrame* frameNamed(const char* name) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (!frame) CCLog("heads-up display: no sprite frame %s", name);
    return frame;
}

CCSprite* spriteNamed(const std::string& name) {
    // The frame is looked up first, so a missing picture gives null and a log line instead of a
    // sprite without a frame.
    if (!frameNamed(name.c_str())) return nullptr;
    return CCSprite::spriteWithSpriteFrameName(name.c_str());
}

// Takes each sprite off its parent and then empties the list, so the list can be filled again. A
// null list is accepted, and a sprite that has no parent is only dropped.
void emptyList(CCMutableArray<CCSprite*>* list) {
    if (!list) return;
    for (unsigned int i = 0; i < list->count(); ++i) {
        CCSprite* s = list->getObjectAtIndex(i);
        if (!s) continue;
        // A picker button may be the one whose handler is running: it lives to the frame's end.
        s->retain();
        s->autorelease();
        // No cleanup is asked for, so the sprite's actions and schedules are not torn down here.
        if (s->getParent()) s->removeFromParentAndCleanup(false);
    }
    list->removeAllObjects();
}

// The result is autoreleased; a caller that keeps it must retain it, as the list setters do.
CCMutableArray<CCSprite*>* newEmptyList() {
    CCMutableArray<CCSprite*>* list = new CCMutableArray<CCSprite*>();
    list->autorelease();
    return list;
}

}  // namespace

// Pointers start as null because init may leave some parts unbuilt, and the destructor and the
// tick rely on null for those.
OverlayLayer::OverlayLayer()
    : m_bArmed(false), m_bPickerOpen(false), m_bArrowRising(true), m_pLeft(nullptr), m_pRight(nullptr),
      m_pGo(nullptr), m_pClub(nullptr), m_pPause(nullptr), m_pCentre(nullptr), m_pHoleTitle(nullptr),
      m_pParTitle(nullptr), m_pStrokesTitle(nullptr), m_pBatch(nullptr), m_pGoBackground(nullptr),
      m_pArrow(nullptr), m_pClubBackground(nullptr), m_pLeftGauge(nullptr), m_pRightGauge(nullptr),
      m_pPowerupList(nullptr), m_pPowerupButtonList(nullptr), m_pHudStrokeList(nullptr) {}

OverlayLayer::~OverlayLayer() {
    // The game state holds the display without a reference; it goes with the hole's scene.
    GameState::forgetOverlay(this);
    // Only the lists are retained by this class. The sprites and buttons belong to the batch node,
    // which lets them go with the layer.
    CC_SAFE_RELEASE(m_pPowerupList);
    CC_SAFE_RELEASE(m_pPowerupButtonList);
    CC_SAFE_RELEASE(m_pHudStrokeList);
}

OverlayLayer* OverlayLayer::node() {
    OverlayLayer* layer = new OverlayLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The new list is retained before the old one is released, so setting the same list twice does not
// destroy it. The other two list setters follow the same order.
void OverlayLayer::setPowerupList(CCMutableArray<CCSprite*>* list) {
    CC_SAFE_RETAIN(list);
    CC_SAFE_RELEASE(m_pPowerupList);
    m_pPowerupList = list;
}

void OverlayLayer::setPowerupButtonList(CCMutableArray<CCSprite*>* list) {
    CC_SAFE_RETAIN(list);
    CC_SAFE_RELEASE(m_pPowerupButtonList);
    m_pPowerupButtonList = list;
}

void OverlayLayer::setHudStrokeList(CCMutableArray<CCSprite*>* list) {
    CC_SAFE_RETAIN(list);
    CC_SAFE_RELEASE(m_pHudStrokeList);
    m_pHudStrokeList = list;
}

// Needs the batch node to exist. Returns null when the frame is missing, and callers that go on to
// use the sprite have to test for it.
CCSprite* OverlayLayer::addFrame(const char* frame, CCPoint anchor, CCPoint position) {
    CCSprite* sprite = spriteNamed(frame);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    m_pBatch->addChild(sprite);
    return sprite;
}

void OverlayLayer::showFrame(CCSprite* sprite, const char* frame) {
    if (!sprite) return;
    // A missing frame keeps the face already shown.
    if (CCSpriteFrame* f = frameNamed(frame)) sprite->setDisplayFrame(f);
}

bool OverlayLayer::init() {
    if (!CCLayer::init()) return false;
    m_bArmed = false;
    m_bPickerOpen = false;
    m_bArrowRising = true;
    // The lists come before anything that can end init early, because setStroke and removeClubs
    // may be called on a display without pictures.
    setPowerupList(newEmptyList());
    setPowerupButtonList(newEmptyList());
    setHudStrokeList(newEmptyList());

    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const float W = win.width, H = win.height;
    m_pBatch = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png");
    if (!m_pBatch) {
        // Without the sheet the display is an empty node; the hole still plays.
        CCLog("heads-up display: the main sprite sheet cannot be loaded");
        m_pBatch = CCSpriteBatchNode::batchNodeWithTexture(nullptr);
        // This still counts as success, so the caller gets a usable object; setStroke tests for
        // the missing batch node itself.
        if (!m_pBatch) return true;
    }
    m_pBatch->setScale(1);
    addChild(m_pBatch);

    // ---- top edge: hole, par, strokes
    m_pHoleTitle = addFrame("HudHole.png", CCPoint(1, 1), CCPoint(W / 2 - 20, H - 5));
    std::string holeName = DataController::getToLevel() ? DataController::getToLevel()->m_sString : std::string();
    std::string digit;
    extractWorldNum(digit, holeName, "Outline", ".png");
    addFrame(digit.c_str(), CCPoint(0, 1), CCPoint(W / 2 - 15, H - 5));

    m_pParTitle = addFrame("HudPar.png", CCPoint(1, 1), CCPoint(W / 1.5f, H - 5));
    CCString* par = DataController::getParForLevelAndWorld(DataController::getToLevel(), DataController::getToWorld());
    if (m_pParTitle && par) {
        const std::string text = par->m_sString;
        // The title is anchored at its right edge, so its position is where the text ends. The
        // digits begin 15 percent of the title's width beyond that.
        float x0 = m_pParTitle->getPosition().x + 0.15f * m_pParTitle->getContentSizeScaled().width;
        for (size_t i = 0; i < text.size(); ++i) {
            CCSprite* d = spriteNamed(std::string("Outline") + text[i] + ".png");
            if (!d) continue;
            d->setAnchorPoint(CCPoint(0, 1));
            // Each digit is placed by its index times its own width, so the digits line up evenly
            // when their pictures are equally wide.
            d->setPosition(CCPoint(x0 + static_cast<float>(i) * d->getContentSizeScaled().width, H - 5));
            m_pBatch->addChild(d);
        }
    }
    m_pStrokesTitle = addFrame("HudStrokes.png", CCPoint(1, 1), CCPoint(W / 1.1f, H - 5));

    // ---- bottom edge: aim, Go with its arrow and gauges
    if (CCSprite* picture = spriteNamed("LeftArrowButton.png")) {
        m_pLeft = SpecialArrowMenuItemSprite::itemDownFromNormalSprite(picture, this,
                                                                      menu_selector(OverlayLayer::leftClicked));
    }
    if (m_pLeft) {
        m_pLeft->setAnchorPoint(CCPoint(0, 0));
        m_pLeft->setPosition(CCPoint(5, 5));
        m_pBatch->addChild(m_pLeft);
    }
    if (CCSprite* picture = spriteNamed("RightArrowButton.png")) {
        m_pRight = SpecialArrowMenuItemSprite::itemDownFromNormalSprite(picture, this,
                                                                       menu_selector(OverlayLayer::rightClicked));
    }
    const float leftX = m_pLeft ? m_pLeft->getPosition().x : 5;
    const float leftW = m_pLeft ? m_pLeft->getContentSizeScaled().width : 0;
    if (m_pRight) {
        m_pRight->setAnchorPoint(CCPoint(0, 0));
        // The gap is 5 percent of the left button's width: with a width of 60, the right button
        // starts at 5 + 63 = 68.
        m_pRight->setPosition(CCPoint(leftX + 1.05f * leftW, 5));
        m_pBatch->addChild(m_pRight);
    }
    if (CCSprite* picture = spriteNamed("Go.png")) {
        m_pGo = MyMenuItemSpriteDown::itemDownFromNormalSprite(picture, this,
                                                               menu_selector(OverlayLayer::goButtonClicked));
    }
    // Without a Go button the dial is placed at the bottom right corner.
    CCPoint goAt(W, 0);
    float goH = 0;
    if (m_pGo) {
        CCSize s = m_pGo->getContentSizeScaled();
        goH = s.height;
        // The point is measured from the right edge by half the button's width. At 100 by 100
        // pixels it is 50 left of the edge and 15 above the bottom.
        goAt = CCPoint(W - 0.5f * s.width, 0.15f * s.height);
        m_pGo->setPosition(goAt);
        m_pBatch->addChild(m_pGo);
    }
    // Background and arrow share the button's point, so the arrow turns over the middle of the
    // dial. They are added after the button and therefore drawn above it.
    m_pGoBackground = addFrame("GoButtonBackground.png", CCPoint(0.5f, 0.5f), goAt);
    m_pArrow = addFrame("GoButtonArrow.png", CCPoint(0.5f, 0.5f), goAt);
    if (m_pArrow) {
        m_pArrow->setRotation(-45);
        const float aw = m_pArrow->getContentSizeScaled().width;
        const CCPoint a = m_pArrow->getPosition();
        // The two gauges sit side by side above the arrow, offset by 15 percent of its width each
        // way. They stay hidden until the tick finds nitro on the ball.
        m_pLeftGauge = addFrame("NitroFull.png", CCPoint(0.5f, 0.5f), CCPoint(a.x - 0.15f * aw, a.y + 0.63f * goH));
        m_pRightGauge = addFrame("NitroFull.png", CCPoint(0.5f, 0.5f), CCPoint(a.x + 0.15f * aw, a.y + 0.63f * goH));
        if (m_pLeftGauge) m_pLeftGauge->setIsVisible(false);
        if (m_pRightGauge) m_pRightGauge->setIsVisible(false);
    }

    // ---- pause, re-centre, club
    float x = (m_pRight ? m_pRight->getPosition().x + m_pRight->getContentSizeScaled().width : leftX + leftW) + 5;
    if (CCSprite* picture = spriteNamed("PauseButton.png")) {
        m_pPause = MenuItemSprite::itemFromNormalSprite(picture, this, menu_selector(OverlayLayer::pauseClicked));
    }
    if (m_pPause) {
        m_pPause->setAnchorPoint(CCPoint(0, 0));
        m_pPause->setPosition(CCPoint(x, 5));
        m_pBatch->addChild(m_pPause);
        // x moves on only for a button that exists, so a missing one leaves no hole in the row.
        x += m_pPause->getContentSizeScaled().width + 5;
    }
    if (CCSprite* picture = spriteNamed("CenterButton.png")) {
        m_pCentre = MenuItemSprite::itemFromNormalSprite(picture, this, menu_selector(OverlayLayer::middleClicked));
    }
    if (m_pCentre) {
        m_pCentre->setAnchorPoint(CCPoint(0, 0));
        m_pCentre->setPosition(CCPoint(x, 5));
        m_pBatch->addChild(m_pCentre);
        x += m_pCentre->getContentSizeScaled().width + 5;
    }
    if (CCSprite* picture = spriteNamed("ClubButton.png")) {
        m_pClub = MenuItemSprite::itemFromNormalSprite(picture, this, menu_selector(OverlayLayer::clubClicked));
    }
    if (m_pClub) {
        m_pClub->setAnchorPoint(CCPoint(0, 0));
        m_pClub->setPosition(CCPoint(x, 5));
        m_pBatch->addChild(m_pClub);
        if (CCSprite* bg = spriteNamed("ClubBackground.png")) {
            CCSize bs = bg->getContentSizeScaled();
            bg->setAnchorPoint(CCPoint(0, 0));
            bg->setPosition(CCPoint(x - 0.355f * bs.width, 5 + (m_pClub->getContentSizeScaled().height - 75) * 0.5f));
            // Built once and hidden; clubClicked and removeClubs only switch its visibility.
            bg->setIsVisible(false);
            m_pBatch->addChild(bg);
            m_pClubBackground = bg;
        }
    }

    schedule(schedule_selector(OverlayLayer::tickMe), 1.0f / 60);
    return true;
}

void OverlayLayer::onEnter() {
    CCLayer::onEnter();
    // A cleanup of the node drops its schedules, so entering a scene schedules the tick again.
    // Where it is still scheduled from init, cocos2d keeps a single entry.
    schedule(schedule_selector(OverlayLayer::tickMe), 1.0f / 60);
}

void OverlayLayer::draw() { CCLayer::draw(); }

// ---- buttons ---------------------------------------------------------------------------------

void OverlayLayer::leftClicked(CCObject*) { GameState::instance()->setIsRotatingLeft(true); }

// Only raises a flag; the turning itself is left to the game state, as with the left button.
void OverlayLayer::rightClicked(CCObject*) { GameState::instance()->setIsRotatingRight(true); }

// One button serves three actions, tried in this order: brakes, nitro, shot. Each of the first two
// returns, so a press never does more than one of them.
void OverlayLayer::goButtonClicked(CCObject*) {
    GameState* state = GameState::instance();
    // Closing the picker clears the paused mark, so it has to come before the paused test below,
    // or that test could swallow the press.
    if (m_bPickerOpen) removeClubs();
    if (state->getIsPaused()) return;
    BikeSprite* ball = state->getBikeSprite();
    if (!ball || !ball->getb2body()) return;
    const b2Vec2& p = ball->getb2body()->GetPosition();
    if (ball->getShowBrakes()) {
        state->applyBrakesWithBike(ball, CCPoint(p.x, p.y));
        return;
    }
    // With the nitro used up the press falls through to the shot, which is then judged by
    // bikeCanHit.
    if (ball->getShowNitro() && ball->getNitroPowerCount() > 0) {
        state->applyNitroWithBike(ball, CCPoint(p.x, p.y));
        return;
    }
    if (ball->getDidHitWater() || !state->bikeCanHit(ball)) return;
    if (!m_bArmed) {
        // The arrow starts at its lower end, which stands for no power, and rises from there.
        if (m_pArrow) m_pArrow->setRotation(-60);
        m_bArmed = true;
        m_bArrowRising = true;
        return;
    }
    // Disarmed before firing, so the next tick hides the dial and a further press starts a new
    // shot.
    m_bArmed = false;
    // Without an arrow the angle counts as -60, which makes a shot of power 0.
    const float rotation = m_pArrow ? m_pArrow->getRotation() : -60;
    // Maps the arrow's swing to power: -60 gives 0, 0 gives 40 and 60 gives 80. The arrow can run
    // slightly past 60 before it turns, so a little more than 80 is possible.
    state->fire((rotation + 60) / 1.5f, state->getManSprite(), ball->getShotAngle());
}

void OverlayLayer::pauseClicked(CCObject*) {
    // Practice has its own pause menu, built by hand here; the other comes ready from its factory
    // and may be null.
    if (DataController::isPracticeMode()) {
        PracticePausedLayer* menu = new PracticePausedLayer();
        if (!menu->initWithColor(ccc4(0x11, 0x11, 0x11, 0), false)) {
            // The menu is not in the autorelease pool until its init has succeeded, so a failed
            // one is deleted here.
            delete menu;
            return;
        }
        menu->autorelease();
        addToRunningScene(menu);
    } else if (PauseLayer* menu = PauseLayer::layerWithColor(ccc4(0x11, 0x11, 0x11, 0))) {
        addToRunningScene(menu);
    }
}

void OverlayLayer::middleClicked(CCObject*) { GameState::instance()->resetAlternateView(); }

void OverlayLayer::clubClicked(CCObject*) {
    // The same button opens and closes the picker; powerClicked relies on this to close it after a
    // choice.
    if (m_bPickerOpen) {
        removeClubs();
        return;
    }
    m_bPickerOpen = true;
    // The picker counts as open even without its background, so the next press goes through
    // removeClubs.
    if (!m_pClubBackground) return;
    m_pClubBackground->setIsVisible(true);

    // This picture is only measured, not shown: its size sets the grid for all entries. If it is
    // missing the sizes are 0.
    CCSprite* templ = spriteNamed("Power1.png");
    const float s = CCNode::getMinResIndScale();
    const float w = templ ? templ->getContentSize().width : 0;
    const float h = templ ? templ->getContentSize().height : 0;
    // Column and row steps are cut to whole pixels, and rows stand 10 percent further apart than
    // the picture is high.
    const int cw = static_cast<int>(w * s);
    const int rh = static_cast<int>(h * s * 1.1f);
    // Each row is moved left by 13 percent of the picture's width, so the grid leans.
    const float dx = -(w * s) * 0.13f;
    const CCPoint bgAt = m_pClubBackground->getPosition();
    const CCSize bgSize = m_pClubBackground->getContentSizeScaled();
    const CCPoint origin(bgAt.x + w * s * 1.2f, bgAt.y + bgSize.height + h * s * (-0.29f) - 30);

    // The button to the shop is left out in practice mode.
    if (!DataController::isPracticeMode()) {
        CCSprite* picture = spriteNamed("GetMore.png");
        MenuItemSprite* more =
            picture ? MenuItemSprite::itemFromNormalSprite(picture, this, menu_selector(OverlayLayer::getMoreClicked))
                    : nullptr;
        if (more) {
            CCSize ms = more->getContentSizeScaled();
            more->setAnchorPoint(CCPoint(0, 0));
            more->setPosition(CCPoint(bgAt.x + 0.085f * ms.width, bgAt.y + 2.7f * ms.height));
            m_pBatch->addChild(more);
            // Listed together with the powers, so removeClubs takes it away with them.
            m_pPowerupButtonList->addObject(more);
        }
    }

    CCArray* powers = GameState::instance()->getPowerArray();
    int c = 0, r = 0;
    for (unsigned int i = 0; powers && i < powers->count(); ++i) {
        LevelPower* entry = dynamic_cast<LevelPower*>(powers->objectAtIndex(i));
        // An entry of another type ends the loop, not just its own turn.
        if (!entry) break;
        // With a scaled picture of 100 by 100, the fourth entry has c 1 and r 1, so it stands 100
        // - 13 = 87 right of the origin and 110 below it.
        const CCPoint at(origin.x + c * cw + r * dx, origin.y - r * rh);
        const int count = entry->getCount();
        if (count > 0) {
            CCSprite* picture = spriteNamed("Power" + std::to_string(entry->getPower()) + ".png");
            MenuItemSprite* button =
                picture ? MenuItemSprite::itemFromNormalSprite(picture, this, menu_selector(OverlayLayer::powerClicked))
                        : nullptr;
            if (button) {
                picture->setScale(1);
                const CCSize ps = button->getContentSize();
                // Counts up to 9 have their own label picture; from 10 on the label is the
                // infinity sign.
                CCSprite* label = spriteNamed(count > 9 ? std::string("Infinity.png")
                                                        : "X" + std::to_string(count) + ".png");
                if (label) {
                    label->setAnchorPoint(CCPoint(1, 0));
                    label->setPosition(CCPoint(0.77f * ps.width, 0.1f * ps.height));
                    label->setScale(1);
                    button->addChild(label);
                }
                // The tag carries the power's number to powerClicked, which has no other link to
                // the entry.
                button->setTag(entry->getPower());
                button->setPosition(at);
                m_pBatch->addChild(button);
                m_pPowerupButtonList->addObject(button);
            }
        }
        // Two columns to a row. The step is taken for an entry with a count of 0 too, so it leaves
        // an empty place and the others keep theirs.
        if (++c > 1) {
            c = 0;
            ++r;
        }
    }
}

void OverlayLayer::powerClicked(CCObject* sender) {
    CCNode* button = dynamic_cast<CCNode*>(sender);
    GameState* state = GameState::instance();
    // The power is used before the picker closes, while the button that holds its number is still
    // in place.
    if (button && state->getBikeSprite()) state->usePower(button->getTag(), state->getBikeSprite());
    clubClicked(sender);
}

void OverlayLayer::getMoreClicked(CCObject*) {
    CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect("ButtonSound.ogg");
    // The picker closes first: closing it clears the paused mark, which the open shop holds.
    removeClubs();
    // The shop becomes a child of this layer, unlike the pause menus, which go to the running
    // scene.
    if (SpendCurrencyLayer* shop = SpendCurrencyLayer::layerWithColor(ccc4(7, 7, 7, 0))) addChild(shop);
}

// Safe to repeat in effect: with nothing open it hides what is hidden and empties empty lists,
// though the paused mark is still cleared.
void OverlayLayer::removeClubs() {
    m_bPickerOpen = false;
    GameState::instance()->setIsPaused(false);
    if (m_pClubBackground) m_pClubBackground->setIsVisible(false);
    emptyList(m_pPowerupList);
    emptyList(m_pPowerupButtonList);
}

void OverlayLayer::setStroke(int strokes) {
    // The old digits go first, because the new count may have fewer of them.
    emptyList(m_pHudStrokeList);
    if (!m_pBatch) return;
    const float H = CCDirector::sharedDirector()->getWinSize().height;
    // The title's position is its right edge, so the count starts 5 pixels after it.
    float x = (m_pStrokesTitle ? m_pStrokesTitle->getPosition().x : 0) + 5;
    long n = strokes;
    // A count below zero is drawn as a dash and then the plain digits: -2 becomes the dash
    // followed by 2. The dash hangs lower than the digits, 12 pixels from the top instead of 5.
    if (n < 0) {
        n = -n;
        if (CCSprite* dash = spriteNamed("SmallDash.png")) {
            dash->setAnchorPoint(CCPoint(0, 1));
            dash->setPosition(CCPoint(x, H - 12));
            m_pBatch->addChild(dash);
            m_pHudStrokeList->addObject(dash);
            x += dash->getContentSize().width;
        }
    }
    for (char c : std::to_string(n)) {
        CCSprite* digit = spriteNamed(std::string("Outline") + c + ".png");
        // A digit without a picture takes no room.
        if (!digit) continue;
        digit->setAnchorPoint(CCPoint(0, 1));
        digit->setPosition(CCPoint(x, H - 5));
        m_pBatch->addChild(digit);
        m_pHudStrokeList->addObject(digit);
        // Digits overlap by 3 pixels: at a width of 20, the second digit of 12 starts 17 pixels
        // after the first.
        x += digit->getContentSize().width - 3;
    }
}

// ---- the tick ----------------------------------------------------------------------------------

void OverlayLayer::tickMe(ccTime dt) {
    GameState* state = GameState::instance();
    BikeSprite* ball = state->getBikeSprite();
    if (ball) {
        // Brakes are tested before nitro, as in goButtonClicked, so the face agrees with what a
        // press would try first.
        if (ball->getShowBrakes()) {
            if (m_pGo) showFrame(m_pGo, "Stop.png");
        } else if (ball->getShowNitro()) {
            if (m_pGo) showFrame(m_pGo, "Double.png");
            const int n = ball->getNitroPowerCount();
            if (m_pLeftGauge && m_pRightGauge) {
                m_pLeftGauge->setIsVisible(true);
                m_pRightGauge->setIsVisible(true);
                // The left gauge empties first: 2 charges fill both, 1 fills only the right, and 0
                // leaves both empty.
                showFrame(m_pLeftGauge, n == 2 ? "NitroFull.png" : "NitroEmpty.png");
                showFrame(m_pRightGauge, n == 2 || n == 1 ? "NitroFull.png" : "NitroEmpty.png");
            }
        } else {
            if (m_pLeftGauge) m_pLeftGauge->setIsVisible(false);
            if (m_pRightGauge) m_pRightGauge->setIsVisible(false);
            if (m_pGo) showFrame(m_pGo, "Go.png");
        }
        // The picker button shows only while a shot is possible and no power is active, so a
        // second power cannot be opened from it.
        if (m_pClub) m_pClub->setIsVisible(state->bikeCanHit(ball) && !ball->getPowerInUse());
    }
    // An unarmed dial is hidden again on each tick, which is how it disappears after a shot.
    if (!m_bArmed) {
        if (m_pGoBackground) m_pGoBackground->setIsVisible(false);
        if (m_pArrow) m_pArrow->setIsVisible(false);
        return;
    }
    if (!m_pArrow) return;
    const char* face = "GoButtonArrow.png";
    if (ball && ball->getPowerInUse()) {
        // Powers without a face of their own keep the plain arrow.
        switch (ball->getCurrentLevelPower()) {
            case 1: face = "GoButtonArrowSticky.png"; break;
            case 2: face = "GoButtonArrowSuper.png"; break;
            case 6: face = "GoButtonArrowIce.png"; break;
            case 7: face = "GoButtonArrowBrakes.png"; break;
            default: break;
        }
    }
    // Set on each tick, so a power chosen while the dial is armed changes the arrow at once.
    showFrame(m_pArrow, face);
    if (m_pGoBackground) m_pGoBackground->setIsVisible(true);
    m_pArrow->setIsVisible(true);
    float rotation = m_pArrow->getRotation();
    // The direction turns only after a limit has been passed and is kept in between, so the arrow
    // swings back and forth instead of sticking at an end.
    if (rotation > 60) m_bArrowRising = false;
    if (rotation < -60) m_bArrowRising = true;
    // The speed is 70 degrees a second whatever the frame rate, so one sweep of 120 degrees takes
    // about 1.7 seconds.
    m_pArrow->setRotation(m_bArrowRising ? rotation + 70 * dt : rotation - 70 * dt);
}
