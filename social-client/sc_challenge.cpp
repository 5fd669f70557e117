// The challenge object: states, rules, reading and writing.
#include <cstring>

#include "sc_challenge.h"

// Keeps one challenge between two players as a reference-counted object and moves it to and from
// the service's JSON. Setters and state changes go through replaceObject, so the challenge holds
// its own reference to each object put in that way, and the destroy function gives those
// references back. Reading binds a field table to the parser; the table's functions fill the
// object while the parser runs, using parseMarks and winnerRead as shared notes, and finish then
// settles winner and loser. Writing checks for a named contender first and then emits the members
// that are set. State numbers double as indexes into the table of state texts, used in both
// directions.
static void SC_Challenge_Destroy(SC_Challenge* self) {
    SC_String_Release(self->completedAt);
    SC_User_Release(self->contender);
    SC_Score_Release(self->contenderScore);
    SC_User_Release(self->contestant);
    SC_Score_Release(self->contestantScore);
    SC_Context_Release(self->context);
    SC_String_Release(self->createdAt);
    SC_String_Release(self->gameId);
    SC_String_Release(self->identifier);
    SC_User_Release(self->loser);
    SC_Money_Release(self->prize);
    SC_Money_Release(self->stake);
    SC_User_Release(self->winner);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(Challenge, SC_Challenge_Destroy, SC_Object_ImplDescribe);

// The caller receives the one reference in *out and drops it with SC_Challenge_Release. *out is
// written only on success.
SC_Error_t SC_Challenge_New(SC_Challenge** out, SC_Money* stake) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_Challenge*>(SC_Object_Alloc(sizeof(SC_Challenge)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Challenge);
    self->contenderSkill = 0x7FFFFFFF;
    self->contestantSkill = 0x7FFFFFFF;
    // For level and mode, -1 means "not set": SC_Challenge_ToJson leaves both out at this value,
    // while 0 is a real value and is written.
    self->level = -1;
    self->mode = -1;
    self->state = SC_CHALLENGE_STATE_CREATED;
    // The challenge takes its own reference, so the caller still has to release the stake it
    // passed in.
    self->stake = SC_Money_Retain(stake);
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_Challenge* SC_Challenge_Retain(SC_Challenge* c) { return static_cast<SC_Challenge*>(SC_Object_Retain(c)); }
void SC_Challenge_Release(SC_Challenge* c) { SC_Object_Release(c); }

// The getters hand out the member itself without retaining it. A returned pointer can go stale
// when a setter or a parse replaces the member, so a caller that keeps it must retain it.
#define SC_CHALLENGE_GETTER(Type, Name, member)     \
    Type SC_Challenge_Get##Name(SC_Challenge* self) { \
        SC_PARAM_CHECK(self != NULL);               \
        return self->member;                        \
    }
SC_CHALLENGE_GETTER(SC_User*, Contender, contender)
SC_CHALLENGE_GETTER(SC_Score*, ContenderScore, contenderScore)
SC_CHALLENGE_GETTER(int32_t, ContenderSkill, contenderSkill)
SC_CHALLENGE_GETTER(SC_User*, Contestant, contestant)
SC_CHALLENGE_GETTER(SC_Score*, ContestantScore, contestantScore)
SC_CHALLENGE_GETTER(int32_t, ContestantSkill, contestantSkill)
SC_CHALLENGE_GETTER(SC_User*, Winner, winner)
SC_CHALLENGE_GETTER(SC_User*, Loser, loser)
SC_CHALLENGE_GETTER(SC_Money*, Stake, stake)
SC_CHALLENGE_GETTER(SC_Money*, Prize, prize)
SC_CHALLENGE_GETTER(int32_t, Mode, mode)
SC_CHALLENGE_GETTER(int32_t, Level, level)
SC_CHALLENGE_GETTER(SC_String*, CreatedAt, createdAt)
SC_CHALLENGE_GETTER(SC_String*, CompletedAt, completedAt)
SC_CHALLENGE_GETTER(SC_Context*, Context, context)
SC_CHALLENGE_GETTER(int32_t, State, state)
SC_String* SC_Challenge_GetIdentifier(SC_Challenge* self) { return self->identifier; }

// Each query compares the stored state with exactly one value. The states do not overlap: a
// challenge that is DONE answers false to IsComplete.
#define SC_CHALLENGE_STATE_QUERY(Name, value)      \
    SC_Bool SC_Challenge_Is##Name(SC_Challenge* self) { \
        SC_PARAM_CHECK(self != NULL);              \
        return self->state == (value);             \
    }
SC_CHALLENGE_STATE_QUERY(Accepted, SC_CHALLENGE_STATE_ACCEPTED)
SC_CHALLENGE_STATE_QUERY(Assigned, SC_CHALLENGE_STATE_ASSIGNED)
SC_CHALLENGE_STATE_QUERY(Cancelled, SC_CHALLENGE_STATE_CANCELLED)
SC_CHALLENGE_STATE_QUERY(Complete, SC_CHALLENGE_STATE_COMPLETE)
SC_CHALLENGE_STATE_QUERY(Created, SC_CHALLENGE_STATE_CREATED)
SC_CHALLENGE_STATE_QUERY(Done, SC_CHALLENGE_STATE_DONE)
SC_CHALLENGE_STATE_QUERY(Invalid, SC_CHALLENGE_STATE_INVALID)
SC_CHALLENGE_STATE_QUERY(Invited, SC_CHALLENGE_STATE_INVITED)
SC_CHALLENGE_STATE_QUERY(Open, SC_CHALLENGE_STATE_OPEN)
SC_CHALLENGE_STATE_QUERY(Rejected, SC_CHALLENGE_STATE_REJECTED)

SC_Bool SC_Challenge_IsWinner(SC_Challenge* self, SC_User* user) {
    SC_PARAM_CHECK(self != NULL);
    // No user is never the winner, even while the challenge has no winner yet.
    if (!user) return SC_FALSE;
    return SC_User_Equals(user, self->winner);
}

// An open challenge by A with no contestant is playable for B but not for A. Once it names C as
// contestant, B gets false and C gets true.
SC_Bool SC_Challenge_IsPlayableForUser(SC_Challenge* self, SC_User* user) {
    SC_PARAM_CHECK(self != NULL);
    SC_PARAM_CHECK(user != NULL);
    // Without an identifier the challenge has not come from the service yet, so it passes before
    // the state is looked at. Its state is then often still CREATED, which the next test would
    // turn down.
    if (!self->identifier) return SC_TRUE;
    if (self->state != SC_CHALLENGE_STATE_OPEN && self->state != SC_CHALLENGE_STATE_ASSIGNED) return SC_FALSE;
    if (self->contender && SC_User_Equals(user, self->contender)) return SC_FALSE;
    // A challenge addressed to someone else is not this user's to play.
    if (self->contestant && !SC_User_Equals(user, self->contestant)) return SC_FALSE;
    return SC_TRUE;
}

namespace {
// Swaps the object held in a field for another and keeps the counts balanced. A null value empties
// the field, which finish uses to clear the loser.
template <typename T>
void replaceObject(T** field, T* value) {
    // Retaining first matters when value is the object already in the field: releasing first could
    // destroy it before it is stored again.
    SC_Object_Retain(value);
    SC_Object_Release(*field);
    *field = value;
}
} // namespace

// A null user is accepted here and in the contestant and score setters; it clears the field. Only
// a null challenge is an error.
SC_Error_t SC_Challenge_SetContender(SC_Challenge* self, SC_User* user) {
    if (!self) return SC_INVALID_ARGUMENT;
    replaceObject(&self->contender, user);
    return SC_OK;
}
// The controller depends on null being allowed here: undoing an accept of an open challenge puts
// back "no contestant".
SC_Error_t SC_Challenge_SetContestant(SC_Challenge* self, SC_User* user) {
    if (!self) return SC_INVALID_ARGUMENT;
    replaceObject(&self->contestant, user);
    return SC_OK;
}
SC_Error_t SC_Challenge_SetContenderScore(SC_Challenge* self, SC_Score* score) {
    if (!self) return SC_INVALID_ARGUMENT;
    replaceObject(&self->contenderScore, score);
    return SC_OK;
}
SC_Error_t SC_Challenge_SetContestantScore(SC_Challenge* self, SC_Score* score) {
    if (!self) return SC_INVALID_ARGUMENT;
    replaceObject(&self->contestantScore, score);
    return SC_OK;
}
SC_Error_t SC_Challenge_SetMode(SC_Challenge* self, int32_t mode) {
    if (!self) return SC_INVALID_ARGUMENT;
    self->mode = mode;
    return SC_OK;
}
SC_Error_t SC_Challenge_SetLevel(SC_Challenge* self, int32_t level) {
    if (!self) return SC_INVALID_ARGUMENT;
    self->level = level;
    return SC_OK;
}
SC_Error_t SC_Challenge_SetContext(SC_Challenge* self, SC_Context* context) {
    // Unlike the user and score setters, this one refuses null, so a context once set can be
    // replaced but not cleared through it.
    if (!self || !context) return SC_INVALID_ARGUMENT;
    replaceObject(&self->context, context);
    return SC_OK;
}

// Files the score under the player who owns it and moves the state along. With contender A and no
// contestant, a score by A gives OPEN, and a score by B makes B the contestant and gives COMPLETE.
// A score by a third user C is refused when both places are taken, and nothing is changed.
SC_Error_t SC_Challenge_SetChallengeResult(SC_Challenge* self, SC_Score* score) {
    if (!self || !score) return SC_INVALID_ARGUMENT;
    SC_User* owner = SC_Score_GetUser(score);
    if (!owner) return SC_INVALID_ARGUMENT;
    // The contender is tried first, so on a challenge without players the first score's owner
    // becomes the contender.
    if (!self->contender || SC_User_Equals(self->contender, owner)) {
        // The player is stored again even when equal, so the field holds the same user object as
        // the score does.
        replaceObject(&self->contender, owner);
        replaceObject(&self->contenderScore, score);
        self->state = SC_CHALLENGE_STATE_OPEN;
        return SC_OK;
    }
    if (!self->contestant || SC_User_Equals(self->contestant, owner)) {
        replaceObject(&self->contestant, owner);
        replaceObject(&self->contestantScore, score);
        self->state = SC_CHALLENGE_STATE_COMPLETE;
        return SC_OK;
    }
    return SC_INVALID_ARGUMENT;
}

// Makes the user the contestant for a reject as well as for an accept. It does not look at the
// current state or the former contestant; the controller checks those beforehand and saves them
// for a possible undo.
SC_Error_t SC_Challenge_UserWantsToAccept(SC_Challenge* self, SC_User* user, SC_Bool accept) {
    if (!self || !user) return SC_INVALID_ARGUMENT;
    replaceObject(&self->contestant, user);
    self->state = accept ? SC_CHALLENGE_STATE_ACCEPTED : SC_CHALLENGE_STATE_REJECTED;
    return SC_OK;
}

namespace {
// The position of each text is its state number, so the order must stay in step with the
// SC_CHALLENGE_STATE values. A new state also needs the bounds in the two functions below raised.
const char* const kStateTexts[] = {"accepted", "assigned", "cancelled", "complete", "created",
                                   "done",     "invalid",  "invited",   "open",     "rejected"};
}

const char* SC_Challenge_StateText(int32_t state) {
    // The range check keeps an unknown number from indexing past the table: 3 gives "complete", 10
    // gives the invalid text.
    if (state < 0 || state > 9) return "<<invalid challenge state>>";
    return kStateTexts[state];
}

// The reverse lookup is exact and case-sensitive: "open" gives 8, while "Open", an unknown word or
// null gives SC_CHALLENGE_STATE_INVALID.
int32_t SC_Challenge_StateFromText(const char* text) {
    if (text)
        for (int32_t i = 0; i < 10; ++i)
            if (std::strcmp(text, kStateTexts[i]) == 0) return i;
    return SC_CHALLENGE_STATE_INVALID;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {
// Tells setValue which member a table entry means. The entries with their own reading function
// pass 0 instead, and those functions ignore the number.
enum { kId, kGameId, kState, kLevel, kMode, kContenderId, kContestantId, kCreatedAt, kCompletedAt };

SC_Challenge* challengeOf(void* target) { return static_cast<SC_Challenge*>(target); }

// Builds the copy before releasing the old string, so a failure leaves the field as it was.
SC_Error_t replaceText(SC_String** field, const char* text) {
    SC_String* copy = nullptr;
    if (SC_String_New(&copy, text) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_String_Release(*field);
    *field = copy;
    return SC_OK;
}

// Puts a fresh user that has only an identifier into the field. The old user is not edited,
// because it may be shared: SC_Challenge_NewForSession stores the session's own user object as
// contender.
SC_Error_t userWithIdentifier(SC_User** field, const char* text) {
    SC_User* user = nullptr;
    if (SC_User_New(&user) != SC_OK) return SC_OUT_OF_MEMORY;
    if (SC_User_SetIdentifier(user, text) != SC_OK) {
        SC_User_Release(user);
        return SC_OUT_OF_MEMORY;
    }
    SC_User_Release(*field);
    *field = user;
    return SC_OK;
}

// Stores one simple JSON value. What value points to follows from the type in objectFields:
// characters for a string entry, an int32_t for an integer entry. Changing an entry's type there
// means changing its case here too.
SC_Error_t setValue(void* target, int field, const void* value) {
    SC_Challenge* c = challengeOf(target);
    const char* text = static_cast<const char*>(value);
    switch (field) {
    case kId: return replaceText(&c->identifier, text);
    case kGameId: return replaceText(&c->gameId, text);
    // An unknown state text does not fail the parse; the challenge becomes INVALID instead.
    case kState: c->state = SC_Challenge_StateFromText(text); return SC_OK;
    case kLevel: c->level = *static_cast<const int32_t*>(value); return SC_OK;
    case kMode: c->mode = *static_cast<const int32_t*>(value); return SC_OK;
    case kContenderId:
        // A full "contender" object beats "contender_id" in either order. If the object came
        // first, the mark makes this case skip the bare identifier; if the identifier came first,
        // the object's reading replaces the user made here.
        if (c->parseMarks & SC_CHALLENGE_MARK_CONTENDER) return SC_OK;
        return userWithIdentifier(&c->contender, text);
    case kContestantId:
        if (c->parseMarks & SC_CHALLENGE_MARK_CONTESTANT) return SC_OK;
        return userWithIdentifier(&c->contestant, text);
    case kCreatedAt: return replaceText(&c->createdAt, text);
    case kCompletedAt: return replaceText(&c->completedAt, text);
    }
    return SC_PARSE_ERROR;
}

// Reads into the stake already held, or makes one first. An existing money object is updated in
// place, so others who hold it see the new amount.
SC_Error_t readStake(void* target, int, SC_JSONParser* parser) {
    SC_Challenge* c = challengeOf(target);
    if (!c->stake && SC_Money_New(&c->stake, 0, nullptr) != SC_OK) {
        // The field goes back to null so that later code, which tests it for null, does not take a
        // failed creation for a stake.
        c->stake = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Money_StartParsing(c->stake, parser);
}

// Works like readStake: an existing context is filled again, and a missing one is created first.
SC_Error_t readContext(void* target, int, SC_JSONParser* parser) {
    SC_Challenge* c = challengeOf(target);
    if (!c->context && SC_Context_New(&c->context) != SC_OK) {
        c->context = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Context_FromJson(c->context, parser);
}

// A new user read from the value replaces the field once its reading has started.
SC_Error_t readUserInto(SC_User** field, SC_JSONParser* parser) {
    SC_User* user = nullptr;
    if (SC_User_New(&user) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_Error_t error = SC_User_StartParsing(user, parser);
    // StartParsing only begins the reading, so the user is usually stored before its members have
    // arrived. On an error the old user stays in the field.
    if (error == SC_OK) replaceObject(field, user);
    // Drops the local reference. After a successful replaceObject the field's own reference keeps
    // the user alive.
    SC_User_Release(user);
    return error;
}

// Same pattern as readUserInto: the old score stays unless the new one's reading has started.
SC_Error_t readScoreInto(SC_Score** field, SC_JSONParser* parser) {
    SC_Score* score = nullptr;
    if (SC_Score_New(&score) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_Error_t error = SC_Score_StartParsing(score, parser);
    if (error == SC_OK) replaceObject(field, score);
    SC_Score_Release(score);
    return error;
}

SC_Error_t readContender(void* target, int, SC_JSONParser* parser) {
    SC_Challenge* c = challengeOf(target);
    // Set before the user is read, so a "contender_id" that comes later in the same object cannot
    // replace the full user with a bare one.
    c->parseMarks |= SC_CHALLENGE_MARK_CONTENDER;
    return readUserInto(&c->contender, parser);
}
SC_Error_t readContestant(void* target, int, SC_JSONParser* parser) {
    SC_Challenge* c = challengeOf(target);
    c->parseMarks |= SC_CHALLENGE_MARK_CONTESTANT;
    return readUserInto(&c->contestant, parser);
}
SC_Error_t readWinner(void* target, int, SC_JSONParser* parser) {
    SC_Challenge* c = challengeOf(target);
    // Marks both players, so player identifiers that come after the winner leave contender and
    // contestant as they are.
    c->parseMarks |= SC_CHALLENGE_MARK_CONTENDER | SC_CHALLENGE_MARK_CONTESTANT;
    SC_Error_t error = readUserInto(&c->winner, parser);
    // Only notes that a winner came. The comparison has to wait for finish, since the winner's
    // identifier and the players may still be unread here.
    if (error == SC_OK) c->winnerRead = 1;
    return error;
}
SC_Error_t readContenderScore(void* target, int, SC_JSONParser* parser) {
    return readScoreInto(&challengeOf(target)->contenderScore, parser);
}
SC_Error_t readContestantScore(void* target, int, SC_JSONParser* parser) {
    return readScoreInto(&challengeOf(target)->contestantScore, parser);
}

// Compares identifier texts and answers false when either user or identifier is missing, so two
// users without identifiers do not count as the same player.
SC_Bool sameIdentifier(SC_User* a, SC_User* b) {
    SC_String* x = a ? SC_User_GetIdentifier(a) : nullptr;
    SC_String* y = b ? SC_User_GetIdentifier(b) : nullptr;
    return x && y && std::strcmp(SC_String_GetData(x), SC_String_GetData(y)) == 0;
}

// Winner and loser become the challenge's own contender and contestant objects. A winner that is
// neither player (or a reply without the players' identifiers) is kept as read, with no loser.
SC_Error_t finish(void* target) {
    SC_Challenge* c = challengeOf(target);
    // A reply without a winner keeps the winner and loser from before.
    if (!c->winnerRead) return SC_OK;
    c->winnerRead = 0;
    // With contender "a", contestant "b" and a winner read as "b", this test fails and the next
    // one matches: winner becomes the contestant object and loser the contender.
    if (sameIdentifier(c->winner, c->contender)) {
        replaceObject(&c->winner, c->contender);
        replaceObject(&c->loser, c->contestant);
    } else if (sameIdentifier(c->winner, c->contestant)) {
        replaceObject(&c->winner, c->contestant);
        replaceObject(&c->loser, c->contender);
    } else {
        // The loser from an earlier parse would no longer fit the new winner, so it is cleared.
        replaceObject(&c->loser, static_cast<SC_User*>(nullptr));
    }
    return SC_OK;
}

// Only "id" is mandatory. The loser has no entry, because finish derives it from the winner,
// although SC_Challenge_ToJson does write "loser_id". The entry with a null name ends the table
// and carries finish.
const SC_JSONField objectFields[] = {
    {"id", kId, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"game_id", kGameId, 0, SC_JSON_TYPE_STRING, setValue},
    {"state", kState, 0, SC_JSON_TYPE_STRING, setValue},
    {"level", kLevel, 0, SC_JSON_TYPE_INTEGER, setValue},
    {"stake", 0, 0, SC_JSON_TYPE_CUSTOM, readStake},
    {"mode", kMode, 0, SC_JSON_TYPE_INTEGER, setValue},
    {"contender_id", kContenderId, 0, SC_JSON_TYPE_STRING, setValue},
    {"contender", 0, 0, SC_JSON_TYPE_CUSTOM, readContender},
    {"winner", 0, 0, SC_JSON_TYPE_CUSTOM, readWinner},
    {"contestant_id", kContestantId, 0, SC_JSON_TYPE_STRING, setValue},
    {"created_at", kCreatedAt, 0, SC_JSON_TYPE_STRING, setValue},
    {"completed_at", kCompletedAt, 0, SC_JSON_TYPE_STRING, setValue},
    {"contestant", 0, 0, SC_JSON_TYPE_CUSTOM, readContestant},
    {"contender_score", 0, 0, SC_JSON_TYPE_CUSTOM, readContenderScore},
    {"contestant_score", 0, 0, SC_JSON_TYPE_CUSTOM, readContestantScore},
    {"context", 0, 0, SC_JSON_TYPE_CUSTOM, readContext},
    {nullptr, 0, 0, 0, finish},
};
} // namespace

SC_Error_t SC_Challenge_StartParsing(SC_Challenge* challenge, SC_JSONParser* parser) {
    if (!challenge || !parser) return SC_INVALID_ARGUMENT;
    // Clearing the notes lets the same object be parsed again, as happens when the reply to a
    // submit is read into the challenge that was sent. Old marks would make the new player
    // identifiers be skipped.
    challenge->parseMarks = 0;
    challenge->winnerRead = 0;
    SC_JSONObjectBinding* binding = nullptr;
    // Success means the binding is in place, not that the challenge has been read. The flag has
    // the binding deleted when it is popped, so the local pointer is not kept.
    return SC_JSONObjectBinding_New(&binding, challenge, parser, objectFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {
// A missing user or identifier is not an error: the key is left out and the result is SC_OK.
SC_Error_t addUserId(SC_JSONBuilder* b, const char* key, SC_User* user) {
    SC_String* id = user ? SC_User_GetIdentifier(user) : nullptr;
    if (!id) return SC_OK;
    return SC_JSONBuilder_AddScString(b, key, id);
}

// A score that has an identifier is sent by that identifier alone under idKey; one without is
// written in full under key.
SC_Error_t addScore(SC_JSONBuilder* b, const char* idKey, const char* key, SC_Score* score) {
    if (!score) return SC_OK;
    if (SC_String* id = SC_Score_GetIdentifier(score)) return SC_JSONBuilder_AddScString(b, idKey, id);
    SC_Error_t error = SC_JSONBuilder_AddKey(b, key);
    return error == SC_OK ? SC_Score_ToJson(score, b) : error;
}
} // namespace

// Writes the challenge as one JSON object. The first error skips all later steps, including the
// closing of the object, so after a failure the builder holds an incomplete text that must not be
// sent.
SC_Error_t SC_Challenge_ToJson(SC_Challenge* c, SC_JSONBuilder* b) {
    if (!c || !b) return SC_INVALID_ARGUMENT;
    // A challenge always names its contender to the service.
    if (!c->contender || !SC_User_GetIdentifier(c->contender)) return SC_INVALID_STATE;
    SC_Error_t error = SC_JSONBuilder_StartObject(b);
    if (error == SC_OK && c->identifier) error = SC_JSONBuilder_AddScString(b, "id", c->identifier);
    if (error == SC_OK && c->gameId) error = SC_JSONBuilder_AddScString(b, "game_id", c->gameId);
    if (error == SC_OK) error = SC_JSONBuilder_AddString(b, "state", SC_Challenge_StateText(c->state));
    // Level 0 is written; only the unset value -1 is left out.
    if (error == SC_OK && c->level != -1) error = SC_JSONBuilder_AddInt(b, "level", c->level);
    if (error == SC_OK && c->stake) {
        error = SC_JSONBuilder_AddKey(b, "stake");
        if (error == SC_OK) error = SC_Money_ToJson(c->stake, b);
    }
    if (error == SC_OK && c->mode != -1) error = SC_JSONBuilder_AddInt(b, "mode", c->mode);
    if (error == SC_OK) error = addUserId(b, "contender_id", c->contender);
    if (error == SC_OK) error = addUserId(b, "winner_id", c->winner);
    if (error == SC_OK) error = addUserId(b, "loser_id", c->loser);
    if (error == SC_OK && c->contestant) {
        // A contestant without an identifier cannot be referred to by one, so the whole user is
        // written under "contestant" instead of "contestant_id".
        if (SC_User_GetIdentifier(c->contestant)) {
            error = addUserId(b, "contestant_id", c->contestant);
        } else {
            error = SC_JSONBuilder_AddKey(b, "contestant");
            if (error == SC_OK) error = SC_User_ToJson(c->contestant, b);
        }
    }
    if (error == SC_OK) error = addScore(b, "contender_score_id", "contender_score", c->contenderScore);
    if (error == SC_OK) error = addScore(b, "contestant_score_id", "contestant_score", c->contestantScore);
    if (error == SC_OK && c->context) {
        error = SC_JSONBuilder_AddKey(b, "context");
        if (error == SC_OK) error = SC_Context_ToJson(c->context, b);
    }
    if (error == SC_OK) error = SC_JSONBuilder_CloseObject(b);
    return error;
}
