// The particle simulation behind CCParticleSystem, kept apart from the node so the arithmetic can be
// checked on its own. Internal to engine_draw.
#pragma once

#include <cstdint>
#include <vector>

namespace cocos2d {
namespace draw_detail {

// Small deterministic generator (xorshift32); the same seed gives the same particles everywhere.
class ParticleRandom {
public:
    explicit ParticleRandom(uint32_t seed = 1) { setSeed(seed); }
    void setSeed(uint32_t seed) { m_state = seed ? seed : 0x9E3779B9u; }
    uint32_t next() {
        uint32_t x = m_state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        m_state = x;
        return x;
    }
    // Uniform in [-1, 1].
    float minus1To1() { return static_cast<float>(next() >> 8) / 8388607.5f - 1.0f; }

private:
    uint32_t m_state;
};

struct Vec2 {
    float x = 0, y = 0;
};
struct Color4 {
    float r = 0, g = 0, b = 0, a = 0;
};

struct EmitterConfig {
    enum Mode { Gravity = 0, Radius = 1 };
    int mode = Gravity;
    float duration = -1;  // -1: emit for ever
    int totalParticles = 0;
    float emissionRate = 0;  // particles per second
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;  // degrees
    Vec2 sourcePosition;            // emission centre in the system's space
    Vec2 posVar;
    float startSize = 0, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;  // endSize -1: keep the start size
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4 startColor, startColorVar, endColor, endColorVar;
    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    // Radius mode.
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
};

struct Particle {
    Vec2 pos;       // relative to where the emitter was at birth (see startPos)
    Vec2 startPos;  // the emitter's position at birth, in the space the position type chooses
    Color4 color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // Gravity mode.
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // Radius mode.
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
};

class ParticleEmitter {
public:
    EmitterConfig config;
    std::vector<Particle> particles;
    ParticleRandom random;
    bool active = true;
    float elapsed = 0;
    float emitCounter = 0;

    // Adds one particle born with the emitter at emitterPos; false when full.
    bool addParticle(const Vec2& emitterPos);
    // Emits what the rate allows over dt, ends emission when the duration has passed, and moves or
    // retires every live particle. emitterPos is the emitter position recorded on new particles.
    void update(float dt, const Vec2& emitterPos);
    void stop();
    void reset();
};

}  // namespace draw_detail
}  // namespace cocos2d
