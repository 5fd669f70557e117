// The award model and the awards bundle.
#include <cstring>
#include <string>

#include "sc_award.h"
#include "sc_request_kit.h"

namespace {

// The achieving value, minimum + range, must fit in int32_t. Adding in 64 bits keeps the test
// itself from overflowing: minimum 2147483647 with range 1 gives 2147483648 and is refused, while
// range 0 passes.
bool validRange(int32_t minimum, int32_t range) {
    return range >= 0 && static_cast<int64_t>(minimum) + range <= INT32_MAX;
}

} // namespace

static void SC_Award_Destroy(SC_Award* a) {
    SC_String_Release(a->identifier);
    SC_String_Release(a->localizedTitle);
    SC_String_Release(a->localizedDescription);
    SC_String_Release(a->achievedImageName);
    SC_String_Release(a->unachievedImageName);
    SC_Money_Release(a->reward);
    SC_Object_ImplDestroy(a);
}
SC_DEFINE_TYPE(Award, SC_Award_Destroy, SC_Object_ImplDescribe);

SC_Error_t SC_Award_New(SC_Award** out, SC_AwardsBundle* bundle) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* a = static_cast<SC_Award*>(SC_Object_Alloc(sizeof(SC_Award)));
    if (!a) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(a);
    SC_OBJECT_SET_TYPE(a, Award);
    // Stored without a retain: the bundle holds its awards, so a reference back would keep both
    // alive for ever. The pointer is good only while the bundle lives.
    a->bundle = bundle;
    SC_Object_CreationHook(a);
    *out = a;
    return SC_OK;
}

SC_Error_t SC_Award_NewWithValues(SC_Award** out, SC_AwardsBundle* bundle, const char* identifier, int32_t minimum,
                                  int32_t range, SC_Money* reward) {
    if (!out || !identifier || !validRange(minimum, range)) return SC_INVALID_ARGUMENT;
    SC_Award* a = nullptr;
    SC_Error_t rc = SC_Award_New(&a, bundle);
    if (rc != SC_OK) return rc;
    a->counterMinimum = minimum;
    a->counterRange = range;
    // The award takes its own reference; the caller still has to release the one it came with.
    a->reward = SC_Money_Retain(reward);
    rc = SC_RequestKit_ReplaceString(&a->identifier, identifier);
    if (rc != SC_OK) {
        // Releasing the award also drops the money retained above, and out stays unwritten.
        SC_Award_Release(a);
        return rc;
    }
    *out = a;
    return SC_OK;
}

SC_String* SC_Award_GetIdentifier(SC_Award* a) { return a->identifier; }
int32_t SC_Award_GetInitialValue(SC_Award* a) { return a->counterMinimum; }
// The sum stays within 32 bits as long as the two fields passed validRange or, when read from
// JSON, awardEnds.
int32_t SC_Award_GetAchievingValue(SC_Award* a) { return a->counterMinimum + a->counterRange; }
SC_String* SC_Award_GetLocalizedTitle(SC_Award* a) { return a->localizedTitle; }
SC_String* SC_Award_GetLocalizedDescription(SC_Award* a) { return a->localizedDescription; }
SC_Money* SC_Award_GetRewardedMoney(SC_Award* a) { return a->reward; }
SC_AwardsBundle* SC_Award_GetAwardsBundle(SC_Award* a) { return a->bundle; }

// Builds the name on first use and keeps it in the slot, so later calls return the same string:
// the identifier first gives Award.first.achieved.png. Without an identifier the slot stays null
// and null is returned. The string belongs to the award.
static SC_String* imageName(SC_Award* a, SC_String** slot, const char* ending) {
    if (!*slot && a->identifier) {
        // Built to its full length: a cut name could be another award's.
        std::string name = std::string("Award.") + SC_String_GetData(a->identifier) + ending;
        SC_String_New(slot, name.c_str());
    }
    return *slot;
}
SC_String* SC_Award_GetAchievedImageName(SC_Award* a) { return imageName(a, &a->achievedImageName, ".achieved.png"); }
SC_String* SC_Award_GetUnachievedImageName(SC_Award* a) {
    return imageName(a, &a->unachievedImageName, ".unachieved.png");
}

SC_Error_t SC_Award_SetIdentifier(SC_Award* a, const char* identifier) {
    if (!a || !identifier) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_RequestKit_ReplaceString(&a->identifier, identifier);
    if (rc == SC_OK) { // the image names follow the identifier
        // Without these two calls imageName would find the slots filled and go on returning names
        // built from the old identifier.
        SC_RequestKit_ReplaceString(&a->achievedImageName, nullptr);
        SC_RequestKit_ReplaceString(&a->unachievedImageName, nullptr);
    }
    return rc;
}
SC_Error_t SC_Award_SetLocalizedTitle(SC_Award* a, const char* title) {
    return a ? SC_RequestKit_ReplaceString(&a->localizedTitle, title) : SC_INVALID_ARGUMENT;
}
SC_Error_t SC_Award_SetLocalizedDescription(SC_Award* a, const char* description) {
    return a ? SC_RequestKit_ReplaceString(&a->localizedDescription, description) : SC_INVALID_ARGUMENT;
}
// The pair is checked before either value is stored, so a refused call leaves the old range in
// place.
SC_Error_t SC_Award_SetCounterRange(SC_Award* a, int32_t minimum, int32_t range) {
    if (!a || !validRange(minimum, range)) return SC_INVALID_ARGUMENT;
    a->counterMinimum = minimum;
    a->counterRange = range;
    return SC_OK;
}
// Both ends are valid: minimum 0 with range 10 accepts 0 to 10.
SC_Bool SC_Award_IsValidCounterValue(SC_Award* a, int32_t value) {
    return value >= a->counterMinimum && value <= SC_Award_GetAchievingValue(a) ? SC_TRUE : SC_FALSE;
}
// There is no upper bound here, unlike in SC_Award_IsValidCounterValue: with minimum 0 and range
// 10, the value 11 is achieved but not valid.
SC_Bool SC_Award_IsAchievedByValue(SC_Award* a, int32_t value) {
    return value >= SC_Award_GetAchievingValue(a) ? SC_TRUE : SC_FALSE;
}
// Awards are compared by identifier alone; title, reward and range play no part. Two null pointers
// are equal, but two different awards without identifiers are not.
SC_Bool SC_Award_Equals(SC_Award* a, SC_Award* other) {
    if (a == other) return SC_TRUE;
    if (!a || !other || !a->identifier || !other->identifier) return SC_FALSE;
    return std::strcmp(SC_String_GetData(a->identifier), SC_String_GetData(other->identifier)) == 0 ? SC_TRUE
                                                                                                     : SC_FALSE;
}
SC_Award* SC_Award_Retain(SC_Award* a) { return static_cast<SC_Award*>(SC_Object_Retain(a)); }
void SC_Award_Release(SC_Award* a) { SC_Object_Release(a); }

// ---- Bundle ---------------------------------------------------------------------------------------

static void SC_AwardsBundle_Destroy(SC_AwardsBundle* b) {
    SC_String_Release(b->identifier);
    SC_AwardList_Release(b->awards);
    SC_Object_ImplDestroy(b);
}
SC_DEFINE_TYPE(AwardsBundle, SC_AwardsBundle_Destroy, SC_Object_ImplDescribe);

SC_Error_t SC_AwardsBundle_New(SC_AwardsBundle** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* b = static_cast<SC_AwardsBundle*>(SC_Object_Alloc(sizeof(SC_AwardsBundle)));
    if (!b) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(b);
    SC_OBJECT_SET_TYPE(b, AwardsBundle);
    if (SC_AwardList_New(&b->awards, 5, 10) != SC_OK) {
        // The base destroy is called directly, since there is no list or identifier to release
        // yet.
        SC_Object_ImplDestroy(b);
        return SC_OUT_OF_MEMORY;
    }
    SC_Object_CreationHook(b);
    *out = b;
    return SC_OK;
}
SC_String* SC_AwardsBundle_GetIdentifier(SC_AwardsBundle* b) { return b->identifier; }
SC_Error_t SC_AwardsBundle_SetIdentifier(SC_AwardsBundle* b, const char* identifier) {
    return b ? SC_RequestKit_ReplaceString(&b->identifier, identifier) : SC_INVALID_ARGUMENT;
}
SC_AwardList* SC_AwardsBundle_GetAwards(SC_AwardsBundle* b) { return b->awards; }
// Duplicate identifiers are not looked for; SC_AwardsBundle_GetAward returns the first match in
// the list.
SC_Error_t SC_AwardsBundle_AddAward(SC_AwardsBundle* b, SC_Award* award) {
    if (!b || !award) return SC_INVALID_ARGUMENT;
    return SC_AwardList_Append(b->awards, award);
}
// Searches the list from the front. Awards can lack an identifier while a bundle is being read,
// because they join the list before their fields are parsed, so those are skipped. The result is
// not retained for the caller, and is null when nothing matches.
SC_Award* SC_AwardsBundle_GetAward(SC_AwardsBundle* b, const char* identifier) {
    if (!b || !identifier) return nullptr;
    unsigned int n = SC_AwardList_GetAwardsCount(b->awards);
    for (unsigned int i = 0; i < n; ++i) {
        SC_Award* a = SC_AwardList_GetAward(b->awards, i);
        if (a->identifier && std::strcmp(SC_String_GetData(a->identifier), identifier) == 0) return a;
    }
    return nullptr;
}
SC_AwardsBundle* SC_AwardsBundle_Retain(SC_AwardsBundle* b) { return static_cast<SC_AwardsBundle*>(SC_Object_Retain(b)); }
void SC_AwardsBundle_Release(SC_AwardsBundle* b) { SC_Object_Release(b); }
