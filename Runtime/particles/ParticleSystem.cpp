#include "Runtime/particles/ParticleSystem.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/objects/transform/TransformHierarchy.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystemPropertyBinding.h"
#include "Runtime/particles/ParticleSystemRegistry.h"
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/modules/ColorBySpeedModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/ExternalForcesModule.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationBySpeedModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/SubModule.h"
#include "Runtime/particles/modules/TriggerModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/particles/values/ParticleRandom.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

VORLA_IMPLEMENT_OBJECT_CLASS(ParticleSystem)
VORLA_REGISTER_ENGINE_CLASS(ParticleSystem, &ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass);

namespace {

const char kPrewarmPrecisionMessage[] =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";
const int32_t kParticleSystemRendererClassID = 199;
const int kMaxSubEmitterDepth = 8;

// The render preparation of a camera's visible particle renderers: their geometry jobs.
void PrepareVisibleParticleRenderers(BaseRenderer* const* renderers, int32_t count, Camera* camera,
                                     const Matrix4x4f& worldToCamera)
{
    ParticleSystem::SyncJobs(false);
    ParticleSystemRenderer::ScheduleGeometryJobs(renderers, count, camera, worldToCamera);
}

void UpdateAfterSceneLoad()
{
    CollisionModule::OnSceneLoadFinished();
    ParticleSystem::UpdateAll();
    ParticleSystem::FinishFrame();
}

void OnTransformChangedMessage(Object* receiver, int, MessagePayload* payload)
{
    const int32_t mask = payload != nullptr && payload->type == kMessageParameterInt ? payload->intValue : 0;
    static_cast<ParticleSystem*>(receiver)->OnTransformChanged(mask);
}

ParticleSystem* ParticleSystemOn(Transform* transform)
{
    GameObject* gameObject = transform->GetGameObjectPtr();
    Component* found = gameObject != nullptr ? gameObject->FindComponentOfType(ParticleSystem::kClassID) : nullptr;
    return static_cast<ParticleSystem*>(found);
}

void SetPlayOnAwakeBelow(Transform* transform, bool value)
{
    if (ParticleSystem* system = ParticleSystemOn(transform))
        system->GetSettings().playOnAwake = value;
    for (Transform* child : transform->GetChildren())
        SetPlayOnAwakeBelow(child, value);
}

ParticleSystem* TopmostParticleSystem(ParticleSystem& system)
{
    ParticleSystem* topmost = &system;
    for (Transform* t = system.GetTransformPtr(); t != nullptr; t = t->GetParent())
        if (ParticleSystem* found = ParticleSystemOn(t))
            topmost = found;
    return topmost;
}

// The emission mesh went away or changed: after the jobs that may read it, the shape
// forgets it or rebuilds its triangle table.
void OnDidModifyMeshDeleteMessage(Object* receiver, int, MessagePayload*)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
    if (system.SurvivesSyncJobs(true))
        system.GetShapeModule().OnMeshDeleted();
}
void OnDidModifyMeshMessage(Object* receiver, int, MessagePayload*)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
    if (system.SurvivesSyncJobs(true))
        system.GetShapeModule().BuildTriangleTable();
}

ParticleSystem* ResolveParticleSystem(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && IsDerivedFrom(object, ParticleSystem::kClassID) ? static_cast<ParticleSystem*>(object)
                                                                                : nullptr;
}

// The six references of a sub-emitter module.
void GetSubEmitterIDs(const SubModule& sub, int32_t (&ids)[6])
{
    ids[0] = sub.subEmitterBirth;
    ids[1] = sub.subEmitterBirth1;
    ids[2] = sub.subEmitterCollision;
    ids[3] = sub.subEmitterCollision1;
    ids[4] = sub.subEmitterDeath;
    ids[5] = sub.subEmitterDeath1;
}

} // namespace

ParticleSystem::ParticleSystem(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_Particles(nullptr), m_Settings(new ParticleMainSettings()),
      m_State(new ParticleRuntimeState()), m_InitialModule(new InitialModule()), m_SizeModule(new SizeModule()),
      m_RotationModule(new RotationModule()), m_ColorModule(new ColorModule()), m_UVModule(new UVModule()),
      m_VelocityModule(new VelocityModule()), m_InheritVelocityModule(new InheritVelocityModule()),
      m_ForceModule(new ForceModule()), m_ExternalForcesModule(new ExternalForcesModule()),
      m_ClampVelocityModule(new ClampVelocityModule()), m_SizeBySpeedModule(new SizeBySpeedModule()),
      m_RotationBySpeedModule(new RotationBySpeedModule()), m_ColorBySpeedModule(new ColorBySpeedModule()),
      m_CollisionModule(new CollisionModule()), m_TriggerModule(new TriggerModule()), m_SubModule(new SubModule()),
      m_JobDeltaTime(1.0f), m_LastCollisionQuality(0), m_CollisionInterval(0), m_CollisionCountdown(0),
      m_RaycastBudget(0), m_ActiveIndex(-1)
{
    m_Particles = ParticleArrays::Create();
    ParticleSystemModule* const shared[ParticleArrays::kSharedModuleCount] = {
        m_ColorModule,           m_ColorBySpeedModule, m_InitialModule,     m_RotationModule,
        m_RotationBySpeedModule, m_SizeModule,         m_SizeBySpeedModule, m_UVModule};
    m_Particles->SetSharedModules(shared);
}

ParticleSystem::~ParticleSystem()
{
    delete m_State;
    delete m_Settings;
    delete m_VelocityModule;
    delete m_InheritVelocityModule;
    delete m_ForceModule;
    delete m_ExternalForcesModule;
    delete m_ClampVelocityModule;
    delete m_CollisionModule;
    delete m_TriggerModule;
    delete m_SubModule;
    // The eight shared modules and the arrays go with the last reference.
    m_Particles->Release();
}

void ParticleSystem::InitializeClass()
{
    ParticleSystemRegistry* registry = VorlaNew<ParticleSystemRegistry>(kMemLabelParticles);
    GetEngineCallbacks().visibleRenderers[kRendererTypeParticleSystem].Register(&PrepareVisibleParticleRenderers);
    registry->random.SetSeed(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
    SetParticleSystemRegistry(registry);

    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChangedMessage,
                           kOnTransformChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &OnDidModifyMeshDeleteMessage,
                           kOnDidModifyMeshDelete.parameterClassID);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &OnDidModifyMeshMessage, kOnDidModifyMesh.parameterClassID);
    RegisterParticleSystemAnimationBindings();

    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.slots[28] = &ParticleSystem::UpdateAll;
    loop.slots[35] = &ParticleSystem::FinishFrame;
    GetEngineCallbacks().onSceneLoadFinished.Register(&UpdateAfterSceneLoad);
}

void ParticleSystem::CleanupClass()
{
    CleanupParticleSystemAnimationBindings();
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr)
        return;
    SyncJobs(true);
    GetEngineCallbacks().onSceneLoadFinished.Unregister(&UpdateAfterSceneLoad);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    if (loop.slots[28] == &ParticleSystem::UpdateAll)
        loop.slots[28] = nullptr;
    if (loop.slots[35] == &ParticleSystem::FinishFrame)
        loop.slots[35] = nullptr;
    GetEngineCallbacks().visibleRenderers[kRendererTypeParticleSystem].Unregister(&PrepareVisibleParticleRenderers);
    // Systems still listed forget their place: the list goes now.
    for (ParticleSystem* system : registry->activeSystems)
        system->m_ActiveIndex = -1;
    SetParticleSystemRegistry(nullptr);
    VorlaDelete(registry, kMemLabelParticles);
}

ParticleArrays* ParticleSystem::RetainParticles() const
{
    m_Particles->Retain();
    return m_Particles;
}

void ParticleSystem::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    if (mode == 16)
        return;
    m_ShapeModule.AwakeFromLoad(*this, m_Settings->randomSeed);
    ReseedOwnModules();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || mode == 0 || !gameObject->IsActive())
        return;
    UpdateTransform();
    m_State->maxScriptSize = 0.0f;
    m_State->manuallyModified = false;
    if (IsPlayerRunning() && m_Settings->playOnAwake)
        Play(true);
    if (m_State->playing || m_Particles->GetParticleCount() > 0)
        AddToActiveList();
}

void ParticleSystem::PrepareDestroy()
{
    Component::PrepareDestroy();
    SyncJobs(true);
    RemoveFromActiveList();
    m_ShapeModule.ReleaseMeshData();
    m_ShapeModule.UnlinkMesh();
}

void ParticleSystem::Deactivate(int mode)
{
    Component::Deactivate(mode);
    if (!SurvivesSyncJobs(true))
        return;
    Stop();
    Clear(2);
    RemoveFromActiveList();
}

float ParticleSystem::EvaluateStartDelay() const
{
    return m_Settings->startDelay.Evaluate(0.0f, GetParticleRandomValue(m_Settings->randomSeed));
}

void ParticleSystem::Play(bool allowPrewarm)
{
    // The jobs' messages, and the prewarm's, may destroy this system: it is tested after each.
    const LiveObject<const ParticleSystem> self(*this);
    if (!SurvivesSyncJobs(true))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ParticleRuntimeState& state = *m_State;
    if (state.isSubEmitter) {
        if (!state.playing) {
            state.playing = true;
            state.stopped = true;
            AddToActiveList();
        }
        return;
    }
    state.stopEmitting = false;
    state.playing = true;
    state.firstUpdate = true;
    if (state.stopped) {
        if (m_Settings->autoRandomSeed) {
            if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
                m_Settings->randomSeed = registry->random.Get();
        }
        if (m_Settings->prewarm) {
            if (allowPrewarm && m_Settings->looping) {
                Simulate(true, true, 0.0f);
                // A prewarm that cannot be computed leaves the system stopped (a
                // successful one leaves it paused).
                if (!self.Alive() || state.stopped)
                    return;
            }
        } else {
            state.startDelayLeft = EvaluateStartDelay();
        }
        state.playing = true;
        state.stopped = false;
        state.time = 0.0f;
        state.loopCount = 0;
        state.manuallyModified = false;
        state.isProcedural = IsProceduralCompatible();
        state.accumulatedTime = 0.0f;
        state.emission = EmissionState();
        ReseedModules();
    }
    if (state.culled && CanCull()) {
        UpdateTransform();
        if (ParticleSystemRenderer* renderer = GetRenderer())
            renderer->SetWorldBounds(GetWorldBounds());
        if (IsPlayerRunning()) {
            if (TimeManager* time = GetTimeManagerPtr())
                state.cullTime = time->GetCurTime();
            RemoveFromActiveList();
        }
        return;
    }
    AddToActiveList();
}

void ParticleSystem::Stop()
{
    if (SurvivesSyncJobs(true))
        StopWithoutSync();
}

void ParticleSystem::StopWithoutSync()
{
    m_State->stopped = true;
    m_State->stopEmitting = true;
    if (TimeManager* time = GetTimeManagerPtr())
        m_State->stopTime = time->GetCurTime();
    if (m_Particles->GetParticleCount() == 0)
        ClearWithoutSync(3);
}

void ParticleSystem::Internal_Pause()
{
    if (!SurvivesSyncJobs(true))
        return;
    m_State->playing = false;
    m_State->stopped = false;
    RemoveFromActiveList();
}

void ParticleSystem::Clear(uint32_t flags)
{
    if (SurvivesSyncJobs(true))
        ClearWithoutSync(flags);
}

void ParticleSystem::ClearWithoutSync(uint32_t flags)
{
    m_Particles->Resize(0);
    for (ParticleEventList& list : m_Particles->triggerEvents)
        list.clear();
    for (uint64_t w = 0; w < m_Particles->triggerWordCount; ++w)
        m_Particles->triggerBits[w] = 0;
    m_State->emissionBatches.clear();
    m_State->cullTime = 0.0;
    m_State->stopTime = 0.0;
    if (m_State->stopEmitting)
        m_State->playing = false;
    if ((flags & kClearRecomputeBounds) != 0)
        UpdateBounds();
}

bool ParticleSystem::Internal_IsAlive() const
{
    return m_State->playing || !m_State->stopped || m_Particles->GetParticleCount() > 0;
}

void ParticleSystem::Simulate(bool restart, bool fixedTimeStep, float t)
{
    // The jobs' messages, and those of each update here, may destroy this system.
    const LiveObject<const ParticleSystem> self(*this);
    if (!SurvivesSyncJobs(true))
        return;
    ParticleRuntimeState& state = *m_State;
    if (!restart) {
        state.playing = true;
        if (!UpdateFull(t, fixedTimeStep, false))
            return;
    } else {
        ReseedModules();
        Stop();
        Clear(kClearRecomputeBounds);
        Play(false);
        if (!self.Alive())
            return;
        float prewarmTime = 0.0f;
        bool single = true;
        if (t != 0.0f && m_Settings->looping) {
            single = false;
        } else {
            prewarmTime = t;
            if (state.time == 0.0f)
                ConsumeStartDelay(state.startDelayLeft, prewarmTime);
        }
        float simulateTime = 0.0f;
        if (!ComputePrewarm(prewarmTime, simulateTime)) {
            Stop();
            Clear(kClearRecomputeBounds);
            return;
        }
        if (!UpdateFull(simulateTime, true, CanCull()))
            return;
        if (!single && !UpdateFull(t, fixedTimeStep, false))
            return;
    }
    state.playing = false;
    state.stopped = false;
    RemoveFromActiveList();
}

template <class TransferFunction> void ParticleSystem::TransferFields(TransferFunction& transfer)
{
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    Component::TransferFields(transfer);
    transfer.SetVersion(4);
    bool legacyInherit = false;
    if constexpr (kChecked) {
        legacyInherit = transfer.IsVersionAtMost(1);
        m_InitialModule->inheritVelocity = 0.0f;
    }
    const bool reading = TransferFunction::IsReading();
    const int32_t scalingBefore = m_Settings->scalingMode;
    m_Settings->Transfer(transfer);
    if (reading)
        m_Settings->CheckConsistency();
    transfer.Transfer(*m_InitialModule, "InitialModule");
    if (reading)
        m_InitialModule->CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    if (reading)
        m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    if (reading)
        m_EmissionModule.CheckConsistency();
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    if (reading)
        m_UVModule->CheckConsistency();
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_InheritVelocityModule, "InheritVelocityModule");
    if (reading)
        m_InheritVelocityModule->CheckConsistency();
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    if (reading)
        m_ClampVelocityModule->CheckConsistency();
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    if (reading)
        m_SizeBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    if (reading)
        m_RotationBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    if (reading)
        m_ColorBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    if (reading)
        m_CollisionModule->CheckConsistency();
    transfer.Transfer(*m_TriggerModule, "TriggerModule");
    if (reading)
        m_TriggerModule->CheckConsistency();
    transfer.Transfer(*m_SubModule, "SubModule");
    if (!reading)
        return;
    // Old data held one inherited velocity in the initial module.
    if (legacyInherit && m_InitialModule->inheritVelocity > 0.0f) {
        m_InheritVelocityModule->enabled = true;
        m_InheritVelocityModule->m_Curve.SetConstant(m_InitialModule->inheritVelocity);
    }
    m_State->isProcedural = IsProceduralCompatible();
    // Read particles are not procedural until the system restarts.
    m_State->manuallyModified = true;
    if (m_Settings->scalingMode != scalingBefore)
        m_State->transformNotifyPending = true;
}

void ParticleSystem::Transfer(StreamWriteTransfer& transfer)
{
    TransferFields(transfer);
}

void ParticleSystem::Transfer(StreamReadTransfer& transfer)
{
    SyncJobs(false);
    TransferFields(transfer);
}

void ParticleSystem::Transfer(PPtrRemapTransfer& transfer)
{
    TransferFields(transfer);
}

void ParticleSystem::Transfer(TypeTreeGenerator& transfer)
{
    TransferObjectRoot(*this, transfer, "ParticleSystem");
}

void ParticleSystem::Transfer(SwappedStreamReadTransfer& transfer)
{
    SyncJobs(false);
    TransferFields(transfer);
}

void ParticleSystem::Transfer(CheckedReadTransfer& transfer)
{
    SyncJobs(false);
    // A "Base" in another layout runs only its converter (none of the post-read steps).
    TransferObjectRoot(*this, transfer, "ParticleSystem");
}

void ParticleSystem::EnsureRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->FindComponentOfType(kParticleSystemRendererClassID) != nullptr)
        return;
    EngineString error;
    Component* renderer = AddComponent(*gameObject, kParticleSystemRendererClassID, nullptr, &error);
    if (renderer == nullptr) {
        ReportLogMessageFormat(kLogModeLog, 0, __LINE__, "%s", error.c_str());
        return;
    }
    // The new renderer starts with one empty material slot.
    Renderer& added = *static_cast<Renderer*>(renderer);
    if (added.GetMaterialCount() < 1)
        added.SetMaterialCount(1);
    added.SetMaterial(0, 0);
}

void ParticleSystem::PostAddReset()
{
    SyncJobs(false);
    EnsureRenderer();
    *m_Settings = ParticleMainSettings();
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        m_Settings->randomSeed = registry->random.Get();
    *m_InitialModule = InitialModule();
    m_ShapeModule = ShapeModule();
    m_EmissionModule = EmissionModule();
    *m_SizeModule = SizeModule();
    *m_RotationModule = RotationModule();
    *m_ColorModule = ColorModule();
    *m_UVModule = UVModule();
    *m_VelocityModule = VelocityModule();
    *m_InheritVelocityModule = InheritVelocityModule();
    *m_ForceModule = ForceModule();
    *m_ExternalForcesModule = ExternalForcesModule();
    *m_ClampVelocityModule = ClampVelocityModule();
    *m_SizeBySpeedModule = SizeBySpeedModule();
    *m_RotationBySpeedModule = RotationBySpeedModule();
    *m_ColorBySpeedModule = ColorBySpeedModule();
    *m_CollisionModule = CollisionModule();
    *m_TriggerModule = TriggerModule();
    *m_SubModule = SubModule();
}

void ParticleSystem::SetPlayOnAwake(bool value)
{
    ParticleSystem* topmost = TopmostParticleSystem(*this);
    if (Transform* transform = topmost->GetTransformPtr())
        SetPlayOnAwakeBelow(transform, value);
    else
        topmost->GetSettings().playOnAwake = value;
}

void ParticleSystem::OnTransformChanged(int32_t changeMask)
{
    if (!SurvivesSyncJobs(false))
        return;
    if ((changeMask & kTransformChangedParent) != 0 && (changeMask & kTransformChangedByAncestor) == 0)
        SetPlayOnAwake(TopmostParticleSystem(*this)->GetSettings().playOnAwake);
    // Culling sees the moved effect before the next update: the bounds follow the emitter.
    // The box is made from the simulation-space bounds and the new matrix, so that several
    // moves between two updates do not add up; the update takes the emitter's motion from
    // the recorded matrices, which stay as they are.
    GameObject* gameObject = GetGameObjectPtr();
    ParticleSystemRenderer* renderer = GetRenderer();
    if (gameObject == nullptr || !gameObject->IsActive() || renderer == nullptr)
        return;
    ParticleRuntimeState& state = *m_State;
    const Matrix4x4f previousLocalToWorld = state.localToWorld, previousWorldToLocal = state.worldToLocal;
    const Vector3f shapeScale = state.shapeScale, renderScale = state.renderScale;
    UpdateTransform();
    renderer->SetWorldBounds(GetWorldBounds());
    state.localToWorld = previousLocalToWorld;
    state.worldToLocal = previousWorldToLocal;
    state.shapeScale = shapeScale;
    state.renderScale = renderScale;
}

bool ParticleSystem::ComputePrewarm(float t, float& simulateTime)
{
    const TimeManager* timeManager = GetTimeManagerPtr();
    float fixedStep = timeManager != nullptr ? timeManager->GetFixedDeltaTime() : 0.0f;
    if (!(fixedStep > 0.0f))
        fixedStep = 0.02f; // a step that never advances would never end the walk below
    const float duration = m_Settings->lengthInSec;
    float maxLifetime = m_InitialModule->startLifetime.GetValueRange().max;
    if (m_SubModule->enabled) {
        const float chain = MaxSubEmitterLifetime(0);
        maxLifetime = chain > maxLifetime ? chain : maxLifetime;
    }
    if (!m_Settings->looping && maxLifetime + duration < t)
        return false;
    const float remainder = std::fmod(t, fixedStep);
    float start = t - maxLifetime - remainder;
    simulateTime = remainder + maxLifetime;
    if (!m_Settings->prewarm) {
        start = start > 0.0f ? start : 0.0f;
        simulateTime = simulateTime < t ? simulateTime : t;
    }
    const float sign = start < 0.0f ? -1.0f : 1.0f;
    const float unwrapped = start;
    if (start < 0.0f)
        start += duration * std::ceil(-start / duration);
    const float end = std::fabs(unwrapped) + start;
    m_State->time = std::fmod(start, duration);
    // Past float precision a fixed step no longer moves the clock: the walk below would
    // never end.
    if (!(fixedStep + end > end && fixedStep + start > start)) {
        ErrorStringObject(kPrewarmPrecisionMessage, GetInstanceID());
        return false;
    }
    EmissionState scratch;
    int32_t rateCount = 0;
    for (float time = start; time + 1e-4f < end; time += fixedStep)
        ComputeEmission(std::fmod(time, duration), std::fmod(time + fixedStep, duration), fixedStep,
                        Vector3f(0.0f, 0.0f, 0.0f), scratch, rateCount);
    m_State->emission.fraction = (sign > 0.0f ? scratch.fraction : 1.0f - scratch.fraction) + 1e-4f;
    return true;
}

float ParticleSystem::MaxSubEmitterLifetime(int depth) const
{
    if (depth >= kMaxSubEmitterDepth)
        return 0.0f;
    int32_t ids[6];
    GetSubEmitterIDs(*m_SubModule, ids);
    float longest = 0.0f;
    for (int32_t id : ids) {
        const ParticleSystem* sub = ResolveParticleSystem(id);
        if (sub == nullptr || sub == this)
            continue;
        float chain = sub->m_InitialModule->startLifetime.GetValueRange().max;
        if (sub->m_SubModule->enabled)
            chain += sub->MaxSubEmitterLifetime(depth + 1);
        longest = chain > longest ? chain : longest;
    }
    return longest + m_InitialModule->startLifetime.GetValueRange().max;
}

void ParticleSystem::ReseedOwnModules()
{
    const uint32_t seed = m_Settings->randomSeed;
    m_InitialModule->ResetRandomSeed(seed);
    m_EmissionModule.ResetSeed(seed);
    m_ShapeModule.ResetRandomSeed(seed);
    m_CollisionModule->SeedRandom(seed);
}

void ParticleSystem::ReseedModules()
{
    ReseedOwnModules();
    int32_t ids[6];
    GetSubEmitterIDs(*m_SubModule, ids);
    for (int32_t id : ids)
        if (ParticleSystem* sub = ResolveParticleSystem(id); sub != nullptr && sub != this)
            sub->ReseedOwnModules();
}

void ParticleSystem::AddToActiveList()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (m_ActiveIndex >= 0 || registry == nullptr)
        return;
    m_ActiveIndex = static_cast<int32_t>(registry->activeSystems.size());
    registry->activeSystems.push_back(this);
    m_Particles->Reserve(EstimateCapacity());
}

void ParticleSystem::RemoveFromActiveList()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (m_ActiveIndex < 0 || registry == nullptr) {
        m_ActiveIndex = -1;
        return;
    }
    dynamic_array<ParticleSystem*>& list = registry->activeSystems;
    ParticleSystem* last = list.back();
    list[static_cast<size_t>(m_ActiveIndex)] = last;
    last->m_ActiveIndex = m_ActiveIndex;
    list.pop_back();
    m_ActiveIndex = -1;
    if (list.capacity() > list.size() && list.size() >= ParticleSystemRegistry::kInitialCapacity) {
        dynamic_array<ParticleSystem*> shrunk(kMemLabelDynamicArray);
        shrunk.AssignRange(list.begin(), list.end());
        list.swap(shrunk);
    }
}

uint64_t ParticleSystem::EstimateCapacity() const
{
    const double maxLifetime = m_InitialModule->startLifetime.GetValueRange().max;
    const double maxRate = m_EmissionModule.rate.GetValueRange().max;
    double estimate = std::ceil(maxLifetime * maxRate);
    if (!(estimate > 0.0))
        estimate = 0.0;
    // The largest sum of burst maxima within one lifetime of a burst, in stored order.
    const int bursts = m_EmissionModule.m_BurstCount < 0 ? 0
                                                         : (m_EmissionModule.m_BurstCount > EmissionModule::kMaxBursts
                                                                ? EmissionModule::kMaxBursts
                                                                : m_EmissionModule.m_BurstCount);
    double window = 0.0;
    for (int i = 0; i < bursts; ++i) {
        double sum = m_EmissionModule.burstMax[i];
        for (int j = i + 1; j < bursts && m_EmissionModule.burstTime[j] <= m_EmissionModule.burstTime[i] + maxLifetime;
             ++j)
            sum += m_EmissionModule.burstMax[j];
        window = sum > window ? sum : window;
    }
    estimate += window;
    double capped = estimate < kMaxReservedParticles ? estimate : kMaxReservedParticles;
    const double maxParticles = m_InitialModule->maxNumParticles > 0 ? m_InitialModule->maxNumParticles : 0;
    capped = capped < maxParticles ? capped : maxParticles;
    const uint64_t count = static_cast<uint64_t>(capped);
    return (count + ParticleArrays::kCapacityStep - 1) / ParticleArrays::kCapacityStep * ParticleArrays::kCapacityStep;
}

void ParticleSystem::UpdateTransform()
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    ParticleRuntimeState& state = *m_State;
    switch (m_Settings->scalingMode) {
    case kParticleScalingHierarchy: {
        state.localToWorld = transform->GetLocalToWorldMatrix();
        state.shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
        const Matrix4x4f& m = state.localToWorld;
        state.renderScale = Vector3f(Magnitude(Vector3f(m.m_Data[0], m.m_Data[1], m.m_Data[2])),
                                     Magnitude(Vector3f(m.m_Data[4], m.m_Data[5], m.m_Data[6])),
                                     Magnitude(Vector3f(m.m_Data[8], m.m_Data[9], m.m_Data[10])));
        break;
    }
    case kParticleScalingShape:
        state.localToWorld = transform->GetLocalToWorldMatrixWithoutScale();
        state.shapeScale = transform->GetLossyWorldScale();
        state.renderScale = Vector3f(1.0f, 1.0f, 1.0f);
        break;
    default:
        // Local scaling, also for a mode a script stored outside 0..2.
        state.localToWorld = transform->GetLocalToWorldMatrixWithoutScale();
        state.localToWorld.Scale(transform->GetLocalScale());
        state.shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
        state.renderScale = transform->GetLocalScale();
        break;
    }
    if (!state.localToWorld.InvertAffineMatrix3D(state.worldToLocal))
        state.worldToLocal.SetIdentity();
}
