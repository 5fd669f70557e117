// Loading lists of games: the games request (GET "/service/games/" or
// "/service/users/<user>/games") with its reply reader, and the games controller.
#include <cstdint>

#include "sc_client.h"
#include "sc_game.h"
#include "sc_session.h"
#include "sc_request_kit.h"

// Loads games one page at a time. load builds a request for the general list (kind 0) or one
// user's list (kind 1) and starts it; the request supplies its channel and JSON body, and its
// parser callbacks gather the reply's games. onGamesCompleted then hands the finished list to the
// controller. The controller remembers the parameters of its last load, so the next and previous
// ranges repeat it with another start. A new load releases the request before it.
static const char kSource[] = "sc_games_controller.c";

namespace {

// Indexed by the list number, which is why load refuses numbers outside 0 to 4.
const char* const kListIds[] = {nullptr, "#buddy_games", "#featured_games", "#popular_games", "#new_games"};


typedef struct SC_GamesRequest {
    SC_Request base;
    SC_User* user; // kind 1
    SC_GamesList* list;
    // The game now being parsed, owned by the request from gameBegin until gameEnd.
    SC_Game* reading;
    int parseState;
    int32_t kind;
    int32_t listNumber;
    int32_t length;
    int32_t start;
    SC_Session* session; // retained
    uint8_t deviceOnly;
    uint8_t hasNext;
    // Counts the games that have ended, including any beyond the page that are not kept.
    int32_t taken;
} SC_GamesRequest;

SC_GamesRequest* gamesRequest(void* r) { return static_cast<SC_GamesRequest*>(r); }

void gamesRequestDestroy(SC_GamesRequest* r) {
    SC_User_Release(r->user);
    SC_GamesList_Release(r->list);
    // Still set if parsing broke off inside a game.
    SC_Game_Release(r->reading);
    SC_Session_Release(r->session);
    SC_Request_ImplDestroy(&r->base);
}

// Kind 0 uses a fixed path. Otherwise the path is built from the user's identifier: "42" gives
// "/service/users/42/games".
SC_Error_t gamesChannel(SC_Request* base, SC_String** out) {
    SC_GamesRequest* r = gamesRequest(base);
    if (r->kind == 0) return SC_String_New(out, "/service/games/");
    SC_String* id = r->user ? SC_User_GetIdentifier(r->user) : nullptr;
    // A missing identifier on the session's own user means nobody is logged in yet; on another
    // user it is a bad argument.
    if (!id && r->user == SC_Session_GetUser(r->session)) return SC_NOT_AUTHENTICATED;
    // The identifier goes into the path as it stands, so it has to pass the path check first.
    if (!id || !SC_RequestKit_IsSafePathPart(SC_String_GetData(id))) return SC_INVALID_ARGUMENT;
    SC_StringBuffer* buffer = nullptr;
    SC_Error_t rc = SC_StringBuffer_New(&buffer, 100, 50);
    if (rc != SC_OK) return rc;
    rc = SC_StringBuffer_Append(buffer, "/service/users/");
    if (rc == SC_OK) rc = SC_StringBuffer_AppendScString(buffer, id);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, "/games");
    if (rc == SC_OK) rc = SC_String_New(out, SC_StringBuffer_CharPtr(buffer));
    // Reached on success and on failure alike, since the steps above only record rc.
    SC_StringBuffer_Delete(buffer);
    return rc;
}

SC_Error_t gamesAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_GamesRequest* r = gamesRequest(base);
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK && r->listNumber != SC_GAMES_LIST_NONE) {
        rc = SC_JSONBuilder_AddKey(b, "search_list");
        if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "id", kListIds[r->listNumber]);
        if (rc == SC_OK && r->deviceOnly) {
            SC_String* device = SC_Device_GetIdentifier(SC_Session_GetDevice(r->session));
            if (!device) return SC_NOT_AUTHENTICATED;
            rc = SC_JSONBuilder_AddKey(b, "definition");
            if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
            if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "search");
            if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
            if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "conditions");
            if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
            if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "playable_by_device", device);
            // Closes "conditions", "search" and "definition"; the call after this block closes
            // "search_list".
            for (int i = 0; i < 3 && rc == SC_OK; ++i) rc = SC_JSONBuilder_CloseObject(b);
        }
        if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    }
    // Asks for one game more than the page holds, to learn whether another page follows. With
    // length 25 it asks for 26. load refuses INT32_MAX as a length, so the addition cannot
    // overflow.
    if (rc == SC_OK) rc = SC_JSONBuilder_AddInt(b, "per_page", r->length + 1);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddInt(b, "offset", r->start);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

SC_Error_t gamesListBegin(void* request) {
    SC_GamesRequest* r = gamesRequest(request);
    if (SC_GamesList_New(&r->list, 40, 20) != SC_OK) {
        r->list = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_OK;
}

// Makes an empty game and lets its own field table read the JSON object, so this request's
// delegate never handles a game's fields.
SC_Error_t gameBegin(void* request, SC_JSONParser* parser) {
    SC_GamesRequest* r = gamesRequest(request);
    SC_Game_Release(r->reading);
    r->reading = nullptr;
    if (SC_Game_NewWithoutParameters(&r->reading) != SC_OK) {
        r->reading = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Game_StartParsing(r->reading, parser);
}

// One past the page's length tells that a next page exists.
SC_Error_t gameEnd(void* request) {
    SC_GamesRequest* r = gamesRequest(request);
    if (!r->reading) return SC_OK;
    SC_Error_t rc = SC_OK;
    // With length 2 and three games, taken is 0 and 1 for the two appended; at 2 the third only
    // sets hasNext.
    if (r->taken < r->length) rc = SC_GamesList_Append(r->list, r->reading);
    else r->hasNext = 1;
    ++r->taken;
    // Gives up the request's own reference, so a kept game lives on through the list's.
    SC_Game_Release(r->reading);
    r->reading = nullptr;
    return rc;
}

const SC_RequestKit_ListReader kListReader = {kSource, "Games", "game", gamesListBegin, gameBegin, gameEnd};

SC_Error_t dataScope(SC_JSONParser* parser, void* context, int event, int) {
    SC_GamesRequest* r = gamesRequest(context);
    return SC_RequestKit_ListScope(&kListReader, &r->parseState, r, parser, event);
}

SC_Error_t dataKey(SC_JSONParser* parser, void* context, const char* key) {
    SC_GamesRequest* r = gamesRequest(context);
    return SC_RequestKit_ListKey(&kListReader, &r->parseState, r, parser, key);
}

// Only structure and key events matter here; both go to the shared list reader, with the request
// as context and holder of the parse state.
const SC_JSONParserDelegate kDataDelegate = {dataScope, dataKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

SC_Error_t gamesParseData(SC_Request* base, SC_JSONParser* parser) {
    SC_GamesRequest* r = gamesRequest(base);
    // The reader's state has to be at its start before the delegate receives its first event.
    r->parseState = SC_LIST_READ_START;
    return SC_JSONParser_PushDelegate(parser, &kDataDelegate, r);
}

const SC_Request_vmt kGamesRequestVmt = {
    {SC_DESTROY_ENTRY(gamesRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodGet, gamesChannel,
    gamesAppendData, gamesParseData, SC_RequestKit_ValidateOkOrCreated,
};
SC_TypeInfo kGamesRequestTypeInfo = {"SC_GamesRequest", nullptr, nullptr};

// A failed load leaves the earlier games and hasNext in place. The range fields already describe
// the new request, because load sets them before starting it.
void onGamesCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_GamesController*>(context);
    SC_GamesRequest* r = gamesRequest(c->base.request);
    if (status == SC_OK && r && r->list) {
        SC_GamesList_Release(c->games);
        c->games = SC_GamesList_Retain(r->list);
        c->hasNext = r->hasNext;
        c->hasPrevious = c->rangeStart > 0;
    }
    // Comes last, so that whoever learns of the completion finds the new list and flags already
    // set.
    SC_RequestKit_Complete(&c->base, status);
}

SC_Error_t load(SC_GamesController* c, int32_t kind, int32_t list, SC_User* user, int32_t start, int32_t length,
                SC_Bool deviceOnly) {
    if (!c) return SC_INVALID_ARGUMENT;
    // A range that cannot page and a list outside the table are refused.
    if (list < 0 || list > 4 || start < 0 || length < 1 || length == INT32_MAX) return SC_INVALID_ARGUMENT;
    // For a user's list, no user means the session's own.
    if (kind == 1 && !user) user = SC_Session_GetUser(c->base.session);
    auto* r = static_cast<SC_GamesRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_GamesRequest), &kGamesRequestVmt, &kGamesRequestTypeInfo, onGamesCompleted, c, SC_REQUEST_FLAG_HAS_DATA));
    if (!r) return SC_OUT_OF_MEMORY;
    r->kind = kind;
    r->user = SC_User_Retain(kind == 1 ? user : nullptr);
    r->listNumber = list;
    r->start = start;
    r->length = length;
    r->deviceOnly = deviceOnly ? 1 : 0;
    // The channel and body are built from the session, so the request keeps its own reference to
    // it.
    r->session = SC_Session_Retain(c->base.session);
    SC_Object_CreationHook(r);
    SC_RequestController_ReleaseRequest(&c->base);
    c->kind = kind;
    c->list = list;
    // When a next or previous range is loaded, user is c->user itself; the references taken
    // beforehand keep it alive through the release below.
    SC_User* keep = SC_User_Retain(r->user);
    SC_User_Release(c->user);
    c->user = keep;
    c->rangeStart = start;
    c->rangeLength = length;
    c->deviceOnly = r->deviceOnly;
    SC_Error_t rc = SC_RequestController_StartRequest(&c->base, &r->base);
    // Drops the reference from creation whether or not the start succeeded; the controller reaches
    // the running request through its base.
    SC_Request_Release(&r->base);
    return rc;
}

} // namespace

static void SC_GamesController_Destroy(SC_GamesController* self) {
    // The request has this controller as its callback context, so it goes before the members that
    // onGamesCompleted would touch.
    SC_RequestController_ReleaseRequest(&self->base);
    SC_GamesList_Release(self->games);
    SC_User_Release(self->user);
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_GamesController_Describe(SC_GamesController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(GamesController, SC_GamesController_Destroy, SC_GamesController_Describe);

SC_Error_t SC_GamesController_New(SC_GamesController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                  void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_GamesController*>(SC_Object_Alloc(sizeof(SC_GamesController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, GamesController);
    // These defaults show only until the first load, which overwrites both.
    self->rangeLength = 25;
    self->deviceOnly = 1;
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_GamesController* SC_GamesController_Retain(SC_GamesController* c) {
    return static_cast<SC_GamesController*>(SC_Object_Retain(c));
}
void SC_GamesController_Release(SC_GamesController* c) { SC_Object_Release(c); }
// Drops the request but keeps the games already loaded. Null is ignored.
void SC_GamesController_Cancel(SC_GamesController* c) {
    if (c) SC_RequestController_ReleaseRequest(&c->base);
}

SC_Error_t SC_GamesController_LoadGames(SC_GamesController* c, int32_t list, int32_t start, int32_t length,
                                        SC_Bool deviceOnly) {
    return load(c, 0, list, nullptr, start, length, deviceOnly);
}
SC_Error_t SC_GamesController_LoadUserGames(SC_GamesController* c, int32_t list, SC_User* user, int32_t start,
                                            int32_t length, SC_Bool deviceOnly) {
    return load(c, 1, list, user, start, length, deviceOnly);
}

// Without a loaded list both range tests answer false, so paging can start only after a load has
// succeeded.
SC_Bool SC_GamesController_HasNextRange(SC_GamesController* c) { return c && c->games && c->hasNext; }
SC_Bool SC_GamesController_HasPreviousRange(SC_GamesController* c) { return c && c->games && c->rangeStart > 0; }

SC_Error_t SC_GamesController_LoadNextRange(SC_GamesController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    // The subtraction tests for overflow without causing it: start plus length must not exceed
    // INT32_MAX.
    if (!SC_GamesController_HasNextRange(c) || c->rangeStart > INT32_MAX - c->rangeLength) return SC_OUT_OF_RANGE;
    return load(c, c->kind, c->list, c->user, c->rangeStart + c->rangeLength, c->rangeLength, c->deviceOnly);
}
SC_Error_t SC_GamesController_LoadPreviousRange(SC_GamesController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    if (!SC_GamesController_HasPreviousRange(c)) return SC_OUT_OF_RANGE;
    // The start is clamped at 0: from 50 with length 25 it becomes 25, from 10 it becomes 0. In
    // the second case the full length is still requested, so the page overlaps the one before.
    int32_t start = c->rangeStart > c->rangeLength ? c->rangeStart - c->rangeLength : 0;
    return load(c, c->kind, c->list, c->user, start, c->rangeLength, c->deviceOnly);
}

// The list is lent, and the next successful load releases the controller's reference; retain it to
// keep it longer.
SC_GamesList* SC_GamesController_GetGames(SC_GamesController* c) { return c ? c->games : nullptr; }
int32_t SC_GamesController_GetRangeStart(SC_GamesController* c) { return c ? c->rangeStart : 0; }
int32_t SC_GamesController_GetRangeLength(SC_GamesController* c) { return c ? c->rangeLength : 0; }

SC_Error_t SC_Client_CreateGamesController(SC_Client* client, SC_GamesController** out,
                                           SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_GamesController_New(out, SC_Client_GetSession(client), callback, cookie);
}
