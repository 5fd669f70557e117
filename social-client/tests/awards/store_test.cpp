// The achievement model and the local store: the file after each change, loading what is there
// (also broken or foreign files), failed reads and writes losing nothing, and the merge with the
// service's list.
#include "award_test_support.h"
#include "sc_achievements_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using awardtest::TempHome;
using nlohmann::json;

namespace {

// Gives each test its own home, a bundle of three awards and, after open(), a store on top of
// them. Tests then change the store through its functions and compare three views: the values it
// reports, its lists of local and unsynced achievements, and the file on disk. Nothing opens a
// store in SetUp, so a test can first put a file in place.
class StoreTest : public ::testing::Test {
public:
    // Builds one entry in the exact field order and spacing the store writes, since some tests
    // compare the file byte for byte. Extra fields go in between achieved_count and need_sync. It
    // is public because the StoreLoad table calls it from outside the class.
    static std::string entry(const char* id, int count, int needSync, const std::string& more = "") {
        return std::string("{\"achievable_list_id\":\"list-1\",\"achievable_identifier\":\"") + id +
               "\",\"achievable_type\":\"Award\",\"achieved_count\":" + std::to_string(count) + more +
               ",\"need_sync\":" + std::to_string(needSync) + "}";
    }

protected:
    void SetUp() override {
        ASSERT_EQ(SC_AwardsBundle_New(&bundle), SC_OK);
        // Must equal the achievable_list_id in entry(), so that the files written by the tests
        // belong to this bundle.
        ASSERT_EQ(SC_AwardsBundle_SetIdentifier(bundle, "list-1"), SC_OK);
        once = add("golf.once", 0, 1);
        five = add("golf.five", 0, 5);
        // Counts from 10 to 12. The minimum above zero shows whether a value is measured from the
        // award's minimum or from 0.
        high = add("golf.high", 10, 2);
    }
    void TearDown() override {
        // The store was made from the bundle, so it is released first. A test that opened no store
        // gets here with a null pointer.
        SC_AchievementsStore_Release(store);
        SC_AwardsBundle_Release(bundle);
    }
    SC_Award* add(const char* id, int min, int range) {
        SC_Award* a = nullptr;
        EXPECT_EQ(SC_Award_NewWithValues(&a, bundle, id, min, range, nullptr), SC_OK);
        SC_AwardsBundle_AddAward(bundle, a);
        SC_Award_Release(a);
        // The caller's reference is already given up, so the pointer relies on the one the bundle
        // keeps and must not be used after TearDown.
        return a;
    }
    // Drops the current store before making a new one, so a second call in a test shows what
    // survives on disk. Making the store is expected to succeed even when its file cannot be read;
    // that error appears at PrepareStore or the first operation.
    SC_AchievementsStore* open() {
        SC_AchievementsStore_Release(store);
        store = nullptr;
        EXPECT_EQ(SC_AchievementsStore_New(&store, nullptr, bundle, nullptr, nullptr), SC_OK);
        return store;
    }
    std::string path() const { return home.homePath("achievements_store_data"); }
    // Parses without exceptions: a missing or broken file gives a discarded value, for which
    // is_array() is false, so tests can check that instead of being thrown out.
    json file() const { return json::parse(TempHome::read(path()), nullptr, false); }
    unsigned localCount() { return SC_AchievementList_GetAchievementsCount(SC_AchievementsStore_GetLocalAchievements(store)); }
    unsigned unsyncedCount() {
        return SC_AchievementList_GetAchievementsCount(SC_AchievementsStore_GetUnsyncedAchievements(store));
    }
    int32_t value(SC_Award* a) {
        // Lies outside the ranges of the three awards, so a call that reports success without
        // setting the value is noticed.
        int32_t v = -99;
        EXPECT_EQ(SC_AchievementsStore_GetValueForAward(store, a, &v), SC_OK);
        return v;
    }
    // Declared first, so HOME already points to the temporary folder when SetUp runs, and the
    // folder is removed after TearDown has released the store.
    TempHome home;
    SC_AwardsBundle* bundle = nullptr;
    SC_AchievementsStore* store = nullptr;
    SC_Award* once = nullptr;
    SC_Award* five = nullptr;
    SC_Award* high = nullptr;
};

TEST_F(StoreTest, FirstAwardWritesOneUnsyncedEntry) {
    open();
    // Starts with the opposite of the expected answer, which proves that the call wrote it.
    SC_Bool achieved = SC_TRUE;
    ASSERT_EQ(SC_AchievementsStore_IsAchievedForAward(store, once, &achieved), SC_OK);
    EXPECT_FALSE(achieved);
    // Asking about an award must not create the file.
    EXPECT_FALSE(TempHome::exists(path()));
    SC_Bool became = SC_FALSE;
    ASSERT_EQ(SC_AchievementsStore_SetAchievedValueForAward(store, once, &became), SC_OK);
    EXPECT_TRUE(became);
    json f = file();
    ASSERT_TRUE(f.is_array() && f.size() == 1) << TempHome::read(path());
    EXPECT_EQ(f[0]["achievable_list_id"], "list-1");
    EXPECT_EQ(f[0]["achievable_identifier"], "golf.once");
    EXPECT_EQ(f[0]["achievable_type"], "Award");
    EXPECT_EQ(f[0]["achieved_count"], 1);
    EXPECT_EQ(f[0]["need_sync"], 1);
    EXPECT_TRUE(f[0]["achieved_at"].is_string());
    SC_String* date = nullptr;
    ASSERT_EQ(SC_AchievementsStore_GetAchievementDateForAward(store, once, &date), SC_OK);
    ASSERT_NE(date, nullptr);
    // The file and the store must give the same date text, so the stamp is taken once and not made
    // again for the write.
    EXPECT_EQ(f[0]["achieved_at"], SC_String_GetData(date));
    EXPECT_EQ(unsyncedCount(), 1u);
    EXPECT_FALSE(SC_AchievementsStore_IsSynchronizedWithRemote(store));
    struct stat st {};
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    // Readable and writable by the owner alone. The mask removes the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The new content goes through a .tmp file beside the real one, which must be gone after a
    // successful write.
    EXPECT_FALSE(TempHome::exists(path() + ".tmp"));

    // Again: nothing changes, nothing is written.
    std::remove(path().c_str());
    ASSERT_EQ(SC_AchievementsStore_SetAchievedValueForAward(store, once, &became), SC_OK);
    EXPECT_FALSE(became);
    // The file was removed just before, so even a write of identical content would bring it back
    // and be noticed.
    EXPECT_FALSE(TempHome::exists(path()));
    EXPECT_EQ(unsyncedCount(), 1u);
}

TEST_F(StoreTest, IncrementsStaySyncedUntilAchieved) {
    open();
    SC_Bool became = SC_TRUE;
    ASSERT_EQ(SC_AchievementsStore_IncrementValueForAward(store, five, &became), SC_OK);
    EXPECT_FALSE(became);
    // An exact comparison: progress below the achieving value has no achieved_at and need_sync 0,
    // because a partial count is not waiting for the service.
    EXPECT_EQ(TempHome::read(path()), "[" + entry("golf.five", 1, 0) + "]");
    EXPECT_EQ(unsyncedCount(), 0u);
    // Counts from 1 to 4, one short of achieving, so the next increment is the one that must set
    // the date, need_sync and became.
    for (int i = 2; i <= 4; ++i) ASSERT_EQ(SC_AchievementsStore_IncrementValueForAward(store, five, &became), SC_OK);
    EXPECT_FALSE(became);
    SC_String* date = nullptr;
    ASSERT_EQ(SC_AchievementsStore_GetAchievementDateForAward(store, five, &date), SC_OK);
    EXPECT_EQ(date, nullptr);
    ASSERT_EQ(SC_AchievementsStore_IncrementValueForAward(store, five, &became), SC_OK);
    EXPECT_TRUE(became);
    EXPECT_EQ(value(five), 5);
    ASSERT_EQ(SC_AchievementsStore_GetAchievementDateForAward(store, five, &date), SC_OK);
    EXPECT_NE(date, nullptr);
    EXPECT_EQ(file()[0]["need_sync"], 1);
    EXPECT_EQ(unsyncedCount(), 1u);
    // Past the achieving value: no change.
    ASSERT_EQ(SC_AchievementsStore_IncrementValueForAward(store, five, &became), SC_OK);
    // The sixth increment returns SC_OK and leaves 5, so callers may keep counting without
    // checking first.
    EXPECT_EQ(value(five), 5);
}

TEST_F(StoreTest, ValueRulesAndReset) {
    open();
    EXPECT_EQ(value(high), 10); // the minimum without an entry
    SC_Bool became = SC_FALSE;
    // Accepts 10 to 12. The two calls after this one, with 9 and 13, also return SC_OK but leave
    // 11 in place. SC_Achievement_SetValue differs: it answers SC_OUT_OF_RANGE.
    EXPECT_EQ(SC_AchievementsStore_SetValueForAward(store, high, 11, &became), SC_OK);
    EXPECT_EQ(SC_AchievementsStore_SetValueForAward(store, high, 9, &became), SC_OK);   // below: ignored
    EXPECT_EQ(SC_AchievementsStore_SetValueForAward(store, high, 13, &became), SC_OK);  // above achieving: ignored
    EXPECT_EQ(value(high), 11);
    SC_Bool reset = SC_FALSE;
    ASSERT_EQ(SC_AchievementsStore_ResetValueForAward(store, high, &reset), SC_OK);
    EXPECT_TRUE(reset);
    EXPECT_EQ(value(high), 10);
    // A reset keeps the entry and writes the award's minimum, 10, not 0.
    EXPECT_EQ(file()[0]["achieved_count"], 10);
    ASSERT_EQ(SC_AchievementsStore_SetAchievedValueForAward(store, high, &became), SC_OK);
    ASSERT_EQ(SC_AchievementsStore_ResetValueForAward(store, high, &reset), SC_OK);
    EXPECT_FALSE(reset); // achieved awards stay
    EXPECT_EQ(value(high), 12);
    ASSERT_EQ(SC_AchievementsStore_ResetValueForAward(store, five, &reset), SC_OK);
    // So reset tells whether the award is at its minimum now, not whether something changed.
    EXPECT_TRUE(reset); // nothing recorded: already at the minimum
}

TEST_F(StoreTest, RoundTrip) {
    // The first entry carries the optional fields, with a time zone other than UTC, and the other
    // two do without them. Both forms must survive loading and writing.
    home.writeHome("achievements_store_data",
                   "[" + entry("golf.once", 1, 0, ",\"id\":\"srv-1\",\"user_id\":\"u7\",\"achieved_at\":\"2012-03-01T10:05:09+02:00\"") +
                       "," + entry("golf.five", 5, 1) + "," + entry("golf.high", 11, 0) + "]");
    open();
    EXPECT_EQ(value(once), 1);
    EXPECT_EQ(value(five), 5);
    EXPECT_EQ(value(high), 11);
    EXPECT_EQ(localCount(), 3u);
    EXPECT_EQ(unsyncedCount(), 1u);
    EXPECT_FALSE(SC_AchievementsStore_IsSynchronizedWithRemote(store));
    SC_Achievement* a = SC_AchievementList_GetAchievement(SC_AchievementsStore_GetLocalAchievements(store), 0);
    EXPECT_STREQ(SC_String_GetData(SC_Achievement_GetIdentifier(a)), "srv-1");
    EXPECT_STREQ(SC_String_GetData(SC_Achievement_GetUserIdentifier(a)), "u7");
    EXPECT_STREQ(SC_String_GetData(SC_Award_GetIdentifier(SC_Achievement_GetAward(a))), "golf.once");
    EXPECT_STREQ(SC_String_GetData(SC_Achievement_GetImageName(a)), "Award.golf.once.achieved.png");
    std::string before = TempHome::read(path());
    ASSERT_EQ(SC_AchievementsStore_Commit(store), SC_OK);
    // This holds only if fields, order and the date with its +02:00 are kept as text. Converting
    // the date to another zone would break it.
    EXPECT_EQ(TempHome::read(path()), before); // written back exactly as read
}

struct LoadCase {
    const char* name;
    std::string text;
    unsigned local;         // entries loaded
    int32_t onceValue;      // value of golf.once afterwards
};

// StoreTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class StoreLoad : public StoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(StoreLoad, LoadsWhatItCan) {
    const LoadCase& c = GetParam();
    home.writeHome("achievements_store_data", c.text);
    open();
    // Broken content is not an error: loading keeps what it can and reports SC_OK, unlike a file
    // that cannot be read at all.
    ASSERT_EQ(SC_AchievementsStore_PrepareStore(store), SC_OK);
    EXPECT_EQ(localCount(), c.local);
    EXPECT_EQ(value(once), c.onceValue);
    // Every operation works, and the next commit writes a well-formed file.
    SC_Bool became = SC_FALSE;
    ASSERT_EQ(SC_AchievementsStore_SetAchievedValueForAward(store, five, &became), SC_OK);
    EXPECT_TRUE(became);
    json f = file();
    ASSERT_TRUE(f.is_array());
    // The added entry is golf.five, so the table's rows must not contain that award, or the count
    // would not grow by one.
    EXPECT_EQ(f.size(), c.local + 1);
}

// An entry that is whole but does not fit, by unknown award, foreign type or a count below the
// minimum (3 under 10), is dropped and reading goes on. An entry without an award identifier ends
// the reading, so the good one after it is lost too. A count above the achieving value is lowered,
// 40 to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreLoad,
    ::testing::Values(
        LoadCase{"Empty", "", 0, 0},
        LoadCase{"EmptyArray", "[]", 0, 0},
        LoadCase{"UnknownAwardDropped", "[" + StoreTest::entry("golf.gone", 1, 1) + "," + StoreTest::entry("golf.once", 1, 0) + "]", 1, 1},
        LoadCase{"NotJsonKeepsTheValidStart", "[" + StoreTest::entry("golf.once", 1, 0) + ",{\"achievable_type\":", 1, 1},
        LoadCase{"NotAnArray", "{\"a\": 1}", 0, 0},
        LoadCase{"MissingAwardIdentifierEndsReading",
                 "[{\"achievable_type\":\"Award\",\"achieved_count\":1}," + StoreTest::entry("golf.once", 1, 0) + "]", 0, 0},
        LoadCase{"ForeignTypeDropped",
                 "[{\"achievable_list_id\":\"list-1\",\"achievable_identifier\":\"golf.high\",\"achievable_type\":\"Badge\",\"achieved_count\":11}," +
                     StoreTest::entry("golf.once", 1, 0) + "]", 1, 1},
        LoadCase{"BelowMinimumDropped", "[" + StoreTest::entry("golf.high", 3, 0) + "," + StoreTest::entry("golf.once", 1, 0) + "]", 1, 1},
        LoadCase{"AboveAchievingLowered", "[" + StoreTest::entry("golf.once", 40, 0) + "]", 1, 1}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(StoreTest, UnreadableFileIsRetriedNotEmptied) {
    // A folder where the file should be: it exists but cannot be read.
    std::system(("mkdir -p '" + path() + "'").c_str());
    open();
    EXPECT_EQ(SC_AchievementsStore_PrepareStore(store), SC_FILE_IO_ERROR);
    SC_Bool became = SC_FALSE;
    // The change is refused as long as the old entries are unknown; writing now would replace them
    // with this one award.
    EXPECT_EQ(SC_AchievementsStore_SetAchievedValueForAward(store, once, &became), SC_FILE_IO_ERROR);
    // Once it can be read, the next operation loads it.
    std::system(("rmdir '" + path() + "'").c_str());
    home.writeHome("achievements_store_data", "[" + entry("golf.five", 3, 0) + "]");
    // Reading a value is enough to trigger the new attempt, on the same store and without opening
    // it again.
    EXPECT_EQ(value(five), 3);
}

TEST_F(StoreTest, FailedWriteKeepsTheOldFile) {
    struct Case {
        const char* name;
        std::string block, unblock; // shell commands around the failed write
    };
    const std::string tmp = "'" + path() + ".tmp'";
    std::vector<Case> cases = {{"the temporary file cannot be made", "mkdir -p " + tmp, "rmdir " + tmp}};
    // /dev/full can be opened but fails writes as a full disk would. It does not exist on every
    // system, so the case is added only where it can be used.
    if (access("/dev/full", W_OK) == 0)
        cases.push_back({"the disk is full", "ln -s /dev/full " + tmp, "rm -f " + tmp});
    // One award for each case, picked by the same index. A third case needs a third entry here.
    SC_Award* awards[] = {once, high};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        home.writeHome("achievements_store_data", "[" + entry("golf.five", 2, 0) + "]");
        std::string before = TempHome::read(path());
        std::system(c.block.c_str());
        open();
        SC_Bool became = SC_FALSE;
        SC_Award* award = awards[i];
        EXPECT_EQ(SC_AchievementsStore_SetAchievedValueForAward(store, award, &became), SC_FILE_IO_ERROR);
        // The award was achieved even though saving failed, so the caller gets both the error and
        // the news.
        EXPECT_TRUE(became);
        EXPECT_EQ(value(award), SC_Award_GetAchievingValue(award)); // changed in memory
        EXPECT_EQ(unsyncedCount(), 1u);                             // and waiting for the service
        EXPECT_EQ(TempHome::read(path()), before);
        std::system(c.unblock.c_str());
        ASSERT_EQ(SC_AchievementsStore_IncrementValueForAward(store, five, &became), SC_OK);
        // The later write carries the whole list: golf.five and the award whose own write failed.
        // Nothing has to be repeated by the caller.
        EXPECT_EQ(file().size(), 2u);
    }
}

TEST_F(StoreTest, ReadsWhereItWrites) {
    // A store file in the read-only application folder is not the player's store.
    home.writeApp("achievements_store_data", "[" + entry("golf.once", 1, 0) + "]");
    open();
    // Would be 1 if the store looked in the application folder. Opening it again below then proves
    // that the writable file is the one read.
    EXPECT_EQ(value(once), 0);
    SC_Bool became = SC_FALSE;
    ASSERT_EQ(SC_AchievementsStore_IncrementValueForAward(store, five, &became), SC_OK);
    open();
    EXPECT_EQ(value(five), 1);
}

TEST_F(StoreTest, OwnFolder) {
    EXPECT_EQ(SC_AchievementsStore_New(&store, nullptr, bundle, nullptr, "../x"), SC_INVALID_ARGUMENT);
    // The fixture's pointer is set directly here instead of through open(), which uses the default
    // folder. TearDown still releases it.
    ASSERT_EQ(SC_AchievementsStore_New(&store, nullptr, bundle, nullptr, "players/one"), SC_OK);
    SC_Bool became = SC_FALSE;
    ASSERT_EQ(SC_AchievementsStore_SetAchievedValueForAward(store, once, &became), SC_OK);
    // Nothing in the test made players/one, so the store has to create the folders on its way.
    EXPECT_TRUE(TempHome::exists(home.homePath("players/one/achievements_store_data")));
}

// A remote achievement as a load reply holds it.
SC_Achievement* remote(SC_Award* award, int value, const char* id) {
    SC_Achievement* a = nullptr;
    EXPECT_EQ(SC_Achievement_New(&a, award, "u1", "2012-01-01T00:00:00+00:00"), SC_OK);
    // Sets the field directly, because SC_Achievement_SetValue would mark the achievement unsynced
    // when it reaches the achieving value and refuse a value out of range. One that comes from the
    // service has to arrive as synced.
    a->value = value;
    SC_Achievement_SetIdentifier(a, id);
    return a;
}

TEST_F(StoreTest, Merge) {
    // One entry behind the service (golf.five, 0 against 1), one ahead of it (golf.once, 1 against
    // 0), and golf.high unknown locally: the three cases a merge has to tell apart.
    home.writeHome("achievements_store_data", "[" + entry("golf.five", 0, 0) + "," + entry("golf.once", 1, 1) + "]");
    open();
    SC_AchievementList* list = nullptr;
    ASSERT_EQ(SC_AchievementList_New(&list, 10, 10), SC_OK);
    SC_Achievement* r1 = remote(five, 1, "r-five");
    SC_Achievement* r2 = remote(once, 0, "r-once");
    SC_Achievement* r3 = remote(high, 12, "r-high");
    for (SC_Achievement* r : {r1, r2, r3}) {
        SC_AchievementList_Append(list, r);
        // The list keeps its own reference, so r1 to r3 are not released again after this loop.
        SC_Achievement_Release(r);
    }
    ASSERT_EQ(SC_AchievementsStore_MergeAchievements(store, list), SC_OK);
    SC_AchievementList_Release(list);
    EXPECT_EQ(value(five), 1); // the higher remote value wins and is synced
    EXPECT_EQ(value(once), 1); // a lower remote value changes nothing
    EXPECT_EQ(value(high), 12);
    json f = file();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0]["id"], "r-five");
    EXPECT_EQ(f[0]["need_sync"], 0);
    // The service's identifier is not taken over along with a lower value, and the entry keeps
    // waiting to be sent.
    EXPECT_EQ(f[1].value("id", ""), "");
    EXPECT_EQ(f[1]["need_sync"], 1);
    // An award without a local entry is added at the end, so the positions of the existing entries
    // do not change.
    EXPECT_EQ(f[2]["id"], "r-high");
    EXPECT_EQ(f[2]["need_sync"], 0);

    // Nothing new: the file is not rewritten.
    std::remove(path().c_str());
    ASSERT_EQ(SC_AchievementList_New(&list, 10, 10), SC_OK);
    r2 = remote(once, 0, "r-once");
    SC_AchievementList_Append(list, r2);
    SC_Achievement_Release(r2);
    ASSERT_EQ(SC_AchievementsStore_MergeAchievements(store, list), SC_OK);
    SC_AchievementList_Release(list);
    EXPECT_FALSE(TempHome::exists(path()));

    // Clears the mark left on golf.once, the one entry still waiting after the merge.
    SC_AchievementsStore_MarkSynchronized(store);
    EXPECT_TRUE(SC_AchievementsStore_IsSynchronizedWithRemote(store));
    EXPECT_EQ(unsyncedCount(), 0u);
}

TEST(Achievement, SetValueStampsTheAchievedStateChange) {
    SC_Award* award = nullptr;
    // Counts from 2 to 5, so 1 and 6 below are the first values outside on either side.
    ASSERT_EQ(SC_Award_NewWithValues(&award, nullptr, "a", 2, 3, nullptr), SC_OK);
    SC_Achievement* a = nullptr;
    ASSERT_EQ(SC_Achievement_New(&a, award, nullptr, nullptr), SC_OK);
    EXPECT_EQ(SC_Achievement_GetValue(a), 2);
    EXPECT_EQ(SC_Achievement_SetValue(a, 1), SC_OUT_OF_RANGE);
    EXPECT_EQ(SC_Achievement_SetValue(a, 6), SC_OUT_OF_RANGE);
    ASSERT_EQ(SC_Achievement_SetValue(a, 4), SC_OK);
    // Reaching 4 changes the value but not the achieved state, so neither the mark nor the date is
    // set.
    EXPECT_FALSE(SC_Achievement_IsUnsynced(a));
    EXPECT_EQ(SC_Achievement_GetDate(a), nullptr);
    ASSERT_EQ(SC_Achievement_SetValue(a, 5), SC_OK);
    EXPECT_TRUE(SC_Achievement_IsAchieved(a));
    EXPECT_TRUE(SC_Achievement_IsUnsynced(a));
    EXPECT_NE(SC_Achievement_GetDate(a), nullptr);
    // Clears the mark left by reaching 5. Without this the next check would pass even if going
    // back to 3 did not mark anything.
    SC_Achievement_SetSynced(a);
    ASSERT_EQ(SC_Achievement_SetValue(a, 3), SC_OK); // back below: unsynced again
    EXPECT_TRUE(SC_Achievement_IsUnsynced(a));
    SC_Achievement_Release(a);
    SC_Award_Release(award);
}

} // namespace
