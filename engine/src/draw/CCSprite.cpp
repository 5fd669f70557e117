/*
 * A node that draws one rectangle of a texture, tinted, faded and optionally flipped. The static
 * makers all go through one helper and an init method, and every init that takes a picture ends in
 * initWithTexture() with a rectangle. The setters only store state, which draw() reads on each
 * call. The sprite holds its own reference to the texture, and the rectangle drawn is kept apart
 * from the content size, which may be larger.
 */
#include "CCSprite.h"

#include "CCLog.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "QuadDrawing.h"

namespace cocos2d {

namespace {

// A failed init deletes the sprite and gives null. Otherwise the only reference is handed to the
// autorelease pool, so the caller must retain the sprite or add it to a parent to keep it.
template <class Init>
CCSprite* makeSprite(Init init) {
    CCSprite* sprite = new CCSprite();
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

CCSprite::CCSprite()
    : m_pobTexture(nullptr),
      m_sColor(ccWHITE),
      m_sColorUnmodified(ccWHITE),
      m_nOpacity(255),
      m_bOpacityModifyRGB(false),
      m_bFlipX(false),
      m_bFlipY(false),
      m_sBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA} {}

CCSprite::~CCSprite() { CC_SAFE_RELEASE(m_pobTexture); }

CCSprite* CCSprite::node() {
    return makeSprite([](CCSprite* s) { return s->init(); });
}

CCSprite* CCSprite::spriteWithFile(const char* fileName) {
    return makeSprite([&](CCSprite* s) { return s->initWithFile(fileName); });
}

CCSprite* CCSprite::spriteWithFile(const char* fileName, const CCRect& rect) {
    return makeSprite([&](CCSprite* s) { return s->initWithFile(fileName, rect); });
}

CCSprite* CCSprite::spriteWithTexture(CCTexture2D* texture) {
    return makeSprite([&](CCSprite* s) { return s->initWithTexture(texture); });
}

CCSprite* CCSprite::spriteWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return makeSprite([&](CCSprite* s) { return s->initWithTexture(texture, rect); });
}

CCSprite* CCSprite::spriteWithSpriteFrame(CCSpriteFrame* frame) {
    return makeSprite([&](CCSprite* s) { return s->initWithSpriteFrame(frame); });
}

CCSprite* CCSprite::spriteWithSpriteFrameName(const char* frameName) {
    return makeSprite([&](CCSprite* s) { return s->initWithSpriteFrameName(frameName); });
}

// Also run by initWithTexture(), where it has to come before the texture rectangle is set because
// it empties the rectangle and the size.
bool CCSprite::init() {
    if (!CCNode::init()) return false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setIsRelativeAnchorPoint(true);
    m_obRect = CCRectZero;
    setContentSize(CCSizeZero);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    if (!texture) {
        CCLog("CCSprite: initWithTexture without a texture");
        return false;
    }
    return initWithTexture(texture, CCRectMake(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    if (!texture) {
        CCLog("CCSprite: initWithTexture without a texture");
        return false;
    }
    if (!init()) return false;
    setTexture(texture);
    setTextureRect(rect);
    // Only a fallback: the file and frame inits store their own name first, and that one is kept.
    if (m_resourceName.empty()) m_resourceName = texture->getPath();
    return true;
}

bool CCSprite::initWithFile(const char* fileName) {
    // A null name never reaches the cache and fails like a file that cannot be loaded.
    CCTexture2D* texture = fileName ? CCTextureCache::sharedTextureCache()->addImage(fileName) : nullptr;
    if (!texture) {
        CCLog("CCSprite: cannot make a sprite from file %s", fileName ? fileName : "(null)");
        return false;
    }
    m_resourceName = fileName;
    return initWithTexture(texture);
}

bool CCSprite::initWithFile(const char* fileName, const CCRect& rect) {
    CCTexture2D* texture = fileName ? CCTextureCache::sharedTextureCache()->addImage(fileName) : nullptr;
    if (!texture) {
        CCLog("CCSprite: cannot make a sprite from file %s", fileName ? fileName : "(null)");
        return false;
    }
    m_resourceName = fileName;
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
    if (!frame || !frame->getTexture()) {
        CCLog("CCSprite: initWithSpriteFrame without a frame");
        return false;
    }
    if (!frame->getName().empty()) m_resourceName = frame->getName();
    if (!initWithTexture(frame->getTexture(), frame->getRect())) return false;
    // initWithTexture() has made the content size that of the rectangle; this replaces it with the
    // frame's original size.
    setDisplayFrame(frame);
    return true;
}

bool CCSprite::initWithSpriteFrameName(const char* frameName) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    if (!frame) return false;  // the cache logged the name
    // Holds only if the frame has no name of its own, since initWithSpriteFrame() prefers that.
    m_resourceName = frameName;
    return initWithSpriteFrame(frame);
}

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    if (!frame) {
        CCLog("CCSprite: setDisplayFrame with no frame ignored");
        return;
    }
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect());
    // Must follow setTextureRect(), which sets the content size too. For a 40x30 rectangle with an
    // original size of 64x64, the node measures 64x64 while draw() still covers 40x30.
    setContentSize(frame->getOriginalSize());
    if (!frame->getName().empty()) m_resourceName = frame->getName();
}

// Compares texture and rectangle only, so two frames with different names or original sizes over
// the same area count as the same.
bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) {
    return frame && frame->getTexture() == m_pobTexture && frame->getRect() == m_obRect;
}

// The frame given to setDisplayFrame() is not stored, so this one is put together from the current
// texture, rectangle and content size, without the name.
CCSpriteFrame* CCSprite::displayedFrame() {
    if (!m_pobTexture) return nullptr;
    return CCSpriteFrame::frameWithTexture(m_pobTexture, m_obRect, false, CCPointZero, m_tContentSize);
}

// Overwrites the content size as well, so a size of one's own has to be set after this.
void CCSprite::setTextureRect(const CCRect& rect) {
    m_obRect = rect;
    setContentSize(rect.size);
}

// A null texture leaves the old one in place, so a sprite cannot be emptied this way.
void CCSprite::setTexture(CCTexture2D* texture) {
    if (!texture) {
        CCLog("CCSprite: setTexture with no texture ignored");
        return;
    }
    if (texture == m_pobTexture) return;
    // Retained before the old texture is released, in case the old one holds the last reference to
    // the new.
    texture->retain();
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
}

// Starts from the unmodified colour each time, so repeated fades do not add up and the setters may
// be called in either order. A red of 200 at opacity 128 gives 200 * 128 / 255 = 100, and back at
// 255 it is 200 again.
void CCSprite::updateColor() {
    if (m_bOpacityModifyRGB) {
        m_sColor.r = static_cast<GLubyte>(m_sColorUnmodified.r * m_nOpacity / 255);
        m_sColor.g = static_cast<GLubyte>(m_sColorUnmodified.g * m_nOpacity / 255);
        m_sColor.b = static_cast<GLubyte>(m_sColorUnmodified.b * m_nOpacity / 255);
    } else {
        m_sColor = m_sColorUnmodified;
    }
}

void CCSprite::setColor(const ccColor3B& color) {
    m_sColorUnmodified = color;
    updateColor();
}

void CCSprite::setOpacity(GLubyte opacity) {
    m_nOpacity = opacity;
    updateColor();
}

void CCSprite::setIsOpacityModifyRGB(bool value) {
    m_bOpacityModifyRGB = value;
    updateColor();
}

void CCSprite::draw() {
    if (!m_pobTexture) return;
    // The opacity is always the alpha, also when updateColor() has already scaled the colour by
    // it.
    const ccColor4B color{m_sColor.r, m_sColor.g, m_sColor.b, m_nOpacity};
    // The size comes from the texture rectangle and not from the content size, so changing the
    // content size does not stretch the picture; scaling has to come through the node's transform.
    draw_detail::drawTextureRect(draw_detail::currentRenderer(), m_pobTexture, nodeToWorldTransform(),
                                 m_obRect.size.width, m_obRect.size.height, m_obRect, m_bFlipX, m_bFlipY, color,
                                 m_sBlendFunc);
}

}  // namespace cocos2d
