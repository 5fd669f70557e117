// Parsed bitmap-font description (the text .fnt format). Internal to engine_draw.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cocos2d {
namespace draw_detail {

struct BMFontGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

struct BMFontConfig {
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;
    int scaleH = 0;
    std::map<int, std::string> pages;              // page id -> file name as written in the .fnt
    std::map<uint32_t, BMFontGlyph> glyphs;        // code point -> glyph
    std::map<std::pair<uint32_t, uint32_t>, int> kernings;

    int kerning(uint32_t first, uint32_t second) const {
        auto it = kernings.find({first, second});
        return it == kernings.end() ? 0 : it->second;
    }
};

// Parses the text form. Returns false (and fills *error) when the text has no "common" line, no page or
// a line that cannot be read; unknown line kinds are ignored.
bool parseBMFont(const std::string& text, BMFontConfig* out, std::string* error);

// Decodes UTF-8; invalid sequences (bad lead bytes, truncated or overlong forms, surrogates, values
// past U+10FFFF) are skipped byte by byte.
std::vector<uint32_t> decodeUTF8(const std::string& text);
// Number of code points decodeUTF8 would return.
size_t utf8Length(const std::string& text);
// Byte length of the last well-formed character of text (0 when empty); used to delete backward.
size_t utf8LastCharBytes(const std::string& text);

}  // namespace draw_detail
}  // namespace cocos2d
