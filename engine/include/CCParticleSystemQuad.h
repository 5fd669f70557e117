// Particle systems read from particle property lists (the usual key names: maxParticles, duration,
// particleLifespan[Variance], emitterType 0 gravity / 1 radius, angle, speed, gravityx/y, radial and
// tangential acceleration, sourcePosition[Variance]x/y, start/finish size, rotation, colours and
// their variances, blendFuncSource/Destination, textureFileName; radius mode: maxRadius[Variance],
// minRadius, rotatePerSecond[Variance]).
//
//  - Dictionary scalars are read as text with atof/atoi (a missing key reads as 0); maxParticles is
//    read by its integer part ("117.6" -> 117).
//  - init places the node at (sourcePositionx, sourcePositiony); particles are born around the
//    node's origin within sourcePositionVariance.
//  - emission rate = maxParticles / particleLifespan; duration -1 emits for ever, a finite duration
//    ends emission by itself; getIsActive() is false once emission ends (at once after stopSystem).
//  - position types: free (born particles stay in window space), relative (they stay where they were
//    born in the parent's space while the emitter moves), grouped (they move with the emitter).
//  - the texture is looked up beside the plist first, then through the resource path.
//  - randomness comes from a seeded generator: every new system takes the next seed of an engine-wide
//    sequence (setRandomSeed restarts it), so a run is repeatable.
// The system schedules its own per-frame update while running.
#pragma once

#include "CCMutableDictionary.h"
#include "CCNode.h"
#include "ccTypes.h"

#include <memory>
#include <string>

namespace cocos2d {

class CCTexture2D;
namespace draw_detail {
class ParticleEmitter;
}

typedef enum {
    kCCPositionTypeFree = 0,
    kCCPositionTypeRelative = 1,
    kCCPositionTypeGrouped = 2,
} tCCPositionType;

enum {
    kCCParticleModeGravity = 0,
    kCCParticleModeRadius = 1,
    kCCParticleDurationInfinity = -1,
    kCCParticleStartSizeEqualToEndSize = -1,
};

class CCParticleSystem : public CCNode {
public:
    CCParticleSystem();
    virtual ~CCParticleSystem();

    bool initWithFile(const char* plistFile);
    virtual bool initWithDictionary(CCMutableDictionary<std::string, CCObject*>* dictionary);
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);

    void stopSystem();
    void resetSystem();
    bool getIsActive() const;
    bool isFull() const;
    unsigned int getParticleCount() const;

    // Emits what the rate allows and moves the particles (scheduled every frame while running).
    void update(ccTime dt) override;
    void onEnter() override;
    void onExit() override;
    void draw() override;

    tCCPositionType getPositionType() const { return m_ePositionType; }
    void setPositionType(tCCPositionType type) { m_ePositionType = type; }

    float getEmissionRate() const;
    void setEmissionRate(float rate);
    float getStartSize() const;
    void setStartSize(float size);
    float getStartSizeVar() const;
    void setStartSizeVar(float size);
    float getEndSize() const;
    void setEndSize(float size);
    float getSpeed() const;
    void setSpeed(float speed);
    float getSpeedVar() const;
    void setSpeedVar(float speed);
    float getDuration() const;
    void setDuration(float duration);
    float getLife() const;
    void setLife(float life);
    float getLifeVar() const;
    void setLifeVar(float life);
    unsigned int getTotalParticles() const;
    void setTotalParticles(unsigned int total);
    int getEmitterMode() const;
    CCPoint getGravity() const;
    void setGravity(const CCPoint& gravity);
    CCPoint getPosVar() const;
    void setPosVar(const CCPoint& var);
    float getAngle() const;
    void setAngle(float angle);
    float getAngleVar() const;
    void setAngleVar(float angle);
    ccColor4F getStartColor() const;
    void setStartColor(const ccColor4F& color);
    ccColor4F getStartColorVar() const;
    void setStartColorVar(const ccColor4F& color);
    ccColor4F getEndColor() const;
    void setEndColor(const ccColor4F& color);
    ccColor4F getEndColorVar() const;
    void setEndColorVar(const ccColor4F& color);

    CCTexture2D* getTexture() { return m_pTexture; }
    void setTexture(CCTexture2D* texture);
    ccBlendFunc getBlendFunc() const { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blend) { m_tBlendFunc = blend; }

    // Removes itself from its parent once emission has ended and no particle is left.
    bool getIsAutoRemoveOnFinish() const { return m_bIsAutoRemoveOnFinish; }
    void setIsAutoRemoveOnFinish(bool value) { m_bIsAutoRemoveOnFinish = value; }

    const std::string& getPlistFile() const { return m_sPlistFile; }

    // Restarts the engine-wide seed sequence (tests; the reset hook sets it back to 1).
    static void setRandomSeed(unsigned int seed);

protected:
    std::unique_ptr<draw_detail::ParticleEmitter> m_pEmitter;
    tCCPositionType m_ePositionType;
    CCTexture2D* m_pTexture;  // retained
    ccBlendFunc m_tBlendFunc;
    bool m_bIsAutoRemoveOnFinish;
    std::string m_sPlistFile;
};

// The quad-drawing system the game uses (one textured quad per particle).
class CCParticleSystemQuad : public CCParticleSystem {
public:
    static CCParticleSystemQuad* particleWithFile(const char* plistFile);
    static CCParticleSystemQuad* node();
};

}  // namespace cocos2d
