// The IRaycast object of the physics module: rays through the physics manager's query
// object, and the particle modules' swept spheres (one scene overlap per batch for the
// candidate colliders, then a sweep per segment against the candidates it meets). Created
// and installed by the physics manager's class set-up, which also fills the camera's 3D
// ray hook; deleted by its class clean-up.
#pragma once

#include "Runtime/foundation/modules/RaycastInterface.h"
#include "Runtime/physics/RaycastQuery.h"

namespace physx {
class PxRigidActor;
class PxShape;
} // namespace physx

// A collider found under a query box.
struct SceneCandidate
{
    physx::PxRigidActor* actor;
    physx::PxShape* shape;
    int32_t faceIndex; // always -1
};

// The colliders whose bounds meet the box, at most capacity of them, written to out: the
// other colliders first, then the height fields in reverse order, which take the last places
// when there are more than capacity (height fields are never dropped for other colliders).
int CollectSceneCandidates(const Vector3f& centre, const Vector3f& halfExtents, int capacity,
                           dynamic_array<SceneCandidate>& out, int layerMask, bool includeDynamic,
                           int triggerInteraction);

class PhysXRaycast final : public IRaycast
{
public:
    int SweepParticleSegments(const dynamic_array<ParticleSegment>& segments, dynamic_array<ParticleSegmentHit>& hits,
                              int layerMask, bool includeDynamicColliders, int candidateCapacity,
                              int triggerInteraction, bool acceptInitialOverlaps) override;
    void TestSegmentsAgainstColliders(dynamic_array<ParticleSegmentTest>& segments, Collider* const* colliders,
                                      size_t count) override;
    bool Raycast(const Ray& ray, int layerMask, int triggerInteraction, RaycastHit& out, float distance) override;
    void RaycastAll(const Ray& ray, int layerMask, int triggerInteraction, dynamic_array<RaycastHit>& out,
                    float distance) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;

    // Installs a new object with SetRaycastInterface and fills the camera's ray hook.
    static void Create();
    // Deletes the installed object, clears the slot and the hook.
    static void Destroy();
};
