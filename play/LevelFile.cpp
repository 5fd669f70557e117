/*
 * Turns level text into plain values, line by line, with no engine calls. Object and geometry
 * lines are recognised by a marker found in them, and their numbers are read at a fixed index or
 * after a delimiter, where a missing field becomes 0 rather than an error. The across count that
 * segmentsAcross derives from a width is what parseLevelGeometry needs to place its sections. The
 * last functions convert the file's downward y into upward scene pixels or metres.
 */
#include "LevelFile.h"

#include <cmath>
#include <cstdlib>

namespace play {

namespace {

// atof/atoi from an index of the line; an index past the end reads as an empty field (0).
float floatAt(const std::string& line, size_t index) {
    // A pointer beyond the terminator would read outside the string, so the index is checked
    // before it is added.
    if (index >= line.size()) return 0.0f;
    return static_cast<float>(std::atof(line.c_str() + index));
}

int intAt(const std::string& line, size_t index) {
    if (index >= line.size()) return 0;
    return std::atoi(line.c_str() + index);
}

// The field after the first occurrence of a delimiter; a line without it has an empty field.
float floatAfter(const std::string& line, char delimiter) {
    // The search runs from the front of the line, so the wanted delimiter must be the first of its
    // kind there.
    size_t at = line.find(delimiter);
    return at == std::string::npos ? 0.0f : floatAt(line, at + 1);
}

int intAfter(const std::string& line, char delimiter) {
    size_t at = line.find(delimiter);
    return at == std::string::npos ? 0 : intAt(line, at + 1);
}

struct ObjectKeyword {
    const char* text;
    // A row with false still ends the search for its line, and its kind is a filler that is not
    // read.
    bool builds;  // false: only logged
    LevelObjectKind kind;
};

// Tested in this order; the first keyword found anywhere in the line decides.
const ObjectKeyword kObjectKeywords[] = {
    {"GRADIENT{", false, LevelObjectKind::Start}, {"START{", true, LevelObjectKind::Start},
    {"GREEN{", true, LevelObjectKind::Green},     {"FLAG{", true, LevelObjectKind::Flag},
    {"WATER{", true, LevelObjectKind::Water},     {"TRACKR{", false, LevelObjectKind::Start},
    {"TRACKL{", false, LevelObjectKind::Start},   {"SAND{", true, LevelObjectKind::Sand},
    {"POWER{", true, LevelObjectKind::Power},     {"SUPER1{", true, LevelObjectKind::Egg},
    {"TORCH{", true, LevelObjectKind::Torch},     {"SMOKE{", false, LevelObjectKind::Start},
};

}  // namespace

std::vector<std::string> splitLevelLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        // Text after the last line break counts as a line, but a final line break adds no empty
        // one. Blank lines in between are kept, which keeps the line numbers of parseLevelObjects
        // true to the text.
        if (end == std::string::npos) {
            lines.push_back(text.substr(begin));
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

bool parseLevelWidth(const std::string& dynamicText, int* width) {
    for (const std::string& line : splitLevelLines(dynamicText)) {
        if (line.find("WIDTH") == std::string::npos) continue;
        // The first WIDTH line decides. atoi stops at "}" or a carriage return, so the last digit
        // is kept with either line ending.
        int value = intAt(line, 6);
        // A first WIDTH line without a positive number fails the whole read, even if a later one
        // is good, and leaves the caller's value untouched.
        if (value <= 0) return false;
        *width = value;
        return true;
    }
    return false;
}

int segmentsAcross(int width) {
    if (width <= 0) return 1;
    // Rounds up in whole numbers: 512 gives 1, 513 gives 2 and 1100 gives 1611 / 512 = 3.
    return (width + 511) / 512;
}

std::vector<LevelObject> parseLevelObjects(const std::string& objectsText, const std::string& dynamicText) {
    std::string text = objectsText;
    // The break is added only where it is missing, so the line numbers of the dynamic text are not
    // shifted by an extra blank line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += dynamicText;

    std::vector<LevelObject> objects;
    int lineNumber = 0;
    for (const std::string& line : splitLevelLines(text)) {
        ++lineNumber;
        for (const ObjectKeyword& keyword : kObjectKeywords) {
            if (line.find(keyword.text) == std::string::npos) continue;
            if (keyword.builds) {
                LevelObject object;
                object.kind = keyword.kind;
                object.line = lineNumber;
                // The first number starts right after the keyword, counted from the line's start.
                size_t first = std::char_traits<char>::length(keyword.text);
                // For "GREEN{100,200:30/400}" first is 6, which gives x 100, y 200, h 30 and w
                // 400. Note that the height comes before the width.
                switch (keyword.kind) {
                case LevelObjectKind::Start:
                case LevelObjectKind::Flag:
                    object.x = floatAt(line, first);
                    object.y = floatAfter(line, ',');
                    break;
                case LevelObjectKind::Green:
                case LevelObjectKind::Water:
                case LevelObjectKind::Sand:
                    object.x = floatAt(line, first);
                    object.y = floatAfter(line, ',');
                    object.h = floatAfter(line, ':');
                    object.w = floatAfter(line, '/');
                    break;
                case LevelObjectKind::Power:
                case LevelObjectKind::Egg:
                    object.x = floatAt(line, first);
                    object.y = floatAfter(line, ',');
                    object.value = intAfter(line, ':');
                    break;
                case LevelObjectKind::Torch:
                    // Torch coordinates are read as whole numbers, so 12.7 becomes 12.
                    object.x = static_cast<float>(intAt(line, first));
                    object.y = static_cast<float>(intAfter(line, ','));
                    break;
                }
                objects.push_back(object);
            }
            break;
        }
    }
    return objects;
}

// The section number and the open points carry over from line to line. A segment reaches the
// result only at its end line, so points still open when the text ends are dropped.
LevelGeometry parseLevelGeometry(const std::string& geometryText, int across) {
    if (across < 1) across = 1;
    LevelGeometry geometry;
    int section = 0;
    LevelSegment current;
    for (const std::string& line : splitLevelLines(geometryText)) {
        size_t at;
        if (line.find("--total-sections:") != std::string::npos) {
            continue;  // read and not used
        } else if ((at = line.find("--section ")) != std::string::npos) {
            // 10 is the length of the marker with its trailing space.
            section = intAt(line, at + 10);
            if (section < 0) section = 0;
        } else if (line.find("--segment:") != std::string::npos) {
            current.points.clear();
        } else if (line.find('{') != std::string::npos) {
            LevelVec p;
            // Sections are numbered from 0, row by row. With 3 across, section 4 is column 1 of
            // row 1, so 512 is added to both x and y.
            p.x = floatAt(line, 1) + static_cast<float>((section % across) * 512);
            p.y = floatAfter(line, ',') + static_cast<float>((section / across) * 512);
            current.points.push_back(p);
        } else if (line.find("--end-segment:") != std::string::npos) {
            // front() needs at least one point, so an empty segment is counted and left out.
            if (current.points.empty()) {
                ++geometry.emptySegments;
                continue;
            }
            current.points.push_back(current.points.front());
            geometry.segments.push_back(current);
            current.points.clear();
        } else if (line.find("--end-section ") != std::string::npos) {
            ++geometry.endSectionLines;
        }
    }
    return geometry;
}

LevelVec levelToScene(float x, float y) { return LevelVec{x, kLevelBand - y}; }

// y is the lower edge, so the height is added after flipping: y 400 with h 50 gives a bottom of
// 112 and a top of 162.
void levelAreaCorners(const LevelObject& area, LevelVec* start, LevelVec* end) {
    *start = LevelVec{area.x, kLevelBand - area.y + area.h};
    *end = LevelVec{area.x + area.w, kLevelBand - area.y};
}

LevelRect levelGreenArea(const LevelObject& green) {
    return LevelRect{green.x / 10.0f, (kLevelBand - green.y) / 10.0f, green.w / 10.0f, green.h / 10.0f};
}

LevelVec levelBubblePoint(const LevelObject& bubble, bool raised) {
    LevelVec p = levelToScene(bubble.x, bubble.y);
    if (raised) p.y += 5.0f;
    return p;
}

int levelTileRows(int tiles, int across) {
    if (across < 1) across = 1;
    // Rounds up like segmentsAcross: 7 tiles with 3 across give 3 rows, and 0 tiles give 0, which
    // is then raised to 1.
    int rows = (tiles + across - 1) / across;
    return rows < 1 ? 1 : rows;
}

}  // namespace play
