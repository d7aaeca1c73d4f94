// Physics2DManager: the engine's 2D physics module (IPhysics2D). It steps the world in every
// fixed step, writes simulated poses back to the transforms, interpolates them once per
// frame, breaks overloaded joints and answers the 2D queries.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/modules/Physics2DInterface.h"
#include "Runtime/physics/2d/IntrusiveList2D.h"

class ContactReceiver2D;
class Joint2D;
class Rigidbody2D;
struct GlobalCallbacks;
struct Rigidbody2DRecord;

class Physics2DManager : public IPhysics2D
{
public:
    enum
    {
        kBodyListCount = 64,
    };

    Physics2DManager();
    ~Physics2DManager() override;

    void Simulate() override;
    void Interpolate() override;
    void* CreateCollision2D(const void* contactRecord) override;
    bool GetRayIntersection(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) override;
    GameObject* GetHitGameObject(const RaycastHit2D& hit) override;
    int CircleCastBatch(const Physics2DCastSegment* segments, int segmentCount, Physics2DCastResult* results,
                        uint32_t layerMask, int resultCapacity) override;
    int GetCollidersFromInstanceIDs(const int32_t* instanceIDs, int count,
                                    dynamic_array<Collider2D*>& colliders) override;
    void TestParticlesAgainstColliders(Physics2DParticleTest* particles, int particleCount,
                                       Collider2D* const* colliders, int colliderCount) override;

    // Turns "OnTransformChanged" for every collider class on or off.
    void SetTransformMessagesEnabled(bool enabled);
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled != 0; }

    // Membership of the lists the step visits.
    void AddBody(Rigidbody2D& body);
    void RemoveBody(Rigidbody2D& body);
    void AddBreakableJoint(Joint2D& joint);
    void RemoveBreakableJoint(Joint2D& joint);
    void AddContactReceiver(ContactReceiver2D& receiver);
    // Whether the contact filter keeps the two colliders apart (no operation of this system
    // adds pairs; a collider with itself or with null is never ignored).
    bool IsIgnoredPair(const Collider2D* a, const Collider2D* b) const;
    // The interpolated-bodies list is rebuilt during the next step.
    void MarkInterpolationListStale() { m_InterpolationListStale = 1; }

private:
    void StepBody(Rigidbody2D& body);
    void BreakJoints(float dt);
    // Clears the "OnTransformChanged" support of the classes and remembers the ones that
    // had it, or gives it back to the remembered ones.
    void SetTransformMessages(const int32_t* classes, size_t count, dynamic_array<int32_t>& disabled, bool enabled);

    struct IgnoredPairs;
    IgnoredPairs* m_IgnoredPairs;
    List2D<Rigidbody2D> m_BodyLists[kBodyListCount];
    List2D<Joint2D> m_BreakableJoints;
    List2D<Rigidbody2DRecord> m_InterpolatedBodies;
    List2D<ContactReceiver2D> m_ContactReceivers;
    dynamic_array<int32_t> m_ColliderClasses;
    dynamic_array<int32_t> m_DisabledColliderClasses;
    dynamic_array<int32_t> m_DisabledBodyClasses;
    uint8_t m_TransformMessagesEnabled;
    uint8_t m_InterpolationListStale;
};

// Installs the module's start-up and clean-up on the engine's module callback lists.
void RegisterPhysics2DModule(GlobalCallbacks& callbacks);
