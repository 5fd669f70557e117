// A layer that fills its rectangle (0, 0, content size) with a colour; alpha = opacity. The fill
// does not cascade: children keep their own opacity.
#pragma once

#include "CCLayer.h"
#include "CCProtocols.h"

namespace cocos2d {

class CCLayerColor : public CCLayer, public CCRGBAProtocol {
public:
    CCLayerColor();
    virtual ~CCLayerColor();

    static CCLayerColor* node();
    // The window's size.
    static CCLayerColor* layerWithColor(const ccColor4B& color);
    static CCLayerColor* layerWithColorWidthHeight(const ccColor4B& color, GLfloat width, GLfloat height);
    bool init() override;  // transparent black, window size
    virtual bool initWithColor(const ccColor4B& color);
    virtual bool initWithColorWidthHeight(const ccColor4B& color, GLfloat width, GLfloat height);

    void changeWidth(GLfloat width);
    void changeHeight(GLfloat height);
    void changeWidthAndHeight(GLfloat width, GLfloat height);

    // CCRGBAProtocol
    void setColor(const ccColor3B& color) override { m_tColor = color; }
    const ccColor3B& getColor() override { return m_tColor; }
    GLubyte getOpacity() override { return m_cOpacity; }
    void setOpacity(GLubyte opacity) override { m_cOpacity = opacity; }
    void setIsOpacityModifyRGB(bool value) override { m_bOpacityModifyRGB = value; }
    bool getIsOpacityModifyRGB() override { return m_bOpacityModifyRGB; }

    // Kept for the interface; the fill is always drawn alpha-blended.
    virtual void setBlendFunc(ccBlendFunc blend) { m_tBlendFunc = blend; }
    virtual ccBlendFunc getBlendFunc() { return m_tBlendFunc; }

    void draw() override;

protected:
    ccColor3B m_tColor;
    GLubyte m_cOpacity;
    bool m_bOpacityModifyRGB;
    ccBlendFunc m_tBlendFunc;
};

}  // namespace cocos2d
