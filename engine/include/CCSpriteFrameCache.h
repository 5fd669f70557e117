// Frames of sprite sheets by name.
//
// A sheet is a property list with a "frames" dictionary (name -> "frame" "{{x,y},{w,h}}", "offset",
// "rotated", "sourceColorRect", "sourceSize") and a "metadata" dictionary whose "textureFileName" names
// the sheet's image; the image is looked up beside the plist, through the texture cache, so frames
// share the texture of a batch node made on the same image. Rotated or trimmed frames are logged and
// skipped (our packer writes neither).
#pragma once

#include "CCObject.h"

#include <map>
#include <string>
#include <vector>

namespace cocos2d {

class CCSpriteFrame;
class CCTexture2D;

class CCSpriteFrameCache : public CCObject {
public:
    static CCSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    // Adds the frames of a sheet. Returns the number of frames added (0 and a log line when the
    // file or its texture cannot be read).
    int addSpriteFramesWithFile(const char* plist);
    // Same, with the texture given instead of the one the metadata names.
    int addSpriteFramesWithFile(const char* plist, CCTexture2D* texture);
    void addSpriteFrame(CCSpriteFrame* frame, const char* name);

    // The frame, or null and a log line (never an assertion) when no sheet has it.
    CCSpriteFrame* spriteFrameByName(const char* name);

    void removeSpriteFrames();
    void removeSpriteFrameByName(const char* name);
    void removeUnusedSpriteFrames();
    unsigned int count() const { return static_cast<unsigned int>(m_frames.size()); }

    virtual ~CCSpriteFrameCache();

private:
    CCSpriteFrameCache() {}
    std::map<std::string, CCSpriteFrame*> m_frames;  // retained
};

}  // namespace cocos2d
