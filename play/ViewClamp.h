// The camera clamp of a hole: keeps a proposed game-layer position inside the level.
#pragma once

#include "LevelFile.h"

namespace play {

struct ViewBounds {
    float layerWidth = 1024;   // game layer content size
    float layerHeight = 600;
    float scale = 1;           // game layer scale
    float windowWidth = 1024;
    float windowHeight = 600;
    float levelWidth = 1024;
    float levelHeight = 512;
    float tileTopOffset = 0;
    bool capped = false;       // the hole may not show above its top
};

// The view may go neither left nor right of the level, nor below its lowest tile row, nor (for a
// capped hole) above its top at 512; the result is rounded to whole pixels.
LevelVec clampViewPosition(LevelVec proposed, const ViewBounds& bounds);

}  // namespace play
