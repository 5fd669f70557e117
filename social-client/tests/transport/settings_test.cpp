// The service settings: defaults first, the local file wins, comments and blanks, bad lines, the
// environment override of the path, and no secret in the defaults that ship with the source.
#include "sc_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/sc-settings-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    std::string dir;
};

TEST_F(SettingsTest, LocalFileOverridesDefaults) {
    std::string defaults = write("defaults.conf", "# comment\naward_prefix = com.example.golf\nendpoint = https://a/bayeux\n");
    std::string local = write("service.conf", "\n  # another\nendpoint=https://127.0.0.1:5/bayeux  \r\nbody_key =  k e y \n");
    SC_Settings* s = nullptr;
    ASSERT_EQ(SC_Settings_LoadFiles(&s, defaults.c_str(), local.c_str()), SC_OK);
    EXPECT_STREQ(SC_Settings_Get(s, "award_prefix"), "com.example.golf");
    EXPECT_STREQ(SC_Settings_Get(s, "endpoint"), "https://127.0.0.1:5/bayeux");
    EXPECT_STREQ(SC_Settings_Get(s, "body_key"), "k e y");
    EXPECT_EQ(SC_Settings_Get(s, "basic_user"), nullptr);
    SC_Settings_Free(s);
}

TEST_F(SettingsTest, MissingAndMalformedFiles) {
    std::string good = write("good.conf", "a = 1\n");
    SC_Settings* s = nullptr;
    EXPECT_EQ(SC_Settings_LoadFiles(&s, (dir + "/none").c_str(), good.c_str()), SC_OK); // defaults may be missing
    SC_Settings_Free(s);
    s = nullptr;
    EXPECT_EQ(SC_Settings_LoadFiles(&s, nullptr, (dir + "/none").c_str()), SC_FILE_NOT_FOUND);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(SC_Settings_LoadFiles(&s, nullptr, write("bad.conf", "a = 1\njust words\n").c_str()), SC_PARSE_ERROR);
    EXPECT_EQ(SC_Settings_LoadFiles(&s, nullptr, write("bad2.conf", " = 1\n").c_str()), SC_PARSE_ERROR);
    EXPECT_EQ(SC_Settings_LoadFiles(&s, nullptr, dir.c_str()), SC_FILE_IO_ERROR); // a folder
    EXPECT_EQ(s, nullptr);
}

TEST_F(SettingsTest, EnvironmentNamesTheLocalFile) {
    std::string local = write("env.conf", "game_id = G\n");
    setenv("RUVU_SERVICE_SETTINGS", local.c_str(), 1);
    EXPECT_EQ(std::string(SC_Settings_Path()), local);
    SC_Settings* s = nullptr;
    ASSERT_EQ(SC_Settings_Load(&s), SC_OK);
    EXPECT_STREQ(SC_Settings_Get(s, "game_id"), "G");
    SC_Settings_Free(s);
    unsetenv("RUVU_SERVICE_SETTINGS");
    EXPECT_NE(std::string(SC_Settings_Path()), local);
}

TEST(SettingsDefaultsTest, DefaultsFileOfTheBuildHoldsNoSecret) {
    SC_Settings* s = nullptr;
    ASSERT_EQ(SC_Settings_LoadFiles(&s, nullptr, SC_Settings_DefaultsPath()), SC_OK); // it must exist
    EXPECT_NE(SC_Settings_Get(s, "award_prefix"), nullptr);
    for (const char* key : {"basic_user", "basic_password", "body_key", "game_secret"})
        EXPECT_EQ(SC_Settings_Get(s, key), nullptr) << key;
    SC_Settings_Free(s);
}

} // namespace
