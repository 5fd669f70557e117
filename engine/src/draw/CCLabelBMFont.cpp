/*
 * Draws text with glyphs cut from the page textures of a bitmap font. loadFont() keeps parsed
 * fonts in a cache, and each label shares ownership of its font and also retains the page
 * textures. setString() runs layout(), which decodes the text and stores one placed rectangle per
 * visible glyph in node space. draw() reuses those rectangles and adds just colour, transform and
 * texture coordinates, so changing the colour needs no new layout.
 */
#include "CCLabelBMFont.h"

#include "BMFontConfig.h"
#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "QuadDrawing.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace cocos2d {

namespace {

// Releases its textures when the last shared pointer goes, which may be long after the cache has
// let go of it. A copy would release them twice, so it is handled only through shared_ptr.
struct CachedFont {
    draw_detail::BMFontConfig config;
    std::map<int, CCTexture2D*> pages;  // retained
    ~CachedFont() {
        for (auto& p : pages) p.second->release();
    }
};

std::map<std::string, std::shared_ptr<CachedFont>>& fontCache() {
    // Never deleted, so no texture is released by static destructors at program exit, when other
    // parts may already be gone.
    static auto* cache = new std::map<std::string, std::shared_ptr<CachedFont>>();
    return *cache;
}

std::shared_ptr<CachedFont> loadFont(const std::string& fntFile) {
    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(fntFile.c_str());
    auto it = fontCache().find(fullPath);
    // The key is the full path, so different relative names for the same file share one entry.
    if (it != fontCache().end()) return it->second;

    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        CCLog("CCLabelBMFont: cannot open font %s", fntFile.c_str());
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Held only by this local until loading succeeds. On an early return it is destroyed and
    // releases the pages loaded so far, and nothing is cached, so the next call tries again.
    auto font = std::make_shared<CachedFont>();
    std::string error;
    if (!draw_detail::parseBMFont(text.str(), &font->config, &error)) {
        CCLog("CCLabelBMFont: font %s cannot be read: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    // Page names are relative to the font file: /a/b/x.fnt with page x.png gives /a/b/x.png. A
    // name starting with "/" is used as it is.
    const size_t slash = fullPath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    for (const auto& page : font->config.pages) {
        const std::string pagePath = page.second[0] == '/' ? page.second : dir + page.second;
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pagePath.c_str());
        if (!texture) {
            CCLog("CCLabelBMFont: font %s: cannot load page %s", fntFile.c_str(), page.second.c_str());
            return nullptr;
        }
        texture->retain();
        font->pages[page.first] = texture;
    }
    fontCache()[fullPath] = font;
    return font;
}

}  // namespace

// Labels in use keep their font through their own shared pointer; only later loads read the file
// again.
void CCLabelBMFont::purgeCachedData() { fontCache().clear(); }

CCLabelBMFont::CCLabelBMFont()
    : m_pConfig(nullptr), m_tColor(ccWHITE), m_cOpacity(255), m_bIsOpacityModifyRGB(false) {}

CCLabelBMFont::~CCLabelBMFont() {
    for (CCTexture2D* t : m_pages) t->release();
}

CCLabelBMFont* CCLabelBMFont::labelWithString(const char* text, const char* fntFile) {
    CCLabelBMFont* label = new CCLabelBMFont();
    if (!label->initWithString(text, fntFile)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool CCLabelBMFont::initWithString(const char* text, const char* fntFile) {
    if (!CCNode::init()) return false;
    if (!fntFile || !*fntFile) {
        CCLog("CCLabelBMFont: no font file given");
        return false;
    }
    std::shared_ptr<CachedFont> font = loadFont(fntFile);
    if (!font) return false;
    m_font = font;
    // Points into the object owned by m_font, so the two must be changed together.
    m_pConfig = &font->config;
    m_sFntFile = fntFile;
    // Initialising again with the same font does not free its pages here, because the font holds
    // references of its own.
    for (CCTexture2D* t : m_pages) t->release();
    m_pages.clear();
    m_pageIds.clear();
    // The label holds its pages too, so a purge of unused textures never takes them.
    for (auto& page : font->pages) {
        page.second->retain();
        // The two vectors run in parallel: layout() finds a page id in one and takes the texture
        // at the same index from the other, so ids may have gaps.
        m_pages.push_back(page.second);
        m_pageIds.push_back(page.first);
    }
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setIsRelativeAnchorPoint(true);
    setString(text ? text : "");
    return true;
}

void CCLabelBMFont::setString(const char* text) {
    m_sString = text ? text : "";
    layout();
}

void CCLabelBMFont::layout() {
    // Cleared before the early returns, so no glyphs of the previous text remain.
    m_glyphs.clear();
    if (!m_pConfig) return;
    const draw_detail::BMFontConfig& font = *m_pConfig;
    const std::vector<uint32_t> codes = draw_detail::decodeUTF8(m_sString);
    if (codes.empty()) {
        setContentSize(CCSizeZero);
        return;
    }
    // A line owns the glyphs from firstGlyph up to the firstGlyph of the next line; for an empty
    // line the two are equal.
    struct Line {
        size_t firstGlyph;
        float width;
    };
    std::vector<Line> lines;
    lines.push_back(Line{0, 0});
    float penX = 0, right = 0;
    uint32_t previous = 0;
    const float lineHeight = static_cast<float>(font.lineHeight);
    int lineIndex = 0;
    for (uint32_t cp : codes) {
        if (cp == '\n') {
            // A glyph can reach past its advance: with offset 1, width 10 and advance 8 the pen
            // stands at 8 but the ink ends at 11, so the larger one counts.
            lines.back().width = std::max(penX, right);
            lines.push_back(Line{m_glyphs.size(), 0});
            ++lineIndex;
            penX = 0;
            right = 0;
            // Zero means no previous character, so nothing is kerned across a line break.
            previous = 0;
            continue;
        }
        auto g = font.glyphs.find(cp);
        // The previous character is left as it was, so kerning applies between the neighbours that
        // do have glyphs.
        if (g == font.glyphs.end()) continue;  // no glyph: skipped
        const draw_detail::BMFontGlyph& glyph = g->second;
        // Applied before placing, since kerning shifts this glyph and all that follow on the line.
        if (previous) penX += static_cast<float>(font.kerning(previous, cp));
        previous = cp;
        // Starts one past the end, which means not found; the check below then leaves the glyph
        // out.
        size_t page = m_pageIds.size();
        for (size_t i = 0; i < m_pageIds.size(); ++i)
            if (m_pageIds[i] == glyph.page) page = i;
        // A glyph without area, such as a space, or with an unknown page gets no rectangle, but
        // still moves the pen below.
        if (page < m_pages.size() && glyph.width > 0 && glyph.height > 0) {
            PlacedGlyph placed;
            // y measured from the top of the line for now; flipped to node space below.
            placed.quad = CCRectMake(penX + glyph.xoffset,
                                     static_cast<float>(lineIndex) * lineHeight + glyph.yoffset + glyph.height,
                                     static_cast<float>(glyph.width), static_cast<float>(glyph.height));
            placed.texRect = CCRectMake(static_cast<float>(glyph.x), static_cast<float>(glyph.y),
                                        static_cast<float>(glyph.width), static_cast<float>(glyph.height));
            // The reference in m_pages keeps this texture alive.
            placed.page = m_pages[page];
            m_glyphs.push_back(placed);
            right = std::max(right, penX + glyph.xoffset + glyph.width);
        }
        penX += static_cast<float>(glyph.xadvance);
    }
    lines.back().width = std::max(penX, right);

    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    // Empty lines count too: "a" followed by a line break is two lines high.
    const float height = static_cast<float>(lines.size()) * lineHeight;
    for (size_t li = 0; li < lines.size(); ++li) {
        const size_t end = li + 1 < lines.size() ? lines[li + 1].firstGlyph : m_glyphs.size();
        // Centres each line within the widest: a line of 60 in a width of 100 moves right by 20.
        const float shift = (widest - lines[li].width) / 2.0f;
        for (size_t gi = lines[li].firstGlyph; gi < end; ++gi) {
            CCRect& q = m_glyphs[gi].quad;
            q.origin.x += shift;
            // With two lines of 20 the height is 40. A glyph on the first line with yoffset 3 and
            // height 12 was stored at 15, so its bottom edge ends up at 25.
            q.origin.y = height - q.origin.y;  // bottom edge in node space, y up
        }
    }
    setContentSize(CCSizeMake(widest, height));
}

void CCLabelBMFont::draw() {
    CCRenderer* renderer = draw_detail::currentRenderer();
    if (!renderer || m_glyphs.empty()) return;
    ccColor4B color{m_tColor.r, m_tColor.g, m_tColor.b, m_cOpacity};
    // Scales the colour by the opacity and leaves alpha unchanged: 200 at opacity 128 becomes 100.
    // The product is computed as an int, so it does not wrap at 255.
    if (m_bIsOpacityModifyRGB) {
        color.r = static_cast<GLubyte>(color.r * m_cOpacity / 255);
        color.g = static_cast<GLubyte>(color.g * m_cOpacity / 255);
        color.b = static_cast<GLubyte>(color.b * m_cOpacity / 255);
    }
    const ccBlendFunc blend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    const CCAffineTransform world = nodeToWorldTransform();
    for (const PlacedGlyph& g : m_glyphs) {
        // The glyph rectangles are in page pixels, and dividing by the page size gives texture
        // coordinates: x = 64 on a page 256 wide is 0.25.
        const float tw = static_cast<float>(g.page->getPixelsWide());
        const float th = static_cast<float>(g.page->getPixelsHigh());
        const float x0 = g.quad.origin.x, y0 = g.quad.origin.y;
        const float x1 = x0 + g.quad.size.width, y1 = y0 + g.quad.size.height;
        const CCPoint corners[4] = {CCPoint(x0, y0), CCPoint(x1, y0), CCPoint(x1, y1), CCPoint(x0, y1)};
        draw_detail::drawTexturedQuad(renderer, g.page, world, corners, g.texRect.origin.x / tw,
                                      g.texRect.origin.y / th, (g.texRect.origin.x + g.texRect.size.width) / tw,
                                      (g.texRect.origin.y + g.texRect.size.height) / th, color, blend);
    }
}

}  // namespace cocos2d
