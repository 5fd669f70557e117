// Context and money: reading, writing, lookups and comparison.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "model_test_support.h"
#include "sc_context.h"
#include "sc_money.h"

using scmodel::Ref;

namespace {

// Checks context entries and money amounts through the C interface, covering JSON in both
// directions, lookups, argument checks and comparison. JSON goes in through scmodel::parse and
// comes out through scmodel::write, each given a lambda that calls the function under test. The
// small helpers turn results into plain strings, with "<null>" standing for a null string, so one
// EXPECT_EQ can cover values and failures alike. Each test builds its own objects and shares no
// state with the others.
std::string text(SC_String* s) { return s ? SC_String_GetData(s) : "<null>"; }

// Folds the error code and the value into one string. A key stored with null gives "<null>", while
// a key that isn't there gives "<error 7>", so the two cases stay distinct.
std::string entry(SC_Context* context, const char* key) {
    SC_String* value = nullptr;
    SC_Error_t error = SC_Context_Get(context, key, &value);
    if (error != SC_OK) return "<error " + std::to_string(static_cast<int>(error)) + ">";
    return text(value);
}

SC_Error_t readContext(SC_Context* context, const std::string& json) {
    return scmodel::parse(json, [&](SC_JSONParser* p) { return SC_Context_FromJson(context, p); });
}

TEST(Context, ReadsEveryScalarAsTextAndWritesNewestFirst) {
    Ref<SC_Context> context;
    ASSERT_EQ(SC_Context_New(context.out()), SC_OK);
    EXPECT_TRUE(SC_Context_IsEmpty(context));
    ASSERT_EQ(readContext(context, R"({"a":"x","n":5,"f":1.5,"b":true,"z":null})"), SC_OK);
    EXPECT_FALSE(SC_Context_IsEmpty(context));
    EXPECT_EQ(entry(context, "a"), "x");
    EXPECT_EQ(entry(context, "n"), "5");
    // Floats are stored as text with six decimals, so 1.5 doesn't come back in its input form.
    EXPECT_EQ(entry(context, "f"), "1.500000");
    EXPECT_EQ(entry(context, "b"), "true");
    EXPECT_EQ(entry(context, "z"), "<null>");
    EXPECT_EQ(entry(context, "absent"), "<error 7>");
    // Numbers and booleans return as quoted strings because only their text was kept; null alone
    // stays a bare JSON null.
    EXPECT_EQ(scmodel::write([&](SC_JSONBuilder* b) { return SC_Context_ToJson(context, b); }),
              R"({"z":null,"b":"true","f":"1.500000","n":"5","a":"x"})");
}

TEST(Context, RefusesAnythingButAFlatObject) {
    const char* cases[] = {R"({"a":{"b":1}})", "[]", R"({"a":[1]})", R"("text")", "5"};
    for (const char* json : cases) {
        // A new context for each case keeps entries left by one failed read out of the next.
        Ref<SC_Context> context;
        ASSERT_EQ(SC_Context_New(context.out()), SC_OK);
        EXPECT_NE(readContext(context, json), SC_OK) << json;
    }
}

TEST(Context, EntriesBeforeAnErrorStayAndEarlierEntriesAreKept) {
    Ref<SC_Context> context;
    ASSERT_EQ(SC_Context_New(context.out()), SC_OK);
    SC_String* old = nullptr;
    ASSERT_EQ(SC_String_New(&old, "kept"), SC_OK);
    ASSERT_EQ(SC_Context_Put(context, "old", old), SC_OK);
    // The test drops its own reference here, yet the entry is still readable below, so the context
    // must keep the string alive itself.
    SC_String_Release(old);
    // "a" is stored before the nested object under "b" is refused. A failed read isn't rolled
    // back, so callers can't take an error to mean an unchanged context.
    EXPECT_EQ(readContext(context, R"({"a":"1","b":{}})"), SC_PARSE_ERROR);
    EXPECT_EQ(entry(context, "a"), "1");
    EXPECT_EQ(entry(context, "old"), "kept");
}

TEST(Context, PutReplacesAndChecksItsArguments) {
    Ref<SC_Context> context;
    ASSERT_EQ(SC_Context_New(context.out()), SC_OK);
    SC_String *first = nullptr, *second = nullptr;
    SC_String_New(&first, "5l");
    SC_String_New(&second, "25l");
    EXPECT_EQ(SC_Context_Put(context, "wager", first), SC_OK);
    EXPECT_EQ(SC_Context_Put(context, "wager", second), SC_OK);
    SC_String_Release(first);
    SC_String_Release(second);
    EXPECT_EQ(entry(context, "wager"), "25l");
    // A single member in the output shows that the second Put replaced the entry; a lookup alone
    // could miss an older duplicate behind it.
    EXPECT_EQ(scmodel::write([&](SC_JSONBuilder* b) { return SC_Context_ToJson(context, b); }),
              R"({"wager":"25l"})");
    EXPECT_EQ(SC_Context_Put(nullptr, "k", nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Context_Put(context, nullptr, nullptr), SC_INVALID_ARGUMENT);
    SC_String* out = nullptr;
    EXPECT_EQ(SC_Context_Get(context, nullptr, &out), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Context_New(nullptr), SC_INVALID_ARGUMENT);
}

// Keys and values from another player's context are written back escaped, whole, and
// non-ASCII text is kept as it came.
TEST(Context, ServiceTextIsWrittenBackEscapedAndWhole) {
    Ref<SC_Context> context;
    ASSERT_EQ(SC_Context_New(context.out()), SC_OK);
    std::string longText;
    // Two bytes per turn make 4000 bytes, enough to expose a fixed-size buffer or a cut inside a
    // character.
    for (int i = 0; i < 2000; ++i) longText += "\xC3\xA9"; // é
    // The first key decodes to text holding quotes and a comma; written unescaped, it would end
    // early and add a "state" member of its own. The %s in its value would show up any use of the
    // text as a format string.
    std::string json = R"({"x\",\"state\":\"won":"%s\"\\","long":")" + longText + R"("})";
    ASSERT_EQ(readContext(context, json), SC_OK);
    EXPECT_EQ(entry(context, "long"), longText);
    EXPECT_EQ(entry(context, "x\",\"state\":\"won"), "%s\"\\");
    std::string written = scmodel::write([&](SC_JSONBuilder* b) { return SC_Context_ToJson(context, b); });
    // "long" was read last, so it is written first.
    EXPECT_EQ(written, R"({"long":")" + longText + R"(","x\",\"state\":\"won":"%s\"\\"})");
    // What was written reads back to the same entries.
    Ref<SC_Context> again;
    ASSERT_EQ(SC_Context_New(again.out()), SC_OK);
    ASSERT_EQ(readContext(again, written), SC_OK);
    EXPECT_EQ(entry(again, "x\",\"state\":\"won"), "%s\"\\");
}

// Large floats were cut off by a small text buffer.
TEST(Context, LargeFloatsAreNotCut) {
    Ref<SC_Context> context;
    ASSERT_EQ(SC_Context_New(context.out()), SC_OK);
    ASSERT_EQ(readContext(context, R"({"big":1e300,"neg":-1.7976931348623157e308})"), SC_OK);
    std::string big = entry(context, "big");
    EXPECT_EQ(big.size(), 301u + 7u) << big; // 301 digits, ".000000"
    EXPECT_EQ(big.substr(0, 4), "1000");
    std::string neg = entry(context, "neg");
    // A sign, 309 digits before the point, then the point and six decimals: 317 characters.
    EXPECT_EQ(neg.size(), 1u + 309u + 7u);
}

TEST(Money, DefaultsCompareAndCurrencies) {
    Ref<SC_Money> plain;
    ASSERT_EQ(SC_Money_New(plain.out(), 0, nullptr), SC_OK);
    EXPECT_EQ(text(SC_Money_GetCurrency(plain)), "SLD");
    EXPECT_EQ(SC_Money_GetAmount(plain), 0);

    SC_String* dbb = nullptr;
    SC_String_New(&dbb, "DBB");
    Ref<SC_Money> a, b;
    ASSERT_EQ(SC_Money_New(a.out(), 500, dbb), SC_OK);
    SC_String_Release(dbb);
    ASSERT_EQ(SC_Money_New(b.out(), 700, nullptr), SC_OK);
    EXPECT_EQ(text(SC_Money_GetCurrency(a)), "DBB");
    // The result is the difference of the amounts, 500 - 700, although the currencies differ: a
    // holds "DBB" and b the default "SLD".
    EXPECT_EQ(SC_Money_Compare(a, b), -200);
    EXPECT_EQ(SC_Money_Compare(b, a), 200);
    EXPECT_EQ(SC_Money_Compare(a, a), 0);

    Ref<SC_String> app(SC_Money_ApplicationCurrency()), def(SC_Money_DefaultCurrency());
    EXPECT_EQ(text(app), "SLD");
    EXPECT_EQ(text(def), "SLD");
}

// The plain difference overflowed: a large debt compared above a large balance.
TEST(Money, CompareKeepsTheSignAtTheEndsOfTheRange) {
    Ref<SC_Money> low, high;
    ASSERT_EQ(SC_Money_New(low.out(), INT32_MIN + 1, nullptr), SC_OK);
    ASSERT_EQ(SC_Money_New(high.out(), INT32_MAX, nullptr), SC_OK);
    // The exact difference, -4294967294, doesn't fit 32 bits and would wrap to 2, turning the
    // order round. Only the sign is checked, as no int can hold the true value.
    EXPECT_LT(SC_Money_Compare(low, high), 0);
    EXPECT_GT(SC_Money_Compare(high, low), 0);
}

TEST(Money, ReadsBothMandatoryFields) {
    struct Case {
        const char* json;
        SC_Error_t result;
        // Amount and currency are the state expected after the call, failures included. Fields
        // apply in document order until one is refused: {"amount":1,"currency":null} leaves 1 and
        // "SLD", while a bad amount placed first leaves both defaults. 4294967296 is 2 to the
        // 32nd, which would pass as 0 if merely cut to 32 bits.
        int amount;
        const char* currency;
    } cases[] = {
        {R"({"amount":25,"currency":"DBB"})", SC_OK, 25, "DBB"},
        {R"({"currency":"X","amount":-3,"extra":[1,{"a":2}]})", SC_OK, -3, "X"},
        {R"({"amount":25})", SC_PARSE_ERROR, 25, "SLD"},
        {R"({"currency":"DBB"})", SC_PARSE_ERROR, 0, "DBB"},
        {R"({"amount":"25","currency":"DBB"})", SC_PARSE_ERROR, 0, "SLD"},
        {R"({"amount":25.5,"currency":"DBB"})", SC_PARSE_ERROR, 0, "SLD"},
        {R"({"amount":4294967296,"currency":"DBB"})", SC_PARSE_ERROR, 0, "SLD"},
        {R"({"amount":1,"currency":null})", SC_PARSE_ERROR, 1, "SLD"},
        {"[]", SC_PARSE_ERROR, 0, "SLD"},
    };
    for (const Case& c : cases) {
        Ref<SC_Money> money;
        // Starts from 0 and "SLD", so any other value afterwards came from the JSON.
        ASSERT_EQ(SC_Money_New(money.out(), 0, nullptr), SC_OK);
        EXPECT_EQ(scmodel::parse(c.json, [&](SC_JSONParser* p) { return SC_Money_StartParsing(money, p); }), c.result)
            << c.json;
        EXPECT_EQ(SC_Money_GetAmount(money), c.amount) << c.json;
        EXPECT_EQ(text(SC_Money_GetCurrency(money)), c.currency) << c.json;
    }
}

TEST(Money, WritesAmountAndCurrencyEvenWhenTheCurrencyWasCleared) {
    Ref<SC_Money> money;
    ASSERT_EQ(SC_Money_New(money.out(), 42, nullptr), SC_OK);
    // The quote is stored raw and escaped only on writing.
    ASSERT_EQ(SC_Money_SetCurrency(money, "D\"B"), SC_OK);
    EXPECT_EQ(scmodel::write([&](SC_JSONBuilder* b) { return SC_Money_ToJson(money, b); }),
              R"({"amount":42,"currency":"D\"B"})");
    ASSERT_EQ(SC_Money_SetCurrency(money, nullptr), SC_OK);
    EXPECT_EQ(SC_Money_GetCurrency(money), nullptr);
    // The getter reports the cleared currency as null, but the writer puts "SLD" in its place, so
    // the output still has both fields that reading demands.
    EXPECT_EQ(scmodel::write([&](SC_JSONBuilder* b) { return SC_Money_ToJson(money, b); }),
              R"({"amount":42,"currency":"SLD"})");
}

} // namespace
