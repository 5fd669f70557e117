// Reading of a hole's level files: the object lines (objects and dynamic files), the width line
// and the terrain geometry. This part knows nothing of the engine or the physics world; the loader
// in GameState turns the result into nodes and bodies.
//
// File coordinates: x to the right, y downward inside a band 512 pixels high; the scene point of a
// file point (x, y) is (x, 512 - y). Physics positions are scene pixels / kPixelsPerMeter.
#pragma once

#include <string>
#include <vector>

namespace play {

constexpr float kLevelBand = 512.0f;

struct LevelVec {
    float x = 0;
    float y = 0;
};

enum class LevelObjectKind { Start, Green, Flag, Water, Sand, Power, Egg, Torch };

// One object line as read. x, y, h, w are the file's numbers (areas: lower-left corner, height
// upward, width); value is the bubble's stroke change or the egg's number.
struct LevelObject {
    LevelObjectKind kind = LevelObjectKind::Start;
    float x = 0;
    float y = 0;
    float h = 0;
    float w = 0;
    int value = 0;
    int line = 0;  // 1-based line number in the joined object text, for log lines
};

// One closed terrain piece: points in level coordinates (x right, y down; section offsets already
// applied) with the first point repeated at the end, as the terrain builder expects them.
struct LevelSegment {
    std::vector<LevelVec> points;
};

struct LevelGeometry {
    std::vector<LevelSegment> segments;
    int endSectionLines = 0;         // "--end-section " lines seen
    int emptySegments = 0;           // "--end-segment:" without any point (skipped)
};

// Width line: the first line of the dynamic text that contains "WIDTH"; the number starts at the
// line's seventh character ("WIDTH{1100}"). Reads the same whatever the line ending.
// Returns false when there is no such line or it holds no positive number.
bool parseLevelWidth(const std::string& dynamicText, int* width);

// Segments across a level of this width: ceil(width / 512).
int segmentsAcross(int width);

// Object lines of the objects text followed by the dynamic text. The two texts are joined with a
// line break, so an objects file without a final newline loses no object.
std::vector<LevelObject> parseLevelObjects(const std::string& objectsText, const std::string& dynamicText);

// Geometry lines; `across` is the number of segments across (at least 1).
LevelGeometry parseLevelGeometry(const std::string& geometryText, int across);

// Splits at "\n"; a carriage return before it stays part of the line.
std::vector<std::string> splitLevelLines(const std::string& text);

// Scene-space helpers for the objects (pixels, y up).
LevelVec levelToScene(float x, float y);
// Water and sand corners: start = top-left, end = bottom-right.
void levelAreaCorners(const LevelObject& area, LevelVec* start, LevelVec* end);
// A green's rectangle in metres: origin x/10, (512 - y)/10; size w/10, h/10.
struct LevelRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};
LevelRect levelGreenArea(const LevelObject& green);
// A bubble's scene point, 5 pixels higher in the pack "LevelGroup1".
LevelVec levelBubblePoint(const LevelObject& bubble, bool raised);

// Rows of foreground tiles: tiles / across, but at least one row and a partly filled last row
// counts, so the out-of-bounds band always lies below the art.
int levelTileRows(int tiles, int across);

}  // namespace play
