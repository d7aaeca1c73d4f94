#include "Runtime/physics/PhysicsVehicle.h"

#include <algorithm>

#include "Platform/physx/PxVehicle.h"

void UpdateWheelSprungMasses(Rigidbody&, PhysicsVehicle& vehicle, float totalMass)
{
    dynamic_array<physx::PxVec3> offsets(kMemLabelTempAlloc);
    dynamic_array<size_t> indices(kMemLabelTempAlloc);
    for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
        if (vehicle.wheels[i].disabled)
            continue;
        const Vector3f& offset = vehicle.wheels[i].centreOffset;
        offsets.push_back(physx::PxVec3(offset.x, offset.y, offset.z));
        indices.push_back(i);
    }
    if (indices.empty())
        return;
    dynamic_array<float> masses(kMemLabelTempAlloc);
    masses.resize(indices.size());
    physx::PxVehicleComputeSprungMasses(static_cast<uint32_t>(indices.size()), offsets.data(), physx::PxVec3(),
                                        totalMass, 1, masses.data());
    if (std::any_of(masses.begin(), masses.end(), [](float mass) { return mass < 0.0f; }))
        std::fill(masses.begin(), masses.end(), totalMass / static_cast<float>(indices.size()));
    for (size_t j = 0; j < indices.size(); ++j)
        vehicle.wheels[indices[j]].sprungMass = std::max(masses[j], 1e-5f);
}
