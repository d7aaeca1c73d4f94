// The project-wide 3D physics manager (class 55, manager context slot 9): the serialized
// physics settings, the scene's simulation-event callback and the bookkeeping of the
// physics world between steps. Every kit-facing operation does nothing without a kit.
#pragma once

#include <map>

#include "Platform/physx/PxScene.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/physics/PhysicMaterial.h"

class Collider;

namespace physx {
class PxShape;
}

// The two kit shapes of a pair: the trigger's (or first collider's), then the other's.
struct ShapePair
{
    physx::PxShape* first;
    physx::PxShape* second;
    bool operator<(const ShapePair& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
};

struct TriggerPairEntry
{
    bool removed = false;
    Collider* first = nullptr;
    Collider* second = nullptr;
};

class PhysicsManager : public GlobalGameManager, public physx::PxSimulationEventCallback
{
    VORLA_OBJECT_CLASS(PhysicsManager, GlobalGameManager, 55)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    typedef std::map<ShapePair, TriggerPairEntry> TriggerPairMap;
    enum
    {
        kLayerCount = 32,
        kClassVersion = 2,
    };

    PhysicsManager(MemoryLabel label, CreationMode mode);
    ~PhysicsManager() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;

    // Kit simulation events (inside the scene's result fetch, main thread).
    void onTrigger(physx::PxTriggerPair* pairs, uint32_t count) override;
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs,
                   uint32_t count) override;
    void onConstraintBreak(physx::PxConstraintInfo* constraints, uint32_t count) override;
    void onWake(physx::PxActor**, uint32_t) override {}
    void onSleep(physx::PxActor**, uint32_t) override {}

    // True when the layers do not collide; bad layer numbers log and give false.
    bool GetIgnoreCollision(int layerA, int layerB) const;
    void SetIgnoreCollision(int layerA, int layerB, bool ignore);
    // With the kit loaded, a value <= 0 is refused with an error.
    void SetDefaultContactOffset(float offset);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void UpdateDefaultMaterial();
    void SetDefaultMaterial(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    int GetSolverVelocityIterations() const { return m_SolverVelocityIterations; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }
    const dynamic_array<int32_t>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

    TriggerPairMap& GetTriggerStayPairs() { return m_TriggerStayPairs; }
    TriggerPairMap& GetTriggerTrackedPairs() { return m_TriggerTrackedPairs; }

    // Scene unload: empties the trigger tables, and rebuilds the scene when nothing rigid
    // is left in it.
    void ResetPhysicsSceneAfterUnload();
    // Installs this manager as the scene's simulation-event callback (client 0).
    void InstallAsEventCallback();

    // True when the second shape's collider is in the first's ignore list (filter words
    // 1 and 3 hold the colliders' addresses).
    // The fixed-step work: poses reset before the frame's first step, the step itself,
    // and interpolated poses after the steps.
    void ResetInterpolatedPoses();
    void FixedUpdate();
    void Interpolate();

    static bool IsIgnoredColliderPair(const physx::PxFilterData& a, const physx::PxFilterData& b);

    static void InitializeClass();
    static void CleanupClass();

private:
    void ClearTriggerPairs();
    void UnlinkBodyLists();
    void ClampIterations();

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    bool m_ColliderTransformMessages;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    TriggerPairMap m_TriggerStayPairs;
    dynamic_array<ShapePair> m_RemovedStayPairs;
    TriggerPairMap m_TriggerTrackedPairs;
    dynamic_array<ShapePair> m_RemovedTrackedPairs;
    int32_t m_SolverIterationCount;
    int32_t m_SolverVelocityIterations;
    dynamic_array<int32_t> m_ColliderClassIDs;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    bool m_HasRigidbodyClass;
};

// The manager in manager context slot 9, or null.
PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();
