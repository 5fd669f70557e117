#include "B2Compat.h"

#include <algorithm>

namespace play::b2 {

b2World* newWorld() {
    b2World* world = new b2World(b2Vec2(0.0f, kGravityY));
    world->SetContinuousPhysics(true);
    return world;
}

float signedArea2(const std::vector<b2Vec2>& points) {
    float area = 0.0f;
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

std::vector<b2Vec2> prepareTerrainLoop(const std::vector<b2Vec2>& points) {
    const float weld2 = b2_linearSlop * b2_linearSlop;
    std::vector<b2Vec2> out;
    out.reserve(points.size());
    for (const b2Vec2& p : points) {
        if (!out.empty() && b2DistanceSquared(out.back(), p) <= weld2) continue;
        out.push_back(p);
    }
    // The loop closes itself: drop trailing points that sit on the first one.
    while (out.size() > 1 && b2DistanceSquared(out.back(), out.front()) <= weld2) out.pop_back();
    if (out.size() < 3) return {};
    if (signedArea2(out) < 0.0f) std::reverse(out.begin(), out.end());
    return out;
}

b2Fixture* createTerrainLoop(b2Body* body, const std::vector<b2Vec2>& points, const b2FixtureDef& prototype) {
    if (points.size() < 3) return nullptr;
    b2ChainShape chain;
    chain.CreateLoop(points.data(), static_cast<int32>(points.size()));
    b2FixtureDef def = prototype;
    def.shape = &chain;
    return body->CreateFixture(&def);
}

}  // namespace play::b2
