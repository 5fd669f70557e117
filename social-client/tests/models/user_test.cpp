// Users: defaults, equality, reading from replies (with buddies and credentials), writing back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "model_test_support.h"
#include "sc_activity.h"
#include "sc_user.h"

using scmodel::Ref;

namespace {

// Gives a null string a text of its own, so that a failed comparison shows it apart from an empty
// one.
std::string text(SC_String* s) { return s ? SC_String_GetData(s) : "<null>"; }

// Feeds the text to the user's own parser and returns the resulting status. The user is not reset
// first, so tests can read several replies into the same object.
SC_Error_t read(SC_User* user, const std::string& json) {
    return scmodel::parse(json, [&](SC_JSONParser* p) { return SC_User_StartParsing(user, p); });
}
std::string written(SC_User* user) {
    return scmodel::write([&](SC_JSONBuilder* b) { return SC_User_ToJson(user, b); });
}

struct UserTest : ::testing::Test {
    Ref<SC_User> user;
    void SetUp() override { ASSERT_EQ(SC_User_New(user.out()), SC_OK); }
};

TEST_F(UserTest, NewUserDefaultsAndLazyBalance) {
    EXPECT_EQ(SC_User_GetGender(user), SC_USER_GENDER_UNKNOWN);
    EXPECT_EQ(SC_User_GetState(user), SC_USER_STATE_ANONYMOUS);
    // A user without a skill reports the largest 32-bit value, not zero.
    EXPECT_EQ(SC_User_GetSkillValue(user), 2147483647);
    EXPECT_EQ(SC_User_GetImageSource(user), SC_USER_IMAGE_SOURCE_NONE);
    EXPECT_NE(SC_User_GetDetail(user), nullptr);
    // Looks at the field directly, and before the getter runs: SC_User_GetBalance creates the
    // money on first use, so asking it first would hide the null.
    EXPECT_EQ(user->balance, nullptr);
    SC_Money* balance = SC_User_GetBalance(user);
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(SC_Money_GetAmount(balance), 0);
    EXPECT_EQ(text(SC_Money_GetCurrency(balance)), "SLD");
    // The second call returns the same object, so the balance is created once and then kept.
    EXPECT_EQ(SC_User_GetBalance(user), balance);
    // Neither the defaults nor the balance just created are written.
    EXPECT_EQ(written(user), "{}");
}

TEST_F(UserTest, ChallengableByState) {
    // Indexed by the state number: states 2 and 5 cannot be challenged, the other four can.
    const bool expected[] = {true, true, false, true, true, false};
    for (int state = 0; state < 6; ++state) {
        // Sets the field directly, so every state can be tried without a reply that carries it.
        user->state = state;
        EXPECT_EQ(SC_User_IsChallengable(user) == SC_TRUE, expected[state]) << state;
    }
}

TEST(UserEquals, IdentifiersFirstThenLogins) {
    {
        // The library's collating comparison finds these two texts equal; identity must not.
        Ref<SC_String> composed, decomposed;
        // Both texts show an accented e: the first as the single code point U+00E9, the second as
        // a plain e followed by the combining accent U+0301. Their bytes differ although the
        // library's comparison calls them equal.
        SC_String_New(composed.out(), "Jos\xC3\xA9");
        SC_String_New(decomposed.out(), "Jose\xCC\x81");
        EXPECT_TRUE(SC_String_Equals(composed, decomposed));
    }
    // When both users have an identifier, it alone decides. When either lacks one, the logins are
    // compared, with case counting, and two missing logins do not match.
    struct Case {
        const char *idA, *loginA, *idB, *loginB;
        bool equal;
    } cases[] = {
        {nullptr, "ann", nullptr, "ann", true},
        {nullptr, "ann", nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, "ann", false},
        {"1", "ann", "1", "bob", true},   // logins not looked at
        {"1", "ann", "2", "ann", false},  // nor here
        {"1", "ann", nullptr, "ann", true}, // one identifier missing: logins
        {nullptr, "Ann", nullptr, "ann", false},
        // Canonically equivalent texts that a collation finds equal are still different ids.
        {"Jos\xC3\xA9", nullptr, "Jose\xCC\x81", nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        Ref<SC_User> a, b;
        ASSERT_EQ(SC_User_New(a.out()), SC_OK);
        ASSERT_EQ(SC_User_New(b.out()), SC_OK);
        SC_User_SetIdentifier(a, c.idA);
        SC_User_SetLogin(a, c.loginA);
        SC_User_SetIdentifier(b, c.idB);
        SC_User_SetLogin(b, c.loginB);
        EXPECT_EQ(SC_User_Equals(a, b) == SC_TRUE, c.equal)
            << (c.idA ? c.idA : "-") << "/" << (c.loginA ? c.loginA : "-") << " vs " << (c.idB ? c.idB : "-") << "/"
            << (c.loginB ? c.loginB : "-");
        // A user equals itself even in the last row, where it has neither identifier nor login and
        // two separate users with the same lack are unequal. Identity therefore has to be settled
        // before the fields are compared.
        EXPECT_TRUE(SC_User_Equals(a, a));
        EXPECT_FALSE(SC_User_Equals(a, nullptr));
    }
}

TEST_F(UserTest, ReadsEveryFieldOfAReply) {
    // One reply with every kind of member the user reads: texts, counters, nested objects and a
    // nested activity. It also carries a null target type and an unknown member holding an array
    // of objects, which the reader has to skip without losing its place.
    const char* json = R"({"id":"u1","state":"active","gender":"m","login":"ann","email":"a@b.c",
        "date_of_birth":"1990-01-02","games_counter":3,"buddies_counter":4,"global_achievements_counter":5,
        "last_active_at":"2012-01-01T00:00:00Z","device_id":"d1","nationality":"TZ",
        "facebook":{"uid":"fu","token":"ft","token_secret":"fs"},"twitter":{"uid":"tu"},
        "skill":{"value":1200,"deviation":33.5},"balance":{"amount":75,"currency":"DBB"},
        "last_activity":{"message":"played","updated_at":"2012-01-01T10:00:00+00:00","game_id":"g1",
                         "target_type":null,"created_at":"x"},
        "challenges_lost":6,"challenges_won":7,"winning_probability":0.25,
        "image":{"source":"twitter","url":"http://127.0.0.1/i.png"},
        "avatar":{"a":[1,2]},"high_score":9,"scores_count":1,"challenges_count":2,"agility":1,"knowledge":2,
        "strategy":3,"challenges_contender_count":1,"challenges_contestant_count":2,"unknown":[{"x":1}]})";
    // Raised beforehand so that the check further down can show that the reading lowers it. On a
    // new user the flag would prove nothing.
    user->imageSendFlag = 1;
    ASSERT_EQ(read(user, json), SC_OK);
    EXPECT_EQ(text(SC_User_GetIdentifier(user)), "u1");
    EXPECT_EQ(SC_User_GetState(user), SC_USER_STATE_ACTIVE);
    EXPECT_EQ(SC_User_GetGender(user), SC_USER_GENDER_MALE);
    EXPECT_EQ(text(SC_User_GetLogin(user)), "ann");
    EXPECT_EQ(text(SC_User_GetEmail(user)), "a@b.c");
    EXPECT_EQ(text(SC_User_GetDateOfBirth(user)), "1990-01-02");
    EXPECT_EQ(SC_User_GetGamesCount(user), 3);
    EXPECT_EQ(SC_User_GetBuddiesCount(user), 4);
    EXPECT_EQ(SC_User_GetGlobalAchievementsCount(user), 5);
    EXPECT_EQ(text(SC_User_GetLastActiveAt(user)), "2012-01-01T00:00:00Z");
    EXPECT_EQ(text(SC_User_GetDeviceId(user)), "d1");
    EXPECT_EQ(text(SC_User_GetNationality(user)), "TZ");
    SC_SocialCredentials* facebook = SC_User_GetSocialCredentials(user, SC_SOCIAL_NETWORK_FACEBOOK);
    ASSERT_NE(facebook, nullptr);
    EXPECT_TRUE(SC_SocialCredentials_IsFromServer(facebook));
    EXPECT_EQ(text(SC_SocialCredentials_GetUid(facebook)), "fu");
    EXPECT_EQ(text(SC_SocialCredentials_GetToken(facebook)), "ft");
    EXPECT_EQ(text(SC_SocialCredentials_GetTokenSecret(facebook)), "fs");
    ASSERT_NE(SC_User_GetSocialCredentials(user, SC_SOCIAL_NETWORK_TWITTER), nullptr);
    // Networks that the reply does not mention have no credentials object at all. Number 3, which
    // is no network, gives null too.
    EXPECT_EQ(SC_User_GetSocialCredentials(user, SC_SOCIAL_NETWORK_MYSPACE), nullptr);
    EXPECT_EQ(SC_User_GetSocialCredentials(user, 3), nullptr);
    EXPECT_EQ(SC_User_GetSkillValue(user), 1200);
    EXPECT_EQ(SC_Money_GetAmount(SC_User_GetBalance(user)), 75);
    EXPECT_EQ(text(SC_Money_GetCurrency(SC_User_GetBalance(user))), "DBB");
    // The challenge figures arrive at the top level of the reply but are kept in the separate
    // detail object.
    EXPECT_EQ(SC_UserDetails_GetChallengesLost(SC_User_GetDetail(user)), 6);
    EXPECT_EQ(SC_UserDetails_GetChallengesWon(SC_User_GetDetail(user)), 7);
    EXPECT_DOUBLE_EQ(SC_UserDetails_GetWinningProbability(SC_User_GetDetail(user)), 0.25);
    EXPECT_EQ(SC_User_GetImageSource(user), SC_USER_IMAGE_SOURCE_TWITTER);
    EXPECT_EQ(text(SC_User_GetImageUrl(user)), "http://127.0.0.1/i.png");
    EXPECT_FALSE(SC_User_GetImageSendFlag(user));
    // Without a "buddies" member there is no list. An empty array gives an empty list instead, as
    // BuddyLists shows.
    EXPECT_EQ(SC_User_GetBuddyUsers(user), nullptr);
    SC_Activity* last = SC_User_GetLastActivity(user);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(text(SC_Activity_GetMessage(last)), "played");
    EXPECT_EQ(text(SC_Activity_GetUpdatedAt(last)), "2012-01-01T10:00:00+00:00");
    EXPECT_EQ(text(SC_Activity_GetGameId(last)), "g1");
    // A null target type is accepted and leaves the string null.
    EXPECT_EQ(SC_Activity_GetTargetType(last), nullptr);
}

TEST_F(UserTest, GenderTexts) {
    // Only the exact texts "m" and "f" are known. Anything else, such as "M" or "male", gives 2
    // and the reply still succeeds, unlike an unknown state, which fails it.
    struct Case {
        const char* gender;
        int expected;
    } cases[] = {{"m", 1}, {"f", 0}, {"x", 2}, {"", 2}, {"M", 2}, {"male", 2}};
    for (const Case& c : cases) {
        // Starts from a value other than the expected one, so a reading that leaves the field
        // alone cannot pass. For "f", which expects 0, the field starts at 2; for "x", which
        // expects 2, it starts at 1.
        user->gender = c.expected == 2 ? 1 : 2; // something else before the reading
        ASSERT_EQ(read(user, std::string(R"({"id":"u","gender":")") + c.gender + "\"}"), SC_OK) << c.gender;
        EXPECT_EQ(SC_User_GetGender(user), c.expected) << c.gender;
    }
}

TEST_F(UserTest, RepliesThatFailTheParse) {
    const char* cases[] = {
        R"({"login":"ann"})",                          // no id
        R"({"id":"u","state":"frozen"})",              // state outside the table
        R"({"id":"u","login":null})",                  // login is not nullable
        R"({"id":"u","games_counter":"3"})",           // wrong type
        R"({"id":"u","games_counter":3.0})",           // float for an integer
        R"({"id":"u","winning_probability":1})",       // integer for a float
        R"({"id":"u","buddies":{"id":"b"}})",          // buddies must be an array
        R"({"id":"u","buddies":[1]})",                 // of objects
        R"({"id":"u","buddies":[{"login":"b"}]})",     // each with an id
        R"({"id":"u","image":{"url":"x"}})",           // image without source
        R"({"id":"u","image":{"source":"camera"}})",   // unknown source
        R"({"id":"u","skill":{"deviation":1.0}})",     // skill without value
        R"({"id":"u","balance":{"amount":1}})",        // money without currency
        R"({"id":"u","id":"v"})",                      // a key twice
        R"({"id":"u","last_activity":{"updated_at":"t"}})",  // an activity without its message
        R"({"id":"u","last_activity":"played"})",      // an activity is an object
        R"({"id":"u","games_counter":2147483648})",    // outside 32 bits
        R"({"id":"u","buddies_counter":-2147483649})",
        R"(["u"])",
    };
    // Each reply gets a new user, because a failed reading can leave values behind that would
    // colour the next case. Only failure is asked for, not a particular error code.
    for (const char* json : cases) {
        Ref<SC_User> fresh;
        ASSERT_EQ(SC_User_New(fresh.out()), SC_OK);
        EXPECT_NE(read(fresh, json), SC_OK) << json;
    }
}

TEST_F(UserTest, NullEmailClearsAndFieldsReadBeforeAFailureStay) {
    SC_User_SetEmail(user, "old@x");
    // An explicit null clears the e-mail that was set before. This differs from login, where a
    // null fails the whole reply.
    ASSERT_EQ(read(user, R"({"id":"u","email":null,"date_of_birth":null})"), SC_OK);
    EXPECT_EQ(SC_User_GetEmail(user), nullptr);
    // The login stands before the bad state in the text, so it is already stored when the parse
    // fails. A reading is not undone on failure, and callers must expect a partly updated user.
    EXPECT_EQ(read(user, R"({"id":"u2","login":"kept","state":"gone"})"), SC_PARSE_ERROR);
    EXPECT_EQ(text(SC_User_GetLogin(user)), "kept");
}

TEST_F(UserTest, LongAndNonAsciiServiceTextIsKeptWhole) {
    std::string login;
    // Three bytes a turn make a login of 9000 bytes, enough to show up a fixed-size buffer or a
    // cut in the middle of a character.
    for (int i = 0; i < 3000; ++i) login += "\xE2\x82\xAC"; // €
    // The percent sequences would be damaged, or worse, if service text were ever used as a format
    // string. The last four bytes are the UTF-8 form of U+1F600.
    std::string awkward = "a\"b\\c%s%n\xF0\x9F\x98\x80";
    ASSERT_EQ(read(user, R"({"id":"u","login":")" + login + R"(","nationality":"a\"b\\c%s%n\ud83d\ude00"})"), SC_OK);
    EXPECT_EQ(text(SC_User_GetLogin(user)), login);
    EXPECT_EQ(text(SC_User_GetNationality(user)), awkward);
    std::string out = written(user);
    EXPECT_EQ(out, R"({"id":"u","login":")" + login + R"(","nationality":"a\"b\\c%s%n)" + "\xF0\x9F\x98\x80" + "\"}");
    Ref<SC_User> again;
    // Reads the written text into a second user, to show that escaping and unescaping undo each
    // other.
    ASSERT_EQ(SC_User_New(again.out()), SC_OK);
    ASSERT_EQ(read(again, out), SC_OK);
    EXPECT_EQ(text(SC_User_GetNationality(again)), awkward);
}

TEST_F(UserTest, BuddyLists) {
    ASSERT_EQ(read(user, R"({"id":"u","buddies":[]})"), SC_OK);
    // An empty array still makes a list, so callers can tell "no buddies" from "buddies not in the
    // reply".
    ASSERT_NE(SC_User_GetBuddyUsers(user), nullptr);
    EXPECT_EQ(SC_UserList_GetUsersCount(SC_User_GetBuddyUsers(user)), 0u);

    // The logins "bo" and "me" come after the nested lists on purpose. Once a list ends, the
    // reader has to go back to the user it was filling; otherwise these logins would land on a
    // buddy or get lost. Reading into the same user again also replaces the empty list from
    // before.
    ASSERT_EQ(read(user, R"({"id":"u","buddies":[{"id":"b1","login":"bea","skill":{"value":3}},
        {"id":"b2","buddies":[{"id":"deep","buddies":[{"id":"deeper"}]}],"login":"bo"}],"login":"me"})"),
              SC_OK);
    SC_UserList* buddies = SC_User_GetBuddyUsers(user);
    ASSERT_EQ(SC_UserList_GetUsersCount(buddies), 2u);
    EXPECT_EQ(text(SC_User_GetLogin(SC_UserList_GetUser(buddies, 0))), "bea");
    EXPECT_EQ(SC_User_GetSkillValue(SC_UserList_GetUser(buddies, 0)), 3);
    SC_User* second = SC_UserList_GetUser(buddies, 1);
    EXPECT_EQ(text(SC_User_GetIdentifier(second)), "b2");
    EXPECT_EQ(text(SC_User_GetLogin(second)), "bo");
    // A buddy's own buddies are read too, with the same table.
    SC_UserList* hers = SC_User_GetBuddyUsers(second);
    ASSERT_NE(hers, nullptr);
    ASSERT_EQ(SC_UserList_GetUsersCount(hers), 1u);
    // Two levels further down the same holds: the list belongs to the buddy it was nested in, not
    // to the outer user.
    SC_User* deep = SC_UserList_GetUser(hers, 0);
    EXPECT_EQ(text(SC_User_GetIdentifier(deep)), "deep");
    ASSERT_NE(SC_User_GetBuddyUsers(deep), nullptr);
    EXPECT_EQ(text(SC_User_GetIdentifier(SC_UserList_GetUser(SC_User_GetBuddyUsers(deep), 0))), "deeper");
    EXPECT_EQ(text(SC_User_GetLogin(user)), "me");
}

// Buddies of buddies as deep as a reply may nest are read whole; deeper ones are refused, never
// a crash or an overrun of the reader's stack.
TEST_F(UserTest, DeeplyNestedBuddies) {
    // Builds a chain of users, each the only buddy of the one before. One level gives
    // {"id":"u0","buddies":[{"id":"u1"}]}. Each level adds an array and an object, so n levels
    // nest 2n + 1 deep.
    auto nested = [](int levels) {
        std::string json = R"({"id":"u0")";
        for (int i = 1; i <= levels; ++i) json += R"(,"buddies":[{"id":"u)" + std::to_string(i) + "\"";
        for (int i = 1; i <= levels; ++i) json += "}]";
        return json + "}";
    };
    ASSERT_EQ(read(user, nested(9)), SC_OK); // 19 levels of JSON: the most a reply may have
    SC_User* at = user;
    // Walks down the chain one buddy at a time, so a level that was dropped or attached to the
    // wrong user shows up with its number.
    for (int i = 1; i <= 9; ++i) {
        ASSERT_NE(SC_User_GetBuddyUsers(at), nullptr) << i;
        at = SC_UserList_GetUser(SC_User_GetBuddyUsers(at), 0);
        EXPECT_EQ(text(SC_User_GetIdentifier(at)), "u" + std::to_string(i));
    }
    // Ten levels make 21 levels of JSON, the first chain past the limit, and forty make 81, far
    // beyond it. Both must end in an error status.
    for (int levels : {10, 40}) {
        Ref<SC_User> fresh;
        ASSERT_EQ(SC_User_New(fresh.out()), SC_OK);
        EXPECT_NE(read(fresh, nested(levels)), SC_OK) << levels;
    }
}

TEST_F(UserTest, ThirtyTwoBitEdgesAreKept) {
    // Both ends of the 32-bit range are valid values. One step further in either direction is
    // refused, as the failing replies above show.
    ASSERT_EQ(read(user, R"({"id":"u","games_counter":2147483647,"buddies_counter":-2147483648,
        "global_achievements_counter":0,"skill":{"value":-2147483648}})"),
              SC_OK);
    EXPECT_EQ(SC_User_GetGamesCount(user), INT32_MAX);
    EXPECT_EQ(SC_User_GetBuddiesCount(user), INT32_MIN);
    EXPECT_EQ(SC_User_GetSkillValue(user), INT32_MIN);
}

TEST_F(UserTest, WritesMembersInOrderWithPasswordCredentialsAndImage) {
    SC_User_SetIdentifier(user, "u1");
    SC_User_SetLogin(user, "ann");
    SC_User_SetEmail(user, "a@b.c");
    SC_User_SetNationality(user, "TZ");
    SC_User_SetDeviceId(user, "d1");
    ASSERT_EQ(SC_User_SetGender(user, SC_USER_GENDER_FEMALE), SC_OK);
    // Given once but written twice, as the password and as its confirmation.
    SC_User_SetPassword(user, "pw");
    Ref<SC_SocialCredentials> credentials;
    ASSERT_EQ(SC_SocialCredentials_New(credentials.out()), SC_OK);
    SC_String* token = nullptr;
    SC_String_New(&token, "tok");
    SC_SocialCredentials_SetToken(credentials, token);
    SC_SocialCredentials_SetUid(credentials, token);
    // The test gives up its own reference before anything is written, so the credentials must hold
    // on to the string themselves. The same string serves as token and uid.
    SC_String_Release(token);
    SC_User_SetSocialCredentials(user, SC_SOCIAL_NETWORK_MYSPACE, credentials);
    // Number 7 is no network, so the call must leave the user as it was; the expected text has
    // "myspace" as its only credentials.
    SC_User_SetSocialCredentials(user, 7, credentials); // ignored
    // The zero byte in the middle shows that the length, not a terminator, ends the data. In
    // base64 the bytes FF 00 61 become "/wBh" and the lone 62 becomes "Yg==".
    const unsigned char bytes[] = {0xFF, 0x00, 'a', 'b'};
    ASSERT_EQ(SC_User_SetImageFromData(user, bytes, 4, "image/png"), SC_OK);
    EXPECT_EQ(written(user),
              R"({"id":"u1","login":"ann","email":"a@b.c","nationality":"TZ","device_id":"d1","gender":"f",)"
              R"("password":"pw","password_confirmation":"pw","myspace":{"token":"tok","uid":"tok"},)"
              R"("image":{"source":"social","mime_type":"image/png","data":"/wBhYg=="}})");
}

TEST_F(UserTest, ImageMembersFollowTheSendFlagAndSource) {
    SC_User_SetIdentifier(user, "u");
    // Setting the address of an image does not mark the image for sending, so nothing about it is
    // written.
    SC_User_SetImageUrl(user, "http://127.0.0.1/x");
    EXPECT_EQ(written(user), R"({"id":"u"})"); // send flag clear
    // A reset clears the address and raises the send flag with no source chosen, which is written
    // as an empty source.
    SC_User_ResetImage(user);
    EXPECT_EQ(SC_User_GetImageUrl(user), nullptr);
    EXPECT_EQ(written(user), R"({"id":"u","image":{"source":""}})");
    // The rows run in order on one user. A refused source must leave the earlier choice alone,
    // which is why the last three rows still expect "myspace".
    struct Case {
        int32_t source;
        SC_Error_t result;
        const char* json;
    } cases[] = {
        {SC_USER_IMAGE_SOURCE_FACEBOOK, SC_OK, R"({"id":"u","image":{"source":"facebook"}})"},
        {SC_USER_IMAGE_SOURCE_TWITTER, SC_OK, R"({"id":"u","image":{"source":"twitter"}})"},
        {SC_USER_IMAGE_SOURCE_MYSPACE, SC_OK, R"({"id":"u","image":{"source":"myspace"}})"},
        {SC_USER_IMAGE_SOURCE_SOCIAL, SC_INVALID_ARGUMENT, R"({"id":"u","image":{"source":"myspace"}})"},
        {SC_USER_IMAGE_SOURCE_NONE, SC_INVALID_ARGUMENT, R"({"id":"u","image":{"source":"myspace"}})"},
        {9, SC_INVALID_ARGUMENT, R"({"id":"u","image":{"source":"myspace"}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SC_User_SetImageFromExternalService(user, c.source), c.result) << c.source;
        EXPECT_EQ(written(user), c.json) << c.source;
    }
    const char data[] = "abc";
    // Without a type the "mime_type" member is left out. The three bytes "abc" become "YWJj".
    ASSERT_EQ(SC_User_SetImageFromData(user, data, 3, nullptr), SC_OK);
    EXPECT_EQ(written(user), R"({"id":"u","image":{"source":"social","data":"YWJj"}})");
    // Choosing a network as the source drops the stored bytes, so old data cannot go out under a
    // new source.
    ASSERT_EQ(SC_User_SetImageFromExternalService(user, SC_USER_IMAGE_SOURCE_FACEBOOK), SC_OK);
    EXPECT_EQ(SC_User_GetImageData(user), nullptr);
    EXPECT_EQ(SC_User_GetImageDataLen(user), 0);
    // Reading a reply clears the send flag.
    ASSERT_EQ(read(user, R"({"id":"u"})"), SC_OK);
    EXPECT_EQ(written(user), R"({"id":"u"})");
}

// Setting the image from bytes inside the user's own buffer read them after they were freed.
TEST_F(UserTest, ImageFromItsOwnBytes) {
    const char first[] = "0123456789";
    ASSERT_EQ(SC_User_SetImageFromData(user, first, 10, "a/b"), SC_OK);
    // The source lies four bytes into the buffer that the call is about to replace, so the bytes
    // have to be copied before the old buffer is freed. Of "0123456789" the last six remain.
    ASSERT_EQ(SC_User_SetImageFromData(user, SC_User_GetImageData(user) + 4, 6, "a/b"), SC_OK);
    ASSERT_EQ(SC_User_GetImageDataLen(user), 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SC_User_GetImageData(user)), 6), "456789");
    // This time the source is the start of the buffer at its full length. The null type also has
    // to remove the "a/b" set before.
    ASSERT_EQ(SC_User_SetImageFromData(user, SC_User_GetImageData(user), 6, nullptr), SC_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SC_User_GetImageData(user)), 6), "456789");
    EXPECT_EQ(SC_User_GetImageMime(user), nullptr);
    // Null data and a length of zero are both refused; neither is a way to clear the image.
    EXPECT_EQ(SC_User_SetImageFromData(user, nullptr, 3, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_User_SetImageFromData(user, first, 0, nullptr), SC_INVALID_ARGUMENT);
}

TEST_F(UserTest, SettersCheckTheirArguments) {
    // Both sides of the range are tried: genders run from 0 to 2.
    EXPECT_EQ(SC_User_SetGender(user, 3), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_User_SetGender(user, -1), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_User_SetLogin(nullptr, "x"), SC_INVALID_ARGUMENT);
    // A null context is refused, so SC_User_ResetContext below is the way to remove one, whereas a
    // null login simply clears the login.
    EXPECT_EQ(SC_User_SetContext(user, nullptr), SC_INVALID_ARGUMENT);
    ASSERT_EQ(SC_User_SetLogin(user, "x"), SC_OK);
    ASSERT_EQ(SC_User_SetLogin(user, nullptr), SC_OK);
    EXPECT_EQ(SC_User_GetLogin(user), nullptr);

    Ref<SC_Context> context;
    ASSERT_EQ(SC_Context_New(context.out()), SC_OK);
    ASSERT_EQ(SC_User_SetContext(user, context), SC_OK);
    SC_User_SetContextVersion(user, 4);
    EXPECT_EQ(SC_User_GetContext(user), context.p);
    // One reference belongs to the test and one to the user. The user keeps the same object and
    // not a copy.
    EXPECT_EQ(SC_Object_GetRetainCount(context), 2u);
    // Gives back the user's reference and sets the version to 0, so the count returns to the one
    // held by the test.
    SC_User_ResetContext(user);
    EXPECT_EQ(SC_User_GetContext(user), nullptr);
    EXPECT_EQ(SC_User_GetContextVersion(user), 0);
    EXPECT_EQ(SC_Object_GetRetainCount(context), 1u);
}

TEST(SocialCredentials, ReadWriteAndNetworkNames) {
    Ref<SC_SocialCredentials> c;
    ASSERT_EQ(SC_SocialCredentials_New(c.out()), SC_OK);
    // Credentials made locally do not count as coming from the service; the ones read from a reply
    // in the test above do.
    EXPECT_FALSE(SC_SocialCredentials_IsFromServer(c));
    EXPECT_EQ(scmodel::write([&](SC_JSONBuilder* b) { return SC_SocialCredentials_ToJson(c, b); }), "{}");
    ASSERT_EQ(scmodel::parse(R"({"uid":"1","token":"t\"","token_secret":"s"})",
                             [&](SC_JSONParser* p) { return SC_SocialCredentials_StartParsing(c, p); }),
              SC_OK);
    // Members are written in a fixed order, token first and uid last, whatever order they were
    // read in. The quote inside the token is escaped again.
    EXPECT_EQ(scmodel::write([&](SC_JSONBuilder* b) { return SC_SocialCredentials_ToJson(c, b); }),
              R"({"token":"t\"","token_secret":"s","uid":"1"})");
    // A new reading starts from nothing.
    ASSERT_EQ(scmodel::parse(R"({"uid":"2"})", [&](SC_JSONParser* p) { return SC_SocialCredentials_StartParsing(c, p); }),
              SC_OK);
    // Only the uid is left: the token and secret of the first reading must not survive the second.
    EXPECT_EQ(scmodel::write([&](SC_JSONBuilder* b) { return SC_SocialCredentials_ToJson(c, b); }), R"({"uid":"2"})");

    EXPECT_STREQ(SC_SocialNetwork_GetIdentifier(0), "com.facebook.v1");
    EXPECT_STREQ(SC_SocialNetwork_GetIdentifier(1), "com.twitter.v1");
    EXPECT_STREQ(SC_SocialNetwork_GetIdentifier(2), "com.myspace.v1");
    // Identifiers outside the range give marker text, while SC_SocialNetwork_GetName gives null,
    // so callers of the name have to check it.
    EXPECT_STREQ(SC_SocialNetwork_GetIdentifier(5), "<invalid social provider>");
    EXPECT_STREQ(SC_SocialNetwork_GetIdentifier(-1), "<invalid social provider>");
    EXPECT_STREQ(SC_SocialNetwork_GetName(1), "twitter");
    EXPECT_EQ(SC_SocialNetwork_GetName(5), nullptr);
}

} // namespace
