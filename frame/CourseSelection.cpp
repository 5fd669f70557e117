// The selection the menus build up before a hole (pack, course, hole, practice, challenge) and
// the hand-off into play through the loading card.
#include <string>

#include "CCDirector.h"
#include "CCLog.h"
#include "CCScene.h"
#include "CCTransition.h"
#include "DataController.h"
#include "GameLink.h"
#include "LevelListEntries.h"
#include "IChallengeCompleter.h"
#include "MusicController.h"
#include "NoticeLayer.h"
#include "ScreenTable.h"

using namespace cocos2d;

namespace {

CCString* toLevelPack = nullptr;
CCString* toWorld = nullptr;
CCString* toLevel = nullptr;
bool practiceMode = false;
IChallengeCompleter* challengeCompleter = nullptr;

// Keeps a copy of value in held. The copy is made before the old text is released, so passing
// the held text itself (the scorecard hands back the chosen course) is safe.
void hold(CCString*& held, CCString* value) {
    CCString* copy = value ? new CCString(value->m_sString) : nullptr;
    if (held) held->release();
    held = copy;
}

CCString* autoreleasedCopy(CCString* s) { return s ? CCString::stringWithString(s->m_sString) : nullptr; }

// Shown when a hole cannot be built.
const char* const kHoleNotLoaded = "This hole could not be loaded.";

}  // namespace

void resetCourseSelectionForTests() {
    hold(toLevelPack, nullptr);
    hold(toWorld, nullptr);
    hold(toLevel, nullptr);
    practiceMode = false;
    challengeCompleter = nullptr;
}

void DataController::setToLevelPack(CCString* pack) { hold(toLevelPack, pack); }
void DataController::setToWorld(CCString* world) { hold(toWorld, world); }
void DataController::setToLevel(CCString* level) { hold(toLevel, level); }
CCString* DataController::getToLevelPack() { return toLevelPack; }
CCString* DataController::getToWorld() { return toWorld; }
CCString* DataController::getToLevel() { return toLevel; }

CCArray* DataController::getCurrentLevelPack() {
    CCArray* worlds = CCArray::arrayWithCapacity(30);
    if (toLevelPack)
        for (CCString* w : levellist::texts(toLevelPack->m_sString)) worlds->addObject(w);
    return worlds;
}

void DataController::setPracticeMode(bool practice) { practiceMode = practice; }
bool DataController::isPracticeMode() { return practiceMode; }

void DataController::setChallengeCompleter(IChallengeCompleter* completer) { challengeCompleter = completer; }
IChallengeCompleter* DataController::getChallengeCompleter() { return challengeCompleter; }
bool DataController::isChallengeMode() { return challengeCompleter != nullptr; }
bool DataController::isPlayerContender() { return challengeCompleter && challengeCompleter->isPlayerContender(); }

void DataController::challengeComplete(long score, CCString* world) {
    IChallengeCompleter* completer = challengeCompleter;
    if (!completer) return;  // the round was ended already
    completer->setWorld(world);
    completer->setPlayerScore(score);
    challengeCompleter = nullptr;
}

CCString* DataController::getCurrentWorldSelection() { return CCString::stringWithString("World32"); }

void DataController::loadLevel(CCString* level, CCString* world) {
    hold(toLevel, level);
    hold(toWorld, world);
    if (!showScreen(Screen::LoadingCard, {}, 0)) CCLog("loading card could not be built");
}

void DataController::loadSetLevels() {
    GameLink::resetHoleInOneCount();
    MusicController::playBackgroundMusicForWorld(getToWorld());
    loadLevel(autoreleasedCopy(getToLevel()), autoreleasedCopy(getToWorld()));
}

void DataController::playLevel() {
    // The hole is built by its maker (play/), from the selection held here.
    if (showScreen(Screen::Hole)) return;
    // The hole cannot be played: back to the menu, with a word why.
    CCLog("hole %s of %s could not be loaded", toLevel ? toLevel->getCString() : "(none)",
          toWorld ? toWorld->getCString() : "(none)");
    CCScene* home = buildScreen(Screen::Home);
    if (!home) return;
    if (NoticeLayer* notice = NoticeLayer::layerWithString(kHoleNotLoaded)) home->addChild(notice);
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, home));
}
