// Reading the geometry strings of a sprite sheet ("{{x,y},{w,h}}", "{x,y}"). Internal.
#pragma once

#include <string>

namespace cocos2d {
namespace draw_detail {

// Parses "{a,b}" (spaces allowed). False when malformed.
bool parsePair(const std::string& text, float* a, float* b);
// Parses "{{x,y},{w,h}}". False when malformed.
bool parseRectText(const std::string& text, float* x, float* y, float* w, float* h);

struct SheetFrame {
    float x = 0, y = 0, w = 0, h = 0;
    float offsetX = 0, offsetY = 0;
    float sourceW = 0, sourceH = 0;
};

// Checks one frame entry of a sheet: a readable, non-negative rect; not rotated; not trimmed (the
// offset zero, the source size equal to the rect). Missing offset/sourceSize/sourceColorRect are fine.
bool parseSheetFrame(const std::string& frame, const std::string& offset, const std::string& rotated,
                     const std::string& sourceColorRect, const std::string& sourceSize, SheetFrame* out,
                     std::string* error);

}  // namespace draw_detail
}  // namespace cocos2d
