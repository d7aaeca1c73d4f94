// Internal calls of VorlaEngine.ParticleSystem and of its EmissionModule, ShapeModule and
// TextureSheetAnimationModule handles. Every call that converts a system first completes
// the particle jobs (with the geometry wait), so scripts never read or write a system while
// its update may still run; the messages those jobs deliver may destroy the system, which
// is then found again by instance id and throws as a destroyed object does. The module
// getters read one setting without waiting and answer false or 0 for a handle without a
// live system.
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

// The layout the particle geometry needs: position, normal, colour and first uv set.
StaticVertexFormat s_ParticleVertexFormat(15);

// The scripts' EmitParams: the particle record, then ten one-byte flags.
struct ScriptingEmitParams
{
    ScriptingParticle particle;
    uint8_t flags[10];
};

constexpr const char* kModuleMisuse =
    "Do not create your own module instances, get them from a ParticleSystem instance";

ParticleSystem& SelfParticleSystem(ScriptingObjectPtr self)
{
    ParticleSystem& system = ManagedToNativeOrThrow<ParticleSystem>(self);
    if (!system.SurvivesSyncJobs(true))
        ThrowManagedNullReferenceNoMessage();
    return system;
}

// The system behind a module handle; null for a handle without one or a destroyed system.
ParticleSystem* ModuleSystem(ScriptingObjectPtr system)
{
    return system == nullptr ? nullptr : static_cast<ParticleSystem*>(ManagedObjectGetNativePtr(system));
}

ParticleSystem& ModuleSystemForWrite(ScriptingObjectPtr system)
{
    ParticleSystem* native = ModuleSystem(system);
    if (native == nullptr || !native->SurvivesSyncJobs(true))
        ThrowManagedNullReferenceException("%s", kModuleMisuse);
    return *native;
}

void SetScalar(MinMaxCurve& curve, float value)
{
    curve.scalar = value;
    curve.BuildOptimized();
}

// Script changes the closed-form simulation cannot follow.
void InvalidateProcedural(ParticleSystem& system)
{
    system.GetState().manuallyModified = true;
}

uint8_t ColorChannelToByte(float channel)
{
    const float clamped = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// Module handles.

int32_t EmissionModule_GetEnabled(ScriptingObjectPtr system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr && native->GetEmissionModule().enabled ? 1 : 0;
}

int32_t EmissionModule_GetType(ScriptingObjectPtr system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetEmissionModule().m_Type : 0;
}

float ShapeModule_GetRadius(ScriptingObjectPtr system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetShapeModule().radius : 0.0f;
}

void ShapeModule_SetRadius(ScriptingObjectPtr system, float value)
{
    ParticleSystem& native = ModuleSystemForWrite(system);
    native.GetShapeModule().radius = value;
    InvalidateProcedural(native);
}

int32_t TextureSheetAnimationModule_GetRowIndex(ScriptingObjectPtr system)
{
    ParticleSystem* native = ModuleSystem(system);
    return native != nullptr ? native->GetUVModule().rowIndex : 0;
}

void TextureSheetAnimationModule_SetRowIndex(ScriptingObjectPtr system, int32_t value)
{
    ParticleSystem& native = ModuleSystemForWrite(system);
    native.GetUVModule().rowIndex = value;
    InvalidateProcedural(native);
}

// Settings and state.

float ParticleSystem_get_startDelay(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().startDelay.scalar;
}

void ParticleSystem_set_startDelay(ScriptingObjectPtr self, float value)
{
    SetScalar(SelfParticleSystem(self).GetSettings().startDelay, value);
}

int32_t ParticleSystem_get_isPlaying(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetState().playing ? 1 : 0;
}

int32_t ParticleSystem_get_isStopped(ScriptingObjectPtr self)
{
    const ParticleRuntimeState& state = SelfParticleSystem(self).GetState();
    return !state.playing && state.stopped ? 1 : 0;
}

int32_t ParticleSystem_get_isPaused(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetState().IsPaused() ? 1 : 0;
}

int32_t ParticleSystem_get_loop(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().looping ? 1 : 0;
}

void ParticleSystem_set_loop(ScriptingObjectPtr self, int32_t value)
{
    SelfParticleSystem(self).GetSettings().looping = ManagedBoolean(value);
}

int32_t ParticleSystem_get_playOnAwake(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().playOnAwake ? 1 : 0;
}

void ParticleSystem_set_playOnAwake(ScriptingObjectPtr self, int32_t value)
{
    SelfParticleSystem(self).SetPlayOnAwake(ManagedBoolean(value));
}

float ParticleSystem_get_time(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetState().time;
}

void ParticleSystem_set_time(ScriptingObjectPtr self, float value)
{
    SelfParticleSystem(self).GetState().time = value;
}

float ParticleSystem_get_duration(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().lengthInSec;
}

float ParticleSystem_get_playbackSpeed(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().speed;
}

void ParticleSystem_set_playbackSpeed(ScriptingObjectPtr self, float value)
{
    SelfParticleSystem(self).GetSettings().speed = value;
}

int32_t ParticleSystem_get_particleCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfParticleSystem(self).GetParticles().GetParticleCount());
}

int32_t ParticleSystem_get_enableEmission(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetEmissionModule().enabled ? 1 : 0;
}

void ParticleSystem_set_enableEmission(ScriptingObjectPtr self, int32_t value)
{
    ParticleSystem& system = SelfParticleSystem(self);
    system.GetEmissionModule().enabled = ManagedBoolean(value);
    InvalidateProcedural(system);
}

float ParticleSystem_get_emissionRate(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetEmissionModule().rate.scalar;
}

void ParticleSystem_set_emissionRate(ScriptingObjectPtr self, float value)
{
    ParticleSystem& system = SelfParticleSystem(self);
    SetScalar(system.GetEmissionModule().rate, value);
    InvalidateProcedural(system);
}

float ParticleSystem_get_startSpeed(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetInitialModule().startSpeed.scalar;
}

void ParticleSystem_set_startSpeed(ScriptingObjectPtr self, float value)
{
    ParticleSystem& system = SelfParticleSystem(self);
    SetScalar(system.GetInitialModule().startSpeed, value);
    InvalidateProcedural(system);
}

float ParticleSystem_get_startSize(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetInitialModule().startSize.scalar;
}

void ParticleSystem_set_startSize(ScriptingObjectPtr self, float value)
{
    SetScalar(SelfParticleSystem(self).GetInitialModule().startSize, value);
}

void ParticleSystem_INTERNAL_get_startColor(ScriptingObjectPtr self, ColorRGBA* value)
{
    const ColorRGBA32 stored = SelfParticleSystem(self).GetInitialModule().startColor.maxColor;
    *value = ColorRGBA(stored.r / 255.0f, stored.g / 255.0f, stored.b / 255.0f, stored.a / 255.0f);
}

void ParticleSystem_INTERNAL_set_startColor(ScriptingObjectPtr self, const ColorRGBA* value)
{
    SelfParticleSystem(self).GetInitialModule().startColor.maxColor =
        ColorRGBA32(ColorChannelToByte(value->r), ColorChannelToByte(value->g), ColorChannelToByte(value->b),
                    ColorChannelToByte(value->a));
}

float ParticleSystem_get_startRotation(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetInitialModule().startRotation.scalar;
}

void ParticleSystem_set_startRotation(ScriptingObjectPtr self, float value)
{
    SetScalar(SelfParticleSystem(self).GetInitialModule().startRotation, value);
}

void ParticleSystem_INTERNAL_get_startRotation3D(ScriptingObjectPtr self, Vector3f* value)
{
    const InitialModule& initial = SelfParticleSystem(self).GetInitialModule();
    *value = Vector3f(initial.startRotationX.scalar, initial.startRotationY.scalar, initial.startRotation.scalar);
}

void ParticleSystem_INTERNAL_set_startRotation3D(ScriptingObjectPtr self, const Vector3f* value)
{
    InitialModule& initial = SelfParticleSystem(self).GetInitialModule();
    SetScalar(initial.startRotationX, value->x);
    SetScalar(initial.startRotationY, value->y);
    SetScalar(initial.startRotation, value->z);
}

float ParticleSystem_get_startLifetime(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetInitialModule().startLifetime.scalar;
}

void ParticleSystem_set_startLifetime(ScriptingObjectPtr self, float value)
{
    ParticleSystem& system = SelfParticleSystem(self);
    SetScalar(system.GetInitialModule().startLifetime, value);
    InvalidateProcedural(system);
}

float ParticleSystem_get_gravityModifier(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetInitialModule().gravityModifier;
}

void ParticleSystem_set_gravityModifier(ScriptingObjectPtr self, float value)
{
    ParticleSystem& system = SelfParticleSystem(self);
    system.GetInitialModule().gravityModifier = value;
    InvalidateProcedural(system);
}

// Stored as given; every use that sizes or limits by it takes max(value, 0).
int32_t ParticleSystem_get_maxParticles(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetInitialModule().maxNumParticles;
}

void ParticleSystem_set_maxParticles(ScriptingObjectPtr self, int32_t value)
{
    SelfParticleSystem(self).GetInitialModule().maxNumParticles = value;
}

int32_t ParticleSystem_get_simulationSpace(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().moveWithTransform ? 0 : 1;
}

void ParticleSystem_set_simulationSpace(ScriptingObjectPtr self, int32_t value)
{
    SelfParticleSystem(self).GetSettings().moveWithTransform = value == 0;
}

// Stored as given; the emitter transform treats a value outside 0..2 as local scaling.
int32_t ParticleSystem_get_scalingMode(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().scalingMode;
}

void ParticleSystem_set_scalingMode(ScriptingObjectPtr self, int32_t value)
{
    SelfParticleSystem(self).GetSettings().scalingMode = value;
}

uint32_t ParticleSystem_get_randomSeed(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().randomSeed;
}

void ParticleSystem_set_randomSeed(ScriptingObjectPtr self, uint32_t value)
{
    ParticleMainSettings& settings = SelfParticleSystem(self).GetSettings();
    settings.randomSeed = value;
    settings.autoRandomSeed = false;
}

int32_t ParticleSystem_get_useAutoRandomSeed(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).GetSettings().autoRandomSeed ? 1 : 0;
}

void ParticleSystem_set_useAutoRandomSeed(ScriptingObjectPtr self, int32_t value)
{
    SelfParticleSystem(self).GetSettings().autoRandomSeed = ManagedBoolean(value);
}

// Particle records.

ScriptingParticle* RecordsOf(ScriptingArrayPtr particles)
{
    return ManagedArrayLength(particles) == 0
               ? nullptr
               : static_cast<ScriptingParticle*>(ManagedArrayElementAddress(particles, 0, sizeof(ScriptingParticle)));
}

void ClampRemainingLifetime(ScriptingParticle& record)
{
    if (record.remainingLifetime > record.startLifetime)
        record.remainingLifetime = record.startLifetime;
}

// A negative size or one past the array's end means the whole array.
void ParticleSystem_SetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size)
{
    ParticleSystem& system = SelfParticleSystem(self);
    const int32_t length = ManagedArrayLength(particles);
    const int32_t count = size >= 0 && size <= length ? size : length;
    ScriptingParticle* records = RecordsOf(particles);
    for (int32_t i = 0; i < count; ++i)
        ClampRemainingLifetime(records[i]);
    system.SetParticles(records, count);
}

int32_t ParticleSystem_GetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles)
{
    ParticleSystem& system = SelfParticleSystem(self);
    const int64_t length = ManagedArrayLength(particles);
    const int64_t live = static_cast<int64_t>(system.GetParticles().GetParticleCount());
    const int32_t count = static_cast<int32_t>(length < live ? length : live);
    if (count > 0)
        system.GetParticles(RecordsOf(particles), count);
    return count;
}

// Control. The four single-system operations answer false so that the scripts' walk over a
// hierarchy reaches every system; only IsAlive ends that walk early.

void ParticleSystem_Internal_Simulate(ScriptingObjectPtr self, float t, int32_t restart, int32_t fixedTimeStep)
{
    SelfParticleSystem(self).Simulate(ManagedBoolean(restart), ManagedBoolean(fixedTimeStep), t);
}

int32_t ParticleSystem_Internal_Play(ScriptingObjectPtr self)
{
    SelfParticleSystem(self).Play(true);
    return 0;
}

int32_t ParticleSystem_Internal_Stop(ScriptingObjectPtr self)
{
    SelfParticleSystem(self).Stop();
    return 0;
}

int32_t ParticleSystem_Internal_Pause(ScriptingObjectPtr self)
{
    SelfParticleSystem(self).Internal_Pause();
    return 0;
}

int32_t ParticleSystem_Internal_Clear(ScriptingObjectPtr self)
{
    SelfParticleSystem(self).Clear(3);
    return 0;
}

int32_t ParticleSystem_Internal_IsAlive(ScriptingObjectPtr self)
{
    return SelfParticleSystem(self).Internal_IsAlive() ? 1 : 0;
}

// Emission.

void ParticleSystem_INTERNAL_CALL_Emit(ScriptingObjectPtr self, int32_t count)
{
    SelfParticleSystem(self).Emit(count);
}

// The caller's record is clamped in place before it is emitted.
void ParticleSystem_Internal_EmitOld(ScriptingObjectPtr self, ScriptingParticle* particle)
{
    ParticleSystem& system = SelfParticleSystem(self);
    ClampRemainingLifetime(*particle);
    system.Internal_EmitOld(*particle);
}

void ParticleSystem_Internal_Emit(ScriptingObjectPtr self, const ScriptingEmitParams* managed, int32_t count)
{
    ParticleSystem& system = SelfParticleSystem(self);
    EmitParams params;
    params.particle = managed->particle;
    int32_t* flags = &params.positionSupplied;
    for (int i = 0; i < 10; ++i)
        flags[i] = managed->flags[i] != 0 ? 1 : 0;
    system.Internal_Emit(params, count);
}

} // namespace

void RegisterParticleSystemBindings()
{
    RegisterBinding("VorlaEngine.ParticleSystem/EmissionModule::GetEnabled", &EmissionModule_GetEnabled);
    RegisterBinding("VorlaEngine.ParticleSystem/EmissionModule::GetType", &EmissionModule_GetType);
    RegisterBinding("VorlaEngine.ParticleSystem/ShapeModule::GetRadius", &ShapeModule_GetRadius);
    RegisterBinding("VorlaEngine.ParticleSystem/ShapeModule::SetRadius", &ShapeModule_SetRadius);
    RegisterBinding("VorlaEngine.ParticleSystem/TextureSheetAnimationModule::GetRowIndex",
                    &TextureSheetAnimationModule_GetRowIndex);
    RegisterBinding("VorlaEngine.ParticleSystem/TextureSheetAnimationModule::SetRowIndex",
                    &TextureSheetAnimationModule_SetRowIndex);
#define VORLA_PARTICLE_CALL(name) RegisterBinding("VorlaEngine.ParticleSystem::" #name, &ParticleSystem_##name)
    VORLA_PARTICLE_CALL(get_startDelay);
    VORLA_PARTICLE_CALL(set_startDelay);
    VORLA_PARTICLE_CALL(get_isPlaying);
    VORLA_PARTICLE_CALL(get_isStopped);
    VORLA_PARTICLE_CALL(get_isPaused);
    VORLA_PARTICLE_CALL(get_loop);
    VORLA_PARTICLE_CALL(set_loop);
    VORLA_PARTICLE_CALL(get_playOnAwake);
    VORLA_PARTICLE_CALL(set_playOnAwake);
    VORLA_PARTICLE_CALL(get_time);
    VORLA_PARTICLE_CALL(set_time);
    VORLA_PARTICLE_CALL(get_duration);
    VORLA_PARTICLE_CALL(get_playbackSpeed);
    VORLA_PARTICLE_CALL(set_playbackSpeed);
    VORLA_PARTICLE_CALL(get_particleCount);
    VORLA_PARTICLE_CALL(get_enableEmission);
    VORLA_PARTICLE_CALL(set_enableEmission);
    VORLA_PARTICLE_CALL(get_emissionRate);
    VORLA_PARTICLE_CALL(set_emissionRate);
    VORLA_PARTICLE_CALL(get_startSpeed);
    VORLA_PARTICLE_CALL(set_startSpeed);
    VORLA_PARTICLE_CALL(get_startSize);
    VORLA_PARTICLE_CALL(set_startSize);
    VORLA_PARTICLE_CALL(INTERNAL_get_startColor);
    VORLA_PARTICLE_CALL(INTERNAL_set_startColor);
    VORLA_PARTICLE_CALL(get_startRotation);
    VORLA_PARTICLE_CALL(set_startRotation);
    VORLA_PARTICLE_CALL(INTERNAL_get_startRotation3D);
    VORLA_PARTICLE_CALL(INTERNAL_set_startRotation3D);
    VORLA_PARTICLE_CALL(get_startLifetime);
    VORLA_PARTICLE_CALL(set_startLifetime);
    VORLA_PARTICLE_CALL(get_gravityModifier);
    VORLA_PARTICLE_CALL(set_gravityModifier);
    VORLA_PARTICLE_CALL(get_maxParticles);
    VORLA_PARTICLE_CALL(set_maxParticles);
    VORLA_PARTICLE_CALL(get_simulationSpace);
    VORLA_PARTICLE_CALL(set_simulationSpace);
    VORLA_PARTICLE_CALL(get_scalingMode);
    VORLA_PARTICLE_CALL(set_scalingMode);
    VORLA_PARTICLE_CALL(get_randomSeed);
    VORLA_PARTICLE_CALL(set_randomSeed);
    VORLA_PARTICLE_CALL(get_useAutoRandomSeed);
    VORLA_PARTICLE_CALL(set_useAutoRandomSeed);
    VORLA_PARTICLE_CALL(SetParticles);
    VORLA_PARTICLE_CALL(GetParticles);
    VORLA_PARTICLE_CALL(Internal_Simulate);
    VORLA_PARTICLE_CALL(Internal_Play);
    VORLA_PARTICLE_CALL(Internal_Stop);
    VORLA_PARTICLE_CALL(Internal_Pause);
    VORLA_PARTICLE_CALL(Internal_Clear);
    VORLA_PARTICLE_CALL(Internal_IsAlive);
    VORLA_PARTICLE_CALL(INTERNAL_CALL_Emit);
    VORLA_PARTICLE_CALL(Internal_EmitOld);
    VORLA_PARTICLE_CALL(Internal_Emit);
#undef VORLA_PARTICLE_CALL
}
