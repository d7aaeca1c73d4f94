// The interface of the 2D physics module: the player loop's world step and pose
// interpolation, the building of a script's collision argument, and the queries of the
// camera and the particle modules. The module installs itself with SetPhysics2DInterface;
// a null interface means the module is absent.
#pragma once

#include <cstdint>

class Collider2D;
class GameObject;
struct Ray;
template <class T> class dynamic_array;
struct Vector2f;

// One hit of a 2D query.
struct RaycastHit2D
{
    float centroid[2]; // where the cast shape is at the hit (the hit point for rays)
    float point[2];
    float normal[2];
    float distance; // from the start to the centroid
    float fraction; // of the cast length
    Collider2D* collider;
};

// A particle's swept circle of the particle collision module (8 words).
struct Physics2DCastSegment
{
    int32_t tag;
    float startX, startY;
    int32_t unused;
    float endX, endY;
    float z;
    float radius;
};

// The hit of one segment (9 words): the point lies the linear slop off the surface.
struct Physics2DCastResult
{
    int32_t tag;
    float pointX, pointY;
    float z;
    float normalX, normalY;
    float zero;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID; // the attached rigid body's, else the collider's
};

// A particle tested by the trigger module: inside when its point lies in a shape or the
// segment to its second point crosses one.
struct Physics2DParticleTest
{
    float point[2];
    float secondPoint[2];
    int32_t inside;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // One fixed step of the world (player loop, every fixed step).
    virtual void Simulate() = 0;
    // Interpolated poses, once per frame after the fixed steps.
    virtual void Interpolate() = 0;
    // The managed Collision2D of a collision message built from the contact record as the
    // side the record's swapped flag names sees it; null for a null record or without the
    // managed class.
    virtual void* CreateCollision2D(const void* contactRecord) = 0;
    // The first collider the 3D ray meets in the 2D world.
    virtual bool GetRayIntersection(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) = 0;
    // The GameObject of the hit collider's attached rigid body, else of the collider.
    virtual GameObject* GetHitGameObject(const RaycastHit2D& hit) = 0;
    // A circle cast per segment; at most resultCapacity results; the number written.
    virtual int CircleCastBatch(const Physics2DCastSegment* segments, int segmentCount, Physics2DCastResult* results,
                                uint32_t layerMask, int resultCapacity) = 0;
    // The first 2D collider of each existing object's GameObject; the number appended.
    virtual int GetCollidersFromInstanceIDs(const int32_t* instanceIDs, int count,
                                            dynamic_array<Collider2D*>& colliders) = 0;
    virtual void TestParticlesAgainstColliders(Physics2DParticleTest* particles, int particleCount,
                                               Collider2D* const* colliders, int colliderCount) = 0;
};
