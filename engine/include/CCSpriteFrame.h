// A picture inside a texture (a sprite sheet frame): texture, rect, rotation flag, offset and the
// size of the untrimmed original. Our packer never rotates or trims, so the rect is the picture.
#pragma once

#include "CCGeometry.h"
#include "CCObject.h"

#include <string>

namespace cocos2d {

class CCTexture2D;

class CCSpriteFrame : public CCObject {
public:
    static CCSpriteFrame* frameWithTexture(CCTexture2D* texture, const CCRect& rect);
    static CCSpriteFrame* frameWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                           const CCPoint& offset, const CCSize& originalSize);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCPoint& offset,
                         const CCSize& originalSize);

    CCSpriteFrame();
    virtual ~CCSpriteFrame();

    CCTexture2D* getTexture() const { return m_pobTexture; }
    void setTexture(CCTexture2D* texture);
    // Rects in points (equal to pixels at scale factor 1), y down from the texture's top row.
    const CCRect& getRect() const { return m_obRect; }
    void setRect(const CCRect& rect) { m_obRect = rect; m_obRectInPixels = rect; }
    const CCRect& getRectInPixels() const { return m_obRectInPixels; }
    bool isRotated() const { return m_bRotated; }
    const CCPoint& getOffset() const { return m_obOffset; }
    const CCPoint& getOffsetInPixels() const { return m_obOffset; }
    const CCSize& getOriginalSize() const { return m_obOriginalSize; }
    const CCSize& getOriginalSizeInPixels() const { return m_obOriginalSize; }

    // The name the frame was registered under by the frame cache (empty otherwise).
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

private:
    CCTexture2D* m_pobTexture;
    CCRect m_obRect;
    CCRect m_obRectInPixels;
    bool m_bRotated;
    CCPoint m_obOffset;
    CCSize m_obOriginalSize;
    std::string m_name;
};

}  // namespace cocos2d
