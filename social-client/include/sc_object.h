// Object runtime of the online client: reference-counted objects with an operation table and a
// type record, the object list and its typed lists, the observer pool, the dictionary, strings
// and string buffers. Main thread only; nothing here locks.
//
// Conventions: SC_<Type>_New(&out, ...) returns an SC_Error_t and writes a new object (count 1)
// only on success; getters return borrowed references; setters that take an object retain the
// new one and release the old one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pal.h"
#include "sc_types.h"

struct SC_Object;

// Operation table; request types extend it (their table starts with these two entries).
typedef struct SC_Object_vmt {
    void (*destroy)(void* object);
    int (*describe)(void* object, char* buffer, size_t size);
} SC_Object_vmt;

// One static record per type.
typedef struct SC_TypeInfo {
    const char* name;          // "SC_" + type
    SC_Object* firstLive;      // tracking only
    SC_TypeInfo* nextType;     // null until registered; the last registered links to itself
} SC_TypeInfo;

// Header: the first member of every library object.
typedef struct SC_Object {
    const SC_Object_vmt* vmt;
    uint32_t retainCount;
    SC_TypeInfo* typeInfo;
    SC_Object* nextLive;
    SC_Object* previousLive;
} SC_Object;

extern SC_TypeInfo* _pTypesList;
extern SC_Bool _pTrackingEnabled;

// Entries of an operation table for operations that take their own object type, e.g.
// SC_DESTROY_ENTRY(SC_Score_Destroy) for void SC_Score_Destroy(SC_Score*). Each is a function
// of exactly the table's type that passes the object on, so that no operation is ever called
// through a pointer of another function type.
template <typename Result, typename Object, typename... Rest>
Object* SC_OperationObject(Result (*)(Object*, Rest...)); // declared only: names the object type
template <auto Operation>
void SC_DestroyEntry(void* object) {
    Operation(static_cast<decltype(SC_OperationObject(Operation))>(object));
}
template <auto Operation>
int SC_DescribeEntry(void* object, char* buffer, size_t size) {
    return Operation(static_cast<decltype(SC_OperationObject(Operation))>(object), buffer, size);
}
#define SC_DESTROY_ENTRY(operation) (&SC_DestroyEntry<operation>)
#define SC_DESCRIBE_ENTRY(operation) (&SC_DescribeEntry<operation>)

// Declares and defines the type record and operation table of a type:
//   SC_DEFINE_TYPE(Score, SC_Score_Destroy, SC_Object_ImplDescribe)
// gives _SC_Score_TypeInfo ("SC_Score") and _SC_Score_vmt.
#define SC_DECLARE_TYPE(Type)                 \
    extern SC_TypeInfo _SC_##Type##_TypeInfo; \
    extern const SC_Object_vmt _SC_##Type##_vmt
#define SC_DEFINE_TYPE(Type, destroyOperation, describeOperation)     \
    SC_TypeInfo _SC_##Type##_TypeInfo = {"SC_" #Type, nullptr, nullptr}; \
    const SC_Object_vmt _SC_##Type##_vmt = {SC_DESTROY_ENTRY(destroyOperation), SC_DESCRIBE_ENTRY(describeOperation)}

// Retain count 1, operation table, type record and links cleared.
void SC_Object_Initialize(void* object);
// Sets the operation table and the type record (after Initialize, in every New).
void SC_Object_SetType(void* object, const SC_Object_vmt* vmt, SC_TypeInfo* typeInfo);
#define SC_OBJECT_SET_TYPE(object, Type) SC_Object_SetType(object, &_SC_##Type##_vmt, &_SC_##Type##_TypeInfo)
// Last step of every New, just before the object is handed out.
void SC_Object_CreationHook(void* object);
void SC_Object_DeletionHook(void* object);

void* SC_Object_Retain(void* object);  // null-safe; returns the object
void SC_Object_Release(void* object);  // null-safe; destroys at a count of 0 or 1
void SC_Object_ImplDestroy(void* object); // deletion hook, then free
const char* SC_Object_TypeName(const void* object);
uint32_t SC_Object_GetRetainCount(const void* self);
int SC_Object_Describe(void* self, char* buffer, size_t size);
int SC_Object_ImplDescribe(void* self, char* buffer, size_t size);        // "SC_Type <addr> [count]"
int SC_Object_ImplDescribePrivate(void* self, char* buffer, size_t size); // "Internal Object <addr> [count]"
void* SC_Object_Alloc(size_t size); // zeroed memory for a new object (null on failure)

void SC_Object_StartTrackingAllocs();
void SC_Object_StopTrackingAllocs();
typedef void (*SC_Object_IterateCallback_t)(SC_Object* object);
void SC_Object_IterateAllocatedObjects(SC_Object_IterateCallback_t callback);
void SC_Object_FlushObjectLists();

// ---------------------------------------------------------------------------------------------
// Object list: retains its elements. Grows to the initial capacity first, then by the step.

typedef struct SC_ObjectList {
    SC_Object header;
    void** elements;
    unsigned int count;
    unsigned int capacity;
    unsigned int initialCapacity;
    unsigned int step;
} SC_ObjectList;
SC_DECLARE_TYPE(ObjectList);

SC_Error_t SC_ObjectList_New(SC_ObjectList** out, unsigned int initialCapacity, unsigned int step);
SC_Error_t SC_ObjectList_Append(SC_ObjectList* list, void* object);
void* SC_ObjectList_Get(SC_ObjectList* list, unsigned int index); // borrowed; no bounds check
unsigned int SC_ObjectList_ElementCount(SC_ObjectList* list);
void SC_ObjectList_Flush(SC_ObjectList* list);
SC_ObjectList* SC_ObjectList_Retain(SC_ObjectList* list);
void SC_ObjectList_Release(SC_ObjectList* list);

// Typed lists: an object whose only field is an inner object list.
#define SC_DECLARE_TYPED_LIST(ListType, Element, GetName, CountName)                          \
    struct Element;                                                                         \
    typedef struct SC_##ListType {                                                          \
        SC_Object header;                                                                   \
        SC_ObjectList* list;                                                                \
    } SC_##ListType;                                                                        \
    SC_DECLARE_TYPE(ListType);                                                              \
    SC_Error_t SC_##ListType##_New(SC_##ListType** out, unsigned int initialCapacity, unsigned int step); \
    SC_Error_t SC_##ListType##_Append(SC_##ListType* self, Element* element);                \
    Element* SC_##ListType##_##GetName(SC_##ListType* self, unsigned int index);             \
    unsigned int SC_##ListType##_##CountName(SC_##ListType* self);                           \
    SC_##ListType* SC_##ListType##_Retain(SC_##ListType* self);                              \
    void SC_##ListType##_Release(SC_##ListType* self)

SC_DECLARE_TYPED_LIST(AwardList, SC_Award, GetAward, GetAwardsCount);
SC_DECLARE_TYPED_LIST(AchievementList, SC_Achievement, GetAchievement, GetAchievementsCount);
SC_DECLARE_TYPED_LIST(ChallengeList, SC_Challenge, GetChallenge, GetChallengesCount);
SC_DECLARE_TYPED_LIST(GamesList, SC_Game, GetGame, GetGamesCount);
SC_DECLARE_TYPED_LIST(ScoreList, SC_Score, GetScore, GetScoresCount);
SC_DECLARE_TYPED_LIST(UserList, SC_User, GetUser, GetUsersCount);
SC_DECLARE_TYPED_LIST(ActivitiesList, SC_Activity, GetActivity, GetActivitiesCount);
SC_DECLARE_TYPED_LIST(MessageReceiverList, SC_MessageReceiver, GetMessageReceiver, GetMessageReceiversCount);
SC_DECLARE_TYPED_LIST(MoneyList, SC_Money, GetMoney, GetCount);
SC_DECLARE_TYPED_LIST(StringList, SC_String, GetString, GetStringsCount);
SC_DECLARE_TYPED_LIST(SearchConditionList, SC_SearchCondition, GetCondition, GetConditionsCount);

// Extras of the typed lists that need nothing of the element type.
void SC_AchievementList_Flush(SC_AchievementList* self);
void SC_MessageReceiverList_Flush(SC_MessageReceiverList* self);
SC_SearchCondition* SC_SearchConditionList_Get(SC_SearchConditionList* self, unsigned int index);
// The inner list (for the extras that the element types' owners write).
SC_ObjectList* SC_AchievementList_GetObjectList(SC_AchievementList* self);

// ---------------------------------------------------------------------------------------------
// Observable: a pool of 50 observer slots. Each subscription is called by exactly one
// NotifyAll per notification round: the first that starts after it subscribed.

#define SC_OBSERVABLE_SLOTS 50
typedef void (*SC_ObserverCallback_t)(void* context, void* argument);

typedef struct SC_ObserverSlot {
    int next;
    int previous;
    SC_ObserverCallback_t callback;
    void* context;
    uint8_t removed;
    uint8_t inUse;
    uint32_t generation;
} SC_ObserverSlot;

typedef struct SC_Observable {
    SC_Object header;
    int freeHead, freeTail;
    int usedHead, usedTail;
    unsigned int observerCount;
    SC_ObserverSlot slots[SC_OBSERVABLE_SLOTS];
    uint8_t notifying;
    uint32_t generation;
} SC_Observable;
SC_DECLARE_TYPE(Observable);

SC_Error_t SC_Observable_New(SC_Observable** out);
// SC_OK or SC_LIMIT_REACHED; *slot receives the slot number.
SC_Error_t SC_Observable_Subscribe(SC_Observable* self, SC_ObserverCallback_t callback, void* context, int* slot);
// Writes -1 into *slot; -1 or a slot that is not subscribed is ignored.
void SC_Observable_Unsubscribe(SC_Observable* self, int* slot);
// A NotifyAll from inside a notification is refused (logged).
void SC_Observable_NotifyAll(SC_Observable* self, void* argument);
unsigned int SC_Observable_GetObserversCount(SC_Observable* self);
void SC_Observable_ResetObservers(SC_Observable* self);
SC_Observable* SC_Observable_Retain(SC_Observable* self);
void SC_Observable_Release(SC_Observable* self);

// ---------------------------------------------------------------------------------------------
// Dictionary: unique byte-compared keys, values retained (or null); newest key first.

typedef struct SC_DictionaryEntry {
    char* key;
    void* value;
    SC_DictionaryEntry* next;
} SC_DictionaryEntry;

typedef struct SC_Dictionary {
    SC_Object header;
    SC_DictionaryEntry* head;
    SC_DictionaryEntry* cursor;
} SC_Dictionary;
SC_DECLARE_TYPE(Dictionary);

SC_Error_t SC_Dictionary_New(SC_Dictionary** out);
SC_Error_t SC_Dictionary_Put(SC_Dictionary* self, const char* key, void* value);
SC_Error_t SC_Dictionary_Get(SC_Dictionary* self, const char* key, void** value); // SC_OK or SC_KEY_NOT_FOUND
SC_Bool SC_Dictionary_IsEmpty(SC_Dictionary* self);
void SC_Dictionary_StartIteration(SC_Dictionary* self);
int SC_Dictionary_NextPair(SC_Dictionary* self, const char** key, void** value); // 1 with a pair, 0 at the end
void SC_Dictionary_Clear(SC_Dictionary* self);
SC_Dictionary* SC_Dictionary_Retain(SC_Dictionary* self);
void SC_Dictionary_Release(SC_Dictionary* self);

// ---------------------------------------------------------------------------------------------
// String: an immutable owned UTF-8 copy.

typedef struct SC_String {
    SC_Object header;
    char* text;
} SC_String;
SC_DECLARE_TYPE(String);

SC_Error_t SC_String_New(SC_String** out, const char* text); // SC_INVALID_ARGUMENT for a null argument
const char* SC_String_GetData(SC_String* self);
SC_Bool SC_String_Equals(SC_String* self, SC_String* other);
SC_String* SC_String_Retain(SC_String* self);
void SC_String_Release(SC_String* self);
int SC_String_Describe(SC_String* self, char* buffer, size_t size);

// Local time as a new string ("2012-03-01T10:05:09+02:00"), or null.
SC_String* SC_Date_GetNowAsString();

// ---------------------------------------------------------------------------------------------
// String buffer (plain allocation). Capacities count characters without the terminator.

typedef struct SC_StringBuffer {
    char* text;
    unsigned int initialCapacity;
    unsigned int capacity;
    unsigned int length;
    unsigned int step;
} SC_StringBuffer;

SC_Error_t SC_StringBuffer_New(SC_StringBuffer** out, unsigned int capacity, unsigned int step);
SC_Error_t SC_StringBuffer_Append(SC_StringBuffer* self, const char* text);
SC_Error_t SC_StringBuffer_AppendCount(SC_StringBuffer* self, const char* bytes, unsigned int count);
SC_Error_t SC_StringBuffer_AppendScString(SC_StringBuffer* self, SC_String* string);
const char* SC_StringBuffer_CharPtr(SC_StringBuffer* self);
unsigned int SC_StringBuffer_Length(SC_StringBuffer* self);
void SC_StringBuffer_Flush(SC_StringBuffer* self);
void SC_StringBuffer_Delete(SC_StringBuffer* self);
