/*
 * Loads particle settings from a property list or takes them through setters, steps an emitter on
 * each scheduled update and draws each living particle as a rotated textured quad. The emitter
 * holds both the settings and the particles, while the node adds position, texture and blending.
 * Loading first resets the emitter and then fills in its settings, so the order matters. Updating
 * and drawing must agree on the emitter's origin for the current position type, because drawing
 * subtracts the movement since a particle's birth. Updates run only between entering and leaving
 * the scene.
 */
#include "CCParticleSystemQuad.h"

#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCString.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "ParticleEmitter.h"
#include "QuadDrawing.h"

#include <cmath>
#include <cstdlib>

namespace cocos2d {

namespace {

typedef CCMutableDictionary<std::string, CCObject*> Dict;

// Shared by all systems: each constructor advances it once, so the seed a system gets depends on
// how many were created before it.
uint32_t g_seedState = 1;

uint32_t nextSystemSeed() {
    // A Weyl sequence keeps successive seeds apart.
    g_seedState += 0x9E3779B9u;
    return g_seedState;
}

// Values are read like atof/atoi, limited to a range a float and an int hold.
float readFloat(Dict* d, const char* key) {
    // A missing key or a value that is not a CCString fails the cast and reads as 0, so a particle
    // file may leave entries out.
    CCString* s = dynamic_cast<CCString*>(d->objectForKey(key));
    if (!s) return 0.0f;
    const double v = std::atof(s->getCString());
    // NaN must be caught here, since both comparisons below are false for it and would let it
    // through.
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(v > 1e9 ? 1e9 : (v < -1e9 ? -1e9 : v));
}

int readInt(Dict* d, const char* key) {
    CCString* s = dynamic_cast<CCString*>(d->objectForKey(key));
    if (!s) return 0;
    // strtoll saturates on overflow where atoi is undefined, so the limits below also hold for
    // very long digit strings. Text without leading digits gives 0.
    const long long v = std::strtoll(s->getCString(), nullptr, 10);
    return static_cast<int>(v > 1000000000LL ? 1000000000LL : (v < -1000000000LL ? -1000000000LL : v));
}

std::string readString(Dict* d, const char* key) {
    if (CCString* s = dynamic_cast<CCString*>(d->objectForKey(key))) return s->m_sString;
    return std::string();
}

ccColor4F toColor(const draw_detail::Color4& c) { return ccc4f(c.r, c.g, c.b, c.a); }
draw_detail::Color4 fromColor(const ccColor4F& c) { return draw_detail::Color4{c.r, c.g, c.b, c.a}; }

// Maps 0..1 to 0..255 with rounding, so 0.5 becomes 127.5 and then 128. The negated test sends NaN
// to 0 along with negative values, which keeps the final cast in range.
GLubyte toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<GLubyte>(std::lround(v * 255.0f));
}

}  // namespace

// Affects only systems constructed afterwards, because a system takes its seed in its constructor.
// Setting the same seed and creating systems in the same order repeats their seeds.
void CCParticleSystem::setRandomSeed(unsigned int seed) { g_seedState = seed; }

CCParticleSystem::CCParticleSystem()
    : m_pEmitter(new draw_detail::ParticleEmitter()),
      m_ePositionType(kCCPositionTypeFree),
      m_pTexture(nullptr),
      m_tBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      m_bIsAutoRemoveOnFinish(false) {
    m_pEmitter->random.setSeed(nextSystemSeed());
}

CCParticleSystem::~CCParticleSystem() { CC_SAFE_RELEASE(m_pTexture); }

bool CCParticleSystem::initWithFile(const char* plistFile) {
    if (!plistFile || !*plistFile) {
        CCLog("CCParticleSystem: no particle file given");
        return false;
    }
    const std::string fullPath = CCFileUtils::fullPath(plistFile);
    Dict* dict = CCFileUtils::dictionaryWithContentsOfFile(fullPath.c_str());
    if (!dict) {
        CCLog("CCParticleSystem: cannot read particle file %s", plistFile);
        return false;
    }
    // Must be stored before the dictionary is read, since the texture is searched for in this
    // file's directory.
    m_sPlistFile = fullPath;
    return initWithDictionary(dict);
}

// Puts the emitter back to default settings with no particles, already active, so emission needs
// no separate start. Settings made earlier are lost; the random generator is left as it was.
bool CCParticleSystem::initWithTotalParticles(unsigned int numberOfParticles) {
    if (!CCNode::init()) return false;
    m_pEmitter->config = draw_detail::EmitterConfig();
    m_pEmitter->config.totalParticles = static_cast<int>(numberOfParticles);
    m_pEmitter->particles.clear();
    m_pEmitter->particles.reserve(numberOfParticles);
    m_pEmitter->active = true;
    m_pEmitter->elapsed = 0;
    m_pEmitter->emitCounter = 0;
    m_ePositionType = kCCPositionTypeFree;
    return true;
}

bool CCParticleSystem::initWithDictionary(Dict* d) {
    if (!d) {
        CCLog("CCParticleSystem: initWithDictionary without a dictionary");
        return false;
    }
    int total = readInt(d, "maxParticles");  // atoi keeps the integer part of "117.6"
    if (total < 0) total = 0;
    // The limit bounds the memory that initWithTotalParticles reserves at once; setTotalParticles
    // applies the same one.
    if (total > 100000) {
        CCLog("CCParticleSystem: maxParticles %d limited to 100000", total);
        total = 100000;
    }
    // This call replaces the whole configuration, so every setting below has to be written after
    // it.
    if (!initWithTotalParticles(static_cast<unsigned int>(total))) return false;
    draw_detail::EmitterConfig& c = m_pEmitter->config;

    c.angle = readFloat(d, "angle");
    c.angleVar = readFloat(d, "angleVariance");
    c.duration = readFloat(d, "duration");
    m_tBlendFunc.src = static_cast<GLenum>(readInt(d, "blendFuncSource"));
    m_tBlendFunc.dst = static_cast<GLenum>(readInt(d, "blendFuncDestination"));
    // Absent keys read as 0, which is GL_ZERO. With both absent the usual alpha blending is
    // restored; with only one absent, that factor stays GL_ZERO.
    if (!d->objectForKey("blendFuncSource") && !d->objectForKey("blendFuncDestination")) {
        m_tBlendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }

    c.startColor = {readFloat(d, "startColorRed"), readFloat(d, "startColorGreen"), readFloat(d, "startColorBlue"),
                    readFloat(d, "startColorAlpha")};
    c.startColorVar = {readFloat(d, "startColorVarianceRed"), readFloat(d, "startColorVarianceGreen"),
                       readFloat(d, "startColorVarianceBlue"), readFloat(d, "startColorVarianceAlpha")};
    c.endColor = {readFloat(d, "finishColorRed"), readFloat(d, "finishColorGreen"), readFloat(d, "finishColorBlue"),
                  readFloat(d, "finishColorAlpha")};
    c.endColorVar = {readFloat(d, "finishColorVarianceRed"), readFloat(d, "finishColorVarianceGreen"),
                     readFloat(d, "finishColorVarianceBlue"), readFloat(d, "finishColorVarianceAlpha")};

    c.startSize = readFloat(d, "startParticleSize");
    c.startSizeVar = readFloat(d, "startParticleSizeVariance");
    c.endSize = readFloat(d, "finishParticleSize");
    c.endSizeVar = readFloat(d, "finishParticleSizeVariance");

    setPosition(CCPointMake(readFloat(d, "sourcePositionx"), readFloat(d, "sourcePositiony")));
    c.posVar = {readFloat(d, "sourcePositionVariancex"), readFloat(d, "sourcePositionVariancey")};

    c.startSpin = readFloat(d, "rotationStart");
    c.startSpinVar = readFloat(d, "rotationStartVariance");
    c.endSpin = readFloat(d, "rotationEnd");
    c.endSpinVar = readFloat(d, "rotationEndVariance");

    // Only the value 1 selects radius mode; a missing or different value means gravity. Just the
    // chosen mode's settings are read, and the other mode's keep their defaults from
    // EmitterConfig.
    c.mode = readInt(d, "emitterType") == 1 ? draw_detail::EmitterConfig::Radius : draw_detail::EmitterConfig::Gravity;
    if (c.mode == draw_detail::EmitterConfig::Gravity) {
        c.gravity = {readFloat(d, "gravityx"), readFloat(d, "gravityy")};
        c.speed = readFloat(d, "speed");
        c.speedVar = readFloat(d, "speedVariance");
        c.radialAccel = readFloat(d, "radialAcceleration");
        c.radialAccelVar = readFloat(d, "radialAccelVariance");
        c.tangentialAccel = readFloat(d, "tangentialAcceleration");
        c.tangentialAccelVar = readFloat(d, "tangentialAccelVariance");
    } else {
        // The larger radius is the start and the smaller the end, so particles travel inwards when
        // the file's values follow their names. No variance is read for the end radius.
        c.startRadius = readFloat(d, "maxRadius");
        c.startRadiusVar = readFloat(d, "maxRadiusVariance");
        c.endRadius = readFloat(d, "minRadius");
        c.endRadiusVar = 0;
        c.rotatePerSecond = readFloat(d, "rotatePerSecond");
        c.rotatePerSecondVar = readFloat(d, "rotatePerSecondVariance");
    }

    c.life = readFloat(d, "particleLifespan");
    c.lifeVar = readFloat(d, "particleLifespanVariance");
    // At this rate about as many particles are born during one lifespan as may exist: 200
    // particles living 4 seconds give 50 per second. A lifespan of zero or less gives rate 0
    // instead of a division by zero. The rate is computed only here, so later calls to setLife or
    // setTotalParticles do not adjust it.
    c.emissionRate = c.life > 0 ? static_cast<float>(c.totalParticles) / c.life : 0.0f;

    const std::string textureName = readString(d, "textureFileName");
    if (!textureName.empty()) {
        CCTexture2D* texture = nullptr;
        // A relative name is tried beside the particle file first: "fx/fire.plist" with
        // "spark.png" looks for "fx/spark.png". If that gives no texture, or the name is absolute,
        // the name is passed to the cache as it stands.
        if (textureName[0] != '/' && !m_sPlistFile.empty()) {
            const size_t slash = m_sPlistFile.find_last_of('/');
            if (slash != std::string::npos) {
                const std::string beside = m_sPlistFile.substr(0, slash + 1) + textureName;
                if (CCFileUtils::fileExists(beside.c_str()))
                    texture = CCTextureCache::sharedTextureCache()->addImage(beside.c_str());
            }
        }
        if (!texture) texture = CCTextureCache::sharedTextureCache()->addImage(textureName.c_str());
        if (texture) {
            setTexture(texture);
        } else {
            // A missing texture does not fail the loading. The system still updates and can
            // finish, and setTexture can supply a picture later.
            CCLog("CCParticleSystem: texture %s of %s not found; particles are not drawn", textureName.c_str(),
                  m_sPlistFile.c_str());
        }
    }
    return true;
}

// Scheduling is tied to the scene, so a system that has left it stands still and keeps its
// particles until it enters again.
void CCParticleSystem::onEnter() {
    CCNode::onEnter();
    scheduleUpdateWithPriority(1);
}

void CCParticleSystem::onExit() {
    unscheduleUpdate();
    CCNode::onExit();
}

// Free particles take the emitter's world position as origin, relative ones its position in the
// parent. Grouped ones need no origin, as they move with the node. draw picks its reference point
// by the same rule, so the two must be changed together.
void CCParticleSystem::update(ccTime dt) {
    draw_detail::Vec2 origin;
    if (m_ePositionType == kCCPositionTypeFree) {
        const CCPoint p = convertToWorldSpace(CCPointZero);
        origin = {p.x, p.y};
    } else if (m_ePositionType == kCCPositionTypeRelative) {
        origin = {m_tPosition.x, m_tPosition.y};
    }
    m_pEmitter->update(dt, origin);
    // An emitter that has stopped is kept until its last particle is gone, so the effect fades out
    // instead of vanishing. Removal stays the last step, as nothing here may use the object
    // afterwards.
    if (m_bIsAutoRemoveOnFinish && !m_pEmitter->active && m_pEmitter->particles.empty() && getParent()) {
        // Removing may drop the last reference; the scheduler holds one while calling.
        removeFromParentAndCleanup(true);
    }
}

void CCParticleSystem::stopSystem() { m_pEmitter->stop(); }
void CCParticleSystem::resetSystem() { m_pEmitter->reset(); }
bool CCParticleSystem::getIsActive() const { return m_pEmitter->active; }
// Counts living particles against the limit, so a system with a total of 0 is full from the start.
bool CCParticleSystem::isFull() const {
    return static_cast<int>(m_pEmitter->particles.size()) >= m_pEmitter->config.totalParticles;
}
unsigned int CCParticleSystem::getParticleCount() const {
    return static_cast<unsigned int>(m_pEmitter->particles.size());
}

// Corners are computed in the node's own space and the world transform is applied by the quad
// drawing. Without a texture, particles or a renderer, nothing is drawn.
void CCParticleSystem::draw() {
    if (!m_pTexture || m_pEmitter->particles.empty()) return;
    CCRenderer* renderer = draw_detail::currentRenderer();
    if (!renderer) return;
    CCPoint current;
    if (m_ePositionType == kCCPositionTypeFree) {
        current = convertToWorldSpace(CCPointZero);
    } else if (m_ePositionType == kCCPositionTypeRelative) {
        current = m_tPosition;
    }
    const CCAffineTransform world = nodeToWorldTransform();
    for (const draw_detail::Particle& p : m_pEmitter->particles) {
        CCPoint pos(p.pos.x, p.pos.y);
        // Cancels the emitter's movement since birth, so the particle stays behind in the scene.
        // For an unscaled, unrotated node born at x 100 and now at 130, a particle at 5 becomes 5
        // - 30 = -25, which is still world x 105. Grouped particles skip this and follow the node.
        if (m_ePositionType != kCCPositionTypeGrouped) {
            // Where the particle was born, seen from where the emitter is now.
            pos.x -= current.x - p.startPos.x;
            pos.y -= current.y - p.startPos.y;
        }
        const float half = p.size / 2.0f;
        // Leaves out sizes of zero or less, and the negated form covers NaN too.
        if (!(half > 0)) continue;
        // Rotation is clockwise in degrees, like a node's.
        const float r = -p.rotation * 0.01745329252f;
        // Computed once for all four corners. At a rotation of 90, r is about -1.571, cr is 0 and
        // sr is -1, so the corner (half, half) moves to (half, -half), a clockwise turn with y
        // pointing up.
        const float cr = std::cos(r), sr = std::sin(r);
        // Corners run from bottom left to bottom right, top right and top left. The order has to
        // match what drawTexturedQuad expects for its texture coordinates.
        const float dx[4] = {-half, half, half, -half};
        const float dy[4] = {-half, -half, half, half};
        CCPoint corners[4];
        for (int i = 0; i < 4; ++i) {
            corners[i] = CCPoint(pos.x + dx[i] * cr - dy[i] * sr, pos.y + dx[i] * sr + dy[i] * cr);
        }
        const ccColor4B color{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b), toByte(p.color.a)};
        draw_detail::drawTexturedQuad(renderer, m_pTexture, world, corners, 0, 0, 1, 1, color, m_tBlendFunc);
    }
}

void CCParticleSystem::setTexture(CCTexture2D* texture) {
    if (texture == m_pTexture) return;
    // The system holds its own reference until the texture is replaced or the system destroyed.
    // Null is accepted and makes draw skip the particles.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

// The accessors from here on work directly on the emitter's configuration. Most setters store the
// value unchecked and none recalculates another setting, so the emission rate has to be set
// separately when life or total changes.
float CCParticleSystem::getEmissionRate() const { return m_pEmitter->config.emissionRate; }
void CCParticleSystem::setEmissionRate(float rate) { m_pEmitter->config.emissionRate = rate; }
float CCParticleSystem::getStartSize() const { return m_pEmitter->config.startSize; }
void CCParticleSystem::setStartSize(float size) { m_pEmitter->config.startSize = size; }
float CCParticleSystem::getStartSizeVar() const { return m_pEmitter->config.startSizeVar; }
void CCParticleSystem::setStartSizeVar(float size) { m_pEmitter->config.startSizeVar = size; }
float CCParticleSystem::getEndSize() const { return m_pEmitter->config.endSize; }
void CCParticleSystem::setEndSize(float size) { m_pEmitter->config.endSize = size; }
float CCParticleSystem::getSpeed() const { return m_pEmitter->config.speed; }
void CCParticleSystem::setSpeed(float speed) { m_pEmitter->config.speed = speed; }
float CCParticleSystem::getSpeedVar() const { return m_pEmitter->config.speedVar; }
void CCParticleSystem::setSpeedVar(float speed) { m_pEmitter->config.speedVar = speed; }
float CCParticleSystem::getDuration() const { return m_pEmitter->config.duration; }
void CCParticleSystem::setDuration(float duration) { m_pEmitter->config.duration = duration; }
float CCParticleSystem::getLife() const { return m_pEmitter->config.life; }
void CCParticleSystem::setLife(float life) { m_pEmitter->config.life = life; }
float CCParticleSystem::getLifeVar() const { return m_pEmitter->config.lifeVar; }
void CCParticleSystem::setLifeVar(float life) { m_pEmitter->config.lifeVar = life; }
unsigned int CCParticleSystem::getTotalParticles() const {
    return static_cast<unsigned int>(m_pEmitter->config.totalParticles);
}
void CCParticleSystem::setTotalParticles(unsigned int total) {
    // The limit is applied while the value is still unsigned, so a huge total cannot turn negative
    // in the cast.
    m_pEmitter->config.totalParticles = static_cast<int>(total > 100000 ? 100000 : total);
    // Living particles above the new limit are dropped at once from the end of the list: with 500
    // alive and a new total of 300, the last 200 go.
    while (static_cast<int>(m_pEmitter->particles.size()) > m_pEmitter->config.totalParticles)
        m_pEmitter->particles.pop_back();
}
int CCParticleSystem::getEmitterMode() const { return m_pEmitter->config.mode; }
CCPoint CCParticleSystem::getGravity() const { return CCPoint(m_pEmitter->config.gravity.x, m_pEmitter->config.gravity.y); }
void CCParticleSystem::setGravity(const CCPoint& g) { m_pEmitter->config.gravity = {g.x, g.y}; }
CCPoint CCParticleSystem::getPosVar() const { return CCPoint(m_pEmitter->config.posVar.x, m_pEmitter->config.posVar.y); }
void CCParticleSystem::setPosVar(const CCPoint& v) { m_pEmitter->config.posVar = {v.x, v.y}; }
float CCParticleSystem::getAngle() const { return m_pEmitter->config.angle; }
void CCParticleSystem::setAngle(float angle) { m_pEmitter->config.angle = angle; }
float CCParticleSystem::getAngleVar() const { return m_pEmitter->config.angleVar; }
void CCParticleSystem::setAngleVar(float angle) { m_pEmitter->config.angleVar = angle; }
ccColor4F CCParticleSystem::getStartColor() const { return toColor(m_pEmitter->config.startColor); }
void CCParticleSystem::setStartColor(const ccColor4F& c) { m_pEmitter->config.startColor = fromColor(c); }
ccColor4F CCParticleSystem::getStartColorVar() const { return toColor(m_pEmitter->config.startColorVar); }
void CCParticleSystem::setStartColorVar(const ccColor4F& c) { m_pEmitter->config.startColorVar = fromColor(c); }
ccColor4F CCParticleSystem::getEndColor() const { return toColor(m_pEmitter->config.endColor); }
void CCParticleSystem::setEndColor(const ccColor4F& c) { m_pEmitter->config.endColor = fromColor(c); }
ccColor4F CCParticleSystem::getEndColorVar() const { return toColor(m_pEmitter->config.endColorVar); }
void CCParticleSystem::setEndColorVar(const ccColor4F& c) { m_pEmitter->config.endColorVar = fromColor(c); }

// The returned system is autoreleased, so a caller that keeps it must retain it or add it to a
// parent. An unreadable file gives null, a missing texture does not.
CCParticleSystemQuad* CCParticleSystemQuad::particleWithFile(const char* plistFile) {
    CCParticleSystemQuad* system = new CCParticleSystemQuad();
    if (!system->initWithFile(plistFile)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

// Starts with default settings and a total of 0, so the caller has to raise the total and set a
// texture before particles can show.
CCParticleSystemQuad* CCParticleSystemQuad::node() {
    CCParticleSystemQuad* system = new CCParticleSystemQuad();
    if (!system->initWithTotalParticles(0)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

}  // namespace cocos2d
