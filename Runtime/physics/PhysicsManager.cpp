#include "Runtime/physics/PhysicsManager.h"

#include <type_traits>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysXRaycast.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"

VORLA_IMPLEMENT_OBJECT_CLASS(PhysicsManager)
VORLA_REGISTER_ENGINE_CLASS(PhysicsManager, &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);

namespace {

const uint32_t kAllLayers = 0xFFFFFFFFu;
const int32_t kRigidbodyClassID = 54;

void ResetInterpolatedPosesHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetInterpolatedPoses();
}

void FixedUpdateHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}

void InterpolateHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Interpolate();
}

void StepClothHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->StepCloth();
}

void SceneUnloadedHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetPhysicsSceneAfterUnload();
}

template <class TransferFunction> bool FieldWasRead(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        return transfer.LastFieldWasRead();
    else
        return true;
}

// Appends all-ones words up to the layer count; words present keep their values.
void PadLayerMatrix(dynamic_array<uint32_t>& matrix)
{
    while (matrix.size() < PhysicsManager::kLayerCount)
        matrix.push_back(kAllLayers);
}

int32_t ClampIterationCount(int32_t count)
{
    return count < 1 ? 1 : (count > 255 ? 255 : count);
}

} // namespace

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

PhysicsManager& GetPhysicsManager()
{
    return *static_cast<PhysicsManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

PhysicsManager::PhysicsManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(0.0f, -9.81f, 0.0f), m_SleepThreshold(0.005f),
      m_DefaultContactOffset(0.01f), m_BounceThreshold(2.0f), m_QueriesHitTriggers(true), m_EnableAdaptiveForce(false),
      m_ColliderTransformMessages(true), m_CachedDefaultMaterial(nullptr), m_TriggerEvents(kMemLabelPhysics),
      m_CollisionReports(kMemLabelPhysics), m_BrokenJoints(kMemLabelPhysics), m_RemovedStayPairs(kMemLabelPhysics),
      m_RemovedTrackedPairs(kMemLabelPhysics), m_SolverIterationCount(6), m_SolverVelocityIterations(1),
      m_ColliderClassIDs(label), m_LayerCollisionMatrix(label),
      m_HasRigidbodyClass(FindTypeInfoByClassID(kRigidbodyClassID) != nullptr)
{
    PadLayerMatrix(m_LayerCollisionMatrix);
    if (!IsPhysicsKitLoaded())
        return;
    UpdateDefaultMaterial();
    InstallAsEventCallback();
    FindAllDerivedClasses(Collider::kClassID, m_ColliderClassIDs, false);
}

PhysicsManager::~PhysicsManager()
{
    UnlinkBodyLists();
    for (CollisionReport* report : m_CollisionReports)
        VorlaDelete(report, kMemLabelPhysics);
    if (physx::PxScene* scene = GetPhysicsScene()) {
        if (scene->getSimulationEventCallback(0) == this)
            scene->setSimulationEventCallback(nullptr, 0);
    }
}

void PhysicsManager::InstallAsEventCallback()
{
    if (physx::PxScene* scene = GetPhysicsScene()) {
        scene->setSimulationEventCallback(nullptr, 0);
        scene->setSimulationEventCallback(this, 0);
    }
}

// Version 2 (the manager base stores nothing).
template <class TransferFunction> void PhysicsManager::TransferFields(TransferFunction& transfer)
{
    constexpr bool kReading = TransferFunction::IsReading();
    transfer.SetVersion(kClassVersion);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800 | 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", 0x800);

    // These go through the setters' rules, and a field the stored data lacks keeps the
    // current value.
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    if (kReading && FieldWasRead(transfer) && IsPhysicsKitLoaded())
        m_SleepThreshold = sleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    if (kReading && FieldWasRead(transfer))
        SetDefaultContactOffset(contactOffset);
    int32_t iterations = m_SolverIterationCount;
    transfer.Transfer(iterations, "m_SolverIterationCount");
    if (kReading && FieldWasRead(transfer) && IsPhysicsKitLoaded())
        m_SolverIterationCount = ClampIterationCount(iterations);
    int32_t velocityIterations = m_SolverVelocityIterations;
    transfer.Transfer(velocityIterations, "m_SolverVelocityIterations");
    if (kReading && FieldWasRead(transfer) && IsPhysicsKitLoaded())
        m_SolverVelocityIterations = ClampIterationCount(velocityIterations);

    bool versionOne = false;
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        versionOne = transfer.IsVersion(1);
    transfer.Transfer(m_QueriesHitTriggers, versionOne ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    // A stored matrix shorter than the layer count would be read past its end by the
    // layer test: the missing layers collide with everything.
    if (kReading)
        PadLayerMatrix(m_LayerCollisionMatrix);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(PhysicsManager)

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    if (!IsPhysicsKitLoaded())
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    PadLayerMatrix(m_LayerCollisionMatrix);
    m_SolverIterationCount = 6;
    m_SolverVelocityIterations = 1;
    ClearTriggerPairs();
}

void PhysicsManager::ClearTriggerPairs()
{
    m_TriggerStayPairs.clear();
    m_TriggerTrackedPairs.clear();
    // The removal lists give their storage back.
    m_RemovedStayPairs = dynamic_array<ShapePair>(kMemLabelPhysics);
    m_RemovedTrackedPairs = dynamic_array<ShapePair>(kMemLabelPhysics);
}

void PhysicsManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    physx::PxScene* scene = GetPhysicsScene();
    if (!IsPhysicsKitLoaded() || scene == nullptr)
        return;
    scene->setGravity(physx::PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    scene->setBounceThresholdVelocity(m_BounceThreshold);
    if (HasManagerInContext(ManagerContext::kPhysicsManager))
        UpdateDefaultMaterial();
}

void PhysicsManager::CleanupOnMainThread()
{
    UnlinkBodyLists();
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->setSimulationEventCallback(nullptr, 0);
    GlobalGameManager::CleanupOnMainThread();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->setGravity(physx::PxVec3(gravity.x, gravity.y, gravity.z));
}

bool PhysicsManager::GetIgnoreCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        ErrorFormat("layer numbers must be between 0 and %d", kLayerCount - 1);
        return false;
    }
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void PhysicsManager::SetIgnoreCollision(int layerA, int layerB, bool ignore)
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        ErrorFormat("layer numbers must be between 0 and %d", kLayerCount - 1);
        return;
    }
    if (ignore) {
        m_LayerCollisionMatrix[layerA] &= ~(1u << layerB);
        m_LayerCollisionMatrix[layerB] &= ~(1u << layerA);
    } else {
        m_LayerCollisionMatrix[layerA] |= 1u << layerB;
        m_LayerCollisionMatrix[layerB] |= 1u << layerA;
    }
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (IsPhysicsKitLoaded() && !(offset > 0.0f)) {
        ErrorStringObject("The default contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::UpdateDefaultMaterial()
{
    m_CachedDefaultMaterial = m_DefaultMaterial.Get();
    physx::PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr)
        return;
    physx::PxMaterial* first = nullptr;
    if (physics->getMaterials(&first, 1, 0) == 0 || first == nullptr)
        return;
    if (m_CachedDefaultMaterial != nullptr) {
        m_CachedDefaultMaterial->ApplyToKitMaterial(first);
    } else {
        first->setDynamicFriction(0.6f);
        first->setStaticFriction(0.6f);
        first->setRestitution(0.0f);
    }
}

bool PhysicsManager::IsIgnoredColliderPair(const physx::PxFilterData& a, const physx::PxFilterData& b)
{
    const Collider* first = Collider::FromFilterData(a);
    const Collider* second = Collider::FromFilterData(b);
    return first != nullptr && second != nullptr && first->IsIgnoring(second);
}

void PhysicsManager::ResetPhysicsSceneAfterUnload()
{
    if (!IsPhysicsKitLoaded())
        return;
    ClearTriggerPairs();
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    scene->fetchResults(true);
    if (scene->getNbActors(physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC |
                           physx::PxActorTypeSelectionFlag::eRIGID_STATIC) != 0)
        return;
    dynamic_array<Object*> materials(kMemLabelTempAlloc);
    Object::FindObjectsOfType(PhysicMaterial::kClassID, materials, false);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
    scene->setSimulationEventCallback(nullptr, 0);
    ReleasePhysicsScene();
    CreatePhysicsScene(m_EnableAdaptiveForce);
    InstallAsEventCallback();
    for (Object* material : materials)
        material->AwakeAfterLoad(0);
    AwakeAfterLoad(0);
}

void PhysicsManager::InitializeClass()
{
    PhysXRaycast::Create();
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    CreatePhysicsKit();
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.physicsFirstFixedStep = &ResetInterpolatedPosesHook;
    hooks.physicsFixedStep = &FixedUpdateHook;
    hooks.physicsAfterFixedSteps = &InterpolateHook;
    hooks.physicsAfterLateUpdate = &StepClothHook;
    GetEngineCallbacks().onPreviousScenesDestroyed.Register(&SceneUnloadedHook);
}

void PhysicsManager::CleanupClass()
{
    GetEngineCallbacks().onPreviousScenesDestroyed.Unregister(&SceneUnloadedHook);
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    if (hooks.physicsFixedStep == &FixedUpdateHook) {
        hooks.physicsFirstFixedStep = nullptr;
        hooks.physicsFixedStep = nullptr;
        hooks.physicsAfterFixedSteps = nullptr;
        hooks.physicsAfterLateUpdate = nullptr;
    }
    ReleasePhysicsKit();
    PhysXRaycast::Destroy();
}
