// Shared textures, keyed by the full path of their image.
#pragma once

#include "CCObject.h"

#include <string>
#include <utility>
#include <vector>

namespace cocos2d {

class CCTexture2D;

class CCTextureCache : public CCObject {
public:
    static CCTextureCache* sharedTextureCache();
    // Drops the cache and every texture only it holds (test reset).
    static void purgeSharedTextureCache();

    // Loads path (resolved through CCFileUtils::fullPathFromRelativePath) once and returns the
    // shared texture; null and a log line when the image cannot be read. The pixel format recorded
    // on a new texture is CCTexture2D::defaultAlphaPixelFormat() at this call.
    CCTexture2D* addImage(const char* path);
    // The texture loaded for path (as given, or resolved), or null.
    CCTexture2D* textureForKey(const char* path);
    // Drops every texture nobody else holds (sprites, frames, font pages and extra retains keep theirs).
    void removeUnusedTextures();
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const char* path);
    void removeAllTextures();

    // Entries in load order: full path and texture (tests inspect the pixel format of each).
    std::vector<std::pair<std::string, CCTexture2D*>> entries() const { return m_entries; }
    unsigned int count() const { return static_cast<unsigned int>(m_entries.size()); }

    virtual ~CCTextureCache();

private:
    CCTextureCache() {}
    std::vector<std::pair<std::string, CCTexture2D*>> m_entries;  // each texture retained once
};

}  // namespace cocos2d
