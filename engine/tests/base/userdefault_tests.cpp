// The user-defaults store: read-back rules, persistence, failed writes, escaping.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine_base.h"
#include "temp_dir.h"

using namespace cocos2d;

namespace {

// Checks what the user-defaults store returns for each kind of stored text, and what survives a
// flush, a lost run, a failed write or a damaged file. Values are set in memory and reach the disk
// only through a flush or a purge; tests then point the store at the same path again, or reload
// it, to read as the next run would. The path lies in a subfolder that does not exist yet, so the
// first flush has to create it.
class EngineUserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCLogSetQuiet(true);
        path = dir.file("data/UserDefault.xml");
        CCUserDefault::setFilePathForTests(path);
    }
    void TearDown() override {
        CCResetEngineBaseForTests();
        CCLogSetQuiet(false);
    }
    // Fetches the shared store on each use, so no test keeps a pointer across a purge or a change
    // of path.
    CCUserDefault* ud() { return CCUserDefault::sharedUserDefault(); }
    TempDir dir;
    std::string path;
};

}  // namespace

TEST_F(EngineUserDefaultTest, EveryGetterOnEveryStoredKind) {
    ud()->setBoolForKey("bt", true);
    ud()->setBoolForKey("bf", false);
    ud()->setIntegerForKey("i", 42);
    ud()->setIntegerForKey("neg", -7);
    ud()->setStringForKey("s", "12abc");
    ud()->setStringForKey("word", "hello");
    ud()->setStringForKey("empty", "");
    ud()->setStringForKey("TRUE", "TRUE");
    // The defaults passed in serve only absent keys: "hello" read as an integer gives 0, not 5. A
    // boolean is true only for the exact text "true", so 42 and "TRUE" are false. Integers take
    // the leading digits, so "12abc" gives 12.
    struct Row {
        const char* key;
        bool asBool;     // default true for absent keys
        int asInt;       // default 5
        const char* asString;  // default "dflt"
    } rows[] = {
        {"bt", true, 0, "true"},     {"bf", false, 0, "false"},   {"i", false, 42, "42"},
        {"neg", false, -7, "-7"},    {"s", false, 12, "12abc"},   {"word", false, 0, "hello"},
        {"empty", false, 0, ""},     {"TRUE", false, 0, "TRUE"},  {"absent", true, 5, "dflt"},
    };
    for (int pass = 0; pass < 2; ++pass) {  // in memory, then after a flush and the next run
        for (const Row& r : rows) {
            EXPECT_EQ(ud()->getBoolForKey(r.key, true), r.asBool) << r.key << " pass " << pass;
            EXPECT_EQ(ud()->getIntegerForKey(r.key, 5), r.asInt) << r.key;
            EXPECT_EQ(ud()->getStringForKey(r.key, "dflt"), r.asString) << r.key;
        }
        // Writing and reloading makes the second pass read from the file, and the answers must be
        // the same as from memory.
        ASSERT_TRUE(ud()->flush());
        ud()->reload();
    }
    // Without a default argument, absent keys give false, 0 and an empty string.
    EXPECT_FALSE(ud()->getBoolForKey("absent"));
    EXPECT_EQ(ud()->getIntegerForKey("absent"), 0);
    EXPECT_EQ(ud()->getStringForKey("absent"), "");
    ud()->setFloatForKey("f", 0.5f);
    ud()->setDoubleForKey("d", 0.1);
    EXPECT_FLOAT_EQ(ud()->getFloatForKey("f"), 0.5f);
    EXPECT_DOUBLE_EQ(ud()->getDoubleForKey("d"), 0.1);
    // The stored fraction is cut to its whole part, 0.
    EXPECT_EQ(ud()->getIntegerForKey("f"), 0);
}

TEST_F(EngineUserDefaultTest, FlushCreatesFolderAndNextRunReadsBack) {
    EXPECT_FALSE(std::filesystem::exists(dir.file("data")));
    ud()->setStringForKey("WorldNoPowerWorld12", "true");
    EXPECT_FALSE(std::filesystem::exists(path));  // only flush writes
    ASSERT_TRUE(ud()->flush());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    // The flush goes through a temporary file beside the target, which must be gone once it
    // succeeds.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    CCUserDefault::setFilePathForTests(path);  // a new process
    EXPECT_EQ(ud()->getStringForKey("WorldNoPowerWorld12"), "true");

    // The purge at the director's end writes too.
    ud()->setIntegerForKey("World12Score", 31);
    CCUserDefault::purgeSharedUserDefault();
    CCUserDefault::setFilePathForTests(path);
    EXPECT_EQ(ud()->getIntegerForKey("World12Score"), 31);
}

TEST_F(EngineUserDefaultTest, UnflushedValuesAreLostOnKill) {
    ud()->setStringForKey("kept", "1");
    ASSERT_TRUE(ud()->flush());
    ud()->setStringForKey("kept", "2");
    ud()->setStringForKey("lost", "x");
    // Stands for a killed process: memory is dropped without a write, so "kept" falls back to the
    // flushed "1".
    ud()->discardUnflushed();
    EXPECT_EQ(ud()->getStringForKey("kept"), "1");
    EXPECT_FALSE(ud()->hasKey("lost"));
}

TEST_F(EngineUserDefaultTest, FailedWritesKeepTheOldFile) {
    ud()->setStringForKey("coins", "100");
    ASSERT_TRUE(ud()->flush());
    // The exact bytes on disk, to show that a failed flush leaves the file as it was.
    const std::string before = TempDir::read(path);

    ud()->setStringForKey("coins", "999");
    {
        // Disk full halfway through the temporary file.
        CCUserDefault::setFailWritesForTests(true);
        CCLogCapture log;
        EXPECT_FALSE(ud()->flush());
        // The switch is global to the store, so it is turned off before the next case, which must
        // fail for its own reason.
        CCUserDefault::setFailWritesForTests(false);
        EXPECT_EQ(log.count(), 1u);
        EXPECT_EQ(TempDir::read(path), before);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    {
        // The temporary file cannot be created (a folder stands in its place).
        std::filesystem::create_directory(path + ".tmp");
        CCLogCapture log;
        EXPECT_FALSE(ud()->flush());
        EXPECT_EQ(log.count(), 1u);
        EXPECT_EQ(TempDir::read(path), before);
        // Clears the way, so that the later cases do not fail because of this folder.
        std::filesystem::remove(path + ".tmp");
    }
    // The failed flushes left 999 in memory only; dropping it brings back the 100 from the file.
    ud()->discardUnflushed();
    EXPECT_EQ(ud()->getStringForKey("coins"), "100");

    // The target cannot be replaced: the rename fails, the temporary file goes away.
    std::string blocked = dir.file("blocked/UserDefault.xml");
    // A folder with something in it cannot be replaced by renaming a file onto it.
    std::filesystem::create_directories(blocked + "/inside");
    CCUserDefault::setFilePathForTests(blocked);
    ud()->setStringForKey("a", "b");
    EXPECT_FALSE(ud()->flush());
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(blocked + ".tmp"));

    // The folder cannot be made (a file is in the way).
    dir.write("notafolder", "x");
    CCUserDefault::setFilePathForTests(dir.file("notafolder/UserDefault.xml"));
    ud()->setStringForKey("a", "b");
    EXPECT_FALSE(ud()->flush());
}

TEST_F(EngineUserDefaultTest, XmlCharactersInKeysAndValuesRoundTrip) {
    const std::pair<std::string, std::string> cases[] = {
        {"World<1>&\"'", "a<b>&c\"d'e"},
        {"WorldNoPowerWorld12", "true"},
        {"entry", "</entry><entry key=\"injected\">1</entry>"},
        {"Ach%i%s", "%n%s"},
        {"space key", "  leading and trailing  "},
        {"lines", "one\ntwo\r\nthree\tfour"},
        {"unicode Ünïcødé 世界", "ゴルフ"},
        {"ctrl\x01key", std::string("nul\0byte\x02", 10)},
        {"bad-utf8", "\xff\xfe\xc3"},
        {"]]>", "]]><!--"},
    };
    // The values include markup, format signs, line breaks, control characters, an embedded zero
    // and invalid UTF-8, and each must come back byte for byte.
    for (const auto& c : cases) ud()->setStringForKey(c.first.c_str(), c.second);
    ASSERT_TRUE(ud()->flush());
    std::string file = TempDir::read(path);
    // This text could appear in the file only if the quote and bracket of the value had been
    // written unescaped.
    EXPECT_EQ(file.find("injected\">"), std::string::npos);
    EXPECT_EQ(file.find("<World"), std::string::npos);  // keys are never element names
    CCUserDefault::setFilePathForTests(path);
    // The default differs from each stored value, so a lost key cannot pass for a match.
    for (const auto& c : cases) EXPECT_EQ(ud()->getStringForKey(c.first.c_str(), "absent"), c.second) << c.first;
    EXPECT_FALSE(ud()->hasKey("injected"));
}

TEST_F(EngineUserDefaultTest, MissingOrMalformedFileIsAnEmptyStore) {
    // Some of these hold a readable entry for "a" before or around the damage. It must not be
    // kept: a file that does not parse, or has another root element, counts as empty as a whole.
    const char* bodies[] = {nullptr, "", "<userDefaultRoot><entry key=\"a\">1</entry>", "garbage",
                            "<other><entry key=\"a\">1</entry></other>", "<userDefaultRoot><entry key=\"a\">\xff</entry></userDefaultRoot>"};
    for (const char* body : bodies) {
        // The round before ended with a good flush, so its file has to go first, above all for the
        // missing-file case.
        std::filesystem::remove(path);
        if (body) dir.write("data/UserDefault.xml", body);
        // Opened before the path is set, so the log line is caught whether the file is read then
        // or at first use.
        CCLogCapture log;
        CCUserDefault::setFilePathForTests(path);
        EXPECT_FALSE(ud()->hasKey("a")) << (body ? body : "(missing)");
        EXPECT_EQ(ud()->getIntegerForKey("a", 3), 3);
        EXPECT_GE(log.count(), 1u);
        // It is usable and the next flush writes a good file.
        ud()->setIntegerForKey("a", 4);
        ASSERT_TRUE(ud()->flush());
        ud()->reload();
        EXPECT_EQ(ud()->getIntegerForKey("a"), 4);
    }
}

TEST_F(EngineUserDefaultTest, DefaultFileIsDataFolderOfWorkingDirectory) {
    // Drops the path that SetUp chose, so the default one is in force.
    CCUserDefault::resetForTests();
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(CCUserDefault::getXMLFilePath(), cwd + "/data/UserDefault.xml");
}
