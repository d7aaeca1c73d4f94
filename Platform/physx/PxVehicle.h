// The kit's vehicle support: sprung masses of a vehicle's wheels.
#pragma once

#include <cstdint>

#include "Platform/physx/PxMath.h"

namespace physx {

// One mass per wheel so that they add up to totalMass and balance about the centre of
// mass in the plane across gravityDirection (0 x, 1 y, 2 z). Masses come out negative
// when the centre lies outside the wheels' support.
void PxVehicleComputeSprungMasses(uint32_t wheelCount, const PxVec3* offsets, const PxVec3& centreOfMass,
                                  float totalMass, uint32_t gravityDirection, float* sprungMasses);

} // namespace physx
