// Level file reading: object lines, width line, geometry and the scene conversions.
#include "LevelFile.h"

#include <gtest/gtest.h>

using namespace play;

namespace {

// Takes the line as the dynamic text, with the objects text empty. Any count other than one is a
// non-fatal failure, so an empty list must still return something: a default object goes back
// instead of reading the front of an empty vector, and the caller's own checks then fail too.
LevelObject only(const std::string& line) {
    std::vector<LevelObject> objects = parseLevelObjects("", line);
    EXPECT_EQ(objects.size(), 1u) << line;
    return objects.empty() ? LevelObject{} : objects.front();
}

}  // namespace

// Level y runs downward from 512 and an area's numbers are {x,y:height/width}. For 100,300:40/200
// the bottom is 512 - 300 = 212, the top 212 + 40 = 252 and the right side 100 + 200 = 300. The
// start corner is therefore top left and the end corner bottom right.
TEST(LevelFile, AreaCornersAndGreenFromTheWorkedLine) {
    LevelObject water = only("WATER{100,300:40/200}");
    EXPECT_EQ(water.kind, LevelObjectKind::Water);
    LevelVec start, end;
    levelAreaCorners(water, &start, &end);
    EXPECT_FLOAT_EQ(start.x, 100);
    EXPECT_FLOAT_EQ(start.y, 252);
    EXPECT_FLOAT_EQ(end.x, 300);
    EXPECT_FLOAT_EQ(end.y, 212);

    LevelObject sand = only("SAND{100,300:40/200}");
    EXPECT_EQ(sand.kind, LevelObjectKind::Sand);
    levelAreaCorners(sand, &start, &end);
    EXPECT_FLOAT_EQ(start.y, 252);
    EXPECT_FLOAT_EQ(end.x, 300);

    // Unlike the corners above, a green comes back in metres at 10 pixels each: 100, 212, 200 and
    // 40 pixels become 10, 21.2, 20 and 4.
    LevelRect green = levelGreenArea(only("GREEN{100,300:40/200}"));
    EXPECT_FLOAT_EQ(green.x, 10);
    EXPECT_FLOAT_EQ(green.y, 21.2f);
    EXPECT_FLOAT_EQ(green.width, 20);
    EXPECT_FLOAT_EQ(green.height, 4);
}

TEST(LevelFile, ObjectFieldsTable) {
    struct Row {
        const char* line;
        LevelObjectKind kind;
        float x, y;
        int value;
    };
    // A trailing carriage return must not disturb the last field. In the last row the three
    // leading spaces shift the keyword, so the fixed place for x falls inside the word START and
    // reads as 0, while y still comes out as 6.
    const Row rows[] = {
        {"START{100,396}", LevelObjectKind::Start, 100, 396, 0},
        {"FLAG{800.5,401}\r", LevelObjectKind::Flag, 800.5f, 401, 0},
        {"POWER{300,200:-2}", LevelObjectKind::Power, 300, 200, -2},
        {"POWER{300,200:3}\r", LevelObjectKind::Power, 300, 200, 3},
        {"SUPER1{50,60:7}", LevelObjectKind::Egg, 50, 60, 7},
        {"TORCH{12.9,40.7}", LevelObjectKind::Torch, 12, 40, 0},  // torches read whole numbers
        {"   START{5,6}", LevelObjectKind::Start, 0, 6, 0},        // fields at fixed places from the line start
    };
    for (const Row& row : rows) {
        LevelObject o = only(row.line);
        EXPECT_EQ(o.kind, row.kind) << row.line;
        EXPECT_FLOAT_EQ(o.x, row.x) << row.line;
        EXPECT_FLOAT_EQ(o.y, row.y) << row.line;
        EXPECT_EQ(o.value, row.value) << row.line;
    }
}

TEST(LevelFile, LogOnlyKeywordsAndPlainLinesBuildNothing) {
    // WIDTH belongs in this list because it describes the hole and makes no object;
    // parseLevelWidth reads it separately.
    std::vector<LevelObject> objects =
        parseLevelObjects("", "GRADIENT{1,2}\nTRACKR{1}\nTRACKL{2}\nSMOKE{3,4}\nWIDTH{1100}\nhello\n\n");
    EXPECT_TRUE(objects.empty());
    // The first keyword in the table order decides: a GRADIENT line with START in it is only logged.
    EXPECT_TRUE(parseLevelObjects("", "GRADIENT{START{1,2}}").empty());
}

// The point is flipped into the scene, 512 - 200 = 312, and the flag adds five pixels to y, giving
// 317.
TEST(LevelFile, BubbleLiftInTheFirstPack) {
    LevelObject bubble = only("POWER{300,200:-1}");
    LevelVec plain = levelBubblePoint(bubble, false);
    LevelVec raised = levelBubblePoint(bubble, true);
    EXPECT_FLOAT_EQ(plain.x, 300);
    EXPECT_FLOAT_EQ(plain.y, 312);
    EXPECT_FLOAT_EQ(raised.y, 317);
}

TEST(LevelFile, WidthLineTable) {
    struct Row {
        const char* text;
        bool found;
        int width;
        int across;
    };
    // The segment count is the width divided by 512, rounded up: 1100 needs 3, 1024 exactly 2, and
    // 513 already spills into a second. A width line with no number or a negative one counts as
    // not found.
    const Row rows[] = {
        {"WIDTH{1100}\r\nSTART{1,2}\r\n", true, 1100, 3},
        {"WIDTH{1100}\nSTART{1,2}\n", true, 1100, 3},  // LF keeps the last digit
        {"WIDTH{1100}", true, 1100, 3},
        {"START{1,2}\nWIDTH{1024}\r\n", true, 1024, 2},
        {"WIDTH{512}\n", true, 512, 1},
        {"WIDTH{513}\n", true, 513, 2},
        {"START{1,2}\n", false, 0, 0},
        {"WIDTH\n", false, 0, 0},
        {"WIDTH{}\n", false, 0, 0},
        {"WIDTH{-5}\n", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Row& row : rows) {
        int width = -1;
        EXPECT_EQ(parseLevelWidth(row.text, &width), row.found) << row.text;
        // Rows without a width hold only filler numbers, so they are compared just for the return
        // value.
        if (row.found) {
            EXPECT_EQ(width, row.width) << row.text;
            EXPECT_EQ(segmentsAcross(width), row.across) << row.text;
        }
    }
}

TEST(LevelFile, ObjectsFileWithoutFinalNewlineLosesNothing) {
    // The objects text ends without a line break. If the two texts were simply run together, START
    // would land on the SAND line and be lost, and the count would be 2.
    std::vector<LevelObject> objects = parseLevelObjects("SAND{1,2:3/4}", "START{10,20}\nFLAG{30,40}\n");
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].kind, LevelObjectKind::Sand);
    EXPECT_EQ(objects[1].kind, LevelObjectKind::Start);
    EXPECT_FLOAT_EQ(objects[1].x, 10);
    EXPECT_EQ(objects[2].kind, LevelObjectKind::Flag);
    // Objects text first, then the dynamic text; CRLF lines read the same.
    objects = parseLevelObjects("TORCH{5,6}\r\n", "START{10,20}\r\n");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].kind, LevelObjectKind::Torch);
    EXPECT_EQ(objects[1].kind, LevelObjectKind::Start);
}

TEST(LevelFile, GeometrySectionsAndSegments) {
    const std::string text =
        "--total-sections:4\r\n"
        "--section 3\r\n"
        "--segment:\r\n"
        "{12.5,40}\r\n"
        "{100,40}\r\n"
        "{100,100}\r\n"
        "--end-segment:\r\n"
        "--end-section 3\r\n"
        "--section 0\n"
        "--segment:\n"
        "{0,400}\n"
        "{512,400}\n"
        "{512,512}\n"
        "{0,512}\n"
        "--end-segment:\n"
        "--segment:\n"
        "--end-segment:\n"
        "--end-section 0\n";
    // With two sections across, section 3 is column 1 of row 1, so 512 is added to both
    // coordinates: {12.5,40} becomes (524.5, 552). Section 0 adds nothing. The y values stay in
    // level direction here and are not flipped.
    LevelGeometry g = parseLevelGeometry(text, 2);
    ASSERT_EQ(g.segments.size(), 2u);
    EXPECT_EQ(g.endSectionLines, 2);
    // A segment without points is counted but does not enter the segment list.
    EXPECT_EQ(g.emptySegments, 1);
    const LevelSegment& first = g.segments[0];
    ASSERT_EQ(first.points.size(), 4u);  // three points and the closing one
    EXPECT_FLOAT_EQ(first.points[0].x, 524.5f);
    EXPECT_FLOAT_EQ(first.points[0].y, 552);
    EXPECT_FLOAT_EQ(first.points[3].x, first.points[0].x);
    EXPECT_FLOAT_EQ(first.points[3].y, first.points[0].y);
    const LevelSegment& second = g.segments[1];
    // Four corners plus the repeated first point that closes the outline.
    ASSERT_EQ(second.points.size(), 5u);
    EXPECT_FLOAT_EQ(second.points[1].x, 512);
    EXPECT_FLOAT_EQ(second.points[1].y, 400);
}

TEST(LevelFile, SceneConversionAndTileRows) {
    LevelVec p = levelToScene(12, 500);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 12);
    struct Row {
        int tiles, across, rows;
    };
    // Rows are tiles divided by tiles across, rounded up, with one as the minimum: 3 tiles at 2
    // across need 2 rows, and 0 tiles still give 1.
    const Row rows[] = {{4, 2, 2}, {2, 2, 1}, {6, 3, 2}, {1, 2, 1}, {0, 2, 1}, {3, 2, 2}};
    for (const Row& r : rows) EXPECT_EQ(levelTileRows(r.tiles, r.across), r.rows) << r.tiles << "/" << r.across;
}

TEST(LevelFile, LineSplittingKeepsCarriageReturns) {
    // Lines break at the line feed alone. The carriage return stays for the field readers to deal
    // with, the empty line keeps its place, and the last line needs no ending.
    std::vector<std::string> lines = splitLevelLines("a\r\nb\n\nc");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a\r");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "c");
}
