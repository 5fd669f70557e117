/*
 * Empties the drawing caches and resets the default texture format and the particle random seed to
 * fixed values.
 */
#include "engine_draw.h"

namespace cocos2d {

void purgeDrawCaches() {
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCLabelBMFont::purgeCachedData();
    CCTextureCache::purgeSharedTextureCache();
    CCLabelTTF::purgeCachedFonts();
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_Default);
    CCParticleSystem::setRandomSeed(1);
}

}  // namespace cocos2d
