// The controller base: one request at a time, the session authenticated first.
#include "sc_request.h"

#include "sc_server.h"
#include "sc_session.h"

// Runs one request at a time on behalf of a game and reports the outcome through one callback.
// Starting a request replaces the one before it, has the session authenticated when it is not yet,
// and queues the request with the session's server. A failed authentication comes in through the
// session callback, which drops the request and tells the game. The controller holds references to
// its session, its current request and, once needed, a session controller, and gives them back in
// SC_RequestController_ImplDestroy.
static void SC_RequestController_Destroy(SC_RequestController* controller) {
    SC_RequestController_ImplDestroy(controller);
}
SC_DEFINE_TYPE(RequestController, SC_RequestController_Destroy, SC_RequestController_Describe);

// The null check comes before any field is written. The caller keeps its own session reference, as
// the controller takes another.
SC_Error_t SC_RequestController_Initialize(SC_RequestController* c, SC_Session* session, SC_CompletionCallback_t callback,
                                           void* cookie) {
    if (!c || !session) return SC_INVALID_ARGUMENT;
    c->session = SC_Session_Retain(session);
    c->sessionController = nullptr;
    c->request = nullptr;
    c->callback = callback;
    c->cookie = cookie;
    return SC_OK;
}

SC_Error_t SC_RequestController_New(SC_RequestController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                    void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    SC_RequestController* c = static_cast<SC_RequestController*>(SC_Object_Alloc(sizeof(SC_RequestController)));
    if (!c) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(c);
    SC_OBJECT_SET_TYPE(c, RequestController);
    SC_RequestController_Initialize(c, session, callback, cookie);
    SC_Object_CreationHook(c);
    *out = c;
    return SC_OK;
}

// The request goes first, because cancelling it needs the server of c->session. The session
// controller has c as its callback context, so it is reset before its release. The session is
// given up after both.
void SC_RequestController_ImplDestroy(SC_RequestController* c) {
    SC_RequestController_ReleaseRequest(c);
    if (c->sessionController) {
        SC_SessionController_Reset(c->sessionController);
        SC_SessionController_Release(c->sessionController);
        c->sessionController = nullptr;
    }
    SC_Session_Release(c->session);
    SC_Object_ImplDestroy(c);
}

int SC_RequestController_Describe(SC_RequestController* c, char* buffer, size_t size) {
    // The request's text is limited to this buffer; without a request the placeholder is printed.
    char request[100] = "<<null>>";
    if (c->request) SC_Object_Describe(c->request, request, sizeof request);
    return PAL_SnPrintf(buffer, size, "%s <%p>: Req:%s [%u]", SC_Object_TypeName(c), static_cast<void*>(c), request,
                        static_cast<unsigned>(SC_Object_GetRetainCount(c)));
}

void SC_RequestController_CancelRequest(SC_RequestController* c, SC_Request* request) {
    SC_Server_CancelRequest(SC_Session_GetServer(c->session), request);
}

// Cancels through the server what is enqueued or executing; a new request is marked cancelled,
// which runs no callback, and a completed one is merely released.
void SC_RequestController_ReleaseRequest(SC_RequestController* c) {
    SC_Request* request = c->request;
    if (!request) return;
    // Cleared before the cancel, so that a call leading back here finds no request and cannot
    // release it twice.
    c->request = nullptr;
    int state = SC_Request_GetRequestState(request);
    if (state == SC_REQUEST_STATE_ENQUEUED || state == SC_REQUEST_STATE_EXECUTING)
        SC_RequestController_CancelRequest(c, request);
    else if (state == SC_REQUEST_STATE_NEW)
        SC_Request_MarkCompleted(request, SC_REQUEST_CANCELLED);
    SC_Request_Release(request);
}

void SC_RequestController_Reset(SC_RequestController* c) {
    if (c && c->request) SC_RequestController_ReleaseRequest(c);
}

// The controller takes its own reference and the caller keeps its own, to be released after the
// call whatever the result.
SC_Error_t SC_RequestController_StartRequest(SC_RequestController* c, SC_Request* request) {
    if (!c || !request) return SC_INVALID_ARGUMENT;
    SC_RequestController_ReleaseRequest(c);
    c->request = SC_Request_Retain(request);
    int state = SC_Session_GetState(c->session);
    // A session already authenticating needs no second attempt. Otherwise authentication is
    // started before the request is added below, which puts the session request ahead of it.
    if (state != SC_SESSION_AUTHENTICATING && state != SC_SESSION_AUTHENTICATED) {
        // The session controller is made once and used again by later starts, until a failed start
        // or the destruction of this controller removes it.
        if (!c->sessionController) {
            SC_Error_t rc = SC_SessionController_New(&c->sessionController, SC_RequestController_SessionCallback, c,
                                                     c->session);
            if (rc != SC_OK) return rc;
        }
        SC_Error_t rc = SC_SessionController_AuthenticateSession(c->sessionController);
        if (rc != SC_OK) return rc;
    }
    SC_Error_t rc = SC_Server_AddRequest(SC_Session_GetServer(c->session), request);
    if (rc != SC_OK) {
        SC_RequestController_ReleaseRequest(c);
        // The request is not going out, so the authentication begun for it is dropped as well and
        // will not report to this controller later. The caller learns of the failure from the
        // return value.
        if (c->sessionController) {
            SC_SessionController_Reset(c->sessionController);
            SC_SessionController_Release(c->sessionController);
            c->sessionController = nullptr;
        }
    }
    return rc;
}

void SC_RequestController_SessionCallback(void* controller, SC_Error_t status) {
    SC_RequestController* c = static_cast<SC_RequestController*>(controller);
    if (status == SC_OK) return; // the queued request goes out after the session request
    SC_Object_Retain(c);         // the game may release the controller in its callback
    // Dropped before the callback runs, so the game can start another request from there without
    // the failed one in its place.
    SC_RequestController_ReleaseRequest(c);
    SC_RequestController_InvokeCallback(c, status);
    SC_Object_Release(c);
}

// The callback is optional; without one the outcome is not reported.
void SC_RequestController_InvokeCallback(SC_RequestController* c, SC_Error_t status) {
    if (c->callback) c->callback(c->cookie, status);
}

SC_Session* SC_RequestController_GetSession(SC_RequestController* c) { return c->session; }
SC_Request* SC_RequestController_GetRequest(SC_RequestController* c) { return c->request; }
// Unlike the two getters above, this one and the next accept a null controller and return null for
// it.
SC_User* SC_RequestController_GetUser(SC_RequestController* c) { return c ? SC_Session_GetUser(c->session) : nullptr; }
SC_Game* SC_RequestController_GetGame(SC_RequestController* c) { return c ? SC_Session_GetGame(c->session) : nullptr; }
SC_RequestController* SC_RequestController_Retain(SC_RequestController* c) {
    return static_cast<SC_RequestController*>(SC_Object_Retain(c));
}
void SC_RequestController_Release(SC_RequestController* c) { SC_Object_Release(c); }
