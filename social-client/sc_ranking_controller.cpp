// Rankings: the ranking request (GET "/service/games/<game>/scores/rankings") with its reply
// reader, and the ranking controller.
#include "sc_client.h"
#include "sc_ranking.h"
#include "sc_session.h"
#include "sc_request_kit.h"

// Asks the service for the rank of a user or a score in one game and passes the result to the game
// through a controller. The controller keeps the search settings; starting a request copies or
// retains them into a request object, so later setter calls do not change one already started. The
// base request code reaches the functions here through a table: channel, body, reader of the data
// value, final check. On completion rank, total and score go to the controller before its callback
// runs, and the getters read them from there.
static const char kSource[] = "sc_ranking_controller.c";

namespace {

// base must stay the first member: the request code passes this struct around as SC_Request*, and
// rankingRequest casts that pointer straight back. searchListId and timeInterval point to string
// constants and are not released; the object pointers hold references that rankingRequestDestroy
// gives back.
typedef struct SC_RankingRequest {
    SC_Request base;
    int parseState;
    // Ranking objects begun so far in the reply. setRankingValue and rankingValidate depend on it
    // starting from zero.
    int rankingsSeen;
    SC_User* user;   // a user ranking, or null
    SC_Score* score; // the score ranked, or the score of a user ranking's reply
    SC_String* game;
    // For a user ranking, -1 leaves the mode out of the body.
    int32_t mode;
    const char* searchListId; // null: the search definition
    const char* timeInterval;
    SC_User* buddiesUser;
    SC_String* country;
    int32_t rank;
    int32_t total;
} SC_RankingRequest;

SC_RankingRequest* rankingRequest(void* r) { return static_cast<SC_RankingRequest*>(r); }

void rankingRequestDestroy(SC_RankingRequest* r) {
    SC_User_Release(r->user);
    SC_Score_Release(r->score);
    SC_String_Release(r->game);
    SC_User_Release(r->buddiesUser);
    SC_String_Release(r->country);
    SC_Request_ImplDestroy(&r->base);
}

// The caller owns the returned string. A game "chess" gives
// "/service/games/chess/scores/rankings"; without a game identifier there is no path, and
// serializing the request fails.
SC_Error_t rankingChannel(SC_Request* base, SC_String** out) {
    SC_RankingRequest* r = rankingRequest(base);
    if (!r->game) return SC_INVALID_STATE;
    return SC_RequestKit_GameChannel(out, r->game, "/scores/rankings");
}

// Writes who or what is ranked, then the search it is ranked in. A user in mode 2 with a
// predefined list gives {"user_id":..., "mode":2, "search_list_id":...}; a score with a custom
// search gives {"score":{...}, "search_list":{...}}. After an error the builder is left with an
// open object, so its output is not usable.
SC_Error_t rankingAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_RankingRequest* r = rankingRequest(base);
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc != SC_OK) return rc;
    if (r->user) {
        SC_String* id = SC_User_GetIdentifier(r->user);
        if (!id) return SC_INVALID_ARGUMENT;
        rc = SC_JSONBuilder_AddScString(b, "user_id", id);
        if (rc == SC_OK && r->mode != -1) rc = SC_JSONBuilder_AddInt(b, "mode", r->mode);
    } else {
        rc = SC_JSONBuilder_AddKey(b, "score");
        if (rc == SC_OK) rc = SC_Score_ToJson(r->score, b);
    }
    if (rc != SC_OK) return rc;
    if (r->searchListId) {
        rc = SC_JSONBuilder_AddString(b, "search_list_id", r->searchListId);
    } else {
        // A buddies user without an identifier goes on as buddyhood true with a null id, which
        // SC_RequestKit_AddSearchDefinition refuses instead of searching without the restriction.
        SC_String* buddyId = r->buddiesUser ? SC_User_GetIdentifier(r->buddiesUser) : nullptr;
        rc = SC_RequestKit_AddSearchDefinition(b, r->timeInterval, r->buddiesUser != nullptr, buddyId, r->country);
    }
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// ---- Reader of one "ranking" object ----

enum { kRank, kTotal };

// rankingBegin raises the count before the fields are read, so it is 1 throughout the first
// ranking. With two rankings of rank 5 and 9, the second arrives at count 2 and rank stays 5.
SC_Error_t setRankingValue(void* target, int field, const void* value) {
    SC_RankingRequest* r = rankingRequest(target);
    if (r->rankingsSeen != 1) return SC_OK; // only the first ranking counts
    int32_t number = *static_cast<const int32_t*>(value);
    if (field == kRank) r->rank = number;
    else r->total = number;
    return SC_OK;
}

SC_Error_t readRankingScore(void* target, int, SC_JSONParser* parser) {
    SC_RankingRequest* r = rankingRequest(target);
    SC_Score* score = nullptr;
    if (SC_Score_New(&score) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_Error_t rc = SC_Score_StartParsing(score, parser);
    // The request takes its own reference, as the local one is dropped below. The score of a later
    // ranking is still handed to the parser, so that its JSON is read, but it is not kept.
    if (rc == SC_OK && r->rankingsSeen == 1) {
        SC_Score_Release(r->score);
        r->score = SC_Score_Retain(score);
    }
    SC_Score_Release(score);
    return rc;
}

const SC_JSONField kScoreRankingFields[] = {
    {"total", kTotal, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setRankingValue},
    {"rank", kRank, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setRankingValue},
    {nullptr, 0, 0, 0, nullptr},
};
// The score is not marked mandatory here, so after a user ranking the request's score may still be
// null.
const SC_JSONField kUserRankingFields[] = {
    {"total", kTotal, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setRankingValue},
    {"rank", kRank, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setRankingValue},
    {"score", 0, 0, SC_JSON_TYPE_CUSTOM, readRankingScore},
    {nullptr, 0, 0, 0, nullptr},
};

// ---- Reader of the "data" value: [{"ranking": {...}}, ...], or an error object ----

SC_Error_t rankingBegin(void* request, SC_JSONParser* parser) {
    SC_RankingRequest* r = rankingRequest(request);
    ++r->rankingsSeen;
    SC_JSONObjectBinding* binding = nullptr;
    // The table follows the kind of request: a score ranking already holds its score, so it has no
    // reader for one.
    return SC_JSONObjectBinding_New(&binding, r, parser, r->user ? kUserRankingFields : kScoreRankingFields,
                                    SC_JSON_BINDING_DELETE_ON_POP);
}

// No list or wrapper hooks are needed: rankingBegin does the counting, and a list without rankings
// is caught later by rankingValidate.
const SC_RequestKit_ListReader kListReader = {kSource, "Ranking", "ranking", nullptr, rankingBegin, nullptr};

SC_Error_t dataScope(SC_JSONParser* parser, void* context, int event, int) {
    SC_RankingRequest* r = rankingRequest(context);
    return SC_RequestKit_ListScope(&kListReader, &r->parseState, r, parser, event);
}

SC_Error_t dataKey(SC_JSONParser* parser, void* context, const char* key) {
    SC_RankingRequest* r = rankingRequest(context);
    return SC_RequestKit_ListKey(&kListReader, &r->parseState, r, parser, key);
}

const SC_JSONParserDelegate kDataDelegate = {dataScope, dataKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

SC_Error_t rankingParseData(SC_Request* base, SC_JSONParser* parser) {
    SC_RankingRequest* r = rankingRequest(base);
    // Must be set before the delegate sees its first event, because SC_RequestKit_ListScope
    // accepts the opening array or error object in this state.
    r->parseState = SC_LIST_READ_START;
    return SC_JSONParser_PushDelegate(parser, &kDataDelegate, r);
}

// Runs when the reply envelope closes, so status and data have both been read. The status is
// tested first: an error object with status 404 gives SC_UNEXPECTED_STATUS, while an empty list
// with status 200 gives SC_INVALID_RESPONSE.
SC_Error_t rankingValidate(SC_Request* base) {
    if (base->extStatus != 200) return SC_UNEXPECTED_STATUS;
    return rankingRequest(base)->rankingsSeen > 0 ? SC_OK : SC_INVALID_RESPONSE;
}

const SC_Request_vmt kRankingRequestVmt = {
    {SC_DESTROY_ENTRY(rankingRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodGet, rankingChannel,
    rankingAppendData, rankingParseData, rankingValidate,
};
SC_TypeInfo kRankingRequestTypeInfo = {"SC_RankingRequest", nullptr, nullptr};

void onRankingCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_RankingController*>(context);
    SC_RankingRequest* r = rankingRequest(c->base.request);
    if (r) {
        // After a failure ranking and total keep the zeros that startRanking set through
        // SC_RankingController_Cancel.
        if (status == SC_OK) {
            c->ranking = r->rank;
            c->total = r->total;
        }
        // For a score ranking this swaps the object for itself; for a user ranking it brings in
        // the score from the reply, or null when none was read.
        SC_Score* score = SC_Score_Retain(r->score);
        SC_Score_Release(c->score);
        c->score = score;
    }
    // Cleared before the callback runs, because a set user makes the RequestRanking functions
    // refuse. The game can thus start the next ranking from inside its callback.
    SC_User_Release(c->user);
    c->user = nullptr;
    SC_RequestKit_Complete(&c->base, status);
}

// One of user and score is null, and that choice decides both the body and the field table for the
// reply. Cancel has to come first, since it clears c->user and c->score, which are then set for
// this run.
SC_Error_t startRanking(SC_RankingController* c, SC_User* user, SC_Score* score) {
    SC_RankingController_Cancel(c);
    c->user = SC_User_Retain(user);
    c->score = SC_Score_Retain(score);
    auto* r = static_cast<SC_RankingRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_RankingRequest), &kRankingRequestVmt, &kRankingRequestTypeInfo, onRankingCompleted, c, SC_REQUEST_FLAG_HAS_DATA));
    if (!r) return SC_OUT_OF_MEMORY;
    r->user = SC_User_Retain(user);
    r->score = SC_Score_Retain(score);
    r->game = SC_String_Retain(SC_Session_GetGameIdentifier(c->base.session));
    r->mode = c->mode;
    // SC_RequestKit_SearchListId does not check its index; SC_RankingController_SetSearchList
    // keeps it within 0 to 2. A null id makes rankingAppendData write a search definition instead.
    r->searchListId = c->predefined ? SC_RequestKit_SearchListId(c->searchList) : nullptr;
    r->timeInterval = SC_RequestKit_TimeIntervalText(c->timeInterval);
    r->buddiesUser = SC_User_Retain(c->buddiesUser);
    r->country = SC_String_Retain(c->country);
    SC_Object_CreationHook(r);
    SC_Error_t rc = SC_RequestController_StartRequest(&c->base, &r->base);
    // SC_RequestController_StartRequest took a reference for the controller, so the one from
    // creation is dropped whether or not the start succeeded.
    SC_Request_Release(&r->base);
    // No completion will follow a failed start to clear the user, and a user left set would make
    // later requests be refused.
    if (rc != SC_OK) {
        SC_User_Release(c->user);
        c->user = nullptr;
    }
    return rc;
}

} // namespace

static void SC_RankingController_Destroy(SC_RankingController* self) {
    SC_RequestController_ReleaseRequest(&self->base);
    SC_Score_Release(self->score);
    SC_User_Release(self->user);
    SC_User_Release(self->buddiesUser);
    SC_String_Release(self->country);
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_RankingController_Describe(SC_RankingController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(RankingController, SC_RankingController_Destroy, SC_RankingController_Describe);

SC_Error_t SC_RankingController_New(SC_RankingController** out, SC_Session* session,
                                    SC_CompletionCallback_t callback, void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_RankingController*>(SC_Object_Alloc(sizeof(SC_RankingController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, RankingController);
    // Starts out with a predefined search list. Setting an interval, a buddies user or a country
    // switches to a search definition, and no setter switches back.
    self->predefined = 1;
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_RankingController* SC_RankingController_Retain(SC_RankingController* c) {
    return static_cast<SC_RankingController*>(SC_Object_Retain(c));
}
void SC_RankingController_Release(SC_RankingController* c) { SC_Object_Release(c); }

// Drops the request, the results and the user that marks a user ranking as running. Mode, search
// list, interval, buddies user and country stay as set.
SC_Error_t SC_RankingController_Cancel(SC_RankingController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_RequestController_ReleaseRequest(&c->base);
    c->ranking = 0;
    c->total = 0;
    SC_Score_Release(c->score);
    c->score = nullptr;
    SC_User_Release(c->user);
    c->user = nullptr;
    return SC_OK;
}

SC_Error_t SC_RankingController_SetSearchList(SC_RankingController* c, int32_t list) {
    if (!c || list < 0 || list > 2) return SC_INVALID_ARGUMENT;
    c->searchList = list;
    return SC_OK;
}

void SC_RankingController_SetMode(SC_RankingController* c, int32_t mode) {
    SC_PARAM_CHECK(c != NULL);
    c->mode = mode;
}

SC_Error_t SC_RankingController_SetTimeInterval(SC_RankingController* c, int32_t interval) {
    if (!c || interval < 0 || interval > 3) return SC_INVALID_ARGUMENT;
    c->timeInterval = interval;
    c->predefined = 0;
    return SC_OK;
}

SC_Error_t SC_RankingController_SetBuddyhoodOnly(SC_RankingController* c, SC_User* user) {
    if (!c) return SC_INVALID_ARGUMENT;
    // Retained before the old one is released, so that passing the user already stored cannot free
    // it in between. A null user lifts the restriction, though the search still goes out as a
    // definition.
    SC_User_Retain(user);
    SC_User_Release(c->buddiesUser);
    c->buddiesUser = user;
    c->predefined = 0;
    return SC_OK;
}

SC_Error_t SC_RankingController_SetCountry(SC_RankingController* c, const char* country) {
    if (!c) return SC_INVALID_ARGUMENT;
    // Null clears the country. A failed replacement leaves both the old country and the choice of
    // search untouched.
    if (SC_RequestKit_ReplaceString(&c->country, country) != SC_OK) return SC_OUT_OF_MEMORY;
    c->predefined = 0;
    return SC_OK;
}

// Uses the mode stored last, which the game-mode and score variants overwrite too. Refused while
// c->user is set, that is, during a user ranking.
SC_Error_t SC_RankingController_RequestRankingForUser(SC_RankingController* c, SC_User* user) {
    if (!c || !user || c->user) return SC_INVALID_ARGUMENT;
    return startRanking(c, user, nullptr);
}

SC_Error_t SC_RankingController_RequestRankingForUserInGameMode(SC_RankingController* c, SC_User* user,
                                                                int32_t mode) {
    if (!c || !user || c->user) return SC_INVALID_ARGUMENT;
    c->mode = mode;
    return startRanking(c, user, nullptr);
}

// c->user stays null during a score ranking, so a second call replaces the running request instead
// of being refused. The body carries the score and no separate mode.
SC_Error_t SC_RankingController_RequestRankingForScore(SC_RankingController* c, SC_Score* score) {
    if (!c || !score || c->user) return SC_INVALID_ARGUMENT;
    c->mode = SC_Score_GetMode(score);
    return startRanking(c, nullptr, score);
}

int32_t SC_RankingController_GetRanking(SC_RankingController* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->ranking;
}
int32_t SC_RankingController_GetTotal(SC_RankingController* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->total;
}
// The reference is borrowed: the next request or Cancel releases it, so a caller that keeps the
// score must retain it.
SC_Score* SC_RankingController_GetScore(SC_RankingController* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->score;
}
int32_t SC_RankingController_GetSearchList(SC_RankingController* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->searchList;
}

SC_Error_t SC_Client_CreateRankingController(SC_Client* client, SC_RankingController** out,
                                             SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_RankingController_New(out, SC_Client_GetSession(client), callback, cookie);
}
