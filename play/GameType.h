// The tag every physics object of a hole carries, and the two node bases that keep a node at its
// body. The address of the {type, owner} pair is the user data of the object's body and fixtures.
#pragma once

#include "cocos2d.h"
#include "B2Compat.h"

enum gameObjectType {
    gameObjectBall = 0,
    gameObjectBoundary = 1,
    gameObjectWater = 2,
    gameObjectSandTrap = 3,
    gameObjectFlag = 4,
    gameObjectBounds = 5,
    gameObjectIce = 6,
    gameObjectSuper = 7,
    gameObjectPower = 8,
    gameObjectNone = 9,
    gameObjectTorch = 10,
};

// What a body or fixture's user data points at. The owner is the most-derived object
// (BikeSprite*, WaterSprite*, ...), stored as an untyped pointer.
struct GameTypeInfo {
    int32_t type;
    void* owner;
};

class GameType {
public:
    GameType();
    virtual ~GameType();
    void setType(gameObjectType type, void* owner);
    gameObjectType getType() const { return static_cast<gameObjectType>(m_info.type); }
    GameTypeInfo* getBodyInfo() { return &m_info; }

private:
    GameTypeInfo m_info;
};

// Reads the tag of a fixture; a fixture without one counts as gameObjectNone.
inline const GameTypeInfo* gameTypeOf(const b2Fixture* fixture) {
    return play::b2::userData<GameTypeInfo>(fixture);
}
inline gameObjectType gameTypeKind(const b2Fixture* fixture) {
    const GameTypeInfo* info = gameTypeOf(fixture);
    return info ? static_cast<gameObjectType>(info->type) : gameObjectNone;
}

// A physics object drawn as a sprite.
class GameSprite : public cocos2d::CCSprite, public GameType {
public:
    GameSprite();
    ~GameSprite() override;

    bool initWithSpriteFrameName(const char* name) override;
    b2Body* getb2body() { return m_pBody; }
    // The body was destroyed elsewhere (a replaced ball or flag while a hole loads).
    void forgetBody() { m_pBody = nullptr; }
    // The node leaves the scene at its next tickSprite, outside any physics callback.
    void removeFromParentAfterTick() { m_bRemoveAfterTick = true; }
    bool isRemovalPending() const { return m_bRemoveAfterTick; }
    void removeFromParent();

    virtual void tickSprite(cocos2d::ccTime dt);

protected:
    // Body null, mark clear, tag gameObjectNone, scale mode none, scale 0.5 in high resolution,
    // tickSprite every 1/60 s.
    void commonInit();
    void syncToBody();

    b2Body* m_pBody;
    bool m_bRemoveAfterTick;
};

// A physics object drawn as a plain node; its body sync runs every 1/60 s from construction.
class GameNode : public cocos2d::CCNode, public GameType {
public:
    GameNode();
    ~GameNode() override;

    b2Body* getb2body() { return m_pBody; }
    void removeFromParentAfterTick() { m_bRemoveAfterTick = true; }
    bool isRemovalPending() const { return m_bRemoveAfterTick; }
    virtual void removeFromParent();
    virtual void tickGameNode(cocos2d::ccTime dt);
    // Destroys the body in the hole's world, then leaves the scene.
    void removeFromParentAndDestroyBody();

protected:
    void syncPosition();
    // Destroys the body in the hole's world (once).
    void destroyBody();
    void serveRemovalMark();

    b2Body* m_pBody;
    bool m_bRemoveAfterTick;
};

// Body and fixture settings shared by the static course objects.
b2Body* createStaticBody(const b2Vec2& position, GameTypeInfo* info);
b2FixtureDef courseFixtureDef(const b2Shape* shape, GameTypeInfo* info, float friction, float restitution,
                              float density, bool sensor);
