// The start of a hole: the hole chosen in the selection (DataController::getToLevel() of
// getToWorld()) loaded into the game state, with its heads-up display and the course background,
// in a new game scene. Installed as the maker of Screen::Hole (see ScreenTable.h).
#pragma once

#include "ScreenTable.h"

namespace play {
// The hole's scene (autoreleased), or null, with the game state holding neither display nor
// background, when the hole cannot be loaded or its scene not built.
cocos2d::CCScene* makeHoleScene(const ScreenArgs& args);
}  // namespace play
