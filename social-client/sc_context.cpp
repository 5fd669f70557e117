// Context: a dictionary of texts with its flat-object reader and writer.
#include <cstring>

#include "sc_context.h"

// Keeps texts under keys and reads or writes them as one flat JSON object. For reading, a delegate
// is pushed on the parser: a key event stores the key in the context, and the value event after it
// puts the pair into the dictionary. Numbers and booleans become text on the way, so 5 is read as
// "5" and written back as a string. The reader's state lives in the context, which can therefore
// serve just one parse at a time.
static const char kSource[] = "sc_context.c";

static void SC_Context_Destroy(SC_Context* self) {
    SC_Dictionary_Release(self->entries);
    // Still set if a parse broke off between a key and its value.
    PAL_Free(self->pendingKey);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(Context, SC_Context_Destroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_Context_New(SC_Context** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_Context*>(SC_Object_Alloc(sizeof(SC_Context)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Context);
    if (SC_Dictionary_New(&self->entries) != SC_OK) {
        // There is no dictionary yet, so only the base is torn down.
        SC_Object_ImplDestroy(self);
        return SC_OUT_OF_MEMORY;
    }
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_Context* SC_Context_Retain(SC_Context* context) { return static_cast<SC_Context*>(SC_Object_Retain(context)); }
void SC_Context_Release(SC_Context* context) { SC_Object_Release(context); }

SC_Error_t SC_Context_Put(SC_Context* context, const char* key, SC_String* string) {
    if (!context || !key) return SC_INVALID_ARGUMENT;
    return SC_Dictionary_Put(context->entries, key, string);
}

// The output is written only on success, and the text is not retained here for the caller.
SC_Error_t SC_Context_Get(SC_Context* context, const char* key, SC_String** string) {
    if (!context || !key || !string) return SC_INVALID_ARGUMENT;
    void* value = nullptr;
    SC_Error_t error = SC_Dictionary_Get(context->entries, key, &value);
    if (error != SC_OK) return error;
    *string = static_cast<SC_String*>(value);
    return SC_OK;
}

SC_Bool SC_Context_IsEmpty(SC_Context* context) {
    SC_PARAM_CHECK(context != NULL);
    return SC_Dictionary_IsEmpty(context->entries);
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

// {"a":1} runs kBefore, kWaitingForKey at the brace, kAfterKey at "a", kWaitingForKey after 1, and
// kDone at the closing brace.
enum { kBefore = 0, kWaitingForKey = 1, kAfterKey = 2, kDone = 3 };

SC_Context* ctx(void* context) { return static_cast<SC_Context*>(context); }

SC_Error_t storeText(SC_Context* self, const char* text) {
    // A value counts only right after a key, so a bare value in place of the object is refused.
    if (self->readerState != kAfterKey) return SC_PARSE_ERROR;
    SC_String* value = nullptr;
    // JSON null is put into the dictionary as a null pointer, which SC_Context_ToJson writes as
    // null again.
    if (text) {
        SC_Error_t error = SC_String_New(&value, text);
        if (error != SC_OK) return SC_OUT_OF_MEMORY;
    }
    SC_Error_t error = SC_Dictionary_Put(self->entries, self->pendingKey, value);
    SC_String_Release(value);
    // Freed before the result is checked, so a failed put leaves no key behind either.
    PAL_Free(self->pendingKey);
    self->pendingKey = nullptr;
    if (error != SC_OK) return error;
    self->readerState = kWaitingForKey;
    return SC_OK;
}

SC_Error_t onScope(SC_JSONParser* parser, void* context, int event, int level) {
    SC_Context* self = ctx(context);
    if (event == SC_JSON_OBJECT_BEGIN && level == 0 && self->readerState == kBefore) {
        self->readerState = kWaitingForKey;
        return SC_OK;
    }
    // The object may not end in kAfterKey, when a key still waits for its value.
    if (event == SC_JSON_OBJECT_END && level == 0 && self->readerState == kWaitingForKey) {
        self->readerState = kDone;
        SC_JSONParser_PopDelegate(parser);
        return SC_OK;
    }
    // {"a":{"b":1}} ends here: the inner object begins in kAfterKey, which neither case above
    // accepts. Arrays end here too.
    PAL_LOG_ERROR(kSource, "Context error - only a flat object of values is read");
    return SC_PARSE_ERROR;
}

SC_Error_t onKey(SC_JSONParser*, void* context, const char* key) {
    SC_Context* self = ctx(context);
    if (self->readerState != kWaitingForKey) return SC_PARSE_ERROR;
    // The value arrives in a later event, so the key is copied and does not depend on how long the
    // parser keeps its text.
    char* copy = PAL_StrDup(key);
    if (!copy) return SC_OUT_OF_MEMORY;
    PAL_Free(self->pendingKey);
    self->pendingKey = copy;
    self->readerState = kAfterKey;
    return SC_OK;
}

SC_Error_t onNull(SC_JSONParser*, void* context) { return storeText(ctx(context), nullptr); }
SC_Error_t onBoolean(SC_JSONParser*, void* context, int value) {
    return storeText(ctx(context), value ? "true" : "false");
}
SC_Error_t onInteger(SC_JSONParser*, void* context, int32_t value) {
    // The longest result, "-2147483648", takes 11 characters and the terminator.
    char text[16];
    PAL_SnPrintf(text, sizeof text, "%i", static_cast<int>(value));
    return storeText(ctx(context), text);
}
SC_Error_t onFloat(SC_JSONParser*, void* context, double value) {
    // "%f" of the largest double needs 317 characters: nothing is cut.
    char text[400];
    // "%f" writes six decimals: 0.5 becomes "0.500000", and 0.0000001 becomes "0.000000".
    PAL_SnPrintf(text, sizeof text, "%f", value);
    return storeText(ctx(context), text);
}
SC_Error_t onString(SC_JSONParser*, void* context, const char* text) { return storeText(ctx(context), text); }

const SC_JSONParserDelegate kContextDelegate = {onScope, onKey, onNull, onBoolean, onInteger, onFloat, onString,
                                                nullptr};

} // namespace

// Only installs the reader; the pairs arrive as the parser goes on. What a broken-off parse left
// behind is reset, but existing entries stay and the new pairs are put in among them.
SC_Error_t SC_Context_FromJson(SC_Context* context, SC_JSONParser* parser) {
    if (!context || !parser) return SC_INVALID_ARGUMENT;
    context->readerState = kBefore;
    PAL_Free(context->pendingKey);
    context->pendingKey = nullptr;
    return SC_JSONParser_PushDelegate(parser, &kContextDelegate, context);
}

SC_Error_t SC_Context_ToJson(SC_Context* context, SC_JSONBuilder* builder) {
    if (!context || !builder) return SC_INVALID_ARGUMENT;
    SC_Error_t error = SC_JSONBuilder_StartObject(builder);
    if (error != SC_OK) return error;
    // The position is kept in the dictionary itself, so a second walk over the same context must
    // not start before this one ends.
    SC_Dictionary_StartIteration(context->entries);
    const char* key = nullptr;
    void* value = nullptr;
    while (SC_Dictionary_NextPair(context->entries, &key, &value)) {
        // Keys come from the service as often as from the game: the builder escapes them.
        if (value) error = SC_JSONBuilder_AddScString(builder, key, static_cast<SC_String*>(value));
        else error = SC_JSONBuilder_AddNull(builder, key);
        // The object stays open in the builder, so its output is not usable after an error.
        if (error != SC_OK) return error;
    }
    return SC_JSONBuilder_CloseObject(builder);
}
