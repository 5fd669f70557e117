// Draws the running scene once with the software renderer and writes it as a PNG for a person to
// look at, and checks on what such a picture shows: probes of single pixels, whether it is a
// drawn picture rather than a flat or black one, and whether a node really shows where it stands.
#pragma once

#include <string>

#include "ccTypes.h"
#include "CCGeometry.h"

namespace cocos2d {
class CCNode;
}

namespace playtest {

// Returns false when the picture could not be written. `probe`, when given, receives the colour
// drawn at that design point (y up).
bool takeScreenshot(const std::string& path, const cocos2d::CCPoint* probePoint = nullptr,
                    cocos2d::ccColor4B* probe = nullptr);

// What a frame of the running scene (with the notification node) shows, drawn as it is now
// without stepping anything.
struct PictureSummary {
    bool drawn = false;        // false when nothing could be drawn
    double notCommonest = 0;   // share of pixels that differ from the commonest colour
    double nearBlack = 0;      // share of pixels with every channel below 16
    size_t colours = 0;        // distinct colours
};
PictureSummary summarizeRunningScene();

// Share (0..1) of the pixels inside the node's on-screen rectangle that change when the node is
// hidden: 0 when it draws nothing there (off screen, covered, transparent or missing picture).
double shareDrawnBy(cocos2d::CCNode* node);

}  // namespace playtest
