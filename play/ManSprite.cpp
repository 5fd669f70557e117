/*
 * Runs the golfer's animation from two scheduled ticks. A swing call stores the power and raises
 * one of two flags; updateEmitter then advances a frame about 30 times a second and hands the
 * stored power to GameState at the impact frame. The second tick copies the stored position to the
 * sprite, so movers set the position and not the node. The two flags exclude each other when set
 * through the swing calls.
 */
#include "ManSprite.h"

#include <cstdio>

#include "BikeSprite.h"
#include "DataController.h"
#include "GameState.h"

using namespace cocos2d;

ManSprite::ManSprite()
    : m_nFrameCount(1), m_nSurfaceFrameCount(1), m_bDoSwing(false), m_bDoSwingPutt(false), m_bToStick(false),
      m_fSwingPower(0), m_pBikeSprite(nullptr) {}

ManSprite::~ManSprite() { CC_SAFE_RELEASE(m_pBikeSprite); }

void ManSprite::setBikeSprite(BikeSprite* ball) {
    // Retaining before releasing keeps the ball alive when the same one is set again.
    CC_SAFE_RETAIN(ball);
    CC_SAFE_RELEASE(m_pBikeSprite);
    m_pBikeSprite = ball;
}

bool ManSprite::initWithSpriteFrameName(const char* name, bool) {
    if (!CCSprite::initWithSpriteFrameName(name)) return false;
    setScaleMode(kCCNodeScaleModeNone);
    setScale(DataController::isHighRes() ? 0.5f : 1.0f);
    m_fSwingPower = 0;
    setAnchorPoint(CCPoint(0.5f, 0));
    m_sPlayerID.clear();
    m_bDoSwing = m_bDoSwingPutt = m_bToStick = false;
    m_nFrameCount = 1;
    m_nSurfaceFrameCount = 1;
    schedule(schedule_selector(ManSprite::updateEmitter), 1.0f / 30.0f);
    schedule(schedule_selector(ManSprite::tickGameNode), 1.0f / 60.0f);
    return true;
}

void ManSprite::showFrame(const char* name) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    // A missing frame leaves the current picture in place.
    if (frame) setDisplayFrame(frame);
}

void ManSprite::swingWithPower(float power) {
    m_fSwingPower = power;
    // Counting restarts at 1, so a call during a running swing begins it again.
    m_nFrameCount = 1;
    m_bDoSwing = true;
    m_bDoSwingPutt = false;
}

void ManSprite::swingPuttWithPower(float power) {
    m_fSwingPower = power;
    m_nFrameCount = 1;
    m_bDoSwingPutt = true;
    m_bDoSwing = false;
}

void ManSprite::reset() {
    // The stick mark preserves the rotation through one reset and is then used up.
    if (!m_bToStick) setRotation(0);
    m_bToStick = false;
    m_bDoSwing = m_bDoSwingPutt = false;
    m_nFrameCount = 1;
    showFrame("Man1.png");
}

void ManSprite::resetFrameOnly() {
    m_bDoSwing = m_bDoSwingPutt = false;
    m_nFrameCount = 1;
    showFrame("Man1.png");
}

// The position is held in physics units of ten pixels: x 12.5 is drawn at pixel 125.
void ManSprite::tickGameNode(ccTime) { setPosition(CCPoint(m_tThePosition.x * 10.0f, m_tThePosition.y * 10.0f)); }

void ManSprite::updateEmitter(ccTime) {
    if (m_bDoSwing) {
        int n = m_nFrameCount;
        if (n <= 17) {
            // The shot leaves on the 12th tick, roughly 0.4 seconds after the call, while frames
            // 13 to 17 follow through.
            if (n == 12) GameState::instance()->finishedfireWithPower(m_fSwingPower, this);
            char name[32];
            std::snprintf(name, sizeof name, "Man%i.png", n);
            showFrame(name);
            m_nFrameCount = n + 1;
        } else {
            m_nFrameCount = 17;
            m_bDoSwing = false;
        }
    } else if (m_bDoSwingPutt) {
        int n = m_nFrameCount;
        if (n <= 5) {
            if (n == 5) GameState::instance()->finishedfireWithPower(m_fSwingPower, this);
            static const char* const kPutt[] = {"Man2.png", "Man3.png", "Man3.png", "Man2.png", "Man13.png"};
            // The count starts at 1 and the table at 0; the lower bound covers a smaller count
            // given to setFrameCount.
            showFrame(kPutt[n < 1 ? 0 : n - 1]);
            m_nFrameCount = n + 1;
        } else {
            m_bDoSwingPutt = false;
            m_nFrameCount = 5;
        }
    }
}
