/*
 * Translates Box2D contact callbacks into game rules for the ball. BeginContact records each pair,
 * finds the ball's side and dispatches on the other side's type; PostSolve later judges how hard
 * the ball met the ground, using the entry that BeginContact stored; EndContact removes it. The
 * callbacks run inside the world step, when Box2D forbids creating or destroying bodies.
 */
#include "MyContactListener.h"

#include <cmath>

#include "BikeSprite.h"
#include "CourseObjects.h"
#include "GameState.h"
#include "GameType.h"

using namespace cocos2d;

MyContactListener::MyContactListener() {}
MyContactListener::~MyContactListener() {}

void MyContactListener::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    // Recorded before the ball is looked for, so contacts between other objects are listed too.
    m_contacts.push_back(MyContact{false, a, b});

    const GameTypeInfo* infoA = gameTypeOf(a);
    const GameTypeInfo* infoB = gameTypeOf(b);
    const GameTypeInfo* ballSide = nullptr;
    const GameTypeInfo* other = nullptr;
    if (infoA && infoA->type == gameObjectBall) {
        ballSide = infoA;
        other = infoB;
    } else if (infoB && infoB->type == gameObjectBall) {
        ballSide = infoB;
        other = infoA;
    }
    // Without a ball that has an owner there is no one to apply a rule to.
    if (!ballSide || !ballSide->owner) return;
    BikeSprite* ball = static_cast<BikeSprite*>(ballSide->owner);
    GameState* state = GameState::instance();

    b2Body* body = ball->getb2body();
    b2Vec2 point = body ? body->GetPosition() : b2Vec2(0, 0);
    const b2Vec2& n = contact->GetManifold()->localNormal;
    // The arguments are x then y, so the angle is measured from the y axis: a normal of (0, 1)
    // gives 0 and (1, 0) gives half of pi.
    float angle = atan2f(n.x, n.y);

    // A fixture without type data counts as none and falls to the default case.
    gameObjectType type = other ? static_cast<gameObjectType>(other->type) : gameObjectNone;
    switch (type) {
    case gameObjectBoundary:
        state->hitWallAtPoint(point, angle, ball);
        break;
    case gameObjectWater:
        state->hitWaterWithSprite(static_cast<WaterSprite*>(other->owner), ball);
        break;
    case gameObjectSandTrap:
        state->setHasHitSand(true);
        state->hitSandAtPoint(point, ball);
        break;
    case gameObjectFlag:
        state->ballHoleCollisionWithBike(ball);
        break;
    case gameObjectBounds:
        state->outOfBoundsCollisionWithBike(ball);
        break;
    case gameObjectIce:
        state->iceCollision(point, angle, ball);
        break;
    case gameObjectPower: {
        PowerSprite* bubble = static_cast<PowerSprite*>(other->owner);
        // The value is a stroke change, so a negative one is good for the player and gets the
        // cheerful sound.
        int v = bubble->getPowerValue();
        state->playSound(v < 0 ? "Achievement.ogg" : "Hurt.ogg", ball);
        state->hitPowerWithValue(bubble, ball);
        break;
    }
    case gameObjectSuper: {
        SuperSprite* egg = static_cast<SuperSprite*>(other->owner);
        state->unlockEgg(egg->getPowerValue());
        // The egg's body cannot be destroyed during the step, so its removal waits for the tick.
        egg->removeFromParentAfterTick();
        break;
    }
    default:
        break;
    }
    // Reached for each new contact of the ball, whatever it touched.
    state->stopFullPowerWithBike(ball);
}

void MyContactListener::EndContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    for (auto it = m_contacts.begin(); it != m_contacts.end(); ++it) {
        // Box2D keeps the order of the two fixtures for the life of a contact, so comparing one
        // order is enough.
        if (it->fixtureA == a && it->fixtureB == b) {
            m_contacts.erase(it);
            return;
        }
    }
}

void MyContactListener::PreSolve(b2Contact*, const b2Manifold*) {}

void MyContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    gameObjectType ta = gameTypeKind(a);
    gameObjectType tb = gameTypeKind(b);
    bool ballOnGround = (ta == gameObjectBall && tb == gameObjectBoundary) ||
                        (ta == gameObjectBoundary && tb == gameObjectBall);
    if (!ballOnGround) return;
    // While a judged contact lasts, no other is judged, which keeps a rolling ball from thudding
    // again and again.
    for (const MyContact& c : m_contacts) {
        if (c.impact) return;
    }
    for (MyContact& c : m_contacts) {
        if (c.fixtureA != a || c.fixtureB != b) continue;
        if (!c.impact) {
            float m = 0.0f;
            // A contact can have several points; the strongest one decides.
            for (int i = 0; i < impulse->count; ++i) m = std::max(m, impulse->normalImpulses[i]);
            if (m > 2.5f) {
                const GameTypeInfo* ballInfo = ta == gameObjectBall ? gameTypeOf(a) : gameTypeOf(b);
                GameState::instance()->playSound("Ground.ogg", static_cast<BikeSprite*>(ballInfo->owner));
            }
        }
        // Set after a soft landing as well, so pressure that grows later in the same contact makes
        // no sound.
        c.impact = true;
        return;
    }
}
