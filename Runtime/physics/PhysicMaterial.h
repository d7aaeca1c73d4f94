// The physic material asset (class 134): friction, bounciness and their combine modes,
// applied to a kit material of its own.
#pragma once

#include "Runtime/objects/NamedObject.h"

namespace physx {
class PxMaterial;
}

class PhysicMaterial : public NamedObject
{
    VORLA_OBJECT_CLASS(PhysicMaterial, NamedObject, 134)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    PhysicMaterial(MemoryLabel label, CreationMode mode);
    ~PhysicMaterial() override;

    void Reset() override;
    // Creates the kit material when there is none (with the kit loaded) and applies the values.
    void AwakeAfterLoad(int mode) override;

    // Applies the values to target, else to the material's own kit material; with neither
    // nothing happens. Bounciness goes in clamped to [0, 1].
    void ApplyToKitMaterial(physx::PxMaterial* target) const;
    // Releases the kit material and forgets it.
    void ReleaseKitMaterial();
    physx::PxMaterial* GetKitMaterial() const { return m_KitMaterial; }

    float dynamicFriction;
    float staticFriction;
    float bounciness;
    int32_t frictionCombine; // kit combine mode
    int32_t bounceCombine;

private:
    physx::PxMaterial* m_KitMaterial;
};
