/*
 * Turns a string into a white text picture with SDL_ttf and makes it the texture of a sprite.
 * Initialisation resolves a font name to a file, opens that file at a rounded size through a cache
 * shared by all labels, and then renders. Later text changes render again from the stored file and
 * size. Rendering drops characters the font lacks, cuts the rest to the renderer's texture limit,
 * and replaces the sprite's texture once the new one is ready. Purging the cache closes the shared
 * fonts, and a label reopens its own at its next render.
 */
#include "CCLabelTTF.h"

#include "BMFontConfig.h"
#include "CCConfiguration.h"
#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCTexture2D.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace cocos2d {

namespace {

const char* const kFallbackFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Keyed by file and size, because an open TTF_Font is tied to the size it was opened with. The map
// itself is never deleted, so no destructor touches it at process exit; purgeCachedFonts closes
// its fonts.
std::map<std::pair<std::string, int>, TTF_Font*>& openFonts() {
    static auto* fonts = new std::map<std::pair<std::string, int>, TTF_Font*>();
    return *fonts;
}

bool ensureTTF() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        CCLog("CCLabelTTF: cannot start the font library: %s", TTF_GetError());
        return false;
    }
    return true;
}

// The cache owns the returned font, so callers must not close it or keep it across
// purgeCachedFonts. A failed open is not remembered, so the next call tries again and logs again.
TTF_Font* fontFor(const std::string& file, int size) {
    if (file.empty() || size <= 0 || !ensureTTF()) return nullptr;
    auto key = std::make_pair(file, size);
    auto it = openFonts().find(key);
    if (it != openFonts().end()) return it->second;
    TTF_Font* font = TTF_OpenFont(file.c_str(), size);
    if (!font) {
        CCLog("CCLabelTTF: cannot open font %s: %s", file.c_str(), TTF_GetError());
        return nullptr;
    }
    openFonts()[key] = font;
    return font;
}

// Writes one code point as one to four bytes, six payload bits in each byte after the first.
// U+00E9 takes the second branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give
// 0xA9.
void appendUTF8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int largestTextureSide() {
    const int side = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    return side > 0 ? side : 2048;
}

// Turns a character count into a byte length, so that a cut never splits a multi-byte character.
// Bytes of the form 10xxxxxx belong to the character before them: for an "a" followed by a
// two-byte letter, 2 characters give 3 bytes. A count beyond the end gives the whole length.
size_t utf8PrefixBytes(const std::string& text, int characters) {
    size_t at = 0;
    for (int n = 0; n < characters && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// Cuts a text (already reduced to glyphs of the font and line breaks) so that its picture fits
// in a texture of the renderer's largest side: each line as wide, and as many lines as high.
std::string fitTextureSize(TTF_Font* font, const std::string& text) {
    const int side = largestTextureSide();
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    bool cut = false;
    for (std::string& line : lines) {
        int extent = 0, count = 0;
        // The measurement returns in count how many characters fit within side pixels. Empty lines
        // are kept as blank lines, and a line that cannot be measured stays uncut, which leaves
        // its width to cropToTextureSize.
        if (line.empty() || TTF_MeasureUTF8(font, line.c_str(), side, &extent, &count) != 0) continue;
        const size_t keep = utf8PrefixBytes(line, count);
        if (keep < line.size()) {
            line.resize(keep);
            cut = true;
        }
    }
    const int skip = std::max(1, TTF_FontLineSkip(font));
    const int height = std::max(1, TTF_FontHeight(font));
    // The first line needs the full font height and each further one adds the line skip. With side
    // 2048, height 30 and skip 32 this gives 2018 / 32 + 1 = 64 lines, the last ending at pixel
    // 2046. One line is kept even when the font is taller than the limit.
    const size_t maxLines = side > height ? static_cast<size_t>((side - height) / skip + 1) : 1;
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        cut = true;
    }
    if (!cut) return text;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out.push_back('\n');
        out += lines[i];
    }
    CCLog("CCLabelTTF: text of %zu bytes cut to fit a texture of at most %d x %d pixels", text.size(), side, side);
    return out;
}

// The top-left part of a rendered text that fits the largest texture (glyph overhangs can make
// a picture a few pixels larger than measured). Takes the surface; returns the one to use.
SDL_Surface* cropToTextureSize(SDL_Surface* surface) {
    const int side = largestTextureSide();
    if (surface->w <= side && surface->h <= side) return surface;
    SDL_Surface* cropped = SDL_CreateRGBSurfaceWithFormat(0, std::min(surface->w, side), std::min(surface->h, side),
                                                          32, surface->format->format);
    if (cropped) {
        // Without blending the pixels are copied along with their alpha. Blending would mix the
        // soft glyph edges into the empty target and darken them.
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(surface, nullptr, cropped, nullptr);
    } else {
        CCLog("CCLabelTTF: cannot cut a %d x %d text picture: %s", surface->w, surface->h, SDL_GetError());
    }
    SDL_FreeSurface(surface);
    return cropped;
}

}  // namespace

// A name ending in .ttf or .TTF is looked up as a path, any other as fonts/<name>.ttf. Both fall
// through to the fallback font when nothing is found, and an empty result means that even the
// fallback is absent.
std::string CCLabelTTF::fontFileForName(const char* fontName) {
    const std::string name = fontName ? fontName : "";
    if (!name.empty()) {
        const bool isFile = name.size() > 4 && (name.compare(name.size() - 4, 4, ".ttf") == 0 ||
                                                name.compare(name.size() - 4, 4, ".TTF") == 0);
        if (isFile) {
            const std::string path = CCFileUtils::fullPath(name);
            if (CCFileUtils::fileExists(path.c_str())) return path;
        } else {
            const std::string bundled = CCFileUtils::fullPath("fonts/" + name + ".ttf");
            if (CCFileUtils::fileExists(bundled.c_str())) return bundled;
        }
    }
    if (CCFileUtils::fileExists(kFallbackFontFile)) {
        if (name != "Arial" && name != "Helvetica" && !name.empty()) {
            // Remembers reported names, so many labels with the same unknown font log it once.
            static std::map<std::string, bool> logged;
            if (!logged[name]) {
                logged[name] = true;
                CCLog("CCLabelTTF: font %s not found; using Liberation Sans", name.c_str());
            }
        }
        return kFallbackFontFile;
    }
    return std::string();
}

// Fonts must be closed before TTF_Quit shuts the library down. ensureTTF starts it again at the
// next fontFor call.
void CCLabelTTF::purgeCachedFonts() {
    for (auto& entry : openFonts()) TTF_CloseFont(entry.second);
    openFonts().clear();
    if (TTF_WasInit()) TTF_Quit();
}

CCLabelTTF::CCLabelTTF() : m_fFontSize(0) {}

CCLabelTTF::~CCLabelTTF() {}

CCLabelTTF* CCLabelTTF::labelWithString(const char* text, const char* fontName, float fontSize) {
    CCLabelTTF* label = new CCLabelTTF();
    if (!label->initWithString(text, fontName, fontSize)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

// The font fields must be set before setString, which renders from them. Only a missing font makes
// this fail; if the rendering itself goes wrong, the label still counts as initialised.
bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize) {
    if (!CCSprite::init()) return false;
    m_sFontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    m_fontFile = fontFileForName(fontName);
    if (m_fontFile.empty() || !fontFor(m_fontFile, static_cast<int>(std::lround(fontSize)))) {
        CCLog("CCLabelTTF: no font for %s at size %g", m_sFontName.c_str(), fontSize);
        return false;
    }
    setString(text ? text : "");
    return true;
}

void CCLabelTTF::setString(const char* text) {
    m_sString = text ? text : "";
    renderText(m_sString);
}

void CCLabelTTF::renderText(const std::string& text) {
    TTF_Font* font = fontFor(m_fontFile, static_cast<int>(std::lround(m_fFontSize)));
    if (!font) return;
    // Keep only characters the font has (and line breaks); invalid UTF-8 is dropped by decoding.
    std::string shown;
    for (uint32_t cp : draw_detail::decodeUTF8(text)) {
        // TTF_GlyphIsProvided takes a 16-bit value, so code points above 0xFFFF need the 32-bit
        // variant.
        if (cp == '\n' || (cp <= 0xFFFF ? TTF_GlyphIsProvided(font, static_cast<Uint16>(cp))
                                        : TTF_GlyphIsProvided32(font, cp))) {
            appendUTF8(&shown, cp);
        }
    }
    bool onlyBreaks = true;
    for (char c : shown)
        if (c != '\n') onlyBreaks = false;
    // With nothing visible to draw, the label drops its texture but keeps the font's height at
    // zero width.
    if (shown.empty() || onlyBreaks) {
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = nullptr;
        m_obRect = CCRectZero;
        setContentSize(CCSizeMake(0, static_cast<float>(TTF_FontHeight(font))));
        return;
    }
    shown = fitTextureSize(font, shown);
    const SDL_Color white{255, 255, 255, 255};
    // The plain call does not break lines. A wrap length of 0 makes the wrapped one break at line
    // feeds only.
    SDL_Surface* surface = shown.find('\n') != std::string::npos
                               ? TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), white, 0)
                               : TTF_RenderUTF8_Blended(font, shown.c_str(), white);
    if (!surface) {
        CCLog("CCLabelTTF: cannot render text: %s", TTF_GetError());
        return;
    }
    surface = cropToTextureSize(surface);
    if (!surface) return;
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithSurface(surface)) {
        texture->release();
        return;
    }
    texture->setPath(std::string("label:") + m_sFontName);
    // The old texture is released only now, so a failure above leaves the former picture in place.
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;  // our reference
    setTextureRect(CCRectMake(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

}  // namespace cocos2d
