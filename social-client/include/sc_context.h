// Context: the texts a game keeps under text keys with a user, a score or a challenge.
#pragma once

#include "sc_json.h"
#include "sc_object.h"

typedef struct SC_Context {
    SC_Object header;
    SC_Dictionary* entries; // values: SC_String or null
    int32_t readerState;    // 0 before the object, 1 waiting for a key, 2 after a key, 3 done
    char* pendingKey;       // owned
} SC_Context;
SC_DECLARE_TYPE(Context);

SC_Error_t SC_Context_New(SC_Context** out);
SC_Context* SC_Context_Retain(SC_Context* context);
void SC_Context_Release(SC_Context* context);
// The key is copied and the string retained; a null string stores an entry without value.
SC_Error_t SC_Context_Put(SC_Context* context, const char* key, SC_String* string);
// SC_OK with a borrowed string (null for an entry without value), or SC_KEY_NOT_FOUND.
SC_Error_t SC_Context_Get(SC_Context* context, const char* key, SC_String** string);
SC_Bool SC_Context_IsEmpty(SC_Context* context);
// Reads the next JSON value, a flat object, into the context; entries not named in it stay.
SC_Error_t SC_Context_FromJson(SC_Context* context, SC_JSONParser* parser);
// One object, newest key first; every value as a JSON string, an entry without value as null.
SC_Error_t SC_Context_ToJson(SC_Context* context, SC_JSONBuilder* builder);
