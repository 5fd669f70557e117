// A text drawn with a bitmap font (the text .fnt format, pages beside the .fnt).
//
// Layout: "\n" starts a new line, nothing wraps; each line is centred in the label. A line is as
// wide as its advances (plus kerning), extended to the right edge of its last glyph when that
// reaches further. Content size = widest line x (lines x lineHeight); an empty text is 0 x 0.
// A character the font has no glyph for, and invalid UTF-8, are skipped.
//
// Parsed fonts are cached per file (setString runs every tick on some labels); the cache holds the
// page textures. Colour and opacity apply to every glyph; glyphs are not child nodes.
#pragma once

#include "CCNode.h"
#include "CCProtocols.h"

#include <memory>
#include <string>
#include <vector>

namespace cocos2d {

class CCTexture2D;
namespace draw_detail {
struct BMFontConfig;
}

class CCLabelBMFont : public CCNode, public CCRGBAProtocol {
public:
    CCLabelBMFont();
    virtual ~CCLabelBMFont();

    // Null (and a log line naming the font) when the font or a page cannot be read.
    static CCLabelBMFont* labelWithString(const char* text, const char* fntFile);
    bool initWithString(const char* text, const char* fntFile);

    virtual void setString(const char* text);
    virtual const char* getString() const { return m_sString.c_str(); }
    const std::string& getFntFile() const { return m_sFntFile; }

    // CCRGBAProtocol
    void setColor(const ccColor3B& color) override { m_tColor = color; }
    const ccColor3B& getColor() override { return m_tColor; }
    GLubyte getOpacity() override { return m_cOpacity; }
    void setOpacity(GLubyte opacity) override { m_cOpacity = opacity; }
    void setIsOpacityModifyRGB(bool value) override { m_bIsOpacityModifyRGB = value; }
    bool getIsOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }

    void draw() override;

    // Number of glyph quads of the current text (tests).
    unsigned int glyphCount() const { return static_cast<unsigned int>(m_glyphs.size()); }

    // Drops every cached font (test reset).
    static void purgeCachedData();

private:
    struct PlacedGlyph {
        CCRect quad;     // node space
        CCRect texRect;  // page pixels
        CCTexture2D* page;
    };
    void layout();

    std::string m_sString;
    std::string m_sFntFile;
    std::shared_ptr<const void> m_font;  // keeps the cached font alive
    const draw_detail::BMFontConfig* m_pConfig;
    std::vector<CCTexture2D*> m_pages;  // retained, by page id order
    std::vector<int> m_pageIds;
    std::vector<PlacedGlyph> m_glyphs;
    ccColor3B m_tColor;
    GLubyte m_cOpacity;
    bool m_bIsOpacityModifyRGB;
};

}  // namespace cocos2d
