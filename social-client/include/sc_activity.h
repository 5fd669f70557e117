// Activities: lines of the service's news feed (a user did something with a target), and the
// controller that loads the feed of the buddies, of a user, of a game or of the community.
#pragma once

#include "sc_json.h"
#include "sc_object.h"
#include "sc_request.h"
#include "sc_user.h"

struct SC_Client;
struct SC_Game;
struct SC_Session;

typedef struct SC_Activity {
    SC_Object header;
    SC_String* targetId;
    SC_String* updatedAt;
    SC_String* timeAgo;
    SC_String* userId;
    SC_String* gameId;
    SC_String* message;
    SC_String* targetType;
} SC_Activity;
SC_DECLARE_TYPE(Activity);

SC_Error_t SC_Activity_New(SC_Activity** out);
SC_Activity* SC_Activity_Retain(SC_Activity* activity);
void SC_Activity_Release(SC_Activity* activity);
SC_String* SC_Activity_GetTargetId(SC_Activity* activity);
SC_String* SC_Activity_GetUpdatedAt(SC_Activity* activity);
SC_String* SC_Activity_GetTimeAgo(SC_Activity* activity);
SC_String* SC_Activity_GetUserId(SC_Activity* activity);
SC_String* SC_Activity_GetGameId(SC_Activity* activity);
SC_String* SC_Activity_GetMessage(SC_Activity* activity);
SC_String* SC_Activity_GetTargetType(SC_Activity* activity);
// Every field may be null; "updated_at" and "message" must be present.
SC_Error_t SC_Activity_StartParsing(SC_Activity* activity, SC_JSONParser* parser);

typedef struct SC_ActivitiesController {
    SC_RequestController base;
    SC_ActivitiesList* activities; // of the last successful load
} SC_ActivitiesController;
SC_DECLARE_TYPE(ActivitiesController);

SC_Error_t SC_ActivitiesController_New(SC_ActivitiesController** out, SC_Session* session,
                                       SC_CompletionCallback_t callback, void* cookie);
SC_ActivitiesController* SC_ActivitiesController_Retain(SC_ActivitiesController* controller);
void SC_ActivitiesController_Release(SC_ActivitiesController* controller);
void SC_ActivitiesController_Cancel(SC_ActivitiesController* controller);
SC_ActivitiesList* SC_ActivitiesController_GetActivities(SC_ActivitiesController* controller);
SC_Error_t SC_ActivitiesController_LoadBuddyActivities(SC_ActivitiesController* controller);
// game null: the session's game.
SC_Error_t SC_ActivitiesController_LoadGameActivities(SC_ActivitiesController* controller, SC_Game* game);
SC_Error_t SC_ActivitiesController_LoadThisGameActivities(SC_ActivitiesController* controller);
// user null: the session user.
SC_Error_t SC_ActivitiesController_LoadUserActivities(SC_ActivitiesController* controller, SC_User* user);
SC_Error_t SC_ActivitiesController_LoadCommunityActivities(SC_ActivitiesController* controller);

SC_Error_t SC_Client_CreateActivitiesController(SC_Client* client, SC_ActivitiesController** out,
                                                SC_CompletionCallback_t callback, void* cookie);
