// The level list: walks over the packs, par sums, the lock rule, best totals and the tour score,
// against a small fixture list.
#include <string>
#include <vector>

#include "CCUserDefault.h"
#include "DataController.h"
#include "FrameTestSupport.h"

using namespace cocos2d;

namespace {

// Runs the level queries of DataController against a small fixture list instead of the game's real
// one. Set-up writes the level list and the strings into the temporary resource folder and then
// loads them, so a test can start asking questions at once. Most lookups take a CCString key and
// answer with another string object, which the tests compare through m_sString. Totals live in the
// shared user defaults under the course name plus "Score", and the lock rule, the best total and
// the tour score read them together with the pars from the list. A second fixture leaves the list
// file out and pins down the fallback answers.
class LevelListTest : public frametest::FrameTest {
protected:
    // The base set-up comes first because it provides the folder writeResource writes to, and
    // initLevels comes last because it reads what was written.
    void SetUp() override {
        FrameTest::SetUp();
        writeResource("Levels.plist", frametest::fixtureLevelsPlist());
        writeResource("strings.xml", frametest::fixtureStringsXml());
        DataController::initLevels();
    }
    // Turns the array into plain strings so that one comparison checks contents, order and length
    // together. The cast is unchecked, so the array must hold nothing but CCString objects.
    static std::vector<std::string> names(CCArray* a) {
        std::vector<std::string> out;
        for (unsigned i = 0; i < a->count(); ++i) out.push_back(static_cast<CCString*>(a->objectAtIndex(i))->m_sString);
        return out;
    }
    static CCString* s(const char* t) { return CCString::stringWithCString(t); }
    // Writes the total straight into the store, past the rule in saveScoreForWorld that a worse
    // total is refused. This lets a test set up any total, such as one over par.
    static void storeTotal(const char* world, int total) {
        CCUserDefault::sharedUserDefault()->setIntegerForKey((std::string(world) + "Score").c_str(), total);
    }
};

TEST_F(LevelListTest, AllWorldsWalkEveryGroupInOrder) {
    // The walk goes by group number and then by place in the group. World40 is listed although its
    // group is no pack, which gives 3 + 2 + 2 + 1 = 8 courses.
    EXPECT_EQ(names(DataController::getAllWorlds()),
              (std::vector<std::string>{"World1", "World2", "World3", "World11", "World13", "World26", "World35", "World40"}));
    EXPECT_EQ(DataController::getNumberOfWorlds(), 8);
}

// Neighbours are looked up inside one pack: World11 follows World3 in the full walk, yet World3
// has no next course. No neighbour or no pack is answered with an empty string, not null, so the
// result can be read without a check.
TEST_F(LevelListTest, NextPreviousAndPackLookups) {
    struct Case {
        const char* world;
        const char* next;
        const char* previous;
        const char* pack;
    } cases[] = {
        {"World1", "World2", "", "LevelGroup0"},
        {"World2", "World3", "World1", "LevelGroup0"},
        {"World3", "", "World2", "LevelGroup0"},   // last of its pack
        {"World11", "World13", "", "LevelGroup1"}, // first of the next pack
        {"World35", "", "World26", "LevelGroup2"},
        {"World40", "", "", ""},  // group 5: no pack
        {"World99", "", "", ""},  // unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(DataController::getNextWorld(s(c.world))->m_sString, c.next);
        EXPECT_EQ(DataController::getPreviousWorld(s(c.world))->m_sString, c.previous);
        EXPECT_EQ(DataController::getLevelPackForWorld(s(c.world))->m_sString, c.pack);
        EXPECT_EQ(DataController::getWorldPackForWorld(s(c.world))->m_sString, c.pack);
    }
    // The argument is the number in the course's name, not its position: 13 stands for World13,
    // which LevelGroup1 lists, so the answer is 1.
    EXPECT_EQ(DataController::getWorldPackNumberForWorld(2), 0);
    EXPECT_EQ(DataController::getWorldPackNumberForWorld(13), 1);
    EXPECT_EQ(DataController::getWorldPackNumberForWorld(35), 2);
    // A world no pack lists has no pack number (instead of reading past the empty name).
    EXPECT_EQ(DataController::getWorldPackNumberForWorld(40), -1);
}

// The sum after a level includes that level's own par. World3 has pars 3, 4 and 5 for its first
// three holes, so the sum is 3 after Level1 and 12 after Level3. A level past the last listed one
// keeps the full 12, and a name without a usable number gives 0.
TEST_F(LevelListTest, ParSumsAndLookups) {
    EXPECT_EQ(DataController::getTotalParForWorld(s("World1")), 30);
    EXPECT_EQ(DataController::getTotalParForWorld(s("World3")), 12);  // missing holes add 0
    EXPECT_EQ(DataController::getTotalParForWorld(s("World99")), 0);
    struct Case {
        const char* level;
        int par;
    } after[] = {{"Level0", 0}, {"Level1", 3}, {"Level3", 12}, {"Level9", 12}, {"Lev", 0}};
    for (const Case& c : after) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(DataController::getTotalParForWorldAfterLevel(s("World3"), s(c.level)), c.par);
    }
    EXPECT_EQ(DataController::getParForLevelAndWorld(s("Level2"), s("World3"))->m_sString, "4");
    // A hole without a par gives the text "0", so callers still get a string they can read.
    EXPECT_EQ(DataController::getParForLevelAndWorld(s("Level7"), s("World3"))->m_sString, "0");
    EXPECT_TRUE(DataController::doesHaveCapForLevel("Level2", "World1"));
    EXPECT_FALSE(DataController::doesHaveCapForLevel("Level3", "World1"));
}

TEST_F(LevelListTest, NamesMusicAndPowerCatalogue) {
    EXPECT_EQ(DataController::getNameForWorldString(s("World1"))->m_sString, "Dapper Dunes");
    EXPECT_EQ(DataController::getNameForWorld(2)->m_sString, "The Slew");
    // A world without a name entry shows its key instead of failing.
    EXPECT_EQ(DataController::getNameForWorld(3)->m_sString, "World3Name");

    // The theme comes back as a full path in the resource folder, while a course song comes back
    // as the bare name from the list. A course without a song gives null, so callers have to test
    // for it.
    CCString* home = DataController::getMusicFileForWorld(s("Home"));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->m_sString, resources + "/PellTheme.ogg");
    ASSERT_NE(DataController::getMusicFileForWorld(s("World1")), nullptr);
    EXPECT_EQ(DataController::getMusicFileForWorld(s("World1"))->m_sString, "World1Song.ogg");
    EXPECT_EQ(DataController::getMusicFileForWorld(s("World2")), nullptr);

    EXPECT_EQ(DataController::getNumberOfPowers(), 7);
    // Index and power number are different things: index 4 holds power 5.
    EXPECT_EQ(DataController::getPowerAtIndex(4), 5);
    EXPECT_EQ(DataController::getPowerAtIndex(7), 0);  // outside the list
    EXPECT_EQ(DataController::getPowerName(1)->m_sString, "Sticky Ball");
    EXPECT_EQ(DataController::getPowerDescription(1)->m_sString, "tvl_power1_desc");
    DataController::setPowerUnlocked(3, true);
    // Power 0 is in the list although only power 3 was unlocked here.
    EXPECT_EQ(names(DataController::getUnlockedPowerupsList()), (std::vector<std::string>{"0", "3"}));
}

// A course opens when it is the first of its pack or when the course before it has a stored total
// no higher than its par. World1 has par 30, so totals of 25 and 30 open World2 and 31 does not.
TEST_F(LevelListTest, LockRule) {
    struct Case {
        const char* what;
        int world1Total;  // 0: none stored
        const char* world;
        bool open;
    } cases[] = {
        {"first of a pack is always open", 0, "World1", true},
        {"no total on the previous course", 0, "World2", false},
        {"previous total at par", 30, "World2", true},
        {"previous total under par", 25, "World2", true},
        {"previous total over par", 31, "World2", false},
        {"first course of another pack", 0, "World11", true},
        {"world in no pack", 0, "World40", false},
        {"unknown world", 0, "World77", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wipes the total of the row before, so that no row depends on the order of the table.
        CCUserDefault::sharedUserDefault()->setStringForKey("World1Score", "");
        if (c.world1Total) storeTotal("World1", c.world1Total);
        EXPECT_EQ(DataController::isWorldUnlocked(s(c.world)), c.open);
    }
    storeTotal("World1", 30);
    // World1, World11 and World26 open as the first of their packs, and World2 opens through
    // World1's 30. World3 stays locked because World2 has no total yet, and World13 and World35
    // for the same reason.
    EXPECT_EQ(names(DataController::getAllWorldsUnlocked()),
              (std::vector<std::string>{"World1", "World2", "World11", "World26"}));
    EXPECT_EQ(DataController::getNumberOfWorldsUnlocked(), 4);
}

// Lower is better, and only a strictly lower total replaces the stored one. The steps share one
// entry, so their order matters: 27 replaces 30, then 29 and a second 27 are refused, and -3 is
// accepted as a normal total.
TEST_F(LevelListTest, BestTotalStorage) {
    struct Step {
        int score;
        bool stored;
        const char* after;
    } steps[] = {
        {30, true, "30"}, {27, true, "27"}, {29, false, "27"}, {27, false, "27"}, {-3, true, "-3"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.score);
        EXPECT_EQ(DataController::saveScoreForWorld(st.score, s("World1")), st.stored);
        EXPECT_EQ(DataController::getScoreForWorld(s("World1"))->m_sString, st.after);
    }
    // A stored 0 is a total: a worse one leaves it, and the course after it stays open.
    storeTotal("World1", 0);
    // Zero must not be taken for "nothing stored": 0 is under the par of 30, so World2 is open.
    EXPECT_TRUE(DataController::isWorldUnlocked(s("World2")));
    EXPECT_FALSE(DataController::saveScoreForWorld(40, s("World1")));
    EXPECT_EQ(DataController::getScoreForWorld(s("World1"))->m_sString, "0");
    EXPECT_TRUE(DataController::isWorldUnlocked(s("World2")));
    EXPECT_TRUE(DataController::saveScoreForWorld(-1, s("World1")));
    EXPECT_EQ(DataController::getScoreForWorld(s("World1"))->m_sString, "-1");
    // No stored entry is no total: the first score is stored whatever it is.
    EXPECT_TRUE(DataController::saveScoreForWorld(40, s("World2")));
    EXPECT_EQ(DataController::getScoreForWorld(s("World2"))->m_sString, "40");
    // Not written to the file until a flush.
    reloadStore();
    // saveScoreForWorld changes only the store in memory, so reading the file again loses the
    // total.
    EXPECT_EQ(DataController::getScoreForWorld(s("World1"))->m_sString, "");
}

TEST_F(LevelListTest, TourScoreCountsOnlyPlayedCourses) {
    storeTotal("World1", 28);  // par 30: -2
    storeTotal("World2", 33);  // par 30: +3; World3 unplayed
    // Each played course adds its total minus its par: (28 - 30) + (33 - 30) = 1. Counting the
    // unplayed World3 as 0 strokes against par 12 would give -11.
    EXPECT_EQ(DataController::getTotalScoreForWorldPack(s("LevelGroup0")), 1);
    EXPECT_EQ(DataController::getTotalScoreForWorldPack(s("LevelGroup1")), 0);
    EXPECT_EQ(DataController::getTotalScoreForWorldPack(s("NoSuchPack")), 0);
}

// Derives from the base fixture directly, so no level list is written before the load.
class LevelListMissingFile : public frametest::FrameTest {};

TEST_F(LevelListMissingFile, EverythingFallsBack) {
    DataController::initLevels();  // no Levels.plist in the resource folder
    // The level info exists even without a file, which lets the other lookups run on an empty list
    // instead of a null one.
    ASSERT_NE(DataController::getLevelInfo(), nullptr);
    EXPECT_EQ(DataController::getNumberOfWorlds(), 0);
    EXPECT_EQ(DataController::getNextWorld(CCString::stringWithCString("World1"))->m_sString, "");
    EXPECT_EQ(DataController::getNumberOfPowers(), 0);
    EXPECT_EQ(DataController::getAchievementList()->count(), 0u);
    // The reward does not need an achievement entry: with an empty list it falls back to 10.
    EXPECT_EQ(DataController::getBuxValueForAchievement("1155612"), 10);
}

}  // namespace
