// Particle systems made from property lists, stepped by the director.
#include <gtest/gtest.h>

#include "DrawFixtures.h"
#include "cocos2d.h"

using namespace cocos2d;

namespace {

// Checks CCParticleSystemQuad from the property list to the drawn pixels. A test reads
// burst.plist, sometimes edits entries of the dictionary, builds a system from it, puts it in a
// scene and steps the stage frame by frame. It then compares counts, rates and probed pixels with
// values worked out from the list. The fixture supplies the files and a software-rendered stage,
// and a system made with new is released once the scene holds it.
class ParticleTest : public ::testing::Test {
protected:
    // Declared before the stage, so the files exist while the stage is set up and are still there
    // when it is torn down.
    drawtest::ResourceFolder folder;
    drawtest::SoftwareStage stage;
};

}  // namespace

// Follows one system through its life: loaded, emitting for a second, stopped until empty, then
// restarted.
TEST_F(ParticleTest, EmitsTheExpectedCountOverASteppedSecond) {
    CCParticleSystemQuad* system = CCParticleSystemQuad::particleWithFile("burst.plist");
    ASSERT_NE(nullptr, system);
    // maxParticles "50.7" reads as 50; rate = 50 / 2 s; init places the node at sourcePosition.
    EXPECT_EQ(50u, system->getTotalParticles());
    EXPECT_FLOAT_EQ(25.0f, system->getEmissionRate());
    EXPECT_EQ(ccp(300, 200), system->getPosition());
    EXPECT_FLOAT_EQ(8.0f, system->getStartSize());
    EXPECT_FLOAT_EQ(100.0f, system->getSpeed());
    EXPECT_EQ((ccBlendFunc{GL_SRC_ALPHA, GL_ONE}), system->getBlendFunc());
    ASSERT_NE(nullptr, system->getTexture());
    CCScene* scene = CCScene::node();
    scene->addChild(system);
    stage.show(scene);
    // One second at 25 per second gives 25 particles, still within their life of 2 s.
    for (int i = 0; i < 60; ++i) stage.frame(1.0f / 60.0f);
    EXPECT_EQ(25u, system->getParticleCount());
    EXPECT_TRUE(system->getIsActive());
    EXPECT_GT(stage.renderer()->quadsThisFrame(), 20u);
    // Rising from (300, 200): something is drawn above the emitter, nothing far below it.
    bool lit = false;
    // The search runs upwards from the emitter in a band 20 points wide and ends at the first lit
    // point, since the exact place of a particle is not fixed.
    for (float y = 200; y < 320 && !lit; y += 2)
        for (float x = 290; x <= 310 && !lit; x += 2) lit = stage.probe(x, y).r > 40;
    EXPECT_TRUE(lit);

    system->stopSystem();
    EXPECT_FALSE(system->getIsActive());
    // Life is 2 s, or 120 frames; two more make sure the last particle emitted has expired.
    for (int i = 0; i < 60 * 2 + 2; ++i) stage.frame(1.0f / 60.0f);
    EXPECT_EQ(0u, system->getParticleCount());
    system->resetSystem();
    EXPECT_TRUE(system->getIsActive());
    for (int i = 0; i < 30; ++i) stage.frame(1.0f / 60.0f);
    // Half a second at 25 per second is 12.5, so a count of 12 or 13 passes.
    EXPECT_NEAR(12.5, system->getParticleCount(), 1.0);
}

TEST_F(ParticleTest, DictionaryEditsAndTextScalarsAreHonoured) {
    CCMutableDictionary<std::string, CCObject*>* dict = CCFileUtils::dictionaryWithContentsOfFile("burst.plist");
    ASSERT_NE(nullptr, dict);
    // The edits go to a copy, which the caller owns and releases once the system has been
    // initialised from it.
    CCMutableDictionary<std::string, CCObject*>* edited = dict->copy();
    edited->setObject(CCString::stringWithCString("0.0"), "sourcePositionx");
    // Numbers arrive as text and the fraction is cut off, not rounded: 117.6 gives 117.
    edited->setObject(CCString::stringWithCString("117.6"), "maxParticles");
    edited->setObject(CCString::stringWithCString("0.5"), "duration");
    edited->removeObjectForKey("textureFileName");
    CCParticleSystemQuad* system = new CCParticleSystemQuad();
    ASSERT_TRUE(system->initWithDictionary(edited));
    edited->release();
    EXPECT_EQ(117u, system->getTotalParticles());
    EXPECT_FLOAT_EQ(0.0f, system->getPosition().x);
    EXPECT_EQ(nullptr, system->getTexture());
    CCScene* scene = CCScene::node();
    scene->addChild(system);
    system->release();
    stage.show(scene);
    // 40 frames are 0.67 s, past the duration of 0.5 s but short of the life, so emission has
    // ended while particles are still alive.
    for (int i = 0; i < 40; ++i) stage.frame(1.0f / 60.0f);
    EXPECT_FALSE(system->getIsActive());  // a finite duration ends emission by itself
    EXPECT_GT(system->getParticleCount(), 20u);
    EXPECT_EQ(0u, stage.renderer()->quadsThisFrame());  // no texture: nothing drawn, no crash

    CCLogSetQuiet(true);
    EXPECT_EQ(nullptr, CCParticleSystemQuad::particleWithFile("none.plist"));
    CCLogSetQuiet(false);
}

// Shows where live particles go when their emitter jumps. Grouped ones move with the node; free
// ones stay, and so do relative ones here, because the scene above the node does not move.
TEST_F(ParticleTest, RelativeParticlesStayBehindAMovingEmitterGroupedOnesFollow) {
    struct Case {
        tCCPositionType type;
        bool followsEmitter;
    };
    const Case cases[] = {{kCCPositionTypeRelative, false}, {kCCPositionTypeGrouped, true}, {kCCPositionTypeFree, false}};
    for (const Case& c : cases) {
        CCMutableDictionary<std::string, CCObject*>* dict = CCFileUtils::dictionaryWithContentsOfFile("burst.plist");
        ASSERT_NE(nullptr, dict);
        // Speed and gravity are set to zero so that particles rest where they were born, and any
        // shift on screen comes from moving the emitter.
        dict->setObject(CCString::stringWithCString("0"), "speed");
        dict->setObject(CCString::stringWithCString("0"), "speedVariance");
        dict->setObject(CCString::stringWithCString("0"), "gravityy");
        dict->setObject(CCString::stringWithCString("0"), "sourcePositionVariancex");
        dict->setObject(CCString::stringWithCString("0"), "finishColorAlpha");
        dict->setObject(CCString::stringWithCString("1"), "finishColorAlpha");
        // The end size equals the start size of 8, so the particles do not shrink between the
        // probes.
        dict->setObject(CCString::stringWithCString("8"), "finishParticleSize");
        CCParticleSystemQuad* system = new CCParticleSystemQuad();
        ASSERT_TRUE(system->initWithDictionary(dict));
        system->setPositionType(c.type);
        system->setPosition(ccp(200, 300));
        CCScene* scene = CCScene::node();
        scene->addChild(system);
        system->release();
        stage.show(scene);
        for (int i = 0; i < 3; ++i) stage.frame(1.0f / 60.0f);
        // Emission must stop before the move. Otherwise new particles would appear at the new
        // place and light it for all three types.
        system->stopSystem();
        system->setPosition(ccp(600, 300));
        stage.frame(1.0f / 60.0f);
        const bool atOld = stage.probe(200, 300).r > 128;
        const bool atNew = stage.probe(600, 300).r > 128;
        // Both places are probed: a grouped system must also leave the old place dark, not merely
        // light the new one.
        EXPECT_EQ(!c.followsEmitter, atOld) << c.type;
        EXPECT_EQ(c.followsEmitter, atNew) << c.type;
    }
}

// Extreme numbers are limited while the dictionary is read, and the rate follows from the limited
// values: 100000 / 2 s = 50000, and 50 over a life held to 1e9. A negative count becomes 0, and a
// life of nan gives rate 0.
TEST_F(ParticleTest, OutOfRangeNumbersInTheFileAreHeldToALimit) {
    struct Case {
        const char* maxParticles;
        const char* lifespan;
        unsigned int total;
        float emissionRate;
    };
    const Case cases[] = {
        {"99999999999", "2", 100000, 50000.0f},  // a particle count no scene can hold
        {"-4", "2", 0, 0.0f},
        {"50", "1e40", 50, 50.0f / 1e9f},        // a life beyond a float
        {"50", "nan", 50, 0.0f},
    };
    for (const Case& c : cases) {
        CCMutableDictionary<std::string, CCObject*>* dict = CCFileUtils::dictionaryWithContentsOfFile("burst.plist");
        ASSERT_NE(nullptr, dict);
        dict->setObject(CCString::stringWithCString(c.maxParticles), "maxParticles");
        dict->setObject(CCString::stringWithCString(c.lifespan), "particleLifespan");
        dict->setObject(CCString::stringWithCString("0"), "particleLifespanVariance");
        CCParticleSystemQuad* system = new CCParticleSystemQuad();
        CCLogSetQuiet(true);
        ASSERT_TRUE(system->initWithDictionary(dict)) << c.maxParticles << " " << c.lifespan;
        CCLogSetQuiet(false);
        EXPECT_EQ(c.total, system->getTotalParticles()) << c.maxParticles;
        // The tolerance scales with the expected rate. A fixed one would accept anything near zero
        // for 50 / 1e9, and where 0 is expected the match must be exact.
        EXPECT_NEAR(c.emissionRate, system->getEmissionRate(), c.emissionRate * 1e-4f) << c.lifespan;
        CCScene* scene = CCScene::node();
        scene->addChild(system);
        system->release();
        stage.show(scene);
        for (int i = 0; i < 3; ++i) stage.frame(1.0f / 60.0f);
        // A few frames are run so that the limited values are also used for emission, not just
        // stored.
        EXPECT_LE(system->getParticleCount(), c.total);
    }
}
