// The abstract base of the 3D colliders (class 56). A collider owns one kit shape whose
// two filter records (simulation and query) hold:
//   word0 bits 0-7   the GameObject's layer; bits 8-31 extra pair flags requested by the body
//   word1            low 32 bits of the collider's address
//   word2 bit 4      the pair never collides; bits 0-13 collision-detection bits (continuous
//                    detection when one side's bits meet the other's shifted down by 2)
//   word3            high 32 bits of the collider's address
// A collider on a GameObject with a body (its own or a parent's) is a shape of the body's
// actor; otherwise it has a static actor of its own.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/gameobject/Component.h"

namespace physx {
class PxShape;
class PxRigidStatic;
class PxPhysics;
class PxMaterial;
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
    void SetEnabled(bool enabled);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);

    // (Re)creates the kit shape on body's actor, else on a static actor of its own; with
    // the kit absent, inactive or disabled, the shape is only released.
    void Create(Rigidbody* body);
    // Releases the shape (and the static actor), touching pairs reported lost.
    void ReleaseShape();
    // The attached body: one on this GameObject or the nearest parent's, else null.
    virtual Rigidbody* GetRigidbody() const;
    // Whether the collider takes part in scene queries and, attached to a body on another
    // GameObject, receives the trigger messages itself.
    virtual bool QueryTest() const { return true; }
    virtual bool TriggerTest() const { return true; }
    virtual void TransformChanged(int mask);
    // The collider's first own field; a mesh collider's mesh instance id (0 for others).
    int32_t GetLeadingValue() const { return m_LeadingValue; }
    virtual int32_t GetMeshID() const { return 0; }
    // The layer in both filter records, keeping word2 and word0's upper 24 bits.
    void ApplyLayerToFilterData();
    // The body recomputes its mass after a shape change.
    void UpdateBodyMass();

    // The collider named by a shape's filter words 1 and 3, or null.
    static Collider* FromFilterData(const physx::PxFilterData& data);
    uint32_t AddressLow() const;
    uint32_t AddressHigh() const;

    // The ignore list, sorted ascending by address.
    bool IsIgnoring(const Collider* other) const;
    void SetIgnoring(Collider* other, bool ignore);

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    static void InitializeClass();

protected:
    // The kit shape of the concrete collider, with its geometry in the frame of body (or
    // of the Transform, scaled, when there is none); null when it has none.
    virtual physx::PxShape* CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material) = 0;

    int32_t m_LeadingValue = 0;
    physx::PxShape* m_Shape = nullptr;
    physx::PxRigidStatic* m_StaticActor = nullptr;
    bool m_Enabled = true;
    bool m_IsTrigger = false;
    dynamic_array<const Collider*> m_IgnoredColliders;
};
