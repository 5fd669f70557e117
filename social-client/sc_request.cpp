// The request base: the message envelope every request writes and the reply envelope it reads.
#include "sc_request.h"

#include <stdio.h>
#include <string.h>

// Takes a request from creation to its completion callback, writes the message around its data and
// reads the message that comes back. The state moves from new through enqueued and executing to
// completed. Request kinds plug in through a function table: serializing asks for channel, method
// and data, and parsing hands over the data value and asks for a verdict at the end. The reply
// readers store status, token and error code in the request. Initialize a request first, then set
// its token and ids before serializing or parsing, as both use the token buffer.
void SC_Request_Initialize(SC_Request* request, SC_RequestCallback_t callback, void* context, unsigned int flags) {
    SC_PARAM_CHECK(request != NULL);
    request->state = SC_REQUEST_STATE_NEW;
    request->callback = callback;
    request->callbackContext = context;
    request->completionStatus = SC_OK;
    request->extStatus = 0;
    request->errorCode = 0;
    request->messageId = 0;
    request->clientId = nullptr;
    request->token = nullptr;
    request->tokenSize = 0;
    request->flags = flags;
    request->replyState = 0;
}

void SC_Request_MarkEnqueued(SC_Request* request) { request->state = SC_REQUEST_STATE_ENQUEUED; }

void SC_Request_MarkExecuting(SC_Request* request) { request->state = SC_REQUEST_STATE_EXECUTING; }

// The first completion wins and later calls return at once, so the callback runs at most once. A
// cancelled request completes without a callback.
void SC_Request_MarkCompleted(SC_Request* request, SC_Error_t status) {
    if (request->state == SC_REQUEST_STATE_COMPLETED) return;
    request->state = SC_REQUEST_STATE_COMPLETED;
    request->completionStatus = status;
    // State and status are set before this call, so that SC_RequestController_ReleaseRequest, when
    // reached from the callback, sees a completed request and does not cancel it. Nothing touches
    // the request afterwards, since the callback may drop the last reference.
    if (status != SC_REQUEST_CANCELLED && request->callback) request->callback(request->callbackContext, status);
}

int SC_Request_GetRequestState(SC_Request* request) { return request->state; }
SC_Error_t SC_Request_GetRequestCompletionStatus(SC_Request* request) { return request->completionStatus; }
int SC_Request_GetExtStatus(SC_Request* request) { return request->extStatus; }
unsigned int SC_Request_GetRequestFlags(SC_Request* request) { return request->flags; }

int SC_Request_GetRequestMethod(SC_Request* request) {
    const SC_Request_vmt* vmt = SC_REQUEST_VMT(request);
    return vmt->getRequestMethod ? vmt->getRequestMethod(request) : SC_REQUEST_METHOD_GET;
}

// There is no default channel: a table without this entry fails with SC_INVALID_STATE. On success
// the caller owns the string and must release it.
SC_Error_t SC_Request_GetChannel(SC_Request* request, SC_String** channel) {
    const SC_Request_vmt* vmt = SC_REQUEST_VMT(request);
    if (!vmt->getChannel) return SC_INVALID_STATE;
    return vmt->getChannel(request, channel);
}

SC_Error_t SC_Request_SerializeData(SC_Request* request, SC_JSONBuilder* builder) {
    const SC_Request_vmt* vmt = SC_REQUEST_VMT(request);
    // A request flagged as having data but without a writer sends an empty object, so the "data"
    // key still gets a value.
    if (!vmt->appendData) {
        SC_Error_t rc = SC_JSONBuilder_StartObject(builder);
        return rc ? rc : SC_JSONBuilder_CloseObject(builder);
    }
    return vmt->appendData(request, builder);
}

// The pointers are stored as they are, so both texts must outlive their use by the request. token
// is also written to: onExtString copies the reply's token into it, so tokenSize must be the whole
// buffer, terminator included.
void SC_Request_SetTokenAndIds(SC_Request* request, int id, char* token, size_t tokenSize, const char* clientId) {
    request->messageId = id;
    request->token = token;
    request->tokenSize = tokenSize;
    request->clientId = clientId;
}

// Writes an array holding one message, for example
// [{"id":7,"clientId":"c","channel":"/service/games/g/scores/rankings","ext":{"token":"t","method":"GET"},"data":{...}}].
// An empty or null client id or token leaves its key out. The first failing step ends the function
// with its error and a half-written builder.
SC_Error_t SC_Request_SerializeImpl(SC_Request* request, SC_JSONBuilder* builder) {
    static const char* const methods[] = {"GET", "POST", "PUT", "DELETE"};
    SC_Error_t rc;
#define SC_TRY(expression)        \
    do {                          \
        rc = (expression);        \
        if (rc != SC_OK) return rc; \
    } while (0)
    SC_TRY(SC_JSONBuilder_StartArray(builder));
    SC_TRY(SC_JSONBuilder_StartObject(builder));
    SC_TRY(SC_JSONBuilder_AddInt(builder, "id", request->messageId));
    if (request->clientId && request->clientId[0]) SC_TRY(SC_JSONBuilder_AddString(builder, "clientId", request->clientId));
    SC_String* channel = nullptr;
    SC_TRY(SC_Request_GetChannel(request, &channel));
    // Not wrapped in SC_TRY, which would return on failure before the channel is released.
    rc = SC_JSONBuilder_AddScString(builder, "channel", channel);
    SC_String_Release(channel);
    if (rc != SC_OK) return rc;
    SC_TRY(SC_JSONBuilder_AddKey(builder, "ext"));
    SC_TRY(SC_JSONBuilder_StartObject(builder));
    if (request->token && request->token[0]) SC_TRY(SC_JSONBuilder_AddString(builder, "token", request->token));
    int method = SC_Request_GetRequestMethod(request);
    // The method value indexes the table, so the table's order must follow the SC_REQUEST_METHOD
    // constants. A value outside 0 to 3 is sent as GET.
    SC_TRY(SC_JSONBuilder_AddString(builder, "method", method >= 0 && method <= 3 ? methods[method] : "GET"));
    SC_TRY(SC_JSONBuilder_CloseObject(builder));
    if (request->flags & SC_REQUEST_FLAG_HAS_DATA) {
        SC_TRY(SC_JSONBuilder_AddKey(builder, "data"));
        SC_TRY(SC_Request_SerializeData(request, builder));
    }
    SC_TRY(SC_JSONBuilder_CloseObject(builder));
    SC_TRY(SC_JSONBuilder_CloseArray(builder));
#undef SC_TRY
    return SC_OK;
}

// ---- Reply envelope ---------------------------------------------------------------------------

namespace {

enum { kFieldExt, kFieldData, kFieldClientId, kFieldId, kFieldChannel, kFieldStatus, kFieldToken };
// The envelope is an array around one object: waiting until the array opens, in the array while
// the object is read, done once the object has ended.
enum { kReplyWaiting = 0, kReplyInArray = 1, kReplyObjectDone = 2 };

SC_Error_t onExtString(void* target, int field, const void* value) {
    SC_Request* request = static_cast<SC_Request*>(target);
    const char* text = static_cast<const char*>(value);
    if (field == kFieldStatus) {
        // A decimal text such as "200".
        if (!text[0] || strlen(text) > 9) return SC_PARSE_ERROR;
        // Nine digits at most keep the sum within an int, as 999999999 is below 2147483647. "200"
        // builds up as 2, 20, 200; a sign or a space is refused.
        int status = 0;
        for (const char* p = text; *p; ++p) {
            if (*p < '0' || *p > '9') return SC_PARSE_ERROR;
            status = status * 10 + (*p - '0');
        }
        request->extStatus = status;
        return SC_OK;
    }
    // The token replaces the stored one only when it fits; an oversized one leaves it as it was.
    size_t length = strlen(text);
    // The comparison leaves room for the terminator that memcpy copies along: a 33-byte buffer
    // takes up to 32 characters. A request without a token buffer fails here too.
    if (!request->token || length >= request->tokenSize) return SC_PARSE_ERROR;
    memcpy(request->token, text, length + 1);
    return SC_OK;
}

SC_Error_t onData(void* target, int, SC_JSONParser* parser);

const SC_JSONField kExtFields[] = {
    {"status", kFieldStatus, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, onExtString},
    {"token", kFieldToken, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, onExtString},
    {nullptr, 0, 0, 0, nullptr},
};

// Hung on the closing row of kReplyFields, this marks the object as read, the condition under
// which replyScope accepts the end of the array.
SC_Error_t onReplyObjectDone(void* target) {
    static_cast<SC_Request*>(target)->replyState = kReplyObjectDone;
    return SC_OK;
}

// clientId, id and channel are skipped and have no setter, so their values are not stored in the
// request.
const SC_JSONField kReplyFields[] = {
    {"ext", kFieldExt, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_OBJECT, kExtFields},
    {"data", kFieldData, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_CUSTOM, onData},
    {"clientId", kFieldClientId, SC_JSON_FIELD_MANDATORY | SC_JSON_FIELD_SKIP, SC_JSON_TYPE_STRING, nullptr},
    {"id", kFieldId, SC_JSON_FIELD_MANDATORY | SC_JSON_FIELD_SKIP, SC_JSON_TYPE_INTEGER, nullptr},
    {"channel", kFieldChannel, SC_JSON_FIELD_MANDATORY | SC_JSON_FIELD_SKIP, SC_JSON_TYPE_STRING, nullptr},
    {nullptr, 0, 0, 0, onReplyObjectDone},
};

// A table with just its closing row: no key has a reader, so nothing is stored.
const SC_JSONField kSkipAll[] = {{nullptr, 0, 0, 0, nullptr}};

SC_Error_t onData(void* target, int, SC_JSONParser* parser) {
    SC_Request* request = static_cast<SC_Request*>(target);
    const SC_Request_vmt* vmt = SC_REQUEST_VMT(request);
    if (vmt->parseData) return vmt->parseData(request, parser);
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, request, parser, kSkipAll, SC_JSON_BINDING_DELETE_ON_POP);
}

// Sees the events at the level of the outer array. The opening bracket pushes a binding that reads
// the message object; the closing bracket counts as the end once that object is done.
SC_Error_t replyScope(SC_JSONParser* parser, void* context, int event, int level) {
    SC_Request* request = static_cast<SC_Request*>(context);
    if (event == SC_JSON_ARRAY_BEGIN && request->replyState == kReplyWaiting) {
        request->replyState = kReplyInArray;
        SC_JSONObjectBinding* binding = nullptr;
        return SC_JSONObjectBinding_New(&binding, request, parser, kReplyFields, SC_JSON_BINDING_DELETE_ON_POP);
    }
    if (event == SC_JSON_ARRAY_END && request->replyState == kReplyObjectDone) {
        const SC_Request_vmt* vmt = SC_REQUEST_VMT(request);
        // The verdict waits for the end of the array because JSON keys may come in any order. If
        // data came before ext, a check made in onData would still see extStatus 0.
        SC_Error_t verdict = vmt->validateResponse ? vmt->validateResponse(request) : SC_OK;
        // Popped whatever the verdict, so a refused reply does not leave this delegate on the
        // parser.
        SC_JSONParser_PopDelegate(parser);
        return verdict;
    }
    // A second object, or anything else at the envelope's level.
    return SC_PARSE_ERROR;
}

const SC_JSONParserDelegate kReplyDelegate = {replyScope, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

SC_Error_t onErrorCode(void* target, int, const void* value) {
    static_cast<SC_Request*>(target)->errorCode = *static_cast<const int32_t*>(value);
    return SC_OK;
}

// Message and args are skipped. The code goes to errorCode, which keeps its initial 0 when no
// error object is read.
const SC_JSONField kErrorFields[] = {
    {"message", 0, SC_JSON_FIELD_MANDATORY | SC_JSON_FIELD_SKIP, SC_JSON_TYPE_STRING, nullptr},
    {"args", 1, SC_JSON_FIELD_MANDATORY | SC_JSON_FIELD_SKIP, SC_JSON_TYPE_STRING, nullptr},
    {"code", 2, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onErrorCode},
    {nullptr, 0, 0, 0, nullptr},
};

} // namespace

SC_Error_t SC_Request_StartParsingResponseImpl(SC_Request* request, SC_JSONParser* parser) {
    // Left at kReplyObjectDone by an earlier reply, the state would turn the next opening bracket
    // into a parse error.
    request->replyState = kReplyWaiting;
    return SC_JSONParser_PushDelegate(parser, &kReplyDelegate, request);
}

// Has the signature of a custom field reader, so it fits a field table as well as the direct call
// in SC_RequestKit_ListKey. request must point to a struct that begins with SC_Request, because
// onErrorCode casts it to that.
SC_Error_t SC_Request_ParseErrorObject(void* request, int, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, request, parser, kErrorFields, SC_JSON_BINDING_DELETE_ON_POP);
}

SC_Request* SC_Request_Retain(SC_Request* request) { return static_cast<SC_Request*>(SC_Object_Retain(request)); }
void SC_Request_Release(SC_Request* request) { SC_Object_Release(request); }
void SC_Request_ImplDestroy(SC_Request* request) { SC_Object_ImplDestroy(request); }

int SC_Request_Describe(SC_Request* request, char* buffer, size_t size) {
    return PAL_SnPrintf(buffer, size, "%s <%p> [%u]", SC_Object_TypeName(request), static_cast<void*>(request),
                        static_cast<unsigned>(SC_Object_GetRetainCount(request)));
}

// A null table entry falls back to the standard envelope; a request kind with its own entry
// replaces the whole message, not just its data.
SC_Error_t SC_BayeuxRequest_Serialize(SC_Request* request, SC_JSONBuilder* builder) {
    const SC_Request_vmt* vmt = SC_REQUEST_VMT(request);
    return vmt->serialize ? vmt->serialize(request, builder) : SC_Request_SerializeImpl(request, builder);
}

SC_Error_t SC_BayeuxRequest_StartParsingResponse(SC_Request* request, SC_JSONParser* parser) {
    const SC_Request_vmt* vmt = SC_REQUEST_VMT(request);
    return vmt->startParsing ? vmt->startParsing(request, parser) : SC_Request_StartParsingResponseImpl(request, parser);
}

SC_Request* SC_BayeuxRequest_Retain(SC_Request* request) { return SC_Request_Retain(request); }
void SC_BayeuxRequest_Release(SC_Request* request) { SC_Request_Release(request); }
