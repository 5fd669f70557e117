// The game's localised texts, read once from "strings.xml" and looked up by key. A key the file
// lacks comes back as the key itself.
#pragma once

#include <map>
#include <string>

#include "CCSAXParser.h"
#include "CCString.h"

class Locale : public cocos2d::CCSAXDelegator {
public:
    static Locale* instance();

    // The text of key (owned by the table), or a new autoreleased text equal to key.
    cocos2d::CCString* getString(const char* key);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int length) override;

    // Loads the full resource path of "strings.xml". The game makes exactly one, through
    // instance(); tests make their own on fixture files.
    Locale();
    // Releases the table (the game's instance is never destroyed).
    virtual ~Locale();

private:
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

    std::map<std::string, cocos2d::CCString*> table;
    std::string currentKey;
    bool inString;
};
