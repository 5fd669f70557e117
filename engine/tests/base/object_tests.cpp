// Object model, pool, containers, geometry and log.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_base.h"

using namespace cocos2d;

namespace {

// Counts live instances and records destruction order.
struct Tracked : CCObject {
    // With a null log only the live count is kept. A log that is given must outlive the object,
    // because the destructor writes the id into it.
    explicit Tracked(std::vector<int>* log = nullptr, int id = 0) : log(log), id(id) { ++alive; }
    ~Tracked() override {
        --alive;
        if (log) log->push_back(id);
    }
    std::vector<int>* log;
    int id;
    // Shared by all tests in the process, so each must bring it back to 0; the fixture checks this
    // after every test.
    static int alive;
};
int Tracked::alive = 0;

// Has one method for each selector signature used below, and each stores what it was given so that
// the call can be checked. The node argument is ignored, which lets a test pass null for it.
struct Handler : CCObject {
    void onMenu(CCObject* sender) { menuSender = sender; }
    void onCall() { ++calls; }
    void onTick(ccTime dt) { ticked += dt; }
    void onNode(CCNode* n, void* data) { nodeData = data; }
    CCObject* menuSender = nullptr;
    int calls = 0;
    float ticked = 0;
    void* nodeData = nullptr;
};

// Lives outside the test because the object that writes it is being destroyed at that moment. The
// 99 differs from the expected 0, so a destructor that never ran is noticed.
unsigned int g_peekSeen = 99;

// A static object built before main: must not need the pool manager.
CCString g_staticString("built before main");

// Drains the pool after each test and only then counts: autoreleased objects get their last
// release first, so any Tracked still alive has a reference that nobody gave up. A test that
// pushes a nested pool must pop it itself, as only one pop is done here.
class EngineObjectTest : public ::testing::Test {
protected:
    void TearDown() override {
        CCPoolManager::sharedPoolManager()->pop();
        EXPECT_EQ(Tracked::alive, 0);
    }
};

}  // namespace

TEST_F(EngineObjectTest, StaticObjectBuiltBeforeMain) {
    EXPECT_STREQ(g_staticString.getCString(), "built before main");
    // The count of 1 comes from construction alone; nothing has retained or autoreleased the
    // object.
    EXPECT_EQ(g_staticString.retainCount(), 1u);
}

TEST_F(EngineObjectTest, RetainReleaseAndAutoreleaseLiveUntilDrain) {
    Tracked* t = new Tracked();
    EXPECT_EQ(t->retainCount(), 1u);
    t->retain();
    EXPECT_EQ(t->retainCount(), 2u);
    t->release();
    // Hands the last reference to the pool. The count is not lowered now; the release is only put
    // off until the drain.
    t->autorelease();
    EXPECT_EQ(Tracked::alive, 1);  // lives until the frame's drain
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->pendingCount(), 1u);
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->pendingCount(), 0u);
}

TEST_F(EngineObjectTest, AutoreleasedAndRetainedSurvivesDrain) {
    Tracked* t = new Tracked();
    t->autorelease();
    // The count is now 2, and the drain takes back only the one that was autoreleased, leaving 1
    // for the release at the end.
    t->retain();
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(t->retainCount(), 1u);
    t->release();
}

TEST_F(EngineObjectTest, ObjectsAutoreleasedDuringDrainAreReleasedToo) {
    struct Chain : CCObject {
        // Adds a new object to the pool while that pool is being drained. A drain that walked a
        // fixed list, or cleared the pool at the end without a second look, would lose it.
        ~Chain() override { (new Tracked())->autorelease(); }
    };
    (new Chain())->autorelease();
    // One pop must deal with both the first object and the one its destructor added.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(EngineObjectTest, NestedPoolDrainsOnlyItsObjects) {
    CCPoolManager* pm = CCPoolManager::sharedPoolManager();
    Tracked* outer = new Tracked();
    outer->autorelease();
    // From here autoreleased objects go to the new top pool, so the first pop frees the second
    // object and leaves the outer one waiting.
    pm->push();
    (new Tracked())->autorelease();
    EXPECT_EQ(Tracked::alive, 2);
    pm->pop();
    EXPECT_EQ(Tracked::alive, 1);
    // The first pool is back on top, and the pop below drains it.
    EXPECT_EQ(pm->poolDepth(), 1u);
    pm->pop();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(EngineObjectTest, CopiedObjectIsFreshAndNotPending) {
    struct Value : CCObject {
        int n = 3;
    };
    Value* v = new Value();
    v->retain();
    // The source now has a count of 2 and one pending release, neither of which a copy may take
    // over: a copied pending release would make the pool free an object it was never given.
    v->autorelease();
    Value copy(*v);  // by value, e.g. a game object copied into a member
    EXPECT_EQ(copy.retainCount(), 1u);
    EXPECT_EQ(copy.autoreleaseCount(), 0u);
    EXPECT_EQ(copy.n, 3);
    // Identity is not copied either, while the derived class's own field is.
    EXPECT_NE(copy.m_uID, v->m_uID);
    // Assignment must keep the target's own count too, since its holders have not changed.
    copy = *v;
    EXPECT_EQ(copy.retainCount(), 1u);
    // Drops one of the two references; the pop below makes good the pending one.
    v->release();
    CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(EngineObjectTest, SelectorsCallDerivedMembers) {
    Handler h;
    // The calls go through a base pointer, as the engine would make them. The macros turn pointers
    // to Handler members into pointers to CCObject members, which works because the target really
    // is a Handler.
    CCObject* target = &h;
    SEL_MenuHandler m = menu_selector(Handler::onMenu);
    SEL_CallFunc c = callfunc_selector(Handler::onCall);
    SEL_SCHEDULE s = schedule_selector(Handler::onTick);
    SEL_CallFuncND nd = callfuncND_selector(Handler::onNode);
    (target->*m)(target);
    (target->*c)();
    (target->*s)(0.5f);
    int marker = 0;
    (target->*nd)(nullptr, &marker);
    EXPECT_EQ(h.menuSender, target);
    EXPECT_EQ(h.calls, 1);
    EXPECT_FLOAT_EQ(h.ticked, 0.5f);
    EXPECT_EQ(h.nodeData, &marker);
}

TEST_F(EngineObjectTest, StringConversionsAndLongFormat) {
    // Numbers are read from the front of the text and stop at the first character that does not
    // fit: "12abc" gives 12 and "3.5" gives the integer 3. Text without a leading number gives 0.
    // The boolean is true for a number other than zero and for "true".
    struct Case {
        const char* text;
        int i;
        float f;
        bool b;
    } cases[] = {{"42", 42, 42.f, true}, {"12abc", 12, 12.f, true}, {"abc", 0, 0.f, false},
                 {"", 0, 0.f, false},    {"-7", -7, -7.f, true},    {"3.5", 3, 3.5f, true},
                 {"true", 0, 0.f, true}};
    for (const Case& c : cases) {
        CCString s(c.text);
        EXPECT_EQ(s.toInt(), c.i) << c.text;
        EXPECT_FLOAT_EQ(s.toFloat(), c.f) << c.text;
        EXPECT_EQ(s.boolValue(), c.b) << c.text;
        EXPECT_EQ(s.isEmpty(), c.text[0] == 0);
    }
    // Longer than a typical fixed buffer, to show that formatting does not cut the result: 5000
    // letters, two brackets and one digit make 5003.
    std::string longText(5000, 'x');
    CCString* f = CCString::stringWithFormat("<%s>%d", longText.c_str(), 7);
    EXPECT_EQ(f->length(), 5003u);
    EXPECT_EQ(f->m_sString, "<" + longText + ">7");
    CCString copy(*f);
    copy.append("!");
    // Also shows that the copy has its own text: if the append had reached the source, the source
    // plus "!" would be one character too long.
    EXPECT_EQ(copy.toStdString(), f->m_sString + "!");
    EXPECT_TRUE(CCString("a").isEqual(CCString::stringWithCString("a")));
    EXPECT_FALSE(CCString("a").isEqual(CCString::stringWithCString("b")));
    // A null C string makes an empty string object.
    CCString fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.isEmpty());
}

TEST_F(EngineObjectTest, ArrayRetainsAndReleases) {
    std::vector<int> died;
    CCArray* a = CCArray::arrayWithCapacity(10);
    // The array was handed over autoreleased, so this adds a second claim beside the pool's. It
    // matters at the end, where the release alone must not destroy it.
    a->retain();
    Tracked* t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = new Tracked(&died, i);
        a->addObject(t[i]);
        t[i]->release();  // the array holds the only reference
    }
    EXPECT_EQ(a->count(), 3u);
    EXPECT_EQ(a->indexOfObject(t[1]), 1u);
    EXPECT_TRUE(a->containsObject(t[2]));
    EXPECT_EQ(a->objectAtIndex(0), t[0]);
    EXPECT_EQ(a->objectAtIndex(3), nullptr);  // out of range: null, logged

    CCArray* copy = a->copy();  // shallow: elements shared and retained again
    EXPECT_EQ(t[0]->retainCount(), 2u);
    a->removeObjectAtIndex(0);  // head of the queue
    EXPECT_TRUE(died.empty());  // the copy still holds it
    EXPECT_EQ(a->objectAtIndex(0), t[1]);
    // The caller owns the copy, so this destroys it. Element 0 loses its last reference, while 1
    // and 2 are still held by the first array.
    copy->release();
    EXPECT_EQ(died, std::vector<int>({0}));
    a->removeObject(t[2]);
    EXPECT_EQ(died, std::vector<int>({0, 2}));
    a->addObject(nullptr);  // logged no-op
    EXPECT_EQ(a->count(), 1u);
    a->release();
    EXPECT_EQ(died, std::vector<int>({0, 2}));  // the pool still holds the array
    CCPoolManager::sharedPoolManager()->pop();
    // The pool's release ends the array, which then gives up element 1, the only one left in it.
    EXPECT_EQ(died, std::vector<int>({0, 2, 1}));
}

TEST_F(EngineObjectTest, ArrayElementDestructorSeesUpdatedArray) {
    struct Peek : CCObject {
        explicit Peek(CCArray* a) : a(a) {}
        // Runs in the middle of the removal and reads the array, so the array must already be
        // empty before it releases its elements; otherwise a destructor could reach objects that
        // are half gone.
        ~Peek() override { g_peekSeen = a->count(); }
        // Not retained: the array holds this object, and a reference back would keep both alive
        // for good.
        CCArray* a;
    };
    CCArray* a = new CCArray();
    Peek* p = new Peek(a);
    a->addObject(new Tracked());
    // Gives up the creation reference, so that the array is the only holder.
    a->objectAtIndex(0)->release();
    a->addObject(p);
    p->release();
    a->removeAllObjects();
    EXPECT_EQ(g_peekSeen, 0u);
    a->release();
}

TEST_F(EngineObjectTest, MutableArrayTypedRetaining) {
    std::vector<int> died;
    CCMutableArray<Tracked*>* a = new CCMutableArray<Tracked*>();
    for (int i = 0; i < 3; ++i) {
        Tracked* t = new Tracked(&died, i);
        a->addObject(t);
        t->release();
    }
    int sum = 0;
    // Iteration yields typed pointers without a cast; the ids 0, 1 and 2 add up to 3.
    for (Tracked* t : *a) sum += t->id;
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(a->getObjectAtIndex(2)->id, 2);
    EXPECT_EQ(a->getObjectAtIndex(9), nullptr);
    a->removeObjectAtIndex(1);
    EXPECT_EQ(died, std::vector<int>({1}));
    a->removeAllObjects();
    // Element 1 went first by index, then the rest from front to back.
    EXPECT_EQ(died, std::vector<int>({1, 0, 2}));
    a->release();
}

TEST_F(EngineObjectTest, DictionaryKeepsInsertionOrderAndRetains) {
    std::vector<int> died;
    typedef CCMutableDictionary<std::string, CCObject*> Dict;
    Dict* d = new Dict();
    // Not in alphabetical order, so a container that sorts its keys would fail the order check.
    const char* keys[] = {"World12", "Alpha", "zeta", "Level1"};
    for (int i = 0; i < 4; ++i) {
        Tracked* t = new Tracked(&died, i);
        d->setObject(t, keys[i]);
        t->release();
    }
    EXPECT_EQ(d->allKeys(), std::vector<std::string>({"World12", "Alpha", "zeta", "Level1"}));
    EXPECT_EQ(d->objectForKey("missing"), nullptr);
    EXPECT_EQ(static_cast<Tracked*>(d->objectForKey("zeta"))->id, 2);

    // Replacing releases the old value and keeps the key's place.
    Tracked* r = new Tracked(&died, 9);
    // The value with id 1 dies at once, and id 9 takes its place at position 1.
    d->setObject(r, "Alpha");
    r->release();
    EXPECT_EQ(died, std::vector<int>({1}));
    EXPECT_EQ(d->allKeys()[1], "Alpha");
    EXPECT_EQ(d->objectForKey("Alpha"), r);

    d->removeObjectForKey("World12");
    EXPECT_EQ(died, std::vector<int>({1, 0}));
    EXPECT_EQ(d->allKeys(), std::vector<std::string>({"Alpha", "zeta", "Level1"}));
    EXPECT_EQ(static_cast<Tracked*>(d->objectForKey("Level1"))->id, 3);  // index kept right
    std::vector<std::string> walked;
    for (const auto& e : *d) walked.push_back(e.first);
    EXPECT_EQ(walked, d->allKeys());
    // A null value is refused with false, and the key is not added.
    EXPECT_FALSE(d->setObject(nullptr, "x"));
    EXPECT_EQ(d->count(), 3u);
    d->release();
    // Destruction releases the values in key order: Alpha holds 9, zeta 2 and Level1 3.
    EXPECT_EQ(died, std::vector<int>({1, 0, 9, 2, 3}));
}

TEST_F(EngineObjectTest, SetRetainsUniqueInOrder) {
    CCSet* s = new CCSet();
    Tracked* a = new Tracked();
    Tracked* b = new Tracked();
    s->addObject(a);
    s->addObject(b);
    // Adding a member again changes nothing: the count stays at 2, and a has one reference from
    // its creation and one from the set.
    s->addObject(a);
    EXPECT_EQ(s->count(), 2u);
    EXPECT_EQ(s->anyObject(), a);
    EXPECT_EQ(*s->begin(), a);
    EXPECT_EQ(a->retainCount(), 2u);
    // The copy retains the members itself, so removing one from the first set leaves it in the
    // copy.
    CCSet* c = s->copy();
    s->removeObject(a);
    EXPECT_FALSE(s->containsObject(a));
    EXPECT_TRUE(c->containsObject(a));
    a->release();
    b->release();
    s->release();
    c->release();
}

TEST_F(EngineObjectTest, RectContainsAndIntersects) {
    CCRect r = CCRectMake(0, 0, 10, 10);
    // Edges count as part of a rectangle, so touching is enough. The two misses leave a small gap:
    // one starts at 10.01, past the right edge at 10, and the other ends at -5 + 4.9 = -0.1, short
    // of the left edge at 0.
    struct Case {
        CCRect other;
        bool intersects;
    } cases[] = {
        {CCRectMake(10, 0, 5, 5), true},    // touching right edge
        {CCRectMake(0, 10, 5, 5), true},    // touching top edge
        {CCRectMake(10, 10, 1, 1), true},   // touching corner
        {CCRectMake(10.01f, 0, 5, 5), false},
        {CCRectMake(-5, -5, 4.9f, 20), false},
        {CCRectMake(2, 2, 1, 1), true},     // inside
        {CCRectMake(-1, -1, 20, 20), true}, // around
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCRect::CCRectIntersectsRect(r, c.other), c.intersects) << c.other.origin.x;
        // The answer must not depend on which rectangle comes first.
        EXPECT_EQ(CCRect::CCRectIntersectsRect(c.other, r), c.intersects);
    }
    EXPECT_TRUE(CCRect::CCRectContainsPoint(r, ccp(10, 10)));
    EXPECT_TRUE(CCRect::CCRectContainsPoint(r, ccp(0, 5)));
    EXPECT_FALSE(CCRect::CCRectContainsPoint(r, ccp(10.5f, 5)));
    EXPECT_FALSE(CCRect::CCRectContainsPoint(r, ccp(5, -0.1f)));
    // The right edge is 1 + 3 = 4, and the middle height on the next line is 2 + 4 / 2 = 4.
    EXPECT_FLOAT_EQ(CCRect::CCRectGetMaxX(CCRectMake(1, 2, 3, 4)), 4);
    EXPECT_FLOAT_EQ(CCRectMake(1, 2, 3, 4).getMidY(), 4);
    EXPECT_TRUE(CCRectZero.equals(CCRectMake(0, 0, 0, 0)));
    EXPECT_TRUE(CCSizeZero.equals(CCSizeMake(0, 0)));
}

TEST_F(EngineObjectTest, PointHelpers) {
    CCPoint a = ccp(3, 4), b = ccp(1, -2);
    EXPECT_EQ(ccpAdd(a, b), ccp(4, 2));
    EXPECT_EQ(ccpSub(a, b), ccp(2, 6));
    EXPECT_EQ(ccpMult(a, 2), ccp(6, 8));
    EXPECT_FLOAT_EQ(ccpLength(a), 5);
    EXPECT_FLOAT_EQ(ccpDistance(a, CCPointZero), 5);
    // 3 * 1 + 4 * -2 = -5.
    EXPECT_FLOAT_EQ(ccpDot(a, b), -5);
    // The zero vector has no direction; it comes back as it is instead of being divided by its
    // length of 0.
    EXPECT_EQ(ccpNormalize(CCPointZero), CCPointZero);
    // Compared with a tolerance, because 3/5 and 4/5 have no exact float form.
    EXPECT_TRUE(ccpFuzzyEqual(ccpNormalize(a), ccp(0.6f, 0.8f), 1e-6f));
    EXPECT_EQ(ccpMidpoint(a, b), ccp(2, 1));
}

TEST_F(EngineObjectTest, AffineTransformComposeAndInvert) {
    CCAffineTransform t = CCAffineTransformIdentity;
    // Each helper puts its step before those already in the transform, so the step added last acts
    // first on a point. Here (1, 0) is scaled to (2, 0), turned to (0, 2) and moved to (10, 22).
    t = CCAffineTransformTranslate(t, 10, 20);
    t = CCAffineTransformRotate(t, CC_DEGREES_TO_RADIANS(90));
    t = CCAffineTransformScale(t, 2, 2);
    // Scale first, then rotate 90 degrees counter-clockwise, then translate.
    CCPoint p = CCPointApplyAffineTransform(ccp(1, 0), t);
    EXPECT_TRUE(ccpFuzzyEqual(p, ccp(10, 22), 1e-4f)) << p.x << "," << p.y;
    CCPoint back = CCPointApplyAffineTransform(p, CCAffineTransformInvert(t));
    EXPECT_TRUE(ccpFuzzyEqual(back, ccp(1, 0), 1e-4f));

    CCAffineTransform move = CCAffineTransformMake(1, 0, 0, 1, 5, 0);
    CCAffineTransform twice = CCAffineTransformMake(2, 0, 0, 2, 0, 0);
    // Concat applies its first argument first: (1, 1) moves to (6, 1) and doubles to (12, 2). The
    // other order would give (7, 2).
    CCPoint q = CCPointApplyAffineTransform(ccp(1, 1), CCAffineTransformConcat(move, twice));
    EXPECT_EQ(q, ccp(12, 2));  // move first, then scale
    // All four scale and rotation terms are 0, so there is no inverse; the identity comes back in
    // its place.
    EXPECT_TRUE(CCAffineTransformEqualToTransform(CCAffineTransformInvert(CCAffineTransformMake(0, 0, 0, 0, 1, 1)),
                                                  CCAffineTransformIdentity));
    // The result is the upright box around the turned corners: a quarter turn sends (x, y) to (-y,
    // x), so x runs from -1 to 0 and y from 0 to 2.
    CCRect box = CCRectApplyAffineTransform(CCRectMake(0, 0, 2, 1), CCAffineTransformRotate(CCAffineTransformIdentity,
                                                                                             CC_DEGREES_TO_RADIANS(90)));
    EXPECT_NEAR(box.getMinX(), -1, 1e-5);
    EXPECT_NEAR(box.size.height, 2, 1e-5);
}

TEST_F(EngineObjectTest, LogNeverUsesCallerTextAsFormat) {
    CCLogSetQuiet(true);
    {
        CCLogCapture capture;
        // As a format this would read arguments that were never passed, and %n would even write
        // through one. It must come out letter for letter.
        std::string hostile = "%s%s%n%x name";
        CCLog("%s", hostile.c_str());
        CCLogMessage(hostile);
        CCLog("level width: %i", 2048);
        // Long enough to show that a line is not cut to a small fixed buffer.
        std::string longText(3000, 'y');
        CCLog("%s", longText.c_str());
        std::vector<std::string> lines = capture.lines();
        // Stops the test on a wrong count, because the lines are indexed below.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], hostile);
        EXPECT_EQ(lines[1], hostile);
        EXPECT_EQ(lines[2], "level width: 2048");
        EXPECT_EQ(lines[3], longText);
        EXPECT_TRUE(capture.contains("width"));
    }
    CCLogSetQuiet(false);
}

TEST(EngineLogTest, WritesPrefixedLineToStandardError) {
    testing::internal::CaptureStderr();
    CCLog("~NotificationNode");
    std::string err = testing::internal::GetCapturedStderr();
    // The whole line is compared, with its prefix, the brackets and one line break.
    EXPECT_EQ(err, "cocos2d-x debug info [~NotificationNode]\n");
}
