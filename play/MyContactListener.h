// The hole's contact listener: keeps the current contacts, plays the thud of a hard landing and
// hands each new contact of the ball to the game state's rule for what it touched. Everything that
// would move, stop or remove a body is only recorded here; the frame tick carries it out.
#pragma once

#include <vector>

#include "B2Compat.h"

struct MyContact {
    bool impact;  // the landing sound has been judged for this contact
    b2Fixture* fixtureA;
    b2Fixture* fixtureB;
};

class MyContactListener : public b2ContactListener {
public:
    MyContactListener();
    ~MyContactListener() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // The contacts that have begun and not ended, in the order they began.
    const std::vector<MyContact>& getContacts() const { return m_contacts; }

private:
    std::vector<MyContact> m_contacts;
};
