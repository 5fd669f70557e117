/*
 * Sends a request as AES-encrypted JSON in an HTTP POST and feeds the decrypted reply to a JSON
 * parser piece by piece. StartRequest serializes, encrypts and submits; the HTTP client then
 * reports back through the hooks in kHttpDelegate. The status hook prepares cipher, text scan and
 * parser, the body hook decrypts, checks and parses, and the finished hook gives the outcome to
 * the callback. The hooks leave their errors in status. Cipher, parser, builder and buffers are
 * shared by successive requests and there is one request slot, so one request runs at a time.
 */
#include "sc_bayeux_connection.h"

#include <openssl/crypto.h>

#include <stdlib.h>
#include <string.h>

static const char* kSource = "sc_bayeux_connection.c";

// OnRequestBody decrypts up to SC_BAYEUX_STEP bytes into this buffer in one call, so a change to
// either size has to keep this true.
static_assert(SC_BAYEUX_DECRYPT_BUFFER_SIZE >= PAL_AES_DECRYPT_OUTPUT_SIZE(SC_BAYEUX_STEP),
              "a decrypted step must fit the decryption buffer");

namespace {

const PAL_HttpClientDelegate kHttpDelegate = {
    SC_BayeuxConnection_OnRequestFailed,
    SC_BayeuxConnection_OnRequestStatus,
    SC_BayeuxConnection_OnRequestBody,
    SC_BayeuxConnection_OnRequestFinished,
};

// Follows the reply's text tokens over the decrypted bytes; false when one grows past the limit.
bool textsWithinLimit(SC_BayeuxConnection* c, const uint8_t* bytes, size_t length) {
    // State and run length are kept in the connection between calls, so a text split over two
    // steps is counted as one. The opening quote counts too: with a limit of 4, a string of three
    // bytes reaches 4 and passes, and a fourth byte makes 5 and fails.
    enum { kBetween = 0, kLiteral = 1, kString = 2, kEscape = 3 };
    int state = c->scanState;
    size_t run = c->tokenLength;
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        if (state == kString || state == kEscape) {
            if (state == kString && b == '"') {
                state = kBetween;
                run = 0;
                continue;
            }
            // The byte after a backslash leads back to kString whatever it is, so an escaped quote
            // does not close the string.
            state = state == kString && b == '\\' ? kEscape : kString;
            ++run;
        } else if (b == '"') {
            state = kString;
            run = 1;
        } else if (strchr("{}[],: \t\n\r", b) && b != 0) {
            // A zero byte is kept out of this branch, because strchr would match it with the end
            // of the list; it counts as part of a literal.
            state = kBetween;
            run = 0;
        } else {
            state = kLiteral;
            ++run;
        }
        if (run > c->maxTextBytes) return false;
    }
    c->scanState = state;
    c->tokenLength = run;
    return true;
}

// Uses sdkVersion, which therefore has to be filled in before the call. A missing or empty part
// becomes Unknown, as do all four without a context. The part strings are freed here.
void buildUserAgent(SC_BayeuxConnection* connection, PAL_Context* context) {
    char* parts[4] = {nullptr, nullptr, nullptr, nullptr};
    if (context) {
        PAL_GetSystemName(context, &parts[0]);
        PAL_GetSystemVersion(context, &parts[1]);
        PAL_GetDeviceModel(context, &parts[2]);
        PAL_GetPlatformName(context, &parts[3]);
    }
    auto text = [&](int i) { return parts[i] && parts[i][0] ? parts[i] : "Unknown"; };
    PAL_SnPrintf(connection->userAgent, sizeof connection->userAgent, "Unknown/1.0  %s/%s (%s) SC-%s/%s", text(0),
                 text(1), text(2), text(3), connection->sdkVersion);
    for (char* part : parts) PAL_Free(part);
}

} // namespace

SC_Error_t SC_BayeuxConnection_New(SC_BayeuxConnection** out, PAL_Context* context, SC_Bool testClient,
                                   const char* endpoint, const char* user, const char* password, const uint8_t* key,
                                   const uint8_t* iv, SC_BayeuxCallback_t callback, void* callbackContext) {
    if (!out || !endpoint || !key || !iv) return SC_INVALID_ARGUMENT;
    // Zeroed memory matters: if a later step fails, Delete runs on a half-built connection and
    // must find null where nothing was made.
    SC_BayeuxConnection* c = static_cast<SC_BayeuxConnection*>(calloc(1, sizeof(SC_BayeuxConnection)));
    if (!c) return SC_OUT_OF_MEMORY;
    c->callback = callback;
    c->callbackContext = callbackContext;
    c->testClient = testClient;
    c->endpoint = PAL_StrDup(endpoint);
    c->httpClient = PAL_HttpClient_New(context, &kHttpDelegate, c);
    // The chain stops at the first failure. The buffer has to come before the builder, which is
    // created to write into it.
    bool ok = c->endpoint && c->httpClient && PAL_HttpClient_SetCredentials(c->httpClient, user, password) == 0 &&
              SC_StringBuffer_New(&c->buffer, 256, 64) == SC_OK && SC_JSONParser_New(&c->parser) == SC_OK &&
              SC_JSONBuilder_New(&c->builder, c->buffer) == SC_OK;
    if (ok) {
        // The key and the iv are read as 16 bytes each, so the caller has to supply at least that
        // many.
        memcpy(c->key, key, 16);
        memcpy(c->iv, iv, 16);
        c->decryptBuffer = static_cast<uint8_t*>(malloc(SC_BAYEUX_DECRYPT_BUFFER_SIZE));
        c->aes = c->decryptBuffer ? PAL_AES_New(context, c->key, c->iv) : nullptr;
        ok = c->aes != nullptr;
    }
    if (!ok) {
        SC_BayeuxConnection_Delete(c);
        return SC_OUT_OF_MEMORY;
    }
    PAL_StrlCpy(c->sdkVersion, SC_SDK_VERSION_TEXT, sizeof c->sdkVersion);
    c->maxTextBytes = SC_BAYEUX_MAX_TEXT_BYTES;
    buildUserAgent(c, context);
    *out = c;
    return SC_OK;
}

SC_Error_t SC_BayeuxConnection_SetCAFile(SC_BayeuxConnection* connection, const char* caFile) {
    if (!connection) return SC_INVALID_ARGUMENT;
    return PAL_HttpClient_SetCAFile(connection->httpClient, caFile) == 0 ? SC_OK : SC_OUT_OF_MEMORY;
}

PAL_HttpClient* SC_BayeuxConnection_GetHttpClient(SC_BayeuxConnection* connection) {
    return connection ? connection->httpClient : nullptr;
}

void SC_BayeuxConnection_SetTextLimit(SC_BayeuxConnection* connection, size_t maxTextBytes) {
    // A limit of 0 is ignored and the old one stays.
    if (connection && maxTextBytes > 0) connection->maxTextBytes = maxTextBytes;
}

SC_Error_t SC_BayeuxConnection_StartRequest(SC_BayeuxConnection* c, SC_Request* request) {
    if (!c || !request) return SC_INVALID_ARGUMENT;
    SC_JSONBuilder_Reset(c->builder);
    SC_Error_t rc = SC_BayeuxRequest_Serialize(request, c->builder);
    if (rc != SC_OK) return rc;

    size_t length = SC_StringBuffer_Length(c->buffer);
    uint8_t* encrypted = static_cast<uint8_t*>(malloc(PAL_AES_ENCRYPT_OUTPUT_SIZE(length)));
    if (!encrypted) return SC_OUT_OF_MEMORY;
    size_t encryptedLength = 0;
    // The same cipher object also decrypts replies, so it is set back to the starting iv before a
    // new message.
    PAL_AES_Reset(c->aes, c->iv);
    PAL_HttpRequest* http = nullptr;
    if (PAL_AES_Encrypt(c->aes, 1, length, reinterpret_cast<const uint8_t*>(SC_StringBuffer_CharPtr(c->buffer)),
                        encrypted, &encryptedLength) == PAL_OK)
        http = PAL_HttpRequest_CreatePostRequest(c->endpoint, encrypted, encryptedLength);
    // The buffer is freed whether or not encryption worked; http is still null if either step
    // failed.
    free(encrypted);
    if (!http) return SC_OUT_OF_MEMORY;

    bool ok = PAL_HttpRequest_SetRequestHeader(http, PAL_HTTP_HEADER_CONTENT_TYPE, "x-application/sjson") == 0 &&
              PAL_HttpRequest_SetRequestHeader(http, PAL_HTTP_HEADER_ACCEPT, "x-application/sjson") == 0 &&
              PAL_HttpRequest_SetRequestHeader(http, PAL_HTTP_HEADER_SDK_VERSION, c->sdkVersion) == 0 &&
              (!c->testClient || PAL_HttpRequest_SetRequestHeader(http, PAL_HTTP_HEADER_TEST_CLIENT, c->sdkVersion) == 0) &&
              PAL_HttpRequest_SetRequestHeader(http, PAL_HTTP_HEADER_USER_AGENT, c->userAgent) == 0;
    if (!ok) {
        PAL_HttpRequest_Free(http);
        return SC_OUT_OF_MEMORY;
    }

    // Cleared before the submit, since the hooks write both once the transfer runs.
    c->status = SC_OK;
    c->replyComplete = 0;
    int submitted = PAL_HttpClient_SubmitRequest(c->httpClient, http);
    if (submitted != 0) {
        PAL_LOG_ERROR(kSource, ": SC_BayeuxConnection_SendRequest (self = %p, request = %p) : PAL_HttpClient_SubmitRequest failed: %d",
                      static_cast<void*>(c), static_cast<void*>(request), submitted);
        PAL_HttpRequest_Free(http);
        return SC_HTTP_ERROR;
    }
    c->httpRequest = http;
    c->request = SC_BayeuxRequest_Retain(request);
    return SC_OK;
}

// Drops the current request without calling the callback itself. The parser is reset before the
// request is released, because the request set it up to read the reply.
void SC_BayeuxConnection_AbortRequest(SC_BayeuxConnection* c) {
    if (!c) return;
    PAL_HttpClient_AbortCurrentRequest(c->httpClient); // the HTTP client frees its request when done
    c->httpRequest = nullptr;
    SC_Request* request = c->request;
    c->request = nullptr;
    SC_JSONParser_Reset(c->parser);
    SC_BayeuxRequest_Release(request);
}

void SC_BayeuxConnection_Delete(SC_BayeuxConnection* c) {
    if (!c) return;
    // This has to come first, because the hooks on that thread use the parser, the cipher and the
    // buffers freed below.
    PAL_HttpClient_Free(c->httpClient); // stops and joins the I/O thread
    SC_BayeuxRequest_Release(c->request);
    SC_JSONBuilder_Delete(c->builder);
    SC_JSONParser_Delete(c->parser);
    SC_StringBuffer_Delete(c->buffer);
    PAL_AES_Free(c->aes);
    free(c->decryptBuffer);
    free(c->endpoint);
    // OPENSSL_cleanse is used because a plain memset just before free may be optimized away.
    OPENSSL_cleanse(c->key, sizeof c->key);
    OPENSSL_cleanse(c->iv, sizeof c->iv);
    free(c);
}

void SC_BayeuxConnection_OnRequestFailed(void* connection, PAL_HttpRequest*, PAL_Error_t error) {
    SC_BayeuxConnection* c = static_cast<SC_BayeuxConnection*>(connection);
    PAL_LOG_ERROR(kSource, "HTTP request failed, PAL error: %d", static_cast<int>(error));
    // The error is just recorded here; OnRequestFinished hands it to the callback.
    c->status = SC_HTTP_ERROR;
}

SC_Bool SC_BayeuxConnection_OnRequestStatus(void* connection, PAL_HttpRequest*, int responseCode) {
    SC_BayeuxConnection* c = static_cast<SC_BayeuxConnection*>(connection);
    if (responseCode != 200) {
        c->status = SC_HTTP_ERROR;
        PAL_LOG_ERROR(kSource, "HTTP status received: %d", responseCode);
        return 0;
    }
    // The cipher was last used to encrypt the request, and the scan may hold the end of an earlier
    // reply, so both start afresh.
    PAL_AES_Reset(c->aes, c->iv);
    c->scanState = 0;
    c->tokenLength = 0;
    SC_Error_t rc = c->request ? SC_BayeuxRequest_StartParsingResponse(c->request, c->parser) : SC_INVALID_STATE;
    if (rc != SC_OK) {
        c->status = rc == SC_PARSE_ERROR ? SC_INVALID_RESPONSE : rc;
        return 0;
    }
    return 1;
}

SC_Bool SC_BayeuxConnection_OnRequestBody(void* connection, PAL_HttpRequest*, const uint8_t* bytes, size_t length,
                                          SC_Bool isLast) {
    SC_BayeuxConnection* c = static_cast<SC_BayeuxConnection*>(connection);
    if (length == 0 && !isLast) return 1;
    // Runs once even when length is 0, because an empty last piece still has to finish the cipher
    // and the parser. A last piece of two and a half steps takes three rounds, and final is set in
    // the third.
    do {
        size_t step = length > SC_BAYEUX_STEP ? SC_BAYEUX_STEP : length;
        int final = isLast && step == length;
        size_t plain = 0;
        // A reply that does not decrypt (a broken last block, bad padding) is never parsed.
        if (PAL_AES_Decrypt(c->aes, final, step, bytes, c->decryptBuffer, &plain) != PAL_OK) {
            c->status = SC_INVALID_RESPONSE;
            return 0;
        }
        // Checked before parsing, so the parser is not handed the bytes that take a text over the
        // limit.
        if (!textsWithinLimit(c, c->decryptBuffer, plain)) {
            OPENSSL_cleanse(c->decryptBuffer, plain);
            PAL_LOG_ERROR(kSource, "reply holds a text longer than %zu bytes", c->maxTextBytes);
            c->status = SC_INVALID_RESPONSE;
            return 0;
        }
        SC_Error_t rc = SC_JSONParser_ParseChunk(c->parser, c->decryptBuffer, plain, final ? 1 : 0);
        OPENSSL_cleanse(c->decryptBuffer, plain);
        if (rc != SC_OK) {
            c->status = rc == SC_PARSE_ERROR ? SC_INVALID_RESPONSE : rc;
            return 0;
        }
        // Set once the last block has decrypted and the parser has accepted the end of the
        // document; a reply cut short never gets here.
        if (final) c->replyComplete = 1;
        bytes += step;
        length -= step;
    } while (length > 0);
    return 1;
}

void SC_BayeuxConnection_OnRequestFinished(void* connection, PAL_HttpRequest*) {
    SC_BayeuxConnection* c = static_cast<SC_BayeuxConnection*>(connection);
    SC_Error_t status = c->status;
    // A reply that ended before a whole document was read is never a success.
    if (status == SC_OK && !c->replyComplete) status = SC_INVALID_RESPONSE;
    c->httpRequest = nullptr;
    SC_Request* request = c->request;
    // The slot is emptied and the parser reset before the callback, which therefore finds no
    // request in progress. Nothing here touches the connection after the callback returns.
    c->request = nullptr;
    SC_JSONParser_Reset(c->parser);
    SC_BayeuxRequest_Release(request);
    if (c->callback) c->callback(c->callbackContext, status);
}
