// The Box2D adapter: terrain loops, stepping, and a ball on the ground.
#include "B2Compat.h"
#include "FixedStepper.h"
#include "ViewClamp.h"

#include <gtest/gtest.h>

#include <memory>

using namespace play;

// Each outline must come back with the expected number of points and, unless it is empty,
// counter-clockwise. Fewer than three distinct points gives an empty loop, not an error.
TEST(TerrainLoop, PreparationTable) {
    struct Row {
        std::vector<b2Vec2> in;
        size_t count;
    };
    const Row rows[] = {
        {{{0, 0}, {10, 0}, {10, 5}, {0, 0}}, 3},                   // closing point dropped
        {{{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}, 4},           // clockwise: reversed
        {{{0, 0}, {0.001f, 0}, {10, 0}, {10, 5}}, 3},              // welded neighbours
        {{{0, 0}, {10, 0}, {0, 0}}, 0},                            // too few
        {{{0, 0}, {10, 0}, {10, 5}, {0.002f, 0.002f}}, 3},         // wrap-around weld
        {{}, 0},
    };
    for (const Row& row : rows) {
        std::vector<b2Vec2> out = b2::prepareTerrainLoop(row.in);
        EXPECT_EQ(out.size(), row.count);
        // The empty rows have no area to test. For the others a positive signed area means
        // counter-clockwise, which the reversed second row relies on.
        if (!out.empty()) {
            EXPECT_GT(b2::signedArea2(out), 0.0f);
        }
    }
}

namespace {

// A ball resting on a slab whose outline is given clockwise (as the y-down level files often are).
float dropBallOnSlab(bool clockwise) {
    // The world owns both bodies and their fixtures, so the raw pointers below are valid only
    // while it lives.
    std::unique_ptr<b2World> world(b2::newWorld());
    b2BodyDef groundDef;
    b2Body* ground = world->CreateBody(&groundDef);
    std::vector<b2Vec2> pts = {{0, 0}, {100, 0}, {100, 10}, {0, 10}, {0, 0}};
    // The first and last points are equal, so the reversed list is still closed and only its
    // winding changes.
    if (clockwise) std::reverse(pts.begin(), pts.end());
    b2FixtureDef fd;
    fd.friction = 0.25f;
    fd.restitution = 0.3f;
    EXPECT_NE(b2::createTerrainLoop(ground, b2::prepareTerrainLoop(pts), fd), nullptr);

    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position.Set(50, 15);
    ballDef.bullet = true;
    // A body that may not sleep is simulated through every step of the loop below.
    ballDef.allowSleep = false;
    b2Body* ball = world->CreateBody(&ballDef);
    b2CircleShape circle;
    circle.m_radius = 0.35f;
    b2FixtureDef bf;
    // CreateFixture clones the shape, so pointing at this local circle is enough.
    bf.shape = &circle;
    bf.density = 1;
    bf.friction = 0.7f;
    bf.restitution = 0.3f;
    ball->CreateFixture(&bf);
    // The ball must fall from 15 and finish bouncing before its height says anything about where
    // it rests.
    for (int i = 0; i < 300; ++i) b2::step(world.get());
    return ball->GetPosition().y;
}

}  // namespace

// The slab's top is at 10 and the ball's radius is 0.35, so its centre rests near 10.35. A ball
// that fell through would end far lower.
TEST(TerrainLoop, BallRestsOnTopWhateverTheWinding) {
    EXPECT_NEAR(dropBallOnSlab(false), 10.35f, 0.05f);
    EXPECT_NEAR(dropBallOnSlab(true), 10.35f, 0.05f);
}

TEST(FixedStepper, StepTable) {
    struct Row {
        std::vector<float> frames;
        int steps;
    };
    const Row rows[] = {
        {{1.0f / 60.0f}, 1},
        {{1.0f / 30.0f}, 2},
        {{0.0f}, 0},
        {{1.0f / 120.0f, 1.0f / 120.0f}, 1},
        {{1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f}, 3},
        {{0.1f}, 6},
    };
    for (const Row& row : rows) {
        // A fresh stepper for each row keeps one row's leftover time out of the next.
        FixedStepper stepper;
        int calls = 0;
        int counted = 0;
        // The returned count and the callback's own count are kept apart, so a step reported but
        // not run, or the reverse, fails.
        for (float dt : row.frames) counted += stepper.advance(dt, [&] { ++calls; });
        EXPECT_EQ(calls, row.steps);
        EXPECT_EQ(counted, row.steps);
        EXPECT_LT(stepper.remainder(), kFixedStep);
        EXPECT_GE(stepper.remainder(), 0.0f);
    }
}

// Half a step is banked, an empty frame must leave it exactly as it was, and the second half then
// completes one step: 1/120 + 1/120 = 1/60.
TEST(FixedStepper, ZeroFrameKeepsTheRemainder) {
    FixedStepper stepper;
    int calls = 0;
    stepper.advance(1.0f / 120.0f, [&] { ++calls; });
    float kept = stepper.remainder();
    EXPECT_GT(kept, 0.0f);
    EXPECT_EQ(stepper.advance(0.0f, [&] { ++calls; }), 0);
    EXPECT_EQ(stepper.remainder(), kept);
    EXPECT_EQ(stepper.advance(1.0f / 120.0f, [&] { ++calls; }), 1);
    EXPECT_EQ(calls, 1);
}

TEST(ViewClamp, ClampTable) {
    ViewBounds wide;  // a level 2048 wide, one row, window 1024 x 600, scale 1
    wide.levelWidth = 2048;
    wide.levelHeight = 512;
    ViewBounds narrow = wide;  // narrower than the window: the x bounds cross
    narrow.levelWidth = 800;
    ViewBounds capped = wide;
    capped.capped = true;
    ViewBounds small = wide;  // window not wider than 1000 keeps the extra pixel
    small.windowWidth = 960;
    small.windowHeight = 640;
    small.layerWidth = 960;
    small.layerHeight = 640;
    ViewBounds deep = wide;
    deep.levelHeight = 1024;
    deep.tileTopOffset = 100;
    struct Row {
        const char* what;
        ViewBounds b;
        LevelVec in;
        LevelVec out;
    };
    // The right limit is 1024 - 2048 = -1024 and the cap is 600 - 512 = 88. For the narrow level
    // the limits cross at 0 and 1024 - 800 = 224: a positive x goes to 0, while -10 goes to 224.
    // Positions inside the limits are rounded to whole pixels, so -20.6 becomes -21.
    const Row rows[] = {
        {"left of the level", wide, {50, -10}, {0, -10}},
        {"inside", wide, {-500.4f, -20.6f}, {-500, -21}},
        {"right of the level", wide, {-5000, -10}, {-1024, -10}},
        {"below the lowest row", wide, {-10, 40}, {-10, 0}},
        {"above the top, no cap", wide, {-10, -400}, {-10, -400}},
        {"above the top, cap", capped, {-10, -400}, {-10, 88}},
        {"narrow, proposed right", narrow, {10, 0}, {0, 0}},
        {"narrow, proposed left", narrow, {-10, 0}, {224, 0}},
        {"small window margins", small, {0.5f, 0.5f}, {-1, -1}},
        {"deep level with tile offset", deep, {0, 900}, {0, 412}},
    };
    for (const Row& r : rows) {
        LevelVec got = clampViewPosition(r.in, r.b);
        EXPECT_FLOAT_EQ(got.x, r.out.x) << r.what;
        EXPECT_FLOAT_EQ(got.y, r.out.y) << r.what;
    }
}
