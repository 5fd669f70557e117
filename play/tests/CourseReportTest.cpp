// The course report: a sample of the shipped holes played again must match its rows of the
// committed table (assets/courses/course-report.txt), so a change to the courses or to the
// physics shows up here; and the targets the report checks read the table as intended.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CourseReport.h"

using namespace coursereport;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const HoleRow* rowOf(const std::vector<HoleRow>& rows, const std::string& course, int hole) {
    for (const HoleRow& r : rows)
        if (r.course == course && r.hole == hole) return &r;
    return nullptr;
}

HoleRow row(const std::string& course, int hole, int par, int grid, double median, double ace, int pack = 0) {
    HoleRow r;
    r.course = course;
    r.hole = hole;
    r.par = par;
    r.gridStrokes = grid;
    r.humanMedian = median;
    r.humanP90 = median + 1;
    r.aceShare = ace;
    r.settleMedianS = 3;
    r.rounds = 20;
    r.shots = 60;
    r.pack = pack;
    r.hazards = 1;
    return r;
}

bool figureHolds(const Verdict& v, const std::string& words) {
    for (const std::string& line : v.lines)
        if (line.find(words) != std::string::npos) return line.rfind("holds", 0) == 0;
    ADD_FAILURE() << "no figure about " << words;
    return false;
}

}  // namespace

TEST(CourseReport, SampledHolesMatchTheCommittedTable) {
    const std::string resources = PLAY_RESOURCES_DIR;
    if (!std::filesystem::exists(resources + "/Levels.plist") ||
        !std::filesystem::exists(resources + "/MainSpriteSheet.plist"))
        GTEST_SKIP() << "no generated resources in " << resources;
    const std::vector<HoleRow> committed = parseTable(readFile(COURSE_REPORT_TABLE));
    ASSERT_FALSE(committed.empty()) << "no rows in " << COURSE_REPORT_TABLE;

    // Two holes of different packs, the grid player in full and the first rounds of the
    // human-like player (the same rounds as the table's, from the same seeds): the whole table
    // is scripts/course-report's job.
    const std::vector<HoleId> sample = {{"World32", "Level1", 0}, {"World11", "Level1", 1}};
    Settings settings;
    settings.resources = resources;
    settings.jobs = 12;
    settings.rounds = 6;
    std::vector<std::string> errors;
    const std::vector<HoleRow> played = measureHoles(settings, sample, &errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    ASSERT_EQ(played.size(), sample.size());
    for (const HoleRow& now : played) {
        SCOPED_TRACE(now.course + " hole " + std::to_string(now.hole));
        const HoleRow* was = rowOf(committed, now.course, now.hole);
        ASSERT_NE(was, nullptr) << "the committed table has no row for the hole";
        EXPECT_EQ(now.par, was->par);
        EXPECT_EQ(now.hazards, was->hazards);
        EXPECT_EQ(now.gridStrokes, was->gridStrokes) << "the grid player's strokes";
        // A third of the rounds: their figures lie near those of all of them.
        EXPECT_NEAR(now.humanMedian, was->humanMedian, 1.0) << "the human-like player's median";
        EXPECT_NEAR(now.humanP90, was->humanP90, 2.0) << "the human-like player's 90th percentile";
        EXPECT_NEAR(now.aceShare, was->aceShare, 0.3);
        EXPECT_NEAR(now.overPar6Share, was->overPar6Share, 0.3);
        EXPECT_NEAR(now.settleMedianS, was->settleMedianS, 1.5) << "seconds from strike to rest";
        EXPECT_NEAR(now.movedAfterRestShare, was->movedAfterRestShare, 0.15);
    }
}

// The committed table speaks of the shipped courses: a row for every hole of the level list,
// with the par the level list gives it, and every hole can be played in par.
TEST(CourseReport, CommittedTableCoversTheLevelList) {
    const std::string resources = PLAY_RESOURCES_DIR;
    if (!std::filesystem::exists(resources + "/Levels.plist")) GTEST_SKIP() << "no generated resources in " << resources;
    const std::vector<HoleRow> committed = parseTable(readFile(COURSE_REPORT_TABLE));
    const std::vector<HoleId> holes = levelListHoles(resources);
    ASSERT_GE(holes.size(), 153u);
    EXPECT_EQ(committed.size(), holes.size());
    const std::string plist = readFile(resources + "/Levels.plist");
    for (const HoleId& id : holes) {
        const HoleRow* r = rowOf(committed, id.world, std::atoi(id.level.c_str() + 5));
        ASSERT_NE(r, nullptr) << id.world << "/" << id.level << " has no row: run scripts/course-report";
        const std::string key = "<key>" + id.world + "/" + id.level + "/Par</key>";
        const auto at = plist.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_EQ(std::atoi(plist.c_str() + plist.find("<string>", at) + 8), r->par)
            << id.world << "/" << id.level << ": the par changed since the report was made";
        EXPECT_EQ(r->pack, id.pack) << id.world;
        EXPECT_LE(r->gridStrokes, r->par) << id.world << "/" << id.level << ": the grid player cannot make par";
    }
    // The awards for playing a hole (or Parkland) in a given way were earned there when the
    // table was made.
    EXPECT_TRUE(figureHolds(checkTargets(committed, {}, holeAwards()), "the awards that name a hole"));
}

TEST(CourseReport, TableReadsBackWhatItWrote) {
    std::vector<HoleRow> rows = {row("World32", 1, 3, 3, 3.5, 0.05), row("World11", 9, 5, 4, 6.0, 0, 1)};
    rows[1].shortShotsReturn = true;
    rows[1].overPar6Share = 0.15;
    rows[0].awardPlayed = true;
    rows[0].awardStrokes = -2;
    rows[0].awards = "1155752,1155772";
    const std::vector<HoleRow> back = parseTable(toTable(rows));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].course, "World11");
    EXPECT_EQ(back[1].hole, 9);
    EXPECT_EQ(back[1].pack, 1);
    EXPECT_EQ(back[1].gridStrokes, 4);
    EXPECT_DOUBLE_EQ(back[0].humanMedian, 3.5);
    EXPECT_DOUBLE_EQ(back[1].overPar6Share, 0.15);
    EXPECT_TRUE(back[1].shortShotsReturn);
    EXPECT_FALSE(back[0].shortShotsReturn);
    EXPECT_TRUE(back[0].awardPlayed);
    EXPECT_EQ(back[0].awardStrokes, -2);
    EXPECT_EQ(back[0].awards, "1155752,1155772");
    EXPECT_FALSE(back[1].awardPlayed);
    EXPECT_EQ(back[1].awards, "");
    const std::string json = toJson(rows);
    for (const char* key : {"\"course\"", "\"hole\"", "\"par\"", "\"grid_strokes\"", "\"human_median\"",
                            "\"human_p90\"", "\"ace_share\"", "\"over_par6_share\"", "\"settle_median_s\"",
                            "\"moved_after_rest_share\""})
        EXPECT_NE(json.find(key), std::string::npos) << key;
    EXPECT_NE(json.find("\"awards\": [\n            1155752,\n            1155772\n        ]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"award_strokes\": null"), std::string::npos) << "a hole the award player left alone";
}

// The award figure: an award for a hole needs the award player's round there to have earned it;
// a course's award, every hole of it played and the counts adding up to less than its bound.
TEST(CourseReport, AwardsAreEarnedWhereTheyAreNamed) {
    std::vector<HoleRow> rows;
    for (int n = 1; n <= 9; ++n) {
        rows.push_back(row("World32", n, 3, 2, 3.0, 0));
        rows.back().awardPlayed = true;
        rows.back().awardStrokes = 1;  // nine aces: 9, under 10
    }
    rows.push_back(row("World13", 7, 3, 2, 3.0, 0, 1));
    rows.back().awardPlayed = true;
    rows.back().awardStrokes = 0;
    rows.back().awards = "1155742,1155772";
    const std::vector<HoleAward> awards = {{"World13/Level7", 1155772, "Purple Zero", 0},
                                           {"World32", 1155972, "All Aces", 10},
                                           {"World99/Level1", 1, "a hole this run did not play", 0}};
    EXPECT_TRUE(figureHolds(checkTargets(rows, {}, awards), "the awards that name a hole"));

    struct Case {
        const char* what;
        void (*spoil)(std::vector<HoleRow>&);
    };
    const Case cases[] = {
        {"the round earned other awards", [](std::vector<HoleRow>& r) { r[9].awards = "1155742"; }},
        {"the award player left the hole alone", [](std::vector<HoleRow>& r) { r[9].awardPlayed = false; }},
        {"Parkland in 10", [](std::vector<HoleRow>& r) { r[4].awardStrokes = 2; }},
        {"a Parkland hole not played", [](std::vector<HoleRow>& r) { r[8].awardPlayed = false; }},
    };
    for (const Case& c : cases) {
        std::vector<HoleRow> spoilt = rows;
        c.spoil(spoilt);
        EXPECT_FALSE(figureHolds(checkTargets(spoilt, {}, awards), "the awards that name a hole")) << c.what;
    }
    // The shipped list names real awards.
    for (const HoleAward& a : holeAwards()) EXPECT_FALSE(a.title.empty()) << a.hole;
}

TEST(CourseReport, TargetsReadTheRows) {
    // Ten holes at par with no aces, in two packs that climb: every figure holds.
    std::vector<HoleRow> rows;
    for (int n = 1; n <= 5; ++n) rows.push_back(row("World32", n, 4, 4, 4.0, 0, 0));
    for (int n = 1; n <= 5; ++n) rows.push_back(row("World11", n, 4, 4, 4.5, 0, 1));
    rows[5].hazards = 2;
    Verdict good = checkTargets(rows, {});
    for (const std::string& line : good.lines) EXPECT_EQ(line.rfind("holds", 0), 0u) << line;
    EXPECT_TRUE(good.holds);

    struct Case {
        const char* what;
        void (*spoil)(std::vector<HoleRow>&);
        const char* figure;
    };
    const Case cases[] = {
        {"a hole the grid player cannot make in par", [](std::vector<HoleRow>& r) { r[0].gridStrokes = 5; },
         "in par or better"},
        {"three holes far under par", [](std::vector<HoleRow>& r) { for (int i = 0; i < 3; ++i) r[i].humanMedian = 2; },
         "within one stroke"},
        {"a hole aced in a fifth of the rounds", [](std::vector<HoleRow>& r) { r[2].aceShare = 0.2; }, "above 15%"},
        {"a hole that traps", [](std::vector<HoleRow>& r) { r[3].overPar6Share = 0.05; }, "past par + 6"},
        {"a hole whose balls roll on", [](std::vector<HoleRow>& r) { r[4].settleMedianS = 10.5; }, "above 10 s"},
        {"balls that move after rest", [](std::vector<HoleRow>& r) { r[1].movedAfterRestShare = 0.2; },
         "moves again"},
        {"a second pack no harder", [](std::vector<HoleRow>& r) { for (int i = 5; i < 10; ++i) r[i].humanMedian = 4; },
         "the packs climb"},
        {"a tee that sends short drives back", [](std::vector<HoleRow>& r) { r[0].shortShotsReturn = true; },
         "short drive"},
    };
    for (const Case& c : cases) {
        std::vector<HoleRow> spoilt = rows;
        c.spoil(spoilt);
        Verdict v = checkTargets(spoilt, {});
        EXPECT_FALSE(v.holds) << c.what;
        EXPECT_FALSE(figureHolds(v, c.figure)) << c.what;
    }

    // Aces belong on the holes made for them, one a course.
    std::vector<HoleRow> aces = rows;
    aces[0].aceShare = 0.1;
    EXPECT_FALSE(figureHolds(checkTargets(aces, {}), "made for them"));
    EXPECT_TRUE(figureHolds(checkTargets(aces, {"World32/Level1"}), "made for them"));
    EXPECT_FALSE(figureHolds(checkTargets(aces, {"World32/Level1", "World32/Level2"}), "made for them"));
}
