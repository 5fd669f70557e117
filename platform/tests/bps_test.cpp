/*
 * Checks the event channels and the forced network answers through their public functions. The
 * event tests that need a channel open a BpsSession, push events built by makeEvent and read them
 * back with bps_get_event, some of them with producer threads or a second channel. Reading frees
 * the event read before it on the same channel, so each test checks an event before asking for the
 * next one there.
 */
#include "bps.h"
#include "netstatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Ties start and stop to a scope, so the thread's channel is also torn down when an ASSERT leaves
// the test early. EXPECT is used because ASSERT returns from the function, which a constructor
// does not allow.
struct BpsSession {
    BpsSession() { EXPECT_EQ(bps_initialize(), BPS_SUCCESS); }
    ~BpsSession() { bps_shutdown(); }
};

// Gives a heap event with only data1 set and no completion. The caller must push it or destroy it.
bps_event_t* makeEvent(int domain, unsigned code, uintptr_t data = 0) {
    bps_event_t* e = nullptr;
    bps_event_payload_t p{data, 0, 0};
    EXPECT_EQ(bps_event_create(&e, domain, code, &p, nullptr), BPS_SUCCESS);
    return e;
}

TEST(Bps, DomainsAreUniqueAndNeverZero) {
    int a = bps_register_domain();
    int b = bps_register_domain();
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
}

TEST(Bps, EventsComeOutInOrderWithTheirFields) {
    BpsSession s;
    int domain = bps_register_domain();
    // Codes 0 to 2 carry payloads 100 to 102, so a swapped or mixed-up event would show in either
    // field.
    for (unsigned i = 0; i < 3; ++i) ASSERT_EQ(bps_push_event(makeEvent(domain, i, 100 + i)), BPS_SUCCESS);
    for (unsigned i = 0; i < 3; ++i) {
        bps_event_t* e = nullptr;
        ASSERT_EQ(bps_get_event(&e, 0), BPS_SUCCESS);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(bps_event_get_domain(e), domain);
        EXPECT_EQ(bps_event_get_code(e), i);
        EXPECT_EQ(bps_event_get_payload(e)->data1, 100 + i);
    }
    // An event that was never pushed belongs to its maker and is destroyed by hand.
    bps_event_t* none = makeEvent(domain, 9);
    bps_event_destroy(none);
    bps_event_t* e = nullptr;
    ASSERT_EQ(bps_get_event(&e, 1), BPS_SUCCESS);
    EXPECT_EQ(e, nullptr) << "an empty channel times out with no event";
}

TEST(Bps, PushFromAnotherThreadWakesAWaitingGet) {
    BpsSession s;
    // Read here because the active channel is kept per thread: the producer has none and needs the
    // id.
    int channel = bps_channel_get_active();
    int domain = bps_register_domain();
    std::thread producer([&] {
        // The delay lets the reader find an empty channel several times before the event arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bps_channel_push_event(channel, makeEvent(domain, 7));
    });
    bps_event_t* e = nullptr;
    auto start = std::chrono::steady_clock::now();
    // The main loop waits 1 ms at a time, as the game's loop does.
    while (!e && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        ASSERT_EQ(bps_get_event(&e, 1), BPS_SUCCESS);
    }
    producer.join();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(bps_event_get_code(e), 7u);
}

// Four threads pushing 500 events each onto one channel must give exactly 2000 reads.
TEST(Bps, ManyProducersLoseNothing) {
    BpsSession s;
    int channel = bps_channel_get_active();
    int domain = bps_register_domain();
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) bps_channel_push_event(channel, makeEvent(domain, 1));
        });
    int got = 0;
    auto start = std::chrono::steady_clock::now();
    while (got < kThreads * kEach && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        bps_event_t* e = nullptr;
        bps_get_event(&e, 5);
        // A get that times out just means the producers are behind, so it is not counted and the
        // loop goes on.
        if (e) ++got;
    }
    for (auto& p : producers) p.join();
    EXPECT_EQ(got, kThreads * kEach);
}

// The inner pair takes the count from 1 to 2 and back, so the channel must survive it.
TEST(Bps, NestedInitialiseKeepsTheThreadChannel) {
    BpsSession outer;
    int channel = bps_channel_get_active();
    ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    ASSERT_EQ(bps_shutdown(), BPS_SUCCESS);
    EXPECT_EQ(bps_channel_get_active(), channel);
    // This event is never read; the outer session's shutdown disposes of it along with the
    // channel.
    EXPECT_EQ(bps_push_event(makeEvent(1, 1)), BPS_SUCCESS);
}

TEST(Bps, PrivateChannelAndPushToAMissingChannel) {
    BpsSession s;
    int main = bps_channel_get_active();
    int dialog = -1;
    ASSERT_EQ(bps_channel_create(&dialog, 0), BPS_SUCCESS);
    ASSERT_EQ(bps_channel_set_active(dialog), BPS_SUCCESS);
    // Pushed by id to the channel that is not active, so the read below has to come back empty.
    bps_channel_push_event(main, makeEvent(1, 5));
    bps_event_t* e = nullptr;
    bps_get_event(&e, 0);
    EXPECT_EQ(e, nullptr) << "the main channel's event is not read on the private channel";
    // Switched back before the destroy, which would otherwise leave the thread with no active
    // channel.
    ASSERT_EQ(bps_channel_set_active(main), BPS_SUCCESS);
    ASSERT_EQ(bps_channel_destroy(dialog), BPS_SUCCESS);
    // The failed push frees the event, so nothing is left to clean up here.
    EXPECT_EQ(bps_channel_push_event(dialog, makeEvent(1, 1)), BPS_FAILURE);
    // The event is still queued on the main channel: neither the private read nor the destroy took
    // it.
    EXPECT_EQ(bps_channel_pending(main), 1);
}

// Each channel has its own slot for the event being read, so reading 42 on the private channel
// must not free 41 from the main one.
TEST(Bps, NestedWaitOnAnotherChannelKeepsTheEventBeingHandled) {
    BpsSession s;
    int main = bps_channel_get_active();
    int domain = bps_register_domain();
    bps_push_event(makeEvent(domain, 1, 41));
    bps_event_t* handled = nullptr;
    ASSERT_EQ(bps_get_event(&handled, 0), BPS_SUCCESS);
    ASSERT_NE(handled, nullptr);

    // While handling it, wait for an answer on a private channel (as a dialog does).
    int dialog = -1;
    ASSERT_EQ(bps_channel_create(&dialog, 0), BPS_SUCCESS);
    ASSERT_EQ(bps_channel_set_active(dialog), BPS_SUCCESS);
    bps_channel_push_event(dialog, makeEvent(domain, 2, 42));
    bps_event_t* answer = nullptr;
    ASSERT_EQ(bps_get_event(&answer, 0), BPS_SUCCESS);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(bps_event_get_payload(answer)->data1, 42u);
    ASSERT_EQ(bps_channel_set_active(main), BPS_SUCCESS);
    // Destroying the channel also frees answer, which is why its payload is checked before this.
    ASSERT_EQ(bps_channel_destroy(dialog), BPS_SUCCESS);

    // The outer event is still whole (ASan reports a use after free otherwise).
    EXPECT_EQ(bps_event_get_code(handled), 1u);
    EXPECT_EQ(bps_event_get_payload(handled)->data1, 41u);
}

TEST(NetStatus, ForcedAnswers) {
    struct Case { platform::NetStatusMode mode; int rc; bool available; };
    const Case cases[] = {
        {platform::NetStatusMode::Available, NETSTATUS_SUCCESS, true},
        {platform::NetStatusMode::Unavailable, NETSTATUS_SUCCESS, false},
        {platform::NetStatusMode::Failure, NETSTATUS_FAILURE, false},
    };
    for (const Case& c : cases) {
        platform::setNetStatusMode(c.mode);
        // Starts as the opposite of the expected answer, so a call that wrote nothing would fail
        // the check.
        bool available = !c.available;
        EXPECT_EQ(netstatus_get_availability(&available), c.rc);
        // A failure promises no value, so only the return code is checked for that mode.
        if (c.rc == NETSTATUS_SUCCESS) {
            EXPECT_EQ(available, c.available);
        }
    }
    // The mode is shared by the whole process, so it is put back for tests that run later.
    platform::setNetStatusMode(platform::NetStatusMode::Host);
    EXPECT_EQ(netstatus_get_availability(nullptr), NETSTATUS_FAILURE);
}

} // namespace
