// Holes played headless on a real physics world, frames of 1/60 s: rest and thud, the drive,
// hazards, bubbles, eggs, stepping, the camera and determinism.
#include <cstring>

#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HazardNotices.h"
#include "HoleOverlay.h"
#include "ManSprite.h"
#include "MyContactListener.h"
#include "MyParticleSystem.h"
#include "PlayTestSupport.h"

using namespace cocos2d;
using namespace playtest;
namespace ct = cocos2d::testing;

namespace {

// Plays holes built from level text and checks the ball, score, sounds, notices and camera after a
// counted number of frames. A typical run loads a hole with play, ends the opening flight with
// skipFlight, waits in untilStrikable, aims, shoots with twoTapsOnGo, then steps frames and reads
// the result. The ball, the physics world and the stroke count are reached through the single
// GameState instance, so they always belong to the hole loaded last. Level text counts pixels down
// from a height of 512 while the world counts up with 10 pixels per unit, so a start at y 300
// becomes (512 - 300) / 10 = 21.2.
class Play : public PlayTest {
protected:
    // Fetched on every call rather than cached, so that a test which loads a second hole keeps
    // using the current instance.
    GameState* state() { return GameState::instance(); }
    bool resting() {
        b2Body* body = ballBody();
        // Contact is required as well as low speed, because a ball thrown straight up is also
        // nearly still for a moment at the top of its flight.
        return body && body->GetLinearVelocity().Length() < 0.05 && ball()->getIsContacting();
    }
    // Frames until the ball may be struck again (at rest after a shot).
    bool untilStrikable(float seconds = 20) {
        // The hit flag is set by the second tap and cleared at the impact, so testing it first
        // stops the wait from ending during the backswing, when the ball still lies at rest. An
        // inactive body counts as ready too, since a ball put back after water or out of bounds is
        // switched off and need not touch anything. The result is false on a timeout, so callers
        // assert it.
        return ct::runUntil([this] { return !ball()->getHasHit() && state()->bikeCanHit(ball()) &&
                                            (resting() || !play::b2::isActive(ballBody())); },
                            seconds);
    }
    template <class T>
    std::vector<T*> inScene() {
        // The pointers are plain and hold no reference, so use them before stepping frames that
        // may remove the nodes.
        return ct::findNodesOfClass<T>(ct::runningScene());
    }
    // Counts static and inactive bodies too, since Box2D keeps both in this list. A lower count
    // therefore means a body was destroyed, not merely switched off. The total depends on the
    // level, so compare it with an earlier count of the same hole.
    int bodies() {
        int n = 0;
        for (b2Body* b = state()->getWorld()->GetBodyList(); b; b = b->GetNext()) ++n;
        return n;
    }
};

}  // namespace

TEST_F(Play, DroppedBallComesToRestAndTheGolferStandsAtIt) {
    play(flatLevel("START{100,300}"));
    skipFlight();
    ASSERT_TRUE(ct::runUntil([this] { return resting(); }, 10));
    frames(2);
    b2Vec2 p = ballBody()->GetPosition();
    EXPECT_NEAR(p.y, 11.2f + 0.35f, 0.05f);  // on the ground at 112 px
    EXPECT_TRUE(state()->bikeCanHit(ball()));
    ManSprite* golfer = state()->getManSprite();
    EXPECT_FLOAT_EQ(golfer->getThePosition().x, p.x);
    EXPECT_FLOAT_EQ(golfer->getThePosition().y, p.y);
    // The sprite is placed in pixels and the golfer's own position is in world units, hence the
    // factor 10.
    EXPECT_NEAR(golfer->getPosition().x, p.x * 10, 0.01f);
    EXPECT_EQ(played("Ground.ogg"), 1) << "one thud for the landing, none for the small bounces";
    // The aim arrow shows at the resting ball.
    ASSERT_NE(state()->getArrowSprite(), nullptr);
    EXPECT_EQ(state()->getArrowSprite()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(state()->getArrowSprite()->getRotation(), -45);
}

TEST_F(Play, AnotherLandingAfterTheContactEndedThudsAgain) {
    play(flatLevel("START{100,300}"));
    ASSERT_TRUE(ct::runUntil([this] { return resting(); }, 10));
    ASSERT_EQ(played("Ground.ogg"), 1);
    frames(30);
    EXPECT_EQ(played("Ground.ogg"), 1) << "rolling on plays none";
    // Lifts the ball about 9.5 units above its resting height of 11.55, which ends the old contact
    // and gives a fall hard enough to be heard.
    ballBody()->SetTransform(b2Vec2(30, 21), 0);
    ASSERT_TRUE(ct::runUntil([this] { return played("Ground.ogg") == 2; }, 5));
    // Two seconds leave room for the small bounces after the second landing, which must not add a
    // third thud.
    frames(120);
    EXPECT_EQ(played("Ground.ogg"), 2);
}

TEST_F(Play, GentleDropMakesNoThud) {
    // The centre starts at (512 - 392) / 10 = 12.0 and rests at 11.55, a fall of only 0.45 units.
    // The start at y 300 used above falls 9.65 units and does thud.
    play(flatLevel("START{100,392}"));
    skipFlight();
    ASSERT_TRUE(ct::runUntil([this] { return resting(); }, 10));
    EXPECT_EQ(played("Ground.ogg"), 0);
}

namespace {

// One scripted drive on the flat hole; the ball's positions after the strike, frame by frame.
std::vector<b2Vec2> scriptedDrive(Play* test, GameState* state) {
    std::vector<b2Vec2> track;
    // Waits for the game to accept aiming instead of cutting the opening flight short, so both
    // runs of the determinism test pass through the same frames.
    ct::runUntil([state] { return state->getCanAdjust(); }, 6.0f);
    BikeSprite* ball = state->getBikeSprite();
    // Aim: hold the left button for a quarter second (60 degrees per second).
    state->setIsRotatingLeft(true);
    for (int i = 0; i < 15; ++i) ct::stepFrame();
    state->touchUp(CCPoint(0, 0));
    twoTapsOnGo(0.0f);  // arrow at its middle: power 40
    // Recording starts right after the second tap, while the golfer is still swinging, so the
    // first entries hold the ball at its resting place. The 150 frames cover 2.5 s, enough for the
    // strike and a good part of the flight.
    for (int i = 0; i < 150; ++i) {
        ct::stepFrame();
        track.push_back(ball->getb2body()->GetPosition());
    }
    return track;
}

}  // namespace

TEST_F(Play, ScriptedDriveCountsOneStrokeAtTheImpactFrame) {
    play(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    b2Vec2 start = ballBody()->GetPosition();
    state()->setIsRotatingLeft(true);
    frames(15);
    state()->touchUp(CCPoint(0, 0));
    // The aim starts at -45 degrees, and 15 frames are 0.25 s, which at 60 degrees per second turn
    // it 15 degrees further left, to -60.
    EXPECT_NEAR(ball()->getShotAngle(), -60.0f, 0.5f);
    twoTapsOnGo(0.0f);
    EXPECT_TRUE(ball()->getHasHit());
    EXPECT_FALSE(state()->bikeCanHit(ball()));
    // The golfer steps every 1/30 s; the strike comes at the 12th step.
    frames(20);
    // Twelve golfer steps of two frames each put the impact at about frame 24. The checks at
    // frames 20 and 26 bracket it, so a stroke counted already at the tap would fail here.
    EXPECT_EQ(state()->getLevelShotsTaken(), 0);
    EXPECT_EQ(played("Hit.ogg"), 0);
    frames(6);
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    EXPECT_EQ(state()->getStrokesBeforeLastShot(), 0);
    EXPECT_EQ(played("Hit.ogg"), 1);
    EXPECT_FALSE(ball()->getHasHit());
    EXPECT_TRUE(ball()->getDidJustSwing());
    // The shot point is the place the ball was struck from. Penalties send the ball back there, so
    // it has to be stored at the impact, before the ball moves.
    EXPECT_FLOAT_EQ(ball()->getLastShotPoint().x, start.x);
    frames(10);
    EXPECT_FALSE(state()->bikeCanHit(ball())) << "in flight";
    ASSERT_TRUE(untilStrikable());
    EXPECT_GT(ballBody()->GetPosition().x, start.x + 5.0f);
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    EXPECT_FALSE(state()->getIsAlteringView()) << "the shot makes the camera follow the ball again";
    EXPECT_FALSE(ball()->getDidJustSwing()) << "once the ball may be struck, the swing is over";
}

TEST_F(Play, SameShotTwiceGivesBitIdenticalPositions) {
    play(flatLevel("START{100,396}"));
    std::vector<b2Vec2> first = scriptedDrive(this, state());
    // The hole has to be loaded again before its scene is built, so that the second run starts
    // from a fresh world and not from where the first drive ended.
    ASSERT_TRUE(load(flatLevel("START{100,396}")));
    GameScene* scene = GameScene::node();
    CCDirector::sharedDirector()->replaceScene(scene);
    // A frame of zero length lets the director switch to the new scene without a physics step, so
    // the second run does not start one step ahead.
    ct::stepFrame(0);
    std::vector<b2Vec2> second = scriptedDrive(this, state());
    // The sizes must match before the memory comparison below, which reads as many bytes from the
    // second track as the first one holds.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_GT(first.back().x, first.front().x + 1.0f) << "the ball moved";
    // Compares the raw bits, which is stricter than comparing floats: even 0.0 against -0.0 would
    // fail. This works because b2Vec2 is just two floats with no padding between them.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(b2Vec2)), 0);
}

TEST_F(Play, StrikeMagnitudeTable) {
    struct Row {
        float power;
        bool putt;
        float magnitude;
    };
    // The drives at 50 and 80 fit 0.79 * (0.96 * power)^0.625: for 50 that is 0.79 * 48^0.625 =
    // 8.88, and for 80 the base is 76.8. At power 0.01 the same formula gives about 0.04, so the
    // expected 1.4 is a lower limit. Putts have a lower limit of their own, 1.2, which still
    // applies at power 10.
    const Row rows[] = {{0.01f, false, 1.4f}, {0.01f, true, 1.2f}, {50, false, 8.88f}, {50, true, 3.0f},
                        {80, false, 0.79f * std::pow(76.8f, 0.625f)}, {10, true, 1.2f}};
    for (const Row& r : rows) EXPECT_NEAR(GameState::strikeMagnitude(r.power, r.putt), r.magnitude, 0.01f) << r.power;
}

TEST_F(Play, WaterBeforeTheFirstShotPutsTheBallBackAtTheStart) {
    // The water spans x 100 to 200 and the ball starts above it at 150, so it falls in without a
    // shot. The single stroke expected below is therefore the penalty alone.
    play(flatLevel("START{150,300}", "WATER{100,400:20/100}\r\n"));
    ASSERT_TRUE(ct::runUntil([this] { return ball()->getDidHitWater(); }, 6));
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    EXPECT_TRUE(state()->getHasHitWater());
    EXPECT_EQ(played("Water.ogg"), 1);
    EXPECT_EQ(inScene<WaterHazardLayer>().size(), 1u);
    // The notice claims every touch before the game layer.
    CCTouchRegistration reg;
    ASSERT_TRUE(ct::touchRegistrationOf(inScene<WaterHazardLayer>()[0], &reg));
    EXPECT_EQ(reg.priority, 0);
    EXPECT_TRUE(reg.swallows);
    ct::touchBegan(5, 500, 300);
    EXPECT_EQ(state()->getLayer()->getTrackedTouch(), -1) << "the game layer gets no touch while the notice is up";
    ct::touchEnded(5, 500, 300);
    // Back where the hole started, at rest, on the first frame after 0.7 s in the water.
    frames(41);
    EXPECT_TRUE(play::b2::isActive(ballBody())) << "not before 0.7 s";
    frames(2);
    EXPECT_FALSE(play::b2::isActive(ballBody()));
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().x, 15.0f);
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().y, 21.2f);
    // By now 83 frames have passed since the splash, more than the 66 frames that make up 1.1 s.
    frames(40);
    EXPECT_TRUE(inScene<WaterHazardLayer>().empty()) << "the notice lives 1.1 s";
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
}

TEST_F(Play, WaterAfterAShotAddsThePenaltyAndResetsToTheShotPoint) {
    play(flatLevel("START{100,396}", "WATER{180,400:20/300}\r\n"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    ball()->setShotAngle(-20);
    twoTapsOnGo(-30.0f);  // power 20
    ASSERT_TRUE(ct::runUntil([this] { return ball()->getDidHitWater(); }, 5)) << "the drive lands in the water";
    // One stroke for the shot and one for the penalty.
    EXPECT_EQ(state()->getLevelShotsTaken(), 2);
    EXPECT_EQ(inScene<WaterHazardLayer>().size(), 1u);
    // Kept as a copy, so the check after the reset does not depend on what the ball stores by
    // then.
    b2Vec2 shotPoint = ball()->getLastShotPoint();
    ASSERT_TRUE(ct::runUntil([this] { return !ball()->getDidHitWater(); }, 2));
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().x, shotPoint.x);
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().y, shotPoint.y);
    EXPECT_FALSE(play::b2::isActive(ballBody()));
    EXPECT_TRUE(state()->bikeCanHit(ball())) << "the next shot may be played from there";
}

namespace {

// A heads-up display that records the stroke counts the hole shows on it.
class RecordingOverlay : public HoleOverlay {
public:
    // Follows the cocos2d rule for node(): the caller gets an autoreleased object and must retain
    // it to keep it beyond the current frame.
    static RecordingOverlay* node() {
        RecordingOverlay* overlay = new RecordingOverlay();
        overlay->init();
        overlay->autorelease();
        return overlay;
    }
    // Replaces the display's own handling completely, so nothing is drawn for a new count.
    // Repeated values are recorded too, which lets a test see a count that was shown twice.
    void setStroke(int strokes) override { shown.push_back(strokes); }
    std::vector<int> shown;
};

}  // namespace

TEST_F(Play, HeadsUpDisplayAndBackgroundFrameTheHole) {
    // Handed over before the load, the display hidden and enlarged, as the start of a hole does.
    RecordingOverlay* overlay = RecordingOverlay::node();
    overlay->retain();  // the game state only points at it
    overlay->setIsVisible(false);
    overlay->setScale(1.5f);
    CCLayer* background = CCLayer::node();
    state()->setOverlayLayer(overlay);
    state()->setBackgroundLayer(background);
    play(flatLevel("START{100,396}", "WATER{180,400:20/300}\r\n"));
    // The test holds no reference of its own, so the two counted here are exactly those of the
    // game state and the scene.
    EXPECT_EQ(background->retainCount(), 2u) << "held by the game state and the scene";
    CCArray* layers = ct::runningScene()->getChildren();
    ASSERT_EQ(layers->count(), 3u);
    EXPECT_EQ(layers->objectAtIndex(0), background);
    EXPECT_EQ(layers->objectAtIndex(1), state()->getLayer());
    EXPECT_EQ(layers->objectAtIndex(2), overlay);

    EXPECT_FALSE(overlay->getIsVisible()) << "hidden during the opening flight";
    skipFlight();
    EXPECT_TRUE(overlay->getIsVisible());
    // The display was enlarged to 1.5 above and has to shrink back to its normal size within this
    // time.
    ct::runFor(1.1f);
    EXPECT_FLOAT_EQ(overlay->getScale(), 1.0f);

    // The shot and the water penalty each show the new count.
    ASSERT_TRUE(untilStrikable());
    ball()->setShotAngle(-20);
    twoTapsOnGo(-30.0f);
    ASSERT_TRUE(ct::runUntil([this] { return ball()->getDidHitWater(); }, 5));
    // The whole list is compared, so a count shown during the load or the opening flight would
    // fail as well.
    EXPECT_EQ(overlay->shown, (std::vector<int>{1, 2}));

    state()->clearBackgroundLayer();
    EXPECT_EQ(background->retainCount(), 1u) << "only the scene holds it now";
    // The game state keeps only a plain pointer, so it is cleared before the release that may
    // destroy the overlay. In the other order it would point at freed memory.
    state()->setOverlayLayer(nullptr);
    overlay->release();
}

TEST_F(Play, SandStopsTheBallWhereItLands) {
    play(flatLevel("START{110,300}", "SAND{80,400:2/60}\r\n"));
    ASSERT_TRUE(ct::runUntil([this] { return state()->getHasHitSand(); }, 6));
    b2Vec2 sand = ball()->getSandHitPoint();
    // Box2D does not let a body be moved or switched off while the world is stepping, so the test
    // allows one more frame between the contact and its effect.
    frames(1);
    EXPECT_FALSE(play::b2::isActive(ballBody()));
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().x, sand.x);
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().y, sand.y + 0.1f);
    EXPECT_EQ(ballBody()->GetLinearVelocity().Length(), 0.0f);
    EXPECT_EQ(played("Sand.ogg"), 1);
    frames(30);
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().y, sand.y + 0.1f) << "it stays there";
}

TEST_F(Play, OutOfBoundsAddsAStrokeAndResets) {
    FixtureLevel level = flatLevel("START{700,300}");
    // The ground ends at x 600 and the ball starts at 700, so it finds nothing to land on and
    // falls out of the level.
    level.geometryText = geometryOf({{{0, 400}, {600, 400}, {600, 512}, {0, 512}}});
    play(level);
    ASSERT_TRUE(ct::runUntil([this] { return !inScene<OutOfBoundsLayer>().empty(); }, 6));
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    ASSERT_TRUE(ct::runUntil([this] { return inScene<OutOfBoundsLayer>().empty(); }, 2));
    EXPECT_FALSE(play::b2::isActive(ballBody()));
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().x, 70.0f);
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().y, 21.2f);
    frames(60);
    EXPECT_EQ(state()->getLevelShotsTaken(), 1) << "one penalty only";
}

TEST_F(Play, StickyBallSticksToTheWallItHits) {
    FixtureLevel level = flatLevel("START{200,396}");
    // The first outline is the ground, with a cup 10 pixels deep cut around the flag at x 800. The
    // second is a wall whose left face stands at x 400 and which reaches one pixel into the
    // ground, leaving no gap at its foot.
    level.geometryText = geometryOf({{{0, 400}, {790, 400}, {790, 410}, {810, 410}, {810, 400}, {1024, 400},
                                      {1024, 512}, {0, 512}},
                                     {{400, 100}, {480, 100}, {480, 401}, {400, 401}}});
    play(level);
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    ball()->setStickToNextWall(true);  // what the sticky power-up arms
    ball()->setShotAngle(-30);
    twoTapsOnGo(30.0f);  // power 60
    ASSERT_TRUE(ct::runUntil([this] { return played("StickyHitTarget.ogg") == 1; }, 4));
    CCPoint stick = ball()->getStickToNextWallPoint();
    frames(1);
    EXPECT_FALSE(play::b2::isActive(ballBody()));
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().x, stick.x);
    EXPECT_FLOAT_EQ(ballBody()->GetPosition().y, stick.y);
    // The wall's face is at 40.0 units and the ball's radius is 0.35, so its centre stops at about
    // 39.65.
    EXPECT_NEAR(stick.x, 40.0f - 0.35f, 0.1f);
    EXPECT_FALSE(ball()->getStickToNextWall());
    frames(30);
    EXPECT_NEAR(state()->getManSprite()->getRotation(), -90.0f, 1.0f) << "the golfer stands along the wall";
}

TEST_F(Play, StickyRuleNeedsTimeOrDistanceSinceTheShot) {
    play(flatLevel("START{100,396}"));
    struct Row {
        float stickTime;
        b2Vec2 point;
        bool sticks;
    };
    // The shot point is (10, 11.55). One unit away after 0.05 s is too near and too soon, the same
    // place after 0.2 s is late enough, and 4.5 units away is far enough even after 0.05 s.
    const Row rows[] = {{0.05f, {11, 11.55f}, false}, {0.2f, {11, 11.55f}, true}, {0.05f, {14.5f, 11.55f}, true}};
    for (const Row& r : rows) {
        ball()->setLastShotPoint(b2Vec2(10, 11.55f));
        // Sticking disarms the ball, so each row has to arm it again and clear the flag the row
        // before may have set.
        ball()->setStickToNextWall(true);
        ball()->setTickStickToNextWall(false);
        ball()->setStickTime(r.stickTime);
        // Called directly, with no frame in between, so the flags are read before a step can act
        // on them.
        state()->hitWallAtPoint(r.point, 0, ball());
        EXPECT_EQ(ball()->getTickStickToNextWall(), r.sticks) << r.stickTime << " " << r.point.x;
        EXPECT_EQ(ball()->getStickToNextWall(), !r.sticks);
    }
}

TEST_F(Play, BubblesChangeTheStrokesAndVanish) {
    struct Row {
        int value;
        int strokes;
        const char* sound;
    };
    const Row rows[] = {{-1, -1, "Achievement.ogg"}, {2, 2, "Hurt.ogg"}, {0, 0, "Hurt.ogg"}};
    for (const Row& r : rows) {
        FixtureLevel level = flatLevel("START{100,200}", "POWER{100,300:" + std::to_string(r.value) + "}\r\n");
        // Gives each row its own level name. Adding 5 keeps the number positive, so -1 becomes
        // "Bubble4".
        level.level = "Bubble" + std::to_string(r.value + 5);
        ASSERT_TRUE(load(level));
        CCDirector::sharedDirector()->replaceScene(GameScene::node());
        ct::stepFrame(0);
        ASSERT_EQ(inScene<PowerSprite>().size(), 1u);
        // Counted while the bubble still exists, so its removal shows as exactly one body less.
        int before = bodies();
        // Two rows expect "Hurt.ogg" once, so sounds left from the row before would spoil both the
        // wait and the count.
        audio->clear();
        ASSERT_TRUE(ct::runUntil([this] { return !effects().empty(); }, 3)) << r.value;
        EXPECT_EQ(played(r.sound), 1) << r.value;
        EXPECT_EQ(state()->getLevelShotsTaken(), r.strokes) << r.value;
        frames(2);
        EXPECT_TRUE(inScene<PowerSprite>().empty()) << r.value;
        EXPECT_EQ(bodies(), before - 1) << r.value;
        ASSERT_TRUE(ct::runUntil([this] { return resting(); }, 10));
        EXPECT_EQ(state()->getLevelShotsTaken(), r.strokes) << "counted once " << r.value;
    }
}

TEST_F(Play, EggIsCollectedOnce) {
    // The number after the colon is the egg's own, the same 3 that is looked up in the saved data
    // below.
    play(flatLevel("START{100,200}", "SUPER1{100,300:3}\r\n"));
    ASSERT_EQ(inScene<SuperSprite>().size(), 1u);
    int before = bodies();
    EXPECT_FALSE(DataController::isEggUnlocked(3));
    ASSERT_TRUE(ct::runUntil([] { return DataController::isEggUnlocked(3); }, 3));
    frames(2);
    EXPECT_TRUE(inScene<SuperSprite>().empty());
    EXPECT_EQ(bodies(), before - 1);
    EXPECT_EQ(state()->getLevelShotsTaken(), 0);
}

TEST_F(Play, SteppingTable) {
    play(flatLevel("START{100,396}"));
    struct Row {
        float dt;
        unsigned long steps;
    };
    // The order of the rows matters, because time too short for a step is carried over. The first
    // half frame of 1/120 s runs no step, and the second completes 1/60 s and runs one.
    const Row rows[] = {{1.0f / 60.0f, 1}, {1.0f / 30.0f, 2}, {0.0f, 0}, {1.0f / 120.0f, 0}, {1.0f / 120.0f, 1}};
    for (const Row& r : rows) {
        unsigned long before = state()->getStepCount();
        float remainder = state()->getStepRemainder();
        state()->tick(r.dt);
        EXPECT_EQ(state()->getStepCount() - before, r.steps) << r.dt;
        if (r.dt == 0.0f) {
            EXPECT_EQ(state()->getStepRemainder(), remainder) << "a zero frame keeps the remainder";
        }
    }
    // Once the ball is in the hole no step runs and the ball sits on the flag.
    state()->ballHoleCollisionWithBike(ball());
    EXPECT_TRUE(state()->getIsFinished());
    unsigned long before = state()->getStepCount();
    frames(10);
    EXPECT_EQ(state()->getStepCount(), before);
    EXPECT_EQ(ball()->getPosition(), state()->getFlagSprite()->getPosition());
    CCString* score = dynamic_cast<CCString*>(state()->getWorldScores()->objectForKey("Level1"));
    ASSERT_NE(score, nullptr);
    // No shot was played in this hole, so the score stored for the level is zero, kept as text.
    EXPECT_EQ(score->m_sString, "0");
}

TEST_F(Play, OneFingerPanMovesTheViewTwiceTheFingerAndStopsAtTheEdge) {
    FixtureLevel level = flatLevel("START{1000,396}");
    level.dynamicText = "WIDTH{2048}\r\nSTART{1000,396}\r\nFLAG{800,408}\r\n";
    level.tiles = 4;
    level.geometryText = geometryOf({{{0, 400}, {2048, 400}, {2048, 512}, {0, 512}}});
    play(level);
    skipFlight();
    GameLayer* layer = state()->getLayer();
    state()->resetAlternateView();
    frames(1);
    float x0 = layer->getPosition().x;
    // The ball is at 100 units, or 1000 pixels, and the view centres it at 512, so the layer is
    // shifted by -488.
    EXPECT_FLOAT_EQ(x0, -(100.0f * 10 - 512));
    ct::touchBegan(0, 600, 300);
    EXPECT_TRUE(state()->getIsAlteringView());
    // The first move after a touch does not pan. Only the 10 pixels from 595 to 585 count, and
    // doubled they give the 20 expected below.
    ct::touchMoved(0, 595, 300);
    ct::touchMoved(0, 585, 300);
    EXPECT_FLOAT_EQ(layer->getPosition().x, x0 - 20);
    // A second finger is refused while the first is held.
    ct::touchBegan(1, 100, 100);
    EXPECT_EQ(layer->getTrackedTouch(), 0);
    ct::touchMoved(0, 2000, 300);
    EXPECT_FLOAT_EQ(layer->getPosition().x, 0) << "not past the level's left edge";
    ct::touchEnded(0, 2000, 300);
    EXPECT_EQ(layer->getTrackedTouch(), -1);
    ct::touchEnded(1, 100, 100);
    ct::touchBegan(2, 500, 300);
    EXPECT_EQ(layer->getTrackedTouch(), 2);
    ct::touchMoved(2, 490, 300);
    ct::touchMoved(2, -3000, 300);
    // The view is 1024 wide and the level 2048, so the layer's x stays between -1024 and 0.
    EXPECT_FLOAT_EQ(layer->getPosition().x, 1024 - 2048) << "nor past its right edge";
    ct::touchEnded(2, -3000, 300);
    // The camera stays where the player left it.
    frames(30);
    EXPECT_FLOAT_EQ(layer->getPosition().x, 1024 - 2048);
    // A finger held 10 s gives way to the next one; before that the next one is refused.
    ct::touchBegan(3, 500, 300);
    ct::runFor(9.5f);
    ct::touchBegan(4, 500, 300);
    EXPECT_EQ(layer->getTrackedTouch(), 3);
    // Brings the hold to 10.1 s, just past the limit, whereas the touch tried at 9.5 s was still
    // refused.
    ct::runFor(0.6f);
    ct::touchBegan(5, 500, 300);
    EXPECT_EQ(layer->getTrackedTouch(), 5);
    for (int id : {3, 4, 5}) ct::touchEnded(id, 500, 300);
}

TEST_F(Play, OnTheGreenTheAimPointsAtTheHoleSide) {
    play(flatLevel("START{600,396}", "GREEN{500,400:12/250}\r\n"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    EXPECT_TRUE(ball()->getIsOnGreen());
    EXPECT_FLOAT_EQ(ball()->getShotAngle(), 0) << "the flag is to the right";
    state()->setIsRotatingLeft(true);
    // A single frame is enough: on the green the aim flips straight to the other side, where
    // elsewhere one frame would turn it by only one degree.
    frames(1);
    EXPECT_FLOAT_EQ(ball()->getShotAngle(), 180);
    state()->touchUp(CCPoint(0, 0));
    frames(5);
    EXPECT_FLOAT_EQ(ball()->getShotAngle(), 180) << "a putt may point either way";
    // A putt: "Put.ogg" and no full-power trail.
    twoTapsOnGo(60.0f);
    // A putt is struck within 12 frames, while a full drive has not yet been struck after 20.
    frames(12);
    EXPECT_EQ(played("Put.ogg"), 1);
    EXPECT_TRUE(ball()->getLastShotWasPutt());
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
}

TEST_F(Play, OnTheGreenTheAimSnapsTowardsTheFlag) {
    struct Row {
        const char* start;
        const char* green;
        float angle;
    };
    // The flag stands at x 800.
    const Row rows[] = {{"START{600,396}", "GREEN{500,400:12/250}\r\n", 0.0f},
                        {"START{900,396}", "GREEN{850,400:12/150}\r\n", 180.0f}};
    for (const Row& row : rows) {
        play(flatLevel(row.start, row.green));
        skipFlight();
        ASSERT_TRUE(untilStrikable()) << row.start;
        EXPECT_TRUE(ball()->getIsOnGreen()) << row.start;
        EXPECT_FLOAT_EQ(ball()->getShotAngle(), row.angle) << row.start;
    }
}

TEST_F(Play, IceBallFreezesTheWaterInsteadOfAPenalty) {
    play(flatLevel("START{150,300}", "WATER{100,400:20/100}\r\n"));
    // What the ice power-up and the strike leave on the ball.
    ball()->setCurrentLevelPower(6);
    ball()->setIceNextWaterHazard(true);
    ASSERT_TRUE(ct::runUntil([this] { return played("IceHitTarget.ogg") == 1; }, 6));
    EXPECT_EQ(state()->getLevelShotsTaken(), 0);
    EXPECT_TRUE(inScene<WaterHazardLayer>().empty());
    frames(2);
    EXPECT_TRUE(inScene<WaterSprite>().empty());
    std::vector<IceSprite*> ice = inScene<IceSprite>();
    ASSERT_EQ(ice.size(), 1u);
    // A negative order draws the ice beneath its parent's own content and the nodes at the default
    // order of 0.
    EXPECT_EQ(ice[0]->getZOrder(), -1);
    EXPECT_EQ(inScene<FogTimedParticleSystem>().size(), 1u);
    EXPECT_EQ(state()->getNumberOfHazardsFrozen(), 1);
    EXPECT_FALSE(play::b2::isActive(ballBody()));
    // The water's surface is at 512 - 400 + 20 = 132 pixels, and the ball's centre is set 5.5
    // pixels above it, at 13.75 units.
    EXPECT_NEAR(ballBody()->GetPosition().y, (132.0f + 5.5f) / 10.0f, 1e-4f);
}
