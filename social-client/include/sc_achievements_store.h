// The local store of the session user's achievements: a JSON array in the client's writable
// folder (achievements_store_data), read once, rewritten whole (through a temporary file and a
// rename) whenever a value changes, and merged with the service's list. Main thread only.
#pragma once

#include "sc_achievement.h"

struct SC_Session;

#define SC_ACHIEVEMENTS_STORE_FILE "achievements_store_data"

typedef struct SC_AchievementsStore {
    SC_Object header;
    SC_AchievementList* local;
    SC_AchievementList* unsynced; // the same objects
    SC_AwardsBundle* bundle;
    uint8_t synchronizedWithRemote;
    SC_Session* session; // retained or null: new achievements get its user's identifier
    uint8_t prepared;
    SC_String* folder; // or null
    PAL_Context* context;
    SC_Achievement* reading; // while loading
    SC_Error_t readError;
} SC_AchievementsStore;
SC_DECLARE_TYPE(AchievementsStore);

// folder: a place inside the writable folder (no "..", not absolute), or null.
SC_Error_t SC_AchievementsStore_New(SC_AchievementsStore** store, PAL_Context* context, SC_AwardsBundle* bundle,
                                    SC_Session* session, const char* folder);
// Reads the file once. A missing or malformed file leaves what could be read; entries of awards
// the bundle does not hold, of a foreign type or below their minimum are dropped (logged). A file
// that exists but cannot be read is SC_FILE_IO_ERROR and the store stays unprepared.
SC_Error_t SC_AchievementsStore_PrepareStore(SC_AchievementsStore* store);
SC_Error_t SC_AchievementsStore_Commit(SC_AchievementsStore* store);
SC_Error_t SC_AchievementsStore_GetValueForAward(SC_AchievementsStore* store, SC_Award* award, int32_t* value);
SC_Error_t SC_AchievementsStore_SetValueForAward(SC_AchievementsStore* store, SC_Award* award, int32_t value,
                                                 SC_Bool* becameAchieved);
SC_Error_t SC_AchievementsStore_IncrementValueForAward(SC_AchievementsStore* store, SC_Award* award,
                                                       SC_Bool* becameAchieved);
SC_Error_t SC_AchievementsStore_SetAchievedValueForAward(SC_AchievementsStore* store, SC_Award* award,
                                                         SC_Bool* becameAchieved);
SC_Error_t SC_AchievementsStore_ResetValueForAward(SC_AchievementsStore* store, SC_Award* award, SC_Bool* wasReset);
SC_Error_t SC_AchievementsStore_IsAchievedForAward(SC_AchievementsStore* store, SC_Award* award, SC_Bool* achieved);
SC_Error_t SC_AchievementsStore_GetAchievementDateForAward(SC_AchievementsStore* store, SC_Award* award,
                                                           SC_String** date);
SC_Error_t SC_AchievementsStore_MergeAchievements(SC_AchievementsStore* store, SC_AchievementList* remote);
SC_AchievementList* SC_AchievementsStore_GetLocalAchievements(SC_AchievementsStore* store);
SC_AchievementList* SC_AchievementsStore_GetUnsyncedAchievements(SC_AchievementsStore* store);
SC_Error_t SC_AchievementsStore_AddUnsyncedAchievements(SC_AchievementsStore* store, SC_AchievementList* list);
void SC_AchievementsStore_MarkSynchronized(SC_AchievementsStore* store);
SC_Bool SC_AchievementsStore_IsSynchronizedWithRemote(SC_AchievementsStore* store);
SC_AchievementsStore* SC_AchievementsStore_Retain(SC_AchievementsStore* store);
void SC_AchievementsStore_Release(SC_AchievementsStore* store);
