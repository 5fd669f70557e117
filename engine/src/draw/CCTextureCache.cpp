/*
 * Keeps loaded textures by resolved path, so asking again for the same image returns the one
 * already in memory. The list owns one reference to each texture, and lookups hand out borrowed
 * pointers that a caller must retain to keep past a removal. Lookups scan the list from the front,
 * so their cost grows with the number of textures.
 */
#include "CCTextureCache.h"

#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCTexture2D.h"

#include <string>

namespace cocos2d {

namespace {
CCTextureCache* g_sharedTextureCache = nullptr;
}

CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (!g_sharedTextureCache) g_sharedTextureCache = new CCTextureCache();
    return g_sharedTextureCache;
}

void CCTextureCache::purgeSharedTextureCache() {
    if (g_sharedTextureCache) {
        CCTextureCache* cache = g_sharedTextureCache;
        // Cleared first, so a request made during the teardown gets a new cache.
        g_sharedTextureCache = nullptr;
        cache->release();
    }
}

CCTextureCache::~CCTextureCache() { removeAllTextures(); }

CCTexture2D* CCTextureCache::addImage(const char* path) {
    if (!path || !*path) {
        CCLog("CCTextureCache: addImage without a path");
        return nullptr;
    }
    // Entries are keyed by full path, so different spellings that resolve to the same path share
    // one texture.
    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(path);
    for (auto& entry : m_entries) {
        if (entry.first == fullPath) return entry.second;
    }
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImageFile(fullPath.c_str())) {
        // A failed load is not remembered; a later call for the same path tries again.
        texture->release();
        return nullptr;
    }
    m_entries.emplace_back(fullPath, texture);  // the cache's reference
    return texture;
}

// Tries the path as given, then its resolved form. It never loads anything.
CCTexture2D* CCTextureCache::textureForKey(const char* path) {
    if (!path) return nullptr;
    for (auto& entry : m_entries) {
        if (entry.first == path) return entry.second;
    }
    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(path);
    for (auto& entry : m_entries) {
        if (entry.first == fullPath) return entry.second;
    }
    return nullptr;
}

void CCTextureCache::removeUnusedTextures() {
    std::vector<std::pair<std::string, CCTexture2D*>> kept;
    std::vector<CCTexture2D*> dropped;
    for (auto& entry : m_entries) {
        // A texture is dropped only if the cache holds the sole reference and no autorelease is
        // pending on it.
        if (entry.second->retainCount() == 1 && entry.second->autoreleaseCount() == 0) {
            dropped.push_back(entry.second);
        } else {
            kept.push_back(entry);
        }
    }
    m_entries.swap(kept);
    // Released after the swap, so the list never contains a texture that has been destroyed.
    for (CCTexture2D* texture : dropped) texture->release();
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
    if (!texture) return;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second == texture) {
            // Erasing invalidates the iterator, so the release goes through the argument and the
            // loop ends at once.
            m_entries.erase(it);
            texture->release();
            return;
        }
    }
}

void CCTextureCache::removeTextureForKey(const char* path) { removeTexture(textureForKey(path)); }

void CCTextureCache::removeAllTextures() {
    std::vector<std::pair<std::string, CCTexture2D*>> old;
    old.swap(m_entries);
    for (auto& entry : old) entry.second->release();
}

}  // namespace cocos2d
