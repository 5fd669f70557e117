#include "GameLink.h"

namespace {

// Answers while no hole is installed: keeps the paused mark, drops the rest.
class StandIn : public GameLinkTarget {
public:
    void setIsPaused(bool paused) override { pausedMark = paused; }
    bool getIsPaused() override { return pausedMark; }

private:
    bool pausedMark = false;
};

StandIn standIn;
GameLinkTarget* target = &standIn;

}  // namespace

void GameLink::install(GameLinkTarget* t) { target = t ? t : &standIn; }
void GameLink::setIsPaused(bool paused) { target->setIsPaused(paused); }
bool GameLink::getIsPaused() { return target->getIsPaused(); }
void GameLink::touchUp(const cocos2d::CCPoint& glPoint) { target->touchUp(glPoint); }
void GameLink::resetHoleInOneCount() { target->resetHoleInOneCount(); }
