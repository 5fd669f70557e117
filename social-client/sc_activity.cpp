// The activity object and its reading table.
#include "sc_activity.h"

// Every text is a reference the activity owns, so a text field added to the struct has to be added
// to this list as well as to setValue's slots.
static void SC_Activity_Destroy(SC_Activity* self) {
    SC_String* texts[] = {self->targetId, self->updatedAt, self->timeAgo,   self->userId,
                          self->gameId,   self->message,   self->targetType};
    for (SC_String* text : texts) SC_String_Release(text);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(Activity, SC_Activity_Destroy, SC_Object_ImplDescribe);

// No text slot is set here. The fields have to start out null, because setValue releases the old
// content of a slot even on its first write.
SC_Error_t SC_Activity_New(SC_Activity** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_Activity*>(SC_Object_Alloc(sizeof(SC_Activity)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Activity);
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_Activity* SC_Activity_Retain(SC_Activity* a) { return static_cast<SC_Activity*>(SC_Object_Retain(a)); }
void SC_Activity_Release(SC_Activity* a) { SC_Object_Release(a); }

// These getters return the stored pointer without a retain, so a caller that keeps the text longer
// than the activity must retain it.
#define SC_ACTIVITY_GETTER(Name, member)                \
    SC_String* SC_Activity_Get##Name(SC_Activity* self) { \
        SC_PARAM_CHECK(NULL != self);                   \
        return self->member;                            \
    }
SC_ACTIVITY_GETTER(TargetId, targetId)
SC_ACTIVITY_GETTER(UpdatedAt, updatedAt)
SC_ACTIVITY_GETTER(TimeAgo, timeAgo)
SC_ACTIVITY_GETTER(UserId, userId)
SC_ACTIVITY_GETTER(GameId, gameId)
SC_ACTIVITY_GETTER(Message, message)
SC_String* SC_Activity_GetTargetType(SC_Activity* self) { return self->targetType; }

namespace {
enum { kTargetId, kUpdatedAt, kTimeAgo, kUserId, kGameId, kMessage, kTargetType };

SC_Error_t setValue(void* target, int field, const void* value) {
    auto* a = static_cast<SC_Activity*>(target);
    // The field number is the index, so the order must match the enum above: kMessage is 5 and
    // slots[5] is the message.
    SC_String** slots[] = {&a->targetId, &a->updatedAt, &a->timeAgo,   &a->userId,
                           &a->gameId,   &a->message,   &a->targetType};
    if (field < kTargetId || field > kTargetType) return SC_PARSE_ERROR;
    SC_String* copy = nullptr;
    // The copy is made before the old text is released, so a failed allocation leaves the field as
    // it was.
    if (value && SC_String_New(&copy, static_cast<const char*>(value)) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_String_Release(*slots[field]);
    *slots[field] = copy; // a null clears the field
    return SC_OK;
}

const unsigned kNullable = SC_JSON_FIELD_NULLABLE;
// A required key has to be present, but its value may still be null, which empties the slot.
const unsigned kRequired = SC_JSON_FIELD_NULLABLE | SC_JSON_FIELD_MANDATORY;
const SC_JSONField objectFields[] = {
    {"target_id", kTargetId, kNullable, SC_JSON_TYPE_STRING, setValue},
    {"updated_at", kUpdatedAt, kRequired, SC_JSON_TYPE_STRING, setValue},
    {"time_ago", kTimeAgo, kNullable, SC_JSON_TYPE_STRING, setValue},
    {"user_id", kUserId, kNullable, SC_JSON_TYPE_STRING, setValue},
    {"game_id", kGameId, kNullable, SC_JSON_TYPE_STRING, setValue},
    {"message", kMessage, kRequired, SC_JSON_TYPE_STRING, setValue},
    {"target_type", kTargetType, kNullable, SC_JSON_TYPE_STRING, setValue},
    {nullptr, 0, 0, 0, nullptr},
};
} // namespace

SC_Error_t SC_Activity_StartParsing(SC_Activity* activity, SC_JSONParser* parser) {
    if (!activity || !parser) return SC_INVALID_ARGUMENT;
    SC_JSONObjectBinding* binding = nullptr;
    // Nothing is read yet: setValue fills the activity as the parser reaches the keys. The flag
    // has the binding deleted when it leaves the parser, so the pointer is not kept.
    return SC_JSONObjectBinding_New(&binding, activity, parser, objectFields, SC_JSON_BINDING_DELETE_ON_POP);
}
