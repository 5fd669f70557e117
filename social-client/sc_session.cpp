// Session, device, the device registration and session requests, and the session controller.
#include "sc_session.h"

#include "sc_challenge.h"
#include "sc_game.h"
#include "sc_money.h"
#include "sc_server.h"
#include "sc_request_kit.h"
#include "sc_user.h"

#include <stdlib.h>
#include <string.h>

// ================================================================================================
// Device

static void SC_Device_Destroy(SC_Device* device) {
    // The context is only stored by SC_Device_New and isn't released here. The device borrows it,
    // so the context must outlive the device.
    SC_String_Release(device->identifier);
    SC_Object_ImplDestroy(device);
}
SC_DEFINE_TYPE(Device, SC_Device_Destroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_Device_New(SC_Device** out, PAL_Context* context) {
    if (!out) return SC_INVALID_ARGUMENT;
    SC_Device* d = static_cast<SC_Device*>(SC_Object_Alloc(sizeof(SC_Device)));
    if (!d) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(d);
    SC_OBJECT_SET_TYPE(d, Device);
    d->context = context;
    SC_Object_CreationHook(d);
    *out = d;
    return SC_OK;
}

SC_String* SC_Device_GetIdentifier(SC_Device* device) { return device->identifier; }

// The new string is built before the old one is released, so a failed SC_String_New leaves the
// device with its former identifier. A null identifier builds nothing and clears the field.
SC_Error_t SC_Device_SetIdentifier(SC_Device* device, const char* identifier) {
    SC_String* next = nullptr;
    if (identifier) {
        SC_Error_t rc = SC_String_New(&next, identifier);
        if (rc != SC_OK) return rc;
    }
    SC_String_Release(device->identifier);
    device->identifier = next;
    return SC_OK;
}

int SC_Device_GetState(SC_Device* device) { return device->state; }
void SC_Device_SetState(SC_Device* device, int state) { device->state = state; }

namespace {

// Runs one platform getter and turns its int code into an SC_Error_t. *out is touched only after
// PAL_OK, so when the getter fails the caller's variable keeps what it held; callers that release
// it afterwards must start it at null, as SC_Device_ToJson does.
SC_Error_t platformText(SC_Device* device, int (*getter)(PAL_Context*, char**), SC_String** out) {
    if (!device || !out) return SC_INVALID_ARGUMENT;
    char* text = nullptr;
    int rc = getter(device->context, &text);
    SC_Error_t result;
    switch (rc) {
    case PAL_OK: result = SC_OK; break;
    case PAL_OUT_OF_MEMORY: result = SC_OUT_OF_MEMORY; break;
    // Both file errors collapse into SC_FILE_IO_ERROR, and a code not listed here becomes
    // SC_NOT_SUPPORTED.
    case PAL_IO_ERROR:
    case PAL_IO_PERMISSIONS: result = SC_FILE_IO_ERROR; break;
    default: result = SC_NOT_SUPPORTED; break;
    }
    // A getter that reports PAL_OK but leaves text null gives an empty string, not an error.
    if (result == SC_OK) result = SC_String_New(out, text ? text : "");
    PAL_Free(text);
    return result;
}

} // namespace

SC_Error_t SC_Device_GetUniqueIdentifier(SC_Device* d, SC_String** t) { return platformText(d, PAL_GetDeviceUniqueIdentifier, t); }
SC_Error_t SC_Device_GetName(SC_Device* d, SC_String** t) { return platformText(d, PAL_GetDeviceName, t); }
SC_Error_t SC_Device_GetSystemName(SC_Device* d, SC_String** t) { return platformText(d, PAL_GetSystemName, t); }
SC_Error_t SC_Device_GetSystemVersion(SC_Device* d, SC_String** t) { return platformText(d, PAL_GetSystemVersion, t); }
SC_Error_t SC_Device_GetModel(SC_Device* d, SC_String** t) { return platformText(d, PAL_GetDeviceModel, t); }

// The four texts are gathered before the object is opened, so a failing getter returns its error
// with nothing written to the builder. A null device is caught by the first getter, before
// device->identifier is read. After the first error the remaining steps are skipped and that error
// is returned.
SC_Error_t SC_Device_ToJson(SC_Device* device, SC_JSONBuilder* builder) {
    SC_String* texts[4] = {nullptr, nullptr, nullptr, nullptr};
    SC_Error_t rc = SC_Device_GetUniqueIdentifier(device, &texts[0]);
    if (rc == SC_OK) rc = SC_Device_GetSystemName(device, &texts[1]);
    if (rc == SC_OK) rc = SC_Device_GetSystemVersion(device, &texts[2]);
    if (rc == SC_OK) rc = SC_Device_GetModel(device, &texts[3]);
    if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(builder);
    // A device without an identifier leaves "id" out instead of sending it empty. deviceRegistered
    // stores the identifier once the service has replied with one.
    if (rc == SC_OK && device->identifier) rc = SC_JSONBuilder_AddScString(builder, "id", device->identifier);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(builder, "uuid", texts[0]);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddString(builder, "name", "");
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(builder, "system_name", texts[1]);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(builder, "system_version", texts[2]);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(builder, "model", texts[3]);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(builder);
    // These texts belong to this function and are released on success and failure alike. Slots
    // that were never reached still hold the null from the initialiser.
    for (SC_String* t : texts) SC_String_Release(t);
    return rc;
}

SC_Device* SC_Device_Retain(SC_Device* device) { return static_cast<SC_Device*>(SC_Object_Retain(device)); }
void SC_Device_Release(SC_Device* device) { SC_Object_Release(device); }

// ================================================================================================
// Session

static void SC_Session_Destroy(SC_Session* session) {
    // The session owns one reference to each of these five. Context and server are plain borrowed
    // pointers and must outlive it.
    SC_User_Release(session->user);
    SC_Device_Release(session->device);
    SC_Game_Release(session->game);
    SC_Challenge_Release(session->challenge);
    SC_MoneyList_Release(session->stakes);
    SC_Object_ImplDestroy(session);
}
SC_DEFINE_TYPE(Session, SC_Session_Destroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_Session_New(SC_Session** out, PAL_Context* context, SC_Game* game, SC_Server* server) {
    if (!out || !game) return SC_INVALID_ARGUMENT;
    SC_Session* s = static_cast<SC_Session*>(SC_Object_Alloc(sizeof(SC_Session)));
    if (!s) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(s);
    SC_OBJECT_SET_TYPE(s, Session);
    s->context = context;
    s->server = server;
    s->game = SC_Game_Retain(game);
    SC_Error_t rc = SC_Device_New(&s->device, context);
    if (rc == SC_OK) rc = SC_User_New(&s->user);
    // Nobody else holds the session yet, so it is torn down directly. This gives back the game
    // reference taken above and the device if it was made; *out stays untouched.
    if (rc != SC_OK) {
        SC_Session_Destroy(s);
        return rc;
    }
    SC_Object_CreationHook(s);
    *out = s;
    return SC_OK;
}

int SC_Session_GetState(SC_Session* session) { return session->state; }
void SC_Session_SetState(SC_Session* session, int state) { session->state = state; }
SC_User* SC_Session_GetUser(SC_Session* session) { return session ? session->user : nullptr; }
// Gives null both for a null session and for a user without an identifier, so a caller can't tell
// the two apart.
const char* SC_Session_GetUserIdentifier(SC_Session* session) {
    SC_String* id = session ? SC_User_GetIdentifier(session->user) : nullptr;
    return id ? SC_String_GetData(id) : nullptr;
}
SC_Game* SC_Session_GetGame(SC_Session* session) { return session ? session->game : nullptr; }

// Null is refused because SC_Session_GetGameIdentifier uses the game without a check. The retain
// comes before the release: if the caller passes the game already held and the session has its
// last reference, releasing first would destroy it.
SC_Error_t SC_Session_SetGame(SC_Session* session, SC_Game* game) {
    if (!session || !game) return SC_INVALID_ARGUMENT;
    SC_Game_Retain(game);
    SC_Game_Release(session->game);
    session->game = game;
    return SC_OK;
}

SC_String* SC_Session_GetGameIdentifier(SC_Session* session) { return SC_Game_GetIdentifier(session->game); }
SC_Device* SC_Session_GetDevice(SC_Session* session) { return session->device; }
SC_Server* SC_Session_GetServer(SC_Session* session) { return session->server; }
SC_Money* SC_Session_GetBalance(SC_Session* session) { return session ? SC_User_GetBalance(session->user) : nullptr; }

SC_Bool SC_Session_IsOwnedByUser(SC_Session* session, SC_User* user) {
    if (!session || !user) return SC_FALSE;
    return SC_User_Equals(session->user, user);
}

SC_Challenge* SC_Session_GetChallenge(SC_Session* session) { return session ? session->challenge : nullptr; }

// Uses the same retain-then-release order as SC_Session_SetGame, but here null is accepted and
// clears the challenge.
SC_Error_t SC_Session_SetChallenge(SC_Session* session, SC_Challenge* challenge) {
    if (!session) return SC_INVALID_ARGUMENT;
    SC_Challenge_Retain(challenge);
    SC_Challenge_Release(session->challenge);
    session->challenge = challenge;
    return SC_OK;
}

SC_MoneyList* SC_Session_GetChallangeStakes(SC_Session* session) { return session ? session->stakes : nullptr; }
// Both spellings return the session's own list without adding a reference. A caller that keeps it
// past the next SC_Session_SetChallengeStakes must retain it.
SC_MoneyList* SC_Session_GetChallengeStakes(SC_Session* session) { return SC_Session_GetChallangeStakes(session); }

SC_Error_t SC_Session_SetChallengeStakes(SC_Session* session, SC_MoneyList* stakes) {
    if (!session) return SC_INVALID_ARGUMENT;
    SC_MoneyList_Retain(stakes);
    SC_MoneyList_Release(session->stakes);
    session->stakes = stakes;
    return SC_OK;
}

// Fills the stake list from one row of the table, chosen by the user's balance and given the
// balance's currency. The list reaches the session only after every stake has been added, so a
// failure on the way leaves the earlier stakes in place.
SC_Error_t SC_Session_BuildStakes(SC_Session* session) {
    static const int32_t tiers[3][SC_SESSION_STAKE_COUNT] = {
        {100, 200, 500, 1000, 2000, 5000},
        {500, 1000, 2500, 5000, 10000, 20000},
        {1000, 2500, 5000, 10000, 50000, 100000},
    };
    if (!session) return SC_INVALID_ARGUMENT;
    SC_Money* balance = SC_Session_GetBalance(session);
    if (!balance) return SC_OUT_OF_MEMORY;
    // Compared signed: a negative balance is a small one, not a huge one.
    int32_t amount = SC_Money_GetAmount(balance);
    // Up to 9999, negatives included, takes row 0; 10000 to 99999 takes row 1; 100000 and above
    // takes row 2. A balance of 25000 therefore offers 500, 1000, 2500, 5000, 10000 and 20000.
    int tier = amount <= 9999 ? 0 : amount <= 99999 ? 1 : 2;
    SC_MoneyList* stakes = nullptr;
    SC_Error_t rc = SC_MoneyList_New(&stakes, SC_SESSION_STAKE_COUNT, 1);
    for (int i = 0; i < SC_SESSION_STAKE_COUNT && rc == SC_OK; ++i) {
        SC_Money* stake = nullptr;
        rc = SC_Money_New(&stake, tiers[tier][i], SC_Money_GetCurrency(balance));
        if (rc == SC_OK) rc = SC_MoneyList_Append(stakes, stake);
        // This pass gives up its own reference whether or not the append worked; a bad rc then
        // ends the loop.
        SC_Money_Release(stake);
    }
    if (rc == SC_OK) rc = SC_Session_SetChallengeStakes(session, stakes);
    // SC_Session_SetChallengeStakes took a reference of its own, so the local one is dropped on
    // success as well as on failure.
    SC_MoneyList_Release(stakes);
    return rc;
}

SC_Session* SC_Session_Retain(SC_Session* session) { return static_cast<SC_Session*>(SC_Object_Retain(session)); }
void SC_Session_Release(SC_Session* session) { SC_Object_Release(session); }

// ================================================================================================
// Device requests: channel "/service/device", both flags; verify GET, create POST.

namespace {

// The copy is made first, so the slot keeps its old text when PAL_StrDup fails. The slot must hold
// null or memory from the PAL allocator; null text empties it.
SC_Error_t replaceText(char** slot, const char* text) {
    char* copy = nullptr;
    if (text) {
        copy = PAL_StrDup(text);
        if (!copy) return SC_OUT_OF_MEMORY;
    }
    PAL_Free(*slot);
    *slot = copy;
    return SC_OK;
}

// Serves both verification and creation, told apart by create. The base must stay the first
// member, because the shared request code passes SC_Request pointers that deviceRequest casts
// straight to this type.
typedef struct SC_DeviceRequest {
    SC_Request base;
    SC_Device* device;
    bool create;
    // Set by deviceValidate when a verification gets 404, and read by onVerified to let the
    // creation request go ahead.
    bool notFound;
    char* deviceId;     // "device"/"id" of the reply
    bool deviceUuidSeen;
} SC_DeviceRequest;

SC_DeviceRequest* deviceRequest(void* r) { return static_cast<SC_DeviceRequest*>(r); }

void deviceRequestDestroy(SC_DeviceRequest* r) {
    SC_Device_Release(r->device);
    PAL_Free(r->deviceId);
    SC_Request_ImplDestroy(&r->base);
}

int deviceMethod(SC_Request* r) { return deviceRequest(r)->create ? SC_REQUEST_METHOD_POST : SC_REQUEST_METHOD_GET; }

SC_Error_t deviceChannel(SC_Request*, SC_String** out) { return SC_String_New(out, "/service/device"); }

// Creation sends {"device": {...}} with the full description from SC_Device_ToJson; verification
// sends only {"uuid": ..., "system": ...}. On an error the object is left unclosed, so the
// builder's content is not usable JSON.
SC_Error_t deviceAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_DeviceRequest* r = deviceRequest(base);
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc != SC_OK) return rc;
    if (r->create) {
        rc = SC_JSONBuilder_AddKey(b, "device");
        if (rc == SC_OK) rc = SC_Device_ToJson(r->device, b);
    } else {
        SC_String* uuid = nullptr;
        SC_String* system = nullptr;
        rc = SC_Device_GetUniqueIdentifier(r->device, &uuid);
        if (rc == SC_OK) rc = SC_Device_GetSystemName(r->device, &system);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "uuid", uuid);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "system", system);
        SC_String_Release(uuid);
        SC_String_Release(system);
    }
    return rc == SC_OK ? SC_JSONBuilder_CloseObject(b) : rc;
}

// The text is duplicated into the request, so it can still be read in the completion callback
// after parsing has ended. A repeated "id" replaces the earlier one.
SC_Error_t onDeviceId(void* target, int, const void* value) {
    return replaceText(&deviceRequest(target)->deviceId, static_cast<const char*>(value));
}

// Only "id" has a handler. "uuid" is marked mandatory too, but its value is skipped.
const SC_JSONField kDeviceFields[] = {
    {"id", 0, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, onDeviceId},
    {"uuid", 1, SC_JSON_FIELD_MANDATORY | SC_JSON_FIELD_SKIP, SC_JSON_TYPE_STRING, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// Neither key is mandatory at this level, so a reply that carries only "error" can still be
// parsed. deviceValidate then decides from the status and from whether an id arrived.
const SC_JSONField kDeviceDataFields[] = {
    {"device", 0, 0, SC_JSON_TYPE_OBJECT, kDeviceFields},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

// The request is passed as the binding's target, which is what lets onDeviceId cast its target
// back. The binding isn't kept or freed here, as the flag has it deleted when it is popped.
SC_Error_t deviceParseData(SC_Request* r, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, kDeviceDataFields, SC_JSON_BINDING_DELETE_ON_POP);
}

SC_Error_t deviceValidate(SC_Request* base) {
    SC_DeviceRequest* r = deviceRequest(base);
    int status = base->extStatus;
    // For a verification, 404 is an answer and not a failure. It returns SC_OK with notFound set,
    // so onVerified can move on to creation. A 404 to a creation falls through to
    // SC_UNEXPECTED_STATUS.
    if (!r->create && status == 404) {
        r->notFound = true;
        return SC_OK;
    }
    // Each kind accepts exactly one success status: 200 for a verification, 201 for a creation. A
    // creation answered with 200 is therefore refused.
    if (status == (r->create ? 201 : 200)) {
        // A success must name the device: without an identifier every later session would fail.
        return r->deviceId && r->deviceId[0] ? SC_OK : SC_PARSE_ERROR;
    }
    return SC_UNEXPECTED_STATUS;
}

const SC_Request_vmt kDeviceRequestVmt = {
    {SC_DESTROY_ENTRY(deviceRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, deviceMethod, deviceChannel, deviceAppendData,
    deviceParseData, deviceValidate,
};
SC_TypeInfo kDeviceVerifyTypeInfo = {"SC_DeviceVerifyRequest", nullptr, nullptr};
SC_TypeInfo kDeviceCreateTypeInfo = {"SC_DeviceCreateRequest", nullptr, nullptr};

// Shared constructor for both kinds. They use one function table and differ in the create flag and
// the type info. The request retains the device, so the device lives at least as long as the
// request.
SC_Error_t newDeviceRequest(SC_Request** out, SC_Device* device, SC_RequestCallback_t callback, void* context, bool create) {
    if (!out || !device) return SC_INVALID_ARGUMENT;
    SC_DeviceRequest* r = static_cast<SC_DeviceRequest*>(SC_Object_Alloc(sizeof(SC_DeviceRequest)));
    if (!r) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(r);
    SC_Object_SetType(r, &kDeviceRequestVmt.object, create ? &kDeviceCreateTypeInfo : &kDeviceVerifyTypeInfo);
    // The controller queues these while the session is still SC_SESSION_AUTHENTICATING, hence the
    // BEFORE_AUTH flag.
    SC_Request_Initialize(&r->base, callback, context, SC_REQUEST_FLAG_HAS_DATA | SC_REQUEST_FLAG_BEFORE_AUTH);
    r->device = SC_Device_Retain(device);
    r->create = create;
    SC_Object_CreationHook(r);
    *out = &r->base;
    return SC_OK;
}

} // namespace

SC_Error_t SC_DeviceVerifyRequest_New(SC_Request** out, SC_Device* device, SC_RequestCallback_t callback, void* context) {
    return newDeviceRequest(out, device, callback, context, false);
}

SC_Error_t SC_DeviceCreateRequest_New(SC_Request** out, SC_Device* device, SC_RequestCallback_t callback, void* context) {
    return newDeviceRequest(out, device, callback, context, true);
}

// The cast is unchecked, so the request must come from one of the two constructors above. The
// answer means something only after the reply has been validated.
SC_Bool SC_DeviceVerifyRequest_DeviceNotFound(SC_Request* request) { return deviceRequest(request)->notFound ? 1 : 0; }

// The text belongs to the request and goes away with it. It is null until an "id" has been read
// from a reply.
const char* SC_DeviceRequest_GetDeviceId(SC_Request* request) { return deviceRequest(request)->deviceId; }

// ================================================================================================
// Session request: POST "/service/games/<game id>/session", both flags.

namespace {

typedef struct SC_SessionRequest {
    SC_Request base;
    SC_Session* session;
    bool userRead; // the reply's "user" was read into the session user
} SC_SessionRequest;

SC_SessionRequest* sessionRequest(void* r) { return static_cast<SC_SessionRequest*>(r); }

void sessionRequestDestroy(SC_SessionRequest* r) {
    SC_Session_Release(r->session);
    SC_Request_ImplDestroy(&r->base);
}

// The game identifier is read at the time of this call, so a game set with SC_Session_SetGame
// after the request was created still changes the path.
SC_Error_t sessionChannel(SC_Request* base, SC_String** out) {
    return SC_RequestKit_GameChannel(out, SC_Session_GetGameIdentifier(sessionRequest(base)->session), "/session");
}

SC_Error_t sessionAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_Session* session = sessionRequest(base)->session;
    // The session request is queued together with the device requests, before the identifier may
    // be known. Reading it here, not at creation, picks up the value deviceRegistered has stored
    // by then.
    SC_String* deviceId = SC_Device_GetIdentifier(SC_Session_GetDevice(session));
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "user");
    if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
    // Without an identifier the body can't be built, so the request fails with SC_INVALID_STATE
    // instead of sending an empty device_id.
    if (rc == SC_OK) rc = deviceId ? SC_JSONBuilder_AddScString(b, "device_id", deviceId) : SC_INVALID_STATE;
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// The reply's user is read into the session user in place, with the user table.
SC_Error_t readSessionUser(void* target, int, SC_JSONParser* parser) {
    SC_SessionRequest* r = sessionRequest(target);
    // Needed because the session user may still hold an identifier from an earlier sign-in.
    // Without this flag, sessionValidate would take that old identifier for proof that this reply
    // contained a user.
    r->userRead = true;
    return SC_User_StartParsing(SC_Session_GetUser(r->session), parser);
}

const SC_JSONField kSessionDataFields[] = {
    {"user", 0, 0, SC_JSON_TYPE_CUSTOM, readSessionUser},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

SC_Error_t sessionParseData(SC_Request* r, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, kSessionDataFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// Accepts both 200 and 201, unlike the device requests. The parse error leaves the session state
// as it is; onSession sets SC_SESSION_FAILED when it receives an error.
SC_Error_t sessionValidate(SC_Request* base) {
    SC_SessionRequest* r = sessionRequest(base);
    if (base->extStatus == 200 || base->extStatus == 201) {
        // A session without its user is no session.
        if (!r->userRead || !SC_User_GetIdentifier(SC_Session_GetUser(r->session))) return SC_PARSE_ERROR;
        SC_Session_SetState(r->session, SC_SESSION_AUTHENTICATED);
        return SC_OK;
    }
    SC_Session_SetState(r->session, SC_SESSION_FAILED);
    return SC_UNEXPECTED_STATUS;
}

const SC_Request_vmt kSessionRequestVmt = {
    {SC_DESTROY_ENTRY(sessionRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodPost, sessionChannel, sessionAppendData,
    sessionParseData, sessionValidate,
};
SC_TypeInfo kSessionRequestTypeInfo = {"SC_SessionRequest", nullptr, nullptr};

} // namespace

SC_Error_t SC_SessionRequest_New(SC_Request** out, SC_Session* session, SC_RequestCallback_t callback, void* context) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    SC_SessionRequest* r = static_cast<SC_SessionRequest*>(SC_Object_Alloc(sizeof(SC_SessionRequest)));
    if (!r) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(r);
    SC_Object_SetType(r, &kSessionRequestVmt.object, &kSessionRequestTypeInfo);
    SC_Request_Initialize(&r->base, callback, context, SC_REQUEST_FLAG_HAS_DATA | SC_REQUEST_FLAG_BEFORE_AUTH);
    // The reply is parsed into this session's user, so the request keeps the session alive until
    // it is destroyed itself.
    r->session = SC_Session_Retain(session);
    SC_Object_CreationHook(r);
    *out = &r->base;
    return SC_OK;
}

// ================================================================================================
// Session controller

static void SC_SessionController_Destroy(SC_SessionController* controller) {
    // Pending requests carry the bare controller pointer as their callback context, so they are
    // dropped before the memory goes. Reset also reads and may write the session, which must
    // therefore still exist at this point.
    SC_SessionController_Reset(controller);
    SC_Object_ImplDestroy(controller);
}
SC_DEFINE_TYPE(SessionController, SC_SessionController_Destroy, SC_Object_ImplDescribePrivate);

namespace {

// Cancels the request on the server if it hasn't completed, then gives up the controller's
// reference. The slot is taken by reference and set to null, so a second drop does nothing.
void dropRequest(SC_Session* session, SC_Request*& request) {
    if (!request) return;
    if (SC_Request_GetRequestState(request) != SC_REQUEST_STATE_COMPLETED)
        SC_Server_CancelRequest(SC_Session_GetServer(session), request);
    SC_Request_Release(request);
    request = nullptr;
}

// The step returns to IDLE before the callback runs, so code called from it already finds the
// controller idle. Callers do nothing with the controller after report, and new code should keep
// it that way, since the callback is free to start over.
void report(SC_SessionController* c, SC_Error_t status) {
    c->step = SC_SESSION_STEP_IDLE;
    if (c->callback) c->callback(c->callbackContext, status);
}

// The creation and session requests may still be queued behind the step that failed, so they are
// dropped before the failure is reported. verifyRequest is left for SC_SessionController_Reset.
void failAuthentication(SC_SessionController* c, SC_Error_t status) {
    SC_Session_SetState(c->session, SC_SESSION_FAILED);
    dropRequest(c->session, c->createRequest);
    dropRequest(c->session, c->sessionRequest);
    report(c, status);
}

// The device is known to the service under this identifier.
SC_Error_t deviceRegistered(SC_SessionController* c, const char* deviceId) {
    SC_Device* device = SC_Session_GetDevice(c->session);
    SC_Error_t rc = SC_Device_SetIdentifier(device, deviceId);
    if (rc == SC_OK) rc = SC_User_SetDeviceId(SC_Session_GetUser(c->session), deviceId);
    // The device counts as registered only once both the device and the user hold the identifier.
    // If either store fails, the state stays as it was and the next
    // SC_SessionController_AuthenticateSession verifies again.
    if (rc == SC_OK) SC_Device_SetState(device, SC_DEVICE_REGISTERED);
    return rc;
}

void onVerified(void* context, SC_Error_t status) {
    SC_SessionController* c = static_cast<SC_SessionController*>(context);
    SC_Request* request = c->verifyRequest;
    // The creation request is already queued behind this one, so an unknown device needs nothing
    // more than the step change.
    if (status == SC_OK && SC_DeviceVerifyRequest_DeviceNotFound(request)) {
        c->step = SC_SESSION_STEP_CREATE_DEVICE;
        return;
    }
    if (status == SC_OK) status = deviceRegistered(c, SC_DeviceRequest_GetDeviceId(request));
    if (status != SC_OK) return failAuthentication(c, status);
    // The device exists, so the queued creation request must not run; it would register the device
    // a second time.
    dropRequest(c->session, c->createRequest);
    c->step = SC_SESSION_STEP_CREATE_SESSION;
}

// Runs only when verification left the creation request in place. Success stores the new
// identifier, which the session request queued behind it needs for its body.
void onCreated(void* context, SC_Error_t status) {
    SC_SessionController* c = static_cast<SC_SessionController*>(context);
    if (status == SC_OK) status = deviceRegistered(c, SC_DeviceRequest_GetDeviceId(c->createRequest));
    if (status != SC_OK) return failAuthentication(c, status);
    c->step = SC_SESSION_STEP_CREATE_SESSION;
}

void onSession(void* context, SC_Error_t status) {
    SC_SessionController* c = static_cast<SC_SessionController*>(context);
    // The stakes depend on the balance of the user just read from the reply, so they are built
    // here and not earlier. If that fails, the session goes to SC_SESSION_FAILED even though
    // sessionValidate had already marked it authenticated.
    if (status == SC_OK) status = SC_Session_BuildStakes(c->session);
    if (status == SC_OK) {
        SC_Session_SetState(c->session, SC_SESSION_AUTHENTICATED);
    } else {
        SC_Session_SetState(c->session, SC_SESSION_FAILED);
    }
    report(c, status);
}

} // namespace

SC_Error_t SC_SessionController_New(SC_SessionController** out, SC_RequestCallback_t callback, void* context,
                                    SC_Session* session) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    SC_SessionController* c = static_cast<SC_SessionController*>(SC_Object_Alloc(sizeof(SC_SessionController)));
    if (!c) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(c);
    SC_OBJECT_SET_TYPE(c, SessionController);
    // The session isn't retained, and the destructor still uses it through Reset, so it must
    // outlive the controller.
    c->session = session;
    c->callback = callback;
    c->callbackContext = context;
    SC_Object_CreationHook(c);
    *out = c;
    return SC_OK;
}

// Starts the sign-in and returns once the requests are queued; the outcome arrives later through
// the callback. A run in progress is dropped first. If creating or queueing a request fails, the
// error comes back as the return value.
SC_Error_t SC_SessionController_AuthenticateSession(SC_SessionController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    int before = SC_Session_GetState(c->session);
    SC_SessionController_Reset(c);
    SC_Session_SetState(c->session, SC_SESSION_AUTHENTICATING);
    SC_Device* device = SC_Session_GetDevice(c->session);
    SC_Error_t rc = SC_OK;
    SC_Request* requests[3];
    unsigned int count = 0;
    // A registered device needs only the session request, so count ends at 1. Otherwise
    // verification, creation and session are queued in that order and count ends at 3.
    if (SC_Device_GetState(device) != SC_DEVICE_NOT_REGISTERED) {
        c->step = SC_SESSION_STEP_CREATE_SESSION;
    } else {
        c->step = SC_SESSION_STEP_VERIFY_DEVICE;
        rc = SC_DeviceVerifyRequest_New(&c->verifyRequest, device, onVerified, c);
        // Creation is queued before it is known to be needed. onVerified drops it when the device
        // turns out to exist.
        if (rc == SC_OK) rc = SC_DeviceCreateRequest_New(&c->createRequest, device, onCreated, c);
        if (rc == SC_OK) {
            requests[count++] = c->verifyRequest;
            requests[count++] = c->createRequest;
        }
    }
    if (rc == SC_OK) rc = SC_SessionRequest_New(&c->sessionRequest, c->session, onSession, c);
    if (rc == SC_OK) {
        requests[count++] = c->sessionRequest;
        // The whole chain goes in with one call, so the session request isn't queued without the
        // device steps it depends on.
        rc = SC_Server_AtomicAddRequests(SC_Session_GetServer(c->session), count, requests);
    }
    // Reset alone would turn SC_SESSION_AUTHENTICATING into NOT_AUTHENTICATED. Writing back the
    // state saved on entry means that, for example, a session that was FAILED before the call is
    // FAILED again after it.
    if (rc != SC_OK) {
        SC_SessionController_Reset(c);
        SC_Session_SetState(c->session, before);
    }
    return rc;
}

void SC_SessionController_Reset(SC_SessionController* c) {
    if (!c) return;
    c->step = SC_SESSION_STEP_IDLE;
    dropRequest(c->session, c->verifyRequest);
    dropRequest(c->session, c->createRequest);
    dropRequest(c->session, c->sessionRequest);
    // Only an unfinished sign-in is undone. A session that is already AUTHENTICATED or FAILED
    // keeps its state.
    if (SC_Session_GetState(c->session) == SC_SESSION_AUTHENTICATING) SC_Session_SetState(c->session, SC_SESSION_NOT_AUTHENTICATED);
}

SC_SessionController* SC_SessionController_Retain(SC_SessionController* c) {
    return static_cast<SC_SessionController*>(SC_Object_Retain(c));
}
void SC_SessionController_Release(SC_SessionController* c) { SC_Object_Release(c); }
