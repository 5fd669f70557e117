/*
 * Simulates the particles of an emitter. addParticle draws start values from the config and turns
 * each start and end pair into a change per second, so update only has to add that change times
 * dt. update emits first and then ages, moves or drops the particles, including those born in the
 * same call. Gravity mode integrates a velocity, while the other mode places particles by angle
 * and radius.
 */
#include "ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace cocos2d {
namespace draw_detail {

namespace {

const float kDegToRad = 0.01745329252f;

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

bool ParticleEmitter::addParticle(const Vec2& emitterPos) {
    if (static_cast<int>(particles.size()) >= config.totalParticles) return false;
    Particle p;
    // Each draw advances the generator, so adding, removing or reordering draws changes all later
    // values for the same seed. The braced colour initialisers below keep their draws in written
    // order.
    ParticleRandom& r = random;
    const EmitterConfig& c = config;

    // A life of 2 with a variance of 0.5 gives 1.5 to 2.5 seconds. A negative result becomes 0,
    // and such a particle is dropped when it is next aged.
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * r.minus1To1());
    p.pos.x = c.sourcePosition.x + c.posVar.x * r.minus1To1();
    p.pos.y = c.sourcePosition.y + c.posVar.y * r.minus1To1();

    Color4 start{clamp01(c.startColor.r + c.startColorVar.r * r.minus1To1()),
                 clamp01(c.startColor.g + c.startColorVar.g * r.minus1To1()),
                 clamp01(c.startColor.b + c.startColorVar.b * r.minus1To1()),
                 clamp01(c.startColor.a + c.startColorVar.a * r.minus1To1())};
    Color4 end{clamp01(c.endColor.r + c.endColorVar.r * r.minus1To1()),
               clamp01(c.endColor.g + c.endColorVar.g * r.minus1To1()),
               clamp01(c.endColor.b + c.endColorVar.b * r.minus1To1()),
               clamp01(c.endColor.a + c.endColorVar.a * r.minus1To1())};
    p.color = start;
    // A zero lifetime divides by 1 instead, which keeps the deltas finite.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    // Change per second: red going from 1 to 0 over 2 seconds gives -0.5.
    p.deltaColor = Color4{(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                          (end.a - start.a) / life};

    const float startSize = std::max(0.0f, c.startSize + c.startSizeVar * r.minus1To1());
    p.size = startSize;
    if (c.endSize == -1) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, c.endSize + c.endSizeVar * r.minus1To1());
        p.deltaSize = (endSize - startSize) / life;
    }

    const float startSpin = c.startSpin + c.startSpinVar * r.minus1To1();
    const float endSpin = c.endSpin + c.endSpinVar * r.minus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    p.startPos = emitterPos;

    const float a = (c.angle + c.angleVar * r.minus1To1()) * kDegToRad;
    if (c.mode == EmitterConfig::Gravity) {
        const float s = c.speed + c.speedVar * r.minus1To1();
        p.dir.x = std::cos(a) * s;
        p.dir.y = std::sin(a) * s;
        p.radialAccel = c.radialAccel + c.radialAccelVar * r.minus1To1();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * r.minus1To1();
    } else {
        const float startRadius = c.startRadius + c.startRadiusVar * r.minus1To1();
        const float endRadius = c.endRadius + c.endRadiusVar * r.minus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = a;
        // Holds radians per second in spite of its name, because update adds it to p.angle, which
        // is in radians.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * r.minus1To1()) * kDegToRad;
    }
    particles.push_back(p);
    return true;
}

void ParticleEmitter::update(float dt, const Vec2& emitterPos) {
    if (dt < 0) dt = 0;
    if (active && config.emissionRate > 0) {
        // Seconds between births. With a rate of 10 this is 0.1, so a dt of 0.25 with an empty
        // counter emits two particles and carries 0.05 over.
        const float rate = 1.0f / config.emissionRate;
        // A small tolerance so a rate that divides the frame time exactly is not a frame late.
        emitCounter += dt;
        while (static_cast<int>(particles.size()) < config.totalParticles && emitCounter >= rate * 0.9999f) {
            addParticle(emitterPos);
            emitCounter -= rate;
        }
        // While the emitter is full the backlog is held to one particle's worth, so freed slots
        // are not followed by a burst.
        if (static_cast<int>(particles.size()) >= config.totalParticles && emitCounter > rate) emitCounter = rate;
        elapsed += dt;
        if (config.duration != -1 && config.duration < elapsed) stop();
    }

    size_t i = 0;
    while (i < particles.size()) {
        Particle& p = particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            if (config.mode == EmitterConfig::Gravity) {
                Vec2 radial;
                const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
                // A particle exactly at the origin has no outward direction; radial then stays
                // zero, which avoids a division by zero and leaves gravity as the only pull.
                if (len > 0 && (p.pos.x != 0 || p.pos.y != 0)) {
                    radial.x = p.pos.x / len;
                    radial.y = p.pos.y / len;
                }
                // Must be computed before radial is scaled below, since it needs the unit
                // direction. It is radial turned by a quarter: (1, 0) gives (0, tangentialAccel).
                Vec2 tangential{-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel};
                radial.x *= p.radialAccel;
                radial.y *= p.radialAccel;
                p.dir.x += (radial.x + tangential.x + config.gravity.x) * dt;
                p.dir.y += (radial.y + tangential.y + config.gravity.y) * dt;
                // Uses the velocity just updated: from rest, with gravity y at -100 and dt at 0.1,
                // dir.y becomes -10 and pos.y moves by -1.
                p.pos.x += p.dir.x * dt;
                p.pos.y += p.dir.y * dt;
            } else {
                p.angle += p.degreesPerSecond * dt;
                p.radius += p.deltaRadius * dt;
                // The position is rebuilt from angle and radius at each step, so the source
                // position and its variance do not carry over from birth in this mode.
                p.pos.x = -std::cos(p.angle) * p.radius;
                p.pos.y = -std::sin(p.angle) * p.radius;
            }
            p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
            p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
            p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
            p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
            p.size = std::max(0.0f, p.size + p.deltaSize * dt);
            p.rotation += p.deltaRotation * dt;
            ++i;
        } else {
            // Order of the remaining particles does not matter: swap the last one in.
            if (i != particles.size() - 1) particles[i] = particles.back();
            // i is not advanced here, so the particle swapped into this slot is still processed in
            // this call.
            particles.pop_back();
        }
    }
}

void ParticleEmitter::stop() {
    // Ends emission only; particles already alive live out their time in later updates.
    active = false;
    elapsed = config.duration;
    emitCounter = 0;
}

void ParticleEmitter::reset() {
    active = true;
    elapsed = 0;
    emitCounter = 0;
    // The particles are dropped by the next update and not here. That update emits before it
    // drops, so an emitter that was full emits nothing in it.
    for (Particle& p : particles) p.timeToLive = 0;
}

}  // namespace draw_detail
}  // namespace cocos2d
