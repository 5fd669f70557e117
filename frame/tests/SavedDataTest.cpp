// Every saved key: its default on a fresh store, what its setter writes, and whether it reaches
// the file (a reload stands for the next run).
#include <functional>
#include <string>

#include "CCString.h"
#include "CCUserDefault.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "FrameTestSupport.h"

using namespace cocos2d;

namespace {

// Checks what the saved settings and marks answer on a fresh store, after a change, and after the
// store is read from the file again. A table pairs each flag's key with its getter, its setter and
// whether that setter writes the file, and one loop takes every row through the same steps. The
// remaining tests cover the numeric keys, switching a preference back on, the powers that need no
// key, and a reset that stays in memory. Reloading drops whatever was not flushed, which is how
// the tests tell the two kinds of setter apart.
class SavedDataTest : public frametest::FrameTest {};

CCString* world12() { return CCString::stringWithCString("World12"); }

// One row of the flag table. The setter must move the value away from freshValue, since the loop
// expects the opposite answer afterwards.
struct Key {
    const char* name;  // the key in the store
    bool freshValue;   // what the getter answers on a fresh store
    std::function<bool()> get;
    std::function<void()> set;  // the setter that changes the value away from its default
    bool flushed;               // the setter writes the file at once
};

// The sand and water marks are the rows whose setters leave the file alone, so they are lost on a
// reload unless another call flushes first.
std::vector<Key> keys() {
    return {
        {"PrefSound", true, [] { return DataController::doesWantSound(); }, [] { DataController::setDoesWantSound(false); }, true},
        {"PrefMusic", true, [] { return DataController::doesWantMusic(); }, [] { DataController::setDoesWantMusic(false); }, true},
        {"PrefVibrate", true, [] { return DataController::doesWantVibrate(); }, [] { DataController::setDoesWantVibrate(false); }, true},
        {"hasHitSand", false, [] { return DataController::hasHitSand(); }, [] { DataController::hitSand(); }, false},
        {"hasHitWater", false, [] { return DataController::hasHitWater(); }, [] { DataController::hitWater(); }, false},
        {"hasUsedPowerup", false, [] { return DataController::hasUsedPowerup(); }, [] { DataController::usePowerup(); }, true},
        {"Power3", false, [] { return DataController::isPowerUnlocked(3); }, [] { DataController::setPowerUnlocked(3, true); }, true},
        {"TipNum1", false, [] { return DataController::hasPassedTip(1); }, [] { DataController::setHasPassedTip(1, true); }, true},
        {"WorldNoPowerWorld12", false, [] { return DataController::isWorldPassedWithoutPower(world12()); },
         [] { DataController::setWorldPassedWithoutPower(world12(), true); }, true},
        {"Egg7", false, [] { return DataController::isEggUnlocked(7); }, [] { DataController::setEggUnlocked(7, true); }, true},
    };
}

TEST_F(SavedDataTest, EveryFlagKeyDefaultAndPersistence) {
    for (const Key& k : keys()) {
        SCOPED_TRACE(k.name);
        // The key must be absent here, or the getter would answer with a stored value instead of
        // its default.
        EXPECT_FALSE(CCUserDefault::sharedUserDefault()->hasKey(k.name));
        EXPECT_EQ(k.get(), k.freshValue);
        k.set();
        EXPECT_TRUE(CCUserDefault::sharedUserDefault()->hasKey(k.name));
        EXPECT_EQ(k.get(), !k.freshValue);
        // Reloading at the end of each row also drops an unflushed mark, so the flush of a later
        // row cannot carry it into the file.
        reloadStore();  // the next run, without any other flush in between
        EXPECT_EQ(k.get(), k.flushed ? !k.freshValue : k.freshValue);
    }
}

TEST_F(SavedDataTest, NumericKeysDefaultAndPersist) {
    EXPECT_EQ(CurrencyController::getBalance(), 10);
    // The default of -1 is a value no stroke count has, so getting it back shows that the key is
    // not stored.
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getIntegerForKey("TotalStrokes", -1), -1);
    DataController::stroke();
    // The credit writes the file, and the stroke count held in memory goes with it, so both
    // survive the reload: 1 stroke and 10 + 5 = 15.
    CurrencyController::credit(5);
    reloadStore();
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getIntegerForKey("TotalStrokes", 0), 1);
    EXPECT_EQ(CurrencyController::getBalance(), 15);
}

// Music goes off and on again before the reload, so the stored value must read back as on. Sound
// is left off to check the other value.
TEST_F(SavedDataTest, PreferenceStoredOnAndOffReadsBack) {
    DataController::setDoesWantMusic(false);
    DataController::setDoesWantMusic(true);
    reloadStore();
    EXPECT_TRUE(DataController::doesWantMusic());
    DataController::setDoesWantSound(false);
    reloadStore();
    EXPECT_FALSE(DataController::doesWantSound());
}

// Numbers of 0 and below count as unlocked without any stored key, while 1 needs its own.
TEST_F(SavedDataTest, MulliganAndBelowAlwaysUnlocked) {
    EXPECT_TRUE(DataController::isPowerUnlocked(0));
    EXPECT_TRUE(DataController::isPowerUnlocked(-1));
    EXPECT_FALSE(DataController::isPowerUnlocked(1));
    DataController::setPowerUnlocked(1, true);
    EXPECT_TRUE(DataController::isPowerUnlocked(1));
}

// A flush writes the whole store, so usePowerup saves the sand and water marks along with its own.
// The reset then clears the three marks in memory only, and they return with the next load unless
// something flushes in between.
TEST_F(SavedDataTest, ResetOfCourseMarksIsNotFlushed) {
    DataController::hitSand();
    DataController::hitWater();
    DataController::usePowerup();  // flushes all three as true
    DataController::resetAchievementStorage();
    EXPECT_FALSE(DataController::hasHitSand());
    EXPECT_FALSE(DataController::hasHitWater());
    EXPECT_FALSE(DataController::hasUsedPowerup());
    reloadStore();  // the file still holds the marks
    EXPECT_TRUE(DataController::hasHitSand());
    EXPECT_TRUE(DataController::hasHitWater());
    EXPECT_TRUE(DataController::hasUsedPowerup());
}

}  // namespace
