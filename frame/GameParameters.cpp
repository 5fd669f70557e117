/*
 * Keeps the label font name together with a flag that tells whether it was chosen, and builds
 * short file names.
 */
#include "GameParameters.h"

namespace {
std::string bmfFontName;
bool bmfFontInitialized = false;
}  // namespace

cocos2d::CCTexture2DPixelFormat retrievePixelFormat() {
    return cocos2d::kCCTexture2DPixelFormat_RGBA4444;
}

// Null is stored as an empty name and still counts as chosen, so the default no longer applies.
void setBMFFontName(const char* name) {
    bmfFontName = name ? name : "";
    bmfFontInitialized = true;
}

std::string getBMFFontName() {
    if (!bmfFontInitialized) {
        bmfFontName = "schoolhouse-hd.fnt";
        bmfFontInitialized = true;
    }
    return bmfFontName;
}

// name is a copy, so out may be the same string.
void extractWorldNum(std::string& out, std::string name, const char* prefix, const char* suffix) {
    out = prefix ? prefix : "";
    // Names shorter than six characters contribute nothing instead of reading past their end.
    if (name.size() > 5) out += name[5];
    if (suffix) out += suffix;
}

void resetGameParametersForTests() {
    bmfFontName.clear();
    bmfFontInitialized = false;
}
