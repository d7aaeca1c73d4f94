// How particles come into being: the emission count of a step, spawning within
// maxNumParticles, the start values in the order initial module, shape, start speed and
// inherited velocity, the in-step advance of particles born part-way through a step, the
// script entry points, sub-emissions and the deferred batches of the closed-form
// simulation.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/SubEmitterParams.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/SubModule.h"
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/particles/values/ParticleRandom.h"

namespace {

const int32_t kStackEmitRecords = 16;
const int32_t kMaxSubEmissionRecords = 1024;

uint64_t RoundUp(uint64_t n, uint64_t step)
{
    return (n + step - 1) / step * step;
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

float LargestSize(const ScriptingParticle& r)
{
    const float xy = r.size.x > r.size.y ? r.size.x : r.size.y;
    return xy > r.size.z ? xy : r.size.z;
}

// The channels a script record's values need.
void EnableChannelsFor(ParticleArrays& p, const ScriptingParticle& r)
{
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    if (!(r.angularVelocity == zero) && !p.angularVelocityPresent)
        p.EnableAngularVelocity();
    if ((r.rotation.x != 0.0f || r.rotation.y != 0.0f || r.angularVelocity.x != 0.0f || r.angularVelocity.y != 0.0f) &&
        !p.rotation3D)
        p.EnableRotation3D();
    if ((r.size.x != r.size.y || r.size.y != r.size.z) && !p.size3D)
        p.EnableSize3D();
    if (!(r.axisOfRotation == zero) && !p.axisOfRotationPresent)
        p.EnableAxisOfRotation();
}

// The resolved systems of the two references of one sub-emitter kind, in slot order.
int32_t ResolveSubEmitters(const SubModule& sub, int kind, ParticleSystem* (&out)[2], const ParticleSystem* self)
{
    int32_t ids[2];
    switch (kind) {
    case kSubEmitterBirth:
        ids[0] = sub.subEmitterBirth;
        ids[1] = sub.subEmitterBirth1;
        break;
    case kSubEmitterCollision:
        ids[0] = sub.subEmitterCollision;
        ids[1] = sub.subEmitterCollision1;
        break;
    default:
        ids[0] = sub.subEmitterDeath;
        ids[1] = sub.subEmitterDeath1;
        break;
    }
    int32_t count = 0;
    for (int32_t id : ids) {
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        if (object == nullptr || !IsDerivedFrom(object, ParticleSystem::kClassID) || object == self)
            continue;
        out[count++] = static_cast<ParticleSystem*>(object);
    }
    return count;
}

} // namespace

bool ParticleSystem::HoldMeshData()
{
    return m_ShapeModule.enabled && m_ShapeModule.IsMeshType() && m_ShapeModule.AcquireMeshData(m_State->worldToLocal);
}

Matrix4x4f ParticleSystem::GetEmissionMatrix() const
{
    Matrix4x4f matrix;
    if (!m_Settings->moveWithTransform)
        matrix = m_State->localToWorld;
    return matrix;
}

int32_t ParticleSystem::ComputeEmission(float from, float to, float length, const Vector3f& emitterVelocity,
                                        EmissionState& emission, int32_t& rateCount)
{
    rateCount = 0;
    if (!m_EmissionModule.enabled)
        return 0;
    int32_t total = 0;
    CalculateEmission(emission, total, rateCount, m_EmissionModule.random, m_EmissionModule, emitterVelocity, from, to,
                      length, m_Settings->lengthInSec);
    return total;
}

uint64_t ParticleSystem::ReserveForEmit(uint64_t& count, uint64_t& oldCount)
{
    ParticleArrays& p = *m_Particles;
    oldCount = p.GetParticleCount();
    const uint64_t limit =
        m_InitialModule->maxNumParticles > 0 ? static_cast<uint64_t>(m_InitialModule->maxNumParticles) : 0;
    // Beyond the limit already (lowered, or filled by script): nothing more, nothing lost.
    count = oldCount >= limit ? 0 : (count < limit - oldCount ? count : limit - oldCount);
    const uint64_t start = RoundUp(oldCount, 4);
    if (count == 0)
        return start;
    p.Reserve(RoundUp(RoundUp(start + count, 4), ParticleArrays::kCapacityStep));
    p.Resize(start + count);
    return start;
}

void ParticleSystem::CompactNewParticles(uint64_t start, uint64_t oldCount, uint64_t count)
{
    ParticleArrays& p = *m_Particles;
    if (start != oldCount) {
        const uint64_t gap = start - oldCount;
        const uint64_t moved = count < gap ? count : gap;
        for (uint64_t j = 0; j < moved; ++j)
            p.CopyParticle(oldCount + j, start + count - moved + j);
    }
    p.Resize(oldCount + count);
}

void ParticleSystem::EmitFromEmission(uint64_t rateCount, uint64_t count, float endTime, float step, float remaining)
{
    if (count == 0)
        return;
    uint64_t oldCount = 0;
    const uint64_t start = ReserveForEmit(count, oldCount);
    if (count == 0)
        return;
    uint64_t watched = count;
    InitializeNewParticles(m_State->emission, m_State->emitterVelocity, GetEmissionMatrix(), start, step, endTime,
                           remaining, rateCount, watched);
    CompactNewParticles(start, oldCount, watched);
}

void ParticleSystem::InitializeNewParticles(const EmissionState& emission, const Vector3f& emitterVelocity,
                                            const Matrix4x4f& emitter, uint64_t start, float step, float endTime,
                                            float remaining, uint64_t rateCount, uint64_t& watched)
{
    ParticleArrays& p = *m_Particles;
    m_InitialModule->Start(*m_Settings, p, emitter, start, endTime);
    if (m_ShapeModule.enabled)
        m_ShapeModule.Start(*m_Settings, *m_State, p, emitter, start, true);
    ApplyStartVelocity(start, emitterVelocity, true, endTime);

    const uint64_t end = p.GetParticleCount();
    for (uint64_t i = start; i < end; ++i) {
        const uint64_t k = i - start;
        const float f = k < rateCount ? Clamp01((static_cast<float>(k) + emission.fraction) * emission.spacing) : 0.0f;
        const float age = f * step;
        UpdateModules(i, i + 1, age);
        const float back = (f + remaining) * step;
        for (int axis = 0; axis < 3; ++axis)
            p.position[axis][i] +=
                age * (p.velocity[axis][i] + p.animatedVelocity[axis][i]) - back * emitterVelocity[axis];
        p.agePercent[i] += age * 100.0f * p.inverseStartLifetime[i];
        if (p.angularVelocityPresent) {
            p.rotation[2][i] += age * p.angularVelocity[2][i];
            if (p.rotation3D) {
                p.rotation[0][i] += age * p.angularVelocity[0][i];
                p.rotation[1][i] += age * p.angularVelocity[1][i];
            }
        }
        if (m_SubModule->enabled)
            m_SubModule->Update(*this, i, i + 1, age);
    }
    for (uint64_t i = start; i < p.GetParticleCount();) {
        if (p.agePercent[i] > 100.0f) {
            KillParticle(i); // the last particle moved here: test the same index again
            if (watched > 0)
                --watched;
        } else {
            ++i;
        }
    }
}

void ParticleSystem::ApplyStartVelocity(uint64_t from, const Vector3f& emitterVelocity, bool applyStartSpeed, float t)
{
    ParticleArrays& p = *m_Particles;
    const uint64_t count = p.GetParticleCount();
    const float u = t / m_Settings->lengthInSec;
    if (applyStartSpeed) {
        const MinMaxCurve& speed = m_InitialModule->startSpeed;
        for (uint64_t i = from; i < count; ++i) {
            const float s =
                speed.Evaluate(u, GetParticleRandomValue(p.randomSeed[i] + InitialModule::kStartSpeedOffset));
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] *= s;
        }
    }
    const InheritVelocityModule& inherit = *m_InheritVelocityModule;
    if (m_Settings->moveWithTransform || !inherit.enabled || inherit.m_Mode != 0)
        return;
    const int state = inherit.m_Curve.minMaxState;
    if (state == kMinMaxConstant || state == kMinMaxRandomBetweenConstants) {
        for (uint64_t i = from; i < count; ++i) {
            const float k = inherit.m_Curve.Evaluate(
                0.0f, GetParticleRandomValue(p.randomSeed[i] + InheritVelocityModule::kRandomOffset));
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] += k * emitterVelocity[axis];
        }
    } else if (p.emitterVelocityPresent) {
        for (int axis = 0; axis < 3; ++axis)
            for (uint64_t i = from; i < count; ++i)
                p.emitterVelocity[axis][i] = emitterVelocity[axis];
    }
}

void ParticleSystem::EnsurePlaying()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (!m_State->playing) {
        m_State->playing = true;
        m_State->stopEmitting = true;
    }
    AddToActiveList();
}

void ParticleSystem::EnsureScriptChannels()
{
    ParticleArrays& p = *m_Particles;
    if (!p.axisOfRotationPresent)
        p.EnableAxisOfRotation();
    if (p.subEmitterAccumulatorCount < ParticleArrays::kMaxSubEmitterAccumulators)
        p.SetSubEmitterAccumulatorCount(ParticleArrays::kMaxSubEmitterAccumulators);
}

void ParticleSystem::Emit(int32_t count)
{
    if (count <= 0)
        return;
    if (!SurvivesSyncJobs(true))
        return;
    EnsurePlaying();
    if (m_Particles->GetParticleCount() == 0)
        EnsureChannels();
    ParticleRuntimeState& state = *m_State;
    const Matrix4x4f localToWorld = state.localToWorld, worldToLocal = state.worldToLocal;
    const Vector3f shapeScale = state.shapeScale, renderScale = state.renderScale;
    UpdateTransform();
    const bool held = HoldMeshData();
    EmitFromEmission(0, static_cast<uint64_t>(count), state.time, 0.0f, 0.0f);
    if (held)
        m_ShapeModule.ReleaseMeshData();
    state.localToWorld = localToWorld;
    state.worldToLocal = worldToLocal;
    state.shapeScale = shapeScale;
    state.renderScale = renderScale;
}

void ParticleSystem::Internal_Emit(const EmitParams& params, int32_t count)
{
    if (count <= 0)
        return;
    if (!SurvivesSyncJobs(true))
        return;
    ParticleRuntimeState& state = *m_State;
    ParticleArrays& p = *m_Particles;
    state.manuallyModified = true;
    EnsurePlaying();
    EnableChannelsFor(p, params.particle);

    ScriptingParticle stackRecords[kStackEmitRecords];
    ScriptingParticle* records = count <= kStackEmitRecords
                                     ? stackRecords
                                     : static_cast<ScriptingParticle*>(VORLA_MALLOC(
                                           kMemLabelTempAlloc, static_cast<size_t>(count) * sizeof(ScriptingParticle)));
    for (int32_t j = 0; j < count; ++j)
        records[j] = params.particle;
    m_InitialModule->FillEmitDefaults(p, GetEmissionMatrix(), params, records, count);
    for (int32_t j = 0; j < count; ++j) {
        ScriptingParticle& r = records[j];
        r.remainingLifetime = r.remainingLifetime < r.startLifetime ? r.remainingLifetime : r.startLifetime;
        const float largest = LargestSize(r);
        state.maxScriptSize = state.maxScriptSize > largest ? state.maxScriptSize : largest;
    }
    const uint64_t first = p.GetParticleCount();
    p.AppendFromEmitRecords(records, count, state.emitterVelocity);
    if (records != stackRecords)
        VORLA_FREE(kMemLabelTempAlloc, records);

    if ((!params.positionSupplied || params.shapeAppliedToPosition) && m_ShapeModule.enabled) {
        const bool held = HoldMeshData();
        m_ShapeModule.Start(*m_Settings, state, p, GetEmissionMatrix(), first, !params.axisOfRotationSupplied);
        if (held)
            m_ShapeModule.ReleaseMeshData();
    }
    ApplyStartVelocity(first, state.emitterVelocity, !params.velocitySupplied, state.time);
    if (!state.playing)
        UpdateBounds();
}

void ParticleSystem::Internal_EmitOld(const ScriptingParticle& particle)
{
    if (!SurvivesSyncJobs(true))
        return;
    ParticleRuntimeState& state = *m_State;
    state.manuallyModified = true;
    ScriptingParticle record = particle;
    record.remainingLifetime =
        record.remainingLifetime < record.startLifetime ? record.remainingLifetime : record.startLifetime;
    const float largest = LargestSize(record);
    state.maxScriptSize = state.maxScriptSize > largest ? state.maxScriptSize : largest;
    if (!(record.remainingLifetime > 0.0f))
        return;
    EnsurePlaying();
    EnableChannelsFor(*m_Particles, record);
    m_Particles->AppendFromEmitRecords(&record, 1, state.emitterVelocity);
    if (!state.playing)
        UpdateBounds();
}

void ParticleSystem::SetParticles(const ScriptingParticle* records, int32_t count)
{
    if (!SurvivesSyncJobs(true))
        return;
    ParticleRuntimeState& state = *m_State;
    ParticleArrays& p = *m_Particles;
    state.manuallyModified = true;
    count = count > 0 ? count : 0;
    EnsureScriptChannels();
    p.Reserve(RoundUp(static_cast<uint64_t>(count), ParticleArrays::kCapacityStep));
    p.Resize(static_cast<uint64_t>(count));
    if (count > 0)
        p.CopyFromScript(records, count, 0);
    for (int32_t j = 0; j < count; ++j) {
        // The remaining lifetime is at most the start lifetime: agePercent not below 0.
        if (p.agePercent[static_cast<uint64_t>(j)] < 0.0f)
            p.agePercent[static_cast<uint64_t>(j)] = 0.0f;
        const float largest = LargestSize(records[j]);
        state.maxScriptSize = state.maxScriptSize > largest ? state.maxScriptSize : largest;
    }
    // A record without remaining lifetime dies here, in the same call.
    for (uint64_t i = p.GetParticleCount(); i-- > 0;)
        if (p.agePercent[i] >= 100.0f)
            KillParticle(i);
    UpdateBounds();
    if (ParticleSystemRenderer* renderer = GetRenderer()) {
        UpdateTransform();
        renderer->SetWorldBounds(GetWorldBounds());
    }
}

void ParticleSystem::GetParticles(ScriptingParticle* records, int32_t count)
{
    if (!SurvivesSyncJobs(true))
        return;
    EnsureScriptChannels();
    const uint64_t available = m_Particles->GetParticleCount();
    if (count <= 0)
        return;
    m_Particles->CopyToScript(records,
                              static_cast<uint64_t>(count) < available ? count : static_cast<int32_t>(available), 0);
}

int32_t ParticleSystem::CollectSubEmitterParams()
{
    ParticleRuntimeState& state = *m_State;
    int32_t total = 0;
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind) {
        ParticleSystem* systems[2];
        const int32_t count = ResolveSubEmitters(*m_SubModule, kind, systems, this);
        if (count == 0)
            continue;
        SubEmitterParams* params = static_cast<SubEmitterParams*>(
            VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, static_cast<size_t>(count) * sizeof(SubEmitterParams), 16));
        for (int32_t i = 0; i < count; ++i) {
            ParticleSystem& sub = *systems[i];
            SubEmitterParams* record = new (&params[i]) SubEmitterParams();
            record->emission = sub.m_EmissionModule;
            record->system = &sub;
            if (kind == kSubEmitterBirth) {
                record->startLifetime = sub.m_InitialModule->startLifetime.scalar;
                record->startDelay = sub.EvaluateStartDelay();
                record->duration = sub.m_Settings->looping ? FLT_MAX : sub.m_Settings->lengthInSec;
            }
            sub.EnsureChannels();
            sub.m_State->isSubEmitter = true;
            sub.m_State->stopEmitting = true;
            sub.m_State->manuallyModified = true;
        }
        state.subEmitters[kind] = params;
        state.subEmitterCounts[kind] = count;
        total += count;
    }
    return total;
}

int32_t ParticleSystem::EstimateSubEmissionCapacity(bool fixedTimeStep, int32_t n, float dt)
{
    const float step = ComputeSubStep(dt, fixedTimeStep) * m_Settings->speed;
    if (!(step >= 1e-4f) || n <= 0)
        return 0;
    const ParticleMainSettings& settings = *m_Settings;
    double alive = static_cast<double>(m_Particles->GetParticleCount());
    double total = 0.0;
    float t = m_State->time;
    float left = dt;
    EmissionState scratch = m_State->emission;
    while (left >= step) {
        const float previous = left;
        left -= step;
        if (!(left < previous))
            break; // past float precision a step no longer shortens what is left

        float next = t + (dt - left);
        float length;
        if (settings.looping) {
            next = std::fmod(next, settings.lengthInSec);
            length = step;
        } else {
            next = next < settings.lengthInSec ? next : settings.lengthInSec;
            length = next - t;
        }
        int32_t rateCount = 0;
        alive += ComputeEmission(t, next, length, m_State->emitterVelocity, scratch, rateCount);
        total += alive;
        if (n * total >= kMaxSubEmissionRecords)
            break;
        t = next;
    }
    const double records = n * (alive + total + 5.0);
    return records < kMaxSubEmissionRecords ? static_cast<int32_t>(records) : kMaxSubEmissionRecords;
}

void ParticleSystem::GetParticleWorldPositionAndVelocity(uint64_t j, Vector3f& position, Vector3f& velocity) const
{
    const ParticleArrays& p = *m_Particles;
    position = Vector3f(p.position[0][j], p.position[1][j], p.position[2][j]);
    velocity = Vector3f(p.velocity[0][j] + p.animatedVelocity[0][j], p.velocity[1][j] + p.animatedVelocity[1][j],
                        p.velocity[2][j] + p.animatedVelocity[2][j]);
    if (m_Settings->moveWithTransform) {
        position = m_State->localToWorld.MultiplyPoint3(position);
        velocity = m_State->localToWorld.MultiplyVector3(velocity);
    }
}

void ParticleSystem::AddSubEmitterRequest(int kind, int32_t index, uint64_t j, float time, float step, float duration,
                                          EmissionState& accumulator)
{
    ParticleRuntimeState& state = *m_State;
    if (kind < 0 || kind >= kSubEmitterKindCount || index < 0 || index >= state.subEmitterCounts[kind])
        return;
    const SubEmitterParams& sub = state.subEmitters[kind][index];
    XorshiftRandom& random = sub.system->m_EmissionModule.random;
    SubEmission request = {};
    GetParticleWorldPositionAndVelocity(j, request.position, request.velocity);
    int32_t count = 0;
    int32_t rateCount = 0;
    if (kind == kSubEmitterBirth) {
        const float t0 = time - step > 0.0f ? time - step : 0.0f;
        CalculateEmission(accumulator, count, rateCount, random, sub.emission, request.velocity, t0, time, time - t0,
                          duration);
        request.emission = accumulator;
    } else {
        if (sub.emission.m_BurstCount <= 0)
            return;
        // Only the first burst counts: a count in [min, max), or (max, min] when reversed.
        const int64_t a = sub.emission.burstMin[0];
        const int64_t b = sub.emission.burstMax[0];
        int64_t n = a;
        if (a < b)
            n = a + static_cast<int64_t>(random.Get() % static_cast<uint64_t>(b - a));
        else if (a > b)
            n = a - static_cast<int64_t>(random.Get() % static_cast<uint64_t>(a - b));
        count = static_cast<int32_t>(n);
    }
    if (count <= 0 || state.pendingSubEmissionCount >= state.pendingSubEmissionCapacity)
        return;
    request.kind = kind;
    request.slot = index;
    request.count = count;
    request.rateCount = rateCount;
    request.interval = step;
    request.time = time;
    request.age = 0.0f;
    state.pendingSubEmissions[state.pendingSubEmissionCount++] = request;
}

void ParticleSystem::DispatchSubEmissions()
{
    ParticleRuntimeState& state = *m_State;
    ParticleSystem* targets[kSubEmitterKindCount][2];
    int32_t counts[kSubEmitterKindCount];
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        counts[kind] = ResolveSubEmitters(*m_SubModule, kind, targets[kind], this);
    for (int32_t i = 0; i < state.pendingSubEmissionCount; ++i) {
        const SubEmission& record = state.pendingSubEmissions[i];
        if (record.kind < 0 || record.kind >= kSubEmitterKindCount)
            continue;
        if (record.slot < 0 || record.slot >= counts[record.kind])
            continue;
        targets[record.kind][record.slot]->EmitSubEmission(record);
    }
    state.pendingSubEmissionCount = 0;
}

void ParticleSystem::EmitSubEmission(const SubEmission& record)
{
    if (record.count <= 0)
        return;
    ParticleRuntimeState& state = *m_State;
    const ParticleMainSettings& settings = *m_Settings;
    const float speed = Magnitude(record.velocity);
    const Vector3f direction = speed > 1e-5f ? record.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    const float k = std::fabs(direction.z);
    const Vector3f up = k * Vector3f(0.0f, 1.0f, 0.0f) + (1.0f - k) * Vector3f(0.0f, 0.0f, 1.0f);
    Matrix3x3f rotation;
    if (!LookRotation(direction, up, rotation))
        rotation = Matrix3x3f();
    Matrix4x4f emitter(rotation);
    emitter.SetPosition(record.position);
    Vector3f velocity = record.velocity;
    if (settings.moveWithTransform) {
        Matrix4x4f local = state.worldToLocal;
        local *= emitter;
        emitter = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    float time = record.time;
    if (settings.looping)
        time = std::fmod(time, settings.lengthInSec);

    uint64_t count = static_cast<uint64_t>(record.count);
    uint64_t oldCount = 0;
    const uint64_t start = ReserveForEmit(count, oldCount);
    if (count == 0)
        return;
    uint64_t watched = count;
    const uint64_t rateCount = record.rateCount > 0 ? static_cast<uint64_t>(record.rateCount) : 0;
    const bool held = HoldMeshData();
    InitializeNewParticles(record.emission, velocity, emitter, start, record.interval, time, 0.0f, rateCount, watched);
    if (held)
        m_ShapeModule.ReleaseMeshData();
    if (start == 0) {
        EnsurePlaying();
        state.stopEmitting = true;
        if (TimeManager* timeManager = GetTimeManagerPtr())
            state.stopTime = timeManager->GetCurTime();
    }
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float fixedStep = timeManager != nullptr ? timeManager->GetFixedDeltaTime() : 0.0f;
    if (fixedStep > 1e-4f) {
        // Every new particle has died after its lifetime; the loop also ends when a step no
        // longer changes the age (float precision).
        for (float age = record.age; age >= fixedStep && watched > 0;) {
            SimulateStep(start, fixedStep, &watched);
            const float next = age - fixedStep;
            if (!(next < age))
                break;
            age = next;
        }
    }
    CompactNewParticles(start, oldCount, watched);
}

void ParticleSystem::QueueEmissionBatch(float endTime, float step, int64_t count, uint64_t rateCount)
{
    ParticleRuntimeState& state = *m_State;
    int64_t queued = 0;
    for (const EmissionBatch& batch : state.emissionBatches)
        queued += batch.count;
    const int64_t limit = m_InitialModule->maxNumParticles > 0 ? m_InitialModule->maxNumParticles : 0;
    const int64_t allowed = count + queued < limit ? count + queued : limit;
    if (allowed <= queued)
        return;
    EmissionBatch batch;
    batch.time = endTime;
    batch.age = 0.0f;
    batch.fraction = state.emission.fraction;
    batch.spacingTimesStep = state.emission.spacing * step;
    batch.count = allowed - queued;
    batch.rateCount = rateCount < static_cast<uint64_t>(batch.count) ? rateCount : static_cast<uint64_t>(batch.count);
    state.emissionBatches.push_back(batch);
}

void ParticleSystem::EmitQueuedBatches()
{
    ParticleRuntimeState& state = *m_State;
    dynamic_array<EmissionBatch>& batches = state.emissionBatches;
    if (batches.empty())
        return;
    ParticleArrays& p = *m_Particles;
    const Vector3f g = m_InitialModule->GetGravity(*m_Settings, state);
    const Matrix4x4f emitter = GetEmissionMatrix();
    uint64_t total = 0;
    for (const EmissionBatch& batch : batches)
        total += static_cast<uint64_t>(batch.count > 0 ? batch.count : 0);
    p.Resize(0);
    p.Reserve(RoundUp(total, ParticleArrays::kCapacityStep));
    // Batches whose particles have all died go (the last batch takes the place).
    dynamic_array<uint64_t> ends(kMemLabelTempAlloc);
    for (size_t b = 0; b < batches.size();) {
        const uint64_t before = p.GetParticleCount();
        m_InitialModule->StartBatch(*m_Settings, state, p, batches[b]);
        if (p.GetParticleCount() == before) {
            batches[b] = batches.back();
            batches.pop_back();
        } else {
            ends.push_back(p.GetParticleCount());
            ++b;
        }
    }
    if (m_ShapeModule.enabled)
        m_ShapeModule.Start(*m_Settings, state, p, emitter, 0, true);
    const MinMaxCurve& speed = m_InitialModule->startSpeed;
    uint64_t i = 0;
    for (size_t b = 0; b < batches.size(); ++b) {
        const float u = batches[b].time / m_Settings->lengthInSec;
        for (; i < ends[b]; ++i) {
            const float s =
                speed.Evaluate(u, GetParticleRandomValue(p.randomSeed[i] + InitialModule::kStartSpeedOffset));
            // The particle's age, as its batch start recorded it.
            const float age = p.agePercent[i] * 0.01f / p.inverseStartLifetime[i];
            for (int axis = 0; axis < 3; ++axis) {
                const float v = p.velocity[axis][i] * s;
                p.position[axis][i] += age * v + 0.5f * age * age * g[axis];
                p.velocity[axis][i] = v + age * g[axis];
            }
        }
    }
    if (m_RotationModule->enabled)
        m_RotationModule->UpdateProcedural(state, p, m_InitialModule->randomizeRotationDirection);
    if (m_VelocityModule->enabled)
        m_VelocityModule->UpdateProcedural(*m_Settings, state, p);
    if (m_ForceModule->enabled)
        m_ForceModule->UpdateProcedural(*m_Settings, state, p);
}
