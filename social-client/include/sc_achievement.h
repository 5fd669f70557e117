// An achievement: the player's progress on one award, a counter from the award's minimum to its
// achieving value, with the service's identifier, the user, the date of the last change of the
// achieved state and whether the service has confirmed the value. Main thread only.
#pragma once

#include "sc_award.h"
#include "sc_json.h"
#include "sc_object.h"

struct SC_Session;

typedef struct SC_Achievement {
    SC_Object header;
    SC_Award* award;           // null only while read from JSON and not yet matched
    SC_String* identifier;     // the service's id, or null
    SC_String* userIdentifier; // or null
    int32_t value;
    SC_String* date; // local time of the last change of the achieved state, or null
    uint8_t unsynced;
    // While reading: the award identifier, whether the object was read whole, and a type other
    // than "Award" (kept only when the reader tolerates foreign entries).
    SC_String* awardIdentifier;
    uint8_t parsedWhole;
    uint8_t foreignType;
    uint8_t tolerateForeignType;
} SC_Achievement;
SC_DECLARE_TYPE(Achievement);

SC_Error_t SC_Achievement_New(SC_Achievement** achievement, SC_Award* award, const char* userIdentifier,
                              const char* date);
SC_Error_t SC_Achievement_NewForParsing(SC_Achievement** achievement);
// Pushes the achievement's reader onto the parser. An "achievable_type" other than "Award" fails
// with SC_NOT_SUPPORTED; a missing "achievable_identifier" with SC_PARSE_ERROR.
SC_Error_t SC_Achievement_StartParsing(SC_Achievement* achievement, SC_JSONParser* parser, SC_Bool startsInsideObject);
// Matches a read achievement to the bundle: SC_OK with the award set, SC_OK without an award
// when the bundle does not hold it, SC_INVALID_RESPONSE for a value below the minimum,
// SC_NOT_SUPPORTED for a foreign type. A value above the achieving value is lowered to it.
SC_Error_t SC_Achievement_Validate(SC_Achievement* achievement, SC_AwardsBundle* bundle);
SC_Award* SC_Achievement_GetAward(SC_Achievement* achievement);
SC_String* SC_Achievement_GetIdentifier(SC_Achievement* achievement);
SC_Error_t SC_Achievement_SetIdentifier(SC_Achievement* achievement, const char* identifier);
SC_String* SC_Achievement_GetUserIdentifier(SC_Achievement* achievement);
// The session user's identifier (nothing changes when the session has no user yet).
SC_Error_t SC_Achievement_UpdateUserIdentifierFromUser(SC_Achievement* achievement, SC_Session* session);
int32_t SC_Achievement_GetValue(SC_Achievement* achievement);
// SC_OUT_OF_RANGE outside minimum..achieving value; a change of the achieved state stamps the
// date and marks the achievement unsynced.
SC_Error_t SC_Achievement_SetValue(SC_Achievement* achievement, int32_t value);
SC_String* SC_Achievement_GetDate(SC_Achievement* achievement);
SC_Error_t SC_Achievement_SetDate(SC_Achievement* achievement, const char* date);
SC_Bool SC_Achievement_IsAchieved(SC_Achievement* achievement);
SC_String* SC_Achievement_GetImageName(SC_Achievement* achievement);
SC_Bool SC_Achievement_IsUnsynced(SC_Achievement* achievement);
void SC_Achievement_SetSynced(SC_Achievement* achievement);
// When the remote value is at least the local one: the local achievement takes the remote value,
// identifier and date (a remote without a date keeps the local one) and becomes synced; true.
SC_Bool SC_Achievement_UpdateWithAchievement(SC_Achievement* local, SC_Achievement* remote);
SC_Error_t SC_Achievement_ToJson(SC_Achievement* achievement, SC_JSONBuilder* builder, SC_Bool withSyncFlag);
SC_Achievement* SC_Achievement_Retain(SC_Achievement* achievement);
void SC_Achievement_Release(SC_Achievement* achievement);

// Achievement lists.
// First achievement of the award (by identifier), or null.
SC_Achievement* SC_AchievementList_Find(SC_AchievementList* list, SC_Award* award);
SC_Error_t SC_AchievementList_AppendUnsyncedFromList(SC_AchievementList* list, SC_AchievementList* from);
SC_Error_t SC_AchievementList_AppendAllFromList(SC_AchievementList* list, SC_AchievementList* from);
SC_Bool SC_AchievementList_Contains(SC_AchievementList* list, SC_Achievement* achievement);
