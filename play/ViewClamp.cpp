/*
 * Limits x and y separately, with margins that allow for the layer scaling about its centre.
 */
#include "ViewClamp.h"

#include <cmath>

namespace play {

LevelVec clampViewPosition(LevelVec p, const ViewBounds& b) {
    float s = b.scale;
    // Width 1024 at scale 1.5 gives -255, then -256 in a 1024 window, so x stops at 256.
    float mx = (b.layerWidth - b.layerWidth * s) * 0.5f + 1.0f;
    float my = (b.layerHeight - b.layerHeight * s) * 0.5f + 1.0f;
    if (b.windowWidth > 1000.0f) {
        mx -= 1.0f;
        my -= 1.0f;
    }
    float x = p.x;
    float y = p.y;
    if (x > -mx) {
        x = -mx;
    } else if (x < mx + s * (b.windowWidth - b.levelWidth)) {
        x = mx + s * (b.windowWidth - b.levelWidth);
    }
    // Raising the layer uncovers what lies below the level, so this is y's upper limit.
    float low = s * (b.levelHeight - 512.0f - b.tileTopOffset) - my;
    if (y > low) {
        y = low;
    } else if (b.capped && y < my + s * (b.windowHeight - 512.0f)) {
        y = my + s * (b.windowHeight - 512.0f);
    }
    return LevelVec{std::roundf(x), std::roundf(y)};
}

}  // namespace play
