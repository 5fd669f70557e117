// Start-up and shut-down of the platform layer, deferred calls, and the bridge that turns work
// queued for the main thread into platform events of the library's own domain.
#include <cstring>
#include <mutex>

#include <curl/curl.h>

#include "bps.h"
#include "pal.h"
#include "sc_init_data.h"

namespace {

const char kSource[] = "pal_init.c";

std::mutex theCurlInitMutex;
bool theCurlInitFlag = false;

// The transfer library's global state lives until the process ends: its clean-up is not run at
// exit, because the HTTP thread of a client that is never destroyed may still be using it.
bool initialiseCurlOnce() {
    std::lock_guard<std::mutex> lock(theCurlInitMutex);
    if (theCurlInitFlag) return true;
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return false;
    theCurlInitFlag = true;
    return true;
}

// One platform event of the library's domain for every item added to the main queue.
void bpsObserver(PAL_DispatchQueue*, void* data) {
    auto* context = static_cast<PAL_Context*>(data);
    bps_event_t* event = nullptr;
    if (bps_event_create(&event, context->eventDomain, 0, nullptr, nullptr) != BPS_SUCCESS) return;
    bps_channel_push_event(context->channel, event);
}


void customObserver(PAL_DispatchQueue* queue, void* data) {
    auto observer = reinterpret_cast<SC_CustomObserver_t>(data);
    observer(queue);
}

void deferredCallItem(void* argument) {
    auto* call = static_cast<PAL_DeferredCallData*>(argument);
    PAL_DispatchFunction_t function = call->function;
    void* callArgument = call->argument;
    PAL_Free(call);
    if (function) function(callArgument);
}


} // namespace

SC_Error_t SC_InitData_InitWithSizeAndVersion(SC_InitData* record, size_t size, int version) {
    if (!record || size < sizeof(SC_InitData)) return SC_INVALID_ARGUMENT;
    std::memset(record, 0, size);
    record->version = version;
    record->recordVersion = SC_INIT_DATA_RECORD_VERSION;
    return SC_OK;
}

PAL_Error_t PAL_Init(PAL_Context** out, SC_InitData* record) {
    if (!out || !record) return PAL_INVALID_ARGUMENT;
    if (record->recordVersion > SC_INIT_DATA_RECORD_VERSION ||
        (record->eventMode != SC_EVENT_MODE_BPS && record->eventMode != SC_EVENT_MODE_CUSTOM)) {
        return PAL_INVALID_ARGUMENT;
    }
    auto* context = static_cast<PAL_Context*>(PAL_Alloc(sizeof(PAL_Context)));
    if (!context) return PAL_OUT_OF_MEMORY;
    if (!initialiseCurlOnce()) {
        PAL_Free(context);
        return PAL_FATAL_ERROR;
    }
    std::memset(context, 0, sizeof *context);
    context->channel = -1;
    context->record = record;
    PAL_LOG_SetLogWriter(record->logWriter);

    if (record->termsMode == SC_INIT_DATA_TERMS_ACCEPTED) {
        PAL_EULA_SetAccepted(context);
    } else {
        PAL_EulaAnswer_t answer = PAL_EULA_Check(context);
        if (answer != PAL_EULA_ACCEPTED) {
            PAL_Free(context);
            // Only the player's own decline is a rejection; a dialog that could not be shown
            // asked nobody, and the next start asks again.
            if (answer == PAL_EULA_DECLINED) return PAL_INIT_REJECTED_EULA;
            PAL_LOG_ERROR(kSource, "The consent dialog could not be shown on this machine.");
            return PAL_UNSUPPORTED;
        }
    }

    if (record->eventMode == SC_EVENT_MODE_BPS) {
        if (record->eventDomain == 0) {
            record->eventDomain = bps_register_domain();
            context->wroteDomain = SC_TRUE;
        }
        context->eventDomain = record->eventDomain;
        context->channel = bps_channel_get_active();
        if (context->channel < 0) {
            // The calling thread has no event channel (bps_initialize was not called): the
            // library's events would be lost.
            PAL_Close(context);
            return PAL_FATAL_ERROR;
        }
    }

    if (record->mainQueue) {
        context->mainQueue = record->mainQueue;
        context->ownsQueue = SC_FALSE;
    } else {
        PAL_Error_t error = PAL_DispatchQueue_New(&context->mainQueue);
        if (error != PAL_OK) {
            PAL_Close(context);
            return error;
        }
        context->ownsQueue = SC_TRUE;
        if (record->eventMode == SC_EVENT_MODE_BPS) {
            error = PAL_DispatchQueue_AddObserver(context->mainQueue, bpsObserver, context, nullptr);
        } else if (record->customObserver) {
            error = PAL_DispatchQueue_AddObserver(context->mainQueue, customObserver,
                                                  reinterpret_cast<void*>(record->customObserver), nullptr);
        }
        if (error != PAL_OK) {
            PAL_Close(context);
            return error;
        }
    }
    record->mainQueue = context->mainQueue;
    context->wroteQueue = context->ownsQueue;
    context->previousVersion = record->version;
    context->wroteVersion = SC_TRUE;
    record->version = SC_INIT_DATA_RECORD_VERSION;

    PAL_Error_t error = PAL_LoadDeviceInfo(context);
    if (error != PAL_OK) {
        PAL_Close(context);
        return error;
    }
    *out = context;
    return PAL_OK;
}

void PAL_Close(PAL_Context* context) {
    if (!context) return;
    // The queue goes with the context: the record must not keep naming it (a platform event still
    // on its way would poll the freed queue, and the next start with this record would take it
    // for one of the game's own). A domain that was registered here goes too, so that such events
    // are no longer the library's.
    if (SC_InitData* record = context->record) {
        if (context->wroteQueue && record->mainQueue == context->mainQueue) record->mainQueue = nullptr;
        if (context->wroteDomain && record->eventDomain == context->eventDomain) record->eventDomain = 0;
        if (context->wroteVersion) record->version = context->previousVersion;
    }
    if (context->mainQueue) {
        if (context->ownsQueue) {
            PAL_DispatchQueue_Free(context->mainQueue);
        } else {
            PAL_DispatchQueue_Drain(context->mainQueue);
        }
    }
    PAL_Free(context->systemName);
    PAL_Free(context->systemVersion);
    PAL_Free(context->deviceUniqueIdentifier);
    PAL_Free(context);
}

PAL_Error_t PAL_DeferredCall(PAL_Context* context, const PAL_DeferredCallData* call) {
    if (!context || !call) return PAL_INVALID_ARGUMENT;
    auto* copy = static_cast<PAL_DeferredCallData*>(PAL_Alloc(sizeof(PAL_DeferredCallData)));
    if (!copy) return PAL_OUT_OF_MEMORY;
    *copy = *call;
    // A call dropped unrun (the client is closing) frees its copy.
    PAL_Error_t error = PAL_DispatchQueue_AddWithDrop(context->mainQueue, deferredCallItem, copy, PAL_Free);
    if (error != PAL_OK) PAL_Free(copy);
    return error;
}

PAL_Error_t PAL_TimedDeferredCall(PAL_Context* context, const PAL_DeferredCallData* call) {
    return PAL_DeferredCall(context, call);
}

int SC_HandleBPSEvent(SC_InitData* record, bps_event_t* event) {
    if (!record || !event || record->eventDomain == 0 || bps_event_get_domain(event) != record->eventDomain) {
        return -1;
    }
    if (bps_event_get_code(event) == 0 && record->mainQueue && PAL_DispatchQueue_Poll(record->mainQueue) > 0) {
        PAL_DispatchQueue_Process(record->mainQueue);
    }
    return 0;
}

int SC_HandleCustomEvent(SC_InitData* record, SC_Bool alreadyKnownNonEmpty) {
    if (!record || !record->mainQueue) return -1;
    if (!alreadyKnownNonEmpty) {
        int pending = PAL_DispatchQueue_Poll(record->mainQueue);
        if (pending == 0 || pending == -1) return pending;
    }
    return PAL_DispatchQueue_Process(record->mainQueue);
}
