// The 3D scene queries other modules ask of the physics module: the nearest and all
// colliders along a ray (cameras, lighting), and for the particle collision and trigger
// modules spheres swept along particle segments. Installed with SetRaycastInterface by the
// physics manager's class set-up; null while physics is absent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector3.h"

class Collider;
class GameObject;
struct Ray;
template <class T> class dynamic_array;

// One ray hit (48 bytes, the layout of the scripting value type).
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceIndex = -1; // source triangle of a triangle-mesh collider, else -1
    float distance = 0.0f;
    Vector2f textureCoord;
    Collider* m_Collider = nullptr;
};
static_assert(sizeof(RaycastHit) == 48, "RaycastHit is the scripting value type's layout");

// How a query treats trigger colliders (scripting QueryTriggerInteraction).
enum QueryTriggerInteraction
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

// A particle's sphere moving from start to end.
struct ParticleSegment
{
    uint32_t tag;
    Vector3f start;
    Vector3f end;
    float radius;
};

struct ParticleSegmentTest : ParticleSegment
{
    bool result; // true: the sphere touches one of the colliders
};

struct ParticleSegmentHit
{
    int32_t segmentIndex;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID; // the collider's own when no rigid body is attached
};

class IRaycast
{
public:
    IRaycast() = default;
    IRaycast(const IRaycast&) = delete;
    IRaycast& operator=(const IRaycast&) = delete;
    virtual ~IRaycast() = default;

    // The nearest sweep hit of each segment against the scene's colliders under the
    // segments' bounds (at most candidateCapacity of them); hits has room for one record per
    // segment. The number of records written.
    virtual int SweepParticleSegments(const dynamic_array<ParticleSegment>& segments,
                                      dynamic_array<ParticleSegmentHit>& hits, int layerMask,
                                      bool includeDynamicColliders, int candidateCapacity, int triggerInteraction,
                                      bool acceptInitialOverlaps) = 0;
    // Sets each segment's result when its sphere touches one of the given colliders.
    virtual void TestSegmentsAgainstColliders(dynamic_array<ParticleSegmentTest>& segments, Collider* const* colliders,
                                              size_t count) = 0;
    // The nearest collider along the ray (unit direction) within distance.
    virtual bool Raycast(const Ray& ray, int layerMask, int triggerInteraction, RaycastHit& out, float distance) = 0;
    // Every collider along the ray, appended to out in the order found.
    virtual void RaycastAll(const Ray& ray, int layerMask, int triggerInteraction, dynamic_array<RaycastHit>& out,
                            float distance) = 0;
    // The GameObject of the hit collider's rigid body, else of the collider; null without one.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};
