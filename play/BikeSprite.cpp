#include "BikeSprite.h"

#include <algorithm>

#include "CourseObjects.h"
#include "GameState.h"
#include "MyParticleSystem.h"

using namespace cocos2d;
using play::kPixelsPerMeter;

BikeSprite::BikeSprite()
    : m_bCopyLastCoordinate(false), m_bPlayHoleComplete(false), m_nHoleFrameSeq(0), m_bDontUpdate(false),
      m_bDummyRenderer(false), m_bHasHit(false), m_bDidHitSand(false), m_bDidHitWater(false), m_fActionStart(0),
      m_bActionFlag(false), m_bStickToNextWall(false), m_fStickTime(0), m_bTickStickToNextWall(false),
      m_tSandHitPoint(0, 0), m_tLastShotPoint(-20000, -20000), m_fLastShotRotation(0), m_bIceNextWaterHazard(false),
      m_fShotAngle(0), m_fLastShotAngle(0), m_sBallColorFrameName("Ball.png"), m_nMultiplayerColor(0),
      m_nCurrentLevelPower(-1), m_bPowerInUse(false), m_bDoSuperFire(false), m_bDidReset(true), m_bShowBrakes(false),
      m_nNitroPowerCount(0), m_bShowNitro(false), m_bIsOnGreen(false), m_bDidHitHole(false), m_bIsContacting(false),
      m_bDidJustSwing(false), m_bLastShotWasPutt(false), m_bSwitchToIceOnNextTick(false), m_pManSprite(nullptr),
      m_nCurrentMultiplayerParticleType(1), m_pToMoveToIce(nullptr), m_pEmitter(nullptr) {}

BikeSprite::~BikeSprite() {
    CCLog("~BikeSprite");
    CC_SAFE_RELEASE(m_pToMoveToIce);
    CC_SAFE_RELEASE(m_pEmitter);
}

void BikeSprite::setToMoveToIce(WaterSprite* water) {
    CC_SAFE_RETAIN(water);
    CC_SAFE_RELEASE(m_pToMoveToIce);
    m_pToMoveToIce = water;
}

void BikeSprite::setEmitter(MyParticleSystem* emitter) {
    CC_SAFE_RETAIN(emitter);
    CC_SAFE_RELEASE(m_pEmitter);
    m_pEmitter = emitter;
}

bool BikeSprite::initWithPoint(CCPoint point, bool dummy) {
    if (!GameSprite::initWithSpriteFrameName("Ball.png")) return false;
    setType(gameObjectBall, this);
    m_tForce = CCPoint(0, 0);
    m_bDummyRenderer = dummy;
    m_tStartPoint = point;
    m_tLastShotPoint.Set(-20000, -20000);
    m_bDidReset = true;
    m_nCurrentLevelPower = -1;

    b2World* world = GameState::instance()->getWorld();
    if (world) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(point.x / kPixelsPerMeter, point.y / kPixelsPerMeter);
        def.angle = 0;
        def.linearDamping = 0;
        def.angularDamping = 1.6f;
        def.allowSleep = false;
        def.awake = true;
        def.enabled = true;
        def.fixedRotation = false;
        def.bullet = true;
        def.gravityScale = 1;
        play::b2::setUserData(def, getBodyInfo());
        m_pBody = world->CreateBody(&def);

        b2CircleShape circle;
        circle.m_radius = 0.35f;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.friction = 0.7f;
        fd.restitution = 0.3f;
        fd.density = 1;
        fd.isSensor = false;
        fd.filter.categoryBits = 0xFFFF;
        fd.filter.maskBits = 0xFFFF;
        fd.filter.groupIndex = -5;
        play::b2::setUserData(fd, getBodyInfo());
        m_pBody->CreateFixture(&fd);
    }
    unschedule(schedule_selector(GameSprite::tickSprite));
    return true;
}

void BikeSprite::onEnter() {
    scheduleUpdateWithPriority(1);
    GameSprite::onEnter();
}

void BikeSprite::onExit() {
    unscheduleUpdate();
    GameSprite::onExit();
}

void BikeSprite::update(ccTime dt) {
    tickSpriteFake(dt);
    updateEmitter(dt);
}

void BikeSprite::tickSprite(ccTime) {}

void BikeSprite::tickSpriteFake(ccTime) {
    GameState* state = GameState::instance();
    if (state->getIsFinished()) return;
    if (m_pBody && !m_bDontUpdate) {
        const b2Vec2& p = m_pBody->GetPosition();
        setPosition(CCPoint(p.x * kPixelsPerMeter, p.y * kPixelsPerMeter + 5.0f));
        setRotation(m_pBody->GetAngle() * -57.29578f);
    }
    if (m_bRemoveAfterTick) {
        m_bRemoveAfterTick = false;
        removeFromParent();
    }
    state->updateView();
}

std::string BikeSprite::faceFrameName() {
    if (m_pEmitter && m_pEmitter->getIsActive() && m_pEmitter->getMyPlistFile() != "fullstrength.plist" &&
        !GameState::instance()->getIsMultiplayerGame()) {
        std::string file = m_pEmitter->getMyPlistFile();
        if (file == "sticky.plist") return "BallSticky.png";
        if (file == "supershot.plist") return "BallSuper.png";
        if (file == "ice.plist") return "BallIce.png";
        if (file == "brakes.plist") return "BallBrakes.png";
    }
    return m_sBallColorFrameName;
}

void BikeSprite::stopTrail() {
    if (m_pEmitter) m_pEmitter->stopSystem();
}

void BikeSprite::updateEmitter(ccTime) {
    if (m_bPlayHoleComplete) {
        CCRect r = getTextureRect();
        int n = m_nHoleFrameSeq;
        if (n == 0) {
            setTextureRect(r);
        } else if (n == 1) {
            setTextureRect(CCRect(r.origin.x, r.origin.y + 10, r.size.width, std::max(0.0f, r.size.height - 10)));
        } else if (n <= 4) {
            setTextureRect(CCRect(r.origin.x, r.origin.y + 20, r.size.width, std::max(0.0f, r.size.height - 20)));
        } else {
            setIsVisible(false);
        }
        m_nHoleFrameSeq = n + 1;
    }
    if (!m_pEmitter) return;
    if (m_pBody) {
        const b2Vec2& p = m_pBody->GetPosition();
        m_pEmitter->setPosition(CCPoint(p.x * kPixelsPerMeter, p.y * kPixelsPerMeter + 5.0f));
    }
    std::string face = faceFrameName();
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(face.c_str());
    if (frame && !m_bPlayHoleComplete) setDisplayFrame(frame);
    if (m_pEmitter->getIsActive() && m_pEmitter->getMyPlistFile() == "fullstrength.plist" && m_pBody) {
        float v = m_pBody->GetLinearVelocity().Length();
        v = std::min(20.0f, std::max(10.0f, v));
        float f = v / 20.0f;
        m_pEmitter->setStartSize(f * m_pEmitter->getInitialStartSize());
        m_pEmitter->setStartSizeVar(f * m_pEmitter->getInitialStartSizeVar());
        m_pEmitter->setSpeed(f * m_pEmitter->getInitialSpeed());
        m_pEmitter->setSpeedVar(f * m_pEmitter->getInitialSpeedVar());
        m_pEmitter->setEmissionRate(f * m_pEmitter->getInitialRate());
    }
}
