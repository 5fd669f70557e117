#include "Locale.h"

#include <cstring>

#include "CCFileUtils.h"

using namespace cocos2d;

namespace {
Locale* s_sharedState = nullptr;

// Every backslash + apostrophe becomes an apostrophe, until none is left.
void unescapeApostrophes(std::string& s) {
    for (size_t pos = s.find("\\'"); pos != std::string::npos; pos = s.find("\\'", pos == 0 ? 0 : pos - 1))
        s.replace(pos, 2, "'");
}
}  // namespace

Locale* Locale::instance() {
    if (!s_sharedState) s_sharedState = new Locale();
    return s_sharedState;
}

Locale::Locale() : inString(false) {
    CCSAXParser parser;
    if (!parser.init("UTF-8")) return;
    parser.setDelegator(this);
    std::string path(CCFileUtils::fullPathFromRelativePath("strings.xml"));
    if (!parser.parse(path.c_str())) {
        // An unreadable file (missing, or broken part-way) gives no texts at all: every key
        // shows as itself rather than some texts cut where the file broke.
        for (auto& e : table) e.second->release();
        table.clear();
    }
    currentKey.clear();
    inString = false;
}

Locale::~Locale() {
    for (auto& e : table) e.second->release();
}

CCString* Locale::getString(const char* key) {
    if (!key) key = "";
    auto it = table.find(key);
    if (it != table.end()) return it->second;
    return CCString::stringWithCString(key);
}

void Locale::startElement(void*, const char* name, const char** atts) {
    // A string element without attributes has no key and is skipped.
    if (name && std::strcmp(name, "string") == 0 && atts && atts[0] && atts[1]) {
        currentKey = atts[1];
        CCString* fresh = new CCString("");
        auto it = table.find(currentKey);
        if (it != table.end()) {
            it->second->release();
            it->second = fresh;
        } else {
            table.emplace(currentKey, fresh);
        }
        inString = true;
    } else {
        inString = false;
    }
}

void Locale::endElement(void*, const char*) {
    // Chunks are unescaped as they come; an escape split across two chunks is caught here.
    if (!currentKey.empty()) {
        auto it = table.find(currentKey);
        if (it != table.end()) unescapeApostrophes(it->second->m_sString);
    }
    currentKey.clear();
    inString = false;
}

void Locale::textHandler(void*, const char* text, int length) {
    if (!inString || !text || length <= 0) return;
    std::string chunk(text, static_cast<size_t>(length));
    unescapeApostrophes(chunk);
    auto it = table.find(currentKey);
    if (it != table.end()) it->second->m_sString += chunk;
}
