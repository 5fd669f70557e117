/*
 * Reads sprite sheets into named frames and keeps them in a map. Loading a sheet resolves its
 * path, settles which texture to use, parses the frame entries and stores each good one under its
 * name. The map owns one reference to each frame, so a looked-up pointer is borrowed: a caller
 * that keeps it past a removal must retain it. One shared instance is made on first use.
 */
#include "CCSpriteFrameCache.h"

#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCMutableDictionary.h"
#include "CCSpriteFrame.h"
#include "CCString.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "SheetGeometry.h"

#include <string>

namespace cocos2d {

namespace {

CCSpriteFrameCache* g_sharedFrameCache = nullptr;

typedef CCMutableDictionary<std::string, CCObject*> Dict;

// A missing dictionary, a missing key and a value that is not a string all give an empty string,
// so callers have one case to test.
std::string stringFor(Dict* dict, const char* key) {
    if (!dict) return std::string();
    if (CCString* s = dynamic_cast<CCString*>(dict->objectForKey(key))) return s->m_sString;
    return std::string();
}

// The trailing slash is kept so a file name can be appended directly: "a/b.plist" gives "a/", and
// a bare "b.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    if (!g_sharedFrameCache) g_sharedFrameCache = new CCSpriteFrameCache();
    return g_sharedFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() {
    if (g_sharedFrameCache) {
        CCSpriteFrameCache* cache = g_sharedFrameCache;
        // The global is cleared before the release, so a call to sharedSpriteFrameCache during the
        // teardown makes a new cache instead of returning the dying one.
        g_sharedFrameCache = nullptr;
        cache->release();
    }
}

CCSpriteFrameCache::~CCSpriteFrameCache() { removeSpriteFrames(); }

int CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist) { return addSpriteFramesWithFile(plist, nullptr); }

// Returns how many frames were stored, including those that replaced a frame of the same name.
// Zero covers every failure as well as a sheet in which no entry could be parsed.
int CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, CCTexture2D* givenTexture) {
    if (!plist || !*plist) {
        CCLog("CCSpriteFrameCache: no sheet file given");
        return 0;
    }
    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(plist);
    Dict* root = CCFileUtils::dictionaryWithContentsOfFile(fullPath.c_str());
    if (!root) {
        CCLog("CCSpriteFrameCache: cannot read sheet %s", plist);
        return 0;
    }
    Dict* frames = dynamic_cast<Dict*>(root->objectForKey("frames"));
    if (!frames) {
        CCLog("CCSpriteFrameCache: sheet %s has no frames", plist);
        return 0;
    }
    // A texture passed by the caller wins, and the sheet's metadata is then not looked at.
    CCTexture2D* texture = givenTexture;
    if (!texture) {
        Dict* metadata = dynamic_cast<Dict*>(root->objectForKey("metadata"));
        std::string textureName = stringFor(metadata, "textureFileName");
        if (textureName.empty()) {
            // Older sheets without metadata: the image named like the plist.
            textureName = fullPath;
            const size_t dot = textureName.find_last_of('.');
            // For example "/res/hero.plist" is cut to "/res/hero" and becomes "/res/hero.png".
            if (dot != std::string::npos) textureName.resize(dot);
            textureName += ".png";
        } else if (textureName[0] != '/') {
            // A relative name is taken from the sheet's own directory: "b.png" named in
            // "/res/ui/a.plist" becomes "/res/ui/b.png". A name that starts with a slash is used
            // as it is.
            textureName = directoryOf(fullPath) + textureName;
        }
        texture = CCTextureCache::sharedTextureCache()->addImage(textureName.c_str());
        if (!texture) {
            CCLog("CCSpriteFrameCache: sheet %s: cannot load its texture %s", plist, textureName.c_str());
            return 0;
        }
    }
    int added = 0;
    for (const auto& entry : *frames) {
        Dict* frameDict = dynamic_cast<Dict*>(entry.second);
        if (!frameDict) continue;
        draw_detail::SheetFrame parsed;
        std::string error;
        if (!draw_detail::parseSheetFrame(stringFor(frameDict, "frame"), stringFor(frameDict, "offset"),
                                          stringFor(frameDict, "rotated"), stringFor(frameDict, "sourceColorRect"),
                                          stringFor(frameDict, "sourceSize"), &parsed, &error)) {
            CCLog("CCSpriteFrameCache: sheet %s: frame %s skipped: %s", plist, entry.first.c_str(), error.c_str());
            continue;
        }
        CCSpriteFrame* frame = new CCSpriteFrame();
        frame->initWithTexture(texture, CCRectMake(parsed.x, parsed.y, parsed.w, parsed.h), false,
                               CCPointMake(parsed.offsetX, parsed.offsetY),
                               CCSizeMake(parsed.sourceW, parsed.sourceH));
        addSpriteFrame(frame, entry.first.c_str());
        // addSpriteFrame took its own reference, so dropping the one from new leaves the map as
        // the owner.
        frame->release();
        ++added;
    }
    return added;
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const char* name) {
    if (!frame || !name) return;
    // Retained before the old entry is released: adding the very frame already stored under this
    // name would otherwise destroy it when the map held the last reference.
    frame->retain();
    frame->setName(name);
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        CCSpriteFrame* old = it->second;
        it->second = frame;
        old->release();
    } else {
        m_frames.emplace(name, frame);
    }
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* name) {
    if (!name) {
        CCLog("CCSpriteFrameCache: frame without a name");
        return nullptr;
    }
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        CCLog("CCSpriteFrameCache: frame %s not found", name);
        return nullptr;
    }
    return it->second;
}

void CCSpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, CCSpriteFrame*> old;
    // The swap empties the map before anything is released, so code that runs while a frame is
    // destroyed finds an empty cache and not pointers to dead frames.
    old.swap(m_frames);
    for (auto& entry : old) entry.second->release();
}

void CCSpriteFrameCache::removeSpriteFrameByName(const char* name) {
    if (!name) return;
    auto it = m_frames.find(name);
    if (it == m_frames.end()) return;
    CCSpriteFrame* frame = it->second;
    m_frames.erase(it);
    frame->release();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of one is the map's own reference, so nobody else has retained the frame.
        if (it->second->retainCount() == 1) {
            CCSpriteFrame* frame = it->second;
            // erase returns the next position, which keeps the loop valid after the entry is gone.
            it = m_frames.erase(it);
            frame->release();
        } else {
            ++it;
        }
    }
}

}  // namespace cocos2d
