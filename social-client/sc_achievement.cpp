// The achievement model, its JSON and the achievement-list helpers.
#include <cstring>

#include "sc_achievement.h"
#include "sc_session.h"
#include "sc_request_kit.h"

// Holds a player's progress towards one award and moves it between JSON, memory and lists. A
// parsed achievement first knows its award only by identifier; SC_Achievement_Validate looks it up
// in a bundle and checks the counter, and only then can the achievement be judged as achieved or
// written back to JSON. One built from an award skips that lookup. The unsynced mark is set when a
// change of value crosses the achieved state, selects entries for the unsynced list, and is
// cleared when a remote copy is merged or SetSynced is called.
static const char kSource[] = "sc_achievement.c";

namespace {

SC_Achievement* achievement(void* target) { return static_cast<SC_Achievement*>(target); }

// These numbers link the rows of kObjectFields to the branches in onText and onInteger; a new
// field needs both.
enum { kType, kCount, kAwardId, kId, kUserId, kDate, kNeedSync };

SC_Error_t onText(void* target, int field, const void* value) {
    SC_Achievement* a = achievement(target);
    const char* text = static_cast<const char*>(value);
    switch (field) {
    case kType:
        if (std::strcmp(text, "Award") == 0) return SC_OK;
        PAL_LOG_ERROR(kSource, "Achievement: deserializing unknown type %s", text);
        // The mark outlives parsing: a tolerated foreign entry lets the parser carry on, and
        // SC_Achievement_Validate later answers SC_NOT_SUPPORTED for it.
        a->foreignType = 1;
        return a->tolerateForeignType ? SC_OK : SC_NOT_SUPPORTED;
    case kAwardId: return SC_RequestKit_ReplaceString(&a->awardIdentifier, text);
    case kId: return SC_RequestKit_ReplaceString(&a->identifier, text);
    case kUserId: return SC_RequestKit_ReplaceString(&a->userIdentifier, text);
    case kDate: return SC_RequestKit_ReplaceString(&a->date, text);
    default: return SC_OK;
    }
}

// Serves achieved_count and need_sync only. Every field other than kCount lands in the unsynced
// mark, so another integer row would need its own branch.
SC_Error_t onInteger(void* target, int field, const void* value) {
    SC_Achievement* a = achievement(target);
    int32_t v = *static_cast<const int32_t*>(value);
    if (field == kCount) a->value = v;
    else a->unsynced = v != 0 ? 1 : 0;
    return SC_OK;
}

// The identifier is not flagged mandatory in the table, yet an object without it fails here,
// because Validate could not find its award.
SC_Error_t objectEnds(void* target) {
    SC_Achievement* a = achievement(target);
    if (!a->awardIdentifier) return SC_PARSE_ERROR;
    a->parsedWhole = 1;
    return SC_OK;
}

// The final row has no name; it ends the table and carries objectEnds in place of a field handler.
const SC_JSONField kObjectFields[] = {
    {"achievable_type", kType, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, onText},
    {"achieved_count", kCount, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onInteger},
    {"achievable_identifier", kAwardId, 0, SC_JSON_TYPE_STRING, onText},
    {"id", kId, 0, SC_JSON_TYPE_STRING, onText},
    {"user_id", kUserId, 0, SC_JSON_TYPE_STRING, onText},
    {"achieved_at", kDate, 0, SC_JSON_TYPE_STRING, onText},
    {"need_sync", kNeedSync, 0, SC_JSON_TYPE_INTEGER, onInteger},
    {nullptr, 0, 0, 0, SC_JSONFinish_t(objectEnds)},
};

} // namespace

// The award and the four strings are references held by the achievement, so any code that replaces
// one must release the old one, as the setters and the merge do.
static void SC_Achievement_Destroy(SC_Achievement* a) {
    SC_Award_Release(a->award);
    SC_String_Release(a->identifier);
    SC_String_Release(a->userIdentifier);
    SC_String_Release(a->date);
    SC_String_Release(a->awardIdentifier);
    SC_Object_ImplDestroy(a);
}
SC_DEFINE_TYPE(Achievement, SC_Achievement_Destroy, SC_Object_ImplDescribe);

// The result has no award yet. It is meant to be filled by StartParsing and then completed by
// SC_Achievement_Validate.
SC_Error_t SC_Achievement_NewForParsing(SC_Achievement** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* a = static_cast<SC_Achievement*>(SC_Object_Alloc(sizeof(SC_Achievement)));
    if (!a) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(a);
    SC_OBJECT_SET_TYPE(a, Achievement);
    SC_Object_CreationHook(a);
    *out = a;
    return SC_OK;
}

// Takes its own reference to the award and starts at the award's initial value. The out pointer is
// written only on success.
SC_Error_t SC_Achievement_New(SC_Achievement** out, SC_Award* award, const char* userIdentifier, const char* date) {
    if (!out || !award) return SC_INVALID_ARGUMENT;
    SC_Achievement* a = nullptr;
    SC_Error_t rc = SC_Achievement_NewForParsing(&a);
    if (rc != SC_OK) return rc;
    a->award = SC_Award_Retain(award);
    a->value = SC_Award_GetInitialValue(award);
    rc = SC_RequestKit_ReplaceString(&a->userIdentifier, userIdentifier);
    if (rc == SC_OK) rc = SC_RequestKit_ReplaceString(&a->date, date);
    if (rc != SC_OK) {
        // The release also gives back the award reference and any string already set, through
        // SC_Achievement_Destroy.
        SC_Achievement_Release(a);
        return rc;
    }
    *out = a;
    return SC_OK;
}

SC_Error_t SC_Achievement_StartParsing(SC_Achievement* a, SC_JSONParser* parser, SC_Bool startsInsideObject) {
    if (!a || !parser) return SC_INVALID_ARGUMENT;
    SC_JSONObjectBinding* binding = nullptr;
    // The binding pointer is not kept here, so the binding is created with the flag that has it
    // deleted when popped.
    unsigned int flags = SC_JSON_BINDING_DELETE_ON_POP | (startsInsideObject ? SC_JSON_BINDING_STARTS_INSIDE : 0);
    return SC_JSONObjectBinding_New(&binding, a, parser, kObjectFields, flags);
}

// SC_OK does not promise an award: an identifier the bundle does not know also returns it, with
// the award still null, so callers must check SC_Achievement_GetAward. The identifier is used up
// by the lookup, so validating such an entry again gives SC_INVALID_RESPONSE.
SC_Error_t SC_Achievement_Validate(SC_Achievement* a, SC_AwardsBundle* bundle) {
    if (!a || !bundle) return SC_INVALID_ARGUMENT;
    if (a->foreignType) return SC_NOT_SUPPORTED;
    if (!a->award) {
        if (!a->awardIdentifier) return SC_INVALID_RESPONSE;
        SC_Award* award = SC_AwardsBundle_GetAward(bundle, SC_String_GetData(a->awardIdentifier));
        SC_String_Release(a->awardIdentifier);
        a->awardIdentifier = nullptr;
        if (!award) return SC_OK; // not one of ours: the caller drops it
        a->award = SC_Award_Retain(award);
    }
    // Too high a counter is lowered, too low a one is refused: with an initial value of 0 and an
    // achieving value of 10, a received 12 becomes 10, while -1 returns SC_INVALID_RESPONSE.
    if (a->value > SC_Award_GetAchievingValue(a->award)) a->value = SC_Award_GetAchievingValue(a->award);
    if (a->value < SC_Award_GetInitialValue(a->award)) return SC_INVALID_RESPONSE;
    return SC_OK;
}

// The getters return the stored pointer without adding a reference; a caller that keeps it beyond
// the achievement's life or the next change must retain it.
SC_Award* SC_Achievement_GetAward(SC_Achievement* a) { return a->award; }
SC_String* SC_Achievement_GetIdentifier(SC_Achievement* a) { return a->identifier; }
SC_Error_t SC_Achievement_SetIdentifier(SC_Achievement* a, const char* identifier) {
    return a ? SC_RequestKit_ReplaceString(&a->identifier, identifier) : SC_INVALID_ARGUMENT;
}
SC_String* SC_Achievement_GetUserIdentifier(SC_Achievement* a) { return a->userIdentifier; }
SC_Error_t SC_Achievement_UpdateUserIdentifierFromUser(SC_Achievement* a, SC_Session* session) {
    if (!a || !session) return SC_INVALID_ARGUMENT;
    const char* id = SC_Session_GetUserIdentifier(session);
    // A session without a user identifier counts as success and leaves the stored one unchanged.
    return id ? SC_RequestKit_ReplaceString(&a->userIdentifier, id) : SC_OK;
}
int32_t SC_Achievement_GetValue(SC_Achievement* a) { return a->value; }

// Without an award the value is stored unchecked. With one, the date and the unsynced mark change
// only when the achieved state flips, in either direction: for an award achieved from 10 on, going
// from 3 to 7 touches neither, while 9 to 10 sets both.
SC_Error_t SC_Achievement_SetValue(SC_Achievement* a, int32_t value) {
    if (!a) return SC_INVALID_ARGUMENT;
    if (a->award) {
        if (!SC_Award_IsValidCounterValue(a->award, value)) return SC_OUT_OF_RANGE;
        if (SC_Award_IsAchievedByValue(a->award, value) != SC_Award_IsAchievedByValue(a->award, a->value)) {
            // The new date is obtained before anything is changed, so running out of memory leaves
            // value, date and mark as they were.
            SC_String* now = SC_Date_GetNowAsString();
            if (!now) return SC_OUT_OF_MEMORY;
            SC_String_Release(a->date);
            a->date = now;
            a->unsynced = 1;
        }
    }
    a->value = value;
    return SC_OK;
}

SC_String* SC_Achievement_GetDate(SC_Achievement* a) { return a->date; }
SC_Error_t SC_Achievement_SetDate(SC_Achievement* a, const char* date) {
    return a ? SC_RequestKit_ReplaceString(&a->date, date) : SC_INVALID_ARGUMENT;
}
SC_Bool SC_Achievement_IsAchieved(SC_Achievement* a) {
    // An entry whose award was not found counts as not achieved, whatever its value.
    return a->award && SC_Award_IsAchievedByValue(a->award, a->value) ? SC_TRUE : SC_FALSE;
}
SC_String* SC_Achievement_GetImageName(SC_Achievement* a) {
    if (!a->award) return nullptr;
    return SC_Achievement_IsAchieved(a) ? SC_Award_GetAchievedImageName(a->award)
                                        : SC_Award_GetUnachievedImageName(a->award);
}
SC_Bool SC_Achievement_IsUnsynced(SC_Achievement* a) { return a->unsynced ? SC_TRUE : SC_FALSE; }
void SC_Achievement_SetSynced(SC_Achievement* a) { a->unsynced = 0; }

// Merges a remote copy unless it is behind: local 7 against remote 5 returns SC_FALSE and changes
// nothing, while 5 against 5 is accepted and clears the unsynced mark. The awards are not
// compared, so the caller must pair the right two achievements.
SC_Bool SC_Achievement_UpdateWithAchievement(SC_Achievement* local, SC_Achievement* remote) {
    if (!local || !remote || remote->value < local->value) return SC_FALSE;
    local->value = remote->value;
    if (remote->date) {
        SC_String_Release(local->date);
        // The string is shared with the remote achievement by reference, not copied. A date or
        // identifier missing from the remote keeps the local one.
        local->date = SC_String_Retain(remote->date);
    }
    if (remote->identifier) {
        SC_String_Release(local->identifier);
        local->identifier = SC_String_Retain(remote->identifier);
    }
    local->unsynced = 0;
    return SC_TRUE;
}

// The first failing step stops the rest and leaves the object open in the builder, so the output
// is unusable after an error. With withSyncFlag the mark is written as need_sync, which
// kObjectFields reads back; without it the mark is left out.
SC_Error_t SC_Achievement_ToJson(SC_Achievement* a, SC_JSONBuilder* b, SC_Bool withSyncFlag) {
    if (!a || !b) return SC_INVALID_ARGUMENT;
    // The list identifier comes from the award's bundle, so a parsed achievement can be written
    // only after Validate has found its award.
    if (!a->award || !a->award->bundle || !a->award->bundle->identifier) return SC_INVALID_STATE;
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "achievable_list_id", a->award->bundle->identifier);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "achievable_identifier", a->award->identifier);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "achievable_type", "Award");
    if (rc == SC_OK) rc = SC_JSONBuilder_AddInt(b, "achieved_count", a->value);
    if (rc == SC_OK && a->identifier) rc = SC_JSONBuilder_AddScString(b, "id", a->identifier);
    if (rc == SC_OK && a->userIdentifier) rc = SC_JSONBuilder_AddScString(b, "user_id", a->userIdentifier);
    if (rc == SC_OK && a->date) rc = SC_JSONBuilder_AddScString(b, "achieved_at", a->date);
    if (rc == SC_OK && withSyncFlag) rc = SC_JSONBuilder_AddInt(b, "need_sync", a->unsynced ? 1 : 0);
    return rc == SC_OK ? SC_JSONBuilder_CloseObject(b) : rc;
}

SC_Achievement* SC_Achievement_Retain(SC_Achievement* a) { return static_cast<SC_Achievement*>(SC_Object_Retain(a)); }
void SC_Achievement_Release(SC_Achievement* a) { SC_Object_Release(a); }

// ---- Lists -----------------------------------------------------------------------------------------

SC_Achievement* SC_AchievementList_Find(SC_AchievementList* list, SC_Award* award) {
    if (!list || !award) return nullptr;
    unsigned int n = SC_AchievementList_GetAchievementsCount(list);
    for (unsigned int i = 0; i < n; ++i) {
        SC_Achievement* a = SC_AchievementList_GetAchievement(list, i);
        // Matches by award equality, not by pointer, and passes over entries whose award was never
        // resolved.
        if (a->award && SC_Award_Equals(a->award, award)) return a;
    }
    return nullptr;
}

// Looks for this very object; another achievement for the same award does not count.
// SC_AchievementList_Find is the search by award.
SC_Bool SC_AchievementList_Contains(SC_AchievementList* list, SC_Achievement* achievement) {
    unsigned int n = SC_AchievementList_GetAchievementsCount(list);
    for (unsigned int i = 0; i < n; ++i)
        if (SC_AchievementList_GetAchievement(list, i) == achievement) return SC_TRUE;
    return SC_FALSE;
}

// Adds the same achievement objects, not copies, and skips those already present, so repeating the
// call adds nothing new. A failed append returns at once and leaves the earlier additions in
// place.
SC_Error_t SC_AchievementList_AppendUnsyncedFromList(SC_AchievementList* list, SC_AchievementList* from) {
    if (!list || !from) return SC_INVALID_ARGUMENT;
    unsigned int n = SC_AchievementList_GetAchievementsCount(from);
    for (unsigned int i = 0; i < n; ++i) {
        SC_Achievement* a = SC_AchievementList_GetAchievement(from, i);
        if (!a->unsynced || SC_AchievementList_Contains(list, a)) continue;
        SC_Error_t rc = SC_AchievementList_Append(list, a);
        if (rc != SC_OK) return rc;
    }
    return SC_OK;
}

// Unlike the unsynced variant it does not look for duplicates, so entries already in the list are
// added again.
SC_Error_t SC_AchievementList_AppendAllFromList(SC_AchievementList* list, SC_AchievementList* from) {
    if (!list || !from) return SC_INVALID_ARGUMENT;
    // The count is taken before the loop, so appending a list to itself would end after its
    // original entries.
    unsigned int n = SC_AchievementList_GetAchievementsCount(from);
    for (unsigned int i = 0; i < n; ++i) {
        SC_Error_t rc = SC_AchievementList_Append(list, SC_AchievementList_GetAchievement(from, i));
        if (rc != SC_OK) return rc;
    }
    return SC_OK;
}
