// The Bayeux handshake: its message and the small state machine that reads its reply.
#include "sc_server.h"

#include <string.h>

namespace {

// Writes the handshake message and judges the reply from parser events, without building a tree.
// onScope follows the nesting, onKey notes which key the coming value belongs to, and the value
// callbacks pass through scalar, which uses up that key and checks the type. Token and client id
// are copied into the caller's buffers as they arrive. When the outer array closes, result turns
// what was collected into the final code. startParsing must reset the state before the first
// event.
enum Key { kNone, kClientId, kSuccessful, kAuthSuccessful, kError, kExt, kToken, kStatus, kOther };

typedef struct SC_HandshakeRequest {
    SC_Request base;
    SC_HandshakeCallback_t callback;
    void* callbackContext;
    int depth;        // JSON nesting inside the reply
    bool objectSeen;  // the array's one object has begun
    bool objectDone;
    bool inExt;       // depth 3 is the "ext" object
    int skipBelow;    // skipping a value: events until depth falls back to this
    Key key;
    // Both text buffers belong to the caller and must stay valid until the reply has been read;
    // destroy does not free them.
    char* token;
    size_t tokenSize;
    char* clientId;
    size_t clientIdSize;
    bool unsuccessful;
    int extStatus;
    int errorCode;
} SC_HandshakeRequest;

SC_HandshakeRequest* self(void* context) { return static_cast<SC_HandshakeRequest*>(context); }

void destroy(SC_HandshakeRequest* request) { SC_Request_ImplDestroy(&request->base); }

SC_Error_t serialize(SC_Request* base, SC_JSONBuilder* b) {
    SC_HandshakeRequest* r = self(base);
    SC_Error_t rc;
#define SC_TRY(expression)          \
    do {                            \
        rc = (expression);          \
        if (rc != SC_OK) return rc; \
    } while (0)
    SC_TRY(SC_JSONBuilder_StartArray(b));
    SC_TRY(SC_JSONBuilder_StartObject(b));
    SC_TRY(SC_JSONBuilder_AddString(b, "channel", "/meta/handshake"));
    SC_TRY(SC_JSONBuilder_AddKey(b, "supportedConnectionTypes"));
    SC_TRY(SC_JSONBuilder_StartArray(b));
    // Array elements carry no key, hence the null.
    SC_TRY(SC_JSONBuilder_AddString(b, nullptr, "request-response"));
    SC_TRY(SC_JSONBuilder_CloseArray(b));
    SC_TRY(SC_JSONBuilder_AddString(b, "version", "1.0"));
    SC_TRY(SC_JSONBuilder_AddKey(b, "ext"));
    SC_TRY(SC_JSONBuilder_StartObject(b));
    SC_TRY(SC_JSONBuilder_AddKey(b, "api"));
    SC_TRY(SC_JSONBuilder_StartObject(b));
    SC_TRY(SC_JSONBuilder_AddInt(b, "version", 3));
    SC_TRY(SC_JSONBuilder_CloseObject(b));
    // Runs while "ext" is open, so the callback can add members beside "api". It must close
    // whatever it opens, or the closing calls below would end the wrong structures.
    if (r->callback) SC_TRY(r->callback(r->callbackContext, b));
    SC_TRY(SC_JSONBuilder_CloseObject(b));
    SC_TRY(SC_JSONBuilder_CloseObject(b));
    SC_TRY(SC_JSONBuilder_CloseArray(b));
#undef SC_TRY
    return SC_OK;
}

// The error code is judged first, so a reply with code 111 and no token reports 111 rather than a
// general failure. An empty client id or token counts as missing. startParsing does not clear
// these buffers, so the caller must pass them in holding empty strings.
SC_Error_t result(SC_HandshakeRequest* r) {
    if (r->errorCode == 111) return SC_HANDSHAKE_ERROR_111;
    if (r->errorCode != 0) return SC_UNEXPECTED_STATUS;
    if (!r->clientId[0] || !r->token[0] || r->unsuccessful) return SC_HANDSHAKE_FAILED;
    return SC_OK;
}

bool skipping(SC_HandshakeRequest* r) { return r->skipBelow >= 0; }

SC_Error_t onScope(SC_JSONParser* parser, void* context, int event, int) {
    SC_HandshakeRequest* r = self(context);
    bool begin = event == SC_JSON_ARRAY_BEGIN || event == SC_JSON_OBJECT_BEGIN;
    // While skipping, only the depth is tracked. An unknown object met at depth 2 sets skipBelow
    // to 2 and depth to 3; an inner array takes depth to 4 and back to 3, and the object's end
    // brings it to 2, where normal reading resumes.
    if (skipping(r)) {
        r->depth += begin ? 1 : -1;
        if (r->depth == r->skipBelow) r->skipBelow = -1;
        return SC_OK;
    }
    if (begin) {
        if (r->depth == 0) {
            if (event != SC_JSON_ARRAY_BEGIN) return SC_PARSE_ERROR;
        } else if (r->depth == 1) {
            if (event != SC_JSON_OBJECT_BEGIN || r->objectSeen) return SC_PARSE_ERROR;
            r->objectSeen = true;
        } else if (r->depth == 2 && r->key == kExt && event == SC_JSON_OBJECT_BEGIN) {
            r->inExt = true;
        } else if (r->depth == 2 && r->key != kOther && r->key != kExt) {
            return SC_PARSE_ERROR; // a structure where a known key wants a scalar
        } else {
            r->skipBelow = r->depth; // an unknown value, at any depth
        }
        r->depth++;
        // The structure was the value of the pending key, so that key is used up.
        r->key = kNone;
        return SC_OK;
    }
    r->depth--;
    r->key = kNone;
    if (r->depth == 2 && r->inExt) r->inExt = false;
    if (r->depth == 1) {
        if (event != SC_JSON_OBJECT_END) return SC_PARSE_ERROR;
        r->objectDone = true;
    }
    if (r->depth == 0) {
        if (event != SC_JSON_ARRAY_END || !r->objectDone) return SC_PARSE_ERROR;
        SC_Error_t verdict = result(r);
        // The delegate removes itself once the array has ended, even when the verdict is an error.
        SC_JSONParser_PopDelegate(parser);
        return verdict;
    }
    return SC_OK;
}

SC_Error_t onKey(SC_JSONParser*, void* context, const char* key) {
    SC_HandshakeRequest* r = self(context);
    if (skipping(r)) return SC_OK;
    // Unknown keys become kOther, which lets their values pass. The same name can differ by place:
    // "token" counts inside "ext" but is unknown at depth 2.
    r->key = kOther;
    if (r->depth == 2) {
        if (!strcmp(key, "clientId")) r->key = kClientId;
        else if (!strcmp(key, "successful")) r->key = kSuccessful;
        else if (!strcmp(key, "authSuccessful")) r->key = kAuthSuccessful;
        else if (!strcmp(key, "error")) r->key = kError;
        else if (!strcmp(key, "ext")) r->key = kExt;
    } else if (r->depth == 3 && r->inExt) {
        if (!strcmp(key, "token")) r->key = kToken;
        else if (!strcmp(key, "status")) r->key = kStatus;
    }
    return SC_OK;
}

// A scalar: outside the object it is malformed; a known key wants its own type.
SC_Error_t scalar(SC_HandshakeRequest* r, Key expected, bool matches) {
    if (skipping(r)) return SC_OK;
    if (r->depth < 2) return SC_PARSE_ERROR;
    Key key = r->key;
    r->key = kNone;
    // Scalars under unknown keys are ignored, but "ext" has to be an object, so a scalar there is
    // a parse error.
    if (key == kOther || key == kNone || key == kExt) return key == kExt ? SC_PARSE_ERROR : SC_OK;
    (void)expected;
    return matches ? SC_OK : SC_PARSE_ERROR;
}

// Refuses a text that does not fit instead of cutting it. The size includes the terminator: a
// buffer of 4 takes "abc" but not "abcd".
SC_Error_t copyText(char* buffer, size_t size, const char* text) {
    size_t length = strlen(text);
    if (length >= size) return SC_PARSE_ERROR;
    memcpy(buffer, text, length + 1);
    return SC_OK;
}

SC_Error_t onString(SC_JSONParser*, void* context, const char* text) {
    SC_HandshakeRequest* r = self(context);
    // Read before calling scalar, which resets r->key.
    Key key = r->key;
    SC_Error_t rc = scalar(r, key, key == kClientId || key == kError || key == kToken);
    if (rc != SC_OK || skipping(r)) return rc;
    if (key == kClientId) return copyText(r->clientId, r->clientIdSize, text);
    if (key == kToken) return copyText(r->token, r->tokenSize, text);
    if (key == kError) {
        // "111::..." carries the service's error code in its leading digits (at most three).
        int code = 0;
        // "111::" builds 1, 11, 111 and stops. A text without leading digits gives 0, which result
        // treats as no error.
        for (int i = 0; i < 3 && text[i] >= '0' && text[i] <= '9'; ++i) code = code * 10 + (text[i] - '0');
        r->errorCode = code;
    }
    return SC_OK;
}

SC_Error_t onBoolean(SC_JSONParser*, void* context, int value) {
    SC_HandshakeRequest* r = self(context);
    Key key = r->key;
    SC_Error_t rc = scalar(r, key, key == kSuccessful || key == kAuthSuccessful);
    // Either flag being false marks the handshake as failed, and a later true does not undo it.
    if (rc == SC_OK && !skipping(r) && (key == kSuccessful || key == kAuthSuccessful) && !value) r->unsuccessful = true;
    return rc;
}

SC_Error_t onInteger(SC_JSONParser*, void* context, int32_t value) {
    SC_HandshakeRequest* r = self(context);
    Key key = r->key;
    SC_Error_t rc = scalar(r, key, key == kStatus);
    if (rc == SC_OK && key == kStatus && !skipping(r)) r->extStatus = value;
    return rc;
}

// Serves the value kinds that no known key accepts, so they pass only under unknown keys or while
// skipping.
SC_Error_t onOther(SC_HandshakeRequest* r) { return scalar(r, r->key, false); }

const SC_JSONParserDelegate kDelegate = {
    onScope,
    onKey,
    [](SC_JSONParser*, void* c) { return onOther(self(c)); },
    onBoolean,
    onInteger,
    [](SC_JSONParser*, void* c, double) { return onOther(self(c)); },
    onString,
    nullptr,
};

SC_Error_t startParsing(SC_Request* base, SC_JSONParser* parser) {
    SC_HandshakeRequest* r = self(base);
    r->depth = 0;
    r->objectSeen = r->objectDone = r->inExt = false;
    r->skipBelow = -1;
    r->key = kNone;
    r->unsuccessful = false;
    r->errorCode = 0;
    return SC_JSONParser_PushDelegate(parser, &kDelegate, r);
}

// The request writes its whole message and reads the whole reply itself, so the slots after these
// two stay null.
const SC_Request_vmt kVmt = {
    {SC_DESTROY_ENTRY(destroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    serialize,
    startParsing,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

SC_TypeInfo kTypeInfo = {"SC_HandshakeRequest", nullptr, nullptr};

} // namespace

SC_Error_t SC_HandshakeRequest_New(SC_Request** out, SC_HandshakeCallback_t callback, void* callbackContext,
                                   char* tokenBuffer, size_t tokenSize, char* clientIdBuffer, size_t clientIdSize) {
    if (!out || !tokenBuffer || !clientIdBuffer || tokenSize == 0 || clientIdSize == 0) return SC_INVALID_ARGUMENT;
    SC_HandshakeRequest* r = static_cast<SC_HandshakeRequest*>(SC_Object_Alloc(sizeof(SC_HandshakeRequest)));
    if (!r) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(r);
    SC_Object_SetType(r, &kVmt.object, &kTypeInfo);
    SC_Request_Initialize(&r->base, nullptr, nullptr, 0);
    r->callback = callback;
    r->callbackContext = callbackContext;
    r->token = tokenBuffer;
    r->tokenSize = tokenSize;
    r->clientId = clientIdBuffer;
    r->clientIdSize = clientIdSize;
    // Must be negative, because skipping treats 0 and above as an active skip.
    r->skipBelow = -1;
    SC_Object_CreationHook(r);
    *out = &r->base;
    return SC_OK;
}
