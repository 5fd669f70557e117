// The challenge model: states and their texts, the rules on the object (result recording,
// accepting, who may play), reading replies (field table, parse marks, winner resolution, bad
// values) and writing (member order, scores and users by id or whole, escaped context texts).
#include "model_test_support.h"
#include "sc_challenge.h"
#include "sc_game.h"
#include "sc_session.h"

#include <gtest/gtest.h>

#include <string>

using scmodel::Ref;

namespace {

// Returns a reference the caller must release, usually by putting it in a Ref. A null id leaves
// the identifier unset, which gives the users known by login only that the writing tests need.
SC_User* newUser(const char* id, const char* login = nullptr) {
    SC_User* user = nullptr;
    SC_User_New(&user);
    if (id) SC_User_SetIdentifier(user, id);
    if (login) SC_User_SetLogin(user, login);
    return user;
}

// The local stake reference ends with this function, while the challenge keeps its own, so the
// stake stays readable. The null currency is later written as "SLD". The caller owns the returned
// challenge.
SC_Challenge* newChallenge(int32_t amount = 0) {
    Ref<SC_Money> stake;
    SC_Money_New(stake.out(), amount, nullptr);
    SC_Challenge* challenge = nullptr;
    SC_Challenge_New(&challenge, stake);
    return challenge;
}

// Tests read several replies into one challenge through this, so it neither resets nor replaces
// the object.
SC_Error_t read(SC_Challenge* challenge, const std::string& text) {
    return scmodel::parse(text, [&](SC_JSONParser* p) { return SC_Challenge_StartParsing(challenge, p); });
}

std::string text(SC_String* s) { return s ? SC_String_GetData(s) : "<null>"; }
std::string userId(SC_User* u) { return u ? text(SC_User_GetIdentifier(u)) : "<none>"; }

TEST(Challenge, NewHasTheDocumentedDefaults) {
    Ref<SC_Challenge> c(newChallenge(5));
    EXPECT_TRUE(SC_Challenge_IsCreated(c));
    // For level and mode, -1 means not set, and the writer leaves such a member out. Zero is a
    // real mode, as the writing test shows.
    EXPECT_EQ(SC_Challenge_GetLevel(c), -1);
    EXPECT_EQ(SC_Challenge_GetMode(c), -1);
    EXPECT_EQ(SC_Challenge_GetContenderSkill(c), 0x7FFFFFFF);
    EXPECT_EQ(SC_Challenge_GetContestantSkill(c), 0x7FFFFFFF);
    EXPECT_EQ(SC_Money_GetAmount(SC_Challenge_GetStake(c)), 5);
    EXPECT_EQ(SC_Challenge_GetIdentifier(c), nullptr);
    // A challenge may be made without a stake; none is invented for it.
    Ref<SC_Challenge> noStake;
    ASSERT_EQ(SC_Challenge_New(noStake.out(), nullptr), SC_OK);
    EXPECT_EQ(SC_Challenge_GetStake(noStake), nullptr);
}

TEST(Challenge, EachStateAnswersOnlyItsOwnQuery) {
    using Query = SC_Bool (*)(SC_Challenge*);
    // The position in this table is the numeric value of the state, and the texts below use the
    // same order. A change to the order of the states must be made in both tables.
    const Query queries[10] = {SC_Challenge_IsAccepted, SC_Challenge_IsAssigned, SC_Challenge_IsCancelled,
                               SC_Challenge_IsComplete, SC_Challenge_IsCreated,  SC_Challenge_IsDone,
                               SC_Challenge_IsInvalid,  SC_Challenge_IsInvited,  SC_Challenge_IsOpen,
                               SC_Challenge_IsRejected};
    const char* texts[10] = {"accepted", "assigned", "cancelled", "complete", "created",
                             "done",     "invalid",  "invited",   "open",     "rejected"};
    for (int state = 0; state < 10; ++state) {
        Ref<SC_Challenge> c(newChallenge());
        ASSERT_EQ(read(c, std::string(R"({"id":"c1","state":")") + texts[state] + "\"}"), SC_OK);
        // Every query is asked in every state: for "open", number 8, only queries[8] may answer
        // true.
        for (int q = 0; q < 10; ++q) EXPECT_EQ(queries[q](c), q == state) << texts[state] << " query " << q;
        EXPECT_STREQ(SC_Challenge_StateText(state), texts[state]);
    }
    // Ten is the first number past the table and -1 the last before it, so both bounds are
    // checked. Both give the placeholder text, not a null pointer.
    EXPECT_STREQ(SC_Challenge_StateText(10), "<<invalid challenge state>>");
    EXPECT_STREQ(SC_Challenge_StateText(-1), "<<invalid challenge state>>");
    // An unknown text is no error here; it maps to the invalid state.
    EXPECT_EQ(SC_Challenge_StateFromText("finished"), SC_CHALLENGE_STATE_INVALID);
}

TEST(Challenge, ReadsEveryFieldOfAReply) {
    Ref<SC_Challenge> c(newChallenge());
    ASSERT_EQ(read(c, R"({"id":"c7","game_id":"g1","state":"complete","level":12,
        "stake":{"amount":0,"currency":"DBB"},"mode":0,
        "contender":{"id":"u1","login":"ann"},"contestant":{"id":"u2","login":"bob"},
        "created_at":"2026-1-2T3:4:5+0000","completed_at":"2026-1-3T3:4:5+0000",
        "contender_score":{"id":"s1","result":3.0,"level":12,"mode":0},
        "contestant_score":{"id":"s2","result":1.0,"level":12,"mode":0},
        "context":{"wager":"25l"}})"),
              SC_OK);
    EXPECT_EQ(text(SC_Challenge_GetIdentifier(c)), "c7");
    // Taken straight from the struct field, so renaming gameId breaks this line.
    EXPECT_EQ(text(c->gameId), "g1");
    EXPECT_TRUE(SC_Challenge_IsComplete(c));
    EXPECT_EQ(SC_Challenge_GetLevel(c), 12);
    EXPECT_EQ(SC_Challenge_GetMode(c), 0);
    // "DBB" differs from the currency a new stake gets, so this shows that the stake came from the
    // reply.
    EXPECT_EQ(text(SC_Money_GetCurrency(SC_Challenge_GetStake(c))), "DBB");
    EXPECT_EQ(text(SC_User_GetLogin(SC_Challenge_GetContender(c))), "ann");
    EXPECT_EQ(text(SC_User_GetLogin(SC_Challenge_GetContestant(c))), "bob");
    EXPECT_EQ(text(SC_Challenge_GetCreatedAt(c)), "2026-1-2T3:4:5+0000");
    EXPECT_EQ(text(SC_Challenge_GetCompletedAt(c)), "2026-1-3T3:4:5+0000");
    EXPECT_DOUBLE_EQ(SC_Score_GetResult(SC_Challenge_GetContenderScore(c)), 3.0);
    EXPECT_DOUBLE_EQ(SC_Score_GetResult(SC_Challenge_GetContestantScore(c)), 1.0);
    SC_String* wager = nullptr;
    ASSERT_EQ(SC_Context_Get(SC_Challenge_GetContext(c), "wager", &wager), SC_OK);
    EXPECT_EQ(text(wager), "25l");
    // The winner is taken from the reply, never worked out from the scores: 3.0 against 1.0 in a
    // complete challenge still gives none when the reply names none.
    EXPECT_EQ(SC_Challenge_GetWinner(c), nullptr);
}

TEST(Challenge, BadRepliesFailTheParse) {
    // Each text has a single flaw, so a failure can be traced to one rule. The last level is 2 to
    // the power of 32, which would turn into a plausible 0 if it were cut down to 32 bits instead
    // of being refused.
    const char* cases[] = {
        R"({"state":"open"})",                       // no identifier
        R"({"id":"c1","level":"12"})",               // a level as text
        R"({"id":"c1","state":3})",                  // a state as number
        R"({"id":null})",                            // a null identifier
        R"({"id":"c1","contender":"u1"})",           // a user as text
        R"({"id":"c1","stake":{"amount":1}})",       // money without currency
        R"({"id":"c1","context":{"a":{"b":"c"}}})",  // nested context
        R"({"id":"c1","level":4294967296})",         // beyond 32 bits
    };
    for (const char* reply : cases) {
        // A fresh challenge each time, so an identifier from an earlier text cannot hide that one
        // is missing.
        Ref<SC_Challenge> c(newChallenge());
        EXPECT_NE(read(c, reply), SC_OK) << reply;
    }
}

TEST(Challenge, WholeUsersWinOverLaterIdentifiers) {
    // The two expected identifiers follow the reply. Whole users and bare identifiers carry
    // different values, u1 against u9, so the result tells which member was kept.
    struct Case {
        const char* reply;
        const char* contender;
        const char* contestant;
    } cases[] = {
        {R"({"id":"c","contender":{"id":"u1","login":"ann"},"contender_id":"u9"})", "u1", "<none>"},
        {R"({"id":"c","contender_id":"u9","contestant_id":"u8"})", "u9", "u8"},
        {R"({"id":"c","contestant":{"id":"u2"},"contestant_id":"u8"})", "<none>", "u2"},
        // A winner marks both sides: neither identifier that follows counts.
        {R"({"id":"c","winner":{"id":"u5"},"contender_id":"u9","contestant_id":"u8"})", "<none>", "<none>"},
    };
    for (const Case& k : cases) {
        Ref<SC_Challenge> c(newChallenge());
        ASSERT_EQ(read(c, k.reply), SC_OK) << k.reply;
        EXPECT_EQ(userId(SC_Challenge_GetContender(c)), k.contender) << k.reply;
        EXPECT_EQ(userId(SC_Challenge_GetContestant(c)), k.contestant) << k.reply;
    }
    // The marks belong to one reply: the next reply's identifiers count again.
    Ref<SC_Challenge> c(newChallenge());
    ASSERT_EQ(read(c, R"({"id":"c","contender":{"id":"u1"}})"), SC_OK);
    // If the mark set by the first read were still there, u3 would be ignored and the contender
    // would stay u1.
    ASSERT_EQ(read(c, R"({"id":"c","contender_id":"u3"})"), SC_OK);
    EXPECT_EQ(userId(SC_Challenge_GetContender(c)), "u3");
}

TEST(Challenge, TheWinnerIsOneOfTheChallengesOwnPlayers) {
    // A fragment without braces, so that the winner can be placed before the players in one text
    // and after them in the other.
    const std::string players = R"("contender":{"id":"u1","login":"ann"},"contestant":{"id":"u2","login":"bob"})";
    {
        Ref<SC_Challenge> c(newChallenge());
        // The winner arrives before either player is known, so it can be matched only once the
        // rest of the reply has been read.
        ASSERT_EQ(read(c, R"({"id":"c","winner":{"id":"u1"},)" + players + "}"), SC_OK);
        // Pointers are compared on purpose: the winner has to be the contender object itself, with
        // its login, not a second user with the same identifier.
        EXPECT_EQ(SC_Challenge_GetWinner(c), SC_Challenge_GetContender(c));
        EXPECT_EQ(SC_Challenge_GetLoser(c), SC_Challenge_GetContestant(c));
        // A separate object with the same identifier and no login still counts as the winner, so
        // the match does not depend on the pointer.
        Ref<SC_User> ann(newUser("u1"));
        EXPECT_TRUE(SC_Challenge_IsWinner(c, ann));
        EXPECT_FALSE(SC_Challenge_IsWinner(c, nullptr));
    }
    {
        Ref<SC_Challenge> c(newChallenge());
        // The other order and the other side: the players come first and the contestant wins, so
        // the loser is the contender.
        ASSERT_EQ(read(c, "{" + players + R"(,"id":"c","winner":{"id":"u2"}})"), SC_OK);
        EXPECT_EQ(SC_Challenge_GetWinner(c), SC_Challenge_GetContestant(c));
        EXPECT_EQ(SC_Challenge_GetLoser(c), SC_Challenge_GetContender(c));
    }
}

// A winner that names neither player, or comes without a contender, must neither crash nor pay
// the wrong player: it stays as read, without a loser.
TEST(Challenge, AWinnerThatCannotBeResolvedHasNoLoser) {
    // The first text names no players at all; the second names both, but neither is u7.
    const char* cases[] = {
        R"({"id":"c","winner":{"id":"u7"}})",
        R"({"id":"c","winner":{"id":"u7"},"contender":{"id":"u1"},"contestant":{"id":"u2"}})",
    };
    for (const char* reply : cases) {
        Ref<SC_Challenge> c(newChallenge());
        ASSERT_EQ(read(c, reply), SC_OK) << reply;
        EXPECT_EQ(userId(SC_Challenge_GetWinner(c)), "u7") << reply;
        EXPECT_EQ(SC_Challenge_GetLoser(c), nullptr) << reply;
        // Guards against deciding by elimination: u7 is not the contender u1, but that does not
        // make it the contestant u2.
        EXPECT_NE(SC_Challenge_GetWinner(c), SC_Challenge_GetContestant(c)) << reply;
    }
}

TEST(Challenge, RecordingAResultTakesTheOwnersSide) {
    Ref<SC_User> ann(newUser("u1")), bob(newUser("u2")), eve(newUser("u3"));
    Ref<SC_Challenge> c(newChallenge());
    Ref<SC_Score> first, second, third;
    SC_Score_New(first.out());
    SC_Score_New(second.out());
    SC_Score_New(third.out());
    // The owner of a score decides which side it is recorded on, so the user must be set before
    // the score is handed over.
    SC_Score_SetUser(first, ann);
    SC_Score_SetUser(second, bob);
    SC_Score_SetUser(third, eve);
    // No contender yet: ann takes that side, her score goes with her, and the challenge changes
    // from created to open.
    ASSERT_EQ(SC_Challenge_SetChallengeResult(c, first), SC_OK);
    EXPECT_TRUE(SC_Challenge_IsOpen(c));
    EXPECT_EQ(SC_Challenge_GetContender(c), ann.p);
    EXPECT_EQ(SC_Challenge_GetContenderScore(c), first.p);
    // The contender's side is taken by someone else, so bob becomes the contestant and the
    // challenge is complete.
    ASSERT_EQ(SC_Challenge_SetChallengeResult(c, second), SC_OK);
    EXPECT_TRUE(SC_Challenge_IsComplete(c));
    EXPECT_EQ(SC_Challenge_GetContestant(c), bob.p);
    EXPECT_EQ(SC_Challenge_GetContestantScore(c), second.p);
    // Both sides belong to others, so eve's score is refused, and the check after it shows that
    // bob's score was not overwritten.
    EXPECT_EQ(SC_Challenge_SetChallengeResult(c, third), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Challenge_GetContestantScore(c), second.p);
}

TEST(Challenge, WhoMayPlay) {
    // The replies below create user objects of their own, so these users can match them only by
    // identifier.
    Ref<SC_User> ann(newUser("u1")), bob(newUser("u2")), eve(newUser("u3"));
    // An open challenge is playable by anyone but its contender, an assigned one by the contestant
    // it names. Once accepted or complete, it is closed even to a player who could have taken it
    // before.
    struct Case {
        const char* reply; // null: never submitted
        SC_User* user;
        bool playable;
    } cases[] = {
        {nullptr, ann, true},
        {R"({"id":"c","state":"open","contender":{"id":"u1"}})", ann, false},
        {R"({"id":"c","state":"open","contender":{"id":"u1"}})", bob, true},
        {R"({"id":"c","state":"assigned","contender":{"id":"u1"},"contestant":{"id":"u2"}})", bob, true},
        // Addressed to another player.
        {R"({"id":"c","state":"assigned","contender":{"id":"u1"},"contestant":{"id":"u2"}})", eve, false},
        {R"({"id":"c","state":"accepted","contender":{"id":"u1"},"contestant":{"id":"u2"}})", bob, false},
        {R"({"id":"c","state":"complete","contender":{"id":"u1"}})", bob, false},
    };
    for (const Case& k : cases) {
        Ref<SC_Challenge> c(newChallenge());
        // Without a reply the challenge is as newly made: state created and no identifier.
        if (k.reply) {
            ASSERT_EQ(read(c, k.reply), SC_OK);
        }
        EXPECT_EQ(SC_Challenge_IsPlayableForUser(c, k.user), k.playable) << (k.reply ? k.reply : "new");
    }
}

TEST(Challenge, SettersAndAccepting) {
    Ref<SC_Challenge> c(newChallenge());
    Ref<SC_User> bob(newUser("u2"));
    Ref<SC_Context> context;
    SC_Context_New(context.out());
    // Null is an error here, not a way to clear the context.
    EXPECT_EQ(SC_Challenge_SetContext(c, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Challenge_SetContext(nullptr, context), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Challenge_SetContext(c, context), SC_OK);
    EXPECT_EQ(SC_Challenge_GetContext(c), context.p);
    // One reference is held by the test and one by the challenge. A count of 1 would leave the
    // challenge with a dangling pointer once the test lets go.
    EXPECT_EQ(SC_Object_GetRetainCount(context), 2u);
    // Accepting does two things at once: it changes the state and makes bob the contestant.
    ASSERT_EQ(SC_Challenge_UserWantsToAccept(c, bob, SC_TRUE), SC_OK);
    EXPECT_TRUE(SC_Challenge_IsAccepted(c));
    EXPECT_EQ(SC_Challenge_GetContestant(c), bob.p);
    // The same call with SC_FALSE rejects, and the model allows this even after the challenge has
    // been accepted.
    ASSERT_EQ(SC_Challenge_UserWantsToAccept(c, bob, SC_FALSE), SC_OK);
    EXPECT_TRUE(SC_Challenge_IsRejected(c));
}

// A failed write comes back as a text such as "<error 5>", so tests can compare success and
// failure in the same way.
std::string json(SC_Challenge* c) {
    return scmodel::write([&](SC_JSONBuilder* b) { return SC_Challenge_ToJson(c, b); });
}

TEST(Challenge, WritesMembersInOrder) {
    Ref<SC_Challenge> c(newChallenge());
    Ref<SC_User> ann(newUser("u1")), stranger(newUser(nullptr, "sam"));
    // Needed before the first write, as a challenge without a contender identifier is refused.
    SC_Challenge_SetContender(c, ann);
    // Not yet submitted: the minimum, the stake and the contender.
    EXPECT_EQ(json(c), R"({"state":"created","stake":{"amount":0,"currency":"SLD"},"contender_id":"u1"})");

    SC_Challenge_SetLevel(c, 3);
    SC_Challenge_SetMode(c, 0);
    // This user has a login but no identifier, so it is written whole as "contestant", while ann
    // is written as "contender_id" only.
    SC_Challenge_SetContestant(c, stranger);
    Ref<SC_Score> score;
    // The score has no identifier either and is therefore written as a whole object; its own user
    // still shrinks to "user_id".
    SC_Score_New(score.out());
    SC_Score_SetResult(score, 2.5);
    SC_Score_SetUser(score, ann);
    SC_Challenge_SetContenderScore(c, score);
    EXPECT_EQ(json(c), R"({"state":"created","level":3,"stake":{"amount":0,"currency":"SLD"},"mode":0,)"
                       R"("contender_id":"u1","contestant":{"login":"sam"},)"
                       R"("contender_score":{"result":2.500000,"user_id":"u1","mode":0,"minor_result":0.000000,"context":{}}})")
;

    // After this read, players and scores all have identifiers, so each is written by id. The
    // winner u2 is the contestant, which makes u1 the "loser_id" although the reply never names a
    // loser. The reply has no stake, so the old one stays.
    ASSERT_EQ(read(c, R"({"id":"c9","game_id":"g","state":"complete","contender":{"id":"u1"},
        "contestant":{"id":"u2"},"winner":{"id":"u2"},
        "contender_score":{"id":"s1","result":1.0,"level":3,"mode":0},
        "contestant_score":{"id":"s2","result":0.0,"level":3,"mode":0}})"),
              SC_OK);
    EXPECT_EQ(json(c), R"({"id":"c9","game_id":"g","state":"complete","level":3,)"
                       R"("stake":{"amount":0,"currency":"SLD"},"mode":0,"contender_id":"u1","winner_id":"u2",)"
                       R"("loser_id":"u1","contestant_id":"u2","contender_score_id":"s1","contestant_score_id":"s2"})");
}

TEST(Challenge, StatesOutsideTheTableAreWrittenAsInvalid) {
    Ref<SC_Challenge> c(newChallenge());
    Ref<SC_User> ann(newUser("u1"));
    SC_Challenge_SetContender(c, ann);
    // Set directly in the struct because reading cannot produce it: an unknown text becomes the
    // invalid state, which has a proper text of its own. The value 42 lies outside the ten known
    // states.
    c->state = 42;
    EXPECT_NE(json(c).find(R"("state":"<<invalid challenge state>>")"), std::string::npos);
}

// A challenge without a contender identifier cannot be sent: nothing half-written goes out.
TEST(Challenge, WritingWithoutAContenderIdentifierIsRefused) {
    Ref<SC_Challenge> c(newChallenge());
    // There is no contender at all here; below there is one, but with a login only. Unlike the
    // contestant, the contender is not written whole when its identifier is missing.
    EXPECT_EQ(json(c), "<error 5>");
    Ref<SC_User> loginOnly(newUser(nullptr, "ann"));
    SC_Challenge_SetContender(c, loginOnly);
    EXPECT_EQ(json(c), "<error 5>");
}

// Context texts come from the other player: quotes, backslashes and control characters in keys
// and values are escaped when the challenge is written back, and multi-byte text stays whole.
TEST(Challenge, ServiceTextIsEscapedWhenWrittenBack) {
    Ref<SC_Challenge> c(newChallenge());
    // Decoded, the first key contains quotes and a comma. Written back unescaped, it would end its
    // own string early and add a "state" member to the message. The value ends in a quote, a
    // brace, a backslash and a line break.
    ASSERT_EQ(read(c, R"({"id":"c1","contender":{"id":"u1"},)"
                      R"("context":{"wager\",\"state\":\"done":"5\"}\\\n","name":"Zo\u00eb \u2603"}})"),
              SC_OK);
    std::string out = json(c);
    // Key and value must come out with the same escapes they had in the reply.
    EXPECT_NE(out.find(R"("wager\",\"state\":\"done":"5\"}\\\n")"), std::string::npos) << out;
    EXPECT_NE(out.find("\"name\":\"Zo\xc3\xab \xe2\x98\x83\""), std::string::npos) << out;
    // Read back, the text is what the other player sent.
    SC_String* value = nullptr;
    // The lookup uses the decoded key, so the context stores plain text and escapes exist only in
    // the JSON.
    ASSERT_EQ(SC_Context_Get(SC_Challenge_GetContext(c), "wager\",\"state\":\"done", &value), SC_OK);
    EXPECT_EQ(text(value), "5\"}\\\n");
}

} // namespace

namespace {

// The current challenge, the game and the player belong to the session: it holds them while it
// lives and lets them go with itself (any number of sessions one after another).
TEST(SessionChallenge, TheSessionHoldsItsChallengeGameAndUser) {
    for (int i = 0; i < 20; ++i) {
        Ref<SC_Game> game;
        ASSERT_EQ(SC_Game_New(game.out(), "game", "secret", "1.0"), SC_OK);
        // A plain pointer rather than a Ref, because the session must be released in the middle of
        // the round for the counts to be checked afterwards.
        SC_Session* session = nullptr;
        ASSERT_EQ(SC_Session_New(&session, nullptr, game, nullptr), SC_OK);
        EXPECT_EQ(SC_Session_GetGame(session), game.p);
        // The session has a player as soon as it is made, although both optional arguments are
        // null.
        ASSERT_NE(SC_Session_GetUser(session), nullptr) << i;
        Ref<SC_Challenge> challenge(newChallenge());
        ASSERT_EQ(SC_Session_SetChallenge(session, challenge), SC_OK) << i;
        EXPECT_EQ(SC_Session_GetChallenge(session), challenge.p);
        // One reference from the test and one from the session.
        EXPECT_EQ(SC_Object_GetRetainCount(challenge.p), 2u);
        Ref<SC_Game> other;
        ASSERT_EQ(SC_Game_New(other.out(), "other", "secret", "1.0"), SC_OK);
        ASSERT_EQ(SC_Session_SetGame(session, other), SC_OK);
        EXPECT_EQ(SC_Session_GetGame(session), other.p);
        // Setting another game gives up the session's reference to the old one, so only the test's
        // is left.
        EXPECT_EQ(SC_Object_GetRetainCount(game.p), 1u);
        // A session cannot be left without a game: null is refused.
        EXPECT_EQ(SC_Session_SetGame(session, nullptr), SC_INVALID_ARGUMENT);
        SC_Session_Release(session);
        // Back to the test's own reference. A count of 2 here would mean the session had ended
        // without letting go, and a lower one that it had released too often.
        EXPECT_EQ(SC_Object_GetRetainCount(challenge.p), 1u);
        EXPECT_EQ(SC_Object_GetRetainCount(other.p), 1u);
    }
    // Without a session, the setter reports an error and the getter returns null.
    EXPECT_EQ(SC_Session_SetChallenge(nullptr, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_Session_GetChallenge(nullptr), nullptr);
}

// A session's player is known by identifier, else by login.
TEST(SessionChallenge, OwnedByItsOwnPlayerOnly) {
    Ref<SC_Game> game;
    ASSERT_EQ(SC_Game_New(game.out(), "game", "secret", "1.0"), SC_OK);
    SC_Session* session = nullptr;
    ASSERT_EQ(SC_Session_New(&session, nullptr, game, nullptr), SC_OK);
    // The player belongs to the session and is changed in place through the returned pointer.
    SC_User_SetIdentifier(SC_Session_GetUser(session), "u1");
    Ref<SC_User> same, other;
    ASSERT_EQ(SC_User_New(same.out()), SC_OK);
    ASSERT_EQ(SC_User_New(other.out()), SC_OK);
    SC_User_SetIdentifier(same, "u1");
    SC_User_SetIdentifier(other, "u2");
    // A different object with the same identifier counts as the owner, so callers need not pass
    // the session's own user.
    EXPECT_TRUE(SC_Session_IsOwnedByUser(session, same));
    EXPECT_TRUE(SC_Session_IsOwnedByUser(session, SC_Session_GetUser(session)));
    EXPECT_FALSE(SC_Session_IsOwnedByUser(session, other));
    // A missing user or a missing session answers false.
    EXPECT_FALSE(SC_Session_IsOwnedByUser(session, nullptr));
    EXPECT_FALSE(SC_Session_IsOwnedByUser(nullptr, same));
    SC_Session_Release(session);
}

} // namespace
