/*
 * Builds the rows once from the service's list and then runs requests on them, with the answers
 * coming back as observer callbacks. Each button's tag holds its challenge's index in that list,
 * which ties a tap, a dimmed row and the challenge together. The accepting flag or a non-null
 * rejectOverlay marks a request of this screen; acceptedChallenge and rejectedChallenge ignore
 * results while their mark is not set. A confirmed accept prepares DataController and GameState,
 * makes this layer the challenge completer and pushes the power selection; setPlayerScore then
 * submits the total and pops.
 */
#include "SocialPendingChallengesScene.h"

#include <cstdio>
#include <string>

#include "AchievementInterface.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCMutableDictionary.h"
#include "CCTransition.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "GameState.h"
#include "MenuFurniture.h"
#include "NoticeLayer.h"
#include "PowerSelectScene.h"
#include "ScreenLayer.h"
#include "SocialChallengeSummarySprite.h"
#include "sc_challenge.h"
#include "sc_object.h"
#include "sc_score.h"

using namespace cocos2d;

namespace {
const GLubyte kDimmed = 136;

// Level 3 gives "World3". The longest int text, "World-2147483648", has 16 characters and fits the
// buffer. The string is autoreleased, so a caller that keeps it must retain it.
CCString* worldOf(SC_Challenge* challenge) {
    char text[32];
    snprintf(text, sizeof text, "World%d", static_cast<int>(SC_Challenge_GetLevel(challenge)));
    CCString* world = new CCString(text);
    world->autorelease();
    return world;
}

// A course of ours that the player has opened; a level that is none of our courses counts as
// locked.
bool playable(SC_Challenge* challenge) {
    CCString* world = worldOf(challenge);
    CCString* pack = DataController::getLevelPackForWorld(world);
    // Null and an empty pack name both mean no course; the unlock state is asked only for worlds
    // that have a pack.
    if (!pack || pack->getCString()[0] == '\0') return false;
    return DataController::isWorldUnlocked(world);
}

// Gives null for a missing array or an index past its end. The cast is unchecked, so only
// MenuItemSprites may go into these arrays.
MenuItemSprite* buttonAt(CCArray* buttons, unsigned i) {
    return buttons && i < buttons->count() ? static_cast<MenuItemSprite*>(buttons->objectAtIndex(i)) : nullptr;
}
}  // namespace

bool SocialPendingChallengesScene::init() {
    if (!CCScene::init()) return false;
    return addScreenLayer<SocialPendingChallengesLayer>(this) != nullptr;
}

SocialPendingChallengesLayer::SocialPendingChallengesLayer()
    : challenges(nullptr), balanceLabel(nullptr), acceptButtons(nullptr), rejectButtons(nullptr),
      rejectOverlay(nullptr), list(nullptr), backButton(nullptr), accepting(false) {}

// balanceLabel, list and backButton are plain pointers to child nodes, so they are not released
// here. The overlay is still held if the screen goes away during a rejection.
SocialPendingChallengesLayer::~SocialPendingChallengesLayer() {
    CC_SAFE_RELEASE_NULL(acceptButtons);
    CC_SAFE_RELEASE_NULL(rejectButtons);
    CC_SAFE_RELEASE_NULL(rejectOverlay);
    if (challenges) SC_ChallengeList_Release(challenges);
}

bool SocialPendingChallengesLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = screens::winSize();
    screens::addHomeBackground(this);
    MenuItemSprite* back =
        screens::addBackButton(this, this, menu_selector(SocialPendingChallengesLayer::backButtonClicked));
    backButton = back;
    if (CCLabelBMFont* title = screens::label("Pending Challenges")) {
        title->setScale(0.8f);
        title->setAnchorPoint(ccp(0, 0.5f));
        float backW = back ? back->getContentSizeScaled().width : 0;
        float backH = back ? back->getContentSizeScaled().height : 0;
        title->setPosition(ccp(backW + 20, win.height - 10 - backH / 2));
        addChild(title);
    }
    // 36 degrees in 0.3 s make a full turn in 3 s. The tag lets loadedOpenChallenges remove the
    // spinner without a pointer to it.
    if (CCSprite* spinner = CCSprite::spriteWithSpriteFrameName("Loader.png")) {
        spinner->setAnchorPoint(ccp(0.5f, 0.5f));
        spinner->setPosition(ccp(win.width / 2, win.height / 2));
        spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
        addChild(spinner, 100, kSpinnerTag);
    }
    if (CCSprite* icon = CCSprite::spriteWithSpriteFrameName("BuxBig.png")) {
        icon->setScale(0.6f);
        icon->setAnchorPoint(ccp(1, 0));
        icon->setPosition(ccp(0.99f * win.width, 0.01f * win.height));
        addChild(icon);
        CCSize size = icon->getContentSizeScaled();
        balanceLabel = screens::label(std::to_string(CurrencyController::getBalance()));
        if (balanceLabel) {
            balanceLabel->setScale(0.4f);
            balanceLabel->setAnchorPoint(ccp(1, 0.5f));
            // The label's right edge lies 1.06 icon widths left of the icon's right edge: with a
            // scaled width of 50 that is 53, which leaves a gap of 3.
            balanceLabel->setPosition(ccp(icon->getPosition().x - 1.06f * size.width, icon->getPosition().y + 0.5f * size.height));
            addChild(balanceLabel);
        }
    }
    schedule(schedule_selector(SocialPendingChallengesLayer::tickBux), 0.3f);
    // Asked once the spinner is up: a refused request answers inside the call.
    AchievementInterface::instance()->loadOpenChallenges();
    return true;
}

void SocialPendingChallengesLayer::notice(const char* text) {
    if (NoticeLayer* layer = NoticeLayer::layerWithString(text)) addChild(layer, 100);
}

// A null list means that loading failed. The spinner goes first because each outcome, error, empty
// or filled, ends the wait.
void SocialPendingChallengesLayer::loadedOpenChallenges(SC_ChallengeList* loaded) {
    removeChildByTag(kSpinnerTag, true);
    CCSize win = screens::winSize();
    if (!loaded) {
        screens::addCentredLabel(this, "Error loading\nchallenges", 0.6f);
        return;
    }
    if (challenges || list) return;  // shown already
    // Held until the destructor, since later taps and ticks look their challenges up in this list
    // by index.
    SC_ChallengeList_Retain(loaded);
    challenges = loaded;
    unsigned count = SC_ChallengeList_GetChallengesCount(challenges);
    if (count == 0) {
        screens::addCentredLabel(this, "No challenges available", 0.7f);
        return;
    }
    acceptButtons = new CCArray(kMaxRows);
    rejectButtons = new CCArray(kMaxRows);
    CCArray* rows = new CCArray(kMaxRows);
    float spacing = 0;
    unsigned shown = count < kMaxRows ? count : kMaxRows;
    for (unsigned i = 0; i < shown; ++i) {
        SC_Challenge* challenge = SC_ChallengeList_GetChallenge(challenges, i);
        SocialChallengeSummarySprite* row = SocialChallengeSummarySprite::spriteWithChallenge(challenge);
        if (!row) continue;
        row->setScale(0.75f);
        CCSize size = row->getContentSize();
        float w = size.width * 0.75f, h = size.height * 0.75f;
        // The height of the first row that makes it into the list sets the spacing for all of
        // them.
        if (rows->count() == 0) spacing = h;
        MenuItemSprite* accept = screens::addButton(nullptr, CCSprite::spriteWithFile("button-accept.png"), this,
                                                    menu_selector(SocialPendingChallengesLayer::challengeClicked),
                                                    ccp(0, 1), ccp(0.9f * w, 0.78f * h));
        if (!accept) continue;
        accept->setScale(0.6f);
        // The tag is the index in the service's list, not the array position. If challenge 2
        // yields no row, challenge 3 lands at array position 2 but keeps tag 3.
        accept->setTag(static_cast<int>(i));
        row->addChild(accept);
        // Both buttons hang from their top edge, so a scaled accept height of 40 puts reject 46
        // lower, with a gap of 6.
        MenuItemSprite* reject = screens::addButton(
            nullptr, CCSprite::spriteWithFile("button-reject.png"), this,
            menu_selector(SocialPendingChallengesLayer::rejectClicked), ccp(0, 1),
            ccp(0.9f * w, 0.78f * h - 1.15f * accept->getContentSizeScaled().height));
        if (!reject) continue;
        reject->setScale(0.6f);
        reject->setTag(static_cast<int>(i));
        row->addChild(reject);
        if (!SC_Challenge_IsAssigned(challenge)) {  // open to anyone: nothing to reject
            reject->setIsEnabled(false);
            reject->setIsVisible(false);
        }
        // The arrays are filled together and only for a complete row, so equal positions belong to
        // the same challenge. A hidden reject button is added too, to keep them in step.
        acceptButtons->addObject(accept);
        rejectButtons->addObject(reject);
        rows->addObject(row);
    }
    list = new ScrollLayer();
    list->init();
    list->autorelease();
    list->setScrollNodes(rows, spacing, CCRectMake(0, -0.1f * win.height, win.width - 40, 0.68f * win.height), true);
    addChild(list, 100);
    rows->release();
}

// Finds the row by tag, because array positions fall behind the list index once a row was skipped.
// The reject button is then taken from the same array position.
void SocialPendingChallengesLayer::dimRow(unsigned index) {
    for (unsigned i = 0; acceptButtons && i < acceptButtons->count(); ++i) {
        MenuItemSprite* accept = buttonAt(acceptButtons, i);
        if (static_cast<unsigned>(accept->getTag()) != index) continue;
        accept->setIsEnabled(false);
        accept->setOpacity(kDimmed);
        if (MenuItemSprite* reject = buttonAt(rejectButtons, i)) {
            reject->setIsEnabled(false);
            if (reject->getIsVisible()) reject->setOpacity(kDimmed);
        }
    }
}

void SocialPendingChallengesLayer::tickBux(ccTime) {
    if (balanceLabel) balanceLabel->setString(std::to_string(CurrencyController::getBalance()).c_str());
    // While a request runs, setButtonsEnabled has already dimmed everything, so the rows are left
    // alone until the answer.
    if (!challenges || !acceptButtons || accepting || rejectOverlay) return;
    for (unsigned i = 0; i < acceptButtons->count(); ++i) {
        unsigned index = static_cast<unsigned>(buttonAt(acceptButtons, i)->getTag());
        SC_Challenge* challenge = SC_ChallengeList_GetChallenge(challenges, index);
        if (challenge && (SC_Challenge_IsAccepted(challenge) || SC_Challenge_IsRejected(challenge))) dimRow(index);
    }
}

// Hidden reject buttons stay disabled even when the rest is enabled. Enabling also lights rows
// already accepted or rejected; the next tickBux, at most about 0.3 s later, dims them again. The
// back button is not touched here: challengeClicked and acceptedChallenge switch it themselves.
void SocialPendingChallengesLayer::setButtonsEnabled(bool enabled) {
    for (CCArray* buttons : {acceptButtons, rejectButtons}) {
        if (!buttons) continue;
        for (unsigned i = 0; i < buttons->count(); ++i) {
            MenuItemSprite* button = buttonAt(buttons, i);
            button->setIsEnabled(enabled && button->getIsVisible());
            button->setOpacity(enabled ? 255 : kDimmed);
        }
    }
}

void SocialPendingChallengesLayer::challengeClicked(CCObject* sender) {
    screens::playClick();
    CCNode* button = dynamic_cast<CCNode*>(sender);
    if (!button || !challenges || accepting) return;
    SC_Challenge* challenge = SC_ChallengeList_GetChallenge(challenges, static_cast<unsigned>(button->getTag()));
    if (!challenge) return;
    if (!playable(challenge)) {
        notice("You have to unlock this course before\nyou can play this challenge!");
        return;
    }
    // Nothing else may be pressed until the accept is answered: leaving now would lose the
    // wager that the service's confirmation takes.
    accepting = true;
    setButtonsEnabled(false);
    if (MenuItemSprite* back = dynamic_cast<MenuItemSprite*>(backButton)) back->setIsEnabled(false);
    // A false return ends the attempt at once, so the flag, the row buttons and back are restored
    // here. Otherwise they stay locked until acceptedChallenge.
    if (!AchievementInterface::instance()->acceptChallenge(challenge)) {
        accepting = false;
        setButtonsEnabled(true);
        if (MenuItemSprite* back = dynamic_cast<MenuItemSprite*>(backButton)) back->setIsEnabled(true);
        notice("Sorry, you can't afford this challenge!");
    }
}

// The lock is lifted before the result is looked at, so that a failed accept, reported as null,
// leaves the screen usable.
void SocialPendingChallengesLayer::acceptedChallenge(SC_Challenge* accepted) {
    if (!accepting) return;  // an accept of another screen
    accepting = false;
    if (MenuItemSprite* back = dynamic_cast<MenuItemSprite*>(backButton)) back->setIsEnabled(true);
    setButtonsEnabled(true);
    if (!accepted) {
        notice("There was a problem accepting this challenge.");
        return;
    }
    // Kept for setPlayerScore, which needs the challenge again when the round is over.
    setChallenge(accepted);
    DataController::setToLevel(CCString::stringWithCString("Level1"));
    CCString* world = worldOf(accepted);
    DataController::setToWorld(world);
    DataController::setToLevelPack(DataController::getLevelPackForWorld(world));
    DataController::setPracticeMode(false);
    GameState::instance()->setCurrentLevel("Level0");
    DataController::resetAchievementStorage();
    // A fresh, empty table replaces the scores GameState held, so the round starts without results
    // of an earlier one.
    CCMutableDictionary<std::string, CCObject*>* scores = new CCMutableDictionary<std::string, CCObject*>();
    scores->autorelease();
    GameState::instance()->setWorldScores(scores);
    // This layer must outlive the round to receive its total. pushScene keeps the current scene on
    // the director's stack, whereas replacing it would let this layer go.
    DataController::setChallengeCompleter(this);
    if (PowerSelectScene* bag = makeScreen<PowerSelectScene>())
        CCDirector::sharedDirector()->pushScene(CCTransitionFade::transitionWithDuration(0.5f, bag));
}

// The score object belongs to this method and is released after it was handed to the service. If
// it can't be created, nothing is submitted, but the scene is popped all the same.
void SocialPendingChallengesLayer::setPlayerScore(long result) {
    SC_Score* score = nullptr;
    if (SC_Score_New(&score) == SC_OK && score) {
        SC_Score_SetResult(score, static_cast<double>(result));
        if (challenge) SC_Score_SetLevel(score, SC_Challenge_GetLevel(challenge));
        AchievementInterface::instance()->submitContestantScoreForChallenge(score, challenge);
        SC_Score_Release(score);
    }
    CCDirector::sharedDirector()->popScene();
}

void SocialPendingChallengesLayer::rejectClicked(CCObject* sender) {
    screens::playClick();
    CCNode* button = dynamic_cast<CCNode*>(sender);
    if (!button || !challenges || accepting || rejectOverlay) return;
    unsigned index = static_cast<unsigned>(button->getTag());
    SC_Challenge* challenge = SC_ChallengeList_GetChallenge(challenges, index);
    if (!challenge) return;
    // The overlay goes up first: the result of a refused start arrives inside the call.
    CCSize win = screens::winSize();
    rejectOverlay = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 225));
    // The layer's own reference keeps the pointer valid until rejectedChallenge, whichever node
    // holds the overlay as a child.
    rejectOverlay->retain();
    rejectOverlay->setContentSize(win);
    if (CCSprite* spinner = CCSprite::spriteWithSpriteFrameName("Loader.png")) {
        spinner->setPosition(ccp(win.width / 2, win.height / 2));
        spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
        rejectOverlay->addChild(spinner);
    }
    if (CCLabelBMFont* label = screens::label("Rejecting challenge...")) {
        label->setScale(0.7f);
        label->setAnchorPoint(ccp(0.5f, 1));
        label->setPosition(ccp(win.width / 2, win.height - 50));
        rejectOverlay->addChild(label);
    }
    // On the parent the overlay covers this whole layer, including the list, which itself sits at
    // z 100 in here.
    if (getParent()) getParent()->addChild(rejectOverlay, 100);
    else addChild(rejectOverlay, 100);
    // Must come before the request: an answer given inside the call enables the buttons again, and
    // disabling them afterwards would leave them locked.
    setButtonsEnabled(false);
    if (!AchievementInterface::instance()->rejectChallenge(challenge)) dimRow(index);
}

// Runs the same way for success and failure, as the argument is not looked at. Whether the row
// gets dimmed is decided by tickBux from the challenge's own state, which it checks again once
// rejectOverlay is null.
void SocialPendingChallengesLayer::rejectedChallenge(SC_Challenge*) {
    if (!rejectOverlay) return;  // a rejection of another screen
    setButtonsEnabled(true);
    rejectOverlay->removeFromParentAndCleanup(true);
    CC_SAFE_RELEASE_NULL(rejectOverlay);
}

void SocialPendingChallengesLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    CCDirector::sharedDirector()->popScene();
}
