// The one 2D world of the process: the Box2D world, its static ground body (the body of
// colliders without a rigid body), its contact listener and filter, and the manager in
// force when it was made. Created by the
// settings' class set-up, destroyed by its clean-up; main thread only.
#pragma once

class b2Body;
class b2World;
class CollisionListener2D;
class ContactFilter2D;
class IPhysics2D;
class Physics2DManager;
struct b2Vec2;

class Physics2DWorld
{
public:
    // Makes the state current, records the manager, builds the world with gravity
    // (0, -9.81) and fills the 2D hooks of the player loop.
    static void Create();
    static void Destroy();
    // After a scene unload: a world left with nothing but an empty ground body is rebuilt
    // with the settings' gravity.
    static void ResetIfEmpty();

    void CreateWorld(const b2Vec2& gravity);
    void DestroyWorld();

    IPhysics2D* m_Manager;
    b2World* m_World;
    b2Body* m_GroundBody;
    CollisionListener2D* m_Listener;
    ContactFilter2D* m_Filter;
};

// The current state, null outside Create .. Destroy.
Physics2DWorld* GetPhysics2DWorld();
b2World* GetBox2DWorld();
b2Body* GetGroundBody();
CollisionListener2D* GetCollisionListener2D();
// The manager recorded by the world state; null when none is in force.
Physics2DManager* GetCurrentPhysics2DManager();
// The manager's creation and destruction tell the world state (the state may be made
// before the manager at engine start).
void SetPhysics2DWorldManager(IPhysics2D* manager);
