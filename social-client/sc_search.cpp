// Search orders, conditions and specifications.
#include <string>

#include "sc_search.h"

namespace {
// Creates the string in the field and reports every failure of that as SC_OUT_OF_MEMORY. Null text
// is refused as an argument error.
SC_Error_t copyText(SC_String** field, const char* text) {
    if (!text) return SC_INVALID_ARGUMENT;
    return SC_String_New(field, text) == SC_OK ? SC_OK : SC_OUT_OF_MEMORY;
}
} // namespace

static void SC_SearchOrder_Destroy(SC_SearchOrder* self) {
    SC_String_Release(self->fieldName);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(SearchOrder, SC_SearchOrder_Destroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_SearchOrder_New(SC_SearchOrder** out, const char* fieldName, int32_t direction) {
    if (!out || !fieldName) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_SearchOrder*>(SC_Object_Alloc(sizeof(SC_SearchOrder)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, SearchOrder);
    // Any value is stored; SC_SearchSpec_ToJson recognises ascending and descending and writes a
    // marker text for others.
    self->direction = direction;
    SC_Error_t rc = copyText(&self->fieldName, fieldName);
    if (rc != SC_OK) {
        // The name is the only thing this object would own, and it could not be made, so tearing
        // down the base is enough.
        SC_Object_ImplDestroy(self);
        return rc;
    }
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}
SC_SearchOrder* SC_SearchOrder_Retain(SC_SearchOrder* o) { return static_cast<SC_SearchOrder*>(SC_Object_Retain(o)); }
void SC_SearchOrder_Release(SC_SearchOrder* o) { SC_Object_Release(o); }

static void SC_SearchCondition_Destroy(SC_SearchCondition* self) {
    SC_String_Release(self->fieldName);
    SC_String_Release(self->value);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(SearchCondition, SC_SearchCondition_Destroy, SC_Object_ImplDescribePrivate);

// Holds one test on one field. The operator is kept as a number and becomes part of the JSON key
// only when the specification is written.
SC_Error_t SC_SearchCondition_New(SC_SearchCondition** out, const char* fieldName, int32_t op, const char* value) {
    if (!out || !fieldName || !value) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_SearchCondition*>(SC_Object_Alloc(sizeof(SC_SearchCondition)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, SearchCondition);
    self->op = op;
    SC_Error_t rc = copyText(&self->fieldName, fieldName);
    if (rc == SC_OK) rc = copyText(&self->value, value);
    if (rc != SC_OK) {
        // The full destructor is needed here: when copying the value fails, the field name has
        // already been created and must be released.
        SC_SearchCondition_Destroy(self);
        return rc;
    }
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}
SC_SearchCondition* SC_SearchCondition_Retain(SC_SearchCondition* c) {
    return static_cast<SC_SearchCondition*>(SC_Object_Retain(c));
}
void SC_SearchCondition_Release(SC_SearchCondition* c) { SC_Object_Release(c); }

// Turns an operator into the ending of a condition's key. The number is the index in the table, so
// operator 2 on "name" gives "name_begins_with", and operator 0 leaves the name as it is. A new
// operator needs both a table entry and a higher bound in the check.
const char* SC_SearchCondition_OperatorSuffix(int32_t op) {
    static const char* const kSuffixes[] = {"",           "_like",      "_begins_with",    "_equals",
                                            "_greater_than", "_less_than", "_does_not_equal", "_equals_any"};
    // An unknown operator gives a text rather than null, because SC_SearchSpec_ToJson appends the
    // result to a std::string.
    if (op < 0 || op > 7) return "<<invalid search condition>>";
    return kSuffixes[op];
}

static void SC_SearchSpec_Destroy(SC_SearchSpec* self) {
    SC_SearchOrder_Release(self->order);
    SC_SearchConditionList_Release(self->conditions);
    SC_String_Release(self->listName);
    SC_User_Release(self->referenceUser);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(SearchSpec, SC_SearchSpec_Destroy, SC_Object_ImplDescribePrivate);

// Only the list name is required. Order and reference user may be null, and ToJson then leaves
// their entries out. Conditions are added afterwards.
SC_Error_t SC_SearchSpec_New(SC_SearchSpec** out, SC_SearchOrder* order, int32_t offset, int32_t length,
                             const char* listName, SC_User* referenceUser) {
    if (!out || !listName) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_SearchSpec*>(SC_Object_Alloc(sizeof(SC_SearchSpec)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, SearchSpec);
    // The one step that can fail comes before the references are taken, so the failure path has no
    // order or user to release.
    if (copyText(&self->listName, listName) != SC_OK) {
        SC_Object_ImplDestroy(self);
        return SC_OUT_OF_MEMORY;
    }
    self->order = SC_SearchOrder_Retain(order);
    self->offset = offset;
    self->length = length;
    self->referenceUser = SC_User_Retain(referenceUser);
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}
SC_SearchSpec* SC_SearchSpec_Retain(SC_SearchSpec* s) { return static_cast<SC_SearchSpec*>(SC_Object_Retain(s)); }
void SC_SearchSpec_Release(SC_SearchSpec* s) { SC_Object_Release(s); }

SC_Error_t SC_SearchSpec_AddConditionObject(SC_SearchSpec* spec, SC_SearchCondition* condition) {
    if (!spec || !condition) return SC_INVALID_ARGUMENT;
    // The list is made with the first condition. A specification that never gets one has no
    // "conditions" object in its JSON.
    if (!spec->conditions && SC_SearchConditionList_New(&spec->conditions, 5, 5) != SC_OK) {
        // Back to null, so a later call tries to create the list again and the destructor does not
        // see a stale pointer.
        spec->conditions = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_SearchConditionList_Append(spec->conditions, condition);
}

// Builds the condition and adds it in one step. A null field name or value is refused by
// SC_SearchCondition_New.
SC_Error_t SC_SearchSpec_AddCondition(SC_SearchSpec* spec, const char* fieldName, int32_t op, const char* value) {
    if (!spec) return SC_INVALID_ARGUMENT;
    SC_SearchCondition* condition = nullptr;
    SC_Error_t rc = SC_SearchCondition_New(&condition, fieldName, op, value);
    if (rc != SC_OK) return rc;
    rc = SC_SearchSpec_AddConditionObject(spec, condition);
    // Gives up the creating reference on success and failure alike. After a successful append the
    // list's hold keeps the condition alive; after a failed one the condition goes away here.
    SC_SearchCondition_Release(condition);
    return rc;
}

// This and the accessors below use the pointer directly, so the caller must pass a real
// specification.
int32_t SC_SearchSpec_GetOffset(SC_SearchSpec* spec) { return spec->offset; }
void SC_SearchSpec_SetOffset(SC_SearchSpec* spec, int32_t offset) { spec->offset = offset; }
int32_t SC_SearchSpec_GetLength(SC_SearchSpec* spec) { return spec->length; }
void SC_SearchSpec_SetLength(SC_SearchSpec* spec, int32_t length) { spec->length = length; }
// The string still belongs to the specification; no reference is added for the caller.
SC_String* SC_SearchSpec_GetSearchListName(SC_SearchSpec* spec) { return spec->listName; }

// Writes page size, order and conditions as one object, stopping at the first error and leaving
// the builder unfinished in that case. Offset and list name are not written; callers get them from
// the accessors. Length 10, ascending order by "name" and operator 4 on "age" with "18" give
// per_page 10, order_by "name", order_as "ASC" and conditions with age_greater_than "18".
SC_Error_t SC_SearchSpec_ToJson(SC_SearchSpec* spec, SC_JSONBuilder* b) {
    if (!spec || !b) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    // Length 0 means that no page size is sent.
    if (rc == SC_OK && spec->length != 0) rc = SC_JSONBuilder_AddInt(b, "per_page", spec->length);
    if (rc == SC_OK && spec->order) {
        rc = SC_JSONBuilder_AddScString(b, "order_by", spec->order->fieldName);
        const char* as = spec->order->direction == SC_SEARCH_ORDER_ASCENDING    ? "ASC"
                         : spec->order->direction == SC_SEARCH_ORDER_DESCENDING ? "DESC"
                                                                                : "<<invalid order>>";
        if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "order_as", as);
    }
    if (rc == SC_OK && spec->conditions) {
        rc = SC_JSONBuilder_AddKey(b, "conditions");
        if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
        unsigned int count = SC_SearchConditionList_GetConditionsCount(spec->conditions);
        for (unsigned int i = 0; i < count && rc == SC_OK; ++i) {
            SC_SearchCondition* c = SC_SearchConditionList_GetCondition(spec->conditions, i);
            // Field and operator together form the key, so a lower and an upper bound on "age"
            // become two entries, "age_greater_than" and "age_less_than".
            std::string key = std::string(SC_String_GetData(c->fieldName)) + SC_SearchCondition_OperatorSuffix(c->op);
            rc = SC_JSONBuilder_AddScString(b, key.c_str(), c->value);
        }
        // The reference user is one more entry inside the conditions object, so it is written only
        // when the specification has conditions.
        if (rc == SC_OK && spec->referenceUser) {
            SC_String* id = SC_User_GetIdentifier(spec->referenceUser);
            // A reference user that the service does not know yet cannot be named.
            rc = id ? SC_JSONBuilder_AddScString(b, "reference_user_id", id) : SC_NOT_AUTHENTICATED;
        }
        if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    }
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}
