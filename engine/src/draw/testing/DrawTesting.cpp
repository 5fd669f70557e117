// Drawing test support. Linked into every user of engine_testing as an object file, so the
// reset registration below always runs.
#include "engine_draw_testing.h"

#include "engine_draw.h"
#include "engine_testing.h"

namespace cocos2d {
namespace testing {

namespace {

// The constructor only registers the hook; the caches are purged later, each time resetEngine runs
// its hooks.
struct DrawResetHook {
    DrawResetHook() { addResetHook([] { purgeDrawCaches(); }); }
};

// Constructed during static initialisation, so a test needs no call of its own to get the hook.
const DrawResetHook g_drawResetHook;

}  // namespace

std::vector<CCSprite*> findSpritesByResource(CCNode* root, const std::string& name) {
    std::vector<CCSprite*> out;
    for (CCNode* node : findNodes(root, [&name](CCNode* n) {
             CCSprite* sprite = dynamic_cast<CCSprite*>(n);
             return sprite && sprite->getResourceName() == name;
         })) {
        // The predicate has already confirmed the type with dynamic_cast, so the static_cast
        // holds.
        out.push_back(static_cast<CCSprite*>(node));
    }
    return out;
}

// A null node or one that is no label gives the empty string, which looks the same as a label with
// no text.
std::string labelText(CCNode* node) {
    if (CCLabelBMFont* bm = dynamic_cast<CCLabelBMFont*>(node)) return bm->getString();
    if (CCLabelTTF* ttf = dynamic_cast<CCLabelTTF*>(node)) return ttf->getString();
    return std::string();
}

std::vector<CCNode*> findLabelsByText(CCNode* root, const std::string& text) {
    return findNodes(root, [&text](CCNode* n) {
        // The type check comes first because labelText gives an empty string for other nodes,
        // which would all match a search for empty text.
        return (dynamic_cast<CCLabelBMFont*>(n) || dynamic_cast<CCLabelTTF*>(n)) && labelText(n) == text;
    });
}

ccColor4B probePixel(const CCPoint& designPoint) {
    CCSDLRenderer* renderer = currentSDLRenderer();
    // Without a renderer the result is transparent black, so a test expecting that colour cannot
    // tell the two cases apart.
    if (!renderer) return ccColor4B{0, 0, 0, 0};
    return renderer->probe(designPoint);
}

std::vector<TextureEntry> textureCacheEntries() {
    std::vector<TextureEntry> out;
    for (const auto& entry : CCTextureCache::sharedTextureCache()->entries()) {
        // Only plain values are copied out, so the list stays readable after the cache is purged.
        out.push_back(TextureEntry{entry.first, static_cast<int>(entry.second->getPixelFormat()),
                                   entry.second->getPixelsWide(), entry.second->getPixelsHigh()});
    }
    return out;
}

}  // namespace testing
}  // namespace cocos2d
