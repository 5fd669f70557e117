// A textured rectangle: a whole image, a part of one (texture rect) or a sheet frame.
//
// The sprite's quad covers (0, 0) .. (texture rect size) in node space; its content size is the
// rect size (or the frame's original size). A texture rect larger than the texture repeats the image
// on an axis whose wrap mode is GL_REPEAT and stretches the edge pixels otherwise; a rect with a
// negative or zero size draws nothing.
//
// Colour and opacity (CCRGBAProtocol): opacity is drawn as alpha; when opacity-modifies-colour is
// set (default false, our textures are straight alpha) the drawn colour is colour x opacity / 255.
// Nothing cascades to children.
//
// getResourceName() tells which file or named frame the sprite shows (for tests and debugging).
#pragma once

#include "CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

#include <string>

namespace cocos2d {

class CCTexture2D;
class CCSpriteFrame;

class CCSprite : public CCNode, public CCRGBAProtocol {
public:
    CCSprite();
    virtual ~CCSprite();

    static CCSprite* node();
    static CCSprite* spriteWithFile(const char* fileName);
    static CCSprite* spriteWithFile(const char* fileName, const CCRect& rect);
    static CCSprite* spriteWithTexture(CCTexture2D* texture);
    static CCSprite* spriteWithTexture(CCTexture2D* texture, const CCRect& rect);
    static CCSprite* spriteWithSpriteFrame(CCSpriteFrame* frame);
    static CCSprite* spriteWithSpriteFrameName(const char* frameName);

    // No texture: draws nothing until one is set.
    bool init() override;
    virtual bool initWithTexture(CCTexture2D* texture);
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    virtual bool initWithFile(const char* fileName);
    virtual bool initWithFile(const char* fileName, const CCRect& rect);
    virtual bool initWithSpriteFrame(CCSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const char* frameName);

    // Texture, rect and content size from the frame (overwrites any rect set before). Null is a
    // logged no-op.
    virtual void setDisplayFrame(CCSpriteFrame* frame);
    virtual bool isFrameDisplayed(CCSpriteFrame* frame);
    // A new autoreleased frame of what is shown.
    virtual CCSpriteFrame* displayedFrame();

    // Rect in the texture, in points, y down from the top row. Sets the content size to its size.
    virtual void setTextureRect(const CCRect& rect);
    const CCRect& getTextureRect() const { return m_obRect; }

    // Keeps the texture rect. Null is a logged no-op.
    virtual void setTexture(CCTexture2D* texture);
    virtual CCTexture2D* getTexture() { return m_pobTexture; }

    virtual void setFlipX(bool flip) { m_bFlipX = flip; }
    bool isFlipX() const { return m_bFlipX; }
    bool getFlipX() const { return m_bFlipX; }
    virtual void setFlipY(bool flip) { m_bFlipY = flip; }
    bool isFlipY() const { return m_bFlipY; }
    bool getFlipY() const { return m_bFlipY; }

    virtual void setBlendFunc(ccBlendFunc blend) { m_sBlendFunc = blend; }
    virtual ccBlendFunc getBlendFunc() { return m_sBlendFunc; }

    // CCRGBAProtocol
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override { return m_sColorUnmodified; }
    GLubyte getOpacity() override { return m_nOpacity; }
    void setOpacity(GLubyte opacity) override;
    void setIsOpacityModifyRGB(bool value) override;
    bool getIsOpacityModifyRGB() override { return m_bOpacityModifyRGB; }
    // The colour drawn (colour x opacity / 255 when opacity modifies colour).
    const ccColor3B& getDisplayedColor() const { return m_sColor; }

    void draw() override;

    const std::string& getResourceName() const { return m_resourceName; }
    void setResourceName(const std::string& name) { m_resourceName = name; }

protected:
    void updateColor();

    CCTexture2D* m_pobTexture;  // retained
    CCRect m_obRect;
    ccColor3B m_sColor;
    ccColor3B m_sColorUnmodified;
    GLubyte m_nOpacity;
    bool m_bOpacityModifyRGB;
    bool m_bFlipX;
    bool m_bFlipY;
    ccBlendFunc m_sBlendFunc;
    std::string m_resourceName;
};

}  // namespace cocos2d
