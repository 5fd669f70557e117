/*
 * Turns the brace texts of a sprite sheet into floats and decides whether a frame entry can be
 * used. parseSheetFrame handles one entry: it reads the texts through parseRectText and parsePair,
 * which flatten a text to a list of numbers with numbersIn and then demand an exact count. Outputs
 * are written only after the checks have passed, so a failed call leaves them as they were, and
 * parseSheetFrame reports the first failure in error.
 */
#include "SheetGeometry.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace cocos2d {
namespace draw_detail {

namespace {

// Pulls every number out of a brace text, checking the braces balance and only numbers, commas,
// braces and spaces appear.
bool numbersIn(const std::string& text, std::vector<float>* out) {
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            ++depth;
            ++i;
        } else if (c == '}') {
            if (--depth < 0) return false;
            ++i;
        } else if (c == ',' || c == ' ' || c == '\t') {
            ++i;
        } else {
            const char* start = text.c_str() + i;
            char* end = nullptr;
            const double v = std::strtod(start, &end);
            // end equal to start means no number begins here, as with a letter. strtod also
            // accepts "inf" and "nan", hence the finiteness test.
            if (end == start || !std::isfinite(v) || std::fabs(v) > 1e9) return false;
            out->push_back(static_cast<float>(v));
            i += static_cast<size_t>(end - start);
        }
    }
    // A surplus closing brace has already failed above; this catches one left open.
    return depth == 0;
}

}  // namespace

bool parsePair(const std::string& text, float* a, float* b) {
    std::vector<float> n;
    if (!numbersIn(text, &n) || n.size() != 2) return false;
    *a = n[0];
    *b = n[1];
    return true;
}

bool parseRectText(const std::string& text, float* x, float* y, float* w, float* h) {
    std::vector<float> n;
    if (!numbersIn(text, &n) || n.size() != 4) return false;
    *x = n[0];
    *y = n[1];
    *w = n[2];
    *h = n[3];
    return true;
}

bool parseSheetFrame(const std::string& frame, const std::string& offset, const std::string& rotated,
                     const std::string& sourceColorRect, const std::string& sourceSize, SheetFrame* out,
                     std::string* error) {
    SheetFrame f;
    if (!parseRectText(frame, &f.x, &f.y, &f.w, &f.h) || f.w < 0 || f.h < 0 || f.x < 0 || f.y < 0) {
        *error = "bad frame rect \"" + frame + "\"";
        return false;
    }
    // Other texts, the empty one included, count as not rotated.
    if (rotated == "true" || rotated == "1" || rotated == "TRUE" || rotated == "True") {
        *error = "rotated frames are not supported";
        return false;
    }
    if (!offset.empty()) {
        if (!parsePair(offset, &f.offsetX, &f.offsetY)) {
            *error = "bad offset \"" + offset + "\"";
            return false;
        }
        if (f.offsetX != 0 || f.offsetY != 0) {
            *error = "trimmed frames are not supported";
            return false;
        }
    }
    // Without a source size the frame counts as untrimmed, so its own size is filled in first.
    f.sourceW = f.w;
    f.sourceH = f.h;
    if (!sourceSize.empty()) {
        if (!parsePair(sourceSize, &f.sourceW, &f.sourceH)) {
            *error = "bad source size \"" + sourceSize + "\"";
            return false;
        }
        if (f.sourceW != f.w || f.sourceH != f.h) {
            *error = "trimmed frames are not supported";
            return false;
        }
    }
    if (!sourceColorRect.empty()) {
        float x, y, w, h;
        if (!parseRectText(sourceColorRect, &x, &y, &w, &h)) {
            *error = "bad source colour rect \"" + sourceColorRect + "\"";
            return false;
        }
        // An untrimmed frame covers its whole source: for the rect {{10,20},{32,48}} only
        // {{0,0},{32,48}} passes.
        if (x != 0 || y != 0 || w != f.w || h != f.h) {
            *error = "trimmed frames are not supported";
            return false;
        }
    }
    *out = f;
    return true;
}

}  // namespace draw_detail
}  // namespace cocos2d
