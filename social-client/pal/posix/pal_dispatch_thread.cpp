// Dispatch thread: a POSIX thread that runs the items of its own queue until it is stopped.
#include <pthread.h>

#include <atomic>
#include <new>

#include "pal.h"

// Runs one worker thread that owns its queue and processes items until stop is set. The flag is
// tested only between items, so PAL_DispatchThread_Stop cannot wake a worker waiting on an empty
// queue; PAL_DispatchThread_QueueStop can, and items queued before it come first. Request the stop
// before PAL_DispatchThread_JoinAndFree, which waits for the worker without asking it to end.
struct PAL_DispatchThread {
    pthread_t thread;
    PAL_DispatchQueue* queue; // owned
    std::atomic<bool> stop;
};

static const char kSource[] = "pal_dispatch_thread.c";

static void* threadMain(void* argument) {
    PAL_DispatchThread_Run(static_cast<PAL_DispatchThread*>(argument));
    return nullptr;
}

PAL_Error_t PAL_DispatchThread_NewAndStart(PAL_DispatchThread** thread, PAL_DispatchQueue* queue) {
    auto* t = new (std::nothrow) PAL_DispatchThread;
    if (!t) {
        // The queue is taken over even on failure, so the caller must not free it after any
        // result.
        PAL_DispatchQueue_Free(queue);
        return PAL_OUT_OF_MEMORY;
    }
    t->queue = queue;
    t->stop.store(false);
    if (pthread_create(&t->thread, nullptr, threadMain, t) != 0) {
        PAL_DispatchQueue_Free(queue);
        delete t;
        return PAL_FATAL_ERROR;
    }
    *thread = t;
    return PAL_OK;
}

PAL_DispatchQueue* PAL_DispatchThread_GetQueue(PAL_DispatchThread* thread) { return thread->queue; }

void PAL_DispatchThread_Run(PAL_DispatchThread* thread) {
    while (!thread->stop.load()) {
        if (PAL_DispatchQueue_Process(thread->queue) != PAL_OK) break;
    }
}

void PAL_DispatchThread_Stop(PAL_DispatchThread* thread) { thread->stop.store(true); }

static void stopItem(void* argument) { PAL_DispatchThread_Stop(static_cast<PAL_DispatchThread*>(argument)); }

PAL_Error_t PAL_DispatchThread_QueueStop(PAL_DispatchThread* thread) {
    return PAL_DispatchQueue_Add(thread->queue, stopItem, thread);
}

void PAL_DispatchThread_JoinAndFree(PAL_DispatchThread* thread) {
    if (!thread) return;
    // The worker uses the queue and this object until it ends, so the join comes before both are
    // freed.
    if (pthread_join(thread->thread, nullptr) != 0) {
        PAL_LOG_ERROR(kSource, "error joining thread");
    }
    PAL_DispatchQueue_Free(thread->queue);
    delete thread;
}
