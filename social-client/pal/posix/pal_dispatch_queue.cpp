// Dispatch queue: a FIFO of {function, argument} items shared between threads.
#include <pthread.h>

#include <new>

#include "pal.h"

// Hands work from any thread to whichever thread calls PAL_DispatchQueue_Process. Adding links an
// item at the tail under the mutex, signals the condition and then notifies the observer;
// processing waits for a head item, unlinks it and runs it. Item functions and the observer run
// with the mutex released, so they may add to the queue again. Draining discards items unrun,
// calling drop where one was given. PAL_DispatchQueue_Free drains too and must come last, when no
// thread uses the queue.
struct PAL_DispatchItem {
    PAL_DispatchFunction_t function;
    void* argument;
    PAL_DispatchFunction_t drop; // frees the argument of an item dropped unrun, or null
    PAL_DispatchItem* next;
};

struct PAL_DispatchQueue {
    PAL_DispatchItem* head;
    PAL_DispatchItem** tailNext; // &head when empty
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    PAL_DispatchQueueObserver_t observer;
    void* observerData;
    PAL_DispatchQueueFreeHook_t freeHook;
};

static const char kSource[] = "pal_dispatch_queue.c";

PAL_Error_t PAL_DispatchQueue_New(PAL_DispatchQueue** queue) {
    auto* q = static_cast<PAL_DispatchQueue*>(PAL_Alloc(sizeof(PAL_DispatchQueue)));
    if (!q) return PAL_OUT_OF_MEMORY;
    q->head = nullptr;
    // Points at the link to write next, so adding needs no special case for an empty queue: the
    // first add writes head, a later one the next field of the last item.
    q->tailNext = &q->head;
    q->observer = nullptr;
    q->observerData = nullptr;
    q->freeHook = nullptr;
    if (pthread_mutex_init(&q->mutex, nullptr) != 0) {
        PAL_Free(q);
        return PAL_FATAL_ERROR;
    }
    if (pthread_cond_init(&q->condition, nullptr) != 0) {
        pthread_mutex_destroy(&q->mutex);
        PAL_Free(q);
        return PAL_FATAL_ERROR;
    }
    *queue = q;
    return PAL_OK;
}

PAL_Error_t PAL_DispatchQueue_Add(PAL_DispatchQueue* queue, PAL_DispatchFunction_t function, void* argument) {
    return PAL_DispatchQueue_AddWithDrop(queue, function, argument, nullptr);
}

PAL_Error_t PAL_DispatchQueue_AddWithDrop(PAL_DispatchQueue* queue, PAL_DispatchFunction_t function, void* argument,
                                          PAL_DispatchFunction_t drop) {
    // When this allocation or the lock below fails, the argument stays with the caller and drop is
    // not called.
    auto* item = static_cast<PAL_DispatchItem*>(PAL_Alloc(sizeof(PAL_DispatchItem)));
    if (!item) return PAL_OUT_OF_MEMORY;
    item->function = function;
    item->argument = argument;
    item->drop = drop;
    item->next = nullptr;
    if (pthread_mutex_lock(&queue->mutex) != 0) {
        PAL_Free(item);
        return PAL_FATAL_ERROR;
    }
    *queue->tailNext = item;
    queue->tailNext = &item->next;
    if (pthread_cond_signal(&queue->condition) != 0) {
        PAL_LOG_ERROR(kSource, "signaling of condition failed");
    }
    // Copied under the lock, so that function and data belong together even if
    // PAL_DispatchQueue_AddObserver runs at the same time.
    PAL_DispatchQueueObserver_t observer = queue->observer;
    void* data = queue->observerData;
    if (pthread_mutex_unlock(&queue->mutex) != 0) return PAL_FATAL_ERROR;
    if (observer) observer(queue, data);
    return PAL_OK;
}

PAL_Error_t PAL_DispatchQueue_Process(PAL_DispatchQueue* queue) {
    if (pthread_mutex_lock(&queue->mutex) != 0) return PAL_FATAL_ERROR;
    // A loop, since a wait may wake spuriously or another thread may have taken the item first.
    while (!queue->head) {
        if (pthread_cond_wait(&queue->condition, &queue->mutex) != 0) {
            pthread_mutex_unlock(&queue->mutex);
            return PAL_FATAL_ERROR;
        }
    }
    PAL_DispatchItem* item = queue->head;
    queue->head = item->next;
    // Without this reset tailNext would still point into the item that is freed below, and the
    // next add would write there.
    if (!queue->head) queue->tailNext = &queue->head;
    if (pthread_mutex_unlock(&queue->mutex) != 0) {
        PAL_Free(item);
        return PAL_FATAL_ERROR;
    }
    if (item->function) item->function(item->argument);
    PAL_Free(item);
    return PAL_OK;
}

int PAL_DispatchQueue_Poll(PAL_DispatchQueue* queue) {
    if (pthread_mutex_lock(&queue->mutex) != 0) return -1;
    int count = 0;
    for (PAL_DispatchItem* item = queue->head; item; item = item->next) ++count;
    if (pthread_mutex_unlock(&queue->mutex) != 0) return -1;
    return count;
}

PAL_Error_t PAL_DispatchQueue_AddObserver(PAL_DispatchQueue* queue, PAL_DispatchQueueObserver_t observer, void* data,
                                          PAL_DispatchQueueFreeHook_t freeHook) {
    if (pthread_mutex_lock(&queue->mutex) != 0) return PAL_FATAL_ERROR;
    // There is one observer slot: a second call overwrites it without calling the earlier free
    // hook.
    queue->observer = observer;
    queue->observerData = data;
    queue->freeHook = freeHook;
    if (pthread_mutex_unlock(&queue->mutex) != 0) return PAL_FATAL_ERROR;
    return PAL_OK;
}

void PAL_DispatchQueue_Drain(PAL_DispatchQueue* queue) { PAL_DispatchQueue_DrainWithHook(queue, nullptr); }

void PAL_DispatchQueue_DrainWithHook(PAL_DispatchQueue* queue, PAL_DispatchQueueDropHook_t hook) {
    PAL_DispatchItem* items = nullptr;
    if (pthread_mutex_lock(&queue->mutex) != 0) return;
    // The list is detached under the lock and released outside it, so hook and drop may lock the
    // queue; items added meanwhile stay queued.
    items = queue->head;
    queue->head = nullptr;
    queue->tailNext = &queue->head;
    pthread_mutex_unlock(&queue->mutex);
    while (items) {
        PAL_DispatchItem* next = items->next;
        // The hook sees the argument first, since drop may free it.
        if (hook) hook(items->function, items->argument);
        if (items->drop) items->drop(items->argument);
        PAL_Free(items);
        items = next;
    }
}

void PAL_DispatchQueue_Free(PAL_DispatchQueue* queue) {
    if (!queue) return;
    PAL_DispatchQueue_Drain(queue);
    if (queue->freeHook && queue->observerData) queue->freeHook(queue->observerData);
    pthread_mutex_destroy(&queue->mutex);
    pthread_cond_destroy(&queue->condition);
    PAL_Free(queue);
}
