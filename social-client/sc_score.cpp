// Score: fields, context texts, the reading table and the writer.
#include "sc_score.h"

// Holds one game result with its player, device and context, and moves it to and from JSON.
// Reading is driven by a field table: SC_Score_StartParsing binds the table to the parser, and the
// handlers here store the members as they arrive. Writing is done in one pass by SC_Score_ToJson,
// whose member set differs from what is read. The score owns a reference to its strings, user and
// context; the setters swap that reference, and it is given back before the object base is torn
// down.
static void SC_Score_Destroy(SC_Score* self) {
    SC_String_Release(self->deviceId);
    SC_String_Release(self->identifier);
    SC_User_Release(self->owner);
    SC_Context_Release(self->context);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(Score, SC_Score_Destroy, SC_Object_ImplDescribe);

SC_Error_t SC_Score_New(SC_Score** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_Score*>(SC_Object_Alloc(sizeof(SC_Score)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Score);
    // -1 means "not set". For the level this matters later: SC_Score_ToJson leaves the member out
    // while it is -1, whereas level 0 is written.
    self->level = -1;
    self->rank = -1;
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}
SC_Score* SC_Score_Retain(SC_Score* score) { return static_cast<SC_Score*>(SC_Object_Retain(score)); }
void SC_Score_Release(SC_Score* score) { SC_Object_Release(score); }

// These setters store the value as given, with no range check, so setting the level to -1 makes it
// unset again.
#define SC_SCORE_SETTER(Name, Type, member)                 \
    SC_Error_t SC_Score_Set##Name(SC_Score* score, Type v) { \
        if (!score) return SC_INVALID_ARGUMENT;             \
        score->member = v;                                  \
        return SC_OK;                                       \
    }
SC_SCORE_SETTER(Result, double, result)
SC_SCORE_SETTER(MinorResult, double, minorResult)
SC_SCORE_SETTER(Mode, int32_t, mode)
SC_SCORE_SETTER(Level, int32_t, level)
SC_SCORE_SETTER(Rank, int32_t, rank)
#undef SC_SCORE_SETTER

#define SC_SCORE_GETTER(Name, Type, member) \
    Type SC_Score_Get##Name(SC_Score* score) { \
        SC_PARAM_CHECK(score != NULL);       \
        return score->member;                \
    }
SC_SCORE_GETTER(Result, double, result)
SC_SCORE_GETTER(MinorResult, double, minorResult)
SC_SCORE_GETTER(Mode, int32_t, mode)
SC_SCORE_GETTER(Level, int32_t, level)
SC_SCORE_GETTER(Rank, int32_t, rank)
SC_SCORE_GETTER(User, SC_User*, owner)
SC_SCORE_GETTER(Context, SC_Context*, context)
#undef SC_SCORE_GETTER

SC_String* SC_Score_GetIdentifier(SC_Score* score) { return score->identifier; }
// Handed out without a retain: the pointer holds until the device id is next set or parsed, or the
// score goes away.
SC_String* SC_Score_GetDeviceId(SC_Score* score) { return score->deviceId; }
SC_String* SC_Score_GetUpdatedAt(SC_Score*) { return nullptr; }

SC_Error_t SC_Score_SetUser(SC_Score* score, SC_User* user) {
    if (!score || !user) return SC_INVALID_ARGUMENT;
    // Retain comes before release so that setting the user the score already has cannot drop its
    // last reference in between.
    SC_User_Retain(user);
    SC_User_Release(score->owner);
    score->owner = user;
    return SC_OK;
}

SC_Error_t SC_Score_SetContext(SC_Score* score, SC_Context* context) {
    if (!score || !context) return SC_INVALID_ARGUMENT;
    SC_Context_Retain(context);
    SC_Context_Release(score->context);
    score->context = context;
    return SC_OK;
}

// Unlike the user and context setters this one lets a null value through; SC_Score_ToJson then
// leaves "device_id" out.
SC_Error_t SC_Score_SetDeviceId(SC_Score* score, SC_String* deviceId) {
    if (!score) return SC_INVALID_ARGUMENT;
    SC_String_Retain(deviceId);
    SC_String_Release(score->deviceId);
    score->deviceId = deviceId;
    return SC_OK;
}

SC_Error_t SC_Score_SetContextString(SC_Score* score, const char* key, SC_String* string) {
    if (!score || !key) return SC_INVALID_ARGUMENT;
    // The context is made on the first put, so a score without context texts carries none.
    if (!score->context) {
        SC_Error_t error = SC_Context_New(&score->context);
        if (error != SC_OK) {
            score->context = nullptr;
            return error;
        }
    }
    return SC_Context_Put(score->context, key, string);
}

SC_Error_t SC_Score_GetContextString(SC_Score* score, const char* key, SC_String** string) {
    if (!score || !key) return SC_INVALID_ARGUMENT;
    // A score that never got a context answers as one whose key is missing, and *string is left
    // untouched.
    if (!score->context) return SC_KEY_NOT_FOUND;
    return SC_Context_Get(score->context, key, string);
}

namespace {
enum { kId, kDeviceId, kResult, kMinorResult, kLevel, kMode };

// The copy is made before the old text is released, so a failure leaves the field as it was.
// Whatever the cause, it is reported as SC_OUT_OF_MEMORY.
SC_Error_t replaceText(SC_String** field, const char* text) {
    SC_String* copy = nullptr;
    if (SC_String_New(&copy, text) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_String_Release(*field);
    *field = copy;
    return SC_OK;
}

// The type behind value follows from the field's row in objectFields: text for strings, double for
// floats, int32_t for integers. A cast here and the type in its row must be changed together.
SC_Error_t setValue(void* target, int field, const void* value) {
    auto* score = static_cast<SC_Score*>(target);
    switch (field) {
    case kId: return replaceText(&score->identifier, static_cast<const char*>(value));
    case kDeviceId: return replaceText(&score->deviceId, static_cast<const char*>(value));
    case kResult: score->result = *static_cast<const double*>(value); return SC_OK;
    case kMinorResult: score->minorResult = *static_cast<const double*>(value); return SC_OK;
    case kLevel: score->level = *static_cast<const int32_t*>(value); return SC_OK;
    case kMode: score->mode = *static_cast<const int32_t*>(value); return SC_OK;
    }
    return SC_PARSE_ERROR;
}

SC_Error_t readContext(void* target, int, SC_JSONParser* parser) {
    auto* score = static_cast<SC_Score*>(target);
    // A context already present is read into rather than replaced, so anyone sharing it through
    // SC_Score_SetContext sees the parsed values.
    if (!score->context && SC_Context_New(&score->context) != SC_OK) {
        score->context = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Context_FromJson(score->context, parser);
}

SC_Error_t readUser(void* target, int, SC_JSONParser* parser) {
    auto* score = static_cast<SC_Score*>(target);
    // The user is replaced by a new object, not filled in, so a user object set by the game is not
    // overwritten by the reply.
    SC_User_Release(score->owner);
    score->owner = nullptr;
    if (SC_User_New(&score->owner) != SC_OK) {
        score->owner = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_User_StartParsing(score->owner, parser);
}

// Id, result, level and mode must be present; the others may be missing. The custom rows carry
// field id 0, the same number as kId, which does no harm because their handlers ignore it. The
// null name ends the table.
const SC_JSONField objectFields[] = {
    {"id", kId, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"device_id", kDeviceId, 0, SC_JSON_TYPE_STRING, setValue},
    {"result", kResult, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_FLOAT, setValue},
    {"minor_result", kMinorResult, 0, SC_JSON_TYPE_FLOAT, setValue},
    {"level", kLevel, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setValue},
    {"mode", kMode, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setValue},
    {"context", 0, 0, SC_JSON_TYPE_CUSTOM, readContext},
    {"user", 0, 0, SC_JSON_TYPE_CUSTOM, readUser},
    {nullptr, 0, 0, 0, nullptr},
};
} // namespace

SC_Error_t SC_Score_StartParsing(SC_Score* score, SC_JSONParser* parser) {
    if (!score || !parser) return SC_INVALID_ARGUMENT;
    SC_JSONObjectBinding* binding = nullptr;
    // This only sets the binding up; the fields are filled while the parser moves on. The
    // delete-on-pop flag leaves freeing the binding to the parser, so the local pointer is
    // dropped.
    return SC_JSONObjectBinding_New(&binding, score, parser, objectFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// Each step runs only while error is still SC_OK, so the first failure is the one returned.
// Identifier and rank are not sent. A score with neither device, user, level nor context gives
// result, mode, minor_result and an empty context.
SC_Error_t SC_Score_ToJson(SC_Score* score, SC_JSONBuilder* builder) {
    if (!score || !builder) return SC_INVALID_ARGUMENT;
    SC_Error_t error = SC_JSONBuilder_StartObject(builder);
    if (error == SC_OK && score->deviceId) error = SC_JSONBuilder_AddScString(builder, "device_id", score->deviceId);
    if (error == SC_OK) error = SC_JSONBuilder_AddFloat(builder, "result", score->result);
    if (error == SC_OK && score->level != -1) error = SC_JSONBuilder_AddInt(builder, "level", score->level);
    // Written as a flat "user_id", although reading expects a nested "user" object.
    if (error == SC_OK && score->owner && score->owner->identifier)
        error = SC_JSONBuilder_AddScString(builder, "user_id", score->owner->identifier);
    if (error == SC_OK) error = SC_JSONBuilder_AddInt(builder, "mode", score->mode);
    if (error == SC_OK) error = SC_JSONBuilder_AddFloat(builder, "minor_result", score->minorResult);
    if (error == SC_OK) error = SC_JSONBuilder_AddKey(builder, "context");
    if (error == SC_OK) {
        if (score->context) {
            error = SC_Context_ToJson(score->context, builder);
        } else {
            // "context" is written even when there is none, as an empty object, because its key
            // has already gone out and needs a value.
            error = SC_JSONBuilder_StartObject(builder);
            if (error == SC_OK) error = SC_JSONBuilder_CloseObject(builder);
        }
    }
    if (error == SC_OK) error = SC_JSONBuilder_CloseObject(builder);
    return error;
}
