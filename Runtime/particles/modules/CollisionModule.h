// CollisionModule: particles collide with up to six planes given by Transforms (each
// through its Transform's position, its up axis as normal) or with the physics world's
// colliders (3D through the raycast interface). A colliding particle goes back to its
// contact point and is reflected with bounce and dampen, loses lifetime, may be killed by
// its lifetime or speed, fires the collision sub-emitters and, with collisionMessages,
// leaves a collision event that the core sends as "OnParticleCollision" after the update.
// At medium and low quality world queries are rationed by a per-frame budget over a
// rolling window, and the other particles reuse planes cached per voxel; the cache is
// emptied past 65536 entries and whenever a scene finishes loading.
#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleSystem;
class VoxelFaceCache;
struct ParticleMainSettings;
struct ParticleRuntimeState;

// A plane of the frame: the points x with normal · x + distance = 0.
struct CollisionPlane
{
    Vector3f normal;
    float distance;
    int32_t instanceID; // of the plane's Transform
};

// The voxel cache of one module: copies start empty (the cache belongs to one system).
struct CollisionVoxelCache
{
    static constexpr size_t kMaxEntries = 65536;
    CollisionVoxelCache();
    ~CollisionVoxelCache();
    CollisionVoxelCache(const CollisionVoxelCache&);
    CollisionVoxelCache& operator=(const CollisionVoxelCache&);
    VoxelFaceCache& Get(); // made on first use; emptied when full or after a scene load
    void Clear();
    size_t GetCount() const;

    std::unique_ptr<VoxelFaceCache> cache;
    uint32_t sceneGeneration;
};

class CollisionModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "CollisionModule"; }
    CollisionModule();
    void SeedRandom(uint32_t seed) { random.SetSeed(seed); }

    // Main thread, before the update job of an enabled plane module: the planes of the
    // references that resolve to a Transform (no loading), in reference order.
    void PreparePlanes(ParticleRuntimeState& state) const;
    // In the job, for a local-space system: the planes into its space.
    static void ConvertPlanesToLocal(ParticleRuntimeState& state);
    static void ReleasePlanes(ParticleRuntimeState& state);

    // In the job after integration: collisions of particles [from, count) over step dt.
    void Update(ParticleSystem& system, uint64_t from, float dt);
    // Main thread after the job: "OnParticleCollision" to both sides of each body hit.
    static void SendCollisionMessages(ParticleSystem& system);
    // Empties every module's voxel cache at its next update (a scene finished loading).
    static void OnSceneLoadFinished();

    // Curve scalars into range (dampen 0..1, bounce 0..2, loss 0..1), kill speeds
    // ordered and at least 0, radiusScale at least 0.01, maxCollisionShapes at least 0.
    void CheckConsistency();

    // "enabled", "type", "collisionMode", "plane0".."plane5", "m_Dampen", "m_Bounce",
    // "m_EnergyLossOnCollision", "minKillSpeed", "maxKillSpeed", "radiusScale",
    // "collidesWith", "maxCollisionShapes", "quality", "voxelSize", "collisionMessages",
    // "collidesWithDynamic", "interiorCollisions" (aligned); version 3. Version 1 held
    // plain "dampen", "bounce" and "energyLossOnCollision"; before version 3 world
    // collision in 3D had no radius scale (0.01).
    VORLA_DECLARE_PARTICLE_TRANSFER

    static const int kMaxPlanes = 6;
    CollisionVoxelCache voxelCache;
    int32_t type;          // 0 planes, 1 world
    int32_t collisionMode; // world: 0 3D, 1 2D
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed;
    float maxKillSpeed;
    float radiusScale;
    bool collidesWithDynamic;
    bool interiorCollisions;
    int32_t maxCollisionShapes;
    uint32_t collidesWith; // layer mask
    int32_t quality;       // world: 0 high, 1 medium, 2 low
    float voxelSize;
    bool collisionMessages;
    int32_t planes[kMaxPlanes]; // PPtr<Transform>
    XorshiftRandom random;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
