// Scores: defaults, context texts, reading from a reply and writing.
#include <gtest/gtest.h>

#include <string>

#include "model_test_support.h"
#include "sc_score.h"

using scmodel::Ref;

namespace {

// Checks a score object alone, without a client or service. JSON goes in through read(), which has
// the score push its reader on a parser, and comes out through written(), which runs the score's
// writer on a fresh builder. The getters and setters are checked against these two directions, and
// text() turns a null string into "<null>" so that it can be compared like any other.
std::string text(SC_String* s) { return s ? SC_String_GetData(s) : "<null>"; }
std::string written(SC_Score* score) {
    return scmodel::write([&](SC_JSONBuilder* b) { return SC_Score_ToJson(score, b); });
}
// Returns the first error, whether from starting the reader or from parsing the text, so a test
// sees one code for the whole read.
SC_Error_t read(SC_Score* score, const std::string& json) {
    return scmodel::parse(json, [&](SC_JSONParser* p) { return SC_Score_StartParsing(score, p); });
}

TEST(Score, DefaultsAndWritingWithoutContext) {
    Ref<SC_Score> score;
    ASSERT_EQ(SC_Score_New(score.out()), SC_OK);
    // -1 stands for a level or rank that is not set. Mode starts at 0 instead, so the empty score
    // below writes "mode" but no "level".
    EXPECT_EQ(SC_Score_GetLevel(score), -1);
    EXPECT_EQ(SC_Score_GetRank(score), -1);
    EXPECT_EQ(SC_Score_GetMode(score), 0);
    EXPECT_EQ(SC_Score_GetUpdatedAt(score), nullptr);
    // Identifier, device, level and user are left out while unset; the numbers and the context
    // object are written even at their defaults.
    EXPECT_EQ(written(score), R"({"result":0.000000,"mode":0,"minor_result":0.000000,"context":{}})");
    EXPECT_EQ(SC_Score_New(nullptr), SC_INVALID_ARGUMENT);
}

TEST(Score, WritesEveryMemberInOrder) {
    Ref<SC_Score> score;
    ASSERT_EQ(SC_Score_New(score.out()), SC_OK);
    SC_Score_SetResult(score, 1234.5);
    SC_Score_SetMinorResult(score, 0.25);
    SC_Score_SetMode(score, 3);
    SC_Score_SetLevel(score, 7);
    Ref<SC_String> device;
    SC_String_New(device.out(), "d1");
    SC_Score_SetDeviceId(score, device);
    Ref<SC_User> owner;
    ASSERT_EQ(SC_User_New(owner.out()), SC_OK);
    EXPECT_EQ(SC_Score_SetUser(score, nullptr), SC_INVALID_ARGUMENT);
    ASSERT_EQ(SC_Score_SetUser(score, owner), SC_OK);
    // An owner without identifier writes no "user_id".
    EXPECT_EQ(written(score), R"({"device_id":"d1","result":1234.500000,"level":7,"mode":3,"minor_result":0.250000,"context":{}})");
    // The identifier is set after the score took the owner, yet the next text contains it: the
    // score refers to the same user object and reads it when writing.
    SC_User_SetIdentifier(owner, "u1");
    Ref<SC_String> wager;
    SC_String_New(wager.out(), "25l");
    ASSERT_EQ(SC_Score_SetContextString(score, "wager", wager), SC_OK);
    // The texts are compared as a whole, so the order of the members counts: "user_id" belongs
    // between "level" and "mode".
    EXPECT_EQ(written(score),
              R"({"device_id":"d1","result":1234.500000,"level":7,"user_id":"u1","mode":3,"minor_result":0.250000,"context":{"wager":"25l"}})");
}

TEST(Score, ContextStrings) {
    Ref<SC_Score> score;
    ASSERT_EQ(SC_Score_New(score.out()), SC_OK);
    SC_String* out = nullptr;
    EXPECT_EQ(SC_Score_GetContextString(score, "a", &out), SC_KEY_NOT_FOUND);
    EXPECT_EQ(SC_Score_SetContextString(score, nullptr, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Score_SetContextString(nullptr, "a", nullptr), SC_INVALID_ARGUMENT);
    // A null value is stored under its key: the lookup then succeeds and yields null, unlike a key
    // that was never set, which gives SC_KEY_NOT_FOUND.
    ASSERT_EQ(SC_Score_SetContextString(score, "a", nullptr), SC_OK);
    EXPECT_EQ(SC_Score_GetContextString(score, "a", &out), SC_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SC_Score_GetContextString(score, "b", &out), SC_KEY_NOT_FOUND);
}

TEST(Score, ReadsAReplyRow) {
    Ref<SC_Score> score;
    ASSERT_EQ(SC_Score_New(score.out()), SC_OK);
    // The results are written with a decimal point because an integer result fails the parse, as
    // the table in the next test shows.
    ASSERT_EQ(read(score, R"({"id":"s1","device_id":"d","result":12.0,"minor_result":1.5,"level":2,"mode":1,
        "context":{"k":"v"},"user":{"id":"u9","login":"\u00e9va"},"updated_at":"x"})"),
              SC_OK);
    EXPECT_EQ(text(SC_Score_GetIdentifier(score)), "s1");
    EXPECT_EQ(text(SC_Score_GetDeviceId(score)), "d");
    EXPECT_DOUBLE_EQ(SC_Score_GetResult(score), 12.0);
    EXPECT_DOUBLE_EQ(SC_Score_GetMinorResult(score), 1.5);
    EXPECT_EQ(SC_Score_GetLevel(score), 2);
    EXPECT_EQ(SC_Score_GetMode(score), 1);
    SC_String* value = nullptr;
    ASSERT_EQ(SC_Score_GetContextString(score, "k", &value), SC_OK);
    EXPECT_EQ(text(value), "v");
    ASSERT_NE(SC_Score_GetUser(score), nullptr);
    EXPECT_EQ(text(SC_User_GetLogin(SC_Score_GetUser(score))), "\xC3\xA9va");
}

TEST(Score, RowsThatFailTheParse) {
    // Each row has a single defect, so a failure points at one rule. The last two have an array as
    // a context value and a user without an id.
    const char* cases[] = {
        R"({"result":1.0,"level":1,"mode":0})",          // no id
        R"({"id":"s","level":1,"mode":0})",              // no result
        R"({"id":"s","result":1.0,"mode":0})",           // no level
        R"({"id":"s","result":1.0,"level":1})",          // no mode
        R"({"id":"s","result":1,"level":1,"mode":0})",   // integer result
        R"({"id":"s","result":1.0,"level":1,"mode":0,"context":{"a":[]}})",
        R"({"id":"s","result":1.0,"level":1,"mode":0,"user":{"login":"x"}})",
    };
    for (const char* json : cases) {
        // A new score for each row keeps values read from an earlier row from standing in for a
        // missing member.
        Ref<SC_Score> score;
        ASSERT_EQ(SC_Score_New(score.out()), SC_OK);
        EXPECT_NE(read(score, json), SC_OK) << json;
    }
}

} // namespace
