// User controller and the user request family: get, detail, update, context get and update,
// buddies, buddy add and buddy remove.
#include <cstring>

#include "sc_client.h"
#include "sc_session.h"
#include "sc_user_controller.h"
#include "sc_request_kit.h"

// Turns calls on a user controller into service requests about one user and puts the replies back
// into user objects. A public call picks the addressed user, builds a request of one kind with its
// own references, and hands it over through start. The request then supplies its method, channel,
// JSON body, reply reader and status check through a method table. When it ends, onUserCompleted
// settles what user and controller keep and passes the status on. Profile and context are captured
// at the call, because the user may change before the message is written.
static const char kSource[] = "sc_user_controller.c";

namespace {

// The values index kKinds, so the order here and the order of the rows there must stay the same.
enum Kind { kGet, kDetail, kUpdate, kContextGet, kContextUpdate, kBuddies, kBuddyAdd, kBuddyRemove };

// What sets one kind's message apart: whether the channel goes through the game, the HTTP method,
// the one status that counts as success, and the end of the channel.
struct KindInfo {
    bool game;
    int method;
    int expected;
    const char* suffix;
};
// One row per Kind, in the enum's order. kBuddyRemove is row 7: DELETE, 200 expected, and a suffix
// ending in a slash because userChannel puts the buddy's identifier right after it.
const KindInfo kKinds[] = {
    {true, SC_REQUEST_METHOD_GET, 200, ""},           {true, SC_REQUEST_METHOD_GET, 200, "/detail"},
    {true, SC_REQUEST_METHOD_PUT, 201, ""},           {true, SC_REQUEST_METHOD_GET, 200, "/context"},
    {true, SC_REQUEST_METHOD_POST, 201, "/context"},  {false, SC_REQUEST_METHOD_GET, 200, "/buddies"},
    {false, SC_REQUEST_METHOD_POST, 201, "/buddies"}, {false, SC_REQUEST_METHOD_DELETE, 200, "/buddies/"},
};

// Carries what one request needs from the call to its completion. The object pointers are
// references the request owns and userRequestDestroy gives back, so the controller may be given
// another user while the request runs. The base must stay the first member, since userRequest
// casts base pointers straight to this type.
typedef struct SC_UserRequest {
    SC_Request base;
    int kind;
    SC_Session* session;
    SC_User* user;        // addressed
    SC_User* reference;   // get and detail
    SC_User* buddy;       // buddy add and remove
    SC_User* replyTarget; // where a "user" reply goes
    // Context update: what was sent. Context kinds: what came back.
    SC_Context* captured;
    // Sent as the body's version, and kept so that a failed upload can put it back beside
    // captured.
    int32_t capturedVersion;
    // Filled by readContext, and still null when the reply had no context; adoptReplyContext goes
    // by that.
    SC_Context* replyContext;
    int32_t replyVersion;
    // Update: the profile as it was when the update was asked for.
    SC_String* login;
    SC_String* email;
    SC_String* nationality;
    int32_t gender;
    int32_t imageSource;
    uint8_t* imageData; // own copy
    int32_t imageLength;
    SC_String* imageMime;
    // Unless it is set, writeBackProfile leaves the user's image alone.
    uint8_t imageSendFlag;
    // Indexed by network; a slot is filled only for credentials that did not come from the server.
    SC_SocialCredentials* credentials[SC_SOCIAL_NETWORK_COUNT];
    // The integer from the error's "details" member, copied to the controller when the service
    // refuses the profile.
    int32_t validationBits;
} SC_UserRequest;

// Works for the base pointer from the method table and for the void pointer from the JSON reader,
// because both point at the start of the same object.
SC_UserRequest* userRequest(void* r) { return static_cast<SC_UserRequest*>(r); }

// Also runs for a partly filled request, as when captureProfile fails after some fields were
// taken. The base goes last, after the members that belong to this type.
void userRequestDestroy(SC_UserRequest* r) {
    SC_Session_Release(r->session);
    SC_User_Release(r->user);
    SC_User_Release(r->reference);
    SC_User_Release(r->buddy);
    SC_User_Release(r->replyTarget);
    SC_Context_Release(r->captured);
    SC_Context_Release(r->replyContext);
    SC_String_Release(r->login);
    SC_String_Release(r->email);
    SC_String_Release(r->nationality);
    PAL_Free(r->imageData);
    SC_String_Release(r->imageMime);
    for (SC_SocialCredentials* c : r->credentials) SC_SocialCredentials_Release(c);
    SC_Request_ImplDestroy(&r->base);
}

int userMethod(SC_Request* r) { return kKinds[userRequest(r)->kind].method; }

// Identifiers go into the channel: they must be there and must not reach another path.
SC_Error_t checkIdentifier(SC_String* id, bool sessionUser) {
    // A missing identifier of the session's own player means that nobody has signed in yet; for
    // another user it is reported as a wrong state.
    if (!id) return sessionUser ? SC_NOT_AUTHENTICATED : SC_INVALID_STATE;
    const char* text = SC_String_GetData(id);
    // Two dots are refused wherever they stand, so "a..b" fails as well as "..". An empty text
    // would leave a gap in the path.
    if (!*text || std::strstr(text, "..")) return SC_INVALID_ARGUMENT;
    // A slash would begin another path part. The cast keeps bytes of 0x80 and up from being
    // negative where char is signed; without it 0xC3, which begins some UTF-8 letters, would
    // compare below 0x20 and be refused.
    for (const char* p = text; *p; ++p)
        if (*p == '/' || static_cast<unsigned char>(*p) < 0x20) return SC_INVALID_ARGUMENT;
    return SC_OK;
}

// Builds the path piece by piece, with rc stopping the chain at the first failure. With game 42
// and user 7, kDetail gives "/service/games/42/users/7/detail"; with buddy 9, kBuddyRemove gives
// "/service/users/7/buddies/9".
SC_Error_t userChannel(SC_Request* base, SC_String** out) {
    SC_UserRequest* r = userRequest(base);
    SC_User* sessionUser = SC_Session_GetUser(r->session);
    SC_Error_t rc = checkIdentifier(SC_User_GetIdentifier(r->user), r->user == sessionUser);
    // Only a removal has the buddy in the path; buddy add sends it in the body and checks it in
    // userAppendData.
    if (rc == SC_OK && r->kind == kBuddyRemove) rc = checkIdentifier(SC_User_GetIdentifier(r->buddy), false);
    if (rc != SC_OK) {
        PAL_LOG_ERROR(kSource, "User request without a usable user identifier: %d", static_cast<int>(rc));
        return rc;
    }
    const KindInfo& info = kKinds[r->kind];
    // Without a game identifier the "/games/" part is left out even for the game kinds, so the
    // user is addressed directly under "/service".
    SC_String* game = info.game ? SC_Session_GetGameIdentifier(r->session) : nullptr;
    SC_StringBuffer* buffer = nullptr;
    rc = SC_StringBuffer_New(&buffer, 128, 64);
    if (rc != SC_OK) return rc;
    rc = SC_StringBuffer_Append(buffer, "/service");
    if (rc == SC_OK && game) rc = SC_StringBuffer_Append(buffer, "/games/");
    if (rc == SC_OK && game) rc = SC_StringBuffer_AppendScString(buffer, game);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, "/users/");
    if (rc == SC_OK) rc = SC_StringBuffer_AppendScString(buffer, SC_User_GetIdentifier(r->user));
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, info.suffix);
    if (rc == SC_OK && r->kind == kBuddyRemove) rc = SC_StringBuffer_AppendScString(buffer, SC_User_GetIdentifier(r->buddy));
    // The string is made from the buffer's characters, so this must come before the delete. The
    // delete is reached after a failed step too.
    if (rc == SC_OK) rc = SC_String_New(out, SC_StringBuffer_CharPtr(buffer));
    SC_StringBuffer_Delete(buffer);
    return rc;
}

// The profile asked for is put back into the user, which a session reply may have rewritten.
SC_Error_t writeBackProfile(SC_UserRequest* r) {
    SC_User* u = r->user;
    SC_Error_t rc = SC_OK;
    // A string that was null at capture is skipped, so the user keeps the one it holds now.
    if (r->login) rc = SC_User_SetLogin(u, SC_String_GetData(r->login));
    if (rc == SC_OK && r->email) rc = SC_User_SetEmail(u, SC_String_GetData(r->email));
    if (rc == SC_OK && r->nationality) rc = SC_User_SetNationality(u, SC_String_GetData(r->nationality));
    if (rc != SC_OK) return rc;
    for (int n = 0; n < SC_SOCIAL_NETWORK_COUNT; ++n)
        if (r->credentials[n]) SC_User_SetSocialCredentials(u, n, r->credentials[n]);
    SC_User_SetGender(u, r->gender);
    if (r->imageSendFlag) {
        // Captured bytes are used for a social image, SC_USER_IMAGE_SOURCE_NONE clears the image,
        // and what remains is set by its source number alone.
        if (r->imageSource == SC_USER_IMAGE_SOURCE_SOCIAL && r->imageData)
            rc = SC_User_SetImageFromData(u, r->imageData, r->imageLength,
                                          r->imageMime ? SC_String_GetData(r->imageMime) : nullptr);
        else if (r->imageSource == SC_USER_IMAGE_SOURCE_NONE)
            SC_User_ResetImage(u);
        else
            rc = SC_User_SetImageFromExternalService(u, r->imageSource);
    }
    return rc;
}

// Kinds without a case of their own, such as kGet, would give an empty object. Each step runs only
// while rc is SC_OK, so the first failure is the one returned and nothing more is written after
// it.
SC_Error_t userAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_UserRequest* r = userRequest(base);
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    switch (r->kind) {
    case kDetail:
        // The reference is the session's player, hence the true: a missing identifier means not
        // signed in.
        if (rc == SC_OK) rc = checkIdentifier(SC_User_GetIdentifier(r->reference), true);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "reference_user_id", SC_User_GetIdentifier(r->reference));
        break;
    case kUpdate:
        // Must come before SC_User_ToJson, which is given the user itself and not the captured
        // fields.
        if (rc == SC_OK) rc = writeBackProfile(r);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "user");
        if (rc == SC_OK) rc = SC_User_ToJson(r->user, b);
        break;
    case kContextUpdate:
        // The version taken together with the context, not the user's present one, which may have
        // moved on since.
        if (rc == SC_OK) rc = SC_JSONBuilder_AddInt(b, "version", r->capturedVersion);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "context");
        if (rc == SC_OK) rc = SC_Context_ToJson(r->captured, b);
        break;
    case kBuddyAdd:
        // For buddy 9 the body is {"buddyhood":{"buddy_id":"9"}}; the player is named by the
        // channel.
        if (rc == SC_OK) rc = checkIdentifier(SC_User_GetIdentifier(r->buddy), false);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "buddyhood");
        if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "buddy_id", SC_User_GetIdentifier(r->buddy));
        if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
        break;
    default:
        break;
    }
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// ---- Reading --------------------------------------------------------------------------------

SC_Error_t readUser(void* target, int, SC_JSONParser* parser) {
    // Not always the addressed user: reading the reply to a buddy add into r->user would overwrite
    // the player with the buddy.
    return SC_User_StartParsing(userRequest(target)->replyTarget, parser);
}

// Serves both numbers of kUpdateErrorFields. The field number in the table tells them apart: 0 for
// the code, 1 for the details.
SC_Error_t onUpdateErrorValue(void* target, int field, const void* value) {
    SC_UserRequest* r = userRequest(target);
    int32_t v = *static_cast<const int32_t*>(value);
    if (field == 0) r->base.errorCode = v;
    else r->validationBits = v;
    return SC_OK;
}
// "message" and "args" are listed only to be passed over. "code" must be there because
// userValidate decides by it, while "details" may be missing.
const SC_JSONField kUpdateErrorFields[] = {
    {"message", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"args", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"code", 0, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onUpdateErrorValue},
    {"details", 1, 0, SC_JSON_TYPE_INTEGER, onUpdateErrorValue},
    {nullptr, 0, 0, 0, nullptr},
};
// Stands in for SC_Request_ParseErrorObject in updates, so that the details reach validationBits
// along with the code.
SC_Error_t readUpdateError(void* target, int, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, target, parser, kUpdateErrorFields, SC_JSON_BINDING_DELETE_ON_POP);
}

SC_Error_t onVersion(void* target, int, const void* value) {
    userRequest(target)->replyVersion = *static_cast<const int32_t*>(value);
    return SC_OK;
}
// Reads into a context of the request's own. The user gets it only when userValidate adopts it, so
// a reply that breaks off halfway does not touch the user's context.
SC_Error_t readContext(void* target, int, SC_JSONParser* parser) {
    SC_UserRequest* r = userRequest(target);
    // A second "context" member in one reply replaces the first instead of leaking it.
    SC_Context_Release(r->replyContext);
    r->replyContext = nullptr;
    if (SC_Context_New(&r->replyContext) != SC_OK) {
        r->replyContext = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Context_FromJson(r->replyContext, parser);
}

// Shared by get, detail, buddies, buddy add and buddy remove. Neither member is mandatory, so a
// reply with just one of them can be read.
const SC_JSONField kUserDataFields[] = {
    {"user", 0, 0, SC_JSON_TYPE_CUSTOM, readUser},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};
const SC_JSONField kUpdateDataFields[] = {
    {"user", 0, 0, SC_JSON_TYPE_CUSTOM, readUser},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, readUpdateError},
    {nullptr, 0, 0, 0, nullptr},
};
// The context is optional here: a reply with a version and no context is accepted, and
// adoptReplyContext then makes an empty one.
const SC_JSONField kContextGetFields[] = {
    {"version", 0, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onVersion},
    {"context", 1, 0, SC_JSON_TYPE_CUSTOM, readContext},
    {"error", 2, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};
// Both members are mandatory, since a conflict reply is read by this table too and the service's
// context is needed then. The error is skipped because userValidate decides an upload by the
// status alone.
const SC_JSONField kContextUpdateFields[] = {
    {"version", 0, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onVersion},
    {"context", 1, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_CUSTOM, readContext},
    {"error", 2, SC_JSON_FIELD_SKIP, 0, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// Picks the reply table by kind. The callbacks get r itself as their target, which is why they can
// call userRequest on it.
SC_Error_t userParseData(SC_Request* base, SC_JSONParser* parser) {
    SC_UserRequest* r = userRequest(base);
    const SC_JSONField* table = r->kind == kUpdate ? kUpdateDataFields
                                : r->kind == kContextGet ? kContextGetFields
                                : r->kind == kContextUpdate ? kContextUpdateFields
                                                            : kUserDataFields;
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, table, SC_JSON_BINDING_DELETE_ON_POP);
}

void adoptReplyContext(SC_UserRequest* r) {
    // Version and context are taken over together; a version left behind would go out with the
    // next upload beside a context it does not belong to.
    SC_User_SetContextVersion(r->user, r->replyVersion);
    if (r->replyContext) {
        SC_User_SetContext(r->user, r->replyContext);
    } else {
        // A reply without a context is an empty one: the game puts its entries into it.
        SC_Context* empty = nullptr;
        if (SC_Context_New(&empty) == SC_OK) SC_User_SetContext(r->user, empty);
        SC_Context_Release(empty);
    }
}

SC_Error_t userValidate(SC_Request* base) {
    SC_UserRequest* r = userRequest(base);
    // Only the exact status counts: an update answered with 200 instead of 201 ends as
    // SC_UNEXPECTED_STATUS, unless its error code is 31.
    if (base->extStatus == kKinds[r->kind].expected) {
        if (r->kind == kContextGet || r->kind == kContextUpdate) adoptReplyContext(r);
        return SC_OK;
    }
    // The code was stored by readUpdateError. onUserCompleted goes by this result when it passes
    // validationBits to the controller.
    if (r->kind == kUpdate && base->errorCode == 31) return SC_USER_VALIDATION_FAILED;
    // Status 409 is a conflict. What was sent becomes the outdated context and the service's own
    // the current one, with its version, so the game can compare the two and upload again.
    if (r->kind == kContextUpdate && base->extStatus == 409) {
        SC_User_SetOutdatedContext(r->user, r->captured);
        adoptReplyContext(r);
        return SC_CONTEXT_CONFLICT;
    }
    return SC_UNEXPECTED_STATUS;
}

// Serializing and the start of parsing are the base's shared routines; the entries after them
// supply what is particular to user requests.
const SC_Request_vmt kUserRequestVmt = {
    {SC_DESTROY_ENTRY(userRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, userMethod, userChannel, userAppendData,
    userParseData, userValidate,
};
SC_TypeInfo kUserRequestTypeInfo = {"SC_UserRequest", nullptr, nullptr};

// Declared ahead because newUserRequest hands it to the request before it is defined.
void onUserCompleted(void* context, SC_Error_t status);

// Returns a request whose one reference the caller passes to start or releases itself. The user is
// retained twice, since replyTarget is released separately and may be exchanged for another user.
SC_UserRequest* newUserRequest(SC_UserController* c, int kind, SC_User* user) {
    // kDetail is absent because it has a body only when there is a reference user; startGet adds
    // the flag then.
    unsigned int flags = (kind == kUpdate || kind == kContextUpdate || kind == kBuddyAdd) ? SC_REQUEST_FLAG_HAS_DATA : 0;
    auto* r = static_cast<SC_UserRequest*>(
        SC_RequestKit_NewRequest(sizeof(SC_UserRequest), &kUserRequestVmt, &kUserRequestTypeInfo, onUserCompleted, c, flags));
    if (!r) return nullptr;
    r->kind = kind;
    r->session = SC_Session_Retain(c->base.session);
    r->user = SC_User_Retain(user);
    r->replyTarget = SC_User_Retain(user);
    SC_Object_CreationHook(r);
    return r;
}

// Takes the profile as it stands at the call, for writeBackProfile to restore later. A failure
// leaves the request partly filled, and the caller must release it.
SC_Error_t captureProfile(SC_UserRequest* r) {
    SC_User* u = r->user;
    r->login = SC_String_Retain(u->login);
    r->email = SC_String_Retain(u->email);
    r->nationality = SC_String_Retain(u->nationality);
    r->gender = u->gender;
    r->imageSource = u->imageSource;
    r->imageSendFlag = u->imageSendFlag;
    r->imageMime = SC_String_Retain(u->imageMime);
    // Without bytes nothing is allocated, so PAL_Alloc is not asked for a size of 0.
    if (u->imageData && u->imageDataLength > 0) {
        // A copy of its own: the user's buffer may be replaced before the message is written.
        r->imageData = static_cast<uint8_t*>(PAL_Alloc(static_cast<size_t>(u->imageDataLength)));
        if (!r->imageData) return SC_OUT_OF_MEMORY;
        std::memcpy(r->imageData, u->imageData, static_cast<size_t>(u->imageDataLength));
        r->imageLength = u->imageDataLength;
    }
    for (int n = 0; n < SC_SOCIAL_NETWORK_COUNT; ++n) {
        SC_SocialCredentials* c = u->socialCredentials[n];
        // Only credentials set on this side are restored later; for those the server delivered,
        // the user keeps whatever it holds by then.
        if (c && !SC_SocialCredentials_IsFromServer(c)) r->credentials[n] = SC_SocialCredentials_Retain(c);
    }
    return SC_OK;
}

// Uses up the caller's reference whether or not the start succeeds, so r must not be touched
// afterwards. onUserCompleted finds the request again through the controller.
SC_Error_t start(SC_UserController* c, SC_UserRequest* r) {
    SC_Error_t rc = SC_RequestController_StartRequest(&c->base, &r->base);
    SC_Request_Release(&r->base);
    return rc;
}

// Changes user and controller first and calls SC_RequestKit_Complete last, so the changes are in
// place when the status is passed on.
void onUserCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_UserController*>(context);
    SC_UserRequest* r = userRequest(c->base.request);
    if (r) {
        if (r->kind == kUpdate && status == SC_USER_VALIDATION_FAILED) c->validationErrors = r->validationBits;
        // A password goes out once.
        if (r->kind == kUpdate && status == SC_OK) SC_User_SetPassword(r->user, nullptr);
        // A failed upload gives the user back the context it had, unless the service answered
        // with its own.
        if (r->kind == kContextUpdate && status != SC_OK && status != SC_CONTEXT_CONFLICT && !r->user->context) {
            // Reached only if the user has no context, so one the game set while the upload ran is
            // not overwritten. The version goes back with the context it belongs to.
            SC_User_SetContext(r->user, r->captured);
            SC_User_SetContextVersion(r->user, r->capturedVersion);
        }
    }
    SC_RequestKit_Complete(&c->base, status);
}

SC_User* sessionUser(SC_UserController* c) { return SC_Session_GetUser(c->base.session); }

// Shared by get and detail. Asking about the player needs no reference; for somebody else the
// player is the reference that the detail body names.
SC_Error_t startGet(SC_UserController* c, int kind) {
    SC_User* user = SC_UserController_GetUser(c);
    SC_User* me = sessionUser(c);
    if (!user || !me) return SC_OUT_OF_MEMORY;
    SC_UserRequest* r = newUserRequest(c, kind, user);
    if (!r) return SC_OUT_OF_MEMORY;
    // Compared with SC_User_Equals and not by pointer, as a separate object may stand for the same
    // player.
    if (!SC_User_Equals(me, user)) {
        r->reference = SC_User_Retain(me);
        if (kind == kDetail) r->base.flags |= SC_REQUEST_FLAG_HAS_DATA;
    }
    return start(c, r);
}

} // namespace

static void SC_UserController_Destroy(SC_UserController* self) {
    SC_User_Release(self->user);
    self->user = nullptr;
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_UserController_Describe(SC_UserController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(UserController, SC_UserController_Destroy, SC_UserController_Describe);

SC_Error_t SC_UserController_New(SC_UserController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                 void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_UserController*>(SC_Object_Alloc(sizeof(SC_UserController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, UserController);
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    // The caller's pointer is written only on success and keeps its old value after a failure.
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_UserController* SC_UserController_Retain(SC_UserController* c) {
    return static_cast<SC_UserController*>(SC_Object_Retain(c));
}
void SC_UserController_Release(SC_UserController* c) { SC_Object_Release(c); }

SC_Error_t SC_UserController_SetUser(SC_UserController* c, SC_User* user) {
    if (!c) return SC_INVALID_ARGUMENT;
    // Retained before the old one is released, so setting the same user again cannot free it in
    // between. With a null user the controller falls back on the session's player.
    SC_User_Retain(user);
    SC_User_Release(c->user);
    c->user = user;
    return SC_OK;
}

SC_User* SC_UserController_GetUser(SC_UserController* c) {
    SC_PARAM_CHECK(c != NULL);
    // Borrowed: no reference is added, so a caller that keeps the user must retain it.
    return c->user ? c->user : sessionUser(c);
}

// Meaningful after an update has ended with SC_USER_VALIDATION_FAILED, which is when
// onUserCompleted stores the value.
SC_UserValidationError SC_UserController_GetValidationErrors(SC_UserController* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->validationErrors;
}

SC_Error_t SC_UserController_Cancel(SC_UserController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_RequestController_ReleaseRequest(&c->base);
    return SC_OK;
}

SC_Error_t SC_UserController_RequestUser(SC_UserController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    return startGet(c, kGet);
}

// The user made here stays the controller's user after the request, so later calls address it too.
SC_Error_t SC_UserController_RequestUserWithIdentifier(SC_UserController* c, const char* identifier) {
    if (!c || !identifier) return SC_INVALID_ARGUMENT;
    SC_User* user = nullptr;
    SC_Error_t rc = SC_User_New(&user);
    if (rc == SC_OK) rc = SC_User_SetIdentifier(user, identifier);
    // Checked before the user is set, so a bad identifier leaves the controller's present user in
    // place.
    if (rc == SC_OK) rc = checkIdentifier(SC_User_GetIdentifier(user), false);
    if (rc != SC_OK) {
        SC_User_Release(user);
        return rc;
    }
    SC_UserController_SetUser(c, user);
    SC_User_Release(user);
    return startGet(c, kGet);
}

SC_Error_t SC_UserController_RequestUserDetail(SC_UserController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    return startGet(c, kDetail);
}

SC_Error_t SC_UserController_UpdateUser(SC_UserController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_User* user = SC_UserController_GetUser(c);
    if (!user) return SC_OUT_OF_MEMORY;
    SC_UserRequest* r = newUserRequest(c, kUpdate, user);
    if (!r) return SC_OUT_OF_MEMORY;
    SC_Error_t rc = captureProfile(r);
    if (rc != SC_OK) {
        // The request was not started, so this is its last reference; releasing it also frees the
        // part of the profile already captured.
        SC_Request_Release(&r->base);
        return rc;
    }
    return start(c, r);
}

SC_Error_t SC_UserController_RequestUserContext(SC_UserController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_User* user = SC_UserController_GetUser(c);
    if (!user) return SC_OUT_OF_MEMORY;
    SC_UserRequest* r = newUserRequest(c, kContextGet, user);
    if (!r) return SC_OUT_OF_MEMORY;
    // Done only once the request exists, so running out of memory there leaves the old context in
    // place.
    SC_User_ResetContext(user);
    return start(c, r);
}

// The context moves from the user into the request for the length of the upload. A reply brings
// the user one again through userValidate, a failure through onUserCompleted.
SC_Error_t SC_UserController_UpdateUserContext(SC_UserController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_User* user = SC_UserController_GetUser(c);
    if (!user) return SC_OUT_OF_MEMORY;
    if (!SC_User_GetContext(user)) return SC_INVALID_STATE; // nothing to send
    SC_UserRequest* r = newUserRequest(c, kContextUpdate, user);
    if (!r) return SC_OUT_OF_MEMORY;
    // Context and version must be taken before the reset below, which would otherwise lose them.
    r->captured = SC_Context_Retain(SC_User_GetContext(user));
    r->capturedVersion = SC_User_GetContextVersion(user);
    SC_User_ResetContext(user);
    return start(c, r);
}

// No separate list is kept: the reply's "user" member is read into the addressed user, and the
// buddies are to be looked for there.
SC_Error_t SC_UserController_RequestBuddies(SC_UserController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_User* user = SC_UserController_GetUser(c);
    if (!user) return SC_OUT_OF_MEMORY;
    SC_UserRequest* r = newUserRequest(c, kBuddies, user);
    if (!r) return SC_OUT_OF_MEMORY;
    return start(c, r);
}

// Here the player is the addressed user and the controller's user is the buddy, while the other
// calls address the controller's user.
static SC_Error_t startBuddyChange(SC_UserController* c, int kind) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_User* me = sessionUser(c);
    if (!me) return SC_OUT_OF_MEMORY;
    // Without a user of its own the controller would name the player as their own buddy.
    if (!c->user || c->user == me || SC_User_Equals(me, c->user)) return SC_INVALID_ARGUMENT;
    SC_UserRequest* r = newUserRequest(c, kind, me);
    if (!r) return SC_OUT_OF_MEMORY;
    r->buddy = SC_User_Retain(c->user);
    if (kind == kBuddyAdd) {
        // The reply to an add is read into the buddy. A removal keeps the player as its target.
        SC_User_Release(r->replyTarget);
        r->replyTarget = SC_User_Retain(c->user);
    }
    return start(c, r);
}

SC_Error_t SC_UserController_AddAsBuddy(SC_UserController* c) { return startBuddyChange(c, kBuddyAdd); }
SC_Error_t SC_UserController_RemoveAsBuddy(SC_UserController* c) { return startBuddyChange(c, kBuddyRemove); }

SC_Error_t SC_Client_CreateUserController(SC_Client* client, SC_UserController** out,
                                          SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_UserController_New(out, SC_Client_GetSession(client), callback, cookie);
}
