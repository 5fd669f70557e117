// HTTPS POST transfers on the client's own I/O thread. The transfer runs with libcurl on that
// thread; each piece of the reply and the end of the transfer come back through the main dispatch
// queue, so the delegate operations below always run on the main thread.
//
// Peer and host verification are always on. The trusted authorities are libcurl's default bundle
// or the CA file given with PAL_HttpClient_SetCAFile. Transfers have a connect time-out, a stall
// time-out (no byte for a while), an overall deadline and a largest reply size; each ends the
// transfer as PAL_HTTP_IO_ERROR. Once a delegate answers "stop" (a bad status, a reply that does
// not decrypt or parse), the transfer ends at once and failed() is not called for it. The HTTPS
// proxy, if any, comes from the platform's network status for each transfer.
#pragma once

#include "pal.h"
#include "sc_types.h"

#include <cstddef>
#include <cstdint>

struct PAL_HttpClient;
struct PAL_HttpRequest;

// Delegate operations, all called on the main thread with the delegate context and the request.
typedef struct PAL_HttpClientDelegate {
    void (*failed)(void* context, PAL_HttpRequest* request, PAL_Error_t error);
    // The HTTP response code, once per transfer before any body piece (also for an empty body).
    // Returns whether to go on delivering the reply.
    SC_Bool (*status)(void* context, PAL_HttpRequest* request, int responseCode);
    // A piece of the body. isLast is set exactly once per complete reply: on the piece that
    // reaches the announced Content-Length, or, when the length is unknown (chunked), on one
    // empty piece after the last one. Returns whether to go on.
    SC_Bool (*body)(void* context, PAL_HttpRequest* request, const uint8_t* bytes, size_t length, SC_Bool isLast);
    void (*finished)(void* context, PAL_HttpRequest* request);
} PAL_HttpClientDelegate;

enum {
    PAL_HTTP_HEADER_CONTENT_TYPE = 0,
    PAL_HTTP_HEADER_ACCEPT = 1,
    PAL_HTTP_HEADER_SDK_VERSION = 2,
    PAL_HTTP_HEADER_USER_AGENT = 3,
    PAL_HTTP_HEADER_TEST_CLIENT = 4,
    PAL_HTTP_HEADER_COUNT = 5
};

// Default time-outs and limits of a transfer: the connection, a stall (no byte for that long), the
// whole transfer, and the size of a reply. Far above what a real reply needs.
#define PAL_HTTP_CONNECT_TIMEOUT_MS 15000
#define PAL_HTTP_STALL_TIMEOUT_MS 30000
#define PAL_HTTP_DEADLINE_MS 60000
#define PAL_HTTP_MAX_REPLY_BYTES (16u * 1024u * 1024u)

PAL_HttpClient* PAL_HttpClient_New(PAL_Context* context, const PAL_HttpClientDelegate* delegate,
                                   void* delegateContext);
// Stops the I/O thread (ending a transfer that is running) and frees the client. Main thread.
void PAL_HttpClient_Free(PAL_HttpClient* client);
// Builds the Basic authorization value; a null user empties it (no Authorization line). 0 or 1.
int PAL_HttpClient_SetCredentials(PAL_HttpClient* client, const char* user, const char* password);
// Trusts only the authorities in this PEM file (null: libcurl's default bundle). 0 or 1.
int PAL_HttpClient_SetCAFile(PAL_HttpClient* client, const char* caFile);
// Time-outs of the next transfers in milliseconds (0 keeps the default).
void PAL_HttpClient_SetTimeouts(PAL_HttpClient* client, long connectMs, long stallMs);
// The overall deadline of each next transfer (milliseconds) and the most bytes its reply may have;
// 0 keeps the default. A transfer over either ends as PAL_HTTP_IO_ERROR.
void PAL_HttpClient_SetLimits(PAL_HttpClient* client, long deadlineMs, size_t maxReplyBytes);
// Starts a transfer after the one before it. On success (0) the client owns the request and frees
// it when the I/O thread is done with it; on failure (PAL_OUT_OF_MEMORY or the queue's code) the
// caller keeps it.
int PAL_HttpClient_SubmitRequest(PAL_HttpClient* client, PAL_HttpRequest* request);
// No delegate operation is called for the current transfer afterwards; a running transfer ends.
void PAL_HttpClient_AbortCurrentRequest(PAL_HttpClient* client);

PAL_HttpRequest* PAL_HttpRequest_CreatePostRequest(const char* url, const void* body, size_t length);
PAL_HttpRequest* PAL_HttpRequest_CreateGetRequest(const char* url);
// Copies the value. 0 or 1.
int PAL_HttpRequest_SetRequestHeader(PAL_HttpRequest* request, int index, const char* value);
const char* PAL_HttpRequest_GetHeaderName(int index);
// Only for a request that was never submitted.
void PAL_HttpRequest_Free(PAL_HttpRequest* request);

// Writes "Basic " + Base64(user ":" password) into buffer (size bytes); 0, or 1 when it does not fit.
int PAL_HttpAuth_PrepareHeader(char* buffer, size_t size, const char* user, const char* password);
