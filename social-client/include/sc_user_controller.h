// User controller: loads and updates users through the user request family (profile, user by
// identifier, detail, the game's user context, buddies, adding and removing a buddy). Replies are
// read into the user objects; after a successful completion read the results from the users.
#pragma once

#include "sc_request.h"
#include "sc_user.h"

struct SC_Client;
struct SC_Session;

// Bits of a refused user update.
enum {
    SC_USER_VALIDATION_EMAIL_TAKEN = 1,
    SC_USER_VALIDATION_EMAIL_INVALID = 2,
    SC_USER_VALIDATION_LOGIN_TAKEN = 4,
    SC_USER_VALIDATION_LOGIN_INVALID = 8,
    SC_USER_VALIDATION_LOGIN_TOO_SHORT = 16,
};
typedef int32_t SC_UserValidationError;

typedef struct SC_UserController {
    SC_RequestController base;
    SC_User* user; // retained; null stands for the session user
    SC_UserValidationError validationErrors;
} SC_UserController;
SC_DECLARE_TYPE(UserController);

SC_Error_t SC_UserController_New(SC_UserController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                 void* cookie);
SC_UserController* SC_UserController_Retain(SC_UserController* controller);
void SC_UserController_Release(SC_UserController* controller);
SC_Error_t SC_UserController_SetUser(SC_UserController* controller, SC_User* user);
// The controller's user, or the session user when none is set.
SC_User* SC_UserController_GetUser(SC_UserController* controller);
SC_UserValidationError SC_UserController_GetValidationErrors(SC_UserController* controller);
SC_Error_t SC_UserController_Cancel(SC_UserController* controller);

SC_Error_t SC_UserController_RequestUser(SC_UserController* controller);
SC_Error_t SC_UserController_RequestUserWithIdentifier(SC_UserController* controller, const char* identifier);
SC_Error_t SC_UserController_RequestUserDetail(SC_UserController* controller);
// Sends the user's profile; a password set on it is sent once and cleared when the update succeeds.
SC_Error_t SC_UserController_UpdateUser(SC_UserController* controller);
// The user has no context until the reply arrives.
SC_Error_t SC_UserController_RequestUserContext(SC_UserController* controller);
// Sends the user's context with its version (SC_INVALID_STATE without a context). While it runs
// the user has no context; a conflict keeps the service's context and version and the sent
// context as the outdated one; any other failure gives the user its context back.
SC_Error_t SC_UserController_UpdateUserContext(SC_UserController* controller);
SC_Error_t SC_UserController_RequestBuddies(SC_UserController* controller);
// The controller's user becomes (stops being) a buddy of the session user; the session user
// itself is refused with SC_INVALID_ARGUMENT.
SC_Error_t SC_UserController_AddAsBuddy(SC_UserController* controller);
SC_Error_t SC_UserController_RemoveAsBuddy(SC_UserController* controller);

SC_Error_t SC_Client_CreateUserController(SC_Client* client, SC_UserController** out,
                                          SC_CompletionCallback_t callback, void* cookie);
