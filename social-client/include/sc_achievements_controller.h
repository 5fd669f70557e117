// Synchronisation of the achievements with the service and the game's achievements controller.
//
// The synchronizer (one per client) fetches the session user's achievements, merges them into
// the local store (the higher counter wins) and submits every local achievement the service has
// not confirmed, one at a time; every controller that asked is told the result once. The
// controller records progress in the store and starts synchronisations. Main thread only.
#pragma once

#include "sc_achievements_store.h"
#include "sc_request.h"
#include "sc_user.h"

struct SC_Client;
struct SC_Session;

// ---- Requests (channel "/service/games/<game id>/achievements") -----------------------------------

// GET {"achievement": {"achievable_list_id"}, "user_id"}; userIdentifier null: the session user's
// (read when the message is written).
SC_Error_t SC_AchievementsLoadRequest_New(SC_Request** request, SC_Session* session, SC_AwardsBundle* bundle,
                                          const char* userIdentifier, SC_RequestCallback_t callback, void* context);
// The achievements of a successful reply (borrowed), or null.
SC_AchievementList* SC_AchievementsLoadRequest_GetAchievements(SC_Request* request);
// POST {"achievement": ...}; the reply's values go into the achievement itself, never lowering it.
SC_Error_t SC_AchievementsSubmitRequest_New(SC_Request** request, SC_Session* session, SC_Achievement* achievement,
                                            SC_RequestCallback_t callback, void* context);

// ---- Fetcher ---------------------------------------------------------------------------------------

typedef void (*SC_AchievementsFetcherCallback_t)(void* context, SC_Error_t status, SC_AchievementList* achievements);

typedef struct SC_AchievementsFetcher {
    SC_Object header;
    uint8_t inProgress;
    SC_RequestController* requestController;
    SC_AwardsBundle* bundle;
    SC_AchievementsFetcherCallback_t callback;
    void* callbackContext;
} SC_AchievementsFetcher;
SC_DECLARE_TYPE(AchievementsFetcher);

SC_Error_t SC_AchievementsFetcher_New(SC_AchievementsFetcher** fetcher, SC_Session* session, SC_AwardsBundle* bundle,
                                      SC_AchievementsFetcherCallback_t callback, void* context);
// userIdentifier null: the session user.
SC_Error_t SC_AchievementsFetcher_FetchAchievements(SC_AchievementsFetcher* fetcher, const char* userIdentifier);
void SC_AchievementsFetcher_CancelRequest(SC_AchievementsFetcher* fetcher);
SC_Bool SC_AchievementsFetcher_IsOperationInProgress(SC_AchievementsFetcher* fetcher);
void SC_AchievementsFetcher_Release(SC_AchievementsFetcher* fetcher);

// ---- Synchronizer ----------------------------------------------------------------------------------

// Called once with the end status of the synchronisation: argument points to an SC_Error_t.
typedef SC_ObserverCallback_t SC_AchievementsSyncCallback_t;

typedef struct SC_AchievementsSynchronizer {
    SC_Object header;
    SC_AchievementsStore* store;
    SC_Session* session;
    SC_Observable* observers;
    uint8_t inProgress;
    SC_AchievementsFetcher* fetcher;
    SC_AchievementList* submissions;
    unsigned int nextSubmission;
    unsigned int submissionCount;
    SC_AwardsBundle* bundle;
    SC_RequestController* requestController;
    uint8_t notifying;
    uint8_t restartRequested;
} SC_AchievementsSynchronizer;
SC_DECLARE_TYPE(AchievementsSynchronizer);

SC_Error_t SC_AchievementsSynchronizer_New(SC_AchievementsSynchronizer** synchronizer, SC_AchievementsStore* store,
                                           SC_Session* session, SC_AwardsBundle* bundle);
// Subscribes (SC_LIMIT_REACHED with 50 waiting) and starts a synchronisation unless one runs.
SC_Error_t SC_AchievementsSynchronizer_RequestSynchronization(SC_AchievementsSynchronizer* synchronizer,
                                                              SC_AchievementsSyncCallback_t callback, void* context,
                                                              int* slot);
// When the last subscriber leaves, a running synchronisation is abandoned.
void SC_AchievementsSynchronizer_Unregister(SC_AchievementsSynchronizer* synchronizer, int* slot);
SC_Bool SC_AchievementsSynchronizer_IsSynchronizationInProgress(SC_AchievementsSynchronizer* synchronizer);
void SC_AchievementsSynchronizer_ResetObservers(SC_AchievementsSynchronizer* synchronizer);
void SC_AchievementsSynchronizer_Release(SC_AchievementsSynchronizer* synchronizer);

// ---- Controller ------------------------------------------------------------------------------------

typedef struct SC_AchievementsController {
    SC_RequestController base;
    PAL_DeferredCallData deferred; // {report success, controller}
    uint8_t deferredPending;
    PAL_Context* context;
    SC_AwardsBundle* bundle;
    SC_AchievementsStore* store;
    SC_AchievementsSynchronizer* synchronizer;
    SC_User* user; // retained; null: the session user
    SC_AchievementList* achievements; // last loaded, or null
    SC_AchievementsFetcher* fetcher;
    int slot; // -1 when not subscribed
} SC_AchievementsController;
SC_DECLARE_TYPE(AchievementsController);

SC_Error_t SC_AchievementsController_New(SC_AchievementsController** controller, PAL_Context* context,
                                         SC_Session* session, SC_AchievementsStore* store,
                                         SC_AchievementsSynchronizer* synchronizer, SC_AwardsBundle* bundle,
                                         SC_CompletionCallback_t callback, void* cookie);
SC_Error_t SC_AchievementsController_SetAchievedValueForAwardIdentifier(SC_AchievementsController* controller,
                                                                        const char* identifier, SC_Bool* becameAchieved);
SC_Error_t SC_AchievementsController_IncrementValueForAwardIdentifier(SC_AchievementsController* controller,
                                                                      const char* identifier, SC_Bool* becameAchieved);
SC_Error_t SC_AchievementsController_SetValueForAwardIdentifier(SC_AchievementsController* controller,
                                                                const char* identifier, int32_t value,
                                                                SC_Bool* becameAchieved);
SC_Error_t SC_AchievementsController_ResetValueForAwardIdentifier(SC_AchievementsController* controller,
                                                                  const char* identifier, SC_Bool* wasReset);
SC_Error_t SC_AchievementsController_GetValueForAwardIdentifier(SC_AchievementsController* controller,
                                                                const char* identifier, int32_t* value);
SC_Error_t SC_AchievementsController_IsAchievedForAwardIdentifier(SC_AchievementsController* controller,
                                                                  const char* identifier, SC_Bool* achieved);
SC_Error_t SC_AchievementsController_GetAchievementDateForAwardIdentifier(SC_AchievementsController* controller,
                                                                          const char* identifier, SC_String** date);
SC_Bool SC_AchievementsController_ShouldSynchronizeAchievements(SC_AchievementsController* controller);
SC_Error_t SC_AchievementsController_SynchronizeAchievements(SC_AchievementsController* controller);
SC_Error_t SC_AchievementsController_LoadAchievements(SC_AchievementsController* controller);
SC_AchievementList* SC_AchievementsController_GetAchievements(SC_AchievementsController* controller);
SC_Error_t SC_AchievementsController_GetAchievementForAwardIdentifier(SC_AchievementsController* controller,
                                                                      const char* identifier,
                                                                      SC_Achievement** achievement);
unsigned int SC_AchievementsController_CountTotalAwards(SC_AchievementsController* controller);
unsigned int SC_AchievementsController_CountAchievedAwards(SC_AchievementsController* controller);
SC_Error_t SC_AchievementsController_GetAwardsBundle(SC_AchievementsController* controller, SC_AwardsBundle** bundle);
// The user whose achievements LoadAchievements reads (retained; null: the session user). The
// session user is recognised by identifier.
SC_Error_t SC_AchievementsController_SetUser(SC_AchievementsController* controller, SC_User* user);
SC_User* SC_AchievementsController_GetUser(SC_AchievementsController* controller);
void SC_AchievementsController_Cancel(SC_AchievementsController* controller);
SC_AchievementsController* SC_AchievementsController_Retain(SC_AchievementsController* controller);
void SC_AchievementsController_Release(SC_AchievementsController* controller);

// ---- Client hook -----------------------------------------------------------------------------------

// Loads the awards bundle with the client's language on first need (a malformed bundle is
// SC_AWARDS_BUNDLE_INVALID), creates the store and the synchronizer that all achievements
// controllers of the client share, then the controller. The client keeps the shared objects and
// releases them when it is destroyed.
SC_Error_t SC_Client_CreateAchievementsController(SC_Client* client, SC_AchievementsController** controller,
                                                  SC_CompletionCallback_t callback, void* cookie);
