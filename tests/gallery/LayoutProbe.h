// What a player sees of a screen, measured: every quad the running scene draws is recorded, each
// button and label is matched to its quads (by drawing the scene once without it), and its opaque
// pixels are counted inside and outside the window and under the nodes drawn after it.
#pragma once

#include <string>
#include <vector>

#include "CCGeometry.h"
#include "ccTypes.h"

namespace cocos2d {
class CCNode;
class CCTexture2D;
}  // namespace cocos2d

namespace gallery {

struct DrawnQuad {
    cocos2d::CCTexture2D* texture;  // null for a colour fill
    cocos2d::CCPoint corners[4];    // bottom-left, bottom-right, top-right, top-left (design points)
    float uv[8];
    cocos2d::ccColor4B colors[4];
    bool operator==(const DrawnQuad& o) const;
};

// Draws the running scene and the notification node once and returns the quads in drawing order.
std::vector<DrawnQuad> recordFrame();

// The running scene at a window of width x height pixels (the 1024 x 600 frame letterboxed into
// it), written as a PNG. False when it could not be written.
bool saveScreen(const std::string& path, int width, int height);

// Names every button and label of the rows of an online screen's scrolling list: its visible
// rectangle reaches below the window's bottom edge, so its lowest row may stand partly outside.
inline const char* const kScrollRows = "a row of the scrolling list";

struct Allowance {
    std::string what;        // a button's picture or a label's text, as describe() names it, or kScrollRows
    float leastInside;       // share of its opaque pixels that must lie inside the window
};
struct AllowedOverlap {
    std::string button;      // the covered button, as describe() names it
    std::string cover;       // the node drawn over it
};

// How a node is named in findings: 'button "ButtonBack.png"', 'label "Tip!"'.
std::string describe(cocos2d::CCNode* node);

// The faults of the running scene's layout:
//  - a button or label of which less than 90 % of the opaque pixels (or the allowed share) lie
//    inside the window;
//  - a button of which more than 2 % of the opaque pixels on screen are covered by a node drawn
//    after it, other than its own children, a modal dim layer or anything above such a layer, or a
//    banner of the notification node.
std::vector<std::string> layoutFaults(const std::vector<Allowance>& peeks = {},
                                      const std::vector<AllowedOverlap>& overlaps = {});

}  // namespace gallery
