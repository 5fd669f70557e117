// Loading the player's open challenges or challenge history: the challenges request (GET
// "/service/games/<game>/challenges") with its list reader, and the challenges controller.
#include "sc_challenge.h"
#include "sc_session.h"
#include "sc_request_kit.h"

// Loads either the open challenges or the history of the session's player and keeps the result on
// a controller. A load builds a request with its own references and a copy of the mode, drops the
// controller's previous request and list, then starts the new one. The reply's "challenges" value
// is read by a parser delegate that works as a state machine on the request and fills a list
// there. The completion callback shares that list with the controller only when the whole request
// succeeded.
static const char kSource[] = "sc_challenges_controller.c";

namespace {

// A list runs kStart, kInArray, then kInWrapper and back to kInArray for each element, and ends in
// kDone. An object in place of the array runs kStart, kInError, kDone. listScope accepts no event
// in kUnknownKey, so the parse cannot go on from there.
enum { kStart = 0, kInArray = 1, kInError = 2, kInWrapper = 3, kDone = 4, kUnknownKey = 5 };

typedef struct SC_ChallengesRequest {
    SC_Request base;
    SC_String* game;   // retained
    SC_Session* session; // retained
    int32_t searchList;
    int32_t mode;
    SC_ChallengeList* list;
    int parseState;
} SC_ChallengesRequest;

SC_ChallengesRequest* challengesRequest(void* r) { return static_cast<SC_ChallengesRequest*>(r); }

// Also runs for a request that never started. The request's own references go before the base is
// torn down.
void challengesRequestDestroy(SC_ChallengesRequest* r) {
    SC_String_Release(r->game);
    SC_Session_Release(r->session);
    SC_ChallengeList_Release(r->list);
    SC_Request_ImplDestroy(&r->base);
}

SC_Error_t challengesChannel(SC_Request* base, SC_String** out) {
    SC_ChallengesRequest* r = challengesRequest(base);
    // load takes the identifier from the session without checking it, so a missing one is noticed
    // only here.
    if (!r->game) return SC_INVALID_STATE;
    return SC_RequestKit_GameChannel(out, r->game, "/challenges");
}

SC_Error_t challengesAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_ChallengesRequest* r = challengesRequest(base);
    // The identifier is read now: the session reply may have come after the request was built.
    const char* me = SC_Session_GetUserIdentifier(r->session);
    if (!me) return SC_NOT_AUTHENTICATED;
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    // -1 stands for "no mode set" and leaves the key out; 0 is an ordinary value and is sent.
    if (rc == SC_OK && r->mode != -1) rc = SC_JSONBuilder_AddInt(b, "mode", r->mode);
    if (rc == SC_OK)
        rc = SC_JSONBuilder_AddString(b, "search_list_id",
                                      r->searchList == SC_CHALLENGES_LIST_HISTORY ? "#history" : "#open");
    if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "user_id", me);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// ---- Reader of the "challenges" value ----

SC_Error_t listScope(SC_JSONParser* parser, void* context, int event, int) {
    SC_ChallengesRequest* r = challengesRequest(context);
    switch (event) {
    case SC_JSON_ARRAY_BEGIN:
        // An array is accepted only as the outermost value. One nested inside the list falls
        // through to the error below.
        if (r->parseState != kStart) break;
        // If the reply holds "challenges" twice, the second list replaces the first instead of
        // being added to it.
        SC_ChallengeList_Release(r->list);
        r->list = nullptr;
        if (SC_ChallengeList_New(&r->list, 20, 10) != SC_OK) {
            // The destroy function releases this field too, so it must not keep what a failed call
            // left in it.
            r->list = nullptr;
            return SC_OUT_OF_MEMORY;
        }
        r->parseState = kInArray;
        return SC_OK;
    case SC_JSON_OBJECT_BEGIN:
        // The service may answer with an object here instead of a list; listKey then looks for its
        // "error" key.
        if (r->parseState == kStart) {
            r->parseState = kInError;
            return SC_OK;
        }
        // Each element wraps its challenge: [{"challenge":{...}},{"challenge":{...}}] enters
        // kInWrapper twice and is back in kInArray before the closing bracket.
        if (r->parseState == kInArray) {
            r->parseState = kInWrapper;
            return SC_OK;
        }
        break;
    case SC_JSON_OBJECT_END:
        if (r->parseState == kInWrapper) {
            r->parseState = kInArray;
            return SC_OK;
        }
        if (r->parseState == kInError) {
            r->parseState = kDone;
            // Popping hands the events that follow back to the delegate that was active before
            // readChallenges pushed this one.
            SC_JSONParser_PopDelegate(parser);
            return SC_OK;
        }
        break;
    case SC_JSON_ARRAY_END:
        if (r->parseState == kInArray) {
            r->parseState = kDone;
            SC_JSONParser_PopDelegate(parser);
            return SC_OK;
        }
        break;
    }
    PAL_LOG_ERROR(kSource, "Challenges error - unexpected structure in the challenge list");
    return SC_PARSE_ERROR;
}

SC_Error_t listKey(SC_JSONParser* parser, void* context, const char* key) {
    SC_ChallengesRequest* r = challengesRequest(context);
    if (r->parseState == kInWrapper && PAL_StrCmp(key, "challenge") == 0) {
        // SC_Challenge_New takes a stake, so one with amount 0 is made for it. The local reference
        // goes right after the call, whether that worked or not.
        SC_Money* stake = nullptr;
        if (SC_Money_New(&stake, 0, nullptr) != SC_OK) return SC_OUT_OF_MEMORY;
        SC_Challenge* challenge = nullptr;
        SC_Error_t rc = SC_Challenge_New(&challenge, stake);
        SC_Money_Release(stake);
        if (rc != SC_OK) return rc;
        // The challenge joins the list before its fields are read. If its parse fails, the
        // incomplete entry stays in the request's list, which onChallengesCompleted then does not
        // pass on.
        rc = SC_ChallengeList_Append(r->list, challenge);
        if (rc == SC_OK) rc = SC_Challenge_StartParsing(challenge, parser);
        SC_Challenge_Release(challenge);
        return rc;
    }
    if (r->parseState == kInError && PAL_StrCmp(key, "error") == 0) return SC_Request_ParseErrorObject(r, 0, parser);
    // Any other key: its value ends the parse (see the value handlers).
    r->parseState = kUnknownKey;
    return SC_OK;
}

// No plain value belongs in this structure, be it an array element, the value of an unknown key or
// "challenges" itself, so "challenges": null fails the parse. An integer is reported with a code
// of its own.
SC_Error_t listInteger(SC_JSONParser*, void*, int32_t) { return SC_NOT_SUPPORTED; }
SC_Error_t listOther(SC_JSONParser*, void*) { return SC_PARSE_ERROR; }
SC_Error_t listBoolean(SC_JSONParser*, void*, int) { return SC_PARSE_ERROR; }
SC_Error_t listFloat(SC_JSONParser*, void*, double) { return SC_PARSE_ERROR; }
SC_Error_t listString(SC_JSONParser*, void*, const char*) { return SC_PARSE_ERROR; }

const SC_JSONParserDelegate kListDelegate = {listScope, listKey, listOther, listBoolean, listInteger,
                                             listFloat, listString, nullptr};

SC_Error_t readChallenges(void* target, int, SC_JSONParser* parser) {
    SC_ChallengesRequest* r = challengesRequest(target);
    // The state is reset for each value, since the request and not the parser carries it.
    r->parseState = kStart;
    return SC_JSONParser_PushDelegate(parser, &kListDelegate, r);
}

// An error object can stand beside "challenges" or in its place; both ways end in
// SC_Request_ParseErrorObject.
const SC_JSONField kChallengesDataFields[] = {
    {"challenges", 0, 0, SC_JSON_TYPE_CUSTOM, readChallenges},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

SC_Error_t challengesParseData(SC_Request* r, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    // The pointer to the binding is not kept, so the binding is created to delete itself when it
    // is popped.
    return SC_JSONObjectBinding_New(&binding, r, parser, kChallengesDataFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// Other success codes such as 201 or 204 count as failures too.
SC_Error_t challengesValidate(SC_Request* base) { return base->extStatus == 200 ? SC_OK : SC_UNEXPECTED_STATUS; }

const SC_Request_vmt kChallengesRequestVmt = {
    {SC_DESTROY_ENTRY(challengesRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodGet, challengesChannel,
    challengesAppendData, challengesParseData, challengesValidate,
};
SC_TypeInfo kChallengesRequestTypeInfo = {"SC_ChallengesRequest", nullptr, nullptr};

// The old list goes first, so after a failure the controller holds null and not an outdated
// result. A successful reply without a "challenges" value also leaves null. Completion is reported
// last, when the controller already has its final list.
void onChallengesCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_ChallengesController*>(context);
    SC_ChallengesRequest* r = challengesRequest(c->base.request);
    SC_ChallengeList_Release(c->challenges);
    c->challenges = nullptr;
    // A failed load keeps no partly read list.
    if (status == SC_OK && r && r->list) c->challenges = SC_ChallengeList_Retain(r->list);
    SC_RequestKit_Complete(&c->base, status);
}

SC_Error_t load(SC_ChallengesController* c, int32_t searchList) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_Session* session = c->base.session;
    auto* r = static_cast<SC_ChallengesRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_ChallengesRequest), &kChallengesRequestVmt, &kChallengesRequestTypeInfo, onChallengesCompleted, c, SC_REQUEST_FLAG_HAS_DATA));
    // The earlier request and list are still untouched here, because cancelling waits until the
    // new request is complete.
    if (!r) return SC_OUT_OF_MEMORY;
    r->game = SC_String_Retain(SC_Session_GetGameIdentifier(session));
    r->session = SC_Session_Retain(session);
    r->searchList = searchList;
    // The mode is copied, so a later SC_ChallengesController_SetMode affects the next load and not
    // this one.
    r->mode = c->mode;
    SC_Object_CreationHook(r);
    // From here until the new request succeeds, SC_ChallengesController_GetChallenges returns
    // null.
    SC_ChallengesController_Cancel(c);
    SC_Error_t rc = SC_RequestController_StartRequest(&c->base, &r->base);
    SC_Request_Release(&r->base);
    return rc;
}

} // namespace

static void SC_ChallengesController_Destroy(SC_ChallengesController* self) {
    // The request has this controller as its callback context, so it is let go before the list
    // that callback writes.
    SC_RequestController_ReleaseRequest(&self->base);
    SC_ChallengeList_Release(self->challenges);
    self->challenges = nullptr;
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_ChallengesController_Describe(SC_ChallengesController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(ChallengesController, SC_ChallengesController_Destroy, SC_ChallengesController_Describe);

SC_Error_t SC_ChallengesController_New(SC_ChallengesController** out, SC_Session* session,
                                       SC_CompletionCallback_t callback, void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_ChallengesController*>(SC_Object_Alloc(sizeof(SC_ChallengesController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, ChallengesController);
    // With -1 the request carries no "mode" until one is set.
    self->mode = -1;
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_ChallengesController* SC_ChallengesController_Retain(SC_ChallengesController* c) {
    return static_cast<SC_ChallengesController*>(SC_Object_Retain(c));
}
void SC_ChallengesController_Release(SC_ChallengesController* c) { SC_Object_Release(c); }

// Drops the loaded list as well as the request. load calls this on the first load too, when there
// is neither.
void SC_ChallengesController_Cancel(SC_ChallengesController* c) {
    if (!c) return;
    SC_RequestController_ReleaseRequest(&c->base);
    SC_ChallengeList_Release(c->challenges);
    c->challenges = nullptr;
}

// The value is not checked; setting -1 again removes the mode from later requests.
SC_Error_t SC_ChallengesController_SetMode(SC_ChallengesController* c, int32_t mode) {
    if (!c) return SC_INVALID_ARGUMENT;
    c->mode = mode;
    return SC_OK;
}
int32_t SC_ChallengesController_GetMode(SC_ChallengesController* c) { return c ? c->mode : -1; }

SC_Error_t SC_ChallengesController_LoadOpenChallenges(SC_ChallengesController* c) {
    return load(c, SC_CHALLENGES_LIST_OPEN);
}
SC_Error_t SC_ChallengesController_LoadChallengeHistory(SC_ChallengesController* c) {
    return load(c, SC_CHALLENGES_LIST_HISTORY);
}

// The list is not retained for the caller. Whoever needs it beyond the next load, cancel or
// release of the controller must retain it.
SC_ChallengeList* SC_ChallengesController_GetChallenges(SC_ChallengesController* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->challenges;
}
