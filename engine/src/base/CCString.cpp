/*
 * Builds strings from printf-style formats and converts CCString text to numbers and booleans. The
 * variadic functions all go through CCStringFormatV(), and the static factories return
 * autoreleased objects, which a caller must retain to keep.
 */
#include "CCString.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace cocos2d {

std::string CCStringFormatV(const char* format, va_list args) {
    if (!format) return std::string();
    va_list copy;
    // vsnprintf uses up the list it is given, so the first try works on a copy and args stays
    // fresh for the second.
    va_copy(copy, args);
    char small[256];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n leaves out the terminator: 255 characters still fit in small, while 256 need the second
    // pass with a 257-byte buffer.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string CCStringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = CCStringFormatV(format, args);
    va_end(args);
    return s;
}

// Reads leading digits and ignores the rest: "12abc" gives 12, and text without a number gives 0.
int CCString::toInt() const {
    return atoi(m_sString.c_str());
}

unsigned int CCString::toUInt() const {
    return static_cast<unsigned int>(strtoul(m_sString.c_str(), nullptr, 10));
}

float CCString::toFloat() const {
    return static_cast<float>(atof(m_sString.c_str()));
}

double CCString::toDouble() const {
    return atof(m_sString.c_str());
}

// True for "true" in any letter case or for a nonzero number: "0.5" is true, "yes" and "0" are
// false.
bool CCString::boolValue() const {
    if (strcasecmp(m_sString.c_str(), "true") == 0) return true;
    return atof(m_sString.c_str()) != 0.0;
}

// The copy is not autoreleased; the caller owns its one reference.
CCObject* CCString::copyWithZone(CCZone*) {
    return new CCString(m_sString);
}

bool CCString::isEqual(const CCObject* object) {
    // The cast yields null for a null object or another type, so both compare unequal.
    const CCString* other = dynamic_cast<const CCString*>(object);
    return other && other->m_sString == m_sString;
}

CCString* CCString::stringWithCString(const char* text) {
    CCString* s = new CCString(text);
    s->autorelease();
    return s;
}

CCString* CCString::stringWithString(const std::string& text) {
    CCString* s = new CCString(text);
    s->autorelease();
    return s;
}

CCString* CCString::stringWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CCString* s = new CCString(CCStringFormatV(format, args));
    va_end(args);
    s->autorelease();
    return s;
}

CCString* CCString::createWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CCString* s = new CCString(CCStringFormatV(format, args));
    va_end(args);
    s->autorelease();
    return s;
}

}  // namespace cocos2d
