// CollisionModule: collisions with planes or the world.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class CollisionModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "CollisionModule"; }
    CollisionModule();
    void SeedRandom(uint32_t seed) { random.SetSeed(seed); }

    static const int kMaxPlanes = 6;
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
};
