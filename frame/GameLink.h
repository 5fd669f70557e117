// What the shared widgets ask of the hole being played: the paused mark (message box, power-up
// announcement), the end of an aim-button hold (touch-down buttons) and, when a course starts,
// a fresh hole-in-one count.
//
// The hole lives in play/, above this folder: play::install() puts its game state in here at
// start-up. Until a target is installed (and after install(nullptr)) a paused mark kept here
// answers, and the other calls go nowhere.
#pragma once

#include "CCGeometry.h"

class GameLinkTarget {
public:
    virtual ~GameLinkTarget() {}
    virtual void setIsPaused(bool paused) = 0;
    virtual bool getIsPaused() = 0;
    virtual void touchUp(const cocos2d::CCPoint& glPoint) {}
    virtual void resetHoleInOneCount() {}
};

namespace GameLink {
void install(GameLinkTarget* target);  // not owned; null puts the stand-in back
void setIsPaused(bool paused);
bool getIsPaused();
void touchUp(const cocos2d::CCPoint& glPoint);
void resetHoleInOneCount();
}  // namespace GameLink
