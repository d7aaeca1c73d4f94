// The fixed-step simulation of the 3D physics.
#include "Runtime/physics/PhysicsManager.h"

void PhysicsManager::ResetInterpolatedPoses() {}

void PhysicsManager::FixedUpdate() {}

void PhysicsManager::Interpolate() {}

void PhysicsManager::UnlinkBodyLists() {}

// Simulation events are recorded with the collision reports.
void PhysicsManager::onTrigger(physx::PxTriggerPair*, uint32_t) {}

void PhysicsManager::onContact(const physx::PxContactPairHeader&, const physx::PxContactPair*, uint32_t) {}

void PhysicsManager::onConstraintBreak(physx::PxConstraintInfo*, uint32_t) {}
