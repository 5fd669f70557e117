// Platform event services of the tablet, as the game and the online client use them:
// event domains, per-thread channels, events with a domain, a code and a small payload, a
// thread-safe push that wakes a waiting reader, and a get with a time-out.
//
// Ownership: an event pushed onto a channel belongs to the channel; the event handed out by
// bps_get_event belongs to the calling thread and stays valid until that thread's next
// bps_get_event on the same channel (or bps_shutdown): a nested wait on another channel, such as
// a dialog's, does not touch it.
#pragma once

#include <cstdint>

#define BPS_SUCCESS 0
#define BPS_FAILURE (-1)

struct bps_event_t;

struct bps_event_payload_t {
    uintptr_t data1;
    uintptr_t data2;
    uintptr_t data3;
};

// Called when an event is disposed of (after the reader is done with it).
typedef void (*bps_event_completion_func)(bps_event_t* event);

// Start and stop the services for the calling thread. Calls nest: each initialise needs a
// shutdown, and only the last shutdown tears the thread's channel down.
int bps_initialize();
int bps_shutdown();

// A new event domain, unique in the process and never 0.
int bps_register_domain();

// Channels. bps_initialize makes one channel for the thread and makes it active.
int bps_channel_create(int* channel, int priority);
int bps_channel_destroy(int channel);
int bps_channel_get_active();            // -1 when the thread has none
int bps_channel_set_active(int channel); // the channel bps_get_event reads on this thread

int bps_event_create(bps_event_t** event, int domain, unsigned int code,
                     const bps_event_payload_t* payload, bps_event_completion_func completion);
void bps_event_destroy(bps_event_t* event); // for events never pushed
int bps_event_get_domain(const bps_event_t* event);
unsigned int bps_event_get_code(const bps_event_t* event);
const bps_event_payload_t* bps_event_get_payload(const bps_event_t* event);

// Thread-safe. Takes ownership of the event on success; on failure the event is freed.
int bps_channel_push_event(int channel, bps_event_t* event);
// Pushes onto the thread's active channel.
int bps_push_event(bps_event_t* event);

// Waits at most timeout_ms milliseconds (-1: without limit) for the next event on this thread's
// active channel. *event is null when the time ran out.
int bps_get_event(bps_event_t** event, int timeout_ms);

// Number of events waiting on a channel (tests).
int bps_channel_pending(int channel);
