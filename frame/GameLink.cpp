#include "GameLink.h"

#ifdef RUVU_HAVE_GAMESTATE
#include "GameState.h"

void GameLink::setIsPaused(bool paused) { GameState::instance()->setIsPaused(paused); }
bool GameLink::getIsPaused() { return GameState::instance()->getIsPaused(); }
void GameLink::touchUp(const cocos2d::CCPoint& glPoint) { GameState::instance()->touchUp(glPoint); }

#else

namespace {
bool pausedMark = false;
}

void GameLink::setIsPaused(bool paused) { pausedMark = paused; }
bool GameLink::getIsPaused() { return pausedMark; }
void GameLink::touchUp(const cocos2d::CCPoint&) {}

#endif
