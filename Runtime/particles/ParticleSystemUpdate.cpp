// The per-frame update of the particle systems: UpdateAll prepares every listed system on
// the main thread and runs one job per system (systems that collide or trigger in a group
// the frame waits for, the others collected by SyncJobs); FinishFrame collects the rest and
// drops finished systems. A job touches only its own system's arrays, state and modules.
#include <algorithm>
#include <cmath>

#include "Runtime/camera/QualitySettings.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemRegistry.h"
#include "Runtime/particles/SubEmitterParams.h"
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/CollisionModule.h"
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
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"

namespace {

const float kMaxSubStep = 0.03f;
const float kMinSubStep = 1e-5f;
const size_t kStackJobBytes = 2000;
const int32_t kMaxSortedJobs = 64;
const int32_t kJobPriorityHigh = 1;
const int32_t kJobPriorityNormal = 0;

float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float FixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

bool IsRunnable(const ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

bool UsesPhysicsQueries(ParticleSystem& system)
{
    return system.GetCollisionModule().enabled || system.GetTriggerModule().enabled;
}

// A curve the closed-form simulation can integrate.
bool FitsPiecewise(const MinMaxCurve& curve)
{
    return curve.CanBuildPiecewise();
}

float UpperEnd(const MinMaxCurve& curve)
{
    return curve.GetValueRange().max;
}

} // namespace

float ParticleSystem::ComputeSubStep(float scaled, bool fixedTimeStep)
{
    if (fixedTimeStep)
        return FixedDeltaTime();
    if (scaled > kMaxSubStep)
        return scaled / std::ceil(scaled / kMaxSubStep);
    return scaled;
}

void ParticleSystem::SortUpdateJobs(JobArrayEntry* jobs, int32_t count)
{
    if (count > kMaxSortedJobs)
        return;
    std::stable_sort(jobs, jobs + count, [](const JobArrayEntry& a, const JobArrayEntry& b) {
        return static_cast<ParticleSystem*>(a.m_UserData)->GetParticles().GetParticleCount() >
               static_cast<ParticleSystem*>(b.m_UserData)->GetParticles().GetParticleCount();
    });
}

void ParticleSystem::ConsumeStartDelay(float& delayLeft, float& time)
{
    if (delayLeft > 0.0f) {
        delayLeft -= time;
        time = delayLeft > 0.0f ? 0.0f : -delayLeft;
        delayLeft = delayLeft > 0.0f ? delayLeft : 0.0f;
    }
}

void ParticleSystem::UpdateJob(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    system.Update(false, false, system.m_RaycastBudget, system.m_JobDeltaTime);
}

void ParticleSystem::UpdateAll()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    const float dt = FrameDeltaTime();
    if (registry == nullptr || dt == 0.0f)
        return;
    SyncJobs(true);
    dynamic_array<ParticleSystem*>& list = registry->activeSystems;
    for (size_t i = 0; i < list.size();) {
        ParticleSystem& system = *list[i];
        if (IsRunnable(system)) {
            system.PrepareUpdate(false, dt);
            ++i;
        } else {
            system.RemoveFromActiveList(); // the last entry moved here: examine it next
        }
    }
    const int32_t count = static_cast<int32_t>(list.size());
    if (count == 0)
        return;
    registry->jobsPending = true;
    DistributeRaycastBudget();

    // Two entry arrays of count entries each, on the stack while small.
    const size_t bytes = 2 * static_cast<size_t>(count) * sizeof(JobArrayEntry);
    JobArrayEntry stackEntries[kStackJobBytes / sizeof(JobArrayEntry)];
    JobArrayEntry* entries = bytes + 15 < kStackJobBytes
                                 ? stackEntries
                                 : static_cast<JobArrayEntry*>(VORLA_MALLOC(kMemLabelTempAlloc, bytes));
    JobArrayEntry* physics = entries;
    JobArrayEntry* others = entries + count;
    int32_t physicsCount = 0, otherCount = 0;
    for (ParticleSystem* system : list) {
        system->m_JobDeltaTime = dt;
        const JobArrayEntry entry = {&ParticleSystem::UpdateJob, system};
        if (UsesPhysicsQueries(*system))
            physics[physicsCount++] = entry;
        else
            others[otherCount++] = entry;
    }
    SortUpdateJobs(physics, physicsCount);
    SortUpdateJobs(others, otherCount);
    if (physicsCount > 0)
        ScheduleJobArray(registry->physicsJobs, physics, physicsCount, kJobPriorityHigh);
    if (otherCount > 0)
        ScheduleJobArray(registry->otherJobs, others, otherCount, kJobPriorityNormal);
    // The physics queries run while the main thread waits here; no physics step overlaps.
    WaitForJobGroup(registry->physicsJobs);
    if (entries != stackEntries)
        VORLA_FREE(kMemLabelTempAlloc, entries);
}

void ParticleSystem::SyncJobs(bool waitForGeometry)
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr)
        return;
    if (registry->jobsPending) {
        WaitForJobGroup(registry->physicsJobs);
        WaitForJobGroup(registry->otherJobs);
        registry->jobsPending = false;
        if (FrameDeltaTime() != 0.0f) {
            // Receivers of the messages may destroy, pause or start systems, which reorders
            // the list: the systems listed now are finished, each once, found by instance id.
            dynamic_array<int32_t> updated(kMemLabelTempAlloc);
            for (const ParticleSystem* system : registry->activeSystems)
                updated.push_back(system->GetInstanceID());
            for (const int32_t id : updated)
                if (Object* object = Object::IDToPointer(id))
                    static_cast<ParticleSystem*>(object)->FinishUpdate();
        }
    }
    if (waitForGeometry)
        WaitForGeometryFence();
}

void ParticleSystem::FinishFrame()
{
    SyncJobs(true);
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr)
        return;
    dynamic_array<ParticleSystem*>& list = registry->activeSystems;
    for (size_t i = 0; i < list.size();) {
        ParticleSystem& system = *list[i];
        if (system.m_Particles->GetParticleCount() == 0 && system.m_State->stopEmitting) {
            system.m_State->playing = false;
            system.RemoveFromActiveList();
        } else {
            ++i;
        }
    }
}

void ParticleSystem::PrepareUpdate(bool fixedTimeStep, float dt)
{
    ParticleRuntimeState& state = *m_State;
    state.previousPosition =
        Vector3f(state.localToWorld.m_Data[12], state.localToWorld.m_Data[13], state.localToWorld.m_Data[14]);
    UpdateTransform();
    int32_t capacity = 0;
    state.ReleaseSubEmitterData(); // a preparation never finished must not leak its copies
    if (m_SubModule->enabled) {
        const int32_t n = CollectSubEmitterParams();
        if (state.subEmitterCounts[kSubEmitterBirth] > 0)
            m_Particles->SetSubEmitterAccumulatorCount(state.subEmitterCounts[kSubEmitterBirth]);
        if (n > 0)
            capacity = EstimateSubEmissionCapacity(fixedTimeStep, n, dt);
        if (capacity > 0)
            state.pendingSubEmissions = static_cast<SubEmission*>(
                VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, static_cast<size_t>(capacity) * sizeof(SubEmission), 16));
    }
    state.pendingSubEmissionCount = 0;
    state.pendingSubEmissionCapacity = state.pendingSubEmissions != nullptr ? capacity : 0;
    if (m_ExternalForcesModule->enabled) {
        ExternalForcesModule::PrepareWindZoneRecords(*m_Settings, state);
        ExternalForcesModule::FillWindZoneRecords(*m_Settings, state);
    }
    if (m_CollisionModule->enabled)
        m_CollisionModule->PreparePlanes(state);
    if (m_ShapeModule.enabled && m_ShapeModule.IsMeshType())
        m_ShapeModule.AcquireMeshData(state.worldToLocal);
}

void ParticleSystem::Update(bool fixedTimeStep, bool deferred, uint32_t raycastBudget, float dt)
{
    ParticleRuntimeState& state = *m_State;
    state.raycastBudget = raycastBudget;
    state.collisionQueryBudget = static_cast<int32_t>(std::min<uint32_t>(raycastBudget, INT32_MAX));
    state.stepsLastUpdate = 0;
    if (m_CollisionModule->enabled && m_CollisionModule->type == 0 && m_Settings->moveWithTransform)
        CollisionModule::ConvertPlanesToLocal(state);
    const Vector3f position(state.localToWorld.m_Data[12], state.localToWorld.m_Data[13],
                            state.localToWorld.m_Data[14]);
    if (state.firstUpdate) {
        state.previousPosition = position;
        if (state.cullTime == 0.0)
            state.startDelayLeft = EvaluateStartDelay();
        state.firstUpdate = false;
    }
    if (dt > 1e-4f && state.playing)
        state.emitterVelocity =
            m_Settings->moveWithTransform ? Vector3f(0.0f, 0.0f, 0.0f) : (position - state.previousPosition) / dt;

    m_Particles->collisionEvents.clear();
    EnsureChannels();

    const float speed = m_Settings->speed > 0.0f ? m_Settings->speed : 0.0f;
    const float scaled = speed * dt;
    const float subStep = ComputeSubStep(scaled, fixedTimeStep);
    if (!(subStep >= kMinSubStep))
        return; // nothing to simulate: the previous bounds stay
    if (state.playing) {
        state.accumulatedTime += scaled;
        if (m_EmissionModule.m_Type == 1 && !state.stopEmitting) {
            const float duration = m_Settings->lengthInSec;
            const float t0 = state.time;
            float t1 = state.time + state.accumulatedTime;
            t1 = m_Settings->looping ? std::fmod(t1, duration) : std::min(duration, t1);
            int32_t rateCount = 0;
            const int32_t count = ComputeEmission(t0, t1, scaled, state.emitterVelocity, state.emission, rateCount);
            EmitFromEmission(static_cast<uint64_t>(rateCount), static_cast<uint64_t>(count), t1, scaled, 0.0f);
        }
        StepSimulation(subStep, deferred);
        if (deferred)
            EmitQueuedBatches();
    }
    UpdateBounds();
}

void ParticleSystem::StepSimulation(float subStep, bool deferred)
{
    ParticleRuntimeState& state = *m_State;
    const ParticleMainSettings& settings = *m_Settings;
    const float timeAtEntry = state.time;
    if (timeAtEntry == 0.0f)
        ConsumeStartDelay(state.startDelayLeft, state.accumulatedTime);
    if (state.accumulatedTime < subStep)
        return;
    float step = subStep;
    do {
        if (state.accumulatedTime > 10.0f)
            step = std::min(std::max(step, 1.0f), settings.lengthInSec);
        else if (state.accumulatedTime > 5.0f)
            step = std::min(std::max(step, 0.2f), settings.lengthInSec);
        else
            step = subStep;
        const float before = state.time;
        state.AdvanceTime(settings, step);
        const float after = state.time;
        const float remaining = std::max(state.accumulatedTime / step - 1.0f, 0.0f);
        if (after >= settings.lengthInSec && !settings.looping)
            StopWithoutSync();
        if (deferred) {
            for (EmissionBatch& batch : state.emissionBatches)
                batch.age += step;
        } else {
            SimulateStep(0, step);
        }
        ++state.stepsLastUpdate;
        state.lastStepLength = step;
        if (m_EmissionModule.m_Type != 1 && !state.stopEmitting) {
            float length = step;
            if (timeAtEntry == 0.0f)
                ConsumeStartDelay(state.startDelayLeft, length);
            if (length > 0.0f) {
                int32_t rateCount = 0;
                const int32_t count =
                    ComputeEmission(before, after, length, state.emitterVelocity, state.emission, rateCount);
                if (deferred) {
                    QueueEmissionBatch(after, length, count, static_cast<uint64_t>(rateCount));
                    state.accumulatedTime -= step;
                    continue;
                }
                EmitFromEmission(static_cast<uint64_t>(rateCount), static_cast<uint64_t>(count), after, length,
                                 remaining);
            }
        }
        state.accumulatedTime -= step;
        if (!deferred && state.accumulatedTime >= step && m_ExternalForcesModule->enabled)
            UpdateBounds();
    } while (state.accumulatedTime >= step);
}

void ParticleSystem::SimulateStep(uint64_t from, float step, uint64_t* watched)
{
    UpdateModules(from, m_Particles->GetParticleCount(), step);
    IntegrateAndKill(from, step, watched);
    UpdateModulesPost(from, step);
}

void ParticleSystem::UpdateModules(uint64_t from, uint64_t to, float step)
{
    if (from == to)
        return;
    const ParticleMainSettings& settings = *m_Settings;
    ParticleRuntimeState& state = *m_State;
    ParticleArrays& p = *m_Particles;
    const float randomize = m_InitialModule->randomizeRotationDirection;
    m_InitialModule->Update(settings, state, p, from, to, m_RotationModule->enabled || m_RotationBySpeedModule->enabled,
                            step);
    if (m_RotationModule->enabled)
        m_RotationModule->Update(settings, state, p, from, to, randomize);
    if (m_VelocityModule->enabled)
        m_VelocityModule->Update(settings, state, p, from, to);
    if (m_InheritVelocityModule->enabled)
        m_InheritVelocityModule->Update(settings, state, p, from, to);
    if (m_ForceModule->enabled)
        m_ForceModule->Update(settings, state, p, from, to, step);
    if (m_ExternalForcesModule->enabled)
        m_ExternalForcesModule->Update(settings, state, p, from, to, step);
    if (m_ClampVelocityModule->enabled)
        m_ClampVelocityModule->Update(settings, state, p, from, to, step);
    if (m_RotationBySpeedModule->enabled)
        m_RotationBySpeedModule->Update(settings, state, p, from, to, randomize);
}

void ParticleSystem::UpdateModulesPost(uint64_t from, float step)
{
    if (m_SubModule->enabled)
        m_SubModule->Update(*this, from, m_Particles->GetParticleCount(), step);
    if (m_CollisionModule->enabled)
        m_CollisionModule->Update(*this, from, step);
    if (m_TriggerModule->enabled)
        m_TriggerModule->Update(*this, from, step);
}

void ParticleSystem::KillParticle(uint64_t index)
{
    const int32_t deaths = m_SubModule->enabled ? m_State->subEmitterCounts[kSubEmitterDeath] : 0;
    for (int32_t i = 0; i < deaths; ++i) {
        EmissionState none;
        AddSubEmitterRequest(kSubEmitterDeath, i, index, 1e-4f, 1e-4f, 1.0f, none);
    }
    const uint64_t last = m_Particles->GetParticleCount() - 1;
    if (index != last)
        m_Particles->CopyParticle(index, last);
    m_Particles->Resize(last);
}

void ParticleSystem::IntegrateAndKill(uint64_t from, float step, uint64_t* watched)
{
    ParticleArrays& p = *m_Particles;
    uint64_t count = p.GetParticleCount();
    for (uint64_t i = from; i < count; ++i) {
        p.agePercent[i] += step * 100.0f * p.inverseStartLifetime[i];
        for (int axis = 0; axis < 3; ++axis)
            p.position[axis][i] += (p.velocity[axis][i] + p.animatedVelocity[axis][i]) * step;
    }
    // Highest index first, so that a moved particle is tested again in its new slot.
    for (uint64_t i = count; i-- > from;) {
        if (p.agePercent[i] > 100.0f) {
            KillParticle(i);
            if (watched != nullptr && *watched > 0)
                --*watched;
        }
    }
    count = p.GetParticleCount();
    if (p.angularVelocityPresent) {
        for (uint64_t i = from; i < count; ++i) {
            p.rotation[2][i] += p.angularVelocity[2][i] * step;
            if (p.rotation3D) {
                p.rotation[0][i] += p.angularVelocity[0][i] * step;
                p.rotation[1][i] += p.angularVelocity[1][i] * step;
            }
        }
    }
}

bool ParticleSystem::SurvivesSyncJobs(bool waitForGeometry)
{
    const LiveObject<const ParticleSystem> self(*this);
    SyncJobs(waitForGeometry);
    return self.Alive();
}

bool ParticleSystem::FinishUpdate()
{
    // Receivers of the messages may destroy this system: after each dispatch it is tested
    // before anything of it is read.
    const LiveObject<const ParticleSystem> self(*this);
    if (m_CollisionModule->enabled && m_CollisionModule->collisionMessages) {
        CollisionModule::SendCollisionMessages(*this);
        if (!self.Alive())
            return false;
    }
    if (m_TriggerModule->enabled) {
        TriggerModule::SendParticleTriggerMessage(*this);
        if (!self.Alive())
            return false;
    }
    for (ParticleEventList& list : m_Particles->triggerEvents)
        list.clear();
    if (m_State->pendingSubEmissionCount > 0)
        DispatchSubEmissions();
    m_State->ReleaseSubEmitterData();
    ExternalForcesModule::ReleaseWindZoneRecords(*m_State);
    CollisionModule::ReleasePlanes(*m_State);
    m_ShapeModule.ReleaseMeshData();
    if (ParticleSystemRenderer* renderer = GetRenderer())
        renderer->SetWorldBounds(GetWorldBounds());
    return true;
}

bool ParticleSystem::UpdateFull(float dt, bool fixedTimeStep, bool deferred)
{
    PrepareUpdate(fixedTimeStep, dt);
    Update(fixedTimeStep, deferred, 0, dt);
    return FinishUpdate();
}

bool ParticleSystem::IsProceduralCompatible() const
{
    if (!m_Settings->moveWithTransform || m_EmissionModule.m_Type == 1)
        return false;
    if (m_ExternalForcesModule->enabled || m_ClampVelocityModule->enabled || m_RotationBySpeedModule->enabled ||
        m_CollisionModule->enabled || m_TriggerModule->enabled || m_SubModule->enabled)
        return false;
    const RotationModule& rotation = *m_RotationModule;
    if (rotation.enabled && (!FitsPiecewise(rotation.curve) ||
                             (rotation.separateAxes && (!FitsPiecewise(rotation.x) || !FitsPiecewise(rotation.y)))))
        return false;
    const VelocityModule& velocity = *m_VelocityModule;
    if (velocity.enabled && (!FitsPiecewise(velocity.x) || !FitsPiecewise(velocity.y) || !FitsPiecewise(velocity.z)))
        return false;
    const ForceModule& force = *m_ForceModule;
    if (force.enabled &&
        (force.randomizePerFrame || !FitsPiecewise(force.x) || !FitsPiecewise(force.y) || !FitsPiecewise(force.z)))
        return false;
    return true;
}

bool ParticleSystem::CanCull() const
{
    // Stretched quads depend on the particles' velocities, which the closed form does not keep.
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->GetRenderMode() == kParticleBillboardStretched)
        return false;
    return m_State->isProcedural && !m_State->manuallyModified;
}

void ParticleSystem::EnsureChannels()
{
    ParticleArrays& p = *m_Particles;
    const bool rotation3D = m_InitialModule->rotation3D ||
                            (m_RotationModule->enabled && m_RotationModule->separateAxes) ||
                            (m_RotationBySpeedModule->enabled && m_RotationBySpeedModule->separateAxes);
    const bool angular = m_RotationModule->enabled || m_RotationBySpeedModule->enabled;
    const bool size3D = m_InitialModule->size3D || (m_SizeModule->enabled && m_SizeModule->separateAxes) ||
                        (m_SizeBySpeedModule->enabled && m_SizeBySpeedModule->separateAxes);
    const MinMaxCurve& inherit = m_InheritVelocityModule->m_Curve;
    const bool emitterVelocity =
        m_InheritVelocityModule->enabled && m_InheritVelocityModule->m_Mode == 0 &&
        (inherit.minMaxState == kMinMaxCurve || inherit.minMaxState == kMinMaxRandomBetweenCurves);
    if (rotation3D && !p.rotation3D)
        p.EnableRotation3D();
    if (angular && !p.angularVelocityPresent)
        p.EnableAngularVelocity();
    if (size3D && !p.size3D)
        p.EnableSize3D();
    if (emitterVelocity && !p.emitterVelocityPresent)
        p.EnableEmitterVelocity();
    // Flags of channels no longer needed are cleared; their storage stays.
    if (!rotation3D && !size3D) {
        p.rotation3D = false;
        p.size3D = false;
    }
    if (!angular)
        p.angularVelocityPresent = false;
    if (!emitterVelocity)
        p.emitterVelocityPresent = false;
}

void ParticleSystem::UpdateBounds()
{
    ParticleRuntimeState& state = *m_State;
    const ParticleArrays& p = *m_Particles;
    const uint64_t count = p.GetParticleCount();
    const ParticleSystemRenderer* renderer = GetRenderer();
    Vector3f minimum(0.0f, 0.0f, 0.0f), maximum(0.0f, 0.0f, 0.0f);
    if (CanCull()) {
        // Closed form: the emission axis (local +z) over the longest lifetime, widened by the
        // shape, gravity and the velocity and force modules' displacement.
        const float lifetime = UpperEnd(m_InitialModule->startLifetime);
        const FloatRange speed = m_InitialModule->startSpeed.GetValueRange();
        const float near = std::min(lifetime * speed.min, lifetime * speed.max);
        const float far = std::max(lifetime * speed.min, lifetime * speed.max);
        minimum.z = std::min(0.0f, near);
        maximum.z = std::max(0.0f, far);
        if (m_ShapeModule.enabled)
            m_ShapeModule.CalculateProceduralBounds(minimum, maximum, state.shapeScale, near, far);
        const Vector3f g = m_InitialModule->GetGravity(*m_Settings, state);
        for (int axis = 0; axis < 3; ++axis) {
            const float h = 0.5f * lifetime * lifetime * g[axis];
            maximum[axis] += std::max(h, 0.0f);
            minimum[axis] += std::min(h, 0.0f);
        }
        Vector3f low, high;
        if (m_VelocityModule->enabled) {
            m_VelocityModule->CalculateProceduralBounds(low, high, state.worldToLocal, lifetime);
            minimum += low;
            maximum += high;
        }
        if (m_ForceModule->enabled) {
            m_ForceModule->CalculateProceduralBounds(low, high, state.worldToLocal, lifetime);
            minimum += low;
            maximum += high;
        }
    } else if (count > 0) {
        minimum = maximum = Vector3f(p.position[0][0], p.position[1][0], p.position[2][0]);
        for (uint64_t i = 1; i < count; ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                minimum[axis] = std::min(minimum[axis], p.position[axis][i]);
                maximum[axis] = std::max(maximum[axis], p.position[axis][i]);
            }
        }
        if (renderer != nullptr && renderer->GetRenderMode() == kParticleBillboardStretched) {
            // Stretched quads run back from each particle along its velocity.
            const ParticleRendererSettings& r = renderer->GetSettings();
            for (uint64_t i = 0; i < count; ++i) {
                const Vector3f v(p.velocity[0][i] + p.animatedVelocity[0][i],
                                 p.velocity[1][i] + p.animatedVelocity[1][i],
                                 p.velocity[2][i] + p.animatedVelocity[2][i]);
                const float l2 = SqrMagnitude(v);
                const float size = p.size[0].size() > i ? p.size[0][i] : 0.0f;
                const float stretch = r.m_VelocityScale + (l2 <= 1e-5f ? 0.0f : size * r.m_LengthScale / std::sqrt(l2));
                for (int axis = 0; axis < 3; ++axis) {
                    const float tail = p.position[axis][i] - v[axis] * stretch;
                    minimum[axis] = std::min(minimum[axis], tail);
                    maximum[axis] = std::max(maximum[axis], tail);
                }
            }
        }
    }
    float margin = UpperEnd(m_InitialModule->startSize);
    if (p.size3D)
        margin =
            std::max(margin, std::max(UpperEnd(m_InitialModule->startSizeY), UpperEnd(m_InitialModule->startSizeZ)));
    margin *= 0.71f;
    if (m_SizeModule->enabled) {
        float factor = UpperEnd(m_SizeModule->curve);
        if (p.size3D)
            factor = std::max(factor, std::max(UpperEnd(m_SizeModule->y), UpperEnd(m_SizeModule->z)));
        margin *= factor;
    }
    if (m_SizeBySpeedModule->enabled) {
        float factor = UpperEnd(m_SizeBySpeedModule->curve);
        if (p.size3D)
            factor = std::max(factor, std::max(UpperEnd(m_SizeBySpeedModule->y), UpperEnd(m_SizeBySpeedModule->z)));
        margin *= factor;
    }
    margin = std::max(margin, state.maxScriptSize);
    if (renderer != nullptr) {
        const ParticleRendererSettings& r = renderer->GetSettings();
        if (r.m_RenderMode == kParticleMeshInstances && r.maxMeshExtent != 0.0f)
            margin *= r.maxMeshExtent;
        margin += std::max(std::fabs(r.m_Pivot.x), std::max(std::fabs(r.m_Pivot.y), std::fabs(r.m_Pivot.z)));
    }
    const Vector3f grow(margin, margin, margin);
    state.boundsMin = minimum - grow;
    state.boundsMax = maximum + grow;
}

AABB ParticleSystem::GetWorldBounds() const
{
    const AABB local((m_State->boundsMin + m_State->boundsMax) * 0.5f,
                     (m_State->boundsMax - m_State->boundsMin) * 0.5f);
    if (!m_Settings->moveWithTransform)
        return local;
    AABB world;
    TransformAABB(local, m_State->localToWorld, world);
    return world;
}

void ParticleSystem::DistributeRaycastBudget()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr)
        return;
    dynamic_array<ParticleSystem*> candidates(kMemLabelTempAlloc);
    for (ParticleSystem* system : registry->activeSystems) {
        const CollisionModule& collision = *system->m_CollisionModule;
        if (collision.quality != system->m_LastCollisionQuality) {
            system->m_CollisionInterval = system->m_CollisionCountdown = collision.quality == 2 ? 4 : 0;
            system->m_LastCollisionQuality = collision.quality;
        }
        system->m_RaycastBudget = 0;
        if (collision.enabled && collision.type == 1 && system->m_CollisionCountdown == 0 && IsRunnable(*system)) {
            if (collision.quality == 0)
                system->m_RaycastBudget = static_cast<uint32_t>(system->m_Particles->GetParticleCount());
            else
                candidates.push_back(system);
        }
        system->m_CollisionCountdown =
            system->m_CollisionCountdown > 0 ? system->m_CollisionCountdown - 1 : system->m_CollisionInterval;
    }
    // No candidates: nothing to share (and nothing to divide by).
    if (candidates.empty())
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    int64_t budget = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
    const int64_t share = std::max<int64_t>(budget / static_cast<int64_t>(candidates.size()), 0);
    for (ParticleSystem* system : candidates) {
        const int64_t given = std::min<int64_t>(share, static_cast<int64_t>(system->m_Particles->GetParticleCount()));
        system->m_RaycastBudget = static_cast<uint32_t>(given);
        budget = std::max<int64_t>(budget - given, 0);
    }
    // The remainder in candidate order, up to each system's particle count.
    for (ParticleSystem* system : candidates) {
        const int64_t particles = static_cast<int64_t>(system->m_Particles->GetParticleCount());
        const int64_t extra = std::min<int64_t>(particles - system->m_RaycastBudget, budget);
        if (extra > 0) {
            system->m_RaycastBudget += static_cast<uint32_t>(extra);
            budget -= extra;
        }
    }
}
