// The awards bundle (Info.json and the localized texts), the award model and the strings-file
// reader.
#include "award_test_support.h"
#include "sc_award.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using awardtest::infoJson;
using awardtest::TempHome;

namespace {

// ---- Strings files --------------------------------------------------------------------------------

struct Entry {
    std::string key;
    std::string value; // "<none>" for a key alone
    // Lets gtest compare whole entry vectors and the single entry checked in
    // ReadFromFileAndMissingFile. Order matters in a vector comparison, so the entries must also
    // be reported in the order of the text.
    bool operator==(const Entry& o) const { return key == o.key && value == o.value; }
};
// gtest finds this by argument-dependent lookup and prints a failed comparison as key=value
// instead of raw bytes, so it has to stay in the same namespace as Entry.
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.key << "=" << e.value; }

int collect(const char* key, size_t keyLength, const char* value, size_t valueLength, void* context) {
    // The context comes back untyped, so this cast holds only while callers that pass collect also
    // pass the address of a std::vector<Entry>.
    static_cast<std::vector<Entry>*>(context)->push_back(
        {std::string(key, keyLength), value ? std::string(value, valueLength) : "<none>"});
    // Zero tells the parser to go on. CallbackRefusalStopsTheParse shows what a nonzero return
    // does.
    return 0;
}

struct StringsCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // characters gtest accepts in a name.
    const char* name;
    const char* text;
    SC_Error_t result;
    std::vector<Entry> entries; // the entries reported (also those before an error)
};

class StringsParse : public ::testing::TestWithParam<StringsCase> {};

// Checks the result code and the entries together, since an error does not take back what was
// already reported: "ok = 1; a" fails, yet ok=1 must have reached the callback.
TEST_P(StringsParse, Entries) {
    const StringsCase& c = GetParam();
    std::vector<Entry> got;
    EXPECT_EQ(SC_StringsFileParser_Parse(c.text, collect, &got), c.result);
    EXPECT_EQ(got, c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringsParse,
    ::testing::Values(
        StringsCase{"Empty", "", SC_OK, {}},
        StringsCase{"OnlyComments", " // line\n/* block */\t\r\n", SC_OK, {}},
        StringsCase{"Quoted", "\"Award.x.title\" = \"Hello\";", SC_OK, {{"Award.x.title", "Hello"}}},
        StringsCase{"Unquoted", "Award.x.title=Hello;", SC_OK, {{"Award.x.title", "Hello"}}},
        StringsCase{"BetweenComments", "/* before */ \"a\" = \"b\"; // after\n", SC_OK, {{"a", "b"}}},
        StringsCase{"KeyAlone", "lonely;", SC_OK, {{"lonely", "<none>"}}},
        StringsCase{"EscapesKeptAsWritten", R"("k" = "a\nb \"q\" \101 \u00e9 \Uabcd";)", SC_OK,
                    {{"k", R"(a\nb \"q\" \101 \u00e9 \Uabcd)"}}},
        StringsCase{"PathCharacters", "path = a/b.c_d-e:f;", SC_OK, {{"path", "a/b.c_d-e:f"}}},
        StringsCase{"Several", "a = 1;\nb = \"two words\";\nc;", SC_OK, {{"a", "1"}, {"b", "two words"}, {"c", "<none>"}}},
        StringsCase{"TwoUnquotedWords", "a = two words;", SC_PARSE_ERROR, {}},
        StringsCase{"MissingSemicolon", "a = b\nc = d;", SC_PARSE_ERROR, {}},
        StringsCase{"MissingEquals", "a b;", SC_PARSE_ERROR, {}},
        StringsCase{"EndsInsideEntry", "a = ", SC_PARSE_ERROR, {}},
        StringsCase{"EndsAfterKey", "ok = 1; a", SC_PARSE_ERROR, {{"ok", "1"}}},
        StringsCase{"UnclosedQuote", "a = \"b;", SC_PARSE_ERROR, {}},
        StringsCase{"BadOctal", R"(a = "\18";)", SC_PARSE_ERROR, {}},
        StringsCase{"ShortHex", R"(a = "\u12g4";)", SC_PARSE_ERROR, {}},
        StringsCase{"UnclosedBlockComment", "a = b; /* never closed", SC_PARSE_ERROR, {{"a", "b"}}},
        StringsCase{"ByteAbove127Unquoted", "a = caf\xc3\xa9;", SC_PARSE_ERROR, {}},
        StringsCase{"ByteAbove127Quoted", "a = \"caf\xc3\xa9\";", SC_OK, {{"a", "caf\xc3\xa9"}}}),
    [](const ::testing::TestParamInfo<StringsCase>& info) { return std::string(info.param.name); });

// The text is well formed, so the error can come from the callback's return value alone. One call
// proves that b is not reported after a was refused.
TEST(StringsFile, CallbackRefusalStopsTheParse) {
    int calls = 0;
    // Without captures the lambda converts to a plain function pointer, which is why the counter
    // travels through the context argument.
    auto refuse = [](const char*, size_t, const char*, size_t, void* context) -> int {
        ++*static_cast<int*>(context);
        return 1;
    };
    EXPECT_EQ(SC_StringsFileParser_Parse("a = 1; b = 2;", refuse, &calls), SC_PARSE_ERROR);
    EXPECT_EQ(calls, 1);
}

TEST(StringsFile, QuotableTable) {
    // The table holds one bit per character, eight to a byte, lowest bit first. For the double
    // quote, 0x22 or 34, that is byte 4 (34 / 8), bit 2 (34 % 8).
    auto bit = [](unsigned c) { return (QUOTABLES[c / 8] >> (c % 8)) & 1; };
    // These bits must be set: control characters, the space, quotes, brackets, separators, the
    // backslash, and samples from 0x7F up. The two ends, 0x00 and 0xFF, also check that the table
    // covers 256 characters.
    for (unsigned c : {0x00u, 0x1Fu, 0x20u, 0x22u, 0x27u, 0x28u, 0x29u, 0x2Cu, 0x3Bu, 0x3Cu, 0x3Du, 0x3Eu, 0x5Bu,
                       0x5Cu, 0x5Du, 0x60u, 0x7Bu, 0x7Du, 0x7Fu, 0x80u, 0xFFu})
        EXPECT_TRUE(bit(c)) << c;
    // These bits must be clear. The bar, 0x7C, lies between the two braces that are set above, so
    // a table filled by whole ranges would fail here. The slash is clear although it can also
    // begin a comment, as the value a/b.c_d-e:f needs.
    for (unsigned c : {unsigned('a'), unsigned('Z'), unsigned('0'), unsigned('.'), unsigned('/'), unsigned('_'),
                       unsigned('-'), unsigned('!'), unsigned('~'), unsigned(':'), unsigned('|')})
        EXPECT_FALSE(bit(c)) << c;
}

TEST(StringsFile, ReadFromFileAndMissingFile) {
    TempHome home;
    std::string big;
    // Adds up to 17380 bytes: 10 lines of 18, 90 of 20 and 700 of 22. Numbered keys and values
    // make a lost or repeated piece show up.
    for (int i = 0; i < 800; ++i) big += "key" + std::to_string(i) + " = \"value " + std::to_string(i) + "\";\n";
    home.writeApp("big.strings", big); // larger than one read piece and the first buffer
    std::vector<Entry> got;
    EXPECT_EQ(SC_StringsFileParser_ParseFile("big.strings", collect, &got, nullptr), SC_OK);
    // Must stop the test on a wrong count, because the next check indexes the last entry.
    ASSERT_EQ(got.size(), 800u);
    // The last entry has passed every join between pieces. The parentheses around the Entry are
    // needed, or the macro would split its arguments at the comma inside the braces.
    EXPECT_EQ(got[799], (Entry{"key799", "value 799"}));
    EXPECT_EQ(SC_StringsFileParser_ParseFile("none.strings", collect, &got, nullptr), SC_FILE_NOT_FOUND);
}

// ---- Award model ------------------------------------------------------------------------------------

TEST(Award, CounterValues) {
    SC_Award* award = nullptr;
    // An award can be made without a bundle. The two numbers are the minimum and the range, and
    // the achieving value is their sum, here 0 + 1 = 1.
    ASSERT_EQ(SC_Award_NewWithValues(&award, nullptr, "com.example.golf.ace", 0, 1, nullptr), SC_OK);
    EXPECT_EQ(SC_Award_GetInitialValue(award), 0);
    EXPECT_EQ(SC_Award_GetAchievingValue(award), 1);
    struct {
        int32_t value;
        bool valid, achieved;
    } rows[] = {{-1, false, false}, {0, true, false}, {1, true, true}, {2, false, true}};
    // Valid means between minimum and achieving value, both included, while achieved has no upper
    // limit. That is why 2 is expected to be achieved but not valid.
    for (auto& r : rows) {
        EXPECT_EQ(SC_Award_IsValidCounterValue(award, r.value), r.valid) << r.value;
        EXPECT_EQ(SC_Award_IsAchievedByValue(award, r.value), r.achieved) << r.value;
    }
    // Ranges that would make no value valid or overflow are refused; the old range stays.
    EXPECT_EQ(SC_Award_SetCounterRange(award, 0, -1), SC_INVALID_ARGUMENT);
    // INT32_MAX - 2 + 3 is one past the largest value, so the sum must be refused before it is
    // stored.
    EXPECT_EQ(SC_Award_SetCounterRange(award, INT32_MAX - 2, 3), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Award_GetAchievingValue(award), 1);
    // The boundary on the accepted side: INT32_MAX - 3 + 3 is exactly INT32_MAX.
    EXPECT_EQ(SC_Award_SetCounterRange(award, INT32_MAX - 3, 3), SC_OK);
    EXPECT_EQ(SC_Award_GetAchievingValue(award), INT32_MAX);
    SC_Award_Release(award);
}

TEST(Award, ImageNamesAndEquality) {
    std::string longId(300, 'x'); // names are never cut
    SC_Award* a = nullptr;
    SC_Award* b = nullptr;
    SC_Award* c = nullptr;
    ASSERT_EQ(SC_Award_NewWithValues(&a, nullptr, longId.c_str(), 0, 1, nullptr), SC_OK);
    ASSERT_EQ(SC_Award_NewWithValues(&b, nullptr, longId.c_str(), 0, 5, nullptr), SC_OK);
    ASSERT_EQ(SC_Award_NewWithValues(&c, nullptr, "short", 0, 1, nullptr), SC_OK);
    EXPECT_EQ(std::string(SC_String_GetData(SC_Award_GetAchievedImageName(a))), "Award." + longId + ".achieved.png");
    EXPECT_EQ(std::string(SC_String_GetData(SC_Award_GetUnachievedImageName(c))), "Award.short.unachieved.png");
    // Compares pointers, not texts: the second call has to hand back the same string. The tests do
    // not release it, so it is treated as belonging to the award.
    EXPECT_EQ(SC_Award_GetAchievedImageName(a), SC_Award_GetAchievedImageName(a)); // made once
    EXPECT_TRUE(SC_Award_Equals(a, a));
    // a and b share the identifier but have ranges 1 and 5, so equality goes by identifier and
    // ignores the counter.
    EXPECT_TRUE(SC_Award_Equals(a, b));
    EXPECT_FALSE(SC_Award_Equals(a, c));
    SC_Award_Release(a);
    SC_Award_Release(b);
    SC_Award_Release(c);
}

// ---- Bundle loading -----------------------------------------------------------------------------------

const char* kStrings =
    "/* Award texts */\n"
    "\"Award.golf.ace.title\" = \"Hole in one\";\n"
    "\"Award.golf.ace.description\" = \"Sink a ball with \\\"one\\\" stroke\";\n"
    "Award.golf.eagle.title = Eagle; // unquoted\n"
    "\"Award.golf.unknown.title\" = \"Not in the bundle\";\n"
    "\"Award.golf.eagle.description\";\n" // a key alone sets nothing
    "\"Award..title\" = \"empty id\";\n"
    "\"Other.key\" = \"ignored\";\n";

// Holds the outcome of one load and releases the bundle at the end of the scope. After a failed
// load the pointer is still null. Pass it by reference: a copy would release the same bundle a
// second time.
struct Loaded {
    SC_Error_t result = SC_OK;
    SC_AwardsBundle* bundle = nullptr;
    ~Loaded() { SC_AwardsBundle_Release(bundle); }
    std::string title(const char* id) {
        SC_Award* a = SC_AwardsBundle_GetAward(bundle, id);
        SC_String* t = a ? SC_Award_GetLocalizedTitle(a) : nullptr;
        return t ? SC_String_GetData(t) : "<none>";
    }
};

// Runs one load with a fresh reader, so nothing carries over between loads in the same test. A
// refusal when the reader is made and a failure while loading both end up in out.result, and
// callers need not know which step failed.
void load(Loaded& out, const char* language, const char* folder = nullptr) {
    SC_AwardsBundleReader* reader = nullptr;
    out.result = SC_AwardsBundleReader_New(&reader, nullptr, language);
    if (out.result != SC_OK) return;
    out.result = SC_AwardsBundleReader_LoadAwardsBundle(reader, &out.bundle, folder);
    // The reader goes away before the tests look at the bundle, so the bundle and its texts must
    // not depend on it.
    SC_AwardsBundleReader_Release(reader);
}

// golf.eagle starts at 2 with a range of 5, which tells the minimum, the range and the achieving
// value 7 apart. An award of 0 and 1 would hide a mix-up of the last two.
const std::string kGoodInfo = infoJson("list-1", {{"golf.ace", 0, 1}, {"golf.eagle", 2, 5}});

TEST(AwardsBundle, LoadsAwardsAndTexts) {
    TempHome home;
    home.writeApp("SCAwards.bundle/Info.json", kGoodInfo);
    home.writeApp("SCAwards.bundle/en.lproj/Localizable.strings", kStrings);
    Loaded l;
    load(l, "en");
    ASSERT_EQ(l.result, SC_OK);
    EXPECT_STREQ(SC_String_GetData(SC_AwardsBundle_GetIdentifier(l.bundle)), "list-1");
    // kStrings also has texts for golf.unknown and for an empty identifier. The count of 2 shows
    // that texts do not create awards.
    ASSERT_EQ(SC_AwardList_GetAwardsCount(SC_AwardsBundle_GetAwards(l.bundle)), 2u);
    SC_Award* eagle = SC_AwardsBundle_GetAward(l.bundle, "golf.eagle");
    ASSERT_NE(eagle, nullptr);
    EXPECT_EQ(SC_Award_GetInitialValue(eagle), 2);
    EXPECT_EQ(SC_Award_GetAchievingValue(eagle), 7);
    ASSERT_NE(SC_Award_GetRewardedMoney(eagle), nullptr);
    EXPECT_EQ(SC_Money_GetAmount(SC_Award_GetRewardedMoney(eagle)), 5);
    EXPECT_STREQ(SC_String_GetData(SC_Money_GetCurrency(SC_Award_GetRewardedMoney(eagle))), "DBB");
    EXPECT_EQ(SC_Award_GetAwardsBundle(eagle), l.bundle);
    EXPECT_EQ(l.title("golf.ace"), "Hole in one");
    EXPECT_EQ(l.title("golf.eagle"), "Eagle");
    // The key stands alone in kStrings, so the description stays null instead of becoming an empty
    // text.
    EXPECT_EQ(SC_Award_GetLocalizedDescription(eagle), nullptr);
    SC_Award* ace = SC_AwardsBundle_GetAward(l.bundle, "golf.ace");
    // The backslashes are still there: the bundle stores the text as written in the strings file.
    EXPECT_STREQ(SC_String_GetData(SC_Award_GetLocalizedDescription(ace)), "Sink a ball with \\\"one\\\" stroke");
    EXPECT_EQ(SC_AwardsBundle_GetAward(l.bundle, "golf.ac"), nullptr); // whole identifiers only
}

TEST(AwardsBundle, LanguageFallbacks) {
    TempHome home;
    home.writeApp("SCAwards.bundle/Info.json", kGoodInfo);
    {
        Loaded l; // no strings at all: no titles, still loaded
        load(l, "fr");
        ASSERT_EQ(l.result, SC_OK);
        EXPECT_EQ(l.title("golf.ace"), "<none>");
    }
    home.writeApp("SCAwards.bundle/en.lproj/Localizable.strings", kStrings);
    {
        Loaded l; // fr missing: the English texts
        load(l, "fr");
        ASSERT_EQ(l.result, SC_OK);
        EXPECT_EQ(l.title("golf.ace"), "Hole in one");
    }
    // Written after the block above on purpose: had the French file existed earlier, that load
    // would not have reached the English texts.
    home.writeApp("SCAwards.bundle/fr.lproj/Localizable.strings", "\"Award.golf.ace.title\" = \"Trou en un\";");
    {
        Loaded l;
        load(l, "fr");
        EXPECT_EQ(l.title("golf.ace"), "Trou en un");
    }
    {
        Loaded l; // no language: English
        load(l, nullptr);
        EXPECT_EQ(l.title("golf.ace"), "Hole in one");
    }
}

// Both folders hold the same Info.json, so the title is what shows where the texts were read from.
// "Default" here would mean that the folder was used for Info.json but not for the strings.
TEST(AwardsBundle, OwnFolderReadsItsOwnTexts) {
    TempHome home;
    home.writeApp("SCAwards.bundle/Info.json", kGoodInfo);
    home.writeApp("SCAwards.bundle/en.lproj/Localizable.strings", "\"Award.golf.ace.title\" = \"Default\";");
    home.writeApp("Other.bundle/Info.json", kGoodInfo);
    home.writeApp("Other.bundle/en.lproj/Localizable.strings", "\"Award.golf.ace.title\" = \"Other\";");
    Loaded l;
    load(l, "en", "Other.bundle");
    ASSERT_EQ(l.result, SC_OK);
    EXPECT_EQ(l.title("golf.ace"), "Other");
}

struct BundleCase {
    const char* name;
    std::string info;    // "" for no Info.json
    std::string strings; // "" for no strings file
    const char* language;
    const char* folder;
    SC_Error_t result;
};

class BundleFailure : public ::testing::TestWithParam<BundleCase> {};

// Writes the files a row asks for, loads, and checks that the pointer stays null, even where
// Info.json was good and the failure came later, as in MalformedStrings.
TEST_P(BundleFailure, NoBundleHandedOut) {
    const BundleCase& c = GetParam();
    TempHome home;
    // The files go under the row's own folder, also for "../SCAwards.bundle", where a good
    // Info.json then really exists. The refusal must therefore come from the folder name and not
    // from a file that was not found.
    std::string folder = c.folder ? c.folder : "SCAwards.bundle";
    if (!c.info.empty()) home.writeApp(folder + "/Info.json", c.info);
    if (!c.strings.empty()) home.writeApp(folder + "/en.lproj/Localizable.strings", c.strings);
    Loaded l;
    load(l, c.language, c.folder);
    EXPECT_EQ(l.result, c.result);
    EXPECT_EQ(l.bundle, nullptr);
}

// Left without its closing brace so that a row can append fields and close the object itself.
const std::string kAward = "{\"identifier\": \"a\", \"rewardMoney\": {\"amount\": 1, \"currency\": \"DBB\"}";

// EmptyFile uses a single space because "" would mean no file. RangeOverflows adds up to
// 2147484000, above the largest value 2147483647. MalformedStrings lacks the semicolon, and its
// parse error is expected as an invalid bundle, although a strings file that does not exist is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, BundleFailure,
    ::testing::Values(
        BundleCase{"NoInfo", "", "", "en", nullptr, SC_AWARDS_BUNDLE_NOT_FOUND},
        BundleCase{"NoListIdentifier", "{\"awards\": []}", "", "en", nullptr, SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"NoAwards", "{\"achievable_list_identifier\": \"l\"}", "", "en", nullptr, SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"NotJson", "{\"awards\": [", "", "en", nullptr, SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"EmptyFile", " ", "", "en", nullptr, SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"AwardsNotArray", "{\"awards\": {}, \"achievable_list_identifier\": \"l\"}", "", "en", nullptr,
                   SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"AwardNotObject", "{\"awards\": [1], \"achievable_list_identifier\": \"l\"}", "", "en", nullptr,
                   SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"AwardWithoutCounterMin",
                   "{\"awards\": [" + kAward + ", \"counterRange\": 1}], \"achievable_list_identifier\": \"l\"}", "",
                   "en", nullptr, SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"RewardWithoutCurrency",
                   "{\"awards\": [{\"identifier\": \"a\", \"rewardMoney\": {\"amount\": 1}, \"counterMin\": 0, "
                   "\"counterRange\": 1}], \"achievable_list_identifier\": \"l\"}",
                   "", "en", nullptr, SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"NegativeRange", infoJson("l", {{"a", 0, -1}}), "", "en", nullptr, SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"RangeOverflows", infoJson("l", {{"a", 2147483000, 1000}}), "", "en", nullptr,
                   SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"DuplicateListIdentifier",
                   "{\"awards\": [], \"achievable_list_identifier\": \"l\", \"achievable_list_identifier\": \"m\"}",
                   "", "en", nullptr, SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"MalformedStrings", infoJson("l", {{"a", 0, 1}}), "\"Award.a.title\" = \"x\"", "en", nullptr,
                   SC_AWARDS_BUNDLE_INVALID},
        BundleCase{"FolderLeavesTheClientFolder", infoJson("l", {{"a", 0, 1}}), "", "en", "../SCAwards.bundle",
                   SC_INVALID_ARGUMENT},
        BundleCase{"AbsoluteFolder", infoJson("l", {{"a", 0, 1}}), "", "en", "/etc", SC_INVALID_ARGUMENT},
        BundleCase{"LanguageWithPath", infoJson("l", {{"a", 0, 1}}), "", "../../x", nullptr, SC_INVALID_ARGUMENT}),
    [](const ::testing::TestParamInfo<BundleCase>& info) { return std::string(info.param.name); });

// Separates two cases that look alike: without a strings file the bundle loads without texts, but
// one that exists and cannot be read must fail the whole load.
TEST(AwardsBundle, UnreadableStringsFileIsAnIoError) {
    TempHome home;
    home.writeApp("SCAwards.bundle/Info.json", kGoodInfo);
    // A folder where the file should be: it exists but cannot be read as a file.
    std::system(("mkdir -p '" + home.appPath("SCAwards.bundle/en.lproj/Localizable.strings") + "'").c_str());
    Loaded l;
    load(l, "en");
    EXPECT_EQ(l.result, SC_FILE_IO_ERROR);
    EXPECT_EQ(l.bundle, nullptr);
}

} // namespace

namespace {

// The bundle the game ships (made by the asset build) loads whole, every award with its texts.
TEST(AwardsBundle, ShippedBundleLoads) {
    const std::string shipped = RUVU_SHIPPED_AWARDS_BUNDLE;
    if (!TempHome::exists(shipped + "/Info.json")) GTEST_SKIP() << "assets not built: " << shipped;
    TempHome home;
    // Copied into the temporary application folder, because the reader finds bundles relative to
    // HOME. If the shipped strings file did not exist, read would give "" and the title checks
    // below would fail.
    home.writeApp("SCAwards.bundle/Info.json", TempHome::read(shipped + "/Info.json"));
    home.writeApp("SCAwards.bundle/en.lproj/Localizable.strings",
                  TempHome::read(shipped + "/en.lproj/Localizable.strings"));
    Loaded l;
    load(l, "en");
    ASSERT_EQ(l.result, SC_OK);
    SC_AwardList* awards = SC_AwardsBundle_GetAwards(l.bundle);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(SC_AwardList_GetAwardsCount(awards), 0u);
    for (unsigned i = 0; i < SC_AwardList_GetAwardsCount(awards); ++i) {
        SC_Award* a = SC_AwardList_GetAward(awards, i);
        EXPECT_NE(SC_Award_GetLocalizedTitle(a), nullptr) << SC_String_GetData(SC_Award_GetIdentifier(a));
        EXPECT_NE(SC_Award_GetLocalizedDescription(a), nullptr) << SC_String_GetData(SC_Award_GetIdentifier(a));
        // Holds the shipped awards to a single step, from 0 to 1. Shipping an award that counts
        // further means changing these two checks.
        EXPECT_EQ(SC_Award_GetInitialValue(a), 0);
        EXPECT_EQ(SC_Award_GetAchievingValue(a), 1);
    }
}

} // namespace
