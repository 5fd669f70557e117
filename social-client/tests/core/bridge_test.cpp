// The bridge of the library's work into the game's platform event loop, the dispatch queues and
// the dispatch thread. Also runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bps.h"
#include "pal.h"
#include "sc_init_data.h"
#include "test_support.h"

namespace {

// Follows a call from the moment it is queued until it runs on the main thread. PAL_DeferredCall
// puts it on the context's main queue, an event of the library's own domain appears in the
// platform loop, and SC_HandleBPSEvent runs one queued item for it. Bridge sets up the platform
// before the context and closes them in reverse order, while Recorder, Call and recordCall note
// what ran, when and on which thread. Later tests use queues and the log without that loop, and
// the last one replaces platform events with a custom observer.
struct Bridge : ::testing::Test {
    sctest::ClientEnvironment env;
    // Zeroed first, then filled in two steps: the init call in SetUp, and PAL_Init, which adds the
    // event domain and the main queue. Handling an event needs this same record again.
    SC_InitData record{};
    PAL_Context* context = nullptr;

    void SetUp() override {
        ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
        ASSERT_EQ(SC_InitData_InitWithSizeAndVersion(&record, sizeof record, 0x100), SC_OK);
        // Has to be set after the init call, which prepares the record, and before PAL_Init reads
        // it.
        record.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
        ASSERT_EQ(PAL_Init(&context, &record), PAL_OK);
    }
    void TearDown() override {
        // The test that closes the context itself sets the pointer to null, so this call then
        // receives null and not a context already closed.
        PAL_Close(context);
        bps_shutdown();
    }
};

// Has no lock, because recordCall is meant to run on the main thread alone. The thread ids are
// kept to prove that.
struct Recorder {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

// The queue carries only a pointer to this, so a Call must outlive the item that uses it.
struct Call {
    Recorder* recorder;
    int id;
};

void recordCall(void* argument) {
    auto* call = static_cast<Call*>(argument);
    call->recorder->order.push_back(call->id);
    call->recorder->threads.push_back(std::this_thread::get_id());
}

// The engine's loop: offer each event to the library until `done` or the time is up.
template <typename Done>
bool runLoop(SC_InitData* record, int waitMs, Done done) {
    // The limit turns a lost wake-up into a failed test. It is checked only between waits, so
    // waitMs has to be finite; the callers pass 1.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        bps_event_t* event = nullptr;
        if (bps_get_event(&event, waitMs) != BPS_SUCCESS) return false;
        // A wait that ran out leaves the event null, and the loop just tests `done` again. Events
        // of other domains are offered too, and the library declines them.
        if (event) SC_HandleBPSEvent(record, event);
    }
    return true;
}

TEST_F(Bridge, QueuedItemsBecomeOneEventEachAndRunInOrder) {
    EXPECT_NE(record.eventDomain, 0);
    EXPECT_EQ(record.mainQueue, context->mainQueue);
    // The version passed in SetUp as 0x100 is 256 in decimal.
    EXPECT_EQ(record.version, 256);
    Recorder recorder;
    Call calls[3] = {{&recorder, 1}, {&recorder, 2}, {&recorder, 3}};
    for (Call& call : calls) {
        // This struct dies at the end of each round, long before the item runs, so the library has
        // to copy it. Only the Call it points to must stay alive.
        PAL_DeferredCallData data{recordCall, &call};
        ASSERT_EQ(PAL_DeferredCall(context, &data), PAL_OK);
    }
    int channel = bps_channel_get_active();
    // Three additions must give three events; merging them would leave items behind, since one
    // event runs only one item.
    ASSERT_EQ(bps_channel_pending(channel), 3);
    for (int i = 0; i < 3; ++i) {
        bps_event_t* event = nullptr;
        // A wait of 0 does not block, which is enough because the events are already pending.
        ASSERT_EQ(bps_get_event(&event, 0), BPS_SUCCESS);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(bps_event_get_domain(event), record.eventDomain);
        EXPECT_EQ(bps_event_get_code(event), 0u);
        EXPECT_EQ(SC_HandleBPSEvent(&record, event), 0);
        // After the first event the size is 1, then 2, then 3: handling one event must not empty
        // the whole queue.
        EXPECT_EQ(recorder.order.size(), static_cast<size_t>(i + 1));
    }
    EXPECT_EQ(recorder.order, (std::vector<int>{1, 2, 3}));
    for (auto id : recorder.threads) EXPECT_EQ(id, std::this_thread::get_id());

    // A further event of the library's domain with nothing queued runs nothing and is consumed.
    bps_event_t* extra = nullptr;
    ASSERT_EQ(bps_event_create(&extra, record.eventDomain, 0, nullptr, nullptr), BPS_SUCCESS);
    EXPECT_EQ(SC_HandleBPSEvent(&record, extra), 0);
    // The test created this event itself and therefore destroys it, unlike those received from
    // bps_get_event.
    bps_event_destroy(extra);
    EXPECT_EQ(recorder.order.size(), 3u);
}

TEST_F(Bridge, EventOfAnotherDomainIsNotConsumed) {
    Recorder recorder;
    Call call{&recorder, 7};
    PAL_DeferredCallData data{recordCall, &call};
    ASSERT_EQ(PAL_DeferredCall(context, &data), PAL_OK);
    bps_event_t* other = nullptr;
    // A freshly registered domain cannot be the one the library uses, though the code is the same
    // 0, so the domain alone decides.
    ASSERT_EQ(bps_event_create(&other, bps_register_domain(), 0, nullptr, nullptr), BPS_SUCCESS);
    EXPECT_EQ(SC_HandleBPSEvent(&record, other), -1);
    bps_event_destroy(other);
    EXPECT_TRUE(recorder.order.empty());
    // The foreign event must leave the item in the queue. Its own event is still pending and runs
    // it in the loop that follows.
    EXPECT_EQ(PAL_DispatchQueue_Poll(context->mainQueue), 1);
    ASSERT_TRUE(runLoop(&record, 1, [&] { return !recorder.order.empty(); }));
    EXPECT_EQ(recorder.order, std::vector<int>{7});
}

TEST_F(Bridge, ItemFromAnotherThreadWakesTheMainLoop) {
    Recorder recorder;
    Call call{&recorder, 42};
    std::thread other([&] {
        // The pause makes it likely that the main thread is already in its loop when the item
        // arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PAL_DeferredCallData data{recordCall, &call};
        EXPECT_EQ(PAL_DeferredCall(context, &data), PAL_OK);
    });
    ASSERT_TRUE(runLoop(&record, 1, [&] { return !recorder.order.empty(); }));
    other.join();
    ASSERT_EQ(recorder.threads.size(), 1u);
    EXPECT_EQ(recorder.threads[0], std::this_thread::get_id());

    // A loop blocked without a time limit is woken as well.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PAL_DeferredCallData data{recordCall, &call};
        EXPECT_EQ(PAL_DeferredCall(context, &data), PAL_OK);
    });
    bps_event_t* event = nullptr;
    // Called directly with -1, because runLoop with its 1 ms waits would return by itself and
    // could not show that the addition wakes a blocked loop.
    ASSERT_EQ(bps_get_event(&event, -1), BPS_SUCCESS);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(SC_HandleBPSEvent(&record, event), 0);
    late.join();
    // The same Call was queued twice, once by each thread, hence 42 two times.
    EXPECT_EQ(recorder.order, (std::vector<int>{42, 42}));
}

// Items on a dispatch thread hand results back to the main queue, as replies of the HTTP thread do.
TEST_F(Bridge, DispatchThreadHandsItemsBackToTheMainThreadInOrder) {
    constexpr int kItems = 100;
    Recorder recorder;
    std::vector<Call> calls;
    // All calls are in place before the first address is taken, since a growing vector may move
    // its elements. The hops below are sized in advance for the same reason.
    for (int i = 0; i < kItems; ++i) calls.push_back({&recorder, i});
    struct Hop {
        PAL_Context* context;
        Call* call;
        std::thread::id ranOn;
    };
    std::vector<Hop> hops(kItems);
    PAL_DispatchQueue* queue = nullptr;
    ASSERT_EQ(PAL_DispatchQueue_New(&queue), PAL_OK);
    PAL_DispatchThread* thread = nullptr;
    ASSERT_EQ(PAL_DispatchThread_NewAndStart(&thread, queue), PAL_OK);
    for (int i = 0; i < kItems; ++i) {
        hops[i] = {context, &calls[i], {}};
        // A lambda without captures is needed for a plain function pointer, so everything the item
        // uses travels in its Hop.
        ASSERT_EQ(PAL_DispatchQueue_Add(
                      queue,
                      [](void* argument) {
                          auto* hop = static_cast<Hop*>(argument);
                          hop->ranOn = std::this_thread::get_id();
                          PAL_DeferredCallData data{recordCall, hop->call};
                          PAL_DeferredCall(hop->context, &data);
                      },
                      &hops[i]),
                  PAL_OK);
    }
    ASSERT_TRUE(runLoop(&record, 1, [&] { return recorder.order.size() == kItems; }));
    // The stop is queued only after all 100 results are back, so it cannot cut off items still
    // waiting.
    ASSERT_EQ(PAL_DispatchThread_QueueStop(thread), PAL_OK);
    // After the join the worker can no longer touch the hops, which are read next.
    PAL_DispatchThread_JoinAndFree(thread);
    for (int i = 0; i < kItems; ++i) {
        // Order has to survive both queues: item i passes the worker and then the main queue, and
        // still arrives as number i.
        EXPECT_EQ(recorder.order[i], i);
        EXPECT_EQ(recorder.threads[i], std::this_thread::get_id());
        EXPECT_NE(hops[i].ranOn, std::this_thread::get_id());
    }
}

TEST_F(Bridge, ClosingDropsPendingDeferredCallsWithoutRunningThem) {
    Recorder recorder;
    Call call{&recorder, 1};
    PAL_DeferredCallData data{recordCall, &call};
    ASSERT_EQ(PAL_DeferredCall(context, &data), PAL_OK);
    // The same data may be queued twice, because each addition makes its own copy.
    ASSERT_EQ(PAL_DeferredCall(context, &data), PAL_OK);
    PAL_Close(context); // LeakSanitizer checks the copies were freed
    // Keeps TearDown from closing the same context a second time.
    context = nullptr;
    EXPECT_TRUE(recorder.order.empty());
}

TEST(DispatchQueue, ProcessBlocksUntilAnotherThreadAddsAnItem) {
    PAL_DispatchQueue* queue = nullptr;
    ASSERT_EQ(PAL_DispatchQueue_New(&queue), PAL_OK);
    std::atomic<int> ran{0};
    std::thread adder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PAL_DispatchQueue_Add(queue, [](void* a) { static_cast<std::atomic<int>*>(a)->fetch_add(1); }, &ran);
    });
    // Blocks through the 20 ms pause, runs the one item on this thread and returns, so the counter
    // is already 1 on the next line.
    EXPECT_EQ(PAL_DispatchQueue_Process(queue), PAL_OK);
    EXPECT_EQ(ran.load(), 1);
    // The join comes before the queue is freed, because the adder could still be finishing its
    // call on it.
    adder.join();
    EXPECT_EQ(PAL_DispatchQueue_Poll(queue), 0);
    PAL_DispatchQueue_Free(queue);
}

TEST(DispatchQueue, DrainDropsItemsAndFreeCallsTheHook) {
    PAL_DispatchQueue* queue = nullptr;
    ASSERT_EQ(PAL_DispatchQueue_New(&queue), PAL_OK);
    int observed = 0;
    int freed = 0;
    struct Data {
        int* observed;
        int* freed;
    } data{&observed, &freed};
    // The observer and the free hook receive the same data pointer, so `data` has to live until
    // the queue is freed.
    ASSERT_EQ(PAL_DispatchQueue_AddObserver(
                  queue, [](PAL_DispatchQueue*, void* d) { ++*static_cast<Data*>(d)->observed; }, &data,
                  [](void* d) { ++*static_cast<Data*>(d)->freed; }),
              PAL_OK);
    int ran = 0;
    for (int i = 0; i < 3; ++i) PAL_DispatchQueue_Add(queue, [](void* a) { ++*static_cast<int*>(a); }, &ran);
    EXPECT_EQ(observed, 3);
    // Polling counts the items and removes none. The observer has been told of each addition, yet
    // no item has run.
    EXPECT_EQ(PAL_DispatchQueue_Poll(queue), 3);
    PAL_DispatchQueue_Drain(queue);
    EXPECT_EQ(PAL_DispatchQueue_Poll(queue), 0);
    EXPECT_EQ(ran, 0);
    // One new item is left in the queue on purpose, to show that freeing drops items just as
    // draining does.
    PAL_DispatchQueue_Add(queue, [](void* a) { ++*static_cast<int*>(a); }, &ran);
    PAL_DispatchQueue_Free(queue); // drops the pending item
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(freed, 1);
}

// The observer runs after the queue's lock is released: one that looks at its own queue (or adds
// to another) does not block the adding thread.
TEST(DispatchQueue, ObserverRunsOutsideTheQueueLock) {
    PAL_DispatchQueue* queue = nullptr;
    PAL_DispatchQueue* other = nullptr;
    ASSERT_EQ(PAL_DispatchQueue_New(&queue), PAL_OK);
    ASSERT_EQ(PAL_DispatchQueue_New(&other), PAL_OK);
    struct Seen {
        PAL_DispatchQueue* other;
        // A value no count of items can have, so a test in which the observer did not run cannot
        // look like an empty queue.
        int pending = -2;
    } seen{other};
    ASSERT_EQ(PAL_DispatchQueue_AddObserver(
                  queue,
                  [](PAL_DispatchQueue* q, void* d) {
                      auto* s = static_cast<Seen*>(d);
                      // The item is in the queue before the observer is told, so the count seen
                      // here is 1.
                      s->pending = PAL_DispatchQueue_Poll(q);
                      PAL_DispatchQueue_Add(s->other, [](void*) {}, nullptr);
                  },
                  &seen, nullptr),
              PAL_OK);
    // Run the addition on a thread of its own, so that a deadlock fails the test instead of
    // stopping the run.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // Both values are captured by copy. If the thread has to be left behind, the shared flag stays
    // alive although the test has returned.
    std::thread adder([queue, finished] {
        PAL_DispatchQueue_Add(queue, [](void*) {}, nullptr);
        finished->store(true);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished->load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!finished->load()) {
        // Destroying a std::thread that is still joinable ends the whole program, so it is
        // detached first. FAIL then leaves the test without freeing the queues, which the blocked
        // thread may still be using.
        adder.detach();
        FAIL() << "adding to the queue blocked in its own observer";
    }
    adder.join();
    EXPECT_EQ(seen.pending, 1);
    EXPECT_EQ(PAL_DispatchQueue_Poll(other), 1);
    PAL_DispatchQueue_Free(queue);
    PAL_DispatchQueue_Free(other);
}

// Log lines from two threads at once come out whole, one writer call at a time (the writer
// itself takes no lock).
std::vector<std::string> theLines;
void collectLine(const char* line) { theLines.push_back(line); }

TEST(Log, LinesFromTwoThreadsComeOutWhole) {
    // The list is global, so a repeated run would otherwise start with the lines of the one
    // before.
    theLines.clear();
    PAL_LOG_SetLogWriter(collectLine);
    constexpr int kLines = 300;
    auto writeLines = [](char mark) {
        // A line made of one repeated letter shows any mixing: a single foreign character makes it
        // differ from both expected texts.
        std::string body(200, mark);
        for (int i = 0; i < kLines; ++i) PAL_LOG_Print(PAL_LOG_LEVEL_ERR, "t.c", 1, "%s", body.c_str());
    };
    std::thread a(writeLines, 'a');
    std::thread b(writeLines, 'b');
    a.join();
    b.join();
    // The writer is removed once both threads have ended, so no later log line can get into the
    // list while it is checked.
    PAL_LOG_SetLogWriter(nullptr);
    ASSERT_EQ(theLines.size(), static_cast<size_t>(2 * kLines));
    int as = 0, bs = 0;
    for (const std::string& line : theLines) {
        // The prefix is built from the file name, line and level given to PAL_LOG_Print, and the
        // whole line has to match.
        if (line == "[t.c:1] ERR: " + std::string(200, 'a')) ++as;
        else if (line == "[t.c:1] ERR: " + std::string(200, 'b')) ++bs;
        else ADD_FAILURE() << "mixed line: " << line;
    }
    EXPECT_EQ(as, kLines);
    EXPECT_EQ(bs, kLines);
}

// A global counter, because the custom observer receives only the queue and no data pointer of its
// own.
int customCalls = 0;
void countCustom(PAL_DispatchQueue*) { ++customCalls; }

TEST(CustomEventMode, ObserverIsCalledAndItemsRunOnRequest) {
    sctest::ClientEnvironment env;
    SC_InitData record{};
    ASSERT_EQ(SC_InitData_InitWithSizeAndVersion(&record, sizeof record, 0x100), SC_OK);
    record.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
    // Mode and observer have to be in the record before PAL_Init. This test does without the
    // Bridge fixture and does not start the platform's event service.
    record.eventMode = SC_EVENT_MODE_CUSTOM;
    record.customObserver = countCustom;
    PAL_Context* context = nullptr;
    ASSERT_EQ(PAL_Init(&context, &record), PAL_OK);
    // Reset after PAL_Init, so only the notice for the deferred call below is counted.
    customCalls = 0;
    Recorder recorder;
    Call call{&recorder, 5};
    PAL_DeferredCallData data{recordCall, &call};
    ASSERT_EQ(PAL_DeferredCall(context, &data), PAL_OK);
    // The observer has only been told that something is waiting; the item itself runs in the next
    // call.
    EXPECT_EQ(customCalls, 1);
    EXPECT_EQ(SC_HandleCustomEvent(&record, SC_FALSE), 0); // ran the item
    EXPECT_EQ(recorder.order, std::vector<int>{5});
    // Both calls return 0, so the return value does not tell whether an item ran; the recorder's
    // unchanged size does.
    EXPECT_EQ(SC_HandleCustomEvent(&record, SC_FALSE), 0); // nothing queued: the poll result
    EXPECT_EQ(recorder.order.size(), 1u);
    PAL_Close(context);
}

} // namespace
