// Draws the running scene once with the software renderer and writes it as a PNG, for a person to
// look at (never compared by the tests).
#pragma once

#include <string>

#include "ccTypes.h"
#include "CCGeometry.h"

namespace playtest {

// Returns false when the picture could not be written. `probe`, when given, receives the colour
// drawn at that design point (y up).
bool takeScreenshot(const std::string& path, const cocos2d::CCPoint* probePoint = nullptr,
                    cocos2d::ccColor4B* probe = nullptr);

}  // namespace playtest
