// Text object: a std::string in a reference-counted box.
#pragma once

#include <cstdarg>
#include <string>

#include "CCObject.h"

namespace cocos2d {

class CCString : public CCObject {
public:
    CCString() {}
    CCString(const char* text) : m_sString(text ? text : "") {}
    CCString(const std::string& text) : m_sString(text) {}
    CCString(const CCString& other) : CCObject(), m_sString(other.m_sString) {}
    CCString& operator=(const CCString& other) {
        m_sString = other.m_sString;
        return *this;
    }
    ~CCString() override {}

    const char* getCString() const { return m_sString.c_str(); }
    const char* c_str() const { return m_sString.c_str(); }
    std::string toStdString() const { return m_sString; }
    std::string getString() const { return m_sString; }
    // Leading-number conversions with atoi/atof rules ("12abc" -> 12, "abc" -> 0).
    int toInt() const;
    int intValue() const { return toInt(); }
    unsigned int toUInt() const;
    unsigned int uintValue() const { return toUInt(); }
    float toFloat() const;
    float floatValue() const { return toFloat(); }
    double toDouble() const;
    double doubleValue() const { return toDouble(); }
    // "true" (any case) or a non-zero leading number.
    bool boolValue() const;
    unsigned int length() const { return static_cast<unsigned int>(m_sString.size()); }
    bool isEmpty() const { return m_sString.empty(); }
    int compare(const char* other) const { return m_sString.compare(other ? other : ""); }

    void append(const char* text) {
        if (text) m_sString.append(text);
    }
    void append(const std::string& text) { m_sString.append(text); }
    void append(const char* text, size_t len) {
        if (text) m_sString.append(text, len);
    }

    CCObject* copyWithZone(CCZone* zone) override;  // a new CCString (caller owns it)
    bool isEqual(const CCObject* object) override;  // same text

    // Autoreleased factories. stringWithFormat formats into a buffer of any length.
    static CCString* stringWithCString(const char* text);
    static CCString* stringWithString(const std::string& text);
    static CCString* stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static CCString* create(const std::string& text) { return stringWithString(text); }
    static CCString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    std::string m_sString;
};

// printf-style formatting into a std::string of any length.
std::string CCStringFormatV(const char* format, va_list args);
std::string CCStringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cocos2d
