// The cloth of a skinned mesh renderer: the renderer's mesh, welded, becomes a kit cloth of
// the module's cloth scene. Every frame the skinning pass hands the freshly skinned
// vertices to the cloth (target pose, motion and separation constraints, colliders), the
// cloth scene steps late in the frame, and the simulated positions and normals are written
// back into the renderer's skinned vertices before they are uploaded. The settings take
// out-of-range values as the setters below say; the component that owns the cloth (its
// serialization and scripting) is outside the physics module.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"

class GameObject;
class SkinnedMeshRenderer;
namespace physx {
class PxCloth;
class PxClothFabric;
class PxScene;
} // namespace physx

// Per particle: how far it may leave its skinned position (<= 0: fixed to it), and how far
// behind the skinned surface its collision sphere sits.
struct ClothConstrainCoefficients
{
    float maxDistance;
    float collisionSphereDistance;
};

// Sphere colliders alone (first = second, or one side missing) or as a tapered capsule.
struct ClothSphereColliderPair
{
    int32_t first;
    int32_t second;
};

class Cloth
{
public:
    static constexpr float kUnlimited = 3.4028235e38f;

    // owner: the GameObject with the skinned mesh renderer; instanceID: the component's,
    // for messages.
    Cloth(GameObject* owner, int32_t instanceID);
    ~Cloth();
    Cloth(const Cloth&) = delete;
    Cloth& operator=(const Cloth&) = delete;

    // (Re)initialises the kit cloth from the renderer's mesh; every failure is logged and
    // leaves no kit cloth.
    void Create();
    // Releases the kit cloth and fabric, detaches from the renderer, counts to 0.
    void Cleanup();
    // Pushes every setting to the kit cloth, in the order of the setters below.
    void ApplyParameters();
    // The skinned vertices of this frame (render vertex i at vertices + i x stride; normals
    // may be null), written back by ReadBack. The buffers hold the renderer's vertex count.
    void SetUpSkinnedBuffers(Vector3f* vertices, Vector3f* normals, const void* tangents, int stride);
    void ReadBack();
    void SetUpColliders();
    void UpdateColliders();
    // Area-weighted particle normals from the triangles.
    void RecalculateNormals();

    // Out-of-range values are logged and corrected (a stretching stiffness <= 0 keeps the
    // previous value); with a kit cloth the value is applied at once.
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetUseTethers(bool value);
    void SetUseGravity(bool value);
    void SetDamping(float value);
    void SetInertiaScale(float value);
    void SetFriction(float value);
    void SetCollisionMassScale(float value);
    void SetUseContinuousCollision(bool value);
    void SetUseVirtualParticles(bool value);
    void SetSolverFrequency(float value);
    void SetSleepThreshold(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    bool GetUseGravity() const { return m_UseGravity; }
    float GetDamping() const { return m_Damping; }
    float GetFriction() const { return m_Friction; }
    float GetSolverFrequency() const { return m_SolverFrequency; }

    // The weight of the simulated positions against the skinned ones at read-back.
    void SetSimulationBlend(float blend) { m_SimulationBlend = blend; }
    // The next skinning replaces the particle positions by the skinned ones.
    void RequestParticleReset() { m_ParticleResetPending = true; }

    // One entry per particle (the set-up resizes); changes apply at the next skinning.
    dynamic_array<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }
    dynamic_array<int32_t>& GetCapsuleColliders() { return m_CapsuleColliders; }
    dynamic_array<ClothSphereColliderPair>& GetSphereColliders() { return m_SphereColliders; }

    physx::PxCloth* GetKitCloth() const { return m_KitCloth; }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    uint32_t GetRenderVertexCount() const { return m_RenderVertexCount; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }
    const dynamic_array<Vector3f>& GetParticlePositions() const { return m_ParticlePositions; }
    const dynamic_array<Vector3f>& GetParticleNormals() const { return m_ParticleNormals; }
    const dynamic_array<Vector4f>& GetCollisionSpheres() const { return m_CollisionSpheres; }
    // The kit cloth's last world bounds, which the renderer takes as its own.
    const AABB& GetBounds() const { return m_Bounds; }

private:
    SkinnedMeshRenderer* FindRenderer() const;
    void UpdateBounds();
    void ApplyTethers();
    void ApplyVirtualParticles();
    // Logs and corrects; true when the value was in range.
    bool CheckUnit(float& value) const;

    GameObject* m_Owner;
    int32_t m_InstanceID;
    float m_BendingStiffness = 1.0f;
    float m_StretchingStiffness = 1.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    float m_InertiaScale = 1.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = true;
    bool m_UseVirtualParticles = false;
    AABB m_Bounds;
    float m_SolverFrequency = 120.0f;
    float m_SleepThreshold = 0.1f;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients{kMemLabelPhysics};
    dynamic_array<int32_t> m_CapsuleColliders{kMemLabelPhysics};
    dynamic_array<ClothSphereColliderPair> m_SphereColliders{kMemLabelPhysics};
    dynamic_array<int32_t> m_UniqueSpheres{kMemLabelPhysics};
    dynamic_array<Vector4f> m_CollisionSpheres{kMemLabelPhysics};
    physx::PxCloth* m_KitCloth = nullptr;
    physx::PxClothFabric* m_Fabric = nullptr;
    physx::PxScene* m_ClothScene = nullptr;
    int32_t m_Mesh = 0;
    uint32_t m_ParticleCount = 0;
    uint32_t m_RenderVertexCount = 0;
    dynamic_array<uint16_t> m_RenderToParticle{kMemLabelPhysics};
    dynamic_array<uint16_t> m_Triangles{kMemLabelPhysics};
    dynamic_array<Vector3f> m_ParticlePositions{kMemLabelPhysics};
    dynamic_array<Vector3f> m_ParticleNormals{kMemLabelPhysics};
    Vector3f* m_Vertices = nullptr;
    Vector3f* m_Normals = nullptr;
    int m_Stride = 0;
    float m_SimulationBlend = 1.0f;
    bool m_ParticleResetPending = false;
    bool m_HasFixedParticles = false;
    Vector3f m_LastPosition;
};
