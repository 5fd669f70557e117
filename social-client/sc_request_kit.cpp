// The shared request and controller pieces of the service families.
#include "sc_request_kit.h"

#include "pal.h"
#include "sc_json.h"

// Supplies what the service families share: creating requests and controllers, reading list
// replies, building channels and search definitions, and completing a request. A family allocates
// its own struct, which must begin with SC_Request, and gets it back typed and initialized with
// one reference to release. Its reply delegate forwards scope events and keys to the two list
// functions, which keep their place in a state variable owned by the request and call the family's
// hooks. When the reply is done, the family's completion handler ends with SC_RequestKit_Complete.
void* SC_RequestKit_NewRequest(size_t size, const SC_Request_vmt* vmt, SC_TypeInfo* typeInfo,
                               SC_RequestCallback_t callback, void* context, unsigned int flags) {
    auto* request = static_cast<SC_Request*>(SC_Object_Alloc(size));
    if (!request) return nullptr;
    SC_Object_Initialize(request);
    SC_Object_SetType(request, &vmt->object, typeInfo);
    SC_Request_Initialize(request, callback, context, flags);
    return request;
}

// controller and base name the same object, once as the family's struct and once as its first
// part. The creation hook runs last, when the base fields are filled in.
SC_Error_t SC_RequestKit_InitController(void* controller, SC_RequestController* base, SC_Session* session,
                                        SC_CompletionCallback_t callback, void* cookie) {
    SC_Error_t rc = SC_RequestController_Initialize(base, session, callback, cookie);
    if (rc != SC_OK) {
        SC_RequestController_ImplDestroy(base);
        return rc;
    }
    SC_Object_CreationHook(controller);
    return SC_OK;
}

int SC_RequestKit_MethodGet(SC_Request*) { return SC_REQUEST_METHOD_GET; }
int SC_RequestKit_MethodPost(SC_Request*) { return SC_REQUEST_METHOD_POST; }

// Writes nothing, not even an empty object. It fits requests without SC_REQUEST_FLAG_HAS_DATA;
// with the flag, SC_Request_SerializeImpl would already have written the "data" key, leaving it
// without a value.
SC_Error_t SC_RequestKit_NoData(SC_Request*, SC_JSONBuilder*) { return SC_OK; }

// extStatus starts at 0, so a reply whose status was never read fails here as well.
SC_Error_t SC_RequestKit_ValidateOkOrCreated(SC_Request* request) {
    return request->extStatus == 200 || request->extStatus == 201 ? SC_OK : SC_UNEXPECTED_STATUS;
}

// Accepts text that stays within one path segment. Null, empty text, a slash, control characters
// and two dots in a row are refused, so "a.b" passes and "a..b" does not. The cast matters where
// char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative and count as a control
// character.
bool SC_RequestKit_IsSafePathPart(const char* text) {
    if (!text || !*text || PAL_StrStr(text, "..")) return false;
    for (const char* p = text; *p; ++p)
        if (*p == '/' || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
    return true;
}

// Follows the nesting of a list reply. For [{"ranking":{...}}] the state goes from start to array,
// wrapper, back to array, then done; the item's inner object is read by what itemBegin pushes. An
// object in place of the array is taken as an error reply and goes from start to error to done. An
// empty array is accepted here, so a family that needs an item must check for it.
SC_Error_t SC_RequestKit_ListScope(const SC_RequestKit_ListReader* reader, int* state, void* request,
                                   SC_JSONParser* parser, int event) {
    if (event == SC_JSON_ARRAY_BEGIN && *state == SC_LIST_READ_START) {
        if (reader->listBegin) {
            SC_Error_t rc = reader->listBegin(request);
            if (rc != SC_OK) return rc;
        }
        *state = SC_LIST_READ_IN_ARRAY;
        return SC_OK;
    }
    if (event == SC_JSON_OBJECT_BEGIN && *state == SC_LIST_READ_START) {
        *state = SC_LIST_READ_IN_ERROR;
        return SC_OK;
    }
    if (event == SC_JSON_OBJECT_BEGIN && *state == SC_LIST_READ_IN_ARRAY) {
        *state = SC_LIST_READ_IN_WRAPPER;
        return SC_OK;
    }
    if (event == SC_JSON_OBJECT_END && *state == SC_LIST_READ_IN_WRAPPER) {
        *state = SC_LIST_READ_IN_ARRAY;
        return reader->wrapperEnd ? reader->wrapperEnd(request) : SC_OK;
    }
    if ((event == SC_JSON_ARRAY_END && *state == SC_LIST_READ_IN_ARRAY) ||
        (event == SC_JSON_OBJECT_END && *state == SC_LIST_READ_IN_ERROR)) {
        *state = SC_LIST_READ_DONE;
        // The value is complete, so the events that follow belong to the envelope's reader again.
        SC_JSONParser_PopDelegate(parser);
        return SC_OK;
    }
    PAL_LOG_ERROR(reader->source, "%s error - unexpected structure in the reply", reader->family);
    return SC_PARSE_ERROR;
}

// A wrapper may hold just the family's item key, and an error reply just "error". A different key
// in either fails the parse.
SC_Error_t SC_RequestKit_ListKey(const SC_RequestKit_ListReader* reader, int* state, void* request,
                                 SC_JSONParser* parser, const char* key) {
    if (*state == SC_LIST_READ_IN_WRAPPER && PAL_StrCmp(key, reader->itemKey) == 0)
        return reader->itemBegin(request, parser);
    if (*state == SC_LIST_READ_IN_ERROR && PAL_StrCmp(key, "error") == 0)
        return SC_Request_ParseErrorObject(request, 0, parser);
    PAL_LOG_ERROR(reader->source, "%s error - unexpected key in the reply", reader->family);
    return SC_PARSE_ERROR;
}

// The pieces are joined in a temporary buffer, which is deleted on success and failure alike once
// it exists. The caller owns the string in out.
SC_Error_t SC_RequestKit_GameChannel(SC_String** out, SC_String* game, const char* suffix) {
    SC_StringBuffer* buffer = nullptr;
    SC_Error_t rc = SC_StringBuffer_New(&buffer, 100, 50);
    if (rc != SC_OK) return rc;
    rc = SC_StringBuffer_Append(buffer, "/service/games/");
    if (rc == SC_OK) rc = SC_StringBuffer_AppendScString(buffer, game);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, suffix);
    if (rc == SC_OK) rc = SC_String_New(out, SC_StringBuffer_CharPtr(buffer));
    SC_StringBuffer_Delete(buffer);
    return rc;
}

// Adds to an object the caller has open and leaves that one open. A week's search in one country
// gives
// "search_list":{"definition":{"search":{"conditions":{"time_interval":"seven_day","area":{"country":...}}}}}.
// After the first error the remaining steps are passed over.
SC_Error_t SC_RequestKit_AddSearchDefinition(SC_JSONBuilder* b, const char* timeInterval, bool buddyhood,
                                             SC_String* buddyId, SC_String* country) {
    SC_Error_t rc = SC_OK;
    const char* levels[] = {"search_list", "definition", "search", "conditions"};
    for (const char* key : levels) {
        if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, key);
        if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
    }
    if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "time_interval", timeInterval);
    // buddyhood is separate from the id, so that a missing id is an error and does not widen the
    // search.
    if (rc == SC_OK && buddyhood) {
        if (!buddyId) return SC_INVALID_ARGUMENT;
        rc = SC_JSONBuilder_AddScString(b, "in_buddyhood", buddyId);
    }
    if (rc == SC_OK && country) {
        rc = SC_JSONBuilder_AddKey(b, "area");
        if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "country", country);
        if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    }
    // Closes the objects opened from levels, so the 4 must change with the number of names there.
    for (int i = 0; i < 4 && rc == SC_OK; ++i) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// The extra reference keeps the controller alive if the game releases it in the callback. The
// finished request is let go first, so a request started from the callback is not released here.
void SC_RequestKit_Complete(SC_RequestController* controller, SC_Error_t status) {
    SC_Object_Retain(controller);
    SC_RequestController_ReleaseRequest(controller);
    SC_RequestController_InvokeCallback(controller, status);
    SC_Object_Release(controller);
}

// The new string is made before the old one is released, so a failure leaves the slot as it was. A
// null text empties the slot.
SC_Error_t SC_RequestKit_ReplaceString(SC_String** slot, const char* text) {
    SC_String* made = nullptr;
    if (text) {
        SC_Error_t rc = SC_String_New(&made, text);
        if (rc != SC_OK) return rc;
    }
    SC_String_Release(*slot);
    *slot = made;
    return SC_OK;
}

// The index is not checked and must be 0 to 2. The result is a constant that nobody releases.
const char* SC_RequestKit_SearchListId(int32_t list) {
    static const char* const kSearchLists[] = {"428a66d4-e6ca-4ff0-b7ea-f482ba4541a1",
                                               "428a66d4-e6ca-4ff0-b7ea-f482ba4541a2",
                                               "428a66d4-e6ca-4ff0-b7ea-f482ba4541a3"};
    return kSearchLists[list];
}

// 0 and values outside 1 to 3 give "global". The result is a string constant, so a request can
// keep the pointer.
const char* SC_RequestKit_TimeIntervalText(int32_t interval) {
    switch (interval) {
    case 1: return "twentyfour_hour";
    case 2: return "seven_day";
    case 3: return "thirty_day";
    default: return "global";
    }
}
