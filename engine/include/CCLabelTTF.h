// A text drawn with a TrueType font (SDL2_ttf), as a sprite whose texture is the rendered text.
//
// Font names: "name.ttf" (or any path) is looked up through the resource path; a bare name such as
// "Arial" is looked up as "fonts/<name>.ttf" under the resource path first and otherwise mapped to
// the Liberation Sans file of Debian's fonts-liberation
// (/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf), whose metrics match Arial, so
// layout is the same on every machine. The size is in points (= pixels at scale factor 1).
// "\n" starts a new line; characters the font lacks and invalid UTF-8 are skipped. The content size
// is the rendered text's size (0 x font height for an empty text).
#pragma once

#include "CCSprite.h"

#include <string>

namespace cocos2d {

typedef enum {
    CCTextAlignmentLeft,
    CCTextAlignmentCenter,
    CCTextAlignmentRight,
} CCTextAlignment;

class CCLabelTTF : public CCSprite {
public:
    CCLabelTTF();
    virtual ~CCLabelTTF();

    static CCLabelTTF* labelWithString(const char* text, const char* fontName, float fontSize);
    bool initWithString(const char* text, const char* fontName, float fontSize);

    virtual void setString(const char* text);
    virtual const char* getString() { return m_sString.c_str(); }
    const std::string& getFontName() const { return m_sFontName; }
    float getFontSize() const { return m_fFontSize; }

    // The TrueType file a font name resolves to (empty when none can be found).
    static std::string fontFileForName(const char* fontName);
    // Closes every cached font (test reset).
    static void purgeCachedFonts();

protected:
    // Renders text (what is shown) into the label's own texture.
    void renderText(const std::string& text);

    std::string m_sString;
    std::string m_sFontName;
    float m_fFontSize;
    std::string m_fontFile;
};

}  // namespace cocos2d
