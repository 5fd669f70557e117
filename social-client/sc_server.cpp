// The request queue and the handshake.
#include "sc_server.h"

#include "sc_session.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Returns the oldest queued request, or null when the ring is empty. It stays in the ring while it
// runs, so the head is also the current request.
SC_Request* headRequest(SC_Server* s) { return s->count ? s->ring[s->head] : nullptr; }

// Takes the head out without releasing it: the caller must have fetched the pointer first and
// takes over the ring's reference. The ring must not be empty, or count would go below zero.
void dropHead(SC_Server* s) {
    s->ring[s->head] = nullptr;
    s->head = (s->head + 1) % SC_SERVER_QUEUE_SIZE;
    s->count--;
}

// Runs an operation on the connection with the starting flag set, so that a completion reported
// from inside it goes through the deferred path.
template <typename F>
auto withStarting(SC_Server* s, F f) {
    // The old value is put back instead of 0, so a nested call does not clear the flag for the
    // outer one.
    SC_Bool before = s->starting;
    s->starting = 1;
    auto result = f();
    s->starting = before;
    return result;
}

// While a connection call is still on the stack, finishing directly would run the game's callback
// and start the next request from inside that call.
void finish(SC_Server* s, SC_Error_t status) {
    if (s->starting)
        SC_Server_FinishCurrentRequestDeferred(s, status);
    else
        SC_Server_FinishCurrentRequest(s, status);
}

} // namespace

SC_Error_t SC_Server_New(SC_Server** out, PAL_Context* context, SC_Bool testClient, const char* endpoint,
                         const char* user, const char* password, const uint8_t* key, const uint8_t* iv,
                         SC_HandshakeCallback_t handshakeCallback, void* handshakeContext) {
    if (!out) return SC_INVALID_ARGUMENT;
    // Zeroed memory gives an empty ring and an empty client id, so the first request begins with a
    // handshake.
    SC_Server* s = static_cast<SC_Server*>(calloc(1, sizeof(SC_Server)));
    if (!s) return SC_OUT_OF_MEMORY;
    s->context = context;
    s->nextMessageId = 1;
    s->handshakeCallback = handshakeCallback;
    s->handshakeContext = handshakeContext;
    SC_Error_t rc = SC_BayeuxConnection_New(&s->connection, context, testClient, endpoint, user, password, key, iv,
                                            SC_Server_BayeuxCallback, s);
    if (rc != SC_OK) {
        free(s);
        return SC_OUT_OF_MEMORY;
    }
    *out = s;
    return SC_OK;
}

void SC_Server_Delete(SC_Server* s) {
    if (!s) return;
    SC_BayeuxConnection_Delete(s->connection); // stops the transfer and the I/O thread
    s->connection = nullptr;
    // Requests still waiting are completed as cancelled, so their owners hear of the end. Each
    // leaves the ring before it is completed and is released last.
    while (s->count) {
        SC_Request* request = headRequest(s);
        dropHead(s);
        SC_Request_MarkCompleted(request, SC_REQUEST_CANCELLED);
        SC_Request_Release(request);
    }
    SC_Request_Release(s->handshake);
    free(s);
}

// The session is borrowed: no reference is taken here and none is released in SC_Server_Delete.
void SC_Server_SetSession(SC_Server* s, SC_Session* session) { s->session = session; }

// Only stores the owner and its two functions. SC_Server_FinishCurrentRequest holds a reference to
// the owner for as long as it runs.
void SC_Server_SetOwner(SC_Server* s, void* owner, void* (*retainOwner)(void*), void (*releaseOwner)(void*)) {
    s->owner = owner;
    s->retainOwner = retainOwner;
    s->releaseOwner = releaseOwner;
}

SC_BayeuxConnection* SC_Server_GetConnection(SC_Server* s) { return s ? s->connection : nullptr; }

// Adds at the tail and takes a reference, but starts nothing. When the ring is full the request is
// left untouched.
SC_Error_t SC_Server_EnqueueRequest(SC_Server* s, SC_Request* request) {
    if (s->count >= SC_SERVER_QUEUE_SIZE) return SC_LIMIT_REACHED;
    s->ring[s->tail] = SC_Request_Retain(request);
    s->tail = (s->tail + 1) % SC_SERVER_QUEUE_SIZE;
    s->count++;
    SC_Request_MarkEnqueued(request);
    return SC_OK;
}

// SC_OK means queued, not sent. If the request then cannot be started, the error reaches it
// through its completion.
SC_Error_t SC_Server_AddRequest(SC_Server* s, SC_Request* request) {
    if (!s || !request) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_Server_EnqueueRequest(s, request);
    if (rc != SC_OK) return rc;
    if (s->busy == SC_SERVER_IDLE) SC_Server_StartNextQueuedRequest(s);
    return SC_OK;
}

SC_Error_t SC_Server_AtomicAddRequests(SC_Server* s, unsigned int count, SC_Request** requests) {
    if (!s || (count && !requests)) return SC_INVALID_ARGUMENT;
    // Checked for the whole group first: four requests with three places left are all refused.
    if (s->count + count > SC_SERVER_QUEUE_SIZE) return SC_LIMIT_REACHED; // nothing goes in
    for (unsigned int i = 0; i < count; ++i) {
        SC_Error_t rc = SC_Server_EnqueueRequest(s, requests[i]);
        if (rc != SC_OK) {
            // The ones already queued are marked cancelled but keep their places until
            // SC_Server_StartNextQueuedRequest discards them.
            for (unsigned int j = 0; j < i; ++j) SC_Server_CancelRequest(s, requests[j]);
            return rc;
        }
    }
    // Started only after the whole group is in, so no member runs while another could still be
    // refused.
    if (s->busy == SC_SERVER_IDLE) SC_Server_StartNextQueuedRequest(s);
    return SC_OK;
}

// Brings the queue forward by one step: a handshake if there is no client id yet, otherwise the
// head request. Call it only when nothing is running, since it overwrites busy.
void SC_Server_StartNextQueuedRequest(SC_Server* s) {
    // Requests cancelled while waiting are still in the ring as completed. They are released here
    // without being sent.
    while (s->count && SC_Request_GetRequestState(headRequest(s)) == SC_REQUEST_STATE_COMPLETED) {
        SC_Request* request = headRequest(s);
        dropHead(s);
        SC_Request_Release(request);
    }
    if (!s->count) return;

    if (!s->clientId[0]) {
        s->busy = SC_SERVER_HANDSHAKE;
        // A token left by an earlier handshake that failed must not make a reply without one
        // look complete.
        s->token[0] = '\0';
        SC_Request* handshake = nullptr;
        SC_Error_t rc = SC_HandshakeRequest_New(&handshake, SC_Server_BayeuxHandshakeCallback, s, s->token,
                                                sizeof s->token, s->clientId, sizeof s->clientId);
        if (rc == SC_OK) {
            // Stored before the start, because SC_Server_BayeuxCallback releases the handshake
            // through this field.
            s->handshake = handshake;
            rc = withStarting(s, [&] { return SC_BayeuxConnection_StartRequest(s->connection, handshake); });
        }
        if (rc != SC_OK) {
            SC_Request_Release(s->handshake);
            s->handshake = nullptr;
            // The request that was waiting for the handshake ends with its error. The next queued
            // one then tries a new handshake, since the client id is still empty.
            SC_Server_FinishCurrentRequestDeferred(s, rc);
        }
        return;
    }

    SC_Request* request = headRequest(s);
    SC_Request_SetTokenAndIds(request, s->nextMessageId++, s->token, sizeof s->token, s->clientId);
    // Set before the start, so a completion reported from inside it is taken as belonging to this
    // request.
    s->busy = SC_SERVER_REQUEST;
    // Until the session is authenticated only requests flagged for use before it may go out.
    // Others are finished with SC_NOT_AUTHENTICATED and do not hold up the queue.
    bool mayGo = (SC_Request_GetRequestFlags(request) & SC_REQUEST_FLAG_BEFORE_AUTH) ||
                 (s->session && SC_Session_GetState(s->session) == SC_SESSION_AUTHENTICATED);
    SC_Error_t rc = SC_NOT_AUTHENTICATED;
    if (mayGo) {
        rc = withStarting(s, [&] { return SC_BayeuxConnection_StartRequest(s->connection, request); });
        if (rc == SC_OK) {
            SC_Request_MarkExecuting(request);
            return;
        }
    }
    SC_Server_FinishCurrentRequestDeferred(s, rc);
}

void SC_Server_FinishCurrentRequest(SC_Server* s, SC_Error_t status) {
    // The game may release the client (and so this server) from the callback: that release
    // takes effect when the owner is let go at the end.
    void* owner = s->owner && s->retainOwner ? s->retainOwner(s->owner) : nullptr;
    void (*releaseOwner)(void*) = s->releaseOwner;
    SC_Request* request = headRequest(s);
    if (request) {
        dropHead(s);
        // Completed before it is released: the ring may hold the last reference.
        SC_Request_MarkCompleted(request, status);
        SC_Request_Release(request);
    }
    // Only now, after the completion: a request added from the game's callback sees a busy server
    // and is just queued, and the line below starts it.
    s->busy = SC_SERVER_IDLE;
    SC_Server_StartNextQueuedRequest(s);
    if (owner && releaseOwner) releaseOwner(owner); // nothing of the server is touched after this
}

void SC_Server_DeferredCallbackFunc(void* argument) {
    SC_Server* s = static_cast<SC_Server*>(argument);
    SC_Error_t status = s->deferred.status;
    s->deferred.function = nullptr;
    SC_Server_FinishCurrentRequest(s, status);
}

// Finishes the current request from a later call by the platform, so the code now on the stack can
// return first.
void SC_Server_FinishCurrentRequestDeferred(SC_Server* s, SC_Error_t status) {
    s->deferred.function = SC_Server_DeferredCallbackFunc;
    s->deferred.server = s;
    s->deferred.status = status;
    PAL_DeferredCallData call = {SC_Server_DeferredCallbackFunc, s};
    if (PAL_DeferredCall(s->context, &call) != PAL_OK) {
        // Nothing can be queued: finish now rather than leave the queue waiting for good.
        s->deferred.function = nullptr;
        SC_Server_FinishCurrentRequest(s, status);
    }
}

// Receives the end of each transfer; busy tells whether it was the handshake or the head request.
// When the server is idle the report is ignored.
void SC_Server_BayeuxCallback(void* argument, SC_Error_t status) {
    SC_Server* s = static_cast<SC_Server*>(argument);
    if (s->busy == SC_SERVER_HANDSHAKE) {
        SC_Request_Release(s->handshake);
        s->handshake = nullptr;
        if (status != SC_OK) {
            // A failed handshake may have left an id behind; clearing it makes the next request
            // begin with a new handshake.
            s->clientId[0] = '\0';
            finish(s, status);
            return;
        }
        s->busy = SC_SERVER_IDLE;
        // The request that caused the handshake is still at the head and is sent now with the new
        // client id.
        SC_Server_StartNextQueuedRequest(s);
    } else if (s->busy == SC_SERVER_REQUEST) {
        finish(s, status);
    }
}

SC_Error_t SC_Server_BayeuxHandshakeCallback(void* argument, SC_JSONBuilder* builder) {
    SC_Server* s = static_cast<SC_Server*>(argument);
    // Without a handshake callback nothing is added, and that is not an error.
    return s->handshakeCallback ? s->handshakeCallback(s->handshakeContext, builder) : SC_OK;
}

// A running request is aborted and leaves the ring at once, and the next one starts. One that is
// not running is only marked.
void SC_Server_CancelRequest(SC_Server* s, SC_Request* request) {
    if (!s || !request) return;
    if (SC_Request_GetRequestState(request) == SC_REQUEST_STATE_EXECUTING && headRequest(s) == request) {
        // Keeps the request alive after the ring's reference is gone, until it has been marked as
        // cancelled.
        SC_Request_Retain(request);
        withStarting(s, [&] {
            SC_BayeuxConnection_AbortRequest(s->connection);
            return 0;
        });
        s->busy = SC_SERVER_IDLE;
        dropHead(s);
        SC_Request_Release(request); // the ring's reference
        SC_Request_MarkCompleted(request, SC_REQUEST_CANCELLED);
        SC_Request_Release(request);
        SC_Server_StartNextQueuedRequest(s);
        return;
    }
    // A waiting request keeps its place and still counts towards the queue limit until it reaches
    // the head, where it is discarded.
    SC_Request_MarkCompleted(request, SC_REQUEST_CANCELLED);
}
