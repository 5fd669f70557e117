/*
 * Lets the player pack power-ups into a limited bag before a round, or unlock new ones. The layer
 * shows a snapping list with one row per power-up, and the row it rests on decides whether the
 * plus and minus buttons or the unlock button slide in. Plus and minus edit the bag, an array of
 * type and count entries, and updateTotal redraws the free slots and row badges from it. Tee-off
 * hands the bag and a separate copy to the game state and then loads the levels.
 */
#include "PowerSelectScene.h"

#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCLog.h"
#include "CCSpriteFrameCache.h"
#include "ConfirmBuyPowerupLayer.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "FadingNode.h"
#include "LevelPower.h"
#include "MenuFurniture.h"
#include "NoticeLayer.h"
#include "PracticeScene.h"
#include "WorldSelectScene.h"

#include "GameState.h"
#include "TipLayer.h"

using namespace cocos2d;
using namespace screens;

namespace {

const char* const kTooFewZir = "You don't have enough ruvu zir to unlock that.";
const char* const kChallengeWarning =
    "You have accepted a challenge. Hitting the\nback button again will cause you to lose.";

// Awards that bring a power-up with them, checked when the bag opens.
const struct {
    int award;
    int power;
} kAwardPowers[] = {{1155792, 1}, {1155822, 6}, {1155802, 2}, {1155812, 3}, {1155842, 5}, {1155832, 7}};

// Looks up the bag's entry for a type. A type has at most one entry, because plusClicked raises
// the count of an existing entry before it would add another. A null bag or an unpacked type gives
// null.
LevelPower* entryOf(CCArray* bag, int type) {
    for (unsigned i = 0; bag && i < bag->count(); ++i) {
        LevelPower* p = static_cast<LevelPower*>(bag->objectAtIndex(i));
        if (p->getPower() == type) return p;
    }
    return nullptr;
}

CCSpriteFrame* frameNamed(const std::string& name) {
    return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str());
}

}  // namespace

bool PowerSelectScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<PowerSelectLayer>(this);
    return true;
}

PowerSelectLayer::PowerSelectLayer()
    : list(1.0f),
      bag(nullptr),
      teeOff(nullptr),
      teeOffImage(nullptr),
      slotsLabel(nullptr),
      unlockButton(nullptr),
      unlockImage(nullptr),
      plusMinus(nullptr),
      balanceLabel(nullptr),
      warned(false) {}

PowerSelectLayer::~PowerSelectLayer() {
    // Balances the retain in init; the bag is still null if init never got that far.
    if (bag) bag->release();
    CCLog("~PowerSelectLayer");
}

bool PowerSelectLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = winSize();
    float S = CCNode::getMinResIndScale();
    bag = CCArray::arrayWithCapacity(10);
    // The array comes back autoreleased, so without this retain it would be gone before the first
    // tap.
    bag->retain();
    warned = false;
    setIsTouchEnabled(true);

    addHomeBackground(this);
    addFile(this, "WorldSelectBg1.png", ccp(0, 0.5f), ccp(0, win.height / 2));
    MenuItemSprite* back = addBackButton(this, this, menu_selector(PowerSelectLayer::backButtonClicked));
    addTitle(this, "Golfbag.png", back);

    list.begin(CCNode::node());
    // Award unlocks are applied before the rows are built, since each row chooses between a
    // description and a lock by asking whether its power-up is unlocked.
    for (const auto& pair : kAwardPowers)
        if (DataController::isAchievementUnlocked(std::to_string(pair.award).c_str()) &&
            !DataController::isPowerUnlocked(pair.power))
            DataController::setPowerUnlocked(pair.power, true);

    int P = DataController::getNumberOfPowers();
    float h = 0;
    for (int i = 0; i < P; ++i) {
        // Rows are built from the bottom up, so the data is read backwards to put the first
        // power-up on top. With three powers, row 0 at y = 0 takes index 2, and row 2 at twice the
        // row height takes index 0.
        int t = DataController::getPowerAtIndex(P - 1 - i);
        FadingSprite* item = new FadingSprite();
        // When the large picture is missing, an empty sprite still takes the row, so rows and
        // power indexes keep matching.
        if (!item->initWithSpriteFrameName(("Power" + std::to_string(t) + "Large.png").c_str())) item->init();
        item->autorelease();
        CCSize scaled = item->getContentSizeScaled();
        CCSize content = item->getContentSize();
        // The height of the last row built is passed to the list as the row height, so the large
        // pictures need to be equally tall.
        h = scaled.height;
        item->setAnchorPoint(ccp(0, 0.5f));
        item->setPosition(ccp(0.15f * scaled.width, i * scaled.height));
        // updateTotal finds the bag entry for a row through this tag.
        item->setTag(t);
        // Children are placed in the row's unscaled coordinates, so the scaled width is divided by
        // S again. The text starts 0.3 of the picture's width beyond its right edge.
        float x = 1.3f * scaled.width / S;
        // Type 0 counts as open without being looked up. The plus button, the snap and the unlock
        // button apply the same test.
        if (t == 0 || DataController::isPowerUnlocked(t)) {
            if (CCLabelBMFont* d = label(DataController::getPowerDescription(t)->m_sString)) {
                d->setScaleMode(kCCNodeScaleModeNone);
                d->setScale(0.35f);
                d->setAnchorPoint(ccp(0, 0.5f));
                d->setPosition(ccp(x, 0.5f * content.height));
                item->addChild(d);
            }
        } else {
            if (CCSprite* lock = CCSprite::spriteWithSpriteFrameName("LockIcon.png")) {
                lock->setScaleMode(kCCNodeScaleModeNone);
                lock->setScale(1);
                lock->setPosition(ccp(content.width / 2, content.height / 2));
                item->addChild(lock);
            }
            if (CCLabelBMFont* n = label(DataController::getPowerName(t)->m_sString)) {
                n->setScale(0.4f);
                n->setAnchorPoint(ccp(0, 0.5f));
                n->setPosition(ccp(x, 0.65f * content.height));
                item->addChild(n);
            }
            if (CCLabelBMFont* u = label(DataController::getPowerUnlockDesc(t)->m_sString)) {
                u->setScaleMode(kCCNodeScaleModeNone);
                u->setScale(0.3f);
                u->setAnchorPoint(ccp(0, 1));
                u->setPosition(ccp(x, 0.45f * content.height));
                u->setColor(ccc3(109, 175, 236));
                item->addChild(u);
            }
        }
        list.addItem(item);
    }
    list.finish(this, h);

    teeOffImage = CCSprite::spriteWithFile("ButtonTeeOff.png");
    teeOff = addButton(this, teeOffImage, this, menu_selector(PowerSelectLayer::playClicked), ccp(1, 1),
                       ccp(win.width - 10, win.height - 10));
    // This is the button's left edge less a margin of 10. On a 480 wide screen a 100 wide button
    // has its right edge at 470, so the slots picture ends at 360. Without the button the slots
    // move to the right margin.
    float teeX = teeOff ? teeOff->getPosition().x - teeOff->getContentSizeScaled().width - 10 : win.width - 10;
    CCSprite* slots = addFrame(this, "Slots.png", ccp(1, 1), ccp(teeX, win.height - 10));
    CCSize slotsSize = slots ? slots->getContentSizeScaled() : CCSize(0, 0);
    // This text stays until the first plus or minus tap calls updateTotal, so it has to agree with
    // kBagSlots while the bag is empty.
    if ((slotsLabel = label("7"))) {
        slotsLabel->setPosition(ccp(teeX - 0.5f * slotsSize.width, win.height - 10 - slotsSize.height / 1.7f));
        slotsLabel->setColor(ccc3(255, 198, 44));
        slotsLabel->setScale(S * 0.5f);
        addChild(slotsLabel);
    }

    if (CCSprite* unlockPicture = CCSprite::spriteWithSpriteFrameName("UnlockNow.png")) {
        unlockButton = addButton(this, unlockPicture, this, menu_selector(PowerSelectLayer::manualUnlockClicked),
                                 ccp(1, 0.5f), ccp(win.width, win.height / 2));
        if (unlockButton) {
            // The button is parked beyond the right edge, with its left side a tenth of its width
            // outside, until snapToPosition brings it in. Its width is known only once it has been
            // built, hence the second positioning.
            unlockButton->setPosition(ccp(win.width + 1.1f * unlockButton->getContentSizeScaled().width, win.height / 2));
            CCSize c = unlockButton->getContentSize();
            unlockImage = addFrame(unlockButton, "UnlockPower2.png", ccp(0.5f, 0.5f), ccp(0.8f * c.width, 0.5f * c.height));
        }
    }

    plusMinus = CCNode::node();
    addChild(plusMinus);
    float minusWidth = 0;
    if (CCSprite* minusPicture = CCSprite::spriteWithSpriteFrameName("ButtonMinus.png")) {
        minusWidth = minusPicture->getContentSizeScaled().width;
        // The minus button must be the first child: ccTouchesBegan and snapToPosition measure
        // child 0 to work out how far to slide the pair.
        addButton(plusMinus, minusPicture, this, menu_selector(PowerSelectLayer::minusClicked), ccp(0.5f, 0.5f),
                  ccp(5 + 0.5f * minusWidth, 0));
    }
    // Plus stands to the left of minus. With both 40 wide, their centres lie 25 either side of the
    // node's origin, which leaves a gap of 10.
    addButton(plusMinus, CCSprite::spriteWithSpriteFrameName("ButtonPlus.png"), this,
              menu_selector(PowerSelectLayer::plusClicked), ccp(0.5f, 0.5f), ccp(-0.5f * minusWidth - 5, 0));
    // For a 40 wide minus on a 480 wide screen the node sits at 430, and the minus button's right
    // side ends at 475. snapToPosition returns the pair to the same place.
    plusMinus->setPosition(ccp(win.width - minusWidth - 10, win.height / 2));

    list.addHint(this);

    CCSprite* bux = addFrame(this, "BuxBig.png", ccp(1, 0), ccp(0.98f * win.width, 0.01f * win.height));
    if (bux) bux->setScale(0.75f);
    if ((balanceLabel = label(std::to_string(CurrencyController::getBalance())))) {
        balanceLabel->setScale(S * 0.53f);
        balanceLabel->setAnchorPoint(ccp(1, 0.5f));
        CCSize b = bux ? bux->getContentSizeScaled() : CCSize(0, 0);
        CCPoint at = bux ? bux->getPosition() : ccp(0.98f * win.width, 0.01f * win.height);
        // The balance ends just left of the currency picture, level with its middle. Without the
        // picture it falls back to the spot where the picture would have stood.
        balanceLabel->setPosition(ccp(at.x - 1.06f * b.width, at.y + 0.5f * b.height));
        addChild(balanceLabel);
    }

    schedule(schedule_selector(PowerSelectLayer::tick), 1.0f / 60);
    tick(0);
    // This first snap slides in the control that suits the starting row, without waiting for a
    // touch.
    snapToPosition();
    list.markHome();
    // The bag's tip (buying power-ups in a round) until the player has passed it once.
    if (!DataController::hasPassedTip(7)) {
        TipLayer* tip = new TipLayer();
        if (tip->initWithTip(7)) {
            // Once added, the tip is held by the layer, so the creating reference can go to the
            // pool. A tip that failed to build has no other owner and is deleted directly.
            tip->autorelease();
            addChild(tip);
        } else {
            delete tip;
        }
    }
    return true;
}

void PowerSelectLayer::tick(float dt) {
    list.tick(dt);
    // The balance is read anew on every tick, so a purchase made in the confirmation layer shows
    // up without any callback to this screen.
    if (balanceLabel) balanceLabel->setString(std::to_string(CurrencyController::getBalance()).c_str());
}

int PowerSelectLayer::currentSelectedTag() {
    // The list's first position holds the first power-up of the level data.
    return DataController::getPowerAtIndex(list.selectedIndex());
}

void PowerSelectLayer::ccTouchesBegan(CCSet* touches, CCEvent*) {
    CCSize win = winSize();
    if (plusMinus) {
        CCNode* first = static_cast<CCNode*>(plusMinus->getChildren() ? plusMinus->getChildren()->objectAtIndex(0) : nullptr);
        float w = first ? first->getContentSizeScaled().width : 0;
        // While the list is being dragged no row is chosen, so both controls slide out. With 40
        // wide buttons the pair's node goes to 50 past the edge, which puts even the left side of
        // plus 5 beyond it.
        plusMinus->runAction(CCEaseExponentialOut::actionWithAction(
            CCMoveTo::actionWithDuration(0.2f, ccp(win.width + w + 10, win.height / 2))));
    }
    if (unlockButton)
        unlockButton->runAction(CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(
            0.2f, ccp(win.width + 1.1f * unlockButton->getContentSizeScaled().width, win.height / 2))));
    list.touchesBegan(touches, this);
}

void PowerSelectLayer::ccTouchesMoved(CCSet* touches, CCEvent*) { list.touchesMoved(touches, this); }

void PowerSelectLayer::ccTouchesEnded(CCSet*, CCEvent*) {
    list.touchesEnded();
    snapToPosition();
}

void PowerSelectLayer::ccTouchesCancelled(CCSet*, CCEvent*) {}

void PowerSelectLayer::snapToPosition() {
    // A negative result means there is no row to rest on, and neither control is brought in.
    if (list.snap() < 0) return;
    CCSize win = winSize();
    int t = currentSelectedTag();
    if (t == 0 || DataController::isPowerUnlocked(t)) {
        if (plusMinus) {
            CCNode* first =
                static_cast<CCNode*>(plusMinus->getChildren() ? plusMinus->getChildren()->objectAtIndex(0) : nullptr);
            float w = first ? first->getContentSizeScaled().width : 0;
            plusMinus->runAction(CCEaseExponentialOut::actionWithAction(
                CCMoveTo::actionWithDuration(0.2f, ccp(win.width - w - 10, win.height / 2))));
        }
    } else if (unlockButton) {
        // These types have an unlock picture of their own. For another type, or when the frame is
        // not found, the button keeps the picture it had.
        if (unlockImage && (t == 1 || t == 2 || t == 3 || t == 5 || t == 6 || t == 7))
            if (CCSpriteFrame* f = frameNamed("UnlockPower" + std::to_string(t) + ".png")) unlockImage->setDisplayFrame(f);
        unlockButton->runAction(
            CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(0.2f, ccp(win.width, win.height / 2))));
    }
}

// Free slots are the capacity less the sum of all counts, not the number of entries: one entry of
// 2 and one of 1 take three slots.
int PowerSelectLayer::powersAvailable() {
    int used = 0;
    for (unsigned i = 0; i < bag->count(); ++i) used += static_cast<LevelPower*>(bag->objectAtIndex(i))->getCount();
    return kBagSlots - used;
}

// Brings the display into line with the bag, and so has to follow each change to it. A row's badge
// is the child tagged 10: it is created at the first copy, given a new frame as the count changes,
// and removed once the entry is gone.
void PowerSelectLayer::updateTotal() {
    if (slotsLabel) slotsLabel->setString(std::to_string(powersAvailable()).c_str());
    CCArray* items = list.getItems();
    for (unsigned i = 0; items && i < items->count(); ++i) {
        CCSprite* item = static_cast<CCSprite*>(items->objectAtIndex(i));
        LevelPower* entry = entryOf(bag, item->getTag());
        CCSprite* badge = dynamic_cast<CCSprite*>(item->getChildByTag(10));
        if (entry && entry->getCount() >= 1) {
            // The count can climb as far as kBagSlots, so the sprite sheet needs a frame for each
            // number from X1.png up to that limit.
            std::string frame = "X" + std::to_string(entry->getCount()) + ".png";
            if (!badge) {
                if ((badge = CCSprite::spriteWithSpriteFrameName(frame.c_str()))) {
                    badge->setAnchorPoint(ccp(1, 0));
                    badge->setScaleMode(kCCNodeScaleModeNone);
                    badge->setScale(1.3f);
                    badge->setTag(10);
                    CCSize c = item->getContentSize();
                    badge->setPosition(ccp(0.8f * c.width, 0.1f * c.height));
                    item->addChild(badge);
                }
            } else if (CCSpriteFrame* f = frameNamed(frame)) {
                badge->setDisplayFrame(f);
            }
        } else if (badge) {
            item->removeChildByTag(10, true);
        }
    }
}

void PowerSelectLayer::plusClicked(CCObject*) {
    int t = currentSelectedTag();
    // A locked power-up is never packed (the button may still be under the finger while the
    // list moves onto one).
    if (powersAvailable() <= 0 || !(t == 0 || DataController::isPowerUnlocked(t))) {
        playHurt();
        updateTotal();
        return;
    }
    playClick();
    // A repeated power-up raises the count of its entry; a new one gets an entry that starts at 1.
    // Tapping plus twice on the same row leaves one entry with count 2.
    if (LevelPower* entry = entryOf(bag, t)) {
        entry->setCount(entry->getCount() + 1);
    } else {
        LevelPower* p = new LevelPower();
        p->initWithPower(static_cast<powerType>(t), 1);
        // addObject keeps its own reference, so the creating one is left to the autorelease pool.
        p->autorelease();
        bag->addObject(p);
    }
    updateTotal();
}

void PowerSelectLayer::minusClicked(CCObject*) {
    int t = currentSelectedTag();
    if (LevelPower* entry = entryOf(bag, t)) {
        if (entry->getCount() > 0) entry->setCount(entry->getCount() - 1);
        playClick();
        // An entry that falls to 0 leaves the bag, so the next minus on that row finds nothing and
        // plays the hurt sound. The bag may hold the last reference, so the entry must not be used
        // after this line.
        if (entry->getCount() == 0) bag->removeObject(entry);
    } else {
        playHurt();
    }
    updateTotal();
}

void PowerSelectLayer::manualUnlockClicked(CCObject*) {
    playClick();
    int t = currentSelectedTag();
    // Nothing to buy for a power-up that is open already.
    if (t == 0 || DataController::isPowerUnlocked(t)) return;
    // A balance equal to the cost is enough: 50 against a price of 50 goes on to the confirmation.
    // No currency is deducted in this handler.
    if (CurrencyController::getBalance() < DataController::getCostOfPowerup(t)) {
        if (NoticeLayer* notice = NoticeLayer::layerWithString(kTooFewZir)) addChild(notice);
        return;
    }
    if (ConfirmBuyPowerupLayer* confirm = ConfirmBuyPowerupLayer::layerWithPowerupNum(t)) addChild(confirm);
}

void PowerSelectLayer::playClicked(CCObject*) {
    playClick();
    GameState* state = GameState::instance();
    state->setPowerArray(bag);
    // The copy gets LevelPower objects of its own, so later changes to a count in the bag do not
    // alter it. An empty bag gives an empty copy.
    CCArray* copy = CCArray::arrayWithCapacity(bag->count());
    for (unsigned i = 0; i < bag->count(); ++i) {
        LevelPower* p = static_cast<LevelPower*>(bag->objectAtIndex(i));
        LevelPower* c = new LevelPower();
        c->initWithPower(p->getPower(), p->getCount());
        c->autorelease();
        copy->addObject(c);
    }
    state->setPowerCopyArray(copy);
    // The levels are loaded last, when both arrays are already in the game state.
    DataController::loadSetLevels();
}

void PowerSelectLayer::backButtonClicked(CCObject*) {
    playClick();
    // In a challenge, a player who is not the contender cannot simply go back. The first tap only
    // warns and stays; the second reports the forfeit score and pops the scene. The flag is reset
    // only in init, so the warning comes once for each time the screen is built.
    if (DataController::isChallengeMode() && !DataController::isPlayerContender()) {
        if (!warned) {
            warned = true;
            if (NoticeLayer* notice = NoticeLayer::layerWithString(kChallengeWarning)) addChild(notice);
            return;
        }
        DataController::challengeComplete(CHALLENGE_FORFEIT_SCORE, DataController::getCurrentWorldSelection());
        // This path returns to the scene below on the director's stack, whereas the ordinary exits
        // fade to a newly made one.
        CCDirector::sharedDirector()->popScene();
        return;
    }
    // The contender in a challenge returns to world selection; outside a challenge, back leads to
    // practice.
    if (DataController::isChallengeMode())
        fadeToNew<WorldSelectScene>();
    else
        fadeToNew<PracticeScene>();
}
