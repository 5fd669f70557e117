// The course report: every hole of the level list played on the game's own hole code (the same
// Box2D world, contact rules and hazard rules, stepped frame by frame as the game steps them,
// headless) by two players, and the figures a course designer reads from it.
//
// - The grid player tries a grid of aims and powers from wherever the ball lies and plays the
//   best of them (holed in the fewest strokes, else the best lie).
// - The human-like player takes that best shot and misses it the way a person does: aim off by
//   a normal error of 1.5 degrees, power off by a normal error of 4 percent, from a fixed seed.
// - The award player (only on the holes an award names) searches a fine grid for the shot with
//   the lowest count, bubbles and all, as a player out for that award would; the game's own
//   after-hole rules then say which awards its round earned.
//
// Every shot tried is played in a forked copy of the process holding the hole exactly as it lies,
// so trying a shot never disturbs the hole; the holes themselves are measured in worker processes,
// as many at once as asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace coursereport {

struct HoleId {
    std::string world;  // "World32"
    std::string level;  // "Level1"
    int pack = 0;
};

// One row of the report.
struct HoleRow {
    std::string course;
    int pack = 0;  // the level list's LevelGroup of the course
    int hole = 0;
    int par = 0;
    int gridStrokes = 0;           // par + 5 when the grid player did not hole out
    double humanMedian = 0;        // strokes; a round not finished within par + 6 counts par + 7
    double humanP90 = 0;
    double aceShare = 0;           // rounds holed with the first stroke (bubbles aside)
    double overPar6Share = 0;      // rounds not finished within par + 6
    double settleMedianS = 0;      // seconds on the player's clock from the strike to rest (or the cup)
    double movedAfterRestShare = 0;  // shots shown ready that then moved more than the ball's radius
    bool shortShotsReturn = false;   // every short drive from the tee rolls back to it
    int hazards = 0;                 // water pits, sand traps and stroke bubbles on the hole
    int rounds = 0;
    int shots = 0;
    // The award player (on the holes an award names): the hole's count after its round, and the
    // awards the game's own after-hole rules granted for it ("1155772,1155742").
    bool awardPlayed = false;
    int awardStrokes = 0;
    std::string awards;
};

struct Settings {
    std::string resources;  // the generated Resources folder (Levels.plist, the hole folders)
    int rounds = 20;        // human-like rounds per hole
    uint64_t seed = 15;
    int jobs = 1;           // holes measured at once
    bool progress = false;  // a line on stderr for every hole measured
    bool trace = false;     // a line on stderr for every shot the human-like player plays
    std::vector<std::string> awardHoles;  // "World13/Level7": holes the award player plays too
};

// The holes of the level list, pack by pack, course by course, in play order.
std::vector<HoleId> levelListHoles(const std::string& resources);

// Measures the holes, `jobs` worker processes at a time; rows in the order of `holes`. A hole that
// cannot be measured leaves its reason in `errors` and no row.
std::vector<HoleRow> measureHoles(const Settings& settings, const std::vector<HoleId>& holes,
                                  std::vector<std::string>* errors);

// ---- the report's files
std::string toJson(const std::vector<HoleRow>& rows);
std::string toTable(const std::vector<HoleRow>& rows);
// Rows of a text table written by toTable (lines that are not rows are skipped).
std::vector<HoleRow> parseTable(const std::string& text);

// ---- what the courses must show
struct Verdict {
    bool holds = true;
    std::vector<std::string> lines;  // one per figure: "holds" or "fails" and the numbers
    std::vector<std::string> notes;  // what else a designer may want to know
};
// An award the game grants for playing a hole in a given way, and the hole; or, for a course
// ("World32"), an award for its total: earned when the award player's counts there add up to less
// than `totalUnder`.
struct HoleAward {
    std::string hole;  // "World13/Level7", or "World32"
    int award = 0;     // 1155772
    std::string title;
    int totalUnder = 0;
    bool forCourse() const { return hole.find('/') == std::string::npos; }
};

// The awards of the game that name a hole or a course.
std::vector<HoleAward> holeAwards();

// `aceHoles` names the holes designed for aces ("World3/Level1"); at most one a course. Each of
// `awards` must have been granted to the award player on its hole.
Verdict checkTargets(const std::vector<HoleRow>& rows, const std::vector<std::string>& aceHoles,
                     const std::vector<HoleAward>& awards = {});

}  // namespace coursereport
