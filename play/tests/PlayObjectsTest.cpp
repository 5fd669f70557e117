// The objects of a hole one by one: particles, hazards, bubbles, the flag, tiles, the ball's face
// and trail, the golfer's animation, the power-up bag helpers and the long-putt award.
#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HazardNotices.h"
#include "LevelPower.h"
#include "ManSprite.h"
#include "MyParticleSystem.h"
#include "PlayTestSupport.h"

using namespace cocos2d;
using namespace playtest;
namespace ct = cocos2d::testing;

namespace {

class Objects : public PlayTest {
protected:
    // Asks for the instance on each call, so no test keeps a pointer to it across loads.
    GameState* state() { return GameState::instance(); }
    // A running scene with one plain layer to hold test objects.
    CCLayer* runLayer() {
        CCScene* scene = CCScene::node();
        CCLayer* layer = CCLayer::node();
        scene->addChild(layer);
        CCDirector::sharedDirector()->runWithScene(scene);
        // A frame of zero length makes the director bring the scene up, so nodes added to the
        // layer afterwards are live and get their updates.
        ct::stepFrame(0);
        return layer;
    }
};

}  // namespace

TEST_F(Objects, ParticleSystemKeepsItsFileAndInitialValues) {
    MyParticleSystem* trail = MyParticleSystem::particleWithFile("sticky.plist");
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->getMyPlistFile(), "sticky.plist");
    // The initial values are copies taken when the file is read. The ball's trail is later scaled
    // from them, so they must match the system before anything has changed it.
    EXPECT_FLOAT_EQ(trail->getInitialRate(), trail->getEmissionRate());
    EXPECT_NEAR(trail->getInitialRate(), 100.0f, 0.01f);  // 60 particles over 0.6 s
    EXPECT_FLOAT_EQ(trail->getInitialStartSize(), 6);
    EXPECT_FLOAT_EQ(trail->getInitialStartSizeVar(), 2);
    EXPECT_FLOAT_EQ(trail->getInitialSpeed(), 30);
    EXPECT_FLOAT_EQ(trail->getInitialSpeedVar(), 5);
    EXPECT_EQ(trail->getPositionType(), kCCPositionTypeRelative);
    // A missing file gives null and not an empty system; callers have to check before they swap
    // trails.
    EXPECT_EQ(MyParticleSystem::particleWithFile("missing.plist"), nullptr);
}

TEST_F(Objects, TimedParticlesStopAtTheDurationAndLeaveAfterTenTimesIt) {
    CCLayer* layer = runLayer();
    MyTimedParticleSystem* timed = new MyTimedParticleSystem();
    // With a duration of 0.3 s, emission should end at 0.3 s and the node should leave its parent
    // at 3 s.
    ASSERT_TRUE(timed->initWithFile("ice-flow.plist", 0.3f));
    timed->autorelease();
    layer->addChild(timed);
    timed->resetSystem();
    // Stops just short of the duration, where the system must still be active. The last argument
    // is the time limit of the wait.
    ct::runUntil([timed] { return timed->getElapsed() >= 0.28f; }, 1);
    EXPECT_TRUE(timed->getIsActive());
    ct::runUntil([timed] { return !timed->getIsActive(); }, 1);
    EXPECT_GE(timed->getElapsed(), 0.3f - 1e-6f);
    // The end is noticed in a frame update, so it can come up to one frame, 1/60 s, late but not
    // later.
    EXPECT_LT(timed->getElapsed(), 0.3f + 1.0f / 60.0f + 1e-4f);
    // The layer holds the system, and leaving the parent drops that reference. The extra retain
    // keeps it alive for the checks after removal.
    timed->retain();
    ct::runUntil([timed] { return timed->getParent() == nullptr; }, 5);
    EXPECT_EQ(timed->getParent(), nullptr);
    // Ten times 0.3 is 3.0, and as above the upper bound allows one frame more.
    EXPECT_GT(timed->getElapsed(), 3.0f);
    EXPECT_LT(timed->getElapsed(), 3.0f + 1.0f / 60.0f + 1e-3f);
    timed->release();
}

TEST_F(Objects, FogSpreadsAcrossItsSpan) {
    FogTimedParticleSystem* fog =
        FogTimedParticleSystem::particleWithFile("ice-flow.plist", 0.3f, CCPoint(100, 40), CCPoint(300, 40));
    ASSERT_NE(fog, nullptr);
    EXPECT_FLOAT_EQ(fog->getPosVar().x, 98);
    EXPECT_EQ(fog->getTotalParticles(), 117u);
    // The fog is centred on its span, (100 + 300) / 2 = 200, and raised five pixels above the
    // line, 40 + 5 = 45.
    EXPECT_FLOAT_EQ(fog->getPosition().x, 200);
    EXPECT_FLOAT_EQ(fog->getPosition().y, 45);
    EXPECT_FLOAT_EQ(fog->getDuration(), 0.3f);
    EXPECT_EQ(FogTimedParticleSystem::particleWithFile("ice-flow.plist", 0.3f, CCPoint(100, 40), CCPoint(105, 40)),
              nullptr)
        << "a span under 6 pixels gives no particle";
}

TEST_F(Objects, WaterPictureAndScroll) {
    struct WorldRow {
        const char* world;
        const char* picture;
    };
    // The world name must match as a whole. World111 begins with World11 and World40 with World4,
    // yet both use the light picture; a prefix comparison would get these two rows wrong.
    const WorldRow worlds[] = {{"World11", "WaterDark.png"}, {"World4", "WaterDark.png"}, {"World15", "WaterDark.png"},
                               {"World1", "Water.png"},      {"World111", "Water.png"},  {"World40", "Water.png"}};
    for (const WorldRow& r : worlds) EXPECT_STREQ(WaterSprite::pictureForWorld(r.world), r.picture) << r.world;

    ASSERT_TRUE(load(flatLevel("START{100,396}", "WATER{300,400:20/100}\r\n")));
    WaterSprite* water = ct::findNodesOfClass<WaterSprite>(state()->getLayer())[0];
    ASSERT_NE(water->getPicture(), nullptr);
    // The picture is as wide as the area, 100, and 10 pixels taller than its height of 20.
    EXPECT_FLOAT_EQ(water->getPicture()->getTextureRect().size.width, 100);
    EXPECT_FLOAT_EQ(water->getPicture()->getTextureRect().size.height, 30);
    struct ScrollRow {
        float dt;
        float offset;
    };
    // The rows build on each other, so their order matters. The offset grows by 10 a second and
    // the numbers fit a wrap of 22: 20 + 5 = 25 becomes 3, then 3 + 20 = 23 becomes 1. The long
    // step reaches 51, still too far after one wrap, and ends at 0.
    const ScrollRow steps[] = {{1.0f, 10}, {1.0f, 20}, {0.5f, 3}, {2.0f, 1}, {5.0f, 0}};
    for (const ScrollRow& s : steps) {
        water->tickGameNode(s.dt);
        EXPECT_NEAR(water->getScrollOffset(), s.offset, 1e-4f) << s.dt;
    }
    // Scrolling moves the picture inside the node; the node itself stays at the area's top left
    // corner, 512 - 400 + 20 = 132.
    EXPECT_FLOAT_EQ(water->getPosition().x, 300);
    EXPECT_FLOAT_EQ(water->getPosition().y, 132);
}

TEST_F(Objects, SandSurfaceIsOnlyItsTopEdge) {
    ASSERT_TRUE(load(flatLevel("START{100,396}", "SAND{300,300:40/100}\r\n")));
    b2World* world = state()->getWorld();
    // A ball inside the area, below its top edge, touches nothing; one on the edge does.
    auto touchesSand = [world](float y) {
        b2BodyDef def;
        // Box2D makes no contact between two static bodies, so the probe has to be dynamic for the
        // sand to be noticed.
        def.type = b2_dynamicBody;
        def.position.Set(35, y);
        // Without gravity the probe stays at the height under test while the world steps.
        def.gravityScale = 0;
        b2Body* probe = world->CreateBody(&def);
        b2CircleShape c;
        c.m_radius = 0.35f;
        b2FixtureDef fd;
        fd.shape = &c;
        // A sensor reports touching but is not pushed away, so the result depends on position
        // alone.
        fd.isSensor = true;
        probe->CreateFixture(&fd);
        // Contacts are found and updated inside Step; before it the new probe has none.
        world->Step(1.0f / 30, 3, 1);
        bool touching = false;
        for (b2ContactEdge* e = probe->GetContactList(); e; e = e->next) {
            if (e->contact->IsTouching() && gameTypeKind(e->other->GetFixtureList()) == gameObjectSandTrap)
                touching = true;
        }
        // Each call removes its own probe, so the second one meets a world with the same bodies as
        // the first.
        world->DestroyBody(probe);
        return touching;
    };
    // The sand covers x from 30 to 40 m, and the probe sits in the middle at 35. At y = 23 its
    // circle reaches from 22.65 to 23.35, clear of both the bottom and the top of the area, so a
    // solid box would touch it and a single top edge does not.
    EXPECT_FALSE(touchesSand(23.0f));  // the area spans 21.2 to 25.2 m
    EXPECT_TRUE(touchesSand(25.2f));
}

TEST_F(Objects, BubbleLabelsAndFlagFrames) {
    struct Row {
        int value;
        const char* label;
    };
    // Positive values add shots and use the bad label; zero and negative values use the plain one.
    // The number in the name has no sign: -2 gives bonus2.png and 3 gives bonusBad3.png.
    const Row rows[] = {{-2, "bonus2.png"}, {1, "bonusBad1.png"}, {0, "bonus0.png"}, {-3, "bonus3.png"},
                        {3, "bonusBad3.png"}};
    for (const Row& r : rows) EXPECT_EQ(PowerSprite::labelFrameName(r.value), r.label);

    ASSERT_TRUE(load(flatLevel("START{100,396}", "POWER{300,300:3}\r\nPOWER{400,300:-2}\r\n")));
    std::vector<PowerSprite*> bubbles = ct::findNodesOfClass<PowerSprite>(state()->getLayer());
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[0]->getResourceName(), "bonusBadBG.png");
    EXPECT_EQ(bubbles[1]->getResourceName(), "bonusBG.png");
    // The bubble sprite itself is fully transparent; what the player sees comes from its two
    // children, with the label as the second.
    EXPECT_EQ(bubbles[0]->getOpacity(), 0);
    ASSERT_EQ(bubbles[0]->getChildrenCount(), 2u);
    EXPECT_EQ(static_cast<CCSprite*>(bubbles[0]->getChildren()->objectAtIndex(1))->getResourceName(), "bonusBad3.png");

    FlagSprite* flag = state()->getFlagSprite();
    // The flag line's y of 408 gives 512 - 408 = 104, and the picture stands four pixels above
    // that point.
    EXPECT_FLOAT_EQ(flag->getPosition().y, 104 + 4);
    for (int i = 0; i < 16; ++i) flag->tickMyself(0.05f);
    // The frame number runs one ahead of the picture: after 16 ticks Flag16 shows and the counter
    // already says 17. The next tick has to turn that into 1, as there is no Flag17 to show.
    EXPECT_EQ(flag->getFrameNumber(), 17);
    EXPECT_EQ(flag->getResourceName(), "Flag16.png");
    flag->tickMyself(0.05f);
    EXPECT_EQ(flag->getResourceName(), "Flag1.png") << "the animation wraps";
}

TEST_F(Objects, TilesHideOutsideTheWindow) {
    CCLayer* layer = runLayer();
    writePng(resources + "/tile.png", 100, 100, 10, 200, 10);
    DynamicLevelSprite* tile = DynamicLevelSprite::spriteWithFile("tile.png");
    ASSERT_NE(tile, nullptr);
    // With the anchor at the lower left corner, the positions below are that corner of the 100
    // pixel tile.
    tile->setAnchorPoint(CCPoint(0, 0));
    layer->addChild(tile);
    struct Row {
        float x, y;
        bool visible;
    };
    // A tile at x = -105 has already left the screen by 5 pixels and is still shown, while -106 is
    // hidden; the same margin holds at the bottom. On the right the last visible position is 1024.
    // Nothing is hidden at y = 600.
    const Row rows[] = {{10, 10, true}, {-200, 10, false}, {-105, 10, true}, {-106, 10, false},
                        {10, -106, false}, {1024, 10, true}, {1025, 10, false}, {10, 600, true}};
    for (const Row& r : rows) {
        tile->setPosition(CCPoint(r.x, r.y));
        // Visibility is worked out in the tile's frame update, so a frame has to pass after each
        // move.
        ct::stepFrame();
        EXPECT_EQ(tile->getIsVisible(), r.visible) << r.x << "," << r.y;
    }
}

TEST_F(Objects, BallFaceAndFullPowerTrail) {
    play(flatLevel("START{100,396}"));
    BikeSprite* b = ball();
    // The mark for "no shot yet", a place far outside any hole. It goes together with
    // isVeryFirstShotWithBike being true below.
    EXPECT_EQ(b->getLastShotPoint().x, -20000);
    EXPECT_TRUE(b->getDidReset());
    EXPECT_TRUE(state()->isVeryFirstShotWithBike(b));
    MyParticleSystem* ice = MyParticleSystem::particleWithFile("ice.plist");
    ASSERT_NE(ice, nullptr);
    state()->getLayer()->addChild(ice);
    b->setEmitter(ice);
    ice->resetSystem();
    // What arming the ice power-up does; without a power-up in use a resting ball's trail stops.
    b->setPowerInUse(true);
    b->setCurrentLevelPower(6);
    ct::stepFrame();
    EXPECT_EQ(b->faceFrameName(), "BallIce.png");
    EXPECT_EQ(b->getResourceName(), "BallIce.png");
    // The face follows the active trail, so stopping the ice brings back the plain ball although
    // the power-up is still in use.
    ice->stopSystem();
    ct::stepFrame();
    EXPECT_EQ(b->getResourceName(), "Ball.png");
    b->setPowerInUse(false);
    ice->resetSystem();
    ct::stepFrame();
    EXPECT_FALSE(ice->getIsActive()) << "a resting ball with no power-up in use shows no trail";

    MyParticleSystem* full = MyParticleSystem::particleWithFile("fullstrength.plist");
    ASSERT_NE(full, nullptr);
    state()->getLayer()->addChild(full);
    b->setEmitter(full);
    full->resetSystem();
    struct Row {
        float speed;
        float factor;
    };
    // The factors fit speed / 20, held between 0.5 and 1: 5 gives 0.25 and is raised to 0.5, 15
    // gives 0.75, and 30 gives 1.5 and is cut to 1. They apply to the initial values and not to
    // the current ones; otherwise the second row could not climb back to full size after the first
    // halved it.
    const Row rows[] = {{5, 0.5f}, {30, 1.0f}, {15, 0.75f}};
    for (const Row& r : rows) {
        play::b2::setActive(b->getb2body(), true);
        b->getb2body()->SetLinearVelocity(b2Vec2(r.speed, 0));
        b->updateEmitter(0);
        EXPECT_FLOAT_EQ(full->getStartSize(), r.factor * full->getInitialStartSize()) << r.speed;
        EXPECT_FLOAT_EQ(full->getSpeed(), r.factor * full->getInitialSpeed()) << r.speed;
        EXPECT_FLOAT_EQ(full->getEmissionRate(), r.factor * full->getInitialRate()) << r.speed;
    }
    EXPECT_EQ(b->faceFrameName(), "Ball.png");
    // The full-power trail stops at the ball's first contact.
    state()->stopFullPowerWithBike(b);
    EXPECT_FALSE(full->getIsActive());
}

TEST_F(Objects, FullPowerShotGetsTheTrailUnlessOnTheGreen) {
    struct Row {
        float power;
        bool green;
        bool trail;
        const char* sound;
    };
    // The full-power limit lies between 79.0 and 79.5. The third row shows that the green takes
    // precedence: the same power there is a putt, with the putting sound and no full-power trail.
    const Row rows[] = {{79.0f, false, false, "Hit.ogg"}, {79.5f, false, true, "FullPowerFinal.ogg"},
                        {79.5f, true, false, "Put.ogg"}};
    int n = 0;
    for (const Row& r : rows) {
        // The green covers x from 50 to 150 and y from 102 to 132, so the ball at (100, 116) lies
        // on it.
        FixtureLevel level = flatLevel("START{100,396}", r.green ? "GREEN{50,410:30/100}\r\n" : "");
        level.level = "Power" + std::to_string(n++);
        ASSERT_TRUE(load(level));
        // Whether the ball is on a green is worked out in tick. A step of zero time updates it
        // without moving the ball.
        state()->tick(0);
        EXPECT_EQ(ball()->getIsOnGreen(), r.green);
        // Drops the sounds of loading, so the count below covers this shot alone.
        audio->clear();
        // Calls the end of the swing directly; the golfer's animation is tested on its own further
        // down.
        state()->finishedfireWithPower(r.power, state()->getManSprite());
        MyParticleSystem* trail = ball()->getEmitter();
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->getMyPlistFile() == "fullstrength.plist", r.trail) << r.power;
        EXPECT_EQ(played(r.sound), 1) << r.power;
        EXPECT_EQ(ball()->getLastShotWasPutt(), r.green);
        EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    }
}

TEST_F(Objects, GolferStrikesOnceAtTheImpactStep) {
    ASSERT_TRUE(load(flatLevel("START{100,396}")));
    ManSprite* golfer = state()->getManSprite();
    golfer->swingWithPower(40);
    // Each update of 1/30 s is one animation step. Eleven steps must not strike, the twelfth
    // strikes, and the ten after it must not strike again while the swing runs out at Man17.
    for (int step = 1; step <= 11; ++step) golfer->updateEmitter(1.0f / 30);
    EXPECT_EQ(state()->getLevelShotsTaken(), 0);
    golfer->updateEmitter(1.0f / 30);
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    for (int step = 0; step < 10; ++step) golfer->updateEmitter(1.0f / 30);
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    EXPECT_EQ(golfer->getResourceName(), "Man17.png");
    EXPECT_FALSE(golfer->getDoSwing());

    golfer->reset();
    // Set by hand, since no tick runs here to work it out from a green.
    ball()->setIsOnGreen(true);
    golfer->swingPuttWithPower(10);
    // The putt is shorter: it strikes at the fifth step, against the twelfth for a full swing, and
    // ends at Man13.
    for (int step = 1; step <= 4; ++step) golfer->updateEmitter(1.0f / 30);
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    golfer->updateEmitter(1.0f / 30);
    EXPECT_EQ(state()->getLevelShotsTaken(), 2);
    for (int step = 0; step < 5; ++step) golfer->updateEmitter(1.0f / 30);
    EXPECT_EQ(state()->getLevelShotsTaken(), 2);
    EXPECT_EQ(golfer->getResourceName(), "Man13.png");

    golfer->setRotation(-90);
    // Makes the next reset leave the rotation alone. The mark is used up by that reset, so the one
    // after it turns the golfer back to 0.
    golfer->setStick();
    golfer->reset();
    EXPECT_FLOAT_EQ(golfer->getRotation(), -90) << "a stuck golfer keeps its rotation once";
    golfer->reset();
    EXPECT_FLOAT_EQ(golfer->getRotation(), 0);
}

TEST_F(Objects, PowerUpBagHelpers) {
    GameState* s = state();
    EXPECT_EQ(s->getNumOfThisPowerup(1), 0);
    LevelPower* sticky = new LevelPower();
    sticky->initWithPower(powerSticky, 9);
    s->getPowerArray()->addObject(sticky);
    // The array retains what is added to it, so the creator's own reference is given up here and
    // the array alone owns the power-up.
    sticky->release();
    EXPECT_EQ(s->getNumOfThisPowerup(1), 9);
    s->addPowerup(1, 1);
    EXPECT_EQ(s->getNumOfThisPowerup(1), 9) << "held at 9";
    // The amount asked for is 3, but a type that was not in the bag yet starts with a single one.
    s->addPowerup(6, 3);
    EXPECT_EQ(s->getNumOfThisPowerup(6), 1) << "a new type comes in with one";
    EXPECT_EQ(s->getPowerArray()->count(), 2u);
    // Without any array the count is 0 and must not crash.
    s->setPowerArray(nullptr);
    EXPECT_EQ(s->getNumOfThisPowerup(1), 0);
}

TEST_F(Objects, EggSevenUnlocksTheAirBrakesOnce) {
    struct Row {
        int egg;
        bool award;  // the Air Brakes award and power-up
    };
    for (const Row& row : {Row{3, false}, Row{7, true}}) {
        // The award and power-up 7 are put back before each egg, so a row cannot pass on what an
        // earlier row or test left behind.
        CCUserDefault::sharedUserDefault()->setStringForKey("Ach1155832", "");
        DataController::setPowerUnlocked(7, false);
        state()->unlockEgg(row.egg);
        EXPECT_TRUE(DataController::isEggUnlocked(row.egg)) << row.egg;
        EXPECT_EQ(DataController::isAchievementUnlocked("1155832"), row.award) << row.egg;
        EXPECT_EQ(DataController::isPowerUnlocked(7), row.award) << row.egg;
    }
    // Collected already: nothing again.
    CCUserDefault::sharedUserDefault()->setStringForKey("Ach1155832", "");
    // Award and power-up are taken back while egg 7 stays collected. If unlockEgg did not look at
    // that first, a second call would hand out both again.
    DataController::setPowerUnlocked(7, false);
    state()->unlockEgg(7);
    EXPECT_FALSE(DataController::isAchievementUnlocked("1155832"));
    EXPECT_FALSE(DataController::isPowerUnlocked(7));
}

TEST_F(Objects, LongPuttAwardMeasuresThePutt) {
    struct Row {
        b2Vec2 shotPoint;
        bool putt;
        bool award;
    };
    // The flag's body is at (80, 10.4) m.
    const Row rows[] = {{{55, 10.4f}, true, true},
                        {{62, 10.4f}, true, false},
                        {{55, 10.4f}, false, false},
                        // As far from the origin as the flag, but 98 m away from it.
                        {{10.4f, 80}, true, true}};
    // Gives every row its own level name, so each putt is made on a newly loaded hole.
    int n = 0;
    for (const Row& r : rows) {
        CCUserDefault::sharedUserDefault()->setStringForKey("Ach1155992", "");
        FixtureLevel level = flatLevel("START{100,396}");
        level.level = "Putt" + std::to_string(n++);
        ASSERT_TRUE(load(level));
        // Makes sure the award is still open after the load, so that finding it below must come
        // from this putt.
        bool before = DataController::isAchievementUnlocked("1155992");
        ASSERT_FALSE(before);
        // With the flag at (80, 10.4), a putt from x = 55 covers 25 m and earns the award, while
        // one from x = 62 covers 18 m and does not. The last point is sqrt(69.6² + 69.6²), about
        // 98 m, from the flag; comparing distances from the origin would make that 0 and miss it.
        ball()->setLastShotPoint(r.shotPoint);
        ball()->setLastShotWasPutt(r.putt);
        // Reports the ball in the hole directly, so no shot has to be simulated.
        state()->ballHoleCollisionWithBike(ball());
        EXPECT_EQ(DataController::isAchievementUnlocked("1155992") && !before, r.award) << n;
    }
}

TEST_F(Objects, TwoNoticesInQuickSuccessionEachResetTheBall) {
    play(flatLevel("START{100,396}"));
    skipFlight();
    // The place the ball must return to. Its x of 20 is what the loop below looks for.
    ball()->setLastShotPoint(b2Vec2(20, 12));
    ball()->setLastShotRotation(0);
    CCNode* scene = ct::runningScene();
    for (int i = 0; i < 2; ++i) {
        WaterHazardLayer* notice = new OutOfBoundsLayer();
        ASSERT_TRUE(notice->init());
        notice->autorelease();
        scene->addChild(notice);
        // The second notice appears ten frames after the first, while the first is still up.
        frames(10);
    }
    EXPECT_EQ(ct::findNodesOfClass<OutOfBoundsLayer>(scene).size(), 2u);
    int resets = 0;
    b2Vec2 last(0, 0);
    for (int i = 0; i < 120; ++i) {
        frames(1);
        // A reset is recognised by the body being inactive at exactly x = 20. Exact comparison
        // works because the position is set straight from the last shot point and not reached by
        // simulation.
        if (!play::b2::isActive(ballBody()) && ballBody()->GetPosition().x == 20.0f) {
            if (last.x != 20.0f) ++resets;
            // Wake it again so the second reset is seen.
            play::b2::setActive(ballBody(), true);
            // Moves the ball away so that last.x is no longer 20; a second reset to the same place
            // would otherwise look like the first one lasting.
            ballBody()->SetTransform(b2Vec2(30, 12), 0);
        }
        last = ballBody()->GetPosition();
    }
    EXPECT_EQ(resets, 2);
    // Both notices must also have removed themselves from the scene by now.
    EXPECT_TRUE(ct::findNodesOfClass<OutOfBoundsLayer>(scene).empty());
}

TEST_F(Objects, BallSinksIntoTheCupInSixUpdates) {
    ASSERT_TRUE(load(flatLevel("START{100,396}")));
    BikeSprite* b = ball();
    float height = b->getTextureRect().size.height;
    b->playHoleCompleteAnim();
    // The first update leaves the picture whole. Each one after it cuts 10 pixels from the height,
    // stopping at 0, and the sixth hides the ball: 1 + 1 + 3 + 1 updates in this test.
    b->updateEmitter(0);
    EXPECT_FLOAT_EQ(b->getTextureRect().size.height, height);
    b->updateEmitter(0);
    EXPECT_FLOAT_EQ(b->getTextureRect().size.height, std::max(0.0f, height - 10));
    for (int i = 0; i < 3; ++i) b->updateEmitter(0);
    EXPECT_GE(b->getTextureRect().size.height, 0.0f) << "the crop never goes negative";
    EXPECT_TRUE(b->getIsVisible());
    b->updateEmitter(0);
    EXPECT_FALSE(b->getIsVisible());
}

TEST_F(Objects, MissingTrailFileKeepsTheOldTrail) {
    // The file has to go before the shot, since that is when the full-power trail is looked up.
    std::remove((resources + "/fullstrength.plist").c_str());
    ASSERT_TRUE(load(flatLevel("START{100,396}")));
    MyParticleSystem* before = ball()->getEmitter();
    ASSERT_NE(before, nullptr);
    state()->finishedfireWithPower(79.5f, state()->getManSprite());
    // A trail that cannot be read comes back as null, so it must not replace the old emitter. The
    // shot itself still counts.
    EXPECT_EQ(ball()->getEmitter(), before);
    EXPECT_EQ(state()->getLevelShotsTaken(), 1);
    // Later "the trail stops" calls still work on the kept trail.
    state()->stopFullPowerWithBike(ball());
    ball()->stopTrail();
    EXPECT_FALSE(before->getIsActive());
}
