// Particle systems of a hole: one that remembers its file and initial emission values (the ball's
// trail reads them back), a timed one that stops and removes itself, and a timed one stretched
// across a horizontal span (the freezing flow over water).
#pragma once

#include <string>

#include "cocos2d.h"

class MyParticleSystem : public cocos2d::CCParticleSystemQuad {
public:
    MyParticleSystem();
    ~MyParticleSystem() override;

    // Autoreleased; null when the file cannot make a system.
    static MyParticleSystem* particleWithFile(const char* file);
    virtual bool initWithFile(const char* file);

    virtual std::string getMyPlistFile() { return m_sMyPlistFile; }
    virtual void setMyPlistFile(std::string file) { m_sMyPlistFile = file; }
    virtual float getInitialRate() { return m_fInitialRate; }
    virtual void setInitialRate(float v) { m_fInitialRate = v; }
    virtual float getInitialStartSize() { return m_fInitialStartSize; }
    virtual void setInitialStartSize(float v) { m_fInitialStartSize = v; }
    virtual float getInitialStartSizeVar() { return m_fInitialStartSizeVar; }
    virtual void setInitialStartSizeVar(float v) { m_fInitialStartSizeVar = v; }
    virtual float getInitialSpeed() { return m_fInitialSpeed; }
    virtual void setInitialSpeed(float v) { m_fInitialSpeed = v; }
    virtual float getInitialSpeedVar() { return m_fInitialSpeedVar; }
    virtual void setInitialSpeedVar(float v) { m_fInitialSpeedVar = v; }

protected:
    std::string m_sMyPlistFile;
    float m_fInitialRate;
    float m_fInitialStartSize;
    float m_fInitialStartSizeVar;
    float m_fInitialSpeed;
    float m_fInitialSpeedVar;
};

class MyTimedParticleSystem : public MyParticleSystem {
public:
    MyTimedParticleSystem();
    using MyParticleSystem::initWithFile;
    virtual bool initWithFile(const char* file, float duration);
    void onEnter() override;
    void onExit() override;
    // Stops emitting once the time in the running scene reaches the duration and leaves its parent
    // (without cleanup) once it exceeds ten times the duration.
    void tickMe(cocos2d::ccTime dt);

    float getDuration() const { return m_fDuration; }
    float getElapsed() const { return m_fElapsed; }

protected:
    float m_fDuration;
    float m_fElapsed;
};

class FogTimedParticleSystem : public MyTimedParticleSystem {
public:
    FogTimedParticleSystem();
    // Null when the span is under 6 pixels (it would give no particle) or the file fails.
    static FogTimedParticleSystem* particleWithFile(const char* file, float duration, cocos2d::CCPoint start,
                                                    cocos2d::CCPoint end);
    using MyTimedParticleSystem::initWithFile;
    virtual bool initWithFile(const char* file, float duration, cocos2d::CCPoint start, cocos2d::CCPoint end);

    const cocos2d::CCPoint& getSpanStart() const { return m_tStart; }
    const cocos2d::CCPoint& getSpanEnd() const { return m_tEnd; }

protected:
    cocos2d::CCPoint m_tStart;
    cocos2d::CCPoint m_tEnd;
};
