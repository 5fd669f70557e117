/*
 * Builds the modal menus shown over a hole and carries out their buttons. Each layer marks the
 * game as paused when it enters the scene, and its handlers either fade it out and resume play or
 * move on to another screen or level. Results pass through GameState (scores, powers, current
 * level and course) and DataController (achievements, selected level), so handlers set those up
 * before they call loadSetLevels. Buttons come from menuButton, which places them around the
 * middle of the window.
 */
#include "HoleMenus.h"

#include <climits>
#include <cstdlib>

#include "DataController.h"
#include "GameState.h"
#include "LevelPower.h"
#include "MenuItemSprite.h"
#include "ScreenTable.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;

namespace {

void buttonSound() { CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect("ButtonSound.ogg"); }

CCActionInterval* easedMove(CCPoint to) {
    return CCEaseInOut::actionWithAction(CCMoveTo::actionWithDuration(0.3f, to), 3.0f);
}

// The stroke count the hole's score entry holds (written when the ball was holed).
int holeStrokes() {
    // Scores are keyed by level name and hold text, so an entry "4" gives 4. With no dictionary,
    // no entry or an entry that is not a string, the running shot count is used instead.
    GameState* state = GameState::instance();
    CCMutableDictionary<std::string, CCObject*>* scores = state->getWorldScores();
    CCString* entry = scores ? dynamic_cast<CCString*>(scores->objectForKey(state->getCurrentLevel())) : nullptr;
    return entry ? std::atoi(entry->getCString()) : state->getLevelShotsTaken();
}

void afterHoleAwards() {
    // Reads the finished hole's results from the game state, so it has to run before a handler
    // replaces the scores or the level changes.
    GameState* state = GameState::instance();
    DataController::checkAfterLevelAchievements(holeStrokes(), state->getCurrentLevel(), state->getCurrentWorld(),
                                                state->getHasHitGreen());
}

void toHome() {
    // A paused director runs no timers or actions, so it is resumed before the home screen is
    // shown.
    CCDirector::sharedDirector()->resume();
    showScreen(Screen::Home);
}

MenuItemSprite* menuButton(CCLayer* layer, const char* image, SEL_MenuHandler handler, int priority,
                           float x, float y, bool left, bool right, bool up, bool down) {
    // Returns null when the image or the button cannot be made, and the menu then simply lacks
    // that button.
    CCSprite* picture = CCSprite::spriteWithFile(image);
    if (!picture) return nullptr;
    MenuItemSprite* button = MenuItemSprite::itemFromNormalSprite(picture, layer, handler, priority);
    if (!button) return nullptr;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const CCSize s = button->getContentSizeScaled();
    // A set flag replaces the x or y passed in; with opposite flags the later one wins. In a 480 x
    // 320 window a 90 x 32 button with left and up is centred at (190, 180), since 90 / 1.8 = 50
    // and 32 / 1.6 = 20. Its right-hand twin sits at x = 290, which leaves a gap of 10 between
    // them.
    if (left) x = win.width / 2 - s.width / 1.8f;
    if (right) x = win.width / 2 + s.width / 1.8f;
    if (up) y = win.height / 2 + s.height / 1.6f;
    if (down) y = win.height / 2 - s.height / 1.6f;
    button->setPosition(CCPoint(x, y));
    layer->addChild(button);
    return button;
}

CCMutableDictionary<std::string, CCObject*>* newScores() {
    CCMutableDictionary<std::string, CCObject*>* scores = new CCMutableDictionary<std::string, CCObject*>();
    // The caller must hand the dictionary to something that retains it before the autorelease pool
    // drains.
    scores->autorelease();
    return scores;
}

}  // namespace

void addToRunningScene(CCNode* layer) {
    // The scene retains the layer. Without a running scene nothing takes it, and an autoreleased
    // layer is then freed with the pool.
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (scene) scene->addChild(layer);
    else CCLog("no running scene to show a hole's menu in");
}

// ---- hole finished -------------------------------------------------------------------------------

LevelFinishedLayer::LevelFinishedLayer()
    : ModalLayer(-2147483646, false), m_pContinue(nullptr), m_pTitle(nullptr), m_bLeaving(false) {}

// Must run once per finished hole, because it advances the hole-in-one count and hands out the
// awards as well as building the dialog.
bool LevelFinishedLayer::init() {
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const float W = win.width, H = win.height;
    if (!CCLayerColor::initWithColorWidthHeight(ccc4(17, 17, 17, 0), W, H)) return false;
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png");
    if (batch) addChild(batch);
    // Children of a batch node must use its texture, so both frames below have to come from this
    // sheet. Without the batch they are added to the layer itself.
    CCNode* holder = batch ? static_cast<CCNode*>(batch) : this;

    GameState* state = GameState::instance();
    const char* title;
    if (state->getLevelShotsTaken() == 1) {
        title = "HoleInOneText.png";
        CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect("Applause.ogg");
        // The count is a run of consecutive holes in one: the third makes it 3 and passes the
        // first test, the sixth passes both, and any other result sets it back to 0.
        state->setHoleInOneCount(state->getHoleInOneCount() + 1);
        if (state->getHoleInOneCount() > 2) DataController::unlockAchievement(1155702);
        if (state->getHoleInOneCount() > 5) DataController::unlockAchievement(1155932);
    } else {
        title = "HoleCompleteText.png";
        state->setHoleInOneCount(0);
    }
    m_pTitle = CCSprite::spriteWithSpriteFrameName(title);
    if (m_pTitle) {
        // The title starts above the window and the button below it, and they slide towards each
        // other: at a height of 320 the title goes from 480 to 192 and the button from -160 to
        // 128.
        m_pTitle->setPosition(CCPoint(W / 2, 1.5f * H));
        m_pTitle->runAction(easedMove(CCPoint(W / 2, 0.6f * H)));
        holder->addChild(m_pTitle);
    }
    if (CCSprite* picture = CCSprite::spriteWithSpriteFrameName("ContinueButton.png")) {
        // cocos2d serves lower touch priorities first, so the button gets a number one below the
        // layer's own.
        m_pContinue = MenuItemSprite::itemFromNormalSprite(picture, this, menu_selector(LevelFinishedLayer::okClicked),
                                                           -2147483647);
    }
    if (m_pContinue) {
        m_pContinue->setPosition(CCPoint(W / 2, -0.5f * H));
        m_pContinue->runAction(easedMove(CCPoint(W / 2, 0.4f * H)));
        holder->addChild(m_pContinue);
    }
    // The background waits out the 0.3 s slide before it darkens.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.3f), CCFadeTo::actionWithDuration(0.3f, 221),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(LevelFinishedLayer::fadedIn)),
                                  nullptr));
    afterHoleAwards();
    return true;
}

void LevelFinishedLayer::okClicked(CCObject*) {
    // A second press while the dialog leaves would store the marks and change scenes twice.
    if (m_bLeaving) return;
    m_bLeaving = true;
    buttonSound();
    GameState* state = GameState::instance();
    // The water and sand marks are passed on when the player continues, not when the dialog opens.
    if (state->getHasHitWater()) DataController::hitWater();
    if (state->getHasHitSand()) DataController::hitSand();
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    if (m_pContinue) m_pContinue->runAction(easedMove(CCPoint(win.width / 2, -0.5f * win.height)));
    if (m_pTitle) m_pTitle->runAction(easedMove(CCPoint(win.width / 2, 1.5f * win.height)));
    // Takes 0.4 s in all, so the 0.3 s slides have finished before the layer is removed.
    runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(0.1f), CCFadeTo::actionWithDuration(0.3f, 0),
        CCCallFunc::actionWithTarget(this, callfunc_selector(LevelFinishedLayer::removeFromParent)), nullptr));
}

void LevelFinishedLayer::removeFromParent() {
    // The scene change is deferred to the next frame: the game state still names the course.
    const std::string world = GameState::instance()->getCurrentWorld();
    // May delete this layer. From here on only the copied course name and free functions are used,
    // no members.
    removeFromParentAndCleanup(true);
    ScreenArgs args;
    args.course = world;
    // The dialog is already gone, so if the scorecard fails the player is sent home rather than
    // left in a paused hole with no menu.
    if (!showScreen(Screen::Scorecard, args)) {
        CCLog("the scorecard of %s cannot be built", world.c_str());
        toHome();
    }
}

void LevelFinishedLayer::onEnter() {
    // Set on entering the scene rather than on construction, so a layer that is built but never
    // shown does not pause the game.
    GameState::instance()->setIsPaused(true);
    ModalLayer::onEnter();
}

// ---- pause menu ------------------------------------------------------------------------------------

PauseLayer* PauseLayer::layerWithColor(const ccColor4B& colour) {
    PauseLayer* layer = new PauseLayer();
    // Nothing else holds the layer yet, so a failed setup deletes it directly. Callers get null in
    // that case.
    if (!layer->initWithColor(colour)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PauseLayer::initWithColor(const ccColor4B& colour) {
    if (!CCLayerColor::initWithColor(colour)) return false;
    // Lower than the -118 given to ModalLayer, so the buttons are asked about a touch before the
    // layer.
    const int p = -133;
    // Challenge play gets two buttons side by side, forfeit and cancel, with no restart. The
    // contender check changes only the picture; both pictures lead to forfeitClicked.
    if (DataController::isChallengeMode()) {
        menuButton(this, DataController::isPlayerContender() ? "ButtonPurchaseCancel.png" : "button-forfeit.png",
                   menu_selector(PauseLayer::forfeitClicked), p, 0, 0, true, false, true, false);
    } else {
        menuButton(this, "ButtonMainMenu.png", menu_selector(PauseLayer::mainMenuClicked), p, 0, 0, true, false, true,
                   false);
    }
    menuButton(this, "ButtonCancel.png", menu_selector(PauseLayer::cancelClicked), p, 0, 0, false, true, true, false);
    if (!DataController::isChallengeMode()) {
        const float C = CCDirector::sharedDirector()->getWinSize().width / 2;
        // No left or right flag is set, so the x passed in counts here and centres the button;
        // only y is computed from a flag.
        menuButton(this, "ButtonRestart.png", menu_selector(PauseLayer::restartClicked), p, C, 0, false, false, false,
                   true);
    }
    runAction(CCFadeTo::actionWithDuration(0.3f, 238));
    return true;
}

void PauseLayer::forfeitClicked(CCObject*) {
    buttonSound();
    CCDirector* director = CCDirector::sharedDirector();
    // With the hole as the only scene, popping it would end the program: the home screen instead.
    if (director->getSceneStackDepth() > 1) director->popScene();
    else toHome();
    // Runs on both paths. The director swaps scenes on a later frame, so this layer still exists
    // here.
    DataController::challengeComplete(CHALLENGE_FORFEIT_SCORE, DataController::getCurrentWorldSelection());
}

void PauseLayer::mainMenuClicked(CCObject*) {
    buttonSound();
    toHome();
}

void PauseLayer::cancelClicked(CCObject*) {
    buttonSound();
    // Play resumes at once, while the menu is still fading out for 0.2 s.
    GameState::instance()->setIsPaused(false);
    runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0.2f, 0),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(PauseLayer::cancelFinished)),
                                  nullptr));
}

void PauseLayer::cancelFinished() { removeFromParentAndCleanup(true); }

void PauseLayer::restartClicked(CCObject*) {
    buttonSound();
    GameState* state = GameState::instance();
    // Rebuilds the powers from the saved copy. Each entry becomes a new LevelPower, so changing a
    // count during the new round leaves the copy intact. A missing copy gives an empty array, and
    // an entry of another type ends the copying with the powers gathered so far.
    CCArray* fresh = CCArray::arrayWithCapacity(10);
    CCArray* copy = state->getPowerCopyArray();
    for (unsigned int i = 0; copy && i < copy->count(); ++i) {
        LevelPower* entry = dynamic_cast<LevelPower*>(copy->objectAtIndex(i));
        if (!entry) break;
        LevelPower* power = new LevelPower();
        power->initWithPower(entry->getPower(), entry->getCount());
        fresh->addObject(power);
        // The array retained the power in addObject, so this drops the reference from new and
        // leaves the array as its owner.
        power->release();
    }
    state->setPowerArray(fresh);
    state->setWorldScores(newScores());
    // The course starts again at its first level. Only the level is set; the selected world stays
    // as it was.
    DataController::setToLevel(CCString::stringWithString("Level1"));
    DataController::resetAchievementStorage();
    DataController::loadSetLevels();
}

void PauseLayer::onEnter() {
    GameState::instance()->setIsPaused(true);
    ModalLayer::onEnter();
}

// ---- practice menu ---------------------------------------------------------------------------------

bool PracticePausedLayer::initWithColor(const ccColor4B& colour, bool holeFinished) {
    if (!CCLayerColor::initWithColor(colour)) return false;
    m_bHoleFinished = holeFinished;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    if (CCSprite* title = CCSprite::spriteWithFile("PracticeText.png")) {
        // Puts the title's centre two title heights below the top edge: a title 30 high in a
        // window of 320 is centred at 260.
        title->setPosition(CCPoint(win.width / 2, win.height - 2 * title->getContentSizeScaled().height));
        addChild(title);
    }
    const int p = -133;
    menuButton(this, "ButtonHoleSelect.png", menu_selector(PracticePausedLayer::holeSelectClicked), p, 0, 0, true,
               false, true, false);
    menuButton(this, "ButtonReplayHole.png", menu_selector(PracticePausedLayer::replayClicked), p, 0, 0, false, true,
               true, false);
    if (holeFinished) {
        menuButton(this, "ButtonMainMenu.png", menu_selector(PracticePausedLayer::mainMenuClicked), p, win.width / 2,
                   0, false, false, false, true);
    } else {
        menuButton(this, "ButtonCancel.png", menu_selector(PracticePausedLayer::cancelClicked), p, 0, 0, false, true,
                   false, true);
        menuButton(this, "ButtonMainMenu.png", menu_selector(PracticePausedLayer::mainMenuClicked), p, 0, 0, true,
                   false, false, true);
    }
    runAction(CCFadeTo::actionWithDuration(0.3f, 238));
    // Awards are due only when the ball was holed; opening the menu in the middle of a hole must
    // not trigger them.
    if (holeFinished) afterHoleAwards();
    return true;
}

void PracticePausedLayer::holeSelectClicked(CCObject*) {
    buttonSound();
    showScreen(Screen::HoleSelect);
}

void PracticePausedLayer::replayClicked(CCObject*) {
    buttonSound();
    CCDirector::sharedDirector()->resume();
    DataController::resetAchievementStorage();
    GameState* state = GameState::instance();
    // With the scores emptied, holeStrokes finds no entry left from the earlier attempt.
    state->setWorldScores(newScores());
    // The level and world being played are copied into the selection before loadSetLevels, so the
    // same hole comes up again. Unlike a restart from the pause menu, the powers are not refilled
    // here.
    DataController::setToLevel(CCString::stringWithString(state->getCurrentLevel()));
    DataController::setToWorld(CCString::stringWithString(state->getCurrentWorld()));
    DataController::loadSetLevels();
}

void PracticePausedLayer::mainMenuClicked(CCObject*) {
    buttonSound();
    toHome();
}

void PracticePausedLayer::cancelClicked(CCObject*) {
    buttonSound();
    // Offered only while the hole is unfinished. Play goes on during the fade, and cancelFinished
    // removes the layer once the fade is done.
    GameState::instance()->setIsPaused(false);
    runAction(CCSequence::actions(
        CCFadeTo::actionWithDuration(0.2f, 0),
        CCCallFunc::actionWithTarget(this, callfunc_selector(PracticePausedLayer::cancelFinished)), nullptr));
}

void PracticePausedLayer::cancelFinished() { removeFromParentAndCleanup(true); }

void PracticePausedLayer::onEnter() {
    GameState::instance()->setIsPaused(true);
    ModalLayer::onEnter();
}
