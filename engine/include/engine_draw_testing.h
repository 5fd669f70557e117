// Drawing support for tests (linked with engine_testing): finding drawn nodes by what they show,
// pixel probes of the software renderer and the texture cache's entries.
#pragma once

#include "CCGeometry.h"
#include "ccTypes.h"

#include <string>
#include <vector>

namespace cocos2d {

class CCNode;
class CCSprite;

namespace testing {

// Sprites below root (root included) showing the file or sheet frame `name` (see
// CCSprite::getResourceName), depth first in draw order.
std::vector<CCSprite*> findSpritesByResource(CCNode* root, const std::string& name);
// Labels (bitmap font, TrueType, text field) below root whose text is `text`.
std::vector<CCNode*> findLabelsByText(CCNode* root, const std::string& text);
// The text a label node shows (empty for other nodes).
std::string labelText(CCNode* node);

// The colour under a design point (y up) in the frame last drawn by the director's SDL renderer
// (alpha 0 without one).
ccColor4B probePixel(const CCPoint& designPoint);

struct TextureEntry {
    std::string path;  // full path
    int pixelFormat;   // CCTexture2DPixelFormat in force when it was loaded
    unsigned int width, height;
};
std::vector<TextureEntry> textureCacheEntries();

}  // namespace testing
}  // namespace cocos2d
