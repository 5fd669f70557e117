// The achievements fetcher and the synchronizer.
#include "sc_achievements_controller.h"
#include "sc_session.h"

// ---- Fetcher ---------------------------------------------------------------------------------------

static void fetcherFinished(SC_AchievementsFetcher* f, SC_Error_t status, SC_AchievementList* list) {
    // The fetcher is made idle before the callback runs, so the callback can start another fetch
    // at once.
    f->inProgress = 0;
    SC_Object_Retain(f); // the callback may release the fetcher's owner
    // The list belongs to the request that is released on the next line, so it needs its own
    // reference to last through the callback.
    SC_AchievementList_Retain(list);
    SC_RequestController_ReleaseRequest(f->requestController);
    if (f->callback) f->callback(f->callbackContext, status, status == SC_OK ? list : nullptr);
    SC_AchievementList_Release(list);
    SC_Object_Release(f);
}

// The request is looked up through the controller, which still holds it at this point. Its list is
// read on success alone; a failed load passes null.
static void fetcherRequestDone(void* context, SC_Error_t status) {
    auto* f = static_cast<SC_AchievementsFetcher*>(context);
    SC_Request* request = SC_RequestController_GetRequest(f->requestController);
    fetcherFinished(f, status, status == SC_OK ? SC_AchievementsLoadRequest_GetAchievements(request) : nullptr);
}

// The session could not be made: the load request was dropped.
static void fetcherSessionFailed(void* cookie, SC_Error_t status) {
    fetcherFinished(static_cast<SC_AchievementsFetcher*>(cookie), status, nullptr);
}

static void SC_AchievementsFetcher_Destroy(SC_AchievementsFetcher* f) {
    SC_RequestController_Release(f->requestController); // cancels a request still running
    SC_AwardsBundle_Release(f->bundle);
    SC_Object_ImplDestroy(f);
}
SC_DEFINE_TYPE(AchievementsFetcher, SC_AchievementsFetcher_Destroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_AchievementsFetcher_New(SC_AchievementsFetcher** out, SC_Session* session, SC_AwardsBundle* bundle,
                                      SC_AchievementsFetcherCallback_t callback, void* context) {
    if (!out || !session || !bundle) return SC_INVALID_ARGUMENT;
    auto* f = static_cast<SC_AchievementsFetcher*>(SC_Object_Alloc(sizeof(SC_AchievementsFetcher)));
    if (!f) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(f);
    SC_OBJECT_SET_TYPE(f, AchievementsFetcher);
    // The controller is created first, so a failure here has nothing else to undo. It also holds
    // the session for the fetcher, which keeps no pointer of its own and asks the controller when
    // it builds a request.
    SC_Error_t rc = SC_RequestController_New(&f->requestController, session, fetcherSessionFailed, f);
    if (rc != SC_OK) {
        SC_Object_ImplDestroy(f);
        return rc;
    }
    f->bundle = SC_AwardsBundle_Retain(bundle);
    f->callback = callback;
    f->callbackContext = context;
    SC_Object_CreationHook(f);
    *out = f;
    return SC_OK;
}

// Starts one load; the outcome arrives through the callback. An error returned from here is not
// reported through the callback as well, so the caller has to handle it. The synchronizer passes a
// null user identifier.
SC_Error_t SC_AchievementsFetcher_FetchAchievements(SC_AchievementsFetcher* f, const char* userIdentifier) {
    if (!f) return SC_INVALID_ARGUMENT;
    SC_Request* request = nullptr;
    SC_Error_t rc = SC_AchievementsLoadRequest_New(&request, SC_RequestController_GetSession(f->requestController),
                                                   f->bundle, userIdentifier, fetcherRequestDone, f);
    if (rc != SC_OK) return rc;
    // Set before the start: if it were set afterwards, a completion delivered during the call
    // would leave the flag stuck at 1.
    f->inProgress = 1;
    rc = SC_RequestController_StartRequest(f->requestController, request);
    // Drops the reference from creation. From here on the request is reached through the
    // controller.
    SC_Request_Release(request);
    if (rc != SC_OK) {
        f->inProgress = 0;
        SC_RequestController_ReleaseRequest(f->requestController);
    }
    return rc;
}

// Abandons the load without calling the callback, so whoever cancels must reset its own state.
void SC_AchievementsFetcher_CancelRequest(SC_AchievementsFetcher* f) {
    if (!f) return;
    SC_RequestController_ReleaseRequest(f->requestController);
    f->inProgress = 0;
}

SC_Bool SC_AchievementsFetcher_IsOperationInProgress(SC_AchievementsFetcher* f) {
    return f && f->inProgress ? SC_TRUE : SC_FALSE;
}
void SC_AchievementsFetcher_Release(SC_AchievementsFetcher* f) { SC_Object_Release(f); }

// ---- Synchronizer ----------------------------------------------------------------------------------

namespace {

// Declared early because end and start depend on each other: end may begin another round when an
// observer asked for one.
SC_Error_t start(SC_AchievementsSynchronizer* s);

// The list and its two counters are cleared together, because nextSubmission is an index into the
// list and would be meaningless without it.
void dropSubmissions(SC_AchievementsSynchronizer* s) {
    SC_AchievementList_Release(s->submissions);
    s->submissions = nullptr;
    s->nextSubmission = s->submissionCount = 0;
}

// Closes a round, whether it succeeded or failed, and tells the observers. The extra reference
// keeps the synchronizer alive if an observer releases it during the notification.
void end(SC_AchievementsSynchronizer* s, SC_Error_t status) {
    SC_Object_Retain(s);
    // A loop, because a restart can fail at once. In that case the new status goes through the
    // same cleanup and notification, so the observer that asked for the round still hears about
    // it.
    for (;;) {
        dropSubmissions(s);
        SC_RequestController_ReleaseRequest(s->requestController);
        // Cleared before the observers are told, so they see the synchronizer as idle.
        s->inProgress = 0;
        // A failed round leaves the store's waiting list and flag untouched. After a good one, the
        // result of the file write does not alter the reported status.
        if (status == SC_OK) {
            SC_AchievementsStore_MarkSynchronized(s->store);
            // What the service confirmed reaches the file now, so it is not sent again next time.
            SC_AchievementsStore_Commit(s->store);
        }
        SC_Error_t reported = status;
        // While this is set, RequestSynchronization just notes the wish for a new round, and
        // Unregister does not abandon anything. This keeps the round state steady while the
        // observers are being walked.
        s->notifying = 1;
        SC_Observable_NotifyAll(s->observers, &reported);
        s->notifying = 0;
        if (!s->restartRequested) break;
        s->restartRequested = 0;
        // The observer that asked for another round may have unregistered since, and then nobody
        // would receive the result.
        if (SC_Observable_GetObserversCount(s->observers) == 0) break;
        status = start(s);
        if (status == SC_OK) break; // the new round reports when it ends
    }
    SC_Object_Release(s);
}

SC_Error_t submitNext(SC_AchievementsSynchronizer* s);

// Handles the reply to one submission and starts the next. With three entries, the index goes from
// 0 to 3, and the third reply ends the round with SC_OK. The first failure ends it at once, and
// the remaining entries are not sent.
void submitted(void* context, SC_Error_t status) {
    auto* s = static_cast<SC_AchievementsSynchronizer*>(context);
    if (status != SC_OK) {
        end(s, status);
        return;
    }
    // The entry is marked before the index moves on, since nextSubmission still names the one just
    // confirmed.
    SC_Achievement_SetSynced(SC_AchievementList_GetAchievement(s->submissions, s->nextSubmission));
    ++s->nextSubmission;
    if (s->nextSubmission >= s->submissionCount) {
        end(s, SC_OK);
        return;
    }
    SC_Error_t rc = submitNext(s);
    if (rc != SC_OK) end(s, rc);
}

// The session could not be made for a submission.
void submissionSessionFailed(void* cookie, SC_Error_t status) {
    end(static_cast<SC_AchievementsSynchronizer*>(cookie), status);
}

// Sends the entry at nextSubmission, one request at a time. Errors are returned and not reported,
// so both callers pass them to end.
SC_Error_t submitNext(SC_AchievementsSynchronizer* s) {
    SC_Achievement* a = SC_AchievementList_GetAchievement(s->submissions, s->nextSubmission);
    // An achievement may have been recorded while no user identifier was known, so this is settled
    // just before sending.
    SC_Error_t rc = SC_Achievement_UpdateUserIdentifierFromUser(a, s->session);
    SC_Request* request = nullptr;
    if (rc == SC_OK) rc = SC_AchievementsSubmitRequest_New(&request, s->session, a, submitted, s);
    if (rc == SC_OK) rc = SC_RequestController_StartRequest(s->requestController, request);
    SC_Request_Release(request);
    return rc;
}

// Second step of a round, after the load. The service's list is merged first, so what gets
// submitted is chosen from the combined state. The choice is made from the local list, not from
// the store's waiting list.
void fetched(void* context, SC_Error_t status, SC_AchievementList* remote) {
    auto* s = static_cast<SC_AchievementsSynchronizer*>(context);
    if (status == SC_OK) status = SC_AchievementsStore_MergeAchievements(s->store, remote);
    if (status == SC_OK) {
        dropSubmissions(s);
        status = SC_AchievementList_New(&s->submissions, 10, 10);
        if (status == SC_OK)
            status = SC_AchievementList_AppendUnsyncedFromList(s->submissions,
                                                               SC_AchievementsStore_GetLocalAchievements(s->store));
    }
    if (status == SC_OK) {
        s->submissionCount = SC_AchievementList_GetAchievementsCount(s->submissions);
        s->nextSubmission = 0;
        if (s->submissionCount > 0) status = submitNext(s);
        // With submissions under way the round stays open, and submitted will end it. With nothing
        // to send, control falls through to end with SC_OK.
        if (status == SC_OK && s->submissionCount > 0) return; // submitting
    }
    end(s, status);
}

// First step of a round. A failure here notifies nobody: RequestSynchronization returns it to its
// caller, and end reports it in its next pass.
SC_Error_t start(SC_AchievementsSynchronizer* s) {
    s->inProgress = 1;
    SC_Error_t rc = SC_AchievementsFetcher_FetchAchievements(s->fetcher, nullptr);
    if (rc != SC_OK) s->inProgress = 0;
    return rc;
}

} // namespace

static void SC_AchievementsSynchronizer_Destroy(SC_AchievementsSynchronizer* s) {
    dropSubmissions(s);
    // The fetcher and the request controller go before the store and session, because their
    // callbacks work on this object and use both.
    SC_AchievementsFetcher_Release(s->fetcher);
    SC_RequestController_Release(s->requestController);
    SC_Observable_Release(s->observers);
    SC_AchievementsStore_Release(s->store);
    SC_AwardsBundle_Release(s->bundle);
    SC_Session_Release(s->session);
    SC_Object_ImplDestroy(s);
}
SC_DEFINE_TYPE(AchievementsSynchronizer, SC_AchievementsSynchronizer_Destroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_AchievementsSynchronizer_New(SC_AchievementsSynchronizer** out, SC_AchievementsStore* store,
                                           SC_Session* session, SC_AwardsBundle* bundle) {
    if (!out || !store || !session || !bundle) return SC_INVALID_ARGUMENT;
    auto* s = static_cast<SC_AchievementsSynchronizer*>(SC_Object_Alloc(sizeof(SC_AchievementsSynchronizer)));
    if (!s) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(s);
    SC_OBJECT_SET_TYPE(s, AchievementsSynchronizer);
    s->store = SC_AchievementsStore_Retain(store);
    s->session = SC_Session_Retain(session);
    s->bundle = SC_AwardsBundle_Retain(bundle);
    SC_Error_t rc = SC_Observable_New(&s->observers);
    // Loading and submitting use separate request controllers: the fetcher has its own, and the
    // one below carries the submissions.
    if (rc == SC_OK) rc = SC_AchievementsFetcher_New(&s->fetcher, session, bundle, fetched, s);
    if (rc == SC_OK) rc = SC_RequestController_New(&s->requestController, session, submissionSessionFailed, s);
    if (rc != SC_OK) {
        // Destroy also cleans up a partly built object, so it must accept members that are still
        // null.
        SC_AchievementsSynchronizer_Destroy(s);
        return rc;
    }
    SC_Object_CreationHook(s);
    *out = s;
    return SC_OK;
}

// Subscribes the callback and makes sure a round is coming. A caller that arrives during a round
// joins it and gets its result; one that calls from inside a notification gets a fresh round
// afterwards. On success, the slot is what Unregister needs later.
SC_Error_t SC_AchievementsSynchronizer_RequestSynchronization(SC_AchievementsSynchronizer* s,
                                                              SC_AchievementsSyncCallback_t callback, void* context,
                                                              int* slot) {
    if (!s || !callback || !slot) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_Observable_Subscribe(s->observers, callback, context, slot);
    if (rc != SC_OK) return rc;
    if (s->notifying) {
        s->restartRequested = 1;
        return SC_OK;
    }
    if (s->inProgress) return SC_OK;
    rc = start(s);
    // The error goes back as the return value, so the subscription is withdrawn; otherwise the
    // callback could later fire for a request that the caller believes failed.
    if (rc != SC_OK) SC_Observable_Unsubscribe(s->observers, slot);
    return rc;
}

void SC_AchievementsSynchronizer_Unregister(SC_AchievementsSynchronizer* s, int* slot) {
    // A negative slot means there is no subscription, so unregistering it does nothing.
    if (!s || !slot || *slot < 0) return;
    SC_Observable_Unsubscribe(s->observers, slot);
    if (SC_Observable_GetObserversCount(s->observers) == 0 && s->inProgress && !s->notifying) {
        // Nobody waits for it any more: abandon it.
        SC_RequestController_ReleaseRequest(s->requestController);
        // The round may be in its loading or its submitting phase, so both are cancelled. end is
        // not called, and the store keeps its waiting entries for a later round.
        SC_AchievementsFetcher_CancelRequest(s->fetcher);
        dropSubmissions(s);
        s->inProgress = 0;
    }
}

SC_Bool SC_AchievementsSynchronizer_IsSynchronizationInProgress(SC_AchievementsSynchronizer* s) {
    return s && s->inProgress ? SC_TRUE : SC_FALSE;
}
// Unlike Unregister, this does not abandon a round that is under way.
void SC_AchievementsSynchronizer_ResetObservers(SC_AchievementsSynchronizer* s) {
    if (s) SC_Observable_ResetObservers(s->observers);
}
void SC_AchievementsSynchronizer_Release(SC_AchievementsSynchronizer* s) { SC_Object_Release(s); }
