// Colour and opacity of a drawable node. The fading containers find it on their children with
// dynamic_cast, and CCFadeTo drives setOpacity through it. The engine never cascades opacity or
// colour to children.
#pragma once

#include "ccTypes.h"

namespace cocos2d {

class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() {}
    virtual void setColor(const ccColor3B& color) = 0;
    virtual const ccColor3B& getColor() = 0;
    virtual GLubyte getOpacity() = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    // When set, the drawn colour is colour x opacity / 255.
    virtual void setIsOpacityModifyRGB(bool value) = 0;
    virtual bool getIsOpacityModifyRGB() = 0;
};

}  // namespace cocos2d
