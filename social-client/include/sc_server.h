// The request queue: a ring of at most 32 requests of which only the head is on the wire. The
// Bayeux handshake goes first (client id and first token); every request is stamped with its
// message id, the client id and the newest token, and goes out only when it may go before
// authentication or the session is authenticated.
#pragma once

#include "pal.h"
#include "sc_bayeux_connection.h"
#include "sc_json.h"
#include "sc_request.h"
#include "sc_types.h"

struct SC_Session;

#define SC_SERVER_QUEUE_SIZE 32
#define SC_SERVER_TEXT_SIZE 301

// Adds the game's part under the handshake's "ext".
typedef SC_Error_t (*SC_HandshakeCallback_t)(void* context, SC_JSONBuilder* builder);

enum { SC_SERVER_IDLE = 0, SC_SERVER_HANDSHAKE = 1, SC_SERVER_REQUEST = 2 };

typedef struct SC_Server {
    PAL_Context* context;
    struct {
        void (*function)(void*);
        SC_Server* server;
        SC_Error_t status;
    } deferred;
    int busy;
    SC_BayeuxConnection* connection;
    SC_Bool starting;
    SC_Request* ring[SC_SERVER_QUEUE_SIZE];
    unsigned int head, tail, count;
    SC_Request* handshake;
    int nextMessageId;
    char token[SC_SERVER_TEXT_SIZE];
    char clientId[SC_SERVER_TEXT_SIZE];
    SC_HandshakeCallback_t handshakeCallback;
    void* handshakeContext;
    SC_Session* session; // borrowed
    // The object that owns the server (the client), kept alive while a completion callback runs:
    // a callback may release the client, and the server still has to finish the request.
    void* owner;
    void* (*retainOwner)(void* owner);
    void (*releaseOwner)(void* owner);
} SC_Server;

SC_Error_t SC_Server_New(SC_Server** server, PAL_Context* context, SC_Bool testClient, const char* endpoint,
                         const char* user, const char* password, const uint8_t* key, const uint8_t* iv,
                         SC_HandshakeCallback_t handshakeCallback, void* handshakeContext);
void SC_Server_Delete(SC_Server* server);
void SC_Server_SetSession(SC_Server* server, SC_Session* session);
// The owner is retained before a request's completion callback and released once the server is
// done with that request, so that a release from inside a callback takes effect after it.
void SC_Server_SetOwner(SC_Server* server, void* owner, void* (*retainOwner)(void*), void (*releaseOwner)(void*));
SC_BayeuxConnection* SC_Server_GetConnection(SC_Server* server);
// SC_OK or SC_LIMIT_REACHED; starts the head when idle.
SC_Error_t SC_Server_AddRequest(SC_Server* server, SC_Request* request);
// All or none, in order.
SC_Error_t SC_Server_AtomicAddRequests(SC_Server* server, unsigned int count, SC_Request** requests);
// Always ends with the request completed as SC_REQUEST_CANCELLED (no callback).
void SC_Server_CancelRequest(SC_Server* server, SC_Request* request);

// Internal steps (exposed for the connection's callback and tests).
SC_Error_t SC_Server_EnqueueRequest(SC_Server* server, SC_Request* request);
void SC_Server_StartNextQueuedRequest(SC_Server* server);
void SC_Server_FinishCurrentRequest(SC_Server* server, SC_Error_t status);
void SC_Server_FinishCurrentRequestDeferred(SC_Server* server, SC_Error_t status);
void SC_Server_DeferredCallbackFunc(void* server);
void SC_Server_BayeuxCallback(void* server, SC_Error_t status);
SC_Error_t SC_Server_BayeuxHandshakeCallback(void* server, SC_JSONBuilder* builder);

SC_Error_t SC_HandshakeRequest_New(SC_Request** request, SC_HandshakeCallback_t callback, void* callbackContext,
                                   char* tokenBuffer, size_t tokenSize, char* clientIdBuffer, size_t clientIdSize);
