/*
 * Ties the nodes of a hole to their Box2D bodies. Each node registers a timer of 1/60 s that
 * copies the body's position, and for sprites also its angle, into the node, then carries out a
 * removal marked earlier. Contact code can therefore mark a node while the physics world is
 * stepping, and the node leaves on its next tick. The two functions at the end set up static
 * course bodies and fixtures, with the owner's tag as user data.
 */
#include "GameType.h"

#include "DataController.h"
#include "GameState.h"

using namespace cocos2d;

GameType::GameType() : m_info{gameObjectNone, nullptr} {}
GameType::~GameType() {}

// Writes into the existing pair, so its address never changes: bodies and fixtures that already
// point at it see the new type at once.
void GameType::setType(gameObjectType type, void* owner) {
    m_info.type = type;
    m_info.owner = owner;
}

// ---------------------------------------------------------------------------------------------

GameSprite::GameSprite() : m_pBody(nullptr), m_bRemoveAfterTick(false) {}
GameSprite::~GameSprite() {}

bool GameSprite::initWithSpriteFrameName(const char* name) {
    if (!CCSprite::initWithSpriteFrameName(name)) return false;
    commonInit();
    return true;
}

void GameSprite::commonInit() {
    m_pBody = nullptr;
    m_bRemoveAfterTick = false;
    // The tag stays gameObjectNone until setType is called again with a real kind.
    setType(gameObjectNone, this);
    setScaleMode(kCCNodeScaleModeNone);
    setScale(DataController::isHighRes() ? 0.5f : 1.0f);
    schedule(schedule_selector(GameSprite::tickSprite), 1.0f / 60.0f);
}

void GameSprite::removeFromParent() { removeFromParentAndCleanup(true); }

void GameSprite::syncToBody() {
    if (!m_pBody) return;
    const b2Vec2& p = m_pBody->GetPosition();
    setPosition(CCPoint(p.x * play::kPixelsPerMeter, p.y * play::kPixelsPerMeter));
    // Box2D angles are counterclockwise radians, cocos2d rotations clockwise degrees, hence the
    // negative factor: 1.5708 becomes about -90.
    setRotation(m_pBody->GetAngle() * -57.29578f);
}

void GameSprite::tickSprite(ccTime) {
    syncToBody();
    if (m_bRemoveAfterTick) {
        // Cleared before the removal, because the removal may delete this sprite and no member may
        // be touched afterwards.
        m_bRemoveAfterTick = false;
        removeFromParent();
    }
}

// ---------------------------------------------------------------------------------------------

GameNode::GameNode() : m_pBody(nullptr), m_bRemoveAfterTick(false) {
    setType(gameObjectNone, this);
    schedule(schedule_selector(GameNode::tickGameNode), 1.0f / 60.0f);
}
GameNode::~GameNode() {}

void GameNode::removeFromParent() { removeFromParentAndCleanup(true); }

void GameNode::syncPosition() {
    if (!m_pBody) return;
    const b2Vec2& p = m_pBody->GetPosition();
    setPosition(CCPoint(p.x * play::kPixelsPerMeter, p.y * play::kPixelsPerMeter));
}

void GameNode::serveRemovalMark() {
    if (!m_bRemoveAfterTick) return;
    m_bRemoveAfterTick = false;
    removeFromParent();
}

void GameNode::tickGameNode(ccTime) {
    syncPosition();
    serveRemovalMark();
}

// Destroying a body also destroys its fixtures. The pointer is cleared even when there is no
// world, so a second call does nothing.
void GameNode::destroyBody() {
    if (!m_pBody) return;
    b2World* world = GameState::instance()->getWorld();
    // Bodies always belong to the hole's current world: the nodes of an older hole are cleaned up
    // (no timers, no removals) before its world goes.
    if (world) world->DestroyBody(m_pBody);
    m_pBody = nullptr;
}

void GameNode::removeFromParentAndDestroyBody() {
    // The body goes first: the removal may drop the last reference to this node.
    destroyBody();
    removeFromParent();
}

// ---------------------------------------------------------------------------------------------

b2Body* createStaticBody(const b2Vec2& position, GameTypeInfo* info) {
    b2World* world = GameState::instance()->getWorld();
    if (!world) return nullptr;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = position;
    def.angle = 0.0f;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.fixedRotation = false;
    def.gravityScale = 1.0f;
    play::b2::setUserData(def, info);
    return world->CreateBody(&def);
}

b2FixtureDef courseFixtureDef(const b2Shape* shape, GameTypeInfo* info, float friction, float restitution,
                              float density, bool sensor) {
    b2FixtureDef def;
    // Only the pointer is stored. Box2D clones the shape in CreateFixture, so the shape must live
    // until that call.
    def.shape = shape;
    def.friction = friction;
    def.restitution = restitution;
    def.density = density;
    def.isSensor = sensor;
    def.filter.categoryBits = play::kCourseCategory;
    def.filter.maskBits = play::kCourseMask;
    def.filter.groupIndex = play::kCourseGroup;
    play::b2::setUserData(def, info);
    return def;
}
