// The game's achievements controller and the client's shared achievement objects.
#include <cstring>
#include <new>

#include "sc_achievements_controller.h"
#include "sc_client.h"
#include "sc_session.h"

namespace {

// Shared gate for the award calls below. The busy check comes before the store is prepared, so no
// value is read or changed while a fetch or synchronization runs. The synchronizer may be shared
// with other controllers of the same client, so a synchronization started through one of them also
// gives SC_ACHIEVEMENTS_BUSY here. The award is handed out without a retain, and it is null when
// the bundle has no such identifier.
SC_Error_t findAward(SC_AchievementsController* c, const char* identifier, SC_Award** award) {
    if (!c || !identifier) return SC_INVALID_ARGUMENT;
    if (SC_AchievementsFetcher_IsOperationInProgress(c->fetcher) ||
        SC_AchievementsSynchronizer_IsSynchronizationInProgress(c->synchronizer))
        return SC_ACHIEVEMENTS_BUSY;
    SC_Error_t rc = SC_AchievementsStore_PrepareStore(c->store);
    if (rc != SC_OK) return rc;
    *award = SC_AwardsBundle_GetAward(c->bundle, identifier);
    return *award ? SC_OK : SC_AWARD_NOT_FOUND;
}

// Retains the new list before releasing the old one, so passing the list already held cannot free
// it in between.
void setAchievements(SC_AchievementsController* c, SC_AchievementList* list) {
    SC_AchievementList_Retain(list);
    SC_AchievementList_Release(c->achievements);
    c->achievements = list;
}

// Drops whatever this controller is waiting for: the fetch, its place with the synchronizer and
// the deferred success. A deferred call already queued is not withdrawn. It still runs, finds the
// flag cleared and only gives back its reference.
void reset(SC_AchievementsController* c) {
    SC_AchievementsFetcher_CancelRequest(c->fetcher);
    SC_AchievementsSynchronizer_Unregister(c->synchronizer, &c->slot);
    c->deferredPending = 0;
}

// A controller without a user stands for the session user. With a user set, both identifiers must
// exist and match exactly, so a missing identifier on either side counts as a different user.
bool isSessionUser(SC_AchievementsController* c) {
    if (!c->user) return true;
    const char* session = SC_Session_GetUserIdentifier(c->base.session);
    SC_String* id = SC_User_GetIdentifier(c->user);
    return session && id && std::strcmp(session, SC_String_GetData(id)) == 0;
}

// Common exit to the game's callback. The release may drop the last reference, so callers must not
// touch the controller after this returns.
void report(SC_AchievementsController* c, SC_Error_t status) {
    SC_Object_Retain(c); // the game may release the controller in its callback
    SC_RequestController_InvokeCallback(&c->base, status);
    SC_Object_Release(c);
}

// Called by the synchronizer with a pointer to the status as its argument. The store's local list
// is taken whatever that status is, so the game sees the local state after a failed
// synchronization too.
void synchronized(void* context, void* argument) {
    auto* c = static_cast<SC_AchievementsController*>(context);
    SC_Error_t status = *static_cast<SC_Error_t*>(argument);
    setAchievements(c, SC_AchievementsStore_GetLocalAchievements(c->store));
    // Leaves the synchronizer before the callback runs. If the game starts a new synchronization
    // from its callback, the slot it gets is then not unregistered afterwards.
    SC_AchievementsSynchronizer_Unregister(c->synchronizer, &c->slot);
    report(c, status);
}

// Completion of a fetch for another user. The list is replaced before the status is reported, so
// the callback can already read it through SC_AchievementsController_GetAchievements.
void fetched(void* context, SC_Error_t status, SC_AchievementList* list) {
    auto* c = static_cast<SC_AchievementsController*>(context);
    setAchievements(c, list);
    report(c, status);
}

// Second half of a load for the session user. SC_AchievementsController_LoadAchievements took a
// reference for this call, so a retain count of 1 means that reference is the only one left and
// there is nobody to report to.
void deferredSuccess(void* argument) {
    auto* c = static_cast<SC_AchievementsController*>(argument);
    // Only while the load is still wanted: not after a reset, nor once the game let go.
    if (c->deferredPending && SC_Object_GetRetainCount(c) > 1) {
        // Cleared before the report, because the callback may call
        // SC_AchievementsController_LoadAchievements again and set the flag anew. Clearing it
        // afterwards would lose that second load.
        c->deferredPending = 0;
        report(c, SC_OK);
    }
    // Balances the retain made when the call was queued, so it must run even when nothing was
    // reported.
    SC_Object_Release(c);
}

} // namespace

// Also used by SC_AchievementsController_New to clean up when the fetcher could not be made. The
// synchronizer is left first, while its reference is still held, so that it no longer has this
// controller registered as a callback context.
static void SC_AchievementsController_Destroy(SC_AchievementsController* c) {
    if (c->synchronizer) SC_AchievementsSynchronizer_Unregister(c->synchronizer, &c->slot);
    SC_AchievementsFetcher_Release(c->fetcher);
    SC_AchievementList_Release(c->achievements);
    SC_User_Release(c->user);
    SC_AchievementsSynchronizer_Release(c->synchronizer);
    SC_AchievementsStore_Release(c->store);
    SC_AwardsBundle_Release(c->bundle);
    SC_RequestController_ImplDestroy(&c->base);
}
SC_DEFINE_TYPE(AchievementsController, SC_AchievementsController_Destroy, SC_RequestController_Describe);

SC_Error_t SC_AchievementsController_New(SC_AchievementsController** out, PAL_Context* context, SC_Session* session,
                                         SC_AchievementsStore* store, SC_AchievementsSynchronizer* synchronizer,
                                         SC_AwardsBundle* bundle, SC_CompletionCallback_t callback, void* cookie) {
    if (!out || !session || !store || !synchronizer || !bundle) return SC_INVALID_ARGUMENT;
    auto* c = static_cast<SC_AchievementsController*>(SC_Object_Alloc(sizeof(SC_AchievementsController)));
    if (!c) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(c);
    SC_OBJECT_SET_TYPE(c, AchievementsController);
    SC_RequestController_Initialize(&c->base, session, callback, cookie);
    // Set before anything can fail, since the destroy function and reset pass this slot to the
    // synchronizer even if no synchronization was ever requested.
    c->slot = -1;
    c->context = context;
    // The deferred call lives inside the controller and points back at it, so the controller must
    // outlive any queued call. The retain in SC_AchievementsController_LoadAchievements sees to
    // that.
    c->deferred.function = deferredSuccess;
    c->deferred.argument = c;
    // The controller holds its own references to the store, synchronizer and bundle, so it stays
    // usable even if the client lets go of them first.
    c->store = SC_AchievementsStore_Retain(store);
    c->synchronizer = static_cast<SC_AchievementsSynchronizer*>(SC_Object_Retain(synchronizer));
    c->bundle = SC_AwardsBundle_Retain(bundle);
    SC_Error_t rc = SC_AchievementsFetcher_New(&c->fetcher, session, bundle, fetched, c);
    if (rc != SC_OK) {
        // The creation hook has not run yet, so the half-made controller is torn down directly
        // instead of through a release. The caller's out pointer stays untouched.
        SC_AchievementsController_Destroy(c);
        return rc;
    }
    SC_Object_CreationHook(c);
    *out = c;
    return SC_OK;
}

// This and the next six calls share one pattern: findAward checks the arguments and the busy state
// and prepares the store, then the store does the work. Any findAward error is returned as it is,
// and the store call is skipped.
SC_Error_t SC_AchievementsController_SetAchievedValueForAwardIdentifier(SC_AchievementsController* c,
                                                                        const char* identifier, SC_Bool* became) {
    SC_Award* award = nullptr;
    SC_Error_t rc = findAward(c, identifier, &award);
    return rc == SC_OK ? SC_AchievementsStore_SetAchievedValueForAward(c->store, award, became) : rc;
}
SC_Error_t SC_AchievementsController_IncrementValueForAwardIdentifier(SC_AchievementsController* c,
                                                                      const char* identifier, SC_Bool* became) {
    SC_Award* award = nullptr;
    SC_Error_t rc = findAward(c, identifier, &award);
    return rc == SC_OK ? SC_AchievementsStore_IncrementValueForAward(c->store, award, became) : rc;
}
SC_Error_t SC_AchievementsController_SetValueForAwardIdentifier(SC_AchievementsController* c, const char* identifier,
                                                                int32_t value, SC_Bool* became) {
    SC_Award* award = nullptr;
    SC_Error_t rc = findAward(c, identifier, &award);
    return rc == SC_OK ? SC_AchievementsStore_SetValueForAward(c->store, award, value, became) : rc;
}
SC_Error_t SC_AchievementsController_ResetValueForAwardIdentifier(SC_AchievementsController* c, const char* identifier,
                                                                  SC_Bool* wasReset) {
    SC_Award* award = nullptr;
    SC_Error_t rc = findAward(c, identifier, &award);
    return rc == SC_OK ? SC_AchievementsStore_ResetValueForAward(c->store, award, wasReset) : rc;
}
SC_Error_t SC_AchievementsController_GetValueForAwardIdentifier(SC_AchievementsController* c, const char* identifier,
                                                                int32_t* value) {
    if (!value) return SC_INVALID_ARGUMENT;
    SC_Award* award = nullptr;
    SC_Error_t rc = findAward(c, identifier, &award);
    return rc == SC_OK ? SC_AchievementsStore_GetValueForAward(c->store, award, value) : rc;
}
SC_Error_t SC_AchievementsController_IsAchievedForAwardIdentifier(SC_AchievementsController* c, const char* identifier,
                                                                  SC_Bool* achieved) {
    if (!achieved) return SC_INVALID_ARGUMENT;
    SC_Award* award = nullptr;
    SC_Error_t rc = findAward(c, identifier, &award);
    return rc == SC_OK ? SC_AchievementsStore_IsAchievedForAward(c->store, award, achieved) : rc;
}
SC_Error_t SC_AchievementsController_GetAchievementDateForAwardIdentifier(SC_AchievementsController* c,
                                                                          const char* identifier, SC_String** date) {
    if (!date) return SC_INVALID_ARGUMENT;
    SC_Award* award = nullptr;
    SC_Error_t rc = findAward(c, identifier, &award);
    return rc == SC_OK ? SC_AchievementsStore_GetAchievementDateForAward(c->store, award, date) : rc;
}

// Answers false for a null controller or a store that cannot be prepared, so false does not prove
// that the local and remote states agree.
SC_Bool SC_AchievementsController_ShouldSynchronizeAchievements(SC_AchievementsController* c) {
    if (!c || SC_AchievementsStore_PrepareStore(c->store) != SC_OK) return SC_FALSE;
    return SC_AchievementsStore_IsSynchronizedWithRemote(c->store) ? SC_FALSE : SC_TRUE;
}

// Only the session user's achievements can be synchronized, so a controller set to another user
// gets SC_INVALID_STATE. The checks run before reset, which means a refused call leaves an earlier
// operation running.
SC_Error_t SC_AchievementsController_SynchronizeAchievements(SC_AchievementsController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    if (!isSessionUser(c)) return SC_INVALID_STATE;
    SC_Error_t rc = SC_AchievementsStore_PrepareStore(c->store);
    if (rc != SC_OK) return rc;
    // Gives up the old slot before a new one is requested. Without this, the slot would be
    // overwritten and the earlier registration could no longer be removed through it.
    reset(c);
    return SC_AchievementsSynchronizer_RequestSynchronization(c->synchronizer, synchronized, c, &c->slot);
}

// Takes one of two paths. For the session user, the local list is put in place at once and success
// is reported later through deferredSuccess. For another user, the fetcher asks the service and
// fetched delivers the result.
SC_Error_t SC_AchievementsController_LoadAchievements(SC_AchievementsController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_AchievementsStore_PrepareStore(c->store);
    if (rc != SC_OK) return rc;
    reset(c);
    if (isSessionUser(c)) {
        // The new list is readable as soon as this function returns, before the callback has run.
        setAchievements(c, SC_AchievementsStore_GetLocalAchievements(c->store));
        SC_Object_Retain(c); // until the deferred call has run
        c->deferredPending = 1;
        // If the call cannot be queued, deferredSuccess will not run to clear the flag and drop
        // the reference, so both are undone here.
        if (PAL_DeferredCall(c->context, &c->deferred) != PAL_OK) {
            c->deferredPending = 0;
            SC_Object_Release(c);
            return SC_PLATFORM_ERROR;
        }
        return SC_OK;
    }
    SC_String* id = SC_User_GetIdentifier(c->user);
    if (!id) return SC_INVALID_STATE; // a user without an identifier cannot be asked for
    return SC_AchievementsFetcher_FetchAchievements(c->fetcher, SC_String_GetData(id));
}

// The list is null until a load or synchronization has supplied one. It is not retained for the
// caller, and the next load may release it, so a caller who wants to keep it needs a reference of
// its own.
SC_AchievementList* SC_AchievementsController_GetAchievements(SC_AchievementsController* c) {
    return c ? c->achievements : nullptr;
}

// Looks in the list the controller currently holds, not in the store, so a load or synchronization
// must have supplied a list first. Unlike the value calls, this one has no busy check.
SC_Error_t SC_AchievementsController_GetAchievementForAwardIdentifier(SC_AchievementsController* c,
                                                                      const char* identifier, SC_Achievement** out) {
    if (!c || !identifier || !out) return SC_INVALID_ARGUMENT;
    if (!c->achievements || !c->bundle) return SC_INVALID_STATE;
    SC_Award* award = SC_AwardsBundle_GetAward(c->bundle, identifier);
    if (!award) return SC_AWARD_NOT_FOUND;
    *out = SC_AchievementList_Find(c->achievements, award);
    return SC_OK;
}

// Counts the awards defined in the bundle, so it works before any load and does not depend on the
// user.
unsigned int SC_AchievementsController_CountTotalAwards(SC_AchievementsController* c) {
    return c && c->bundle ? SC_AwardList_GetAwardsCount(SC_AwardsBundle_GetAwards(c->bundle)) : 0;
}

// Counts within the current list only. With three entries of which two are achieved the result is
// 2, and before any list has been supplied it is 0.
unsigned int SC_AchievementsController_CountAchievedAwards(SC_AchievementsController* c) {
    if (!c || !c->achievements) return 0;
    unsigned int achieved = 0, n = SC_AchievementList_GetAchievementsCount(c->achievements);
    for (unsigned int i = 0; i < n; ++i)
        if (SC_Achievement_IsAchieved(SC_AchievementList_GetAchievement(c->achievements, i))) ++achieved;
    return achieved;
}

// The bundle is handed out without an extra reference, so it is borrowed from the controller.
SC_Error_t SC_AchievementsController_GetAwardsBundle(SC_AchievementsController* c, SC_AwardsBundle** bundle) {
    if (!c || !bundle) return SC_INVALID_ARGUMENT;
    *bundle = c->bundle;
    return SC_OK;
}

// Null goes back to the session user. Only the pointer changes: the current list stays and a
// running operation is not cancelled, so the new user takes effect with the next load or
// synchronization.
SC_Error_t SC_AchievementsController_SetUser(SC_AchievementsController* c, SC_User* user) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_User_Retain(user);
    SC_User_Release(c->user);
    c->user = user;
    return SC_OK;
}
SC_User* SC_AchievementsController_GetUser(SC_AchievementsController* c) { return c ? c->user : nullptr; }
void SC_AchievementsController_Cancel(SC_AchievementsController* c) {
    if (c) reset(c);
}
SC_AchievementsController* SC_AchievementsController_Retain(SC_AchievementsController* c) {
    return static_cast<SC_AchievementsController*>(SC_Object_Retain(c));
}
void SC_AchievementsController_Release(SC_AchievementsController* c) { SC_Object_Release(c); }

// ---- The client's shared achievement objects ------------------------------------------------------
// Kept on the client itself and released with it.

namespace {

// One set per client, filled step by step by SC_Client_CreateAchievementsController. A null member
// means that step has not succeeded yet.
struct Shared {
    SC_AwardsBundle* bundle = nullptr;
    SC_AchievementsStore* store = nullptr;
    SC_AchievementsSynchronizer* synchronizer = nullptr;
};

const char kSharedKey[] = "awards:shared";

// Releases in the reverse order of creation, because the synchronizer was built on the store and
// the store on the bundle.
void releaseShared(void* data) {
    auto* shared = static_cast<Shared*>(data);
    SC_AchievementsSynchronizer_Release(shared->synchronizer);
    SC_AchievementsStore_Release(shared->store);
    SC_AwardsBundle_Release(shared->bundle);
    delete shared;
}

} // namespace

// The first successful call builds the bundle, store and synchronizer, and later calls reuse them,
// so controllers of one client work on the same store. Unlike SC_AchievementsController_New, this
// entry insists on a callback.
SC_Error_t SC_Client_CreateAchievementsController(SC_Client* client, SC_AchievementsController** out,
                                                  SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out || !callback) return SC_INVALID_ARGUMENT;
    auto* shared = static_cast<Shared*>(SC_Client_GetAttachment(client, kSharedKey));
    if (!shared) {
        shared = new (std::nothrow) Shared;
        if (!shared) return SC_OUT_OF_MEMORY;
        SC_Error_t rc = SC_Client_Attach(client, kSharedKey, shared, releaseShared);
        if (rc != SC_OK) return rc;
    }
    SC_Error_t rc = SC_OK;
    if (!shared->bundle) { // what was made is kept for the next try
        SC_AwardsBundleReader* reader = nullptr;
        // The language is read only while the bundle is still missing. Once a bundle has been
        // loaded, a later change of the client's language does not reload it.
        SC_String* language = SC_Client_GetLanguage(client);
        rc = SC_AwardsBundleReader_New(&reader, SC_Client_GetContext(client),
                                       language ? SC_String_GetData(language) : nullptr);
        if (rc == SC_OK) rc = SC_AwardsBundleReader_LoadAwardsBundle(reader, &shared->bundle, nullptr);
        // Runs on failure as well. The reader is needed only for loading, and the bundle lives on
        // in the shared set.
        SC_AwardsBundleReader_Release(reader);
        // A parse failure is reported as a bad awards bundle, so the game can tell it from a
        // malformed reply of the service.
        if (rc == SC_PARSE_ERROR) rc = SC_AWARDS_BUNDLE_INVALID;
        if (rc != SC_OK) return rc;
    }
    SC_Session* session = SC_Client_GetSession(client);
    if (!shared->store)
        rc = SC_AchievementsStore_New(&shared->store, SC_Client_GetContext(client), shared->bundle, session, nullptr);
    // Needs the store, so it is skipped when creating the store failed. A store that was made
    // stays in the shared set even if this step fails.
    if (rc == SC_OK && !shared->synchronizer)
        rc = SC_AchievementsSynchronizer_New(&shared->synchronizer, shared->store, session, shared->bundle);
    if (rc != SC_OK) return rc;
    return SC_AchievementsController_New(out, SC_Client_GetContext(client), session, shared->store,
                                         shared->synchronizer, shared->bundle, callback, cookie);
}
