// The award table, the rules that grant awards and granting each award once (with its sound,
// its Ruvu Zir and its banner), also while the online service is off.
#include <string>
#include <vector>

#include "OnlineService.h"
#include "AwardRules.h"
#include "CCDirector.h"
#include "CCUserDefault.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "FrameTestSupport.h"
#include "GameParameters.h"
#include "NotificationNode.h"

using namespace cocos2d;

namespace {

// EXPECT_EQ on vectors compares order and length as well as content, so the tables below also fix
// the sequence in which awards are returned.
typedef std::vector<achievement> Awards;

// The expected lists show a fixed order: the award for a score of zero or below, then the one tied
// to a particular hole, then the ace (1155612), then two under par (1155632), then the missed
// green (1155622). An ace on a par 4 is three under and earns no 1155632, while 3 strokes on a par
// 5 do.
TEST(AwardRulesTest, AfterHole) {
    struct Case {
        const char* what;
        int strokes;
        const char* world;
        const char* level;
        int par;
        // True when the ball touched the green. False adds 1155622 to the scores of 1 and 0 here,
        // but nothing to the 4 strokes of the "par" case.
        bool green;
        Awards expected;
    } cases[] = {
        {"ace on the moon base's first hole", 1, "World3", "Level1", 3, false, {1155572, 1155612, 1155632, 1155622}},
        {"ace there touching the green", 1, "World3", "Level1", 3, true, {1155572, 1155612, 1155632}},
        {"ace on another first hole, par 4", 1, "World1", "Level1", 4, true, {1155612}},
        {"ace on another first hole, par 3", 1, "World1", "Level1", 3, true, {1155612, 1155632}},
        {"ace in the ice flows", 1, "World11", "Level2", 4, true, {1155732, 1155612}},
        {"ace on purple haze 6", 1, "World13", "Level6", 4, true, {1155762, 1155612}},
        {"zero on purple haze 7", 0, "World13", "Level7", 4, true, {1155742, 1155772}},
        {"minus one on purple haze 7", -1, "World13", "Level7", 4, true, {1155752, 1155772}},
        {"zero elsewhere, par 2 is an eagle", 0, "World1", "Level4", 2, true, {1155742, 1155632}},
        {"zero without the green", 0, "World1", "Level4", 4, false, {1155742, 1155622}},
        {"woods 8 with one", 1, "World26", "Level8", 4, true, {1155922, 1155612}},
        {"haunted 7 with zero", 0, "World34", "Level7", 4, true, {1155742, 1155962}},
        {"graveyard 3 negative", -2, "World28", "Level3", 4, true, {1155752, 1156002}},
        {"parkland 2 hole 9 in three", 3, "World35", "Level9", 4, true, {1156032}},
        {"parkland 2 hole 9 in four", 4, "World35", "Level9", 4, true, {}},
        {"parkland 2 hole 9 in three, par 5", 3, "World35", "Level9", 5, true, {1156032, 1155632}},
        {"tropics 4 ace", 1, "World30", "Level4", 4, true, {1156042, 1155612}},
        {"key lime 3 ace", 1, "World31", "Level3", 4, true, {1156052, 1155612}},
        {"eagle on a par 5", 3, "World1", "Level5", 5, true, {1155632}},
        {"par", 4, "World1", "Level5", 4, false, {}},
        {"names compared exactly", 1, "world3", "Level1", 4, true, {1155612}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The level goes before the world here, the reverse of the order in Case. Both are plain
        // strings, so swapping them would still compile.
        EXPECT_EQ(AwardRules::afterHole(c.strokes, c.level, c.world, c.par, c.green), c.expected);
    }
}

// The result is cumulative: a total of 3000 returns all four awards, not just the newest. Each
// threshold counts from its exact value, so 499 gives nothing and 500 gives the first. Not paying
// twice is left to unlockAchievement, as StrokeTotalAwardsGrantedOnce checks.
TEST(AwardRulesTest, StrokeThresholds) {
    struct Case {
        int total;
        Awards expected;
    } cases[] = {
        {1, {}},
        {499, {}},
        {500, {1155642}},
        {999, {1155642}},
        {1000, {1155642, 1155652}},
        {2000, {1155642, 1155652, 1155712}},
        {2999, {1155642, 1155652, 1155712}},
        {3000, {1155642, 1155652, 1155712, 1155722}},
        {100000, {1155642, 1155652, 1155712, 1155722}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(AwardRules::strokeTotal(c.total), c.expected);
    }
}

// Texts are compared exactly, including the leading space of " Wowza, Hardcore". A number outside
// the table and a string that is no number get the same answer: empty texts and the fallback
// picture.
TEST(AwardTableTest, TitlesPicturesAndPrices) {
    struct Row {
        const char* number;
        const char* title;
        const char* picture;
        const char* description;
    } rows[] = {
        {"1155542", "The Locksmith", "locksmith.png", "Unlock all courses."},
        {"1155722", " Wowza, Hardcore", "AchievementHardcore.png", "Take a combined 3000 shots."},
        {"1155622", "Nothin but net", "nothingbutnet.png", "Get a hole in one without touching the green"},
        {"1156052", "Ride The Boundary", "KeyLime1.png", "Score a hole-in-one on hole 3 in Key Lime Links."},
        {"1155550", "", "Achievement.png", ""},  // not in the table
        {"abc", "", "Achievement.png", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        CCString n(r.number);
        EXPECT_STREQ(DataController::getAchievementDescriptionForAchievement(&n), r.title);
        EXPECT_STREQ(DataController::getAchievementImageForAchievement(&n), r.picture);
        EXPECT_STREQ(DataController::getAchievementLongDescriptionForAchievement(&n), r.description);
    }
    // Several types share an award: 0, 1, 4 and 9 all give 1155792.
    struct Power {
        int type;
        int cost;
        achievement award;
    } powers[] = {{0, 100, 1155792}, {1, 40, 1155792}, {2, 150, 1155802}, {3, 80, 1155812}, {4, 100, 1155792},
                  {5, 200, 1155842}, {6, 60, 1155822}, {7, 100, 1155832}, {9, 100, 1155792}};
    for (const Power& p : powers) {
        SCOPED_TRACE(p.type);
        EXPECT_EQ(DataController::getCostOfPowerup(p.type), p.cost);
        EXPECT_EQ(DataController::getAchIdFromPower(p.type), p.award);
    }
    // The way back from award to type is therefore not a full inverse: 1155792 leads to type 1
    // alone. An award that unlocks no power-up gives -1.
    struct Unlock {
        achievement award;
        int type;
    } unlocks[] = {{1155792, 1}, {1155802, 2}, {1155812, 3}, {1155822, 6}, {1155832, 7}, {1155842, 5}, {1155612, -1}};
    for (const Unlock& u : unlocks) EXPECT_EQ(AwardRules::powerUnlockedBy(u.award), u.type);
}

// Runs grants against a fixture store whose balance starts at 10, so each expected balance below
// is 10 plus the rewards paid.
class GrantingTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The level list has to be on disk before initLevels reads it.
        writeResource("Levels.plist", frametest::fixtureLevelsPlist());
        setBMFFontName(frametest::writeFixtureFont(resources).c_str());
        DataController::initLevels();
        banners = new NotificationNode();
        banners->init();
        CCDirector::sharedDirector()->setNotificationNode(banners);
        // The director holds its own reference from here on, so the banners member stays usable
        // without owning the node.
        banners->release();
    }
    // Counts the shown banner and the waiting ones together, so the number of grants can be read
    // without stepping time: four grants give 1 + 3.
    unsigned bannerCount() { return (banners->getCurrentNotification() ? 1 : 0) + banners->getQueuedCount(); }
    // Matches the resolved path and skips looping plays, so other effects do not disturb the
    // count.
    unsigned soundCount() {
        unsigned n = 0;
        for (const auto& call : audio->callsOf("playEffect"))
            if (call.resolved == resources + "/Achievement.ogg" && !call.loop) ++n;
        return n;
    }
    // Reads the stored flag itself, for example "Ach1155612", rather than asking DataController,
    // so a test sees what was really recorded.
    static bool held(achievement a) {
        return CCUserDefault::sharedUserDefault()->getBoolForKey(("Ach" + std::to_string(a)).c_str(), false);
    }
    NotificationNode* banners = nullptr;
};

TEST_F(GrantingTest, AwardGrantedOnceWithSoundRuvuZirAndBanner) {
    ASSERT_FALSE(OnlineService::current()->isEnabled());  // the service is off
    EXPECT_TRUE(DataController::unlockAchievement(1155612));  // reward 25
    EXPECT_EQ(soundCount(), 1u);
    // The starting 10 plus the reward of 25.
    EXPECT_EQ(CurrencyController::getBalance(), 35);
    EXPECT_EQ(bannerCount(), 1u);
    CCLabelBMFont* text = frametest::labelIn(banners->getCurrentNotification());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getString(), "Achieved: 'Thats a Bingo'! 25 ruvu zir");
    EXPECT_TRUE(DataController::isAchievementUnlocked("1155612"));

    // Asked again (every later qualifying hole): nothing more, not even offline.
    EXPECT_FALSE(DataController::unlockAchievement(1155612));
    EXPECT_EQ(soundCount(), 1u);
    EXPECT_EQ(CurrencyController::getBalance(), 35);
    EXPECT_EQ(bannerCount(), 1u);

    // The record survives the run.
    reloadStore();
    EXPECT_TRUE(held(1155612));
    EXPECT_FALSE(DataController::unlockAchievement(1155612));
    EXPECT_EQ(CurrencyController::getBalance(), 35);
}

// 1155742 has no reward of its own and falls back to 10, taking the balance from 10 to 20.
TEST_F(GrantingTest, AwardWithoutRewardEntryPaysTen) {
    EXPECT_EQ(DataController::getBuxValueForAchievement("1155742"), 10);
    EXPECT_TRUE(DataController::unlockAchievement(1155742));
    EXPECT_EQ(CurrencyController::getBalance(), 20);
}

TEST_F(GrantingTest, HeldAwardStillUnlocksItsPowerUp) {
    // Sets the record behind DataController's back: the award is held but its power-up is still
    // locked. The unlock call then returns false and pays nothing, yet opens power-up 5, so a
    // repeated grant must not return before that step.
    CCUserDefault::sharedUserDefault()->setBoolForKey("Ach1155842", true);
    EXPECT_FALSE(DataController::isPowerUnlocked(5));
    EXPECT_FALSE(DataController::unlockAchievement(1155842));
    EXPECT_TRUE(DataController::isPowerUnlocked(5));
    EXPECT_EQ(soundCount(), 0u);
    EXPECT_EQ(bannerCount(), 0u);
    EXPECT_EQ(CurrencyController::getBalance(), 10);
}

// Starts two strokes short of the first threshold. The second stroke reaches 500 and pays 50 on
// top of 10. The five after it still qualify for 1155642, since the rule is cumulative, and only
// the held flag keeps them from paying again. In all, 498 + 7 strokes make the stored 505.
TEST_F(GrantingTest, StrokeTotalAwardsGrantedOnce) {
    CCUserDefault::sharedUserDefault()->setIntegerForKey("TotalStrokes", 498);
    DataController::stroke();  // 499
    EXPECT_EQ(soundCount(), 0u);
    DataController::stroke();  // 500: 1155642, reward 50
    EXPECT_EQ(soundCount(), 1u);
    EXPECT_EQ(CurrencyController::getBalance(), 60);
    EXPECT_EQ(bannerCount(), 1u);
    EXPECT_TRUE(held(1155642));
    for (int i = 0; i < 5; ++i) DataController::stroke();  // 501..505
    EXPECT_EQ(soundCount(), 1u);
    EXPECT_EQ(CurrencyController::getBalance(), 60);
    EXPECT_EQ(bannerCount(), 1u);
    reloadStore();  // each stroke is flushed
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getIntegerForKey("TotalStrokes", 0), 505);
}

TEST_F(GrantingTest, AfterHoleGrantsAgainstTheLevelList) {
    // World3/Level1 has par 3 in the fixture: a hole in one without the green grants four awards.
    DataController::checkAfterLevelAchievements(1, "Level1", "World3", false);
    for (achievement a : {1155572, 1155612, 1155632, 1155622}) EXPECT_TRUE(held(a)) << a;
    EXPECT_EQ(soundCount(), 4u);
    EXPECT_EQ(bannerCount(), 4u);
    // The first 10 is the starting balance and the other four terms are the rewards, 70 in total.
    EXPECT_EQ(CurrencyController::getBalance(), 10 + 10 + 25 + 15 + 10);
    // The same hole again grants nothing.
    DataController::checkAfterLevelAchievements(1, "Level1", "World3", false);
    EXPECT_EQ(soundCount(), 4u);
    EXPECT_EQ(CurrencyController::getBalance(), 70);
}

TEST_F(GrantingTest, AwardListAndCount) {
    CCArray* list = DataController::getAchievementList();
    ASSERT_EQ(list->count(), 4u);
    EXPECT_EQ(static_cast<CCString*>(list->objectAtIndex(0))->m_sString, "1155612");
    EXPECT_EQ(DataController::getNumberOfAchievementsUnlocked(), 0);
    DataController::unlockAchievement(1155632);
    // Granting an unlisted award still succeeds, so the count has to come from the list and not
    // from the number of flags held.
    DataController::unlockAchievement(1155842);  // held but not listed: not counted
    EXPECT_EQ(DataController::getNumberOfAchievementsUnlocked(), 1);
}

}  // namespace
