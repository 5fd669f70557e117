// Requests and their controllers. Every service operation is a request object derived from
// SC_Request; its operation table gives the channel, the method, the "data" it writes and how it
// reads the reply's "data". The base writes the message envelope, reads the reply envelope and
// carries the request through the queue's states. A controller holds one request at a time,
// authenticates the session first and reports to the game's callback.
#pragma once

#include "sc_json.h"
#include "sc_object.h"
#include "sc_types.h"

struct SC_Session;
struct SC_SessionController;
struct SC_Request;

// Flags of a request family.
#define SC_REQUEST_FLAG_HAS_DATA 1u    // the message carries "data"
#define SC_REQUEST_FLAG_BEFORE_AUTH 2u // sent even while the session is not authenticated

enum {
    SC_REQUEST_STATE_NEW = 0,
    SC_REQUEST_STATE_COMPLETED = 1,
    SC_REQUEST_STATE_ENQUEUED = 2,
    SC_REQUEST_STATE_EXECUTING = 3,
};

enum {
    SC_REQUEST_METHOD_GET = 0,
    SC_REQUEST_METHOD_POST = 1,
    SC_REQUEST_METHOD_PUT = 2,
    SC_REQUEST_METHOD_DELETE = 3,
};

// Completion callback of a request (called at most once, never with SC_REQUEST_CANCELLED).
typedef void (*SC_RequestCallback_t)(void* context, SC_Error_t status);
// Completion callback of the game's controllers.
typedef void (*SC_CompletionCallback_t)(void* cookie, SC_Error_t status);

// Operation table of a request type; the first two entries are the object's own.
typedef struct SC_Request_vmt {
    SC_Object_vmt object;
    SC_Error_t (*serialize)(SC_Request* request, SC_JSONBuilder* builder);
    SC_Error_t (*startParsing)(SC_Request* request, SC_JSONParser* parser);
    int (*getRequestMethod)(SC_Request* request);
    // A new string (the caller releases it).
    SC_Error_t (*getChannel)(SC_Request* request, SC_String** channel);
    SC_Error_t (*appendData)(SC_Request* request, SC_JSONBuilder* builder);
    // Called when the reply's "data" key is read; pushes the family's binding. Null: "data" is skipped.
    SC_Error_t (*parseData)(SC_Request* request, SC_JSONParser* parser);
    // Called when the reply array closes; the request's verdict.
    SC_Error_t (*validateResponse)(SC_Request* request);
} SC_Request_vmt;

typedef struct SC_Request {
    SC_Object header;
    int state;
    SC_RequestCallback_t callback;
    void* callbackContext;
    SC_Error_t completionStatus;
    int extStatus;  // "ext"/"status" of the reply
    int errorCode;  // "code" of the reply's error object
    int messageId;
    const char* clientId; // the server's buffer, stamped before sending
    char* token;          // the server's token buffer
    size_t tokenSize;
    unsigned int flags;
    int replyState;       // reading the reply envelope
} SC_Request;

#define SC_REQUEST_VMT(request) (reinterpret_cast<const SC_Request_vmt*>((request)->header.vmt))

// Base operations.
void SC_Request_Initialize(SC_Request* request, SC_RequestCallback_t callback, void* context, unsigned int flags);
void SC_Request_MarkEnqueued(SC_Request* request);
void SC_Request_MarkExecuting(SC_Request* request);
// Stores the status and calls the callback unless the status is SC_REQUEST_CANCELLED. A request
// is completed once; later calls change nothing.
void SC_Request_MarkCompleted(SC_Request* request, SC_Error_t status);
int SC_Request_GetRequestState(SC_Request* request);
SC_Error_t SC_Request_GetRequestCompletionStatus(SC_Request* request);
int SC_Request_GetExtStatus(SC_Request* request);
unsigned int SC_Request_GetRequestFlags(SC_Request* request);
int SC_Request_GetRequestMethod(SC_Request* request);
SC_Error_t SC_Request_GetChannel(SC_Request* request, SC_String** channel);
SC_Error_t SC_Request_SerializeData(SC_Request* request, SC_JSONBuilder* builder);
void SC_Request_SetTokenAndIds(SC_Request* request, int id, char* token, size_t tokenSize, const char* clientId);
SC_Error_t SC_Request_SerializeImpl(SC_Request* request, SC_JSONBuilder* builder);
SC_Error_t SC_Request_StartParsingResponseImpl(SC_Request* request, SC_JSONParser* parser);
// Custom field handler (target: the request) over the error object {"message", "args", "code"}.
SC_Error_t SC_Request_ParseErrorObject(void* request, int field, SC_JSONParser* parser);
SC_Request* SC_Request_Retain(SC_Request* request);
void SC_Request_Release(SC_Request* request);
// Ends a request type's destroy operation.
void SC_Request_ImplDestroy(SC_Request* request);
int SC_Request_Describe(SC_Request* request, char* buffer, size_t size);

// The connection's view of a request.
SC_Error_t SC_BayeuxRequest_Serialize(SC_Request* request, SC_JSONBuilder* builder);
SC_Error_t SC_BayeuxRequest_StartParsingResponse(SC_Request* request, SC_JSONParser* parser);
SC_Request* SC_BayeuxRequest_Retain(SC_Request* request);
void SC_BayeuxRequest_Release(SC_Request* request);

// ---------------------------------------------------------------------------------------------
// Controller base.

typedef struct SC_RequestController {
    SC_Object header;
    SC_Session* session;                     // retained
    SC_SessionController* sessionController; // created on first need, owned
    SC_Request* request;                     // the current request, retained
    SC_CompletionCallback_t callback;
    void* cookie;
} SC_RequestController;
SC_DECLARE_TYPE(RequestController);

SC_Error_t SC_RequestController_New(SC_RequestController** controller, SC_Session* session,
                                    SC_CompletionCallback_t callback, void* cookie);
// For derived types: after SC_Object_Initialize and their own type set-up.
SC_Error_t SC_RequestController_Initialize(SC_RequestController* controller, SC_Session* session,
                                           SC_CompletionCallback_t callback, void* cookie);
// Ends a derived controller's destroy: cancels and drops the request, frees the base's parts.
void SC_RequestController_ImplDestroy(SC_RequestController* controller);
int SC_RequestController_Describe(SC_RequestController* controller, char* buffer, size_t size);

// Makes the request current (cancelling the previous one silently), authenticates the session
// first when needed and queues the request.
SC_Error_t SC_RequestController_StartRequest(SC_RequestController* controller, SC_Request* request);
// Cancels the current request when it is queued or on the wire (no callback), then drops it.
void SC_RequestController_ReleaseRequest(SC_RequestController* controller);
void SC_RequestController_Reset(SC_RequestController* controller);
void SC_RequestController_CancelRequest(SC_RequestController* controller, SC_Request* request);
void SC_RequestController_InvokeCallback(SC_RequestController* controller, SC_Error_t status);
SC_Session* SC_RequestController_GetSession(SC_RequestController* controller);
SC_Request* SC_RequestController_GetRequest(SC_RequestController* controller);
struct SC_Game;
struct SC_User;
SC_User* SC_RequestController_GetUser(SC_RequestController* controller); // the session user (borrowed)
SC_Game* SC_RequestController_GetGame(SC_RequestController* controller); // the session's game (borrowed)
SC_RequestController* SC_RequestController_Retain(SC_RequestController* controller);
void SC_RequestController_Release(SC_RequestController* controller);

// The session controller's report to a request controller (its callback).
void SC_RequestController_SessionCallback(void* controller, SC_Error_t status);
