// The message controller: message factories and the message request (POST
// "/service/games/<game>/users/<user>/message").
#include "sc_achievement.h"
#include "sc_challenge.h"
#include "sc_client.h"
#include "sc_game.h"
#include "sc_message.h"
#include "sc_score.h"
#include "sc_session.h"
#include "sc_request_kit.h"

namespace {

// Creates messages for the different kinds of target and posts them to the service. A factory
// returns a message with its target and type set, the caller adds receivers and text, and
// SubmitMessage wraps the result in a request that holds references to the message, the session
// and the game identifier. The request's table supplies the channel, the JSON body and the reading
// of the answer, and completion is passed back to the controller. The message is shared with the
// request, not copied, so its content counts as it stands when the body is built.
typedef struct SC_MessageRequest {
    SC_Request base;
    SC_String* game;
    SC_Message* message;
    SC_Session* session; // the session user's identifier is read when the channel is built
} SC_MessageRequest;

// The cast works because base is the first member, so a pointer to the SC_Request is also a
// pointer to the whole request. Keep base first.
SC_MessageRequest* messageRequest(void* r) { return static_cast<SC_MessageRequest*>(r); }

// Gives back the three references taken in SubmitMessage. The base goes last, after the fields of
// this type have been read.
void messageRequestDestroy(SC_MessageRequest* r) {
    SC_String_Release(r->game);
    SC_Message_Release(r->message);
    SC_Session_Release(r->session);
    SC_Request_ImplDestroy(&r->base);
}

// Builds the path from the session's game and current user: game "g1" and user "u7" give
// "/service/games/g1/users/u7/message". A session without a user identifier ends in
// SC_NOT_AUTHENTICATED, a request without a game in SC_INVALID_STATE, both before a buffer exists.
SC_Error_t messageChannel(SC_Request* base, SC_String** out) {
    SC_MessageRequest* r = messageRequest(base);
    const char* me = SC_Session_GetUserIdentifier(r->session);
    if (!me) return SC_NOT_AUTHENTICATED;
    if (!r->game) return SC_INVALID_STATE;
    SC_StringBuffer* buffer = nullptr;
    SC_Error_t rc = SC_StringBuffer_New(&buffer, 120, 50);
    if (rc != SC_OK) return rc;
    rc = SC_StringBuffer_Append(buffer, "/service/games/");
    if (rc == SC_OK) rc = SC_StringBuffer_AppendScString(buffer, r->game);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, "/users/");
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, me);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, "/message");
    // The result is created only when all parts were appended; a cut path never reaches out. The
    // buffer is deleted on success and failure alike.
    if (rc == SC_OK) rc = SC_String_New(out, SC_StringBuffer_CharPtr(buffer));
    SC_StringBuffer_Delete(buffer);
    return rc;
}

// Wraps the message's own JSON in an outer object, giving {"message": {...}}.
SC_Error_t messageAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "message");
    if (rc == SC_OK) rc = SC_Message_ToJson(messageRequest(base)->message, b);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// The echoed message in the answer is skipped, and an "error" object goes to the shared error
// parser. The row with a null name closes the table and must stay last.
const SC_JSONField kMessageDataFields[] = {
    {"message", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

// The request is the target of the parsed fields. The binding is created with
// SC_JSON_BINDING_DELETE_ON_POP and its pointer is dropped on return, so nothing here can release
// it later.
SC_Error_t messageParseData(SC_Request* r, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, kMessageDataFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// Entries are positional, so their order must follow SC_Request_vmt. The three message functions
// are this request's own behaviour; the rest are shared implementations.
const SC_Request_vmt kMessageRequestVmt = {
    {SC_DESTROY_ENTRY(messageRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodPost, messageChannel,
    messageAppendData, messageParseData, SC_RequestKit_ValidateOkOrCreated,
};
// Not const, because the object base writes the type's list link and its first live object into
// this record while tracking is on.
SC_TypeInfo kMessageRequestTypeInfo = {"SC_MessageRequest", nullptr, nullptr};

// The context is the controller that SubmitMessage gave to the request.
void onMessageCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_MessageController*>(context);
    SC_RequestKit_Complete(&c->base, status);
}

// Shared by all factories. The results of SetTarget and SetType are not checked because those
// calls fail only on a null message, which is excluded by then. On failure out is left untouched.
SC_Error_t newMessage(SC_Message** out, SC_String* target, int32_t targetType, int32_t type) {
    SC_Message* message = nullptr;
    SC_Error_t rc = SC_Message_New(&message);
    if (rc != SC_OK) return rc;
    SC_Message_SetTarget(message, target, targetType);
    SC_Message_SetType(message, type);
    *out = message;
    return SC_OK;
}

// A null game stands for the session's own game, so both game factories accept null.
SC_String* gameIdentifier(SC_MessageController* c, SC_Game* game) {
    return game ? SC_Game_GetIdentifier(game) : SC_Session_GetGameIdentifier(c->base.session);
}

} // namespace

static void SC_MessageController_Destroy(SC_MessageController* self) {
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_MessageController_Describe(SC_MessageController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(MessageController, SC_MessageController_Destroy, SC_MessageController_Describe);

SC_Error_t SC_MessageController_New(SC_MessageController** out, SC_Session* session,
                                    SC_CompletionCallback_t callback, void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_MessageController*>(SC_Object_Alloc(sizeof(SC_MessageController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, MessageController);
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    // The controller is handed out only after its base was set up; on failure out keeps its old
    // value.
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_MessageController* SC_MessageController_Retain(SC_MessageController* c) {
    return static_cast<SC_MessageController*>(SC_Object_Retain(c));
}
void SC_MessageController_Release(SC_MessageController* c) { SC_Object_Release(c); }
void SC_MessageController_Cancel(SC_MessageController* c) {
    if (c) SC_RequestController_ReleaseRequest(&c->base);
}

// An invitation has a target type but no identifier, so its JSON target holds no "id". The
// controller is checked but not otherwise used.
SC_Error_t SC_MessageController_CreateGameInvitationMessage(SC_MessageController* c, SC_Message** out) {
    if (!c || !out) return SC_INVALID_ARGUMENT;
    return newMessage(out, nullptr, SC_MESSAGE_TARGET_INVITATION, SC_MESSAGE_TYPE_PLAIN);
}
SC_Error_t SC_MessageController_CreateMessageForGame(SC_MessageController* c, SC_Game* game, SC_Message** out) {
    if (!c || !out) return SC_INVALID_ARGUMENT;
    return newMessage(out, gameIdentifier(c, game), SC_MESSAGE_TARGET_GAME, SC_MESSAGE_TYPE_PLAIN);
}
// Differs from CreateMessageForGame only in the message type, which makes the writer add
// "message_type": "recommendation".
SC_Error_t SC_MessageController_CreateGameRecomendationMessage(SC_MessageController* c, SC_Game* game,
                                                               SC_Message** out) {
    if (!c || !out) return SC_INVALID_ARGUMENT;
    return newMessage(out, gameIdentifier(c, game), SC_MESSAGE_TARGET_GAME, SC_MESSAGE_TYPE_RECOMMENDATION);
}
// Unlike the game factories there is no fallback here: a null score is an invalid argument. The
// challenge and achievement factories follow the same rule.
SC_Error_t SC_MessageController_CreateMessageForScore(SC_MessageController* c, SC_Score* score, SC_Message** out) {
    if (!c || !out || !score) return SC_INVALID_ARGUMENT;
    return newMessage(out, SC_Score_GetIdentifier(score), SC_MESSAGE_TARGET_SCORE, SC_MESSAGE_TYPE_PLAIN);
}
SC_Error_t SC_MessageController_CreateMessageForChallenge(SC_MessageController* c, SC_Challenge* challenge,
                                                          SC_Message** out) {
    if (!c || !out || !challenge) return SC_INVALID_ARGUMENT;
    return newMessage(out, SC_Challenge_GetIdentifier(challenge), SC_MESSAGE_TARGET_CHALLENGE, SC_MESSAGE_TYPE_PLAIN);
}
SC_Error_t SC_MessageController_CreateMessageForAchievement(SC_MessageController* c, SC_Achievement* achievement,
                                                            SC_Message** out) {
    if (!c || !out || !achievement) return SC_INVALID_ARGUMENT;
    return newMessage(out, SC_Achievement_GetIdentifier(achievement), SC_MESSAGE_TARGET_ACHIEVEMENT,
                      SC_MESSAGE_TYPE_PLAIN);
}
// The report names the user as its target, not as a receiver, and can be submitted without adding
// receivers.
SC_Error_t SC_MessageController_CreateUserAbuseReport(SC_MessageController* c, SC_User* user, SC_Message** out) {
    if (!c || !out || !user) return SC_INVALID_ARGUMENT;
    return newMessage(out, SC_User_GetIdentifier(user), SC_MESSAGE_TARGET_USER, SC_MESSAGE_TYPE_ABUSE_REPORT);
}

// SC_OK means the request was started; the outcome arrives later through onMessageCompleted. A
// message without receivers, or with one that refuses, returns SC_INVALID_STATE before a request
// is allocated.
SC_Error_t SC_MessageController_SubmitMessage(SC_MessageController* c, SC_Message* message) {
    if (!c || !message) return SC_INVALID_ARGUMENT;
    SC_Bool allowed = SC_FALSE;
    SC_Error_t rc = SC_Message_IsSubmitAllowed(message, &allowed);
    if (rc != SC_OK) return rc;
    if (!allowed) return SC_INVALID_STATE;
    auto* r = static_cast<SC_MessageRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_MessageRequest), &kMessageRequestVmt, &kMessageRequestTypeInfo, onMessageCompleted, c, SC_REQUEST_FLAG_HAS_DATA));
    if (!r) return SC_OUT_OF_MEMORY;
    // The request takes its own references, so the caller may release the message right after this
    // call. A session without a game is not caught here but in messageChannel.
    r->game = SC_String_Retain(SC_Session_GetGameIdentifier(c->base.session));
    r->message = SC_Message_Retain(message);
    r->session = SC_Session_Retain(c->base.session);
    SC_Object_CreationHook(r);
    rc = SC_RequestController_StartRequest(&c->base, &r->base);
    // Drops the reference from creation whether or not the start succeeded, so r must not be used
    // after this line.
    SC_Request_Release(&r->base);
    return rc;
}

SC_Error_t SC_Client_CreateMessageController(SC_Client* client, SC_MessageController** out,
                                             SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    // A client without a session is turned down by the null check in SC_MessageController_New.
    return SC_MessageController_New(out, SC_Client_GetSession(client), callback, cookie);
}
