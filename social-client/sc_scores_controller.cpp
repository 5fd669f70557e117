// Loading a leaderboard range: the scores request (GET "/service/games/<game>/scores") with its
// reply reader that ranks the rows and merges a local score, and the scores controller.
#include <climits>
#include <cstring>

#include "sc_client.h"
#include "sc_ranking.h"
#include "sc_score.h"
#include "sc_session.h"
#include "sc_request_kit.h"

// Loads one window of a leaderboard at a time and keeps it as the controller's score list. The
// setters only store search settings; a load copies them into a fresh request, whose reply is read
// row by row, ranked by position and handed to the controller on completion. A load centred on a
// score or user first runs a ranking controller, and its result decides the offset of the range
// request. Starting any load discards the previous list, request and ranking, so at most one load
// is under way per controller. Moving to the next or previous range needs a list from a completed
// load.
static const char kSource[] = "sc_scores_controller.c";

namespace {

// Reading moves from kInData to kAfterScores when the "scores" field is met, then to kInArray at
// the opening bracket. It switches between kInArray and kInWrapper once per row and ends in kDone
// at the closing bracket.
enum { kStart = 0, kInData = 1, kAfterScores = 2, kInArray = 3, kInWrapper = 4, kDone = 6 };

// One range request together with the state of its reply reader. It holds its own references to
// the session, buddies user, country and local score, so later setter calls on the controller do
// not change a request already made.
typedef struct SC_ScoresRequest {
    SC_Request base;
    SC_Session* session;
    // Zero-based, while ranks start at 1: offset 20 means that the first row has rank 21.
    int32_t offset;
    int32_t length;
    // -1 stands for no mode, and the request then leaves the field out.
    int32_t mode;
    const char* searchListId; // a predefined search list, or null for the search definition
    const char* timeInterval;
    SC_User* buddiesUser;
    SC_String* country;
    SC_ScoreList* list;
    // Counts the rows read plus a merged local score. It also counts rows beyond the range, so it
    // can end up larger than length.
    int32_t taken;
    // The rank that the next row gets. The rank comes from the row's position, not from the reply.
    int32_t nextRank;
    // The score of the wrapper now being read, null between wrappers. endOfWrapper releases it
    // after each row.
    SC_Score* reading;
    uint8_t hasNext;
    int parseState;
    // The score a centred load was made for, or null. It is merged only when its rank falls on a
    // row of this range.
    SC_Score* localScore;
} SC_ScoresRequest;

SC_ScoresRequest* scoresRequest(void* r) { return static_cast<SC_ScoresRequest*>(r); }

void scoresRequestDestroy(SC_ScoresRequest* r) {
    SC_Session_Release(r->session);
    SC_User_Release(r->buddiesUser);
    SC_String_Release(r->country);
    SC_ScoreList_Release(r->list);
    SC_Score_Release(r->reading);
    SC_Score_Release(r->localScore);
    SC_Request_ImplDestroy(&r->base);
}

SC_Error_t scoresChannel(SC_Request* base, SC_String** out) {
    SC_String* game = SC_Session_GetGameIdentifier(scoresRequest(base)->session);
    if (!game) return SC_INVALID_STATE;
    return SC_RequestKit_GameChannel(out, game, "/scores");
}

SC_Error_t scoresAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_ScoresRequest* r = scoresRequest(base);
    // Identifiers are read now: the session reply may have arrived after the request was made.
    const char* me = SC_Session_GetUserIdentifier(r->session);
    SC_String* buddyId = r->buddiesUser ? SC_User_GetIdentifier(r->buddiesUser) : nullptr;
    // The search definition needs the buddies user's identifier, so a user without one stops the
    // request here. A predefined list does not use that user, hence the first test.
    if (!r->searchListId && r->buddiesUser && !buddyId) return SC_INVALID_STATE;
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK && me) rc = SC_JSONBuilder_AddString(b, "user_id", me);
    // One row more than the range holds is asked for, to learn whether a next range exists. For
    // length 25 the request says 26, and a 26th row only sets hasNext.
    if (rc == SC_OK) rc = SC_JSONBuilder_AddInt(b, "per_page", r->length + 1);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddInt(b, "offset", r->offset);
    if (rc == SC_OK && r->mode != -1) rc = SC_JSONBuilder_AddInt(b, "mode", r->mode);
    if (r->searchListId) {
        if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "search_list_id", r->searchListId);
    } else {
        if (rc == SC_OK)
            rc = SC_RequestKit_AddSearchDefinition(b, r->timeInterval, r->buddiesUser != nullptr, buddyId, r->country);
    }
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// A local score and a read score are the same row when the local one has an identifier and the
// read one has none or the same.
bool sameRow(SC_Score* local, SC_Score* read) {
    if (!local->identifier) return false;
    if (!read->identifier) return true;
    return std::strcmp(SC_String_GetData(local->identifier), SC_String_GetData(read->identifier)) == 0;
}

// Runs at the closing brace of each wrapper and places its score in the list. At most two rows go
// in per call: the local score, if this is its rank, and then the score just read.
SC_Error_t endOfWrapper(SC_ScoresRequest* r) {
    SC_Score* read = r->reading;
    if (!read) return SC_PARSE_ERROR; // a wrapper without its score
    SC_Score* local = r->localScore;
    SC_Error_t rc = SC_OK;
    // The local score takes its place just before the row that would have had its rank, and the
    // later rows move down by one. With offset 0, length 3, a local rank of 2 and the reply A, B,
    // C, D, the list becomes A, local, B with ranks 1, 2, 3; C and D only set hasNext. If the row
    // at that rank is the local score itself, only the read one goes in.
    if (local && local->rank != -1 && local->rank == r->nextRank && r->taken < r->length && !sameRow(local, read)) {
        rc = SC_ScoreList_Append(r->list, local);
        if (rc != SC_OK) return rc;
        ++r->nextRank;
        ++r->taken;
    }
    if (r->taken < r->length) {
        rc = SC_ScoreList_Append(r->list, read);
        if (rc != SC_OK) return rc;
    } else {
        // The range is full, so this row only proves that more follow. That also holds for a row
        // pushed out by the merged local score.
        r->hasNext = 1;
    }
    ++r->taken;
    read->rank = r->nextRank++;
    SC_Score_Release(read);
    r->reading = nullptr;
    return SC_OK;
}

// Handles the brackets and braces around the rows, with parseState deciding which event is
// allowed. In kInWrapper only the closing brace is accepted, so the score has to consume the
// braces of its own object through the parsing begun in onScoresKey.
SC_Error_t onScoresScope(SC_JSONParser* parser, void* context, int event, int) {
    SC_ScoresRequest* r = scoresRequest(context);
    switch (r->parseState) {
    case kAfterScores:
        if (event != SC_JSON_ARRAY_BEGIN) break;
        SC_ScoreList_Release(r->list);
        r->list = nullptr;
        if (SC_ScoreList_New(&r->list, 40, 20) != SC_OK) {
            r->list = nullptr;
            return SC_OUT_OF_MEMORY;
        }
        r->parseState = kInArray;
        return SC_OK;
    case kInArray:
        if (event == SC_JSON_OBJECT_BEGIN) {
            r->parseState = kInWrapper;
            return SC_OK;
        }
        if (event == SC_JSON_ARRAY_END) {
            r->parseState = kDone;
            // The array is finished, so the enclosing object's reader gets the following events
            // again.
            SC_JSONParser_PopDelegate(parser);
            return SC_OK;
        }
        break;
    case kInWrapper:
        if (event == SC_JSON_OBJECT_END) {
            r->parseState = kInArray;
            return endOfWrapper(r);
        }
        break;
    }
    PAL_LOG_ERROR(kSource, "Scores error - unexpected structure in the reply");
    return SC_PARSE_ERROR;
}

SC_Error_t onScoresKey(SC_JSONParser* parser, void* context, const char* key) {
    SC_ScoresRequest* r = scoresRequest(context);
    // A wrapper may hold the single key "score". Any other key, or a second "score" while one is
    // already held, fails the whole reply.
    if (r->parseState != kInWrapper || r->reading || std::strcmp(key, "score") != 0) return SC_PARSE_ERROR;
    if (SC_Score_New(&r->reading) != SC_OK) {
        r->reading = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Score_StartParsing(r->reading, parser);
}

const SC_JSONParserDelegate kScoresDelegate = {onScoresScope, onScoresKey, nullptr, nullptr,
                                               nullptr,       nullptr,     nullptr, nullptr};

SC_Error_t readScores(void* target, int, SC_JSONParser* parser) {
    SC_ScoresRequest* r = scoresRequest(target);
    // Must be set before the delegate receives its first event, which has to be the opening
    // bracket of the array.
    r->parseState = kAfterScores;
    return SC_JSONParser_PushDelegate(parser, &kScoresDelegate, r);
}

const SC_JSONField kScoresDataFields[] = {
    {"scores", 0, 0, SC_JSON_TYPE_CUSTOM, readScores},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {"id", 2, 0, SC_JSON_TYPE_STRING, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// Resets the row counters for the reply, then binds the top-level fields. With offset 20 the ranks
// start at 21.
SC_Error_t scoresParseData(SC_Request* base, SC_JSONParser* parser) {
    SC_ScoresRequest* r = scoresRequest(base);
    r->parseState = kInData;
    r->taken = 0;
    r->nextRank = r->offset + 1;
    r->hasNext = 0;
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, kScoresDataFields,
                                    SC_JSON_BINDING_DELETE_ON_POP | SC_JSON_BINDING_STRICT);
}

SC_Error_t scoresValidate(SC_Request* base) {
    SC_ScoresRequest* r = scoresRequest(base);
    // A reply that broke off inside a row leaves its score here; after a complete row the pointer
    // is already null.
    SC_Score_Release(r->reading);
    r->reading = nullptr;
    return base->extStatus == 200 ? SC_OK : SC_UNEXPECTED_STATUS;
}

const SC_Request_vmt kScoresRequestVmt = {
    {SC_DESTROY_ENTRY(scoresRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodGet, scoresChannel,
    scoresAppendData, scoresParseData, scoresValidate,
};
SC_TypeInfo kScoresRequestTypeInfo = {"SC_ScoresRequest", nullptr, nullptr};

void dropList(SC_ScoresController* c) {
    SC_ScoreList_Release(c->scores);
    c->scores = nullptr;
    c->hasNext = 0;
    c->hasPrevious = 0;
}

void dropRanking(SC_ScoresController* c) {
    SC_RankingController* ranking = c->rankingController;
    // The field is cleared before the release, so code reached from the release finds no ranking,
    // and onRanked returns at once when the field is null.
    c->rankingController = nullptr;
    SC_RankingController_Release(ranking); // a ranking still running is cancelled, never calls back
}

// Moves the result of a finished request into the controller. On failure the list stays empty,
// because doLoadRange dropped the old one before the request began.
void onScoresCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_ScoresController*>(context);
    auto* r = reinterpret_cast<SC_ScoresRequest*>(c->base.request);
    if (status == SC_OK && r) {
        dropList(c);
        c->scores = r->list;
        // The reference now belongs to the controller. Without this line scoresRequestDestroy
        // would release the same list again.
        r->list = nullptr;
        c->hasNext = r->hasNext;
        c->hasPrevious = c->rangeOffset > 0 ? 1 : 0;
    }
    SC_RequestKit_Complete(&c->base, status);
}

// Common end of all loads; it expects rangeOffset and rangeLength to be set already. The old
// request, list and ranking go first, so even a load that fails to start leaves no list behind.
SC_Error_t doLoadRange(SC_ScoresController* c) {
    SC_RequestController_ReleaseRequest(&c->base);
    dropList(c);
    dropRanking(c);
    auto* r = static_cast<SC_ScoresRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_ScoresRequest), &kScoresRequestVmt, &kScoresRequestTypeInfo, onScoresCompleted, c, SC_REQUEST_FLAG_HAS_DATA));
    if (!r) return SC_OUT_OF_MEMORY;
    r->session = SC_Session_Retain(c->base.session);
    r->offset = c->rangeOffset;
    r->length = c->rangeLength;
    r->mode = c->mode;
    // searchListId decides which kind of search scoresAppendData writes. In the other branch it
    // has to stay null, as do the list and the score being read.
    if (c->predefined) {
        r->searchListId = SC_RequestKit_SearchListId(c->searchList);
    } else {
        r->timeInterval = SC_RequestKit_TimeIntervalText(c->timeInterval);
        r->buddiesUser = SC_User_Retain(c->buddiesUser);
        r->country = SC_String_Retain(c->country);
    }
    r->localScore = SC_Score_Retain(c->localScore);
    SC_Object_CreationHook(r);
    SC_Error_t rc = SC_RequestController_StartRequest(&c->base, &r->base);
    // Drops the reference from creating the request, whether or not the start succeeded.
    // onScoresCompleted later finds the request through the controller.
    SC_Request_Release(&r->base);
    return rc;
}

// The rank of a centred load has come: load the range around it.
void onRanked(void* cookie, SC_Error_t status) {
    auto* c = static_cast<SC_ScoresController*>(cookie);
    SC_RankingController* ranking = c->rankingController;
    if (!ranking) return;
    // Read before dropRanking, which may free the ranking controller.
    int32_t rank = SC_RankingController_GetRanking(ranking);
    SC_Object_Retain(c); // the game may release the controller in its callback
    dropRanking(c);
    if (status == SC_OK) {
        // Only a rank still at the -1 set by loadCentred is filled in. endOfWrapper needs this
        // rank to merge the score.
        if (c->localScore && SC_Score_GetRank(c->localScore) == -1) SC_Score_SetRank(c->localScore, rank);
        int32_t half = c->rangeLength / 2;
        // Puts the ranked row near the middle without going below offset 0. Rank 50 with length 20
        // gives offset 40, ranks 41 to 60; rank 5 with length 20 gives offset 0.
        c->rangeOffset = half < rank ? rank - half : 0;
        status = doLoadRange(c);
        if (status == SC_OK) { // the callback comes when the range has loaded
            SC_Object_Release(c);
            return;
        }
    }
    // The call that began this load has already returned, so a failed ranking or a range that
    // could not start is reported through the callback.
    SC_RequestController_InvokeCallback(&c->base, status);
    SC_Object_Release(c);
}

// Starts a load around a score or a user by asking for the rank first; onRanked continues with the
// range. Exactly one of score and user is given by the two callers. INT32_MAX is refused because
// the request asks for length + 1 rows.
SC_Error_t loadCentred(SC_ScoresController* c, SC_Score* score, SC_User* user, int32_t length) {
    if (!c || (!score && !user) || length < 1 || length == INT32_MAX) return SC_INVALID_ARGUMENT;
    SC_RankingController* ranking = nullptr;
    // Created before anything is dropped, so a failure here leaves the current list and any
    // running load as they were.
    SC_Error_t rc = SC_RankingController_New(&ranking, c->base.session, onRanked, c);
    if (rc != SC_OK) return rc;
    SC_RankingController_SetMode(ranking, c->mode);
    SC_RequestController_ReleaseRequest(&c->base);
    dropList(c);
    dropRanking(c);
    // Retained before the old one is released, since both may be the same object. A load for a
    // user passes null and so forgets an earlier local score.
    SC_Score_Retain(score);
    SC_Score_Release(c->localScore);
    c->localScore = score;
    if (score) SC_Score_SetRank(score, -1);
    // Stored before the request starts, because onRanked ignores a completion when this field is
    // null.
    c->rankingController = ranking;
    rc = score ? SC_RankingController_RequestRankingForScore(ranking, score)
               : SC_RankingController_RequestRankingForUser(ranking, user);
    if (rc != SC_OK) {
        dropRanking(c);
        return rc;
    }
    c->rangeLength = length;
    return SC_OK;
}

} // namespace

static void SC_ScoresController_Destroy(SC_ScoresController* self) {
    // The ranking goes first because its callback cookie is this object.
    dropRanking(self);
    dropList(self);
    SC_User_Release(self->buddiesUser);
    SC_String_Release(self->country);
    SC_Score_Release(self->localScore);
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_ScoresController_Describe(SC_ScoresController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(ScoresController, SC_ScoresController_Destroy, SC_ScoresController_Describe);

SC_Error_t SC_ScoresController_New(SC_ScoresController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                   void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_ScoresController*>(SC_Object_Alloc(sizeof(SC_ScoresController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, ScoresController);
    self->mode = -1;
    // Searches use a predefined list until a buddies user, time interval or country is set.
    self->predefined = 1;
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_ScoresController* SC_ScoresController_Retain(SC_ScoresController* c) {
    return static_cast<SC_ScoresController*>(SC_Object_Retain(c));
}
void SC_ScoresController_Release(SC_ScoresController* c) { SC_Object_Release(c); }

// Stops the range request and the ranking and also drops a loaded list. The next and previous
// ranges then return SC_OUT_OF_RANGE until another load completes.
void SC_ScoresController_Cancel(SC_ScoresController* c) {
    if (!c) return;
    SC_RequestController_ReleaseRequest(&c->base);
    dropList(c);
    dropRanking(c);
}

SC_Error_t SC_ScoresController_SetMode(SC_ScoresController* c, int32_t mode) {
    if (!c) return SC_INVALID_ARGUMENT;
    c->mode = mode;
    return SC_OK;
}

SC_Error_t SC_ScoresController_SetSearchList(SC_ScoresController* c, int32_t list) {
    if (!c || list < 0 || list > 2) return SC_INVALID_ARGUMENT;
    c->searchList = list;
    return SC_OK;
}

SC_Error_t SC_ScoresController_SetBuddyhoodOnly(SC_ScoresController* c, SC_User* user) {
    if (!c) return SC_INVALID_ARGUMENT;
    // Retain comes before release so that setting the same user again cannot free it in between.
    SC_User_Retain(user);
    SC_User_Release(c->buddiesUser);
    c->buddiesUser = user;
    c->predefined = 0;
    return SC_OK;
}

SC_Error_t SC_ScoresController_SetTimeInterval(SC_ScoresController* c, int32_t interval) {
    if (!c) return SC_INVALID_ARGUMENT;
    c->timeInterval = interval;
    // From here on requests carry the search definition, and searchList no longer affects them.
    c->predefined = 0;
    return SC_OK;
}

SC_Error_t SC_ScoresController_SetCountry(SC_ScoresController* c, const char* country) {
    if (!c) return SC_INVALID_ARGUMENT;
    if (SC_RequestKit_ReplaceString(&c->country, country) != SC_OK) return SC_OUT_OF_MEMORY;
    c->predefined = 0;
    return SC_OK;
}

SC_Error_t SC_ScoresController_LoadRangeAtRank(SC_ScoresController* c, int32_t rank, int32_t length) {
    // A range must start at rank 1 or later and hold at least one row; one row more is asked for.
    if (!c || rank < 1 || length < 1 || length == INT32_MAX) return SC_INVALID_ARGUMENT;
    c->rangeOffset = rank - 1;
    c->rangeLength = length;
    return doLoadRange(c);
}

SC_Error_t SC_ScoresController_LoadRange(SC_ScoresController* c, int32_t offset, int32_t length) {
    // INT32_MAX is refused because offset + 1 below would overflow.
    if (!c || offset < 0 || offset == INT32_MAX) return SC_INVALID_ARGUMENT;
    return SC_ScoresController_LoadRangeAtRank(c, offset + 1, length);
}

SC_Error_t SC_ScoresController_LoadNextRange(SC_ScoresController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    // Written as a subtraction so that the test itself cannot overflow. A reply without an extra
    // row leaves hasNext at 0 and ends the paging here.
    if (!c->scores || !c->hasNext || c->rangeOffset > INT32_MAX - c->rangeLength) return SC_OUT_OF_RANGE;
    c->rangeOffset += c->rangeLength;
    return doLoadRange(c);
}

SC_Error_t SC_ScoresController_LoadPreviousRange(SC_ScoresController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    if (!c->scores || c->rangeOffset == 0) return SC_OUT_OF_RANGE;
    // Stops at the start of the leaderboard: offset 5 with length 10 goes to 0, so the new range
    // shares some rows with the old one.
    c->rangeOffset = c->rangeOffset < c->rangeLength ? 0 : c->rangeOffset - c->rangeLength;
    return doLoadRange(c);
}

SC_Bool SC_ScoresController_HasNextRange(SC_ScoresController* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->scores && c->hasNext ? SC_TRUE : SC_FALSE;
}
SC_Bool SC_ScoresController_HasPreviousRange(SC_ScoresController* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->scores && c->rangeOffset > 0 ? SC_TRUE : SC_FALSE;
}
SC_Error_t SC_ScoresController_LoadRangeForScore(SC_ScoresController* c, SC_Score* score, int32_t length) {
    if (!score) return SC_INVALID_ARGUMENT;
    return loadCentred(c, score, nullptr, length);
}

// Centres on the user's rank without a local score, so the list holds only rows from the reply.
SC_Error_t SC_ScoresController_LoadRangeForUser(SC_ScoresController* c, SC_User* user, int32_t length) {
    if (!user) return SC_INVALID_ARGUMENT;
    return loadCentred(c, nullptr, user, length);
}

SC_Error_t SC_ScoresController_LoadRangeForScoreResult(SC_ScoresController*) { return SC_NOT_SUPPORTED; }

#define SC_SCORES_GETTER(Type, Name, member)                  \
    Type SC_ScoresController_Get##Name(SC_ScoresController* c) { \
        SC_PARAM_CHECK(c != NULL);                             \
        return c->member;                                      \
    }
// Returns the controller's own pointer without adding a reference. Starting another load or
// cancelling drops the controller's hold on the list, so a caller that keeps it longer must retain
// it.
SC_SCORES_GETTER(SC_ScoreList*, Scores, scores)
SC_SCORES_GETTER(int32_t, RangeOffset, rangeOffset)
SC_SCORES_GETTER(int32_t, RangeLength, rangeLength)
SC_SCORES_GETTER(int32_t, Mode, mode)
SC_SCORES_GETTER(int32_t, SearchList, searchList)
#undef SC_SCORES_GETTER

SC_Error_t SC_Client_CreateScoresController(SC_Client* client, SC_ScoresController** out,
                                            SC_CompletionCallback_t callback, void* cookie) {
    // The client is checked before its session is asked for; a null session is refused by
    // SC_ScoresController_New.
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_ScoresController_New(out, SC_Client_GetSession(client), callback, cookie);
}
