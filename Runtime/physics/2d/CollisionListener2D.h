// The contact listener and the contact filter of the 2D world. The listener turns Box2D's
// per-fixture contact events into one record per pair of colliders with an enter, stay or
// exit state, gathers contact points and relative velocity before solving, and after each
// step sends the collision and trigger messages. The filter decides from bodies, triggers,
// enabled state, the layer matrix, contact receivers and the manager's ignored pairs
// whether two fixtures may touch.
#pragma once

#include <cstdint>

#include <box2d/b2_world_callbacks.h>

#include "Runtime/foundation/containers/dynamic_array.h"

class Collider2D;
class Rigidbody2D;

// One pair of colliders in contact; also the native argument of a collision message.
struct ContactRecord2D
{
    enum State
    {
        kRemoveSilently = 0,
        kEnter = 1,
        kExit = 2,
        kEnteredAndExited = 3,
        kStay = 4,
        kColliderChanged = 5,
    };

    Rigidbody2D* bodyA;
    Rigidbody2D* bodyB;
    Collider2D* colliderA;
    Collider2D* colliderB;
    int32_t pointCount;
    int32_t fixtureContacts;
    float normal[2];
    float points[2][2];
    float separations[2];
    float relativeVelocity[2];
    int32_t state;
    uint8_t swapped;
    uint8_t trigger;
    uint8_t reported;
    uint8_t enabled;
    // The instance ids behind the pointers: a dispatch looks objects up by them, so that a
    // handler that destroyed one never leaves a later send with a dangling pointer.
    int32_t bodyAID;
    int32_t bodyBID;
    int32_t colliderAID;
    int32_t colliderBID;
};

class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // After each world step: the records' messages.
    void ProcessCallbacks();
    // Every record of the collider takes the state (5: exit unless it begins again, 0:
    // silent); queued records of it are dropped.
    void InvalidateCollider(const Collider2D* collider, int state);

    // The record of the pair, null when there is none.
    const ContactRecord2D* FindRecord(const Collider2D* a, const Collider2D* b) const;
    size_t GetRecordCount() const;

private:
    struct Map;
    Map* m_Map;
    dynamic_array<ContactRecord2D> m_Queue;
    bool m_Dispatching;
};

class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// The pair hash of the contact map, over the instance ids (lower first).
uint32_t HashColliderPair(int32_t first, int32_t second);
