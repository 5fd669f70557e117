/*
 * Forwards the calls of the GameLink interface to the GameState singleton and registers the
 * function that builds the hole's scene.
 */
#include "PlayInstall.h"

#include "GameLink.h"
#include "GameState.h"
#include "HoleStart.h"
#include "ScreenTable.h"

namespace {

// The shared widgets' calls, on the one game state.
class GameStateLink : public GameLinkTarget {
public:
    void setIsPaused(bool paused) override { GameState::instance()->setIsPaused(paused); }
    bool getIsPaused() override { return GameState::instance()->getIsPaused(); }
    void touchUp(const cocos2d::CCPoint& glPoint) override { GameState::instance()->touchUp(glPoint); }
    void resetHoleInOneCount() override { GameState::instance()->setHoleInOneCount(0); }
};

// Has static storage, so the address given to GameLink::install stays valid for as long as the
// program runs.
GameStateLink gameStateLink;

}  // namespace

void play::install() {
    GameLink::install(&gameStateLink);
    setScreenMaker(Screen::Hole, &play::makeHoleScene);
}
