// Loading activities: the activities request (GET, no data) on the buddies', a game's, a user's
// or the community's feed, with its reply reader, and the activities controller.
#include "sc_activity.h"
#include "sc_client.h"
#include "sc_game.h"
#include "sc_session.h"
#include "sc_request_kit.h"

// Loads a list of activities from one of four feeds and keeps the result on a controller. A Load
// function picks the feed and passes its game or user to load, which builds a request, cancels the
// previous one and starts the new one. The request derives its path from the feed kind and fills
// its own list while the reply is parsed. On success the completion handler shares that list with
// the controller before the caller's callback runs, so the callback can read it.
static const char kSource[] = "sc_activities_controller.c";

namespace {

// The kind decides the path: community is "/service/activities", game is
// "/service/games/<id>/activities", user is "/service/users/<id>/activities", and buddies is
// "/service/users/<id>/buddies/last_activities".
enum { kBuddies = 0, kGame = 1, kUser = 2, kCommunity = 3 };

typedef struct SC_ActivitiesRequest {
    // Must stay the first member: the code casts between SC_Request and this struct, which works
    // only while both start at the same address.
    SC_Request base;
    SC_String* game;     // kind 1
    SC_User* user;       // kinds 0 and 2
    SC_Session* session; // retained: the session user's identifier is read when the channel is built
    // Stays null until the reply opens its list, so a reply without one leaves the controller with
    // no activities.
    SC_ActivitiesList* list;
    // The entry being parsed. It is owned here until activityEnd passes it to the list.
    SC_Activity* reading;
    int parseState;
    int kind;
} SC_ActivitiesRequest;

SC_ActivitiesRequest* activitiesRequest(void* r) { return static_cast<SC_ActivitiesRequest*>(r); }

void activitiesRequestDestroy(SC_ActivitiesRequest* r) {
    SC_String_Release(r->game);
    SC_User_Release(r->user);
    SC_Session_Release(r->session);
    SC_ActivitiesList_Release(r->list);
    // Still set when parsing stopped in the middle of an entry.
    SC_Activity_Release(r->reading);
    SC_Request_ImplDestroy(&r->base);
}

// Builds the path when the request needs it, so an unusable user or game surfaces as a request
// error and not in the Load call's own checks.
SC_Error_t activitiesChannel(SC_Request* base, SC_String** out) {
    SC_ActivitiesRequest* r = activitiesRequest(base);
    if (r->kind == kCommunity) return SC_String_New(out, "/service/activities");
    SC_String* id = nullptr;
    if (r->kind == kGame) {
        id = r->game;
    } else {
        id = r->user ? SC_User_GetIdentifier(r->user) : nullptr;
        // A missing identifier on the session's own user means nobody is logged in, which includes
        // the case where both pointers are null. Any other user without one falls through to
        // SC_INVALID_ARGUMENT.
        if (!id && r->user == SC_Session_GetUser(r->session)) return SC_NOT_AUTHENTICATED;
    }
    // The identifier becomes one part of the path, so it is checked before it is joined in. A game
    // feed without an identifier also ends here.
    if (!id || !SC_RequestKit_IsSafePathPart(SC_String_GetData(id))) return SC_INVALID_ARGUMENT;
    SC_StringBuffer* buffer = nullptr;
    SC_Error_t rc = SC_StringBuffer_New(&buffer, 100, 50);
    if (rc != SC_OK) return rc;
    rc = SC_StringBuffer_Append(buffer, r->kind == kGame ? "/service/games/" : "/service/users/");
    if (rc == SC_OK) rc = SC_StringBuffer_AppendScString(buffer, id);
    if (rc == SC_OK)
        rc = SC_StringBuffer_Append(buffer, r->kind == kBuddies ? "/buddies/last_activities" : "/activities");
    // The path is copied into its own string, because the buffer is deleted on the next line
    // whether or not the steps succeeded.
    if (rc == SC_OK) rc = SC_String_New(out, SC_StringBuffer_CharPtr(buffer));
    SC_StringBuffer_Delete(buffer);
    return rc;
}

SC_Error_t activitiesListBegin(void* request) {
    SC_ActivitiesRequest* r = activitiesRequest(request);
    if (SC_ActivitiesList_New(&r->list, 40, 20) != SC_OK) {
        r->list = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_OK;
}

SC_Error_t activityBegin(void* request, SC_JSONParser* parser) {
    SC_ActivitiesRequest* r = activitiesRequest(request);
    // Drops an entry that was begun but not ended, so that it does not leak when the pointer is
    // reused.
    SC_Activity_Release(r->reading);
    r->reading = nullptr;
    if (SC_Activity_New(&r->reading) != SC_OK) {
        r->reading = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Activity_StartParsing(r->reading, parser);
}

SC_Error_t activityEnd(void* request) {
    SC_ActivitiesRequest* r = activitiesRequest(request);
    SC_Error_t rc = SC_OK;
    // The list has to hold its own reference, as the one used for reading is released right after,
    // even when the append fails.
    if (r->reading) rc = SC_ActivitiesList_Append(r->list, r->reading);
    SC_Activity_Release(r->reading);
    r->reading = nullptr;
    return rc;
}

// Connects the three functions above to the shared list reader; dataScope and dataKey just forward
// parser events to it, along with this request's parse state.
const SC_RequestKit_ListReader kListReader = {kSource, "Activities", "activity", activitiesListBegin, activityBegin, activityEnd};

SC_Error_t dataScope(SC_JSONParser* parser, void* context, int event, int) {
    SC_ActivitiesRequest* r = activitiesRequest(context);
    return SC_RequestKit_ListScope(&kListReader, &r->parseState, r, parser, event);
}

SC_Error_t dataKey(SC_JSONParser* parser, void* context, const char* key) {
    SC_ActivitiesRequest* r = activitiesRequest(context);
    return SC_RequestKit_ListKey(&kListReader, &r->parseState, r, parser, key);
}

const SC_JSONParserDelegate kDataDelegate = {dataScope, dataKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

SC_Error_t activitiesParseData(SC_Request* base, SC_JSONParser* parser) {
    SC_ActivitiesRequest* r = activitiesRequest(base);
    // The state has to be at its start before the delegate is pushed, since the list functions
    // work from it as soon as events arrive.
    r->parseState = SC_LIST_READ_START;
    return SC_JSONParser_PushDelegate(parser, &kDataDelegate, r);
}

// The entries are matched by position, so their order must follow the declaration of
// SC_Request_vmt.
const SC_Request_vmt kActivitiesRequestVmt = {
    {SC_DESTROY_ENTRY(activitiesRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodGet, activitiesChannel,
    SC_RequestKit_NoData, activitiesParseData, SC_RequestKit_ValidateOkOrCreated,
};
SC_TypeInfo kActivitiesRequestTypeInfo = {"SC_ActivitiesRequest", nullptr, nullptr};

// Takes the list over before SC_RequestKit_Complete. Nothing is released first because load has
// already emptied c->activities through Cancel. After a failure, or without a list, it stays null.
void onActivitiesCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_ActivitiesController*>(context);
    SC_ActivitiesRequest* r = activitiesRequest(c->base.request);
    if (status == SC_OK && r && r->list) c->activities = SC_ActivitiesList_Retain(r->list);
    SC_RequestKit_Complete(&c->base, status);
}

// Shared by the four feeds; game and user are null where the kind does not use them. The new
// request is created before the old one is cancelled, so running out of memory leaves the earlier
// request and result in place.
SC_Error_t load(SC_ActivitiesController* c, int kind, SC_String* game, SC_User* user) {
    if (!c) return SC_INVALID_ARGUMENT;
    auto* r = static_cast<SC_ActivitiesRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_ActivitiesRequest), &kActivitiesRequestVmt, &kActivitiesRequestTypeInfo, onActivitiesCompleted, c, 0));
    if (!r) return SC_OUT_OF_MEMORY;
    r->kind = kind;
    // Retained before Cancel and before the start, because the path is built from these later and
    // the caller may drop its own references.
    r->game = SC_String_Retain(game);
    r->user = SC_User_Retain(user);
    r->session = SC_Session_Retain(c->base.session);
    SC_Object_CreationHook(r);
    // Clears the previous result too, so old activities are not mistaken for the outcome of this
    // load if it fails.
    SC_ActivitiesController_Cancel(c);
    SC_Error_t rc = SC_RequestController_StartRequest(&c->base, &r->base);
    SC_Request_Release(&r->base);
    return rc;
}

} // namespace

static void SC_ActivitiesController_Destroy(SC_ActivitiesController* self) {
    // The request goes first, because its completion handler was given this controller as its
    // context.
    SC_RequestController_ReleaseRequest(&self->base);
    SC_ActivitiesList_Release(self->activities);
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_ActivitiesController_Describe(SC_ActivitiesController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(ActivitiesController, SC_ActivitiesController_Destroy, SC_ActivitiesController_Describe);

SC_Error_t SC_ActivitiesController_New(SC_ActivitiesController** out, SC_Session* session,
                                       SC_CompletionCallback_t callback, void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_ActivitiesController*>(SC_Object_Alloc(sizeof(SC_ActivitiesController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, ActivitiesController);
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    // The caller's pointer is written on success alone; after an error it keeps its old value.
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_ActivitiesController* SC_ActivitiesController_Retain(SC_ActivitiesController* c) {
    return static_cast<SC_ActivitiesController*>(SC_Object_Retain(c));
}
void SC_ActivitiesController_Release(SC_ActivitiesController* c) { SC_Object_Release(c); }

// Stops the load and also discards the last result, so a list obtained from GetActivities must be
// retained by anyone who needs it past this call or the next load. The callback is not called from
// here.
void SC_ActivitiesController_Cancel(SC_ActivitiesController* c) {
    if (!c) return;
    SC_RequestController_ReleaseRequest(&c->base);
    SC_ActivitiesList_Release(c->activities);
    c->activities = nullptr;
}

SC_ActivitiesList* SC_ActivitiesController_GetActivities(SC_ActivitiesController* c) {
    // The list is lent, not retained. It is null before a load has succeeded and while a new one
    // is running.
    return c ? c->activities : nullptr;
}

SC_Error_t SC_ActivitiesController_LoadBuddyActivities(SC_ActivitiesController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    // Without a session user this passes null, which the path builder turns into
    // SC_NOT_AUTHENTICATED.
    return load(c, kBuddies, nullptr, SC_Session_GetUser(c->base.session));
}
SC_Error_t SC_ActivitiesController_LoadGameActivities(SC_ActivitiesController* c, SC_Game* game) {
    if (!c) return SC_INVALID_ARGUMENT;
    // A null game means the session's own game. Only the identifier is passed on, so the game
    // object itself is not held during the load.
    SC_String* id = game ? SC_Game_GetIdentifier(game) : SC_Session_GetGameIdentifier(c->base.session);
    return load(c, kGame, id, nullptr);
}
SC_Error_t SC_ActivitiesController_LoadThisGameActivities(SC_ActivitiesController* c) {
    return SC_ActivitiesController_LoadGameActivities(c, nullptr);
}
SC_Error_t SC_ActivitiesController_LoadUserActivities(SC_ActivitiesController* c, SC_User* user) {
    if (!c) return SC_INVALID_ARGUMENT;
    // A null user means the session's user, so both ways of naming that user lead to the same
    // path.
    return load(c, kUser, nullptr, user ? user : SC_Session_GetUser(c->base.session));
}
SC_Error_t SC_ActivitiesController_LoadCommunityActivities(SC_ActivitiesController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    return load(c, kCommunity, nullptr, nullptr);
}

SC_Error_t SC_Client_CreateActivitiesController(SC_Client* client, SC_ActivitiesController** out,
                                                SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_ActivitiesController_New(out, SC_Client_GetSession(client), callback, cookie);
}
