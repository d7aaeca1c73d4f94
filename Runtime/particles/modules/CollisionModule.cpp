#include "Runtime/particles/modules/CollisionModule.h"

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(0), collisionMode(0), minKillSpeed(0.0f), maxKillSpeed(10000.0f),
      radiusScale(1.0f), collidesWithDynamic(true), interiorCollisions(true), maxCollisionShapes(256),
      collidesWith(0xFFFFFFFFu), quality(0), voxelSize(0.5f), collisionMessages(false)
{
    m_Dampen.SetConstant(0.0f);
    m_Bounce.SetConstant(1.0f);
    m_EnergyLossOnCollision.SetConstant(0.0f);
    for (int32_t& plane : planes)
        plane = 0;
}
