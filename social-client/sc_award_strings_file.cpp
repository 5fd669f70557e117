// Reader of .strings files (the awards' localized texts, the score formatter's configuration).
#include <string>

#include "sc_award.h"

namespace {

// These bytes end a token written without quotes. The slash is not among them, so a//b is read as
// one token, while with a space before the slashes the rest of the line is a comment.
constexpr bool quotable(unsigned c) {
    if (c < 0x20 || c >= 0x7F) return true; // control bytes, 0x7F and every byte from 0x80
    switch (c) {
    case ' ': case '"': case '\'': case '(': case ')': case ',': case ';': case '<': case '=': case '>':
    case '[': case ']': case '\\': case '`': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// Holds one bit per byte value, worked out at compile time: the semicolon is 59, so it sits in
// bits[7] at bit 3.
struct QuotableTable {
    uint8_t bits[32];
    constexpr QuotableTable() : bits() {
        for (unsigned c = 0; c < 256; ++c)
            if (quotable(c)) bits[c / 8] = static_cast<uint8_t>(bits[c / 8] | (1u << (c % 8)));
    }
};
constexpr QuotableTable kQuotables;

// The unsigned parameter keeps the index within 0 to 31; a signed char from 0x80 up could give a
// negative one.
bool isQuotable(unsigned char c) { return (QUOTABLES[c / 8] >> (c % 8)) & 1; }
bool isSpace(unsigned char c) { return c == ' ' || (c >= 8 && c <= 13); }
bool isOctal(char c) { return c >= '0' && c <= '7'; }
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

struct Scanner {
    const char* text;
    size_t length;
    size_t pos = 0;

    bool atEnd() const { return pos >= length; }

    // Skips white space and comments; false for a block comment that never ends.
    bool skip() {
        while (pos < length) {
            unsigned char c = static_cast<unsigned char>(text[pos]);
            if (isSpace(c)) {
                ++pos;
            } else if (c == '/' && pos + 1 < length && text[pos + 1] == '/') {
                while (pos < length && text[pos] != '\n') ++pos;
            } else if (c == '/' && pos + 1 < length && text[pos + 1] == '*') {
                // The search starts after the opening slash and star, so that star cannot serve as
                // the first half of the closing pair.
                size_t end = std::string_view(text, length).find("*/", pos + 2);
                if (end == std::string_view::npos) return false;
                pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // One token: its text without quotes, escapes as written.
    bool token(const char*& start, size_t& size) {
        // After a false return pos may stand in the middle of a token, so the caller has to give
        // up rather than go on.
        if (atEnd()) return false;
        if (text[pos] == '"') {
            start = text + ++pos;
            while (pos < length && text[pos] != '"') {
                if (text[pos] == '\\') {
                    ++pos;
                    if (pos >= length) return false;
                    char e = text[pos];
                    int digits = isOctal(e) ? 3 : (e == 'u' || e == 'U') ? 4 : 0;
                    if (digits == 3) {
                        for (int i = 0; i < 3; ++i, ++pos)
                            if (pos >= length || !isOctal(text[pos])) return false;
                        // pos is already on the byte after the escape. Falling through to the last
                        // ++pos of the loop would skip that byte, which may be the closing quote.
                        continue;
                    }
                    if (digits == 4) {
                        ++pos;
                        for (int i = 0; i < 4; ++i, ++pos)
                            if (pos >= length || !isHex(text[pos])) return false;
                        continue;
                    }
                }
                // After a plain backslash this steps over the escaped character, so an escaped
                // quote does not end the text.
                ++pos;
            }
            if (pos >= length) return false; // no closing quote
            size = static_cast<size_t>(text + pos - start);
            ++pos;
            return true;
        }
        start = text + pos;
        while (pos < length && !isQuotable(static_cast<unsigned char>(text[pos]))) ++pos;
        size = static_cast<size_t>(text + pos - start);
        // An unquoted token needs at least one byte, whereas an empty quoted text is accepted
        // above.
        return size > 0;
    }
};

} // namespace

// isQuotable reads this array. It is copied from the computed table, so the set itself is changed
// in quotable alone.
const uint8_t QUOTABLES[32] = {
    kQuotables.bits[0], kQuotables.bits[1], kQuotables.bits[2], kQuotables.bits[3], kQuotables.bits[4],
    kQuotables.bits[5], kQuotables.bits[6], kQuotables.bits[7], kQuotables.bits[8], kQuotables.bits[9],
    kQuotables.bits[10], kQuotables.bits[11], kQuotables.bits[12], kQuotables.bits[13], kQuotables.bits[14],
    kQuotables.bits[15], kQuotables.bits[16], kQuotables.bits[17], kQuotables.bits[18], kQuotables.bits[19],
    kQuotables.bits[20], kQuotables.bits[21], kQuotables.bits[22], kQuotables.bits[23], kQuotables.bits[24],
    kQuotables.bits[25], kQuotables.bits[26], kQuotables.bits[27], kQuotables.bits[28], kQuotables.bits[29],
    kQuotables.bits[30], kQuotables.bits[31],
};

// An entry is either key = value or a key alone, and each needs its semicolon, the last one too.
// Entries are passed on as they are read, so a later error does not undo earlier callbacks. A
// callback returning nonzero ends the parse with SC_PARSE_ERROR; with a null callback just the
// syntax is checked.
SC_Error_t SC_StringsFileParser_ParseBytes(const char* text, size_t length, SC_StringsFileCallback_t callback,
                                           void* context) {
    if (!text && length) return SC_INVALID_ARGUMENT;
    Scanner s{text, length};
    for (;;) {
        if (!s.skip()) return SC_PARSE_ERROR;
        if (s.atEnd()) return SC_OK;
        const char* key = nullptr;
        size_t keyLength = 0;
        if (!s.token(key, keyLength) || !s.skip() || s.atEnd()) return SC_PARSE_ERROR;
        if (s.text[s.pos] == ';') {
            ++s.pos;
            if (callback && callback(key, keyLength, nullptr, 0, context) != 0) return SC_PARSE_ERROR;
            continue;
        }
        if (s.text[s.pos] != '=') return SC_PARSE_ERROR;
        ++s.pos;
        const char* value = nullptr;
        size_t valueLength = 0;
        if (!s.skip() || !s.token(value, valueLength) || !s.skip() || s.atEnd() || s.text[s.pos] != ';')
            return SC_PARSE_ERROR;
        ++s.pos;
        if (callback && callback(key, keyLength, value, valueLength, context) != 0) return SC_PARSE_ERROR;
    }
}

SC_Error_t SC_StringsFileParser_Parse(const char* text, SC_StringsFileCallback_t callback, void* context) {
    if (!text) return SC_INVALID_ARGUMENT;
    return SC_StringsFileParser_ParseBytes(text, PAL_StrLen(text), callback, context);
}

// Reads the whole file before parsing. The pointers given to the callback lead into the local text
// and die with it, so the callback must copy what it keeps.
SC_Error_t SC_StringsFileParser_ParseFile(const char* fileName, SC_StringsFileCallback_t callback, void* context,
                                          PAL_Context* platformContext) {
    if (!fileName) return SC_INVALID_ARGUMENT;
    PAL_File* file = nullptr;
    PAL_Error_t error = PAL_File_Open(platformContext, &file, fileName, PAL_FILE_MODE_READ);
    if (error == PAL_IO_FILE_NOT_FOUND) return SC_FILE_NOT_FOUND;
    if (error == PAL_OUT_OF_MEMORY) return SC_OUT_OF_MEMORY;
    if (error != PAL_OK) return SC_FILE_IO_ERROR;
    std::string text;
    // This is a starting capacity, not a limit; the string grows for longer files.
    text.reserve(10240);
    char piece[1024];
    for (;;) {
        size_t count = 0;
        error = PAL_File_Read(file, piece, &count, sizeof piece);
        if (error != PAL_OK) {
            PAL_File_Close(file);
            return SC_FILE_IO_ERROR;
        }
        // Only a read of zero bytes ends the loop, so a short read in the middle of the file does
        // no harm.
        if (count == 0) break;
        text.append(piece, count);
    }
    PAL_File_Close(file);
    return SC_StringsFileParser_ParseBytes(text.data(), text.size(), callback, context);
}
