// Score formatter: defaults, tokens and specifications, the time notation, names and symbols from
// the configuration, and configurations that cannot be used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../core/test_support.h"
#include "model_test_support.h"
#include "sc_score_formatter.h"

using scmodel::Ref;

namespace {

// Checks how a formatter turns a score into text. SetUp gives each test a fresh score, make()
// builds a formatter from configuration text, and format() writes the score with the format found
// at an index; with() joins these steps for one format in the default slot. Failures come back as
// text such as "<error 9>" or "<config>", so they show up in the same string comparison as
// results. The last test goes through SC_ScoreFormatter_New instead, which reads its configuration
// from a file below HOME.
struct FormatterTest : ::testing::Test {
    Ref<SC_Score> score;
    void SetUp() override { ASSERT_EQ(SC_Score_New(score.out()), SC_OK); }

    // Passes f.out(), which does not release an object already held, so f must still be empty.
    static SC_Error_t make(Ref<SC_ScoreFormatter>& f, const std::string& config) {
        return SC_ScoreFormatter_NewFromText(f.out(), config.data(), config.size());
    }
    // The characters are copied into a std::string before the SC_String is released, so the result
    // does not depend on its lifetime.
    std::string format(SC_ScoreFormatter* f, int index) {
        SC_String* text = nullptr;
        SC_Error_t rc = SC_ScoreFormatter_FormatScore(f, score, index, &text);
        if (rc != SC_OK) return "<error " + std::to_string(static_cast<int>(rc)) + ">";
        std::string out = SC_String_GetData(text);
        SC_String_Release(text);
        return out;
    }
    // One format under test, in the default slot.
    std::string with(const std::string& formatText, const std::string& extra = "") {
        // Builds a new formatter per call, so settings from one case cannot reach the next.
        // formatText goes between quotes unescaped and must not contain a quote itself.
        Ref<SC_ScoreFormatter> f;
        if (make(f, "DefaultFormat = \"" + formatText + "\";\n" + extra) != SC_OK) return "<config>";
        return format(f, SC_SCORE_FORMAT_DEFAULT);
    }
};

TEST_F(FormatterTest, DefaultFormats) {
    Ref<SC_ScoreFormatter> f;
    ASSERT_EQ(make(f, ""), SC_OK);
    // The default formats write results without decimals, so 1234.6 becomes 1235. The result part
    // ends in a space of its own, which explains the two spaces before "for".
    SC_Score_SetResult(score, 1234.6);
    SC_Score_SetLevel(score, 3);
    SC_Score_SetMode(score, 2);
    EXPECT_EQ(format(f, SC_SCORE_FORMAT_SCORES_ONLY), "1235 ");
    EXPECT_EQ(format(f, SC_SCORE_FORMAT_DEFAULT), "1235  for Level 3");
    EXPECT_EQ(format(f, SC_SCORE_FORMAT_LEVEL_AND_MODE), "Level 3 Mode 2");
    EXPECT_EQ(format(f, SC_SCORE_FORMAT_NO_LEVEL), "1235  for Mode 2");
    // An index past the last slot and a negative one both give an error instead of a text.
    EXPECT_EQ(format(f, 7), "<error 9>");
    EXPECT_EQ(format(f, -1), "<error 9>");
    SC_String* text = nullptr;
    EXPECT_EQ(SC_ScoreFormatter_FormatScore(f, nullptr, 0, &text), SC_INVALID_ARGUMENT);
}

TEST_F(FormatterTest, TokensAndSpecifications) {
    SC_Score_SetResult(score, 3.14159);
    SC_Score_SetMinorResult(score, 2.5);
    // Width and precision work as in printf: %10r pads 3.141590 with two spaces to ten characters,
    // while a plain %r rounds to 3. A specification that is malformed, too long or put on a token
    // that takes none stays in the text as written. %Q and %R give nothing here because no symbols
    // are configured.
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%.2r", "3.14"},     {"%5.1q", "  2.5"},     {"%123.4r", "%123.4r"}, {"%10r", "  3.141590"},
        {"%123456r", "%123456r"}, {"%.2L", "%.2L"},   {"100%%", "100%"},      {"%x%r", "%x3"},
        {"%r%", "3%"},        {"%1.2.3r", "%1.2.3r"}, {"%.r", "%.r"},         {"a%Qb%Rc", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(with(c.format), c.expected) << c.format;
}

TEST_F(FormatterTest, HugeResultsAreWrittenWhole) {
    // 1e308 has 309 digits before the decimal point and %r adds no decimals, so a shorter text
    // would mean the number was cut off.
    SC_Score_SetResult(score, 1e308);
    std::string text = with("%r");
    EXPECT_EQ(text.size(), 309u);
    EXPECT_EQ(text.substr(0, 1), "1");
}

TEST_F(FormatterTest, TimeNotation) {
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, and a negative time carries one sign in
    // front. Unknown tokens such as %x stay as written. For 1e300 the expected hours equal about
    // 9.2e15 seconds, so a huge time ends at a ceiling instead of overflowing.
    struct Case {
        double seconds;
        const char* notation;
        const char* expected;
    } cases[] = {
        {3725.0, nullptr, "1:02:05"},
        {59.9996, "%h:%0m:%0s.%0q", "0:00:59.000"},
        {61.25, "%m min %s.%0q", "1 min 1.250"},
        {61.25, "%q|%x|%0x", "250|%x|%0x"},
        {-3725.0, nullptr, "-1:02:05"},
        {1e300, "%h", "2555555555555"},
    };
    for (const Case& c : cases) {
        SC_Score_SetResult(score, c.seconds);
        // Without a notation the key is left out, which puts the built-in h:mm:ss form under test.
        std::string extra = c.notation ? std::string("ResultTimeConversion = \"") + c.notation + "\";" : "";
        EXPECT_EQ(with("%T", extra), c.expected) << c.seconds;
    }
    // %t takes the minor result where %T takes the result: 90 seconds are 0:01:30.
    SC_Score_SetMinorResult(score, 90.0);
    EXPECT_EQ(with("%t"), "0:01:30");
}

TEST_F(FormatterTest, NamesAndSymbolsFromTheConfiguration) {
    Ref<SC_ScoreFormatter> f;
    // A bare number as key names a level and "mode:N" names a mode. Values may stand without
    // quotes, comments are skipped and an unknown key does no harm.
    ASSERT_EQ(make(f, "/* names */\n1 = \"Green Hills\";\n2 = \"Dunes\";\n\"mode:0\" = Classic;\n"
                      "LevelSymbol = Course;\nSeparator = \"at\";\nResultSymbol = pts;\nunknown_key = x;\n"
                      "ScoresAndLevelFormat = \"%r %R %S %l (%m)\";\n"),
              SC_OK);
    SC_Score_SetResult(score, 42.0);
    // Level 5, mode 1 and -1 have no name in the configuration, so their numbers are written
    // instead.
    struct Case {
        int level, mode;
        const char* expected;
    } cases[] = {{2, 0, "42 pts at Dunes (Classic)"}, {1, 1, "42 pts at Green Hills (1)"},
                 {5, 0, "42 pts at 5 (Classic)"},     {-1, -1, "42 pts at -1 (-1)"}};
    for (const Case& c : cases) {
        SC_Score_SetLevel(score, c.level);
        SC_Score_SetMode(score, c.mode);
        EXPECT_EQ(format(f, SC_SCORE_FORMAT_SCORES_AND_LEVEL), c.expected) << c.level;
    }
    SC_Score_SetLevel(score, 1);
    EXPECT_EQ(format(f, SC_SCORE_FORMAT_LEVEL_ONLY), "Course Green Hills");
}

TEST_F(FormatterTest, UnusableConfigurations) {
    // The accepted cases mark the limits: 9999 is still a usable index, and a text of exactly
    // SC_SCORE_FORMATTER_MAX_CONFIG characters still loads while one more is refused.
    struct Case {
        std::string config;
        SC_Error_t expected;
    } cases[] = {
        {"LevelSymbol;", SC_SCORE_FORMATTER_CONFIG_INVALID},         // key without value
        {"LevelSymbol = \"open", SC_SCORE_FORMATTER_CONFIG_INVALID}, // broken text
        {"99999 = far;", SC_SCORE_FORMATTER_CONFIG_INVALID},         // index too large to hold names for
        {"\"mode:123456789012\" = x;", SC_SCORE_FORMATTER_CONFIG_INVALID},
        {"9999 = last;", SC_OK},
        {std::string(SC_SCORE_FORMATTER_MAX_CONFIG + 1, ' '), SC_SCORE_FORMATTER_CONFIG_INVALID},
        {std::string(SC_SCORE_FORMATTER_MAX_CONFIG, ' '), SC_OK},
    };
    for (const Case& c : cases) {
        Ref<SC_ScoreFormatter> f;
        EXPECT_EQ(make(f, c.config), c.expected) << c.config.substr(0, 40);
    }
}

TEST_F(FormatterTest, ReadsTheConfigurationFile) {
    sctest::TempDir dir;
    // Points HOME into the temporary folder so that no configuration of the real user is read. The
    // folder does not exist yet, which gives the first load its missing file.
    sctest::EnvGuard home("HOME", (dir.path + "/home").c_str());
    sctest::EnvGuard user("USER", "player");
    {
        Ref<SC_ScoreFormatter> f;
        EXPECT_EQ(SC_ScoreFormatter_New(f.out(), nullptr), SC_SCORE_FORMATTER_CONFIG_NOT_FOUND);
    }
    std::string folder = dir.path + "/home/social";
    // std::ofstream creates files but no folders, so the path must exist before the next line
    // writes to it.
    std::system(("mkdir -p '" + folder + "'").c_str());
    std::ofstream(folder + "/SLScoreFormatter.strings") << "ModeSymbol = \"Pack\";\n";
    {
        Ref<SC_ScoreFormatter> f;
        ASSERT_EQ(SC_ScoreFormatter_New(f.out(), nullptr), SC_OK);
        SC_Score_SetMode(score, 4);
        // Only the symbol comes from the file; the format around it is still the default one.
        EXPECT_EQ(format(f, SC_SCORE_FORMAT_MODE_ONLY), "Pack 4");
    }
    // A file longer than the limit is refused, not cut off.
    std::ofstream(folder + "/SLScoreFormatter.strings")
        << std::string(SC_SCORE_FORMATTER_MAX_CONFIG, ' ') << "ModeSymbol = \"Pack\";\n";
    // The part within the limit is only spaces, which is a valid configuration, so a reader that
    // cut the file off would report SC_OK here.
    Ref<SC_ScoreFormatter> f;
    EXPECT_EQ(SC_ScoreFormatter_New(f.out(), nullptr), SC_SCORE_FORMATTER_CONFIG_INVALID);
}

} // namespace
