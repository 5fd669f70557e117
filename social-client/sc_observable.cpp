// Observer pool: 50 slots in a free list and a used list, with generation stamps so that each
// subscription is notified once per NotifyAll that started after it subscribed.
#include "sc_object.h"

// Keeps observers in a fixed array of slots threaded onto two doubly linked lists, free and used.
// Links are array indexes with -1 as the end mark, so subscribing needs no allocation and a slot
// number serves as the subscriber's handle. Subscribe moves a slot from free to used, and
// Unsubscribe moves it back. While NotifyAll is walking the used list, Unsubscribe only marks the
// slot, and the move is made after the callbacks have run.
static const char kSource[] = "sc_observable.c";

SC_DEFINE_TYPE(Observable, SC_Object_ImplDestroy, SC_Object_ImplDescribe);

namespace {

// Serves both lists through the head and tail passed in, which must belong to the list the slot is
// in. A missing neighbour means the slot is at that end, so the head or tail moves instead;
// removing a sole slot leaves both at -1.
void unlinkSlot(SC_Observable* self, int index, int* head, int* tail) {
    SC_ObserverSlot& slot = self->slots[index];
    if (slot.previous >= 0) {
        self->slots[slot.previous].next = slot.next;
    } else {
        *head = slot.next;
    }
    if (slot.next >= 0) {
        self->slots[slot.next].previous = slot.previous;
    } else {
        *tail = slot.previous;
    }
    slot.next = -1;
    slot.previous = -1;
}

// The slot must already be out of its former list, since its links are overwritten here.
void appendSlot(SC_Observable* self, int index, int* head, int* tail) {
    SC_ObserverSlot& slot = self->slots[index];
    slot.next = -1;
    slot.previous = *tail;
    if (*tail >= 0) {
        self->slots[*tail].next = index;
    } else {
        *head = index;
    }
    *tail = index;
}

// Leaves observerCount alone because Unsubscribe has already lowered it. The slot joins the end of
// the free list, so slots that were free before it are handed out first.
void releaseSlot(SC_Observable* self, int index) {
    SC_ObserverSlot& slot = self->slots[index];
    unlinkSlot(self, index, &self->usedHead, &self->usedTail);
    slot.callback = nullptr;
    slot.context = nullptr;
    slot.removed = 0;
    slot.inUse = 0;
    appendSlot(self, index, &self->freeHead, &self->freeTail);
}

} // namespace

// Drops all subscriptions and chains the slots in order: slot 0 gets previous -1 and next 1, and
// the last one gets next -1. The notifying flag and the generation counter are not touched, so the
// constructor sets them itself.
void SC_Observable_ResetObservers(SC_Observable* self) {
    SC_PARAM_CHECK(self != NULL);
    for (int i = 0; i < SC_OBSERVABLE_SLOTS; ++i) {
        SC_ObserverSlot& slot = self->slots[i];
        slot.next = (i + 1 < SC_OBSERVABLE_SLOTS) ? i + 1 : -1;
        slot.previous = i - 1;
        slot.callback = nullptr;
        slot.context = nullptr;
        slot.removed = 0;
        slot.inUse = 0;
        slot.generation = 0;
    }
    self->freeHead = 0;
    self->freeTail = SC_OBSERVABLE_SLOTS - 1;
    self->usedHead = -1;
    self->usedTail = -1;
    self->observerCount = 0;
}

SC_Error_t SC_Observable_New(SC_Observable** out) {
    auto* self = static_cast<SC_Observable*>(SC_Object_Alloc(sizeof(SC_Observable)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Observable);
    SC_Observable_ResetObservers(self);
    self->notifying = 0;
    self->generation = 0;
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

// The number stored through slot is what Unsubscribe expects later; a caller that passes null gets
// no handle.
SC_Error_t SC_Observable_Subscribe(SC_Observable* self, SC_ObserverCallback_t callback, void* context, int* slot) {
    SC_PARAM_CHECK(self != NULL);
    int index = self->freeHead;
    // With no free slot left nothing is changed, and the caller's slot variable keeps its old
    // value.
    if (index < 0) return SC_LIMIT_REACHED;
    unlinkSlot(self, index, &self->freeHead, &self->freeTail);
    appendSlot(self, index, &self->usedHead, &self->usedTail);
    SC_ObserverSlot& s = self->slots[index];
    s.callback = callback;
    s.context = context;
    s.removed = 0;
    s.inUse = 1;
    s.generation = self->generation;
    ++self->observerCount;
    if (slot) *slot = index;
    return SC_OK;
}

// Resets the caller's variable to -1 first, so a second call with the same variable has no effect.
void SC_Observable_Unsubscribe(SC_Observable* self, int* slot) {
    SC_PARAM_CHECK(self != NULL);
    if (!slot) return;
    int index = *slot;
    *slot = -1;
    // A slot number that is not a live subscription (already -1, out of range, or already
    // unsubscribed) changes nothing.
    if (index < 0 || index >= SC_OBSERVABLE_SLOTS) return;
    SC_ObserverSlot& s = self->slots[index];
    if (!s.inUse || s.removed) return;
    // The count falls at once, even when the slot stays in the used list until the notification
    // ends.
    --self->observerCount;
    // The walk in NotifyAll reads the slot's next link after the callback returns. Moving the slot
    // to the free list now would rewrite that link and cut the walk short.
    if (self->notifying) {
        s.removed = 1; // swept when the notification ends
    } else {
        releaseSlot(self, index);
    }
}

// A callback may subscribe or unsubscribe, itself included, but a nested NotifyAll is logged and
// dropped, not queued.
void SC_Observable_NotifyAll(SC_Observable* self, void* argument) {
    SC_PARAM_CHECK(self != NULL);
    if (self->notifying) {
        PAL_LOG_ERROR(kSource, "NotifyAll called during a notification; ignored");
        return;
    }
    self->notifying = 1;
    uint32_t g = self->generation++;
    for (int index = self->usedHead; index >= 0; index = self->slots[index].next) {
        SC_ObserverSlot& slot = self->slots[index];
        if (!slot.removed && slot.generation == g && slot.callback) slot.callback(slot.context, argument);
    }
    // Every slot unsubscribed during the notification goes back to the free list, also one that
    // was subscribed during it.
    for (int index = self->usedHead; index >= 0;) {
        // Read before releaseSlot, which relinks the slot into the free list and so overwrites
        // next.
        int next = self->slots[index].next;
        if (self->slots[index].removed) releaseSlot(self, index);
        index = next;
    }
    // Cleared after the sweep; from here Unsubscribe frees slots directly again.
    self->notifying = 0;
}

// Slots marked as removed but not yet swept are not counted.
unsigned int SC_Observable_GetObserversCount(SC_Observable* self) {
    SC_PARAM_CHECK(self != NULL);
    return self->observerCount;
}

SC_Observable* SC_Observable_Retain(SC_Observable* self) { return static_cast<SC_Observable*>(SC_Object_Retain(self)); }
void SC_Observable_Release(SC_Observable* self) { SC_Object_Release(self); }
