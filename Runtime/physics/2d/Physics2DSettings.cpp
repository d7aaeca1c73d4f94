#include "Runtime/physics/2d/Physics2DSettings.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/physics/2d/Box2DAdapter.h"
#include "Runtime/physics/2d/Physics2DTuning.h"
#include "Runtime/physics/2d/Physics2DWorld.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Physics2DSettings)
VORLA_REGISTER_ENGINE_CLASS(Physics2DSettings, &Physics2DSettings::InitializeClass, nullptr,
                            &Physics2DSettings::CleanupClass);

namespace {

const float kDegreesToRadians = 0.017453292f;
const float kMinimumTuning = 0.0001f;
const float kMaximumTuning = 1000000.0f;
const uint32_t kAllLayers = 0xFFFFFFFFu;

// The stored form of the default material reference.
struct StoredMaterialReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return "PPtr<PhysicsMaterial2D>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

} // namespace

Physics2DTuning& GetPhysics2DTuning()
{
    static Physics2DTuning s_Tuning = {0.01f,
                                       1.0f,
                                       0.2f,
                                       8.0f * kDegreesToRadians,
                                       100.0f,
                                       100.0f * 100.0f,
                                       360.0f * kDegreesToRadians,
                                       (360.0f * kDegreesToRadians) * (360.0f * kDegreesToRadians),
                                       0.2f,
                                       0.75f,
                                       0.5f,
                                       0.01f,
                                       2.0f * kDegreesToRadians};
    return s_Tuning;
}

Physics2DSettings::Physics2DSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(label), m_DefaultMaterial(0), m_Gravity(0.0f, -9.81f),
      m_VelocityIterations(8), m_PositionIterations(3), m_VelocityThreshold(1.0f), m_MaxLinearCorrection(0.2f),
      m_MaxAngularCorrection(8.0f), m_MaxTranslationSpeed(100.0f), m_MaxRotationSpeed(360.0f),
      m_MinPenetrationForPenalty(0.01f), m_BaumgarteScale(0.2f), m_BaumgarteTimeOfImpactScale(0.75f),
      m_TimeToSleep(0.5f), m_LinearSleepTolerance(0.01f), m_AngularSleepTolerance(2.0f), m_QueriesHitTriggers(true),
      m_QueriesStartInColliders(true), m_ChangeStopsCallbacks(false)
{
}

void Physics2DSettings::Reset()
{
    GlobalGameManager::Reset();
    m_DefaultMaterial = 0;
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    PushTuningValues();
    m_LayerCollisionMatrix.ResizeFilled(kLayerCount, 0u, false);
    std::memset(m_LayerCollisionMatrix.data(), 0xFF, kLayerCount * sizeof(uint32_t));
}

// Version 2; version 1 named the two query flags "m_RaycastsHitTriggers" and
// "m_RaycastsStartInColliders". The remap pass visits only the material reference.
template <class TransferFunction> void Physics2DSettings::TransferFields(TransferFunction& transfer)
{
    StoredMaterialReference material{m_DefaultMaterial};
    if constexpr (TransferFunction::IsRemapping()) {
        transfer.Transfer(material, "m_DefaultMaterial");
    } else {
        transfer.SetVersion(2);
        transfer.Transfer(m_Gravity, "m_Gravity", 0x200000);
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
        transfer.Transfer(m_PositionIterations, "m_PositionIterations");
        transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
        transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
        transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
        transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
        transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
        transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
        transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
        transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
        transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
        transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
        bool oldNames = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            oldNames = transfer.IsVersionAtMost(1);
        if (oldNames) {
            transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
            transfer.Transfer(m_QueriesStartInColliders, "m_RaycastsStartInColliders");
        } else {
            transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
            transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
        }
        transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Physics2DSettings)

void Physics2DSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    float* const tuning[] = {&m_VelocityThreshold,          &m_MaxLinearCorrection, &m_MaxAngularCorrection,
                             &m_MaxTranslationSpeed,        &m_MaxRotationSpeed,    &m_BaumgarteScale,
                             &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,         &m_LinearSleepTolerance,
                             &m_AngularSleepTolerance};
    // A NaN fails both comparisons of std::clamp; it becomes the lower bound.
    for (float* value : tuning)
        *value = *value >= kMinimumTuning ? std::min(*value, kMaximumTuning) : kMinimumTuning;
    m_MinPenetrationForPenalty =
        m_MinPenetrationForPenalty >= kMinimumTuning ? std::min(m_MinPenetrationForPenalty, 1.0f) : kMinimumTuning;
    // Stored data may hold fewer words than the layers need; the missing ones collide with
    // everything, so that reading a layer never leaves the matrix.
    if (m_LayerCollisionMatrix.size() < kLayerCount)
        m_LayerCollisionMatrix.ResizeFilled(kLayerCount, kAllLayers, false);
}

void Physics2DSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    if (m_LayerCollisionMatrix.size() < kLayerCount)
        m_LayerCollisionMatrix.ResizeFilled(kLayerCount, kAllLayers, false);
    ApplyGravity();
    PushTuningValues();
}

void Physics2DSettings::ApplyGravity()
{
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
    }
}

void Physics2DSettings::PushTuningValues()
{
    Physics2DTuning& tuning = GetPhysics2DTuning();
    tuning.linearSlop = m_MinPenetrationForPenalty;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    tuning.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tuning.maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
    Box2DAdapter::ApplyVelocityThreshold(tuning.velocityThreshold);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__,
                               "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                               kLayerCount - 1);
        return false;
    }
    if (static_cast<size_t>(layerA) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[static_cast<size_t>(layerA)] & (1u << layerB)) == 0;
}

void Physics2DSettings::InitializeClass()
{
    // The field rename of "m_DeleteStopsCallbacks" is in the engine's rename table already.
    GetEngineCallbacks().onPreviousScenesDestroyed.Register(&Physics2DWorld::ResetIfEmpty);
    Physics2DWorld::Create();
}

void Physics2DSettings::CleanupClass()
{
    GetEngineCallbacks().onPreviousScenesDestroyed.Unregister(&Physics2DWorld::ResetIfEmpty);
    Physics2DWorld::Destroy();
}

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}

Physics2DSettings& GetPhysics2DSettings()
{
    return *GetPhysics2DSettingsPtr();
}
