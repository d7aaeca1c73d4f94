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
#include "Runtime/physics/PhysicsLists.h"
#include "Runtime/physics/RaycastQuery.h"

class Collider;
class Component;
class SkinnedMeshRenderer;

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

// A trigger pair of the current step: status 4 touch found, 16 touch lost.
struct TriggerEvent
{
    uint32_t status;
    Collider* trigger;
    Collider* other;
};

struct ContactPointRecord
{
    Collider* thisCollider;
    Collider* otherCollider;
    Vector3f point;
    Vector3f normal;
    float separation;
};

// A contact pair of the current step, handed to the collision messages.
struct CollisionReport
{
    uint32_t events = 0;       // 4 touch found, 8 persists, 16 lost
    uint8_t recipientSide = 0; // 0 while the first object's side receives the message, 1 the second
    Component* owner0 = nullptr;
    Component* owner1 = nullptr;
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f impulse;
    Vector3f relativeVelocity;
    dynamic_array<ContactPointRecord> contacts{kMemLabelPhysics};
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
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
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
    enum
    {
        kBodyListCount = 64,
        kMaxContactPoints = 16,
    };
    // A body's write-back node goes to list (key mod 64); interpolated bodies to their list.
    void AddBody(BodyNode& node, int32_t key);
    void AddInterpolatedBody(BodyNode& node);
    // Logged once at the next fixed step, then unlinked.
    void AddDeferredMessage(DeferredPhysicsMessage& message);
    // Sets or clears the "OnTransformChanged" support of every collider class.
    void SetColliderTransformMessages(bool enabled);
    const dynamic_array<TriggerEvent>& GetTriggerEvents() const { return m_TriggerEvents; }
    const dynamic_array<CollisionReport*>& GetCollisionReports() const { return m_CollisionReports; }
    // A collider's shape is about to go: its touching trigger pairs get "OnTriggerExit"
    // now, from the colliders the tables remember, and are flagged removed.
    void ShapeRemoved(physx::PxShape* shape);
    // The recorded events become messages: triggers, stays, collisions, joint breaks.
    void DispatchMessages();

    // The fixed-step work: poses reset before the frame's first step, the step itself,
    // and interpolated poses after the steps.
    void ResetInterpolatedPoses();
    void FixedUpdate();
    void Interpolate();
    // Late in frames that render: skins the renderers with cloth, steps the cloth scene for
    // the frame's delta time, reads the cloths back and uploads the renderers' vertices.
    void StepCloth();

    static bool IsIgnoredColliderPair(const physx::PxFilterData& a, const physx::PxFilterData& b);

    // The scene queries of the scripting bindings (see RaycastQuery).
    bool Raycast(const Ray& ray, RaycastHit& out, int layerMask, int triggerInteraction, float distance)
    {
        return m_RaycastQuery.Raycast(ray, out, layerMask, triggerInteraction, distance);
    }
    const dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, int layerMask, int triggerInteraction, float distance)
    {
        return m_RaycastQuery.RaycastAll(ray, layerMask, triggerInteraction, distance);
    }

    static void InitializeClass();
    static void CleanupClass();

private:
    void ClearTriggerPairs();
    void UnlinkBodyLists();
    void LogDeferredMessages();
    void WriteBackBodies();
    void SendTriggerEvents();
    void SendTriggerStays();
    void SendCollisionMessages();
    void SendJointBreaks();
    void EraseRemovedPairs();
    // Flags the key's entry removed (once), appending the key to the removal list.
    static bool FlagRemoved(TriggerPairMap& map, dynamic_array<ShapePair>& removed, const ShapePair& key,
                            TriggerPairEntry* found);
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
    dynamic_array<TriggerEvent> m_TriggerEvents;
    dynamic_array<CollisionReport*> m_CollisionReports;
    dynamic_array<int32_t> m_BrokenJoints;
    TriggerPairMap m_TriggerStayPairs;
    dynamic_array<ShapePair> m_RemovedStayPairs;
    TriggerPairMap m_TriggerTrackedPairs;
    dynamic_array<ShapePair> m_RemovedTrackedPairs;
    int32_t m_SolverIterationCount;
    int32_t m_SolverVelocityIterations;
    dynamic_array<int32_t> m_ColliderClassIDs;
    PhysicsList m_InterpolatedBodies;
    PhysicsList m_BodyLists[kBodyListCount];
    PhysicsList m_DeferredMessages;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    bool m_HasRigidbodyClass;
    RaycastQuery m_RaycastQuery;
    dynamic_array<SkinnedMeshRenderer*> m_ClothRenderers{kMemLabelPhysics};
};

// The manager in manager context slot 9, or null.
PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();
