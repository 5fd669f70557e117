// The encrypted connection to the service: one request becomes one HTTPS POST of its JSON message,
// AES-128-CBC encrypted (the fixed IV again for every message), with the fixed headers and Basic
// authorization; the reply is decrypted and parsed piece by piece, and one status reaches the
// completion callback when the transfer ends.
#pragma once

#include "pal.h"
#include "pal_aes.h"
#include "pal_http.h"
#include "sc_json.h"
#include "sc_request.h"
#include "sc_types.h"

#define SC_SDK_VERSION_TEXT "SC-120123"
#define SC_BAYEUX_DECRYPT_BUFFER_SIZE 8222 // 8192 + room for a carried block
#define SC_BAYEUX_STEP 8192
// The longest single text (a string or a number) a reply may hold, far above any real one. The
// reader keeps a text whole until it ends (and goes over what it kept again with each byte), so
// this also bounds the time one text can cost.
#define SC_BAYEUX_MAX_TEXT_BYTES (16u * 1024u)

typedef void (*SC_BayeuxCallback_t)(void* context, SC_Error_t status);

typedef struct SC_BayeuxConnection {
    char* endpoint;
    SC_Request* request;          // in flight, retained
    PAL_HttpRequest* httpRequest; // in flight (owned by the HTTP client once submitted)
    PAL_HttpClient* httpClient;
    SC_StringBuffer* buffer;
    SC_JSONBuilder* builder;
    SC_JSONParser* parser;
    SC_BayeuxCallback_t callback;
    void* callbackContext;
    SC_Error_t status;
    SC_Bool replyComplete;        // the last piece was parsed as a complete document
    PAL_AES* aes;
    uint8_t iv[16];
    uint8_t key[16];
    uint8_t* decryptBuffer;
    SC_Bool testClient;
    // The reply's text tokens as they are decrypted: the state of the scan (0 between tokens,
    // 1 in a number or literal, 2 in a string, 3 after a backslash in one) and the current length.
    size_t maxTextBytes;
    int scanState;
    size_t tokenLength;
    char userAgent[128];
    char sdkVersion[32];
} SC_BayeuxConnection;

// user and password may be null (no Authorization line); key and iv are 16 bytes each.
SC_Error_t SC_BayeuxConnection_New(SC_BayeuxConnection** connection, PAL_Context* context, SC_Bool testClient,
                                   const char* endpoint, const char* user, const char* password, const uint8_t* key,
                                   const uint8_t* iv, SC_BayeuxCallback_t callback, void* callbackContext);
// Trust only the authorities of this PEM file (null: the system's). 0 or 1.
SC_Error_t SC_BayeuxConnection_SetCAFile(SC_BayeuxConnection* connection, const char* caFile);
PAL_HttpClient* SC_BayeuxConnection_GetHttpClient(SC_BayeuxConnection* connection);
// The longest single text a reply may hold (0 keeps the default); a longer one fails the reply as
// SC_INVALID_RESPONSE before the reader has to keep it whole.
void SC_BayeuxConnection_SetTextLimit(SC_BayeuxConnection* connection, size_t maxTextBytes);
// 0, SC_OUT_OF_MEMORY, SC_HTTP_ERROR, or the request's serialization error.
SC_Error_t SC_BayeuxConnection_StartRequest(SC_BayeuxConnection* connection, SC_Request* request);
void SC_BayeuxConnection_AbortRequest(SC_BayeuxConnection* connection);
void SC_BayeuxConnection_Delete(SC_BayeuxConnection* connection);

// HTTP client delegate operations.
void SC_BayeuxConnection_OnRequestFailed(void* connection, PAL_HttpRequest* request, PAL_Error_t error);
SC_Bool SC_BayeuxConnection_OnRequestStatus(void* connection, PAL_HttpRequest* request, int responseCode);
SC_Bool SC_BayeuxConnection_OnRequestBody(void* connection, PAL_HttpRequest* request, const uint8_t* bytes,
                                          size_t length, SC_Bool isLast);
void SC_BayeuxConnection_OnRequestFinished(void* connection, PAL_HttpRequest* request);
