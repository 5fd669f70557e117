/*
 * Turns the text of a .fnt file into lookup tables and decodes UTF-8 into the code points used to
 * search them. parseBMFont() works line by line: readPairs() splits a line into its first word and
 * its pairs, readInt() converts the values, and the first word decides which table is filled. The
 * result is built in a local and moved out at the end, so a failed parse leaves the caller's
 * config untouched. Decoding, counting and backward deletion all rest on decodeOne(), so they
 * agree on what a valid character is.
 */
#include "BMFontConfig.h"

#include <cstdlib>
#include <sstream>

namespace cocos2d {
namespace draw_detail {

namespace {

// Splits "key=value key2="quoted value"" pairs after the line's first word.
std::map<std::string, std::string> readPairs(const std::string& line, std::string* kind) {
    // For the line: page id=0 file="a b.png" the kind is page and the pairs are id -> 0 and file
    // -> a b.png. A key without "=" gets an empty value, and a repeated key keeps its last value.
    std::map<std::string, std::string> pairs;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    *kind = line.substr(start, i - start);
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                ++i;
                // Quotes let a value contain spaces; if the closing quote is absent, the value
                // runs to the end of the line.
                size_t valueStart = i;
                while (i < n && line[i] != '"') ++i;
                value = line.substr(valueStart, i - valueStart);
                if (i < n) ++i;
            } else {
                size_t valueStart = i;
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
                value = line.substr(valueStart, i - valueStart);
            }
        }
        // An "=" with no key before it has been consumed by now and is dropped.
        if (!key.empty()) pairs[key] = value;
    }
    return pairs;
}

// Leaves *out unchanged on failure, so callers can ignore the result for optional fields and keep
// the default. Text after the number is ignored: "12px" reads as 12.
bool readInt(const std::map<std::string, std::string>& pairs, const char* key, int* out) {
    auto it = pairs.find(key);
    if (it == pairs.end()) return false;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // No digits were consumed, so there is no number.
    if (end == it->second.c_str()) return false;
    // Clamped while still a long, so the cast to int cannot change the value: 5000000 becomes
    // 1000000.
    if (v > 1000000) v = 1000000;
    if (v < -1000000) v = -1000000;
    *out = static_cast<int>(v);
    return true;
}

}  // namespace

bool parseBMFont(const std::string& text, BMFontConfig* out, std::string* error) {
    BMFontConfig config;
    bool haveCommon = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string kind;
        auto pairs = readPairs(line, &kind);
        if (kind == "common") {
            if (!readInt(pairs, "lineHeight", &config.lineHeight)) {
                if (error) *error = "common line without lineHeight at line " + std::to_string(lineNo);
                return false;
            }
            // A negative line height would give the label layout a negative total height.
            if (config.lineHeight < 0) config.lineHeight = 0;
            readInt(pairs, "base", &config.base);
            readInt(pairs, "scaleW", &config.scaleW);
            readInt(pairs, "scaleH", &config.scaleH);
            haveCommon = true;
        } else if (kind == "page") {
            int id = 0;
            auto file = pairs.find("file");
            // An empty file name is refused like an absent one, since the font loader builds a
            // path from it.
            if (!readInt(pairs, "id", &id) || file == pairs.end() || file->second.empty()) {
                if (error) *error = "bad page line at line " + std::to_string(lineNo);
                return false;
            }
            config.pages[id] = file->second;
        } else if (kind == "char") {
            int id = 0;
            BMFontGlyph g;
            // The sign is checked before the cast below, which would turn -1 into 4294967295.
            if (!readInt(pairs, "id", &id) || id < 0) {
                if (error) *error = "bad char line at line " + std::to_string(lineNo);
                return false;
            }
            readInt(pairs, "x", &g.x);
            readInt(pairs, "y", &g.y);
            readInt(pairs, "width", &g.width);
            readInt(pairs, "height", &g.height);
            readInt(pairs, "xoffset", &g.xoffset);
            readInt(pairs, "yoffset", &g.yoffset);
            readInt(pairs, "xadvance", &g.xadvance);
            readInt(pairs, "page", &g.page);
            // Fields not given stay 0, and a repeated id replaces the earlier glyph.
            config.glyphs[static_cast<uint32_t>(id)] = g;
        } else if (kind == "kerning") {
            int first = 0, second = 0, amount = 0;
            // Unlike a bad page or char line, an incomplete kerning line is just ignored;
            // kerning() then returns 0 for that pair.
            if (readInt(pairs, "first", &first) && readInt(pairs, "second", &second) &&
                readInt(pairs, "amount", &amount) && first >= 0 && second >= 0) {
                config.kernings[{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}] = amount;
            }
        }
        // info, chars, kernings and unknown lines carry nothing the layout needs.
    }
    // Checked after the last line, so the common line may stand anywhere in the text.
    if (!haveCommon) {
        if (error) *error = "no common line";
        return false;
    }
    if (config.pages.empty()) {
        if (error) *error = "no page line";
        return false;
    }
    *out = std::move(config);
    return true;
}

namespace {

// Returns the length of a well-formed sequence at s[i] and its code point, or 0 when invalid.
size_t decodeOne(const std::string& s, size_t i, uint32_t* cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    size_t len;
    uint32_t v;
    // The high bits of the lead byte give the length and the rest start the value. C3 A9 gives 3,
    // then (3 << 6) | 0x29 = 233, which is U+00E9.
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        v = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before its bytes are read.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        v = (v << 6) | (cc & 0x3F);
    }
    // Smallest value that needs each length, indexed by length. C0 80 decodes to 0, below 0x80, so
    // this overlong form is rejected.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < minimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return len;
}

}  // namespace

std::vector<uint32_t> decodeUTF8(const std::string& text) {
    std::vector<uint32_t> out;
    // Each code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = 0;
        size_t len = decodeOne(text, i, &cp);
        if (len == 0) {
            // Only one byte is skipped, so a good character after a broken one survives: C3 41
            // drops C3 and still yields 0x41.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

size_t utf8Length(const std::string& text) { return decodeUTF8(text).size(); }

size_t utf8LastCharBytes(const std::string& text) {
    if (text.empty()) return 0;
    // Walk back over continuation bytes (at most three) to a lead byte.
    size_t start = text.size() - 1;
    for (int k = 0; k < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++k) --start;
    uint32_t cp = 0;
    size_t len = decodeOne(text, start, &cp);
    // The character must reach exactly to the end. For "a" followed by a stray 80, the walk stops
    // at "a" with length 1 while two bytes remain, so only the stray byte is counted.
    if (len == text.size() - start) return len;
    return 1;  // a stray byte: remove just it
}

}  // namespace draw_detail
}  // namespace cocos2d
