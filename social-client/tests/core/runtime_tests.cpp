// Object runtime, containers, result-code names and the text helpers of the platform layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "pal.h"
#include "sc_object.h"
#include "test_support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Objects

int destroyedCount = 0;
// The header must stay the first member: the runtime handles a Probe through a pointer to its
// SC_Object, and visit casts that pointer back.
struct Probe {
    SC_Object header;
    int value;
};
// Counts the call, then leaves the rest to the default destroy function. The probe must not be
// touched after that.
void probeDestroy(Probe* probe) {
    ++destroyedCount;
    SC_Object_ImplDestroy(probe);
}
// Defines _SC_Probe_TypeInfo, which ties the type's name to its destroy and describe functions.
// The type is described as SC_Probe.
SC_DEFINE_TYPE(Probe, probeDestroy, SC_Object_ImplDescribe);

// Follows the steps a library constructor takes. The type and value are set before the creation
// hook, so the object is complete by the time the runtime is told of it. The caller gets the one
// reference and must release it.
Probe* newProbe(int value = 0) {
    auto* p = static_cast<Probe*>(SC_Object_Alloc(sizeof(Probe)));
    SC_Object_Initialize(p);
    SC_OBJECT_SET_TYPE(p, Probe);
    p->value = value;
    SC_Object_CreationHook(p);
    return p;
}

TEST(Object, RetainReleaseAndDestroy) {
    // The counter is shared by the tests in this file, so a test that reads it starts from zero.
    destroyedCount = 0;
    Probe* p = newProbe();
    EXPECT_EQ(SC_Object_GetRetainCount(p), 1u);
    // Retain returns its argument, so it can be used inside an expression or assignment.
    EXPECT_EQ(SC_Object_Retain(p), p);
    EXPECT_EQ(SC_Object_GetRetainCount(p), 2u);
    SC_Object_Release(p);
    EXPECT_EQ(destroyedCount, 0);
    EXPECT_EQ(SC_Object_GetRetainCount(p), 1u);
    SC_Object_Release(p);
    EXPECT_EQ(destroyedCount, 1);
    // Null is accepted by both calls, so callers need no check of their own before them.
    EXPECT_EQ(SC_Object_Retain(nullptr), nullptr);
    SC_Object_Release(nullptr); // nothing happens
    EXPECT_EQ(destroyedCount, 1);
}

TEST(Object, Descriptions) {
    Probe* p = newProbe();
    char text[128];
    SC_Object_Describe(p, text, sizeof text);
    // The address differs from run to run, so only the text around it is compared: the type name
    // in front, and after it the retain count in square brackets.
    EXPECT_EQ(std::string(text).rfind("SC_Probe <0x", 0), 0u) << text;
    EXPECT_NE(std::string(text).find("> [1]"), std::string::npos) << text;
    SC_Object_ImplDescribePrivate(p, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("Internal Object <", 0), 0u) << text;
    SC_Object_Release(p);

    SC_String* s = nullptr;
    ASSERT_EQ(SC_String_New(&s, "hi"), SC_OK);
    // A second reference, so that the description has to end in [2] and a fixed 1 would not pass.
    // It is also why there are two releases below.
    SC_Object_Retain(s);
    SC_Object_Describe(s, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("SC_String <", 0), 0u) << text;
    EXPECT_NE(std::string(text).find(">: 'hi' [2]"), std::string::npos) << text;
    SC_String_Release(s);
    SC_String_Release(s);
}

// Global because the callbacks given to the iteration capture nothing and so have no other place
// to store what they saw.
std::vector<int> visited;
void visit(SC_Object* o) { visited.push_back(reinterpret_cast<Probe*>(o)->value); }

TEST(Object, TrackingListsLiveObjectsNewestFirst) {
    // Switched on before the probes are made, so that all three are listed.
    SC_Object_StartTrackingAllocs();
    Probe* a = newProbe(1);
    Probe* b = newProbe(2);
    Probe* c = newProbe(3);
    visited.clear();
    // Other types may have live objects too, so the filter on the type info keeps the expected
    // list exact.
    SC_Object_IterateAllocatedObjects([](SC_Object* o) {
        if (o->typeInfo == &_SC_Probe_TypeInfo) visit(o);
    });
    EXPECT_EQ(visited, (std::vector<int>{3, 2, 1}));
    // Takes out the middle entry, so its neighbours 3 and 1 have to be linked to each other.
    SC_Object_Release(b);
    visited.clear();
    SC_Object_IterateAllocatedObjects([](SC_Object* o) {
        if (o->typeInfo == &_SC_Probe_TypeInfo) visit(o);
    });
    EXPECT_EQ(visited, (std::vector<int>{3, 1}));
    SC_Object_Release(c); // the head of the live list
    SC_Object_FlushObjectLists();
    // The flush empties the lists but not the objects: a is still alive here, and releasing it
    // below has to work although it is no longer listed.
    EXPECT_EQ(_SC_Probe_TypeInfo.firstLive, nullptr);
    SC_Object_StopTrackingAllocs();
    SC_Object_Release(a);
}

// ---------------------------------------------------------------------------------------------
// Lists

TEST(ObjectList, GrowsToTheInitialCapacityThenByTheStep) {
    // Each pair reads "after this many appends, this capacity", and the appends go on from one
    // pair to the next within a case.
    struct Case {
        unsigned initial, step;
        std::vector<std::pair<int, unsigned>> appendsToCapacity; // after n appends: capacity
    };
    // With 0 and 10 the first append already needs a step: 0 + 10 = 10, then 20 at the 11th and 30
    // at the 21st. With 5 and 10 the first append allocates 5, the 6th makes 15 and the 16th makes
    // 25.
    const Case cases[] = {
        {0, 10, {{1, 10}, {10, 10}, {11, 20}, {21, 30}}},
        {5, 10, {{1, 5}, {5, 5}, {6, 15}, {16, 25}}},
        {40, 20, {{40, 40}, {41, 60}}},
        {6, 1, {{6, 6}, {7, 7}, {8, 8}}},
    };
    for (const Case& c : cases) {
        SC_ObjectList* list = nullptr;
        ASSERT_EQ(SC_ObjectList_New(&list, c.initial, c.step), SC_OK);
        // A new list has no storage yet; the initial capacity is taken at the first append.
        EXPECT_EQ(list->capacity, 0u);
        // The same object is appended again and again, which makes its retain count a direct
        // measure of the references the list holds.
        Probe* p = newProbe();
        int appended = 0;
        for (auto [n, capacity] : c.appendsToCapacity) {
            while (appended < n) {
                ASSERT_EQ(SC_ObjectList_Append(list, p), SC_OK);
                ++appended;
            }
            EXPECT_EQ(list->capacity, capacity) << c.initial << "/" << c.step << " after " << n;
        }
        EXPECT_EQ(SC_ObjectList_ElementCount(list), static_cast<unsigned>(appended));
        // One reference per append plus the one from newProbe.
        EXPECT_EQ(SC_Object_GetRetainCount(p), static_cast<unsigned>(appended + 1));
        SC_ObjectList_Flush(list);
        EXPECT_EQ(SC_ObjectList_ElementCount(list), 0u);
        // Flushing a list gives its storage back as well, unlike flushing a string buffer, which
        // keeps its capacity.
        EXPECT_EQ(list->capacity, 0u);
        EXPECT_EQ(SC_Object_GetRetainCount(p), 1u);
        SC_ObjectList_Release(list);
        SC_Object_Release(p);
    }
}

// Uses a generated list type to show that appending takes a reference of its own and that elements
// come back in the order they were added.
TEST(TypedList, ReleasingTheListReleasesItsElements) {
    destroyedCount = 0;
    SC_StringList* list = nullptr;
    ASSERT_EQ(SC_StringList_New(&list, 10, 10), SC_OK);
    const char* texts[] = {"a", "b", "c"};
    for (const char* t : texts) {
        SC_String* s = nullptr;
        ASSERT_EQ(SC_String_New(&s, t), SC_OK);
        ASSERT_EQ(SC_StringList_Append(list, s), SC_OK);
        SC_String_Release(s); // the list holds it now
    }
    ASSERT_EQ(SC_StringList_GetStringsCount(list), 3u);
    EXPECT_STREQ(SC_String_GetData(SC_StringList_GetString(list, 2)), "c");
    // The typed list reports its own name, not that of the generic list underneath.
    EXPECT_STREQ(SC_Object_TypeName(list), "SC_StringList");
    SC_StringList_Release(list); // LeakSanitizer checks the strings went with it
}

// Death tests compare the standard error output of the dying process, so log lines have to be sent
// there to be seen.
void toStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

TEST(TypedListDeathTest, MoneyListChecksTheIndex) {
    PAL_LOG_SetLogWriter(toStderr);
    SC_MoneyList* list = nullptr;
    ASSERT_EQ(SC_MoneyList_New(&list, 6, 1), SC_OK);
    // The expected text is a regular expression, hence the escaped parentheses. The statement runs
    // in a child process, so the list is still valid here and is released below.
    EXPECT_DEATH(SC_MoneyList_GetMoney(list, 0),
                 "SC_MoneyList_GetMoney : parameter check failed: index < SC_ObjectList_ElementCount\\(self->list\\)");
    // The null check has to come before any use of self, or the process would die without this
    // line.
    EXPECT_DEATH(SC_ScoreList_GetScoresCount(nullptr), "parameter check failed: self != NULL");
    SC_MoneyList_Release(list);
    // Takes the writer out again so that later tests do not print through it.
    PAL_LOG_SetLogWriter(nullptr);
}

// The assertion functions are called directly with made-up places, which fixes the exact format:
// file, line and function in brackets, then the condition and, in the second form, the message.
TEST(LogDeathTest, AssertionsLogTheirLineThenEndTheProcess) {
    PAL_LOG_SetLogWriter(toStderr);
    EXPECT_DEATH(PAL_LOG_AssertFailed("sc_score.c", 41, "SC_Score_New", "score != NULL"),
                 "\\[sc_score.c:41 - SC_Score_New\\] : Assertion failed: score != NULL");
    EXPECT_DEATH(PAL_LOG_AssertFailed_Msg("sc_score.c", 42, "SC_Score_New", "mode < 3", "bad mode"),
                 "\\[sc_score.c:42 - SC_Score_New\\] : Assertion failed: mode < 3. Message: bad mode");
    PAL_LOG_SetLogWriter(nullptr);
}

// ---------------------------------------------------------------------------------------------
// String buffer

TEST(StringBuffer, GrowsToTheSmallestInitialPlusStepsThatHolds) {
    // The capacity is the smallest initial + n * step that holds the length.
    struct Case {
        unsigned initial, step, length, capacity;
    };
    // Length 100 with 64 and 32 needs two steps: 64 + 2 * 32 = 128. Length 64 still fits a
    // capacity of 64, so the terminator is not counted in the capacity; one character more takes
    // the next step, 96.
    const Case cases[] = {
        {64, 32, 100, 128}, {64, 32, 64, 64}, {64, 32, 65, 96}, {64, 32, 96, 96}, {64, 32, 97, 128},
        {0, 10, 1, 10},     {0, 10, 25, 30},  {16, 1, 17, 17},
    };
    for (const Case& c : cases) {
        SC_StringBuffer* b = nullptr;
        ASSERT_EQ(SC_StringBuffer_New(&b, c.initial, c.step), SC_OK);
        std::string text(c.length, 'x');
        ASSERT_EQ(SC_StringBuffer_Append(b, text.c_str()), SC_OK);
        EXPECT_EQ(b->capacity, c.capacity) << c.initial << "/" << c.step << " holding " << c.length;
        EXPECT_EQ(SC_StringBuffer_Length(b), c.length);
        EXPECT_EQ(std::string(SC_StringBuffer_CharPtr(b)), text);
        SC_StringBuffer_Delete(b);
    }
}

// Appends one character at a time, the worst case for copying, and records each capacity the
// buffer passes through.
TEST(StringBuffer, RepeatedGrowthStaysOnTheStepsAndAtLeastDoublesWhatWasGrown) {
    SC_StringBuffer* b = nullptr;
    ASSERT_EQ(SC_StringBuffer_New(&b, 256, 64), SC_OK);
    std::vector<unsigned> capacities;
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        // A one-character string with its own terminator, cycling through a to z so that lost or
        // misplaced text shows in the final comparison.
        const char piece[] = {static_cast<char>('a' + i % 26), '\0'};
        ASSERT_EQ(SC_StringBuffer_Append(b, piece), SC_OK);
        expected += piece;
        // Stores a capacity only when it differs from the last one, so the vector is the list of
        // growth steps.
        if (capacities.empty() || capacities.back() != b->capacity) capacities.push_back(b->capacity);
    }
    EXPECT_EQ(std::string(SC_StringBuffer_CharPtr(b)), expected);
    ASSERT_GE(capacities.size(), 2u);
    EXPECT_EQ(capacities[0], 256u);
    EXPECT_EQ(capacities[1], 256u + 64u);
    for (size_t i = 0; i < capacities.size(); ++i) {
        EXPECT_EQ((capacities[i] - 256) % 64, 0u) << capacities[i];
        // The part above the initial 256 at least doubles: 64, then 128 or more, then 256 or more.
        // At that rate, 200000 characters are reached after at most 13 growths, well inside the
        // limit of 20 recorded capacities.
        if (i > 0) EXPECT_GE(capacities[i] - 256, 2 * (capacities[i - 1] - 256)) << i;
    }
    // A few copies rather than one per step (200000 / 64 steps), and never more than twice the text.
    EXPECT_LE(capacities.size(), 20u);
    EXPECT_LT(b->capacity, 2u * 200000u + 256u + 64u);
    SC_StringBuffer_Delete(b);
}

TEST(StringBuffer, AppendsInPiecesAndFlushKeepsTheCapacity) {
    SC_StringBuffer* b = nullptr;
    // Small enough that the text of 13 characters has to grow the buffer more than once while it
    // is put together.
    ASSERT_EQ(SC_StringBuffer_New(&b, 4, 4), SC_OK);
    SC_String* s = nullptr;
    ASSERT_EQ(SC_String_New(&s, "Zir"), SC_OK);
    EXPECT_EQ(SC_StringBuffer_Append(b, "Ruvu "), SC_OK);
    // Takes only the first 4 bytes, "golf", of a longer string.
    EXPECT_EQ(SC_StringBuffer_AppendCount(b, "golfing", 4), SC_OK);
    EXPECT_EQ(SC_StringBuffer_Append(b, " "), SC_OK);
    EXPECT_EQ(SC_StringBuffer_AppendScString(b, s), SC_OK);
    EXPECT_STREQ(SC_StringBuffer_CharPtr(b), "Ruvu golf Zir");
    unsigned capacity = b->capacity;
    SC_StringBuffer_Flush(b);
    EXPECT_STREQ(SC_StringBuffer_CharPtr(b), "");
    EXPECT_EQ(SC_StringBuffer_Length(b), 0u);
    // Flush only empties the text; the memory stays for the next use.
    EXPECT_EQ(b->capacity, capacity);
    SC_String_Release(s);
    SC_StringBuffer_Delete(b);
    // Deleting null is allowed, so clean-up code need not check.
    SC_StringBuffer_Delete(nullptr);
}

// The source is a writable array because the test changes it after the string is made; the
// unchanged content then proves that the string holds a copy.
TEST(String, CopiesRefusesNullAndCompares) {
    SC_String* s = nullptr;
    EXPECT_EQ(SC_String_New(&s, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_String_New(nullptr, "x"), SC_INVALID_ARGUMENT);
    char text[] = "caf\xc3\xa9";
    ASSERT_EQ(SC_String_New(&s, text), SC_OK);
    text[0] = 'X';
    EXPECT_STREQ(SC_String_GetData(s), "caf\xc3\xa9");
    SC_String* same = nullptr;
    SC_String* other = nullptr;
    ASSERT_EQ(SC_String_New(&same, "caf\xc3\xa9"), SC_OK);
    // Differs from the others only in its last byte, a8 against a9, so comparing lengths or
    // leading bytes alone would not tell them apart.
    ASSERT_EQ(SC_String_New(&other, "caf\xc3\xa8"), SC_OK);
    EXPECT_TRUE(SC_String_Equals(s, same));
    EXPECT_FALSE(SC_String_Equals(s, other));
    SC_String_Release(s);
    SC_String_Release(same);
    SC_String_Release(other);
}

TEST(StrCmpUTF8, AsciiDifferencesAndCollation) {
    EXPECT_EQ(PAL_StrCmpUTF8("abc", "abc"), 0);
    // For ASCII the result is the difference of the first unequal bytes, not just a sign. At the
    // end of the shorter text the terminator counts as 0, so "ab" against "abc" gives 0 - 'c'.
    EXPECT_EQ(PAL_StrCmpUTF8("abd", "abc"), 1);
    EXPECT_EQ(PAL_StrCmpUTF8("ab", "abc"), -'c');
    EXPECT_EQ(PAL_StrCmpUTF8("a", "A"), 'a' - 'A');
    // Non-ASCII remainders go to the collator: é sorts between e and f, and differs from è.
    EXPECT_EQ(PAL_StrCmpUTF8("\xc3\xa9", "f"), -1);
    EXPECT_EQ(PAL_StrCmpUTF8("\xc3\xa9", "e"), 1);
    EXPECT_NE(PAL_StrCmpUTF8("caf\xc3\xa9", "caf\xc3\xa8"), 0);
    EXPECT_EQ(PAL_StrCmpUTF8("\xe2\x82\xac", "\xe2\x82\xac"), 0);
}

// ---------------------------------------------------------------------------------------------
// Observable

struct Counter {
    // Serves as context for the callbacks below. The tests that only count leave the other members
    // at their defaults.
    int calls = 0;
    SC_Observable* observable = nullptr;
    // Points at the slot variable in the test, because Unsubscribe takes the variable's address
    // and sets it to -1.
    int* slot = nullptr;
    // The counter to subscribe at the next call; it is cleared after use so that this happens
    // once.
    Counter* subscribeOnCall = nullptr;
    int lateSlot = -1;
};

void count(void* context, void*) { ++static_cast<Counter*>(context)->calls; }

// Changes the observer list while NotifyAll is walking through it.
void subscribeAnother(void* context, void* argument) {
    auto* c = static_cast<Counter*>(context);
    ++c->calls;
    if (c->subscribeOnCall) {
        EXPECT_EQ(SC_Observable_Subscribe(c->observable, count, c->subscribeOnCall, &c->lateSlot), SC_OK);
        c->subscribeOnCall = nullptr;
    }
}

// Gives up its own slot while the notification that called it is still running.
void unsubscribeSelf(void* context, void*) {
    auto* c = static_cast<Counter*>(context);
    ++c->calls;
    SC_Observable_Unsubscribe(c->observable, c->slot);
}

TEST(Observable, SubscriberAddedDuringANotificationWaitsForTheNextOne) {
    SC_Observable* o = nullptr;
    ASSERT_EQ(SC_Observable_New(&o), SC_OK);
    // Declared outside the callback because the observable keeps a pointer to it until the next
    // notification.
    Counter late;
    Counter first;
    first.observable = o;
    first.subscribeOnCall = &late;
    int slot = -1;
    ASSERT_EQ(SC_Observable_Subscribe(o, subscribeAnother, &first, &slot), SC_OK);
    SC_Observable_NotifyAll(o, nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(late.calls, 0);
    // The first subscription has had its call but still holds its slot, so both are counted until
    // someone unsubscribes.
    EXPECT_EQ(SC_Observable_GetObserversCount(o), 2u);
    SC_Observable_NotifyAll(o, nullptr);
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(first.calls, 1); // each subscription is notified by one NotifyAll only
    SC_Observable_NotifyAll(o, nullptr);
    EXPECT_EQ(late.calls, 1);
    SC_Observable_Release(o);
}

TEST(Observable, UnsubscribingInsideTheCallbackFreesTheSlotAfterTheNotification) {
    SC_Observable* o = nullptr;
    ASSERT_EQ(SC_Observable_New(&o), SC_OK);
    Counter self;
    int slot = -1;
    self.observable = o;
    self.slot = &slot;
    ASSERT_EQ(SC_Observable_Subscribe(o, unsubscribeSelf, &self, &slot), SC_OK);
    // Saves the number now, because unsubscribing overwrites the variable with -1.
    int used = slot;
    SC_Observable_NotifyAll(o, nullptr);
    EXPECT_EQ(self.calls, 1);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(SC_Observable_GetObserversCount(o), 0u);
    // -1 marks an empty list. The slots are linked by index, not by pointer.
    EXPECT_EQ(o->usedHead, -1);
    EXPECT_EQ(o->freeTail, used); // back at the tail of the free list
    SC_Observable_Release(o);
}

// Calls back into the same observable, which would never end if nested notifications were carried
// out.
void notifyAgain(void* context, void*) {
    auto* c = static_cast<Counter*>(context);
    ++c->calls;
    SC_Observable_NotifyAll(c->observable, nullptr);
}

// Takes a slot and returns it within one callback, before the notification has reached it. Its
// count must not run, and the slot must not be lost from both lists.
void subscribeAndDrop(void* context, void*) {
    auto* c = static_cast<Counter*>(context);
    ++c->calls;
    int slot = -1;
    EXPECT_EQ(SC_Observable_Subscribe(c->observable, count, c, &slot), SC_OK);
    SC_Observable_Unsubscribe(c->observable, &slot);
}

TEST(Observable, SlotTakenAndGivenBackDuringOneNotificationIsFreeAfterIt) {
    SC_Observable* o = nullptr;
    ASSERT_EQ(SC_Observable_New(&o), SC_OK);
    Counter c;
    c.observable = o;
    int slot = -1;
    ASSERT_EQ(SC_Observable_Subscribe(o, subscribeAndDrop, &c, &slot), SC_OK);
    SC_Observable_NotifyAll(o, nullptr);
    EXPECT_EQ(SC_Observable_GetObserversCount(o), 1u);
    // Only the first subscription is still in use: 49 slots are free again.
    int used = 0;
    // Walks each list by its next indexes up to the negative end mark. Used and free must add up
    // to the total, so a slot that is in neither list or in both would show.
    for (int i = o->usedHead; i >= 0; i = o->slots[i].next) ++used;
    int free = 0;
    for (int i = o->freeHead; i >= 0; i = o->slots[i].next) ++free;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(free, SC_OBSERVABLE_SLOTS - 1);
    SC_Observable_Release(o);
}

TEST(Observable, NotifyingFromInsideANotificationIsRefused) {
    SC_Observable* o = nullptr;
    ASSERT_EQ(SC_Observable_New(&o), SC_OK);
    Counter c;
    c.observable = o;
    Counter later;
    int slot = -1, laterSlot = -1;
    ASSERT_EQ(SC_Observable_Subscribe(o, notifyAgain, &c, &slot), SC_OK);
    sctest::LogCapture capture;
    SC_Observable_NotifyAll(o, nullptr);
    EXPECT_EQ(c.calls, 1);
    // The refused inner call leaves exactly one log line and does not call the observer a second
    // time.
    EXPECT_EQ(capture.snapshot().size(), 1u);
    // The mark must be cleared when the outer call ends, or each later notification would be
    // refused as nested; the second half of the test relies on this.
    EXPECT_EQ(o->notifying, 0);
    ASSERT_EQ(SC_Observable_Subscribe(o, count, &later, &laterSlot), SC_OK);
    SC_Observable_NotifyAll(o, nullptr);
    EXPECT_EQ(later.calls, 1);
    SC_Observable_Release(o);
}

TEST(Observable, FiftyFirstSubscriptionIsRefusedAndStaleSlotsAreIgnored) {
    SC_Observable* o = nullptr;
    ASSERT_EQ(SC_Observable_New(&o), SC_OK);
    Counter c;
    int slots[SC_OBSERVABLE_SLOTS];
    // Fills the whole table; one context can hold any number of slots, since a subscription is
    // known by its slot number alone.
    for (int& s : slots) ASSERT_EQ(SC_Observable_Subscribe(o, count, &c, &s), SC_OK);
    int extra = -1;
    EXPECT_EQ(SC_Observable_Subscribe(o, count, &c, &extra), SC_LIMIT_REACHED);
    EXPECT_EQ(SC_Observable_GetObserversCount(o), 50u);
    // Kept because the variable itself becomes -1, while the old number is needed to try a stale
    // unsubscribe and to recognise the slot later.
    int kept = slots[3];
    SC_Observable_Unsubscribe(o, &slots[3]);
    EXPECT_EQ(slots[3], -1);
    EXPECT_EQ(SC_Observable_GetObserversCount(o), 49u);
    // Unsubscribing again, with -1, an old number or a number out of range changes nothing.
    SC_Observable_Unsubscribe(o, &slots[3]);
    int stale = kept;
    SC_Observable_Unsubscribe(o, &stale);
    int outOfRange = 77;
    SC_Observable_Unsubscribe(o, &outOfRange);
    EXPECT_EQ(SC_Observable_GetObserversCount(o), 49u);
    EXPECT_EQ(SC_Observable_Subscribe(o, count, &c, &extra), SC_OK);
    // Only one slot was free, so the new subscription has to get that number.
    EXPECT_EQ(extra, kept);
    SC_Observable_NotifyAll(o, nullptr);
    // 49 remaining subscriptions plus the new one, all counting into the same context.
    EXPECT_EQ(c.calls, 50);
    SC_Observable_ResetObservers(o);
    EXPECT_EQ(SC_Observable_GetObserversCount(o), 0u);
    SC_Observable_Release(o);
}

// ---------------------------------------------------------------------------------------------
// Dictionary

TEST(Dictionary, NewestKeyFirstAndOneEntryPerKey) {
    // Checks the order, the replacing of values and the references held, using the strings' retain
    // counts.
    SC_Dictionary* d = nullptr;
    ASSERT_EQ(SC_Dictionary_New(&d), SC_OK);
    EXPECT_TRUE(SC_Dictionary_IsEmpty(d));
    SC_String* values[4];
    const char* texts[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(SC_String_New(&values[i], texts[i]), SC_OK);
    ASSERT_EQ(SC_Dictionary_Put(d, "a", values[0]), SC_OK);
    ASSERT_EQ(SC_Dictionary_Put(d, "b", values[1]), SC_OK);
    ASSERT_EQ(SC_Dictionary_Put(d, "c", values[2]), SC_OK);
    ASSERT_EQ(SC_Dictionary_Put(d, "a", values[3]), SC_OK); // replaces, keeps its place
    // Null is a valid value, so a null result alone does not mean that the key is absent; the
    // return code tells the two apart.
    ASSERT_EQ(SC_Dictionary_Put(d, "n", nullptr), SC_OK);
    // Replacing the value of "a" released the old string, so only the test's reference is left,
    // while the new one has the dictionary's as well.
    EXPECT_EQ(SC_Object_GetRetainCount(values[0]), 1u);
    EXPECT_EQ(SC_Object_GetRetainCount(values[3]), 2u);

    std::vector<std::string> keys;
    std::vector<void*> found;
    // The position is kept in the dictionary itself, not in a separate iterator, so two loops over
    // the same dictionary would disturb each other.
    SC_Dictionary_StartIteration(d);
    const char* key = nullptr;
    void* value = nullptr;
    while (SC_Dictionary_NextPair(d, &key, &value)) {
        keys.push_back(key);
        found.push_back(value);
    }
    // New keys go to the front. Replacing "a" did not move it, so it is still last although it was
    // written after "c".
    EXPECT_EQ(keys, (std::vector<std::string>{"n", "c", "b", "a"}));
    EXPECT_EQ(found[0], nullptr);
    EXPECT_EQ(found[3], values[3]);
    SC_Dictionary_StartIteration(d);
    // Either output may be left out; the return value alone says whether there was a pair.
    EXPECT_EQ(SC_Dictionary_NextPair(d, nullptr, nullptr), 1);

    EXPECT_EQ(SC_Dictionary_Get(d, "b", &value), SC_OK);
    EXPECT_EQ(value, values[1]);
    // Keys are compared with case.
    EXPECT_EQ(SC_Dictionary_Get(d, "B", &value), SC_KEY_NOT_FOUND);
    SC_Dictionary_Clear(d);
    EXPECT_TRUE(SC_Dictionary_IsEmpty(d));
    for (SC_String* v : values) {
        // Back to one reference each: Clear dropped the dictionary's, and the values read through
        // Get and NextPair were borrowed, with nothing for the caller to release.
        EXPECT_EQ(SC_Object_GetRetainCount(v), 1u);
        SC_String_Release(v);
    }
    SC_Dictionary_Release(d);
}

// ---------------------------------------------------------------------------------------------
// Result-code names

TEST(ErrorNames, PlatformCodes) {
    // The last two rows lie just outside the range on either side and must give the fallback text
    // instead of reading past the table.
    const std::pair<int, const char*> cases[] = {
        {PAL_OK, "PAL_OK"},
        {PAL_OUT_OF_MEMORY, "PAL_OUT_OF_MEMORY"},
        {PAL_NOT_IMPLEMENTED, "PAL_NOT_IMPLEMENTED"},
        {PAL_UNSUPPORTED, "PAL_UNSUPPORTED"},
        {PAL_FATAL_ERROR, "PAL_FATAL_ERROR"},
        {PAL_INVALID_ARGUMENT, "PAL_INVALID_ARGUMENT"},
        {PAL_HTTP_FAILED_TO_CONNECT, "PAL_HTTP_FAILED_TO_CONNECT"},
        {PAL_HTTP_CANT_RESOLVE_HOST, "PAL_HTTP_CANT_RESOLVE_HOST"},
        {PAL_HTTP_IO_ERROR, "PAL_HTTP_IO_ERROR"},
        {PAL_IO_FILE_NOT_FOUND, "PAL_IO_FILE_NOT_FOUND"},
        {PAL_IO_ERROR, "PAL_IO_ERROR"},
        {PAL_IO_PERMISSIONS, "PAL_IO_PERMISSIONS"},
        {PAL_WEB_CANCELED, "PAL_WEB_CANCELED"},
        {PAL_WEB_ERROR, "PAL_WEB_ERROR"},
        {PAL_AES_INVALID_DATA, "PAL_AES_INVALID_DATA"},
        {PAL_SOCIAL_FAILED_TO_AUTHORIZE, "PAL_SOCIAL_FAILED_TO_AUTHORIZE"},
        {PAL_SOCIAL_CANCELED_BY_USER, "PAL_SOCIAL_CANCELED_BY_USER"},
        {PAL_INIT_REJECTED_EULA, "PAL_INIT_REJECTED_EULA"},
        {PAL_DEV_PERMISSION_DENIED, "PAL_DEV_PERMISSION_DENIED"},
        {19, "invalid PAL_Error_t"},
        {-1, "invalid PAL_Error_t"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto [code, name] = cases[i];
        EXPECT_STREQ(PAL_MapErrorToStr(code), name) << code;
        // The named codes are listed in table order: each has the value of its place, 0 to 18.
        if (i < 19) {
            // Ties the numbers to the order of the rows, so inserting or moving a code fails here
            // even if its name is still right.
            EXPECT_EQ(code, static_cast<int>(i)) << name;
        }
    }
}

TEST(ErrorNames, LibraryCodesKeepTheirValues) {
    // The game and the service's replies are mapped onto these numbers; a renumbered code would
    // change what a caller is told.
    const std::pair<SC_Error_t, int> cases[] = {
        {SC_OK, 0}, {SC_OUT_OF_MEMORY, 1}, {SC_NOT_SUPPORTED, 2}, {SC_PLATFORM_ERROR, 4}, {SC_INVALID_STATE, 5},
        {SC_AWARD_NOT_FOUND, 6}, {SC_KEY_NOT_FOUND, 7}, {SC_AWARDS_BUNDLE_NOT_FOUND, 8}, {SC_INVALID_ARGUMENT, 9},
        {SC_NOT_AUTHENTICATED, 10}, {SC_AWARDS_BUNDLE_INVALID, 11}, {SC_ACHIEVEMENTS_BUSY, 12},
        {SC_SCORE_FORMATTER_CONFIG_NOT_FOUND, 13}, {SC_SCORE_FORMATTER_CONFIG_INVALID, 14}, {SC_INVALID_UTF8, 15},
        {SC_EULA_REJECTED, 16}, {SC_DEVICE_PERMISSION_DENIED, 17}, {SC_HTTP_ERROR, 100}, {SC_OUT_OF_RANGE, 101},
        {SC_INVALID_RESPONSE, 102}, {SC_HANDSHAKE_FAILED, 103}, {SC_UNEXPECTED_STATUS, 104},
        {SC_REQUEST_CANCELLED, 105}, {SC_LIMIT_REACHED, 106}, {SC_HANDSHAKE_ERROR_111, 107},
        {SC_BALANCE_TOO_LOW, 200}, {SC_CHALLENGE_NOT_PLAYABLE, 201}, {SC_CHALLENGE_NOT_REJECTABLE, 202},
        {SC_NO_CHALLENGE, 203}, {SC_CHALLENGE_MODE_MISMATCH, 204}, {SC_USER_VALIDATION_FAILED, 300},
        {SC_CONTEXT_CONFLICT, 301}, {SC_FILE_IO_ERROR, 400}, {SC_PARSE_ERROR, 10000}, {SC_FILE_NOT_FOUND, 10001},
    };
    // The values are not consecutive and can differ from the name: SC_HANDSHAKE_ERROR_111 is 107.
    // They also appear in log text, where a parse error is shown as 10000.
    for (auto [code, value] : cases) EXPECT_EQ(static_cast<int>(code), value);
}

// ---------------------------------------------------------------------------------------------
// Text helpers, log and date

TEST(Utf8Cut, TruncationDropsAWholeSequence) {
    struct Case {
        const char* source;
        // Size of the destination including the terminator, so at most size - 1 bytes of text fit.
        size_t size;
        const char* expected;
        // The full length of the source, whatever was copied. A result equal to or above size
        // tells the caller that the text was cut, as with 3 returned for size 3.
        size_t returned;
    };
    const Case cases[] = {
        {"a\xc3\xa9", 3, "a", 3},                  // a + é into 3 bytes: the lone lead byte goes
        {"a\xc3\xa9", 4, "a\xc3\xa9", 3},          // fits
        {"ab\xe2\x82\xac", 5, "ab", 5},            // euro sign cut after two of its bytes
        {"ab\xe2\x82\xac", 4, "ab", 5},
        {"abc", 3, "ab", 3},                       // ASCII kept
        {"\xc3\xa9", 1, "", 2},                    // room for the terminator only
        {"\xc3\xa9", 2, "", 2},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // Fills the buffer with a visible character, so a missing terminator or a stray half
        // sequence makes the comparison fail.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(PAL_StrlCpy(buffer, c.source, c.size), c.returned) << c.source << " " << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.source << " " << c.size;
        std::memset(buffer, '#', sizeof buffer);
        // The formatting function must cut at the same place and return the same length as the
        // copy.
        EXPECT_EQ(PAL_SnPrintf(buffer, c.size, "%s", c.source), static_cast<int>(c.returned));
        EXPECT_STREQ(buffer, c.expected) << c.source << " " << c.size;
    }
    char untouched[4] = "xyz";
    // With size 0 there is no room even for a terminator, so nothing is written. The result is 0,
    // where the standard snprintf would return 3.
    EXPECT_EQ(PAL_SnPrintf(untouched, 0, "%s", "abc"), 0);
    EXPECT_STREQ(untouched, "xyz");

    char joined[8] = "ab";
    // The full text needs 8 bytes but only 7 fit beside the terminator. That would leave the first
    // byte of the second é, so it is dropped and 6 bytes remain; the result is still the full
    // length, 8.
    EXPECT_EQ(PAL_StrlCat(joined, "cd\xc3\xa9\xc3\xa9", sizeof joined), 8u);
    EXPECT_STREQ(joined, "abcd\xc3\xa9");
}

TEST(Log, LinesHaveThePrefixAndAreCutTo4095Bytes) {
    sctest::LogCapture capture;
    PAL_LOG_Print(PAL_LOG_LEVEL_ERR, "sc_test.c", 12, "value %d", 5);
    // Longer than a log line may be, so the cut has to happen; the limit of 4095 includes the
    // prefix.
    std::string longMessage(5000, 'm');
    PAL_LOG_Print(PAL_LOG_LEVEL_ERR, "sc_test.c", 13, "%s", longMessage.c_str());
    auto lines = capture.snapshot();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[sc_test.c:12] ERR: value 5");
    EXPECT_EQ(lines[1].size(), 4095u);
    EXPECT_EQ(lines[1].rfind("[sc_test.c:13] ERR: mmm", 0), 0u);
    capture.clear();
    // In the order of the level numbers, starting at 0, so the loop index serves as both the level
    // and the expected name.
    const char* levels[] = {"TST", "ERR", "INF", "DBG"};
    for (int level = 0; level < 4; ++level) PAL_LOG_Print(level, "f.c", 1, "x");
    lines = capture.snapshot();
    ASSERT_EQ(lines.size(), 4u);
    for (int level = 0; level < 4; ++level) EXPECT_EQ(lines[level], std::string("[f.c:1] ") + levels[level] + ": x");
}

TEST(Date, LocalTimeWithAColonInTheOffset) {
    sctest::EnvGuard tz("TZ", "UTC-2"); // two hours east of UTC
    // The C library rereads TZ only when told to, so tzset follows each change of the variable.
    tzset();
    struct Case {
        const char* zone;
        time_t when;
        const char* expected;
    };
    // 2012-03-01 08:05:09 UTC
    const time_t when = 1330589109;
    // The same moment in three zones. POSIX zone texts count west as positive, so UTC+5:30 is
    // behind UTC: 08:05:09 becomes 02:35:09, written with the offset -05:30.
    const Case cases[] = {
        {"UTC-2", when, "2012-03-01T10:05:09+02:00"},
        {"UTC", when, "2012-03-01T08:05:09+00:00"},
        {"UTC+5:30", when, "2012-03-01T02:35:09-05:30"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        char text[128];
        int length = PAL_Date_FormatAsString(c.when, text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.zone;
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
    }
    // Ten bytes cannot hold the 25 characters, and the result is then an empty string and 0, not a
    // shortened date.
    char small[10];
    EXPECT_EQ(PAL_Date_FormatAsString(when, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    SC_String* now = SC_Date_GetNowAsString();
    ASSERT_NE(now, nullptr);
    // The current time cannot be compared with a fixed text, so only its length is checked; it is
    // the same 25 characters as in the table above.
    EXPECT_EQ(std::strlen(SC_String_GetData(now)), 25u);
    SC_String_Release(now);
    unsetenv("TZ");
    tzset();
}

} // namespace
