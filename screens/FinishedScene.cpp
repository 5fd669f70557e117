/*
 * Settles a finished course in one pass. The layer first shows a background and a saving label;
 * when the entry transition ends it saves the total, draws the card, hands out awards and pays
 * bonuses. The order carries the logic: the old best and the next course's lock are read before
 * the save, and the awards count what the save and the clean-pass mark have just stored. Leaving
 * goes home, or back down the scene stack when a challenge is being played.
 */
#include "FinishedScene.h"

#include <climits>
#include <string>

#include "CCTexture2D.h"
#include "CCUserDefault.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "GameParameters.h"
#include "HomeScene.h"
#include "Locale.h"
#include "MenuFurniture.h"
#include "MusicController.h"
#include "NoticeLayer.h"
#include "NotificationNode.h"
#include "PowerUnlockLayer.h"
#include "OnlineService.h"
#include "ScreenTable.h"

#include "GameState.h"

using namespace cocos2d;
using namespace screens;

namespace {

const ccColor3B kUnder = {19, 215, 16};
const ccColor3B kOver = {216, 18, 18};
const ccColor3B kWhite = {255, 255, 255};

CCString* worldNamed(const std::string& name) { return CCString::stringWithString(name); }

// The stored total of world as a number; 0 when none is stored.
int storedTotal(CCString* world) { return DataController::getScoreForWorld(world)->toInt(); }
// An absent total reads as 0 through storedTotal and would look like a superb round: against par
// 36 it is 36 under. Checks on other courses therefore ask this first.
bool hasStoredTotal(CCString* world) { return !DataController::getScoreForWorld(world)->isEmpty(); }

// With no notification node, or one of another type, the cast gives null and the text is dropped;
// the callers pay the credit either way.
void banner(const char* text) {
    if (NotificationNode* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode()))
        banners->addGolfBuxNotification(text);
}

// The stroke count stored for hole n of the course being played; false when none is stored.
bool holeStrokes(int n, int* strokes) {
    auto* scores = GameState::instance()->getWorldScores();
    if (!scores) return false;
    CCString* s = dynamic_cast<CCString*>(scores->objectForKey("Level" + std::to_string(n)));
    if (!s || s->isEmpty()) return false;
    *strokes = s->toInt();
    return true;
}

}  // namespace

const char* const FinishedLayer::kTooFewZirForChallenge = "You do not have enough ruvu zir for a challenge";

bool FinishedScene::initWithWorld(CCString* world, int score) {
    if (!CCScene::init()) return false;
    FinishedLayer* layer = new FinishedLayer();
    layer->autorelease();
    if (layer->initWithWorld(world, score)) addChild(layer);
    return true;
}

FinishedLayer::FinishedLayer()
    : savingLabel(nullptr), score(0), theWorld(nullptr), continueButton(nullptr), challengeButton(nullptr),
      card(nullptr), done(false) {}

FinishedLayer::~FinishedLayer() {
    if (theWorld) theWorld->release();
}

void FinishedLayer::setTheWorld(CCString* world) {
    // Retained before the old one is released, so setting the same string again cannot free it.
    if (world) world->retain();
    if (theWorld) theWorld->release();
    theWorld = world;
}

bool FinishedLayer::initWithWorld(CCString* world, int total) {
    if (!CCLayer::init()) return false;
    score = total;
    // Held as our own copy: the caller's text may change or go after this.
    setTheWorld(new CCString(world ? world->m_sString : std::string()));
    // The new string came with one reference and setTheWorld added a second; dropping the first
    // leaves the layer's own, which the destructor releases.
    theWorld->release();
    CCSize win = winSize();

    // RGB565 has no alpha channel. The format is put back right after the background is loaded, or
    // pictures loaded later would lose their transparency.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB565);
    addHomeBackground(this);
    CCTexture2D::setDefaultAlphaPixelFormat(retrievePixelFormat());

    if ((savingLabel = label(Locale::instance()->getString("tvl_saving_score")->m_sString))) {
        savingLabel->setScale(0.4f);
        savingLabel->setAnchorPoint(ccp(0.5f, 0.5f));
        savingLabel->setPosition(ccp(win.width / 2, win.height / 2));
        addChild(savingLabel);
    }
    return true;
}

void FinishedLayer::onEnterTransitionDidFinish() {
    // The result is written once; a second entry (never expected) shows and grants nothing more.
    if (done) {
        CCLayer::onEnterTransitionDidFinish();
        return;
    }
    done = true;
    CCSize win = winSize();
    MusicController::stopBackgroundMusic();
    if (savingLabel) {
        savingLabel->removeFromParentAndCleanup(false);
        savingLabel = nullptr;
    }

    continueButton = addButton(this, CCSprite::spriteWithFile("ButtonNext.png"), this,
                               menu_selector(FinishedLayer::goButtonClicked), ccp(1, 0), ccp(win.width - 10, 10));
    if (OnlineService::current()->isEnabled() && !DataController::isChallengeMode()) {
        // The right edge sits 1.1 button widths left of the continue button's right edge. In a
        // window 480 wide with a button 100 wide, continue spans 370 to 470 and the challenge
        // button ends at 360, 12 higher.
        CCPoint at = continueButton ? ccp(continueButton->getPosition().x -
                                              1.1f * continueButton->getContentSizeScaled().width,
                                          continueButton->getPosition().y + 12)
                                    : ccp(win.width - 10, 22);
        challengeButton = addButton(this, CCSprite::spriteWithFile("button-createchallenge.png"), this,
                                    menu_selector(FinishedLayer::challengeButtonClicked), ccp(1, 0), at);
    }
    card = addFile(this, "CourseCompleteBg.png", ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2 + 40));

    // No stored total counts as no best at all; a stored 0 is a best like any other.
    int previousBest = hasStoredTotal(theWorld) ? storedTotal(theWorld) : INT_MAX;
    CCString* nextWorld = DataController::getNextWorld(theWorld);
    bool wasOpen = DataController::isWorldUnlocked(nextWorld);
    // The save must come between the two lock checks and after previousBest is read. Were it
    // earlier, a new best of 30 would be compared with the 30 just stored and not count as new.
    DataController::saveScoreForWorld(score, theWorld);
    bool nowOpen = DataController::isWorldUnlocked(nextWorld);
    if (DataController::getNumberOfWorldsUnlocked() == DataController::getNumberOfWorlds())
        DataController::unlockAchievement(1155542);

    int par = DataController::getTotalParForWorld(theWorld);
    showResult(par, previousBest, wasOpen, nowOpen);

    // Level par is enough. The mark is set before the awards because grantCourseAwards counts
    // these marks, this course's included.
    if (!DataController::hasUsedPowerup() && par >= score) DataController::setWorldPassedWithoutPower(theWorld, true);
    grantCourseAwards(par);

    int diff = score - par;
    // Ten or more under par: at par 36 a 26 pays and a 27 does not. The two bonuses are
    // independent, so a 26 without a power-up earns 20.
    if (diff < -9) {
        banner("Gold star! You get 10 Ruvu Zir!");
        CurrencyController::credit(10);
    }
    if (!DataController::hasUsedPowerup() && diff <= 0) {
        banner("Clean ball! You get 10 Ruvu Zir!");
        CurrencyController::credit(10);
    }
    CCUserDefault::sharedUserDefault()->flush();
    CCLayer::onEnterTransitionDidFinish();
}

void FinishedLayer::showResult(int par, int previousBest, bool wasOpen, bool nowOpen) {
    CCSize win = winSize();
    int diff = score - par;
    // Positions are fractions of the card. If the card is missing, the window's size and this
    // layer take its place, so the numbers still have somewhere to go.
    CCSize c = card ? card->getContentSize() : CCSize(win.width, win.height);
    CCNode* onCard = card ? static_cast<CCNode*>(card) : this;
    auto text = [&](const std::string& t, const CCPoint& anchor, const CCPoint& at, const ccColor3B& colour) {
        CCLabelBMFont* l = label(t);
        if (!l) return;
        l->setScale(0.57f);
        l->setAnchorPoint(anchor);
        l->setPosition(at);
        l->setColor(colour);
        onCard->addChild(l);
    };
    text(std::to_string(par), ccp(0.5f, 0.5f), ccp(0.13f * c.width, 0.22f * c.height), kWhite);
    text(std::to_string(score), ccp(1, 0.5f), ccp(0.62f * c.width, 0.22f * c.height), kWhite);
    // At par 36, a 33 gives (-3), a 36 gives (-) and a 40 gives (+4); to_string supplies the minus
    // but no plus.
    std::string d = diff < 0 ? "(" + std::to_string(diff) + ")" : diff == 0 ? "(-)" : "(+" + std::to_string(diff) + ")";
    text(d, ccp(0, 0.5f), ccp(0.64f * c.width, 0.22f * c.height), diff <= 0 ? kUnder : kOver);

    CCPoint middle = ccp(0.41f * c.width, 0.22f * c.height);
    CCSprite* rank = nullptr;
    if (diff <= 0) {
        // A difference of -10 or lower is gold, -9 to -5 silver and -4 to 0 bronze; over par there
        // is no rank.
        const char* frame = diff < -9 ? "RankGold.png" : diff < -4 ? "RankSilver.png" : "RankBronze.png";
        if ((rank = addFrame(onCard, frame, ccp(0.5f, 0.5f), middle))) rank->setScale(1);
    }
    if (!DataController::hasUsedPowerup() && diff <= 0) {
        CCSprite* ball = addFrame(onCard, "BallAward.png", ccp(0.5f, 0.5f), middle);
        if (ball) ball->setScale(1);
        // With both badges present each moves 4% of the card's width away from the middle; a
        // single one stays there.
        if (ball && rank) {
            ball->setPosition(ccp(0.37f * c.width, 0.22f * c.height));
            rank->setPosition(ccp(0.45f * c.width, 0.22f * c.height));
        }
    }

    // A first finish is compared with INT_MAX and so is a new best; equalling the old best is not.
    if (score < previousBest) {
        if (CCSprite* best = addFile(this, "NewBest.png", ccp(0.5f, 0.5f), ccp(win.width / 1.18f, win.height / 2.4f)))
            best->setRotation(10);
        if (nowOpen && !wasOpen)
            addFile(this, "CourseCompleteUnlocked.png", ccp(0.5f, 0.5f),
                    ccp(win.width / 2, win.height / 2 - 130 * CCNode::getMinResIndScale() *
                                                            DataController::getAbsoluteScaleFactor()));
    }
}

void FinishedLayer::announce(int power) {
    PowerUnlockLayer* layer = new PowerUnlockLayer();
    bool built = layer->initWithPower(power);
    layer->autorelease();
    if (!built) return;
    announced.push_back(power);
    if (getParent()) getParent()->addChild(layer);
}

void FinishedLayer::grantCourseAwards(int par) {
    const std::string world = theWorld->m_sString;
    // Read after the save, so this is the best with this round included, while score is this round
    // alone.
    int best = storedTotal(theWorld);
    bool water = DataController::hasHitWater();
    bool sand = DataController::hasHitSand();
    bool powered = DataController::hasUsedPowerup();
    // In the conditions below grant comes last: it runs only when the rest holds, and its result
    // decides whether the power-up is announced.
    auto grant = [](int award) { return DataController::unlockAchievement(award); };

    if (world == "World5" && best < par && !water) grant(1155582);
    if (world == "World34" && best <= par && !water) grant(1155952);
    if (world == "World32" && score < 10 && !powered) grant(1155972);
    if (world == "World4" && best < par && !sand) grant(1155592);
    if (world == "World2") {
        // All nine holes need a stored count at or under their par; a missing count fails like a
        // bogey, and the first failure ends the loop.
        bool noBogey = true;
        for (int n = 1; n <= 9 && noBogey; ++n) {
            int strokes = 0;
            CCString level("Level" + std::to_string(n));
            noBogey = holeStrokes(n, &strokes) &&
                      strokes <= DataController::getParForLevelAndWorld(&level, theWorld)->toInt();
        }
        if (noBogey) grant(1155602);
    }
    if (DataController::getNumberOfWorldsUnlocked() > 4 && grant(1155792)) announce(1);
    if (world == "World11" && par - score > 9 && grant(1155822)) announce(6);

    // With 17 to 19 skipped, 54 courses are looked at, and six of them must stand at ten or more
    // under par.
    int farUnder = 0;
    for (int n = 1; n <= 57; ++n) {
        if (n >= 17 && n <= 19) continue;
        CCString* w = worldNamed("World" + std::to_string(n));
        if (hasStoredTotal(w) && storedTotal(w) - DataController::getTotalParForWorld(w) < -9) ++farUnder;
    }
    if (farUnder > 5 && grant(1155812)) announce(3);

    // The stored check comes first, since a course without a total would read as 0 and pass.
    CCString* sixteen = worldNamed("World16");
    if (hasStoredTotal(sixteen) && storedTotal(sixteen) <= DataController::getTotalParForWorld(sixteen) &&
        grant(1155802))
        announce(2);

    // Counted at this point, so awards granted above can help to make up the thirty, while those
    // granted below count from a later result on.
    if (DataController::getNumberOfAchievementsUnlocked() > 29 && grant(1155842)) {
        announce(5);
        DataController::setPowerUnlocked(5, true);
    }
    if (world == "World35" && hasStoredTotal(theWorld) && best < par && !water) grant(1156022);

    int clean = 0;
    CCArray* worlds = DataController::getAllWorlds();
    for (unsigned i = 0; worlds && i < worlds->count(); ++i) {
        CCString* w = dynamic_cast<CCString*>(worlds->objectAtIndex(i));
        if (!w) break;
        if (DataController::isWorldPassedWithoutPower(w)) ++clean;
    }
    // Two to nine clean courses reach only the first grant, ten or more reach both.
    if (clean > 1) grant(1155942);
    if (clean > 9) grant(1155982);
}

void FinishedLayer::challengeButtonClicked(CCObject*) {
    playClick();
    // A balance of 6 is the least that goes on; nothing is debited here.
    if (CurrencyController::getBalance() < 6) {
        if (NoticeLayer* notice = NoticeLayer::layerWithString(kTooFewZirForChallenge)) addChild(notice);
        return;
    }
    // Asked again at the tap, since the service may have gone off after the button was made.
    if (!OnlineService::current()->isEnabled()) return;
    ScreenArgs args;
    args.course = theWorld->m_sString;
    args.total = score;
    showScreen(Screen::NewChallenge, args);
}

void FinishedLayer::goButtonClicked(CCObject*) {
    playClick();
    if (DataController::isChallengeMode()) {
        CCString* world = theWorld;
        // The name gets a reference of its own that lasts across the pop until challengeComplete
        // has returned.
        world->retain();
        CCDirector::sharedDirector()->popScene();
        DataController::challengeComplete(score, world);
        world->release();
        return;
    }
    fadeToNew<HomeScene>();
}
