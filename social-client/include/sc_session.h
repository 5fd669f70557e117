// The session (its user, device and game, and whether requests may go out), the device with its
// registration state, and the session controller that registers the device (verify, create when
// unknown) and then creates the session.
#pragma once

#include "pal.h"
#include "sc_object.h"
#include "sc_request.h"
#include "sc_types.h"

struct SC_Server;

enum {
    SC_SESSION_NOT_AUTHENTICATED = 0,
    SC_SESSION_AUTHENTICATING = 1,
    SC_SESSION_AUTHENTICATED = 2,
    SC_SESSION_FAILED = 3,
};

enum { SC_DEVICE_NOT_REGISTERED = 0, SC_DEVICE_REGISTERED = 200 };

// ---- Device -------------------------------------------------------------------------------------

typedef struct SC_Device {
    SC_Object header;
    int state;
    SC_String* identifier; // assigned by the service, or null
    PAL_Context* context;
} SC_Device;
SC_DECLARE_TYPE(Device);

SC_Error_t SC_Device_New(SC_Device** device, PAL_Context* context);
SC_String* SC_Device_GetIdentifier(SC_Device* device);
SC_Error_t SC_Device_SetIdentifier(SC_Device* device, const char* identifier); // null clears it
int SC_Device_GetState(SC_Device* device);
void SC_Device_SetState(SC_Device* device, int state);
// Each a new string with the platform's text.
SC_Error_t SC_Device_GetUniqueIdentifier(SC_Device* device, SC_String** text);
SC_Error_t SC_Device_GetName(SC_Device* device, SC_String** text);
SC_Error_t SC_Device_GetSystemName(SC_Device* device, SC_String** text);
SC_Error_t SC_Device_GetSystemVersion(SC_Device* device, SC_String** text);
SC_Error_t SC_Device_GetModel(SC_Device* device, SC_String** text);
// {"id"?, "uuid", "name", "system_name", "system_version", "model"}
SC_Error_t SC_Device_ToJson(SC_Device* device, SC_JSONBuilder* builder);
SC_Device* SC_Device_Retain(SC_Device* device);
void SC_Device_Release(SC_Device* device);

// ---- Session -------------------------------------------------------------------------------------

struct SC_Challenge;
struct SC_Game;
struct SC_Money;
struct SC_MoneyList;
struct SC_User;

#define SC_SESSION_STAKE_COUNT 6

typedef struct SC_Session {
    SC_Object header;
    int state;
    SC_Server* server;       // borrowed
    SC_User* user;           // owned: the one session user, empty until the session reply fills it in place
    SC_Device* device;       // owned
    SC_Game* game;           // retained
    SC_Challenge* challenge; // the current challenge, retained, or null
    SC_MoneyList* stakes;    // the stakes a challenge may have, retained, or null
    PAL_Context* context;
} SC_Session;
SC_DECLARE_TYPE(Session);

SC_Error_t SC_Session_New(SC_Session** session, PAL_Context* context, SC_Game* game, SC_Server* server);
int SC_Session_GetState(SC_Session* session);
void SC_Session_SetState(SC_Session* session, int state);
// The session user (borrowed). It is the same object before and after sign-in, so requests made
// before the session opened read its identifier once it is known.
SC_User* SC_Session_GetUser(SC_Session* session);
// The session user's identifier (borrowed), or null before a session reply named it.
const char* SC_Session_GetUserIdentifier(SC_Session* session);
SC_Game* SC_Session_GetGame(SC_Session* session); // borrowed
// Retains the game and releases the old one; SC_INVALID_ARGUMENT without a session or a game.
SC_Error_t SC_Session_SetGame(SC_Session* session, SC_Game* game);
// The game's identifier (borrowed).
SC_String* SC_Session_GetGameIdentifier(SC_Session* session);
SC_Device* SC_Session_GetDevice(SC_Session* session);
SC_Server* SC_Session_GetServer(SC_Session* session);
// The session user's balance (borrowed; a user without one gets a zero balance).
SC_Money* SC_Session_GetBalance(SC_Session* session);
// True when the user is the session's own player.
SC_Bool SC_Session_IsOwnedByUser(SC_Session* session, SC_User* user);
SC_Challenge* SC_Session_GetChallenge(SC_Session* session); // borrowed, or null
// Retains the challenge (null clears it) and releases the old one; SC_INVALID_ARGUMENT without a
// session.
SC_Error_t SC_Session_SetChallenge(SC_Session* session, SC_Challenge* challenge);
// The stakes a challenge may have (borrowed, or null before the session opened). The first name
// is the one callers written for the service know; both return the same list.
SC_MoneyList* SC_Session_GetChallangeStakes(SC_Session* session);
SC_MoneyList* SC_Session_GetChallengeStakes(SC_Session* session);
// Retains the list (null clears it) and releases the old one.
SC_Error_t SC_Session_SetChallengeStakes(SC_Session* session, SC_MoneyList* stakes);
// Builds the stakes from the session user's balance, six amounts in its currency: up to 9999
// 100 ... 5000; up to 99999 500 ... 20000; above 1000 ... 100000. A negative balance is in the
// first tier. On a failure the old stakes stay.
SC_Error_t SC_Session_BuildStakes(SC_Session* session);
SC_Session* SC_Session_Retain(SC_Session* session);
void SC_Session_Release(SC_Session* session);

// ---- Session controller ---------------------------------------------------------------------

enum {
    SC_SESSION_STEP_IDLE = 0,
    SC_SESSION_STEP_VERIFY_DEVICE = 1,
    SC_SESSION_STEP_CREATE_DEVICE = 2,
    SC_SESSION_STEP_CREATE_SESSION = 3,
};

typedef struct SC_SessionController {
    SC_Object header;
    SC_Session* session; // borrowed
    SC_RequestCallback_t callback;
    void* callbackContext;
    int step;
    SC_Request* verifyRequest;
    SC_Request* createRequest;
    SC_Request* sessionRequest;
} SC_SessionController;
SC_DECLARE_TYPE(SessionController);

SC_Error_t SC_SessionController_New(SC_SessionController** controller, SC_RequestCallback_t callback, void* context,
                                    SC_Session* session);
SC_Error_t SC_SessionController_AuthenticateSession(SC_SessionController* controller);
void SC_SessionController_Reset(SC_SessionController* controller);
SC_SessionController* SC_SessionController_Retain(SC_SessionController* controller);
void SC_SessionController_Release(SC_SessionController* controller);

// Device registration and session requests.
SC_Error_t SC_DeviceVerifyRequest_New(SC_Request** request, SC_Device* device, SC_RequestCallback_t callback,
                                      void* context);
SC_Error_t SC_DeviceCreateRequest_New(SC_Request** request, SC_Device* device, SC_RequestCallback_t callback,
                                      void* context);
SC_Error_t SC_SessionRequest_New(SC_Request** request, SC_Session* session, SC_RequestCallback_t callback,
                                 void* context);
// The verify request's answer: the service did not know the device.
SC_Bool SC_DeviceVerifyRequest_DeviceNotFound(SC_Request* request);
// The device identifier a verify or create reply carried (borrowed), or null.
const char* SC_DeviceRequest_GetDeviceId(SC_Request* request);
