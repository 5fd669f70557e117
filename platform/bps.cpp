/*
 * Passes events between threads through numbered channels, each a locked queue with a condition
 * variable. A process-wide registry maps ids to channels, while thread-local state holds a
 * thread's nesting count, its active channel and the events it is still reading. A push looks up
 * the channel, queues the event and wakes the waiters; a get first frees the event this thread
 * last took from that channel, then waits for the next. A thread must call bps_initialize, or
 * activate a channel itself, before it can use the calls that work on the active channel. The
 * registry lock and a channel's lock are never held together.
 */
#include "bps.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

struct bps_event_t {
    int domain = 0;
    unsigned int code = 0;
    bps_event_payload_t payload{};
    bps_event_completion_func completion = nullptr;
};

namespace {

struct Channel {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<bps_event_t*> events;
};

struct Registry {
    std::mutex mutex;
    // Shared pointers let a thread that is pushing or waiting keep its channel alive while another
    // thread removes it from the map.
    std::map<int, std::shared_ptr<Channel>> channels;
    // Ids start at 1 and are not reused, so -1 can mean "no channel" and a stale id finds nothing.
    int nextChannel = 1;
    int nextDomain = 1;
};

Registry& registry() {
    static Registry* r = new Registry(); // never freed: events may arrive from threads at exit
    return *r;
}

std::shared_ptr<Channel> findChannel(int id) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.channels.find(id);
    return it == r.channels.end() ? nullptr : it->second;
}

// The one place where events are freed. The completion runs first, while the event's fields can
// still be read.
void dispose(bps_event_t* event) {
    if (!event) return;
    if (event->completion) {
        event->completion(event);
    }
    delete event;
}

struct ThreadState {
    int initCount = 0;
    int ownChannel = -1;
    int activeChannel = -1;
    // The event handed out by the last get on each channel. Kept per channel, so a nested wait on
    // a private channel (a dialog's) leaves the event the caller is still handling intact.
    std::map<int, bps_event_t*> current;
    void release(int channel) {
        auto it = current.find(channel);
        if (it == current.end()) return;
        dispose(it->second);
        current.erase(it);
    }
    void releaseAll() {
        for (auto& entry : current) dispose(entry.second);
        current.clear();
    }
    ~ThreadState() { releaseAll(); }
};

thread_local ThreadState tls;

} // namespace

int bps_initialize() {
    // Only the first call on a thread creates a channel; nested calls just raise the count.
    if (tls.initCount++ > 0) return BPS_SUCCESS;
    int id = -1;
    if (bps_channel_create(&id, 0) != BPS_SUCCESS) {
        // Back to 0, so a later call tries again instead of taking the failed start for a nested
        // one.
        tls.initCount = 0;
        return BPS_FAILURE;
    }
    tls.ownChannel = id;
    tls.activeChannel = id;
    return BPS_SUCCESS;
}

int bps_shutdown() {
    if (tls.initCount <= 0) return BPS_FAILURE;
    if (--tls.initCount > 0) return BPS_SUCCESS;
    // Events still being read are freed before the channel goes; after this, pointers from earlier
    // gets on this thread are invalid.
    tls.releaseAll();
    bps_channel_destroy(tls.ownChannel);
    tls.ownChannel = -1;
    tls.activeChannel = -1;
    return BPS_SUCCESS;
}

int bps_register_domain() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.nextDomain++;
}

int bps_channel_create(int* channel, int /*priority*/) {
    if (!channel) return BPS_FAILURE;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    int id = r.nextChannel++;
    r.channels[id] = std::make_shared<Channel>();
    *channel = id;
    return BPS_SUCCESS;
}

int bps_channel_destroy(int channel) {
    std::shared_ptr<Channel> ch;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.channels.find(channel);
        if (it == r.channels.end()) return BPS_FAILURE;
        ch = it->second;
        r.channels.erase(it);
    }
    // The queue is swapped out under the lock and disposed of after it is released. The mutex is
    // not recursive, so a completion that took it again would otherwise deadlock.
    std::deque<bps_event_t*> left;
    {
        std::lock_guard<std::mutex> lock(ch->mutex);
        left.swap(ch->events);
    }
    for (bps_event_t* e : left) dispose(e);
    // Only the calling thread's state is touched here: its last event from this channel is freed,
    // and its active channel becomes -1 if it was this one.
    tls.release(channel);
    if (tls.activeChannel == channel) tls.activeChannel = -1;
    return BPS_SUCCESS;
}

int bps_channel_get_active() { return tls.activeChannel; }

int bps_channel_set_active(int channel) {
    if (!findChannel(channel)) return BPS_FAILURE;
    tls.activeChannel = channel;
    return BPS_SUCCESS;
}

int bps_event_create(bps_event_t** event, int domain, unsigned int code,
                     const bps_event_payload_t* payload, bps_event_completion_func completion) {
    if (!event) return BPS_FAILURE;
    auto* e = new (std::nothrow) bps_event_t();
    if (!e) return BPS_FAILURE;
    e->domain = domain;
    e->code = code;
    if (payload) e->payload = *payload;
    e->completion = completion;
    *event = e;
    return BPS_SUCCESS;
}

void bps_event_destroy(bps_event_t* event) { dispose(event); }

int bps_event_get_domain(const bps_event_t* event) { return event ? event->domain : -1; }

unsigned int bps_event_get_code(const bps_event_t* event) { return event ? event->code : 0; }

const bps_event_payload_t* bps_event_get_payload(const bps_event_t* event) {
    return event ? &event->payload : nullptr;
}

int bps_channel_push_event(int channel, bps_event_t* event) {
    if (!event) return BPS_FAILURE;
    std::shared_ptr<Channel> ch = findChannel(channel);
    if (!ch) {
        // The caller gives the event up even when the channel does not exist, so it must not free
        // or reuse it after a failure.
        dispose(event);
        return BPS_FAILURE;
    }
    {
        std::lock_guard<std::mutex> lock(ch->mutex);
        ch->events.push_back(event);
    }
    ch->ready.notify_all();
    return BPS_SUCCESS;
}

int bps_push_event(bps_event_t* event) { return bps_channel_push_event(tls.activeChannel, event); }

int bps_get_event(bps_event_t** event, int timeout_ms) {
    if (!event) return BPS_FAILURE;
    *event = nullptr;
    const int channel = tls.activeChannel;
    // Done before waiting, so the previous event is gone even if this call times out. A caller
    // must finish with it first.
    tls.release(channel);
    std::shared_ptr<Channel> ch = findChannel(channel);
    if (!ch) return BPS_FAILURE;
    std::unique_lock<std::mutex> lock(ch->mutex);
    auto hasEvent = [&] { return !ch->events.empty(); };
    if (timeout_ms < 0) {
        ch->ready.wait(lock, hasEvent);
    } else if (!ch->ready.wait_for(lock, std::chrono::milliseconds(timeout_ms), hasEvent)) {
        return BPS_SUCCESS;
    }
    bps_event_t* next = ch->events.front();
    ch->events.pop_front();
    lock.unlock();
    // Remembered under the channel it came from, so the next get on that channel, or its shutdown,
    // frees it.
    tls.current[channel] = next;
    *event = next;
    return BPS_SUCCESS;
}

int bps_channel_pending(int channel) {
    std::shared_ptr<Channel> ch = findChannel(channel);
    if (!ch) return -1;
    std::lock_guard<std::mutex> lock(ch->mutex);
    return static_cast<int>(ch->events.size());
}
