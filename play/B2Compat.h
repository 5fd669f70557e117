// The physics conventions of a hole and the small adapter over the Box2D library we link.
//  - gravity (0, -9.6) m/s^2, continuous physics, fixed steps of 1/30 s (3 velocity and 1 position
//    iterations) fed by an accumulator that gains twice the frame time;
//  - 10 scene pixels per metre;
//  - the ball is the only dynamic body; everything else is static.
// Body and fixture user data hold the address of the owner's {type, owner} tag (GameType).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace play {

constexpr float kPixelsPerMeter = 10.0f;
constexpr float kGravityY = -9.6f;
constexpr float kFixedStep = 1.0f / 30.0f;
constexpr int kVelocityIterations = 3;
constexpr int kPositionIterations = 1;

// Collision filter shared by the static course objects.
constexpr uint16_t kCourseCategory = 0x0001;
constexpr uint16_t kCourseMask = 0xFFFF;
constexpr int16_t kCourseGroup = -1;

namespace b2 {

inline void setUserData(b2BodyDef& def, const void* info) {
    def.userData.pointer = reinterpret_cast<uintptr_t>(info);
}
inline void setUserData(b2FixtureDef& def, const void* info) {
    def.userData.pointer = reinterpret_cast<uintptr_t>(info);
}
template <class T>
T* userData(const b2Body* body) {
    return body ? reinterpret_cast<T*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}
template <class T>
T* userData(const b2Fixture* fixture) {
    return fixture ? reinterpret_cast<T*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer) : nullptr;
}

// "Active" bodies take part in the simulation. Never call these inside a step.
inline void setActive(b2Body* body, bool active) { body->SetEnabled(active); }
inline bool isActive(const b2Body* body) { return body->IsEnabled(); }

// An impulse at the centre of mass that wakes the body.
inline void applyImpulse(b2Body* body, const b2Vec2& impulse) { body->ApplyLinearImpulseToCenter(impulse, true); }

// A new world with the hole's gravity and continuous physics.
b2World* newWorld();

// One step of the hole's fixed step.
inline void step(b2World* world) { world->Step(kFixedStep, kVelocityIterations, kPositionIterations); }

// Terrain loops: drops consecutive points closer than the library's weld distance (also a closing
// point equal to the first), refuses fewer than 3 points (empty result) and winds the loop
// counter-clockwise, so a ball outside the solid piece collides with it.
std::vector<b2Vec2> prepareTerrainLoop(const std::vector<b2Vec2>& points);

// Creates the loop fixture on the body from prepared points; null when fewer than 3 points remain.
// The fixture definition supplies friction, restitution, density, filter and user data.
b2Fixture* createTerrainLoop(b2Body* body, const std::vector<b2Vec2>& points, const b2FixtureDef& prototype);

// Twice the signed area of a polygon (positive when counter-clockwise).
float signedArea2(const std::vector<b2Vec2>& points);

}  // namespace b2

}  // namespace play
