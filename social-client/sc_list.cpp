// The object list and the typed lists built on it.
#include <cstring>

#include "sc_object.h"

// A growable array of object pointers holds one reference to each element, taken on append and
// given back on flush or destruction. The typed lists are reference-counted wrappers that own one
// such list and forward to it; macros generate their functions so that element types are checked
// at compile time. Getters return borrowed pointers, which callers must retain if they are to
// outlive the list's own reference.
static void objectListDestroy(SC_ObjectList* list) {
    SC_ObjectList_Flush(list);
    SC_Object_ImplDestroy(list);
}
SC_DEFINE_TYPE(ObjectList, objectListDestroy, SC_Object_ImplDescribe);

SC_Error_t SC_ObjectList_New(SC_ObjectList** out, unsigned int initialCapacity, unsigned int step) {
    auto* list = static_cast<SC_ObjectList*>(SC_Object_Alloc(sizeof(SC_ObjectList)));
    if (!list) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(list);
    SC_OBJECT_SET_TYPE(list, ObjectList);
    list->elements = nullptr;
    list->count = 0;
    list->capacity = 0;
    // No array is allocated until the first append; an initial capacity of 0 falls back to the
    // step.
    list->initialCapacity = initialCapacity ? initialCapacity : step;
    list->step = step;
    SC_Object_CreationHook(list);
    *out = list;
    return SC_OK;
}

SC_Error_t SC_ObjectList_Append(SC_ObjectList* list, void* object) {
    SC_PARAM_CHECK(list != NULL);
    if (list->count == list->capacity) {
        // Growth is linear: an initial capacity of 4 and a step of 2 give 4, 6, 8. With both at 0,
        // the next line makes the list grow by one slot per append.
        unsigned int capacity = list->elements ? list->capacity + list->step : list->initialCapacity;
        if (capacity <= list->count) capacity = list->count + 1; // a step of 0 still makes room
        auto** elements = static_cast<void**>(PAL_Alloc(sizeof(void*) * capacity));
        // The old array is untouched so far, so on failure the list keeps its contents and the
        // object has not been retained.
        if (!elements) return SC_OUT_OF_MEMORY;
        // On the first append the old array is null, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (list->count) std::memcpy(elements, list->elements, sizeof(void*) * list->count);
        PAL_Free(list->elements);
        list->elements = elements;
        list->capacity = capacity;
    }
    // The list takes its own reference; the caller still has to release the one it holds.
    list->elements[list->count++] = SC_Object_Retain(object);
    return SC_OK;
}

// Neither the list nor the index is checked: the caller must keep index below the element count.
void* SC_ObjectList_Get(SC_ObjectList* list, unsigned int index) { return list->elements[index]; }

unsigned int SC_ObjectList_ElementCount(SC_ObjectList* list) { return list ? list->count : 0; }

void SC_ObjectList_Flush(SC_ObjectList* list) {
    if (!list) return;
    void** elements = list->elements;
    unsigned int count = list->count;
    // The list is emptied before the releases, since a release may destroy an object whose cleanup
    // comes back to this list; it then finds an empty list and not half-released elements. The
    // next append starts again at initialCapacity.
    list->elements = nullptr;
    list->count = 0;
    list->capacity = 0;
    for (unsigned int i = 0; i < count; ++i) SC_Object_Release(elements[i]);
    PAL_Free(elements);
}

SC_ObjectList* SC_ObjectList_Retain(SC_ObjectList* list) { return static_cast<SC_ObjectList*>(SC_Object_Retain(list)); }
void SC_ObjectList_Release(SC_ObjectList* list) { SC_Object_Release(list); }

// Typed lists. CHECK is the parameter check of the getters and count: self, or nothing.
#define SC_CHECK_self(self) SC_PARAM_CHECK(self != NULL)
// Expands to a harmless expression so that the macros can write CHECK(self); in both cases. Lists
// using it dereference self at once, so callers must pass a non-null list.
#define SC_CHECK_none(self) (void)0

// Generates everything but the element getter. The wrapper owns the reference from
// SC_ObjectList_New and drops it in its destroy function. If creating the inner list fails, the
// wrapper is torn down directly, because its list field is not set yet. Append checks self in each
// typed list; CHECK governs only the count here.
#define SC_DEFINE_TYPED_LIST(ListType, Element, GetName, CountName, describe, CHECK)                      \
    static void ListType##Destroy(SC_##ListType* self) {                                                  \
        SC_ObjectList_Release(self->list);                                                                \
        SC_Object_ImplDestroy(self);                                                                      \
    }                                                                                                     \
    SC_DEFINE_TYPE(ListType, ListType##Destroy, describe);                                                \
    SC_Error_t SC_##ListType##_New(SC_##ListType** out, unsigned int initialCapacity, unsigned int step) { \
        auto* self = static_cast<SC_##ListType*>(SC_Object_Alloc(sizeof(SC_##ListType)));                \
        if (!self) return SC_OUT_OF_MEMORY;                                                               \
        SC_Object_Initialize(self);                                                                       \
        SC_OBJECT_SET_TYPE(self, ListType);                                                               \
        if (SC_ObjectList_New(&self->list, initialCapacity, step) != SC_OK) {                             \
            SC_Object_ImplDestroy(self);                                                                  \
            return SC_OUT_OF_MEMORY;                                                                      \
        }                                                                                                 \
        SC_Object_CreationHook(self);                                                                     \
        *out = self;                                                                                      \
        return SC_OK;                                                                                     \
    }                                                                                                     \
    SC_Error_t SC_##ListType##_Append(SC_##ListType* self, Element* element) {                            \
        SC_PARAM_CHECK(self != NULL);                                                                     \
        return SC_ObjectList_Append(self->list, element);                                                 \
    }                                                                                                     \
    unsigned int SC_##ListType##_##CountName(SC_##ListType* self) {                                       \
        CHECK(self);                                                                                      \
        return SC_ObjectList_ElementCount(self->list);                                                    \
    }                                                                                                     \
    SC_##ListType* SC_##ListType##_Retain(SC_##ListType* self) {                                          \
        return static_cast<SC_##ListType*>(SC_Object_Retain(self));                                       \
    }                                                                                                     \
    void SC_##ListType##_Release(SC_##ListType* self) { SC_Object_Release(self); }

// Kept apart from the other functions so that a list can define a stricter getter of its own. The
// cast from void* relies on the typed append having stored an Element pointer.
#define SC_DEFINE_TYPED_GET(ListType, Element, GetName, CHECK)                     \
    Element* SC_##ListType##_##GetName(SC_##ListType* self, unsigned int index) { \
        CHECK(self);                                                               \
        return static_cast<Element*>(SC_ObjectList_Get(self->list, index));        \
    }

// The usual case: all list functions plus the unchecked-index getter.
#define SC_TYPED_LIST(ListType, Element, GetName, CountName, describe, CHECK)   \
    SC_DEFINE_TYPED_LIST(ListType, Element, GetName, CountName, describe, CHECK) \
    SC_DEFINE_TYPED_GET(ListType, Element, GetName, CHECK)

// As an example of the name pasting, this line defines SC_AwardList_New, _Append, _GetAwardsCount,
// _Retain, _Release and _GetAward, along with the static AwardListDestroy.
SC_TYPED_LIST(AwardList, SC_Award, GetAward, GetAwardsCount, SC_Object_ImplDescribe, SC_CHECK_self)
SC_TYPED_LIST(AchievementList, SC_Achievement, GetAchievement, GetAchievementsCount, SC_Object_ImplDescribe,
              SC_CHECK_self)
SC_TYPED_LIST(ChallengeList, SC_Challenge, GetChallenge, GetChallengesCount, SC_Object_ImplDescribe, SC_CHECK_self)
SC_TYPED_LIST(GamesList, SC_Game, GetGame, GetGamesCount, SC_Object_ImplDescribe, SC_CHECK_self)
SC_TYPED_LIST(ScoreList, SC_Score, GetScore, GetScoresCount, SC_Object_ImplDescribe, SC_CHECK_self)
SC_TYPED_LIST(UserList, SC_User, GetUser, GetUsersCount, SC_Object_ImplDescribe, SC_CHECK_self)
SC_TYPED_LIST(ActivitiesList, SC_Activity, GetActivity, GetActivitiesCount, SC_Object_ImplDescribe, SC_CHECK_self)
SC_TYPED_LIST(MessageReceiverList, SC_MessageReceiver, GetMessageReceiver, GetMessageReceiversCount,
              SC_Object_ImplDescribePrivate, SC_CHECK_none)
SC_TYPED_LIST(StringList, SC_String, GetString, GetStringsCount, SC_Object_ImplDescribe, SC_CHECK_none)
SC_TYPED_LIST(SearchConditionList, SC_SearchCondition, GetCondition, GetConditionsCount,
              SC_Object_ImplDescribePrivate, SC_CHECK_none)

// The money list also checks the index.
SC_DEFINE_TYPED_LIST(MoneyList, SC_Money, GetMoney, GetCount, SC_Object_ImplDescribe, SC_CHECK_self)
SC_Money* SC_MoneyList_GetMoney(SC_MoneyList* self, unsigned int index) {
    SC_PARAM_CHECK(self != NULL);
    // With three elements the indexes 0 to 2 pass, and an empty list has no valid index. The
    // parameter is unsigned, so a negative argument turns into a huge value and fails too.
    SC_PARAM_CHECK(index < SC_ObjectList_ElementCount(self->list));
    return static_cast<SC_Money*>(SC_ObjectList_Get(self->list, index));
}

void SC_AchievementList_Flush(SC_AchievementList* self) {
    SC_PARAM_CHECK(self != NULL);
    // Only the achievements are released; the wrapper and its inner list remain and can be filled
    // again.
    SC_ObjectList_Flush(self->list);
}

// As with the list's generated getter and count, self is not checked and must not be null.
void SC_MessageReceiverList_Flush(SC_MessageReceiverList* self) { SC_ObjectList_Flush(self->list); }

// A second name for the generated getter, with the same preconditions: a non-null list and an
// index below the count.
SC_SearchCondition* SC_SearchConditionList_Get(SC_SearchConditionList* self, unsigned int index) {
    return SC_SearchConditionList_GetCondition(self, index);
}

// Returns the inner list itself, without a new reference, so changes made through it show in the
// typed list. Anything appended that way must be an SC_Achievement, because the typed getter casts
// without checking. Retain it if it must outlive the wrapper.
SC_ObjectList* SC_AchievementList_GetObjectList(SC_AchievementList* self) {
    SC_PARAM_CHECK(self != NULL);
    return self->list;
}
