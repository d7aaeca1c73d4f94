#include "Runtime/particles/modules/InitialModule.h"

#include <atomic>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PhysicsInterface.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/particles/values/ParticleRandom.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

const char kStrippedPhysicsMessage[] =
    "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value for "
    "gravity.";
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
const float kMinLifetime = 1e-5f;

// Update jobs of several systems may ask at once: the first one logs.
std::atomic<bool> s_StrippedPhysicsWarned{false};

bool ReadPhysicsGravity(Vector3f& gravity)
{
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr)
        return false;
    gravity = physics->GetGravity();
    return true;
}

void ClampScalar(MinMaxCurve& curve, float low, float high)
{
    curve.scalar = ClampFloat(curve.scalar, low, high);
    curve.BuildOptimized();
}

float NonNegative(float value)
{
    return value > 0.0f ? value : 0.0f;
}

uint32_t ColourWeight(uint32_t output)
{
    return (output >> 15) & 0xFFu;
}

} // namespace

InitialModule::InitialModule()
    : ParticleSystemModule(true), randomizeRotationDirection(0.0f), gravityModifier(0.0f), inheritVelocity(0.0f),
      maxNumParticles(1000), size3D(false), rotation3D(false)
{
    startLifetime.SetConstant(5.0f);
    startSpeed.SetConstant(5.0f);
    // The three start sizes keep the curve defaults (the constant 1, forms not yet marked
    // optimized); every load rebuilds them.
    startRotationX.SetConstant(0.0f);
    startRotationY.SetConstant(0.0f);
    startRotation.SetConstant(0.0f);
}

void InitialModule::StartParticle(ParticleArrays& p, uint64_t i, const Vector3f& position, const Vector3f& velocity,
                                  float lifetime, float ws, float wr, float t, ColorRGBA32 colour)
{
    const uint32_t seed = random.Get();
    p.randomSeed[i] = seed;
    const float sign =
        GetParticleRandomValue(seed + kRotationDirectionOffset) > randomizeRotationDirection ? 1.0f : -1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        p.position[axis][i] = position[axis];
        p.velocity[axis][i] = velocity[axis];
        p.animatedVelocity[axis][i] = 0.0f;
    }
    p.agePercent[i] = 0.0f;
    p.inverseStartLifetime[i] = lifetime > kMinLifetime ? 1.0f / lifetime : 100000.0f;
    const float sizeX = NonNegative(startSize.Evaluate(t, ws));
    p.size[0][i] = sizeX;
    if (p.size3D) {
        p.size[1][i] = size3D ? NonNegative(startSizeY.Evaluate(t, ws)) : sizeX;
        p.size[2][i] = size3D ? NonNegative(startSizeZ.Evaluate(t, ws)) : sizeX;
    }
    p.rotation[2][i] = sign * startRotation.Evaluate(t, wr);
    if (p.rotation3D) {
        p.rotation[0][i] = rotation3D ? sign * startRotationX.Evaluate(t, wr) : 0.0f;
        p.rotation[1][i] = rotation3D ? sign * startRotationY.Evaluate(t, wr) : 0.0f;
    }
    if (p.angularVelocityPresent) {
        p.angularVelocity[2][i] = 0.0f;
        if (p.rotation3D)
            p.angularVelocity[0][i] = p.angularVelocity[1][i] = 0.0f;
    }
    if (p.emitterVelocityPresent)
        for (int axis = 0; axis < 3; ++axis)
            p.emitterVelocity[axis][i] = 0.0f;
    p.color[i] = colour;
    if (p.axisOfRotationPresent) {
        p.axisOfRotation[0][i] = 0.0f;
        p.axisOfRotation[1][i] = 0.0f;
        p.axisOfRotation[2][i] = 1.0f;
    }
    for (int32_t k = 0; k < p.subEmitterAccumulatorCount; ++k)
        p.subEmitterAccumulators[k][i] = 0.0f;
    if (p.triggerBitsEnabled)
        p.SetTriggerBit(i, false);
}

void InitialModule::Start(const ParticleMainSettings& settings, ParticleArrays& particles, const Matrix4x4f& emitter,
                          uint64_t first, float emissionTime)
{
    const float t = emissionTime / settings.lengthInSec;
    Vector3f direction = emitter.GetAxisZ();
    const float length = Magnitude(direction);
    direction = length > 1e-5f ? direction / length : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f position = emitter.GetPosition();
    const uint64_t count = particles.GetParticleCount();
    for (uint64_t i = first; i < count; ++i) {
        const uint32_t r1 = random.Get();
        const float ws = XorshiftRandom::WordToFloat(random.Get());
        const float wl = XorshiftRandom::WordToFloat(random.Get());
        const float wr = XorshiftRandom::WordToFloat(random.Get());
        const ColorRGBA32 colour = startColor.EvaluateColor32(t, ColourWeight(r1));
        const float lifetime = startLifetime.Evaluate(t, wl);
        StartParticle(particles, i, position, direction, lifetime, ws, wr, t, colour);
    }
}

void InitialModule::StartBatch(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                               ParticleArrays& particles, const EmissionBatch& batch)
{
    Matrix4x4f emitter;
    if (!settings.moveWithTransform)
        emitter = state.localToWorld;
    const float t = batch.time / settings.lengthInSec;
    const Vector3f position = emitter.GetPosition();
    const Vector3f velocity = emitter.GetAxisZ();
    for (int64_t k = 0; k < batch.count; ++k) {
        const uint32_t r1 = random.Get();
        const float ws = XorshiftRandom::WordToFloat(random.Get());
        const float wl = XorshiftRandom::WordToFloat(random.Get());
        const float wr = XorshiftRandom::WordToFloat(random.Get());
        const ColorRGBA32 colour = startColor.EvaluateColor32(t, ColourWeight(r1));
        const float lifetime = NonNegative(startLifetime.Evaluate(t, wl));
        const float offset = static_cast<uint64_t>(k) < batch.rateCount
                                 ? (static_cast<float>(k) + batch.fraction) * batch.spacingTimesStep
                                 : 0.0f;
        const float remaining = lifetime - batch.age - offset;
        if (!(remaining > 0.0f))
            continue;
        const uint64_t i = particles.GetParticleCount();
        particles.Resize(i + 1);
        StartParticle(particles, i, position, velocity, lifetime, ws, wr, t, colour);
        particles.agePercent[i] = (1.0f - remaining / lifetime) * 100.0f;
        particles.inverseStartLifetime[i] = 1.0f / lifetime;
        if (particles.emitterVelocityPresent)
            for (int axis = 0; axis < 3; ++axis)
                particles.emitterVelocity[axis][i] = state.emitterVelocity[axis];
    }
}

void InitialModule::FillEmitDefaults(const ParticleArrays& particles, const Matrix4x4f& emitter,
                                     const EmitParams& params, ScriptingParticle* records, int32_t count)
{
    if (!params.positionSupplied)
        for (int32_t j = 0; j < count; ++j)
            records[j].position = emitter.GetPosition();
    if (!params.velocitySupplied)
        for (int32_t j = 0; j < count; ++j)
            records[j].velocity = emitter.GetAxisZ();
    if (!params.axisOfRotationSupplied && particles.axisOfRotationPresent)
        for (int32_t j = 0; j < count; ++j)
            records[j].axisOfRotation = Vector3f(0.0f, 0.0f, 1.0f);
    if (!params.rotationSupplied) {
        for (int32_t j = 0; j < count; ++j) {
            Vector3f& rotation = records[j].rotation;
            if (particles.rotation3D) {
                rotation.x = startRotationX.Evaluate(0.0f, random.GetFloat());
                rotation.y = startRotationY.Evaluate(0.0f, random.GetFloat());
                rotation.z = startRotation.Evaluate(0.0f, random.GetFloat());
            } else {
                rotation = Vector3f(0.0f, 0.0f, startRotation.Evaluate(0.0f, random.GetFloat()));
            }
        }
    }
    if (!params.angularVelocitySupplied)
        for (int32_t j = 0; j < count; ++j)
            records[j].angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (!params.startSizeSupplied) {
        for (int32_t j = 0; j < count; ++j) {
            Vector3f& size = records[j].size;
            if (particles.size3D) {
                size.x = NonNegative(startSize.Evaluate(0.0f, random.GetFloat()));
                size.y = NonNegative(startSizeY.Evaluate(0.0f, random.GetFloat()));
                size.z = NonNegative(startSizeZ.Evaluate(0.0f, random.GetFloat()));
            } else {
                const float value = startSize.Evaluate(0.0f, random.GetFloat());
                size = Vector3f(value, value, value);
            }
        }
    }
    if (!params.startColorSupplied)
        for (int32_t j = 0; j < count; ++j)
            records[j].color = startColor.EvaluateColor32(0.0f, ColourWeight(random.Get()));
    if (!params.randomSeedSupplied)
        for (int32_t j = 0; j < count; ++j)
            records[j].randomSeed = random.Get();
    for (int32_t j = 0; j < count; ++j) {
        ScriptingParticle& record = records[j];
        if (params.startLifetimeSupplied) {
            record.remainingLifetime = record.startLifetime;
        } else {
            const float lifetime = startLifetime.Evaluate(0.0f, random.GetFloat());
            record.remainingLifetime = record.startLifetime = lifetime > kMinLifetime ? lifetime : kMinLifetime;
        }
    }
}

Vector3f InitialModule::GetGravity(const ParticleMainSettings& settings, const ParticleRuntimeState& state) const
{
    if (gravityModifier == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f gravity;
    if (!ReadPhysicsGravity(gravity)) {
        gravity = kDefaultGravity;
        if (!s_StrippedPhysicsWarned.exchange(true, std::memory_order_relaxed))
            ReportLogMessage(kStrippedPhysicsMessage, 0, "", 38, kLogModeWarning, 0, 0, 0);
    }
    gravity *= gravityModifier;
    if (settings.moveWithTransform)
        gravity = state.worldToLocal.MultiplyVector3(gravity);
    return gravity;
}

void InitialModule::Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                           ParticleArrays& particles, uint64_t first, uint64_t end, bool rotationModules, float dt)
{
    const Vector3f g = GetGravity(settings, state) * dt;
    if (SqrMagnitude(g) > 9.999999e-09f && first < end)
        for (int axis = 0; axis < 3; ++axis)
            for (uint64_t i = first; i < end; ++i)
                particles.velocity[axis][i] += g[axis];
    for (int axis = 0; axis < 3; ++axis)
        for (uint64_t i = first; i < end; ++i)
            particles.animatedVelocity[axis][i] = 0.0f;
    if (particles.angularVelocityPresent && rotationModules) {
        for (int axis = particles.rotation3D ? 0 : 2; axis < 3; ++axis)
            for (uint64_t i = first; i < end; ++i)
                particles.angularVelocity[axis][i] = 0.0f;
    }
}

void InitialModule::CheckConsistency()
{
    ClampScalar(startLifetime, 0.05f, 100000.0f);
    ClampScalar(startSpeed, -100000.0f, 100000.0f);
    ClampScalar(startSize, 0.0f, 100000.0f);
    ClampScalar(startSizeY, 0.0f, 100000.0f);
    ClampScalar(startSizeZ, 0.0f, 100000.0f);
    gravityModifier = ClampFloat(gravityModifier, -100000.0f, 100000.0f);
    maxNumParticles = maxNumParticles > 0 ? maxNumParticles : 0;
    randomizeRotationDirection = ClampFloat(randomizeRotationDirection, 0.0f, 1.0f);
}

template <class TransferFunction> void InitialModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves and the colour hold no object references
    transfer.SetVersion(2);
    enabled = true;
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startSizeY, "startSizeY");
    transfer.Transfer(startSizeZ, "startSizeZ");
    transfer.Transfer(startRotationX, "startRotationX");
    transfer.Transfer(startRotationY, "startRotationY");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    transfer.Transfer(size3D, "size3D");
    transfer.Transfer(rotation3D, "rotation3D");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        if (transfer.IsVersionAtMost(1))
            transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(InitialModule)
