// The abstract base of the 3D colliders (class 56). A collider owns one kit shape whose
// two filter records (simulation and query) hold:
//   word0 bits 0-7   the GameObject's layer; bits 8-31 extra pair flags requested by the body
//   word1            low 32 bits of the collider's address
//   word2 bit 4      the pair never collides; bits 0-13 collision-detection bits (continuous
//                    detection when one side's bits meet the other's shifted down by 2)
//   word3            high 32 bits of the collider's address
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/gameobject/Component.h"

namespace physx {
class PxShape;
struct PxFilterData;
} // namespace physx

class Rigidbody;

class Collider : public Component
{
    VORLA_OBJECT_CLASS(Collider, Component, 56)

public:
    Collider(MemoryLabel label, CreationMode mode);
    ~Collider() override;

    physx::PxShape* GetShape() const { return m_Shape; }
    bool GetEnabled() const { return m_Enabled; }

    // The collider named by a shape's filter words 1 and 3, or null.
    static Collider* FromFilterData(const physx::PxFilterData& data);
    // Filter words 1 and 3 for this collider.
    uint32_t AddressLow() const;
    uint32_t AddressHigh() const;

    // The ignore list, sorted ascending by address.
    bool IsIgnoring(const Collider* other) const;
    void SetIgnoring(Collider* other, bool ignore);

    static void InitializeClass();

protected:
    int32_t m_LeadingValue = 0;
    physx::PxShape* m_Shape = nullptr;
    bool m_Enabled = true;
    dynamic_array<const Collider*> m_IgnoredColliders;
};
