// Search specifications: a server search list's order, conditions, range and reference user, as
// the users search writes them.
#pragma once

#include "sc_json.h"
#include "sc_object.h"
#include "sc_user.h"

enum { SC_SEARCH_ORDER_ASCENDING = 0, SC_SEARCH_ORDER_DESCENDING = 1 };

enum {
    SC_SEARCH_OPERATOR_NONE = 0,
    SC_SEARCH_OPERATOR_LIKE = 1,
    SC_SEARCH_OPERATOR_BEGINS_WITH = 2,
    SC_SEARCH_OPERATOR_EQUALS = 3,
    SC_SEARCH_OPERATOR_GREATER_THAN = 4,
    SC_SEARCH_OPERATOR_LESS_THAN = 5,
    SC_SEARCH_OPERATOR_DOES_NOT_EQUAL = 6,
    SC_SEARCH_OPERATOR_EQUALS_ANY = 7,
};

typedef struct SC_SearchOrder {
    SC_Object header;
    SC_String* fieldName;
    int32_t direction;
} SC_SearchOrder;
SC_DECLARE_TYPE(SearchOrder);

typedef struct SC_SearchCondition {
    SC_Object header;
    SC_String* fieldName;
    int32_t op;
    SC_String* value;
} SC_SearchCondition;
SC_DECLARE_TYPE(SearchCondition);

typedef struct SC_SearchSpec {
    SC_Object header;
    SC_SearchOrder* order;
    SC_SearchConditionList* conditions; // created with the first condition
    SC_String* listName;
    int32_t offset;
    int32_t length; // 0: none
    SC_User* referenceUser;
} SC_SearchSpec;
SC_DECLARE_TYPE(SearchSpec);

SC_Error_t SC_SearchOrder_New(SC_SearchOrder** out, const char* fieldName, int32_t direction);
SC_SearchOrder* SC_SearchOrder_Retain(SC_SearchOrder* order);
void SC_SearchOrder_Release(SC_SearchOrder* order);

SC_Error_t SC_SearchCondition_New(SC_SearchCondition** out, const char* fieldName, int32_t op, const char* value);
SC_SearchCondition* SC_SearchCondition_Retain(SC_SearchCondition* condition);
void SC_SearchCondition_Release(SC_SearchCondition* condition);
// The text appended to the field name for an operator ("_begins_with" ...).
const char* SC_SearchCondition_OperatorSuffix(int32_t op);

// order and referenceUser are retained (either may be null); the list name is copied.
SC_Error_t SC_SearchSpec_New(SC_SearchSpec** out, SC_SearchOrder* order, int32_t offset, int32_t length,
                             const char* listName, SC_User* referenceUser);
SC_SearchSpec* SC_SearchSpec_Retain(SC_SearchSpec* spec);
void SC_SearchSpec_Release(SC_SearchSpec* spec);
SC_Error_t SC_SearchSpec_AddCondition(SC_SearchSpec* spec, const char* fieldName, int32_t op, const char* value);
SC_Error_t SC_SearchSpec_AddConditionObject(SC_SearchSpec* spec, SC_SearchCondition* condition);
int32_t SC_SearchSpec_GetOffset(SC_SearchSpec* spec);
void SC_SearchSpec_SetOffset(SC_SearchSpec* spec, int32_t offset);
int32_t SC_SearchSpec_GetLength(SC_SearchSpec* spec);
void SC_SearchSpec_SetLength(SC_SearchSpec* spec, int32_t length);
SC_String* SC_SearchSpec_GetSearchListName(SC_SearchSpec* spec);
// {"per_page"?, "order_by", "order_as", "conditions"?: {field+suffix: value, ..., "reference_user_id"?}}
SC_Error_t SC_SearchSpec_ToJson(SC_SearchSpec* spec, SC_JSONBuilder* builder);
