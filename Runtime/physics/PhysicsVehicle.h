// The wheel data of a body with wheels: per wheel its centre offset from the body's centre
// of mass (in the body's frame), whether it is disabled, and its suspension's sprung mass.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector3.h"

class Rigidbody;

struct PhysicsWheel
{
    Vector3f centreOffset;
    bool disabled = false;
    float sprungMass = 0.0f;
};

struct PhysicsVehicle
{
    dynamic_array<PhysicsWheel> wheels{kMemLabelPhysics};
};

// The sprung masses of the enabled wheels from the kit, an even split of totalMass when
// any comes out negative, each at least 1e-5.
void UpdateWheelSprungMasses(Rigidbody& body, PhysicsVehicle& vehicle, float totalMass);
