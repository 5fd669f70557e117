// The two calls the shared widgets make on the hole's game state: the paused mark (message box)
// and the end of an aim-button hold (touch-down buttons). They reach the single GameState when
// the course-play library is part of the build; until it is, a mark kept here stands in for the
// paused mark and the hold's end goes nowhere.
#pragma once

#include "CCGeometry.h"

namespace GameLink {
void setIsPaused(bool paused);
bool getIsPaused();
void touchUp(const cocos2d::CCPoint& glPoint);
}  // namespace GameLink
