/*
 * Builds particle systems from plist files and gives two of the kinds a limited life. The plain
 * system records the emission values it was loaded with, so that later changes can be measured
 * against them. The timed one counts seconds in a scheduled tick, and the fog one rewrites three
 * entries of the dictionary before loading, to fit the flow to a span.
 */
#include "MyParticleSystem.h"

#include <cstdio>

using namespace cocos2d;

MyParticleSystem::MyParticleSystem()
    : m_fInitialRate(0), m_fInitialStartSize(0), m_fInitialStartSizeVar(0), m_fInitialSpeed(0), m_fInitialSpeedVar(0) {}
MyParticleSystem::~MyParticleSystem() {}

MyParticleSystem* MyParticleSystem::particleWithFile(const char* file) {
    MyParticleSystem* system = new MyParticleSystem();
    if (!system->initWithFile(file)) {
        // It has not been given to the autorelease pool yet, so it is deleted directly.
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool MyParticleSystem::initWithFile(const char* file) {
    std::string path = CCFileUtils::fullPath(file ? file : "");
    CCPlistDictionary* dict = CCFileUtils::dictionaryWithContentsOfFile(path.c_str());
    m_sMyPlistFile = file ? file : "";
    CCLog("initing my particle system, %s, %d", path.c_str(), dict ? static_cast<int>(dict->count()) : 0);
    if (!dict || !initWithDictionary(dict)) return false;
    CCLog("initing my particle system vars");
    // Read after the dictionary has been applied; before that the getters would not hold the
    // file's values.
    m_fInitialRate = getEmissionRate();
    m_fInitialStartSize = getStartSize();
    m_fInitialStartSizeVar = getStartSizeVar();
    m_fInitialSpeed = getSpeed();
    m_fInitialSpeedVar = getSpeedVar();
    setPositionType(kCCPositionTypeRelative);
    return true;
}

// ---------------------------------------------------------------------------------------------

MyTimedParticleSystem::MyTimedParticleSystem() : m_fDuration(0), m_fElapsed(0) {}

bool MyTimedParticleSystem::initWithFile(const char* file, float duration) {
    if (!MyParticleSystem::initWithFile(file)) return false;
    m_fDuration = duration;
    m_fElapsed = 0;
    return true;
}

void MyTimedParticleSystem::onEnter() {
    // Paired with the unschedule in onExit, so time outside a running scene is not counted.
    schedule(schedule_selector(MyTimedParticleSystem::tickMe), 1.0f / 60.0f);
    MyParticleSystem::onEnter();
}

void MyTimedParticleSystem::onExit() {
    unschedule(schedule_selector(MyTimedParticleSystem::tickMe));
    MyParticleSystem::onExit();
}

void MyTimedParticleSystem::tickMe(ccTime dt) {
    m_fElapsed += dt;
    // Stopping ends emission but lets living particles finish. With a duration of 2 the flow stops
    // at 2 seconds and the node leaves its parent once 20 have passed.
    if (m_fElapsed >= m_fDuration) stopSystem();
    if (10.0f * m_fDuration < m_fElapsed) removeFromParentAndCleanup(false);
}

// ---------------------------------------------------------------------------------------------

FogTimedParticleSystem::FogTimedParticleSystem() {}

FogTimedParticleSystem* FogTimedParticleSystem::particleWithFile(const char* file, float duration, CCPoint start,
                                                                 CCPoint end) {
    FogTimedParticleSystem* system = new FogTimedParticleSystem();
    if (!system->initWithFile(file, duration, start, end)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

// Loads the dictionary itself instead of calling the base version, so the file name and the
// recorded initial values keep their defaults.
bool FogTimedParticleSystem::initWithFile(const char* file, float duration, CCPoint start, CCPoint end) {
    m_tStart = start;
    m_tEnd = end;
    // Half the span less 2 pixels, because a variance reaches to both sides of the centre. A span
    // of 100 gives 48.
    float spread = (end.x - start.x) * 0.5f - 2.0f;
    // Fewer than one particle is refused: a span of 5 gives 0.5 * 1.2 = 0.6 and fails, while 6
    // gives 1.2 and passes.
    if (spread * 1.2f < 1.0f) {
        CCLog("FogTimedParticleSystem: span of %g pixels is too narrow for %s", end.x - start.x, file ? file : "");
        return false;
    }
    CCPlistDictionary* dict = CCFileUtils::dictionaryWithContentsOfFile(CCFileUtils::fullPath(file ? file : "").c_str());
    if (!dict) return false;
    char text[64];
    CCString* zero = new CCString("0.0");
    dict->setObject(zero, "sourcePositionx");
    // The dictionary holds its own reference, so the one from new is given up.
    zero->release();
    std::snprintf(text, sizeof text, "%g", spread);
    CCString* var = new CCString(text);
    dict->setObject(var, "sourcePositionVariancex");
    var->release();
    // The particle count grows with the width, which keeps the density about even.
    std::snprintf(text, sizeof text, "%g", spread * 1.2f);
    CCString* max = new CCString(text);
    dict->setObject(max, "maxParticles");
    max->release();
    if (!initWithDictionary(dict)) return false;
    m_fDuration = duration;
    m_fElapsed = 0;
    // The node stands at the middle of the span, which is why the source position inside it is 0.
    setPosition(CCPoint(start.x + (end.x - start.x) * 0.5f, start.y + 5.0f));
    return true;
}
