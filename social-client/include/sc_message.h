// Messages: a message about a target (the game, a score, a challenge, an achievement, a user, or
// an invitation to the game) to a set of receivers, or an abuse report about a user to the service
// itself; the receiver base; and the controller that makes and sends messages.
#pragma once

#include "sc_json.h"
#include "sc_object.h"
#include "sc_request.h"

struct SC_Achievement;
struct SC_Challenge;
struct SC_Client;
struct SC_Game;
struct SC_Score;
struct SC_Session;
struct SC_User;

enum {
    SC_MESSAGE_TYPE_PLAIN = 0,
    SC_MESSAGE_TYPE_RECOMMENDATION = 1,
    SC_MESSAGE_TYPE_ABUSE_REPORT = 2,
};

enum {
    SC_MESSAGE_TARGET_NONE = -1,
    SC_MESSAGE_TARGET_INVITATION = 0,
    SC_MESSAGE_TARGET_GAME = 1,
    SC_MESSAGE_TARGET_SCORE = 2,
    SC_MESSAGE_TARGET_CHALLENGE = 3,
    SC_MESSAGE_TARGET_ACHIEVEMENT = 4,
    SC_MESSAGE_TARGET_USER = 5,
};

// ---- Receivers: an abstract base; each kind gives its operation table ----

typedef struct SC_MessageReceiver {
    SC_Object header;
    SC_StringList* strings;
} SC_MessageReceiver;

typedef struct SC_MessageReceiver_vmt {
    SC_Object_vmt object;
    SC_Bool (*maySubmit)(SC_MessageReceiver* receiver);       // null: true
    const char* (*receiverType)(SC_MessageReceiver* receiver); // the "receiver_type" text
} SC_MessageReceiver_vmt;

// For a kind's New: after SC_Object_Initialize and SC_Object_SetType; creates the text list.
SC_Error_t SC_MessageReceiver_Initialize(SC_MessageReceiver* receiver);
// Ends a kind's destroy.
void SC_MessageReceiver_ImplDestroy(SC_MessageReceiver* receiver);
SC_Error_t SC_MessageReceiver_AddString(SC_MessageReceiver* receiver, SC_String* string);
SC_Bool SC_MessageReceiver_IsSubmitAllowed(SC_MessageReceiver* receiver);
// {"receiver_type": text, "users": [texts] (only when there are any)}
SC_Error_t SC_MessageReceiver_ToJson(SC_MessageReceiver* receiver, SC_JSONBuilder* builder);

// ---- Message ----

typedef struct SC_Message {
    SC_Object header;
    SC_String* text;
    int32_t messageType;
    int32_t targetType;
    SC_String* targetIdentifier;
    SC_MessageReceiverList* receivers;
} SC_Message;
SC_DECLARE_TYPE(Message);

SC_Error_t SC_Message_New(SC_Message** out);
SC_Message* SC_Message_Retain(SC_Message* message);
void SC_Message_Release(SC_Message* message);
SC_Error_t SC_Message_SetText(SC_Message* message, const char* text); // null clears
SC_Error_t SC_Message_SetType(SC_Message* message, int32_t type);
SC_Error_t SC_Message_SetTarget(SC_Message* message, SC_String* identifier, int32_t targetType);
int32_t SC_Message_GetTargetType(SC_Message* message);
SC_String* SC_Message_GetTargetIdentifier(SC_Message* message);
SC_MessageReceiverList* SC_Message_GetMessageReceiverList(SC_Message* message);
SC_Error_t SC_Message_AddReceiver(SC_Message* message, SC_MessageReceiver* receiver);
SC_Error_t SC_Message_AddUserReceiver(SC_Message* message, SC_MessageReceiver* receiver);
SC_Error_t SC_Message_AddEmailReceiver(SC_Message* message, SC_MessageReceiver* receiver);
SC_Error_t SC_Message_AddSocialNetworkReceiver(SC_Message* message, SC_MessageReceiver* receiver);
SC_Error_t SC_Message_FlushReceivers(SC_Message* message);
// Allowed with at least one receiver when every receiver allows it. An abuse report goes to the
// service itself and needs no receiver.
SC_Error_t SC_Message_IsSubmitAllowed(SC_Message* message, SC_Bool* allowed);
const char* SC_Message_TargetTypeText(int32_t targetType);
SC_Error_t SC_Message_ToJson(SC_Message* message, SC_JSONBuilder* builder);

// ---- Controller ----

typedef struct SC_MessageController {
    SC_RequestController base;
} SC_MessageController;
SC_DECLARE_TYPE(MessageController);

SC_Error_t SC_MessageController_New(SC_MessageController** out, SC_Session* session,
                                    SC_CompletionCallback_t callback, void* cookie);
SC_MessageController* SC_MessageController_Retain(SC_MessageController* controller);
void SC_MessageController_Release(SC_MessageController* controller);
void SC_MessageController_Cancel(SC_MessageController* controller);
// Each returns a new message owned by the caller.
SC_Error_t SC_MessageController_CreateGameInvitationMessage(SC_MessageController* controller, SC_Message** out);
SC_Error_t SC_MessageController_CreateMessageForGame(SC_MessageController* controller, SC_Game* game,
                                                     SC_Message** out); // game null: the session's game
SC_Error_t SC_MessageController_CreateGameRecomendationMessage(SC_MessageController* controller, SC_Game* game,
                                                               SC_Message** out);
SC_Error_t SC_MessageController_CreateMessageForScore(SC_MessageController* controller, SC_Score* score,
                                                      SC_Message** out);
SC_Error_t SC_MessageController_CreateMessageForChallenge(SC_MessageController* controller, SC_Challenge* challenge,
                                                          SC_Message** out);
SC_Error_t SC_MessageController_CreateMessageForAchievement(SC_MessageController* controller,
                                                            SC_Achievement* achievement, SC_Message** out);
SC_Error_t SC_MessageController_CreateUserAbuseReport(SC_MessageController* controller, SC_User* user,
                                                      SC_Message** out);
// SC_INVALID_STATE for a message that may not be submitted.
SC_Error_t SC_MessageController_SubmitMessage(SC_MessageController* controller, SC_Message* message);

SC_Error_t SC_Client_CreateMessageController(SC_Client* client, SC_MessageController** out,
                                             SC_CompletionCallback_t callback, void* cookie);
