/*
 * Describes a region of a texture, with the offset and the original size that go with it. The
 * short factory and init forms fill in the defaults: not rotated, zero offset and an original size
 * equal to the rect's size.
 */
#include "CCSpriteFrame.h"

#include "CCTexture2D.h"

namespace cocos2d {

CCSpriteFrame::CCSpriteFrame() : m_pobTexture(nullptr), m_bRotated(false) {}

CCSpriteFrame::~CCSpriteFrame() { CC_SAFE_RELEASE(m_pobTexture); }

CCSpriteFrame* CCSpriteFrame::frameWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return frameWithTexture(texture, rect, false, CCPointZero, rect.size);
}

CCSpriteFrame* CCSpriteFrame::frameWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                               const CCPoint& offset, const CCSize& originalSize) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    if (!frame->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return initWithTexture(texture, rect, false, CCPointZero, rect.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                    const CCPoint& offset, const CCSize& originalSize) {
    // Refused before any field is written, so a failed init leaves the frame unchanged.
    if (!texture) return false;
    setTexture(texture);
    m_obRect = rect;
    // Both rects get the same numbers, so points and pixels are one to one here.
    m_obRectInPixels = rect;
    m_bRotated = rotated;
    m_obOffset = offset;
    m_obOriginalSize = originalSize;
    return true;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture) {
    // Null is accepted here, unlike in initWithTexture, and leaves the frame without a texture.
    if (texture == m_pobTexture) return;
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
}

}  // namespace cocos2d
