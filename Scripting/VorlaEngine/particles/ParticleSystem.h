// VorlaEngine.ParticleSystem: the scripts' particle system component. Its members are
// internal calls; the managed logic is the module value types (handles carrying their
// system), the particle records handed to the engine by address, the emit forms, and the
// walk over this system and the systems below it that Play, Stop, Pause, Clear, IsAlive and
// Simulate perform.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/Component.h"

namespace VorlaEngine {

class Transform;

enum class ParticleSystemSimulationSpace : int32_t
{
    Local = 0,
    World = 1,
};

enum class ParticleSystemScalingMode : int32_t
{
    Hierarchy = 0,
    Local = 1,
    Shape = 2,
};

} // namespace VorlaEngine

TARNIC_ENUM(VorlaEngine::ParticleSystemSimulationSpace)
TARNIC_ENUM(VorlaEngine::ParticleSystemScalingMode)

namespace VorlaEngine {

class ParticleSystem;

// The module types cross into platform code only by value, which a reference field forbids:
// both conversions throw System.Runtime.InteropServices.MarshalDirectiveException.
[[noreturn]] void ThrowReferenceFieldMarshaling(const char* typeName);

// The members every module handle has: the system it came from, and the refused conversions.
#define VORLA_PARTICLE_MODULE_MEMBERS(Name)                                                                            \
    TARNIC_STRUCT(Name)                                                                                                \
    Ref<ParticleSystem> m_ParticleSystem;                                                                              \
    Name() = default;                                                                                                  \
    explicit Name(Ref<ParticleSystem> system) : m_ParticleSystem(system) {}                                            \
    static void ToNative(const Name&, void*)                                                                           \
    {                                                                                                                  \
        ThrowReferenceFieldMarshaling(#Name);                                                                          \
    }                                                                                                                  \
    static void FromNative(const void*, Name&)                                                                         \
    {                                                                                                                  \
        ThrowReferenceFieldMarshaling(#Name);                                                                          \
    }                                                                                                                  \
    static void CleanupNative(void*) {}

#define VORLA_PARTICLE_MODULE_PLAIN(Name)                                                                              \
    struct Name                                                                                                        \
    {                                                                                                                  \
        VORLA_PARTICLE_MODULE_MEMBERS(Name)                                                                            \
    };

class ParticleSystem : public Component
{
    TARNIC_CLASS(ParticleSystem, Component)

    // One particle in the engine's record layout (the stride of particle arrays).
    struct Particle
    {
        TARNIC_STRUCT(Particle)
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity;
        Vector3 m_EmitterVelocity; // zero unless a module of the system keeps it
        Vector3 m_AxisOfRotation;  // (0, 1, 0) when the system keeps no axes
        Vector3 m_Rotation;        // radians
        Vector3 m_AngularVelocity; // radians per second
        Vector3 m_StartSize;
        Color32 m_StartColor;
        uint32_t m_RandomSeed;
        float m_Lifetime; // remaining seconds
        float m_StartLifetime;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;

        Vector3 get_position() const { return m_Position; }
        void set_position(Vector3 value) { m_Position = value; }
        Vector3 get_velocity() const { return m_Velocity; }
        void set_velocity(Vector3 value) { m_Velocity = value; }
        float get_remainingLifetime() const { return m_Lifetime; }
        void set_remainingLifetime(float value) { m_Lifetime = value; }
        float get_startLifetime() const { return m_StartLifetime; }
        void set_startLifetime(float value) { m_StartLifetime = value; }
        float get_startSize() const { return m_StartSize.x; }
        void set_startSize(float value) { m_StartSize = Vector3(value, value, value); }
        Vector3 get_startSize3D() const { return m_StartSize; }
        // Degrees in, radians stored.
        void set_rotation3D(Vector3 degrees) { m_Rotation = degrees * kDegreesToRadians; }
        void set_angularVelocity3D(Vector3 degrees) { m_AngularVelocity = degrees * kDegreesToRadians; }
        Color32 get_startColor() const { return m_StartColor; }
        void set_startColor(Color32 value) { m_StartColor = value; }
        uint32_t get_randomSeed() const { return m_RandomSeed; }
        void set_randomSeed(uint32_t value) { m_RandomSeed = value; }

        static constexpr float kDegreesToRadians = 0.0174532924f;
    };

    // A particle record and which of its values the engine takes instead of generating them.
    struct EmitParams
    {
        TARNIC_STRUCT(EmitParams)
        Particle m_Particle;
        bool m_PositionSet;
        bool m_VelocitySet;
        bool m_AxisOfRotationSet;
        bool m_RotationSet;
        bool m_AngularVelocitySet;
        bool m_StartSizeSet;
        bool m_StartColorSet;
        bool m_RandomSeedSet;
        bool m_StartLifetimeSet;
        bool m_ApplyShapeToPosition;

        // The platform form: the record, then the ten flags as 32-bit 0 or 1.
        struct Native
        {
            Particle particle;
            int32_t flags[10];
        };
        static void ToNative(const EmitParams& managed, Native& native);
        static void FromNative(const Native& native, EmitParams& managed);
        static void CleanupNative(Native&) {}
    };

    // Visits one system during a walk; true ends the walk.
    class SystemVisitor final : public System::DelegateOf<bool(Ref<ParticleSystem>)>
    {
        TARNIC_DELEGATE(SystemVisitor, bool(Ref<ParticleSystem>))
    };

    // Simulate's arguments, bound to the visitor of one call.
    class SimulateArguments : public System::Object
    {
        TARNIC_CLASS(SimulateArguments, System::Object)
        float t;
        bool restart;
        bool fixedTimeStep;
        bool Visit(Ref<ParticleSystem> system);
    };

    // Module handles: no settings of their own, every member goes through the system. A
    // handle without a live system reads false or 0, and its setters throw.
    struct EmissionModule
    {
        VORLA_PARTICLE_MODULE_MEMBERS(EmissionModule)
        bool get_enabled() const { return GetEnabled(m_ParticleSystem); }
        int32_t get_type() const { return GetType(m_ParticleSystem); }
        static bool GetEnabled(Ref<ParticleSystem> system);
        static int32_t GetType(Ref<ParticleSystem> system);
    };
    struct ShapeModule
    {
        VORLA_PARTICLE_MODULE_MEMBERS(ShapeModule)
        float get_radius() const { return GetRadius(m_ParticleSystem); }
        void set_radius(float value) const { SetRadius(m_ParticleSystem, value); }
        static float GetRadius(Ref<ParticleSystem> system);
        static void SetRadius(Ref<ParticleSystem> system, float value);
    };
    struct TextureSheetAnimationModule
    {
        VORLA_PARTICLE_MODULE_MEMBERS(TextureSheetAnimationModule)
        int32_t get_rowIndex() const { return GetRowIndex(m_ParticleSystem); }
        void set_rowIndex(int32_t value) const { SetRowIndex(m_ParticleSystem, value); }
        static int32_t GetRowIndex(Ref<ParticleSystem> system);
        static void SetRowIndex(Ref<ParticleSystem> system, int32_t value);
    };
    VORLA_PARTICLE_MODULE_PLAIN(CollisionModule)
    VORLA_PARTICLE_MODULE_PLAIN(ColorBySpeedModule)
    VORLA_PARTICLE_MODULE_PLAIN(ColorOverLifetimeModule)
    VORLA_PARTICLE_MODULE_PLAIN(ExternalForcesModule)
    VORLA_PARTICLE_MODULE_PLAIN(ForceOverLifetimeModule)
    VORLA_PARTICLE_MODULE_PLAIN(InheritVelocityModule)
    VORLA_PARTICLE_MODULE_PLAIN(LimitVelocityOverLifetimeModule)
    VORLA_PARTICLE_MODULE_PLAIN(RotationBySpeedModule)
    VORLA_PARTICLE_MODULE_PLAIN(RotationOverLifetimeModule)
    VORLA_PARTICLE_MODULE_PLAIN(SizeBySpeedModule)
    VORLA_PARTICLE_MODULE_PLAIN(SizeOverLifetimeModule)
    VORLA_PARTICLE_MODULE_PLAIN(SubEmittersModule)
    VORLA_PARTICLE_MODULE_PLAIN(TriggerModule)
    VORLA_PARTICLE_MODULE_PLAIN(VelocityOverLifetimeModule)

    struct Statics
    {
        Ref<SystemVisitor> s_PlayVisitor;
        Ref<SystemVisitor> s_StopVisitor;
        Ref<SystemVisitor> s_PauseVisitor;
        Ref<SystemVisitor> s_ClearVisitor;
        Ref<SystemVisitor> s_IsAliveVisitor;
    };
    static Statics& GetStatics();

    // Settings and state (internal calls).
    float get_startDelay();
    void set_startDelay(float value);
    bool get_isPlaying();
    bool get_isStopped();
    bool get_isPaused();
    bool get_loop();
    void set_loop(bool value);
    bool get_playOnAwake();
    void set_playOnAwake(bool value);
    float get_time();
    void set_time(float value);
    float get_duration();
    float get_playbackSpeed();
    void set_playbackSpeed(float value);
    int32_t get_particleCount();
    bool get_enableEmission();
    void set_enableEmission(bool value);
    float get_emissionRate();
    void set_emissionRate(float value);
    float get_startSpeed();
    void set_startSpeed(float value);
    float get_startSize();
    void set_startSize(float value);
    Color get_startColor()
    {
        Color value = {};
        INTERNAL_get_startColor(value);
        return value;
    }
    void set_startColor(Color value) { INTERNAL_set_startColor(value); }
    float get_startRotation();
    void set_startRotation(float value);
    Vector3 get_startRotation3D()
    {
        Vector3 value = {};
        INTERNAL_get_startRotation3D(value);
        return value;
    }
    void set_startRotation3D(Vector3 value) { INTERNAL_set_startRotation3D(value); }
    float get_startLifetime();
    void set_startLifetime(float value);
    float get_gravityModifier();
    void set_gravityModifier(float value);
    int32_t get_maxParticles();
    void set_maxParticles(int32_t value);
    ParticleSystemSimulationSpace get_simulationSpace();
    void set_simulationSpace(ParticleSystemSimulationSpace value);
    ParticleSystemScalingMode get_scalingMode();
    void set_scalingMode(ParticleSystemScalingMode value);
    uint32_t get_randomSeed();
    void set_randomSeed(uint32_t value);
    bool get_useAutoRandomSeed();
    void set_useAutoRandomSeed(bool value);
    void INTERNAL_get_startColor(Color& value);
    void INTERNAL_set_startColor(Color& value);
    void INTERNAL_get_startRotation3D(Vector3& value);
    void INTERNAL_set_startRotation3D(Vector3& value);

    // Module handles on this system.
    EmissionModule get_emission() { return EmissionModule(this); }
    ShapeModule get_shape() { return ShapeModule(this); }
    VelocityOverLifetimeModule get_velocityOverLifetime() { return VelocityOverLifetimeModule(this); }
    LimitVelocityOverLifetimeModule get_limitVelocityOverLifetime() { return LimitVelocityOverLifetimeModule(this); }
    InheritVelocityModule get_inheritVelocity() { return InheritVelocityModule(this); }
    ForceOverLifetimeModule get_forceOverLifetime() { return ForceOverLifetimeModule(this); }
    ColorOverLifetimeModule get_colorOverLifetime() { return ColorOverLifetimeModule(this); }
    ColorBySpeedModule get_colorBySpeed() { return ColorBySpeedModule(this); }
    SizeOverLifetimeModule get_sizeOverLifetime() { return SizeOverLifetimeModule(this); }
    SizeBySpeedModule get_sizeBySpeed() { return SizeBySpeedModule(this); }
    RotationOverLifetimeModule get_rotationOverLifetime() { return RotationOverLifetimeModule(this); }
    RotationBySpeedModule get_rotationBySpeed() { return RotationBySpeedModule(this); }
    ExternalForcesModule get_externalForces() { return ExternalForcesModule(this); }
    CollisionModule get_collision() { return CollisionModule(this); }
    TriggerModule get_trigger() { return TriggerModule(this); }
    SubEmittersModule get_subEmitters() { return SubEmittersModule(this); }
    TextureSheetAnimationModule get_textureSheetAnimation() { return TextureSheetAnimationModule(this); }

    // Particle records: SetParticles replaces the live particles by the first size records
    // (the whole array for a negative size or one past its end); GetParticles copies out as
    // many as fit and returns that count.
    void SetParticles(Ref<Array<Particle>> particles, int32_t size);
    int32_t GetParticles(Ref<Array<Particle>> particles);

    void Emit(int32_t count);
    void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color);
    void Emit(Particle particle);
    void Emit(EmitParams emitParams, int32_t count);
    void Internal_EmitOld(Particle& particle);
    void Internal_Emit(EmitParams& emitParams, int32_t count);
    static void INTERNAL_CALL_Emit(Ref<ParticleSystem> self, int32_t count);

    // Control over this system and, with children, the systems below it.
    void Simulate(float t) { Simulate(t, true, true, true); }
    void Simulate(float t, bool withChildren) { Simulate(t, withChildren, true, true); }
    void Simulate(float t, bool withChildren, bool restart) { Simulate(t, withChildren, restart, true); }
    void Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep);
    void Play() { Play(true); }
    void Play(bool withChildren);
    void Stop() { Stop(true); }
    void Stop(bool withChildren);
    void Pause() { Pause(true); }
    void Pause(bool withChildren);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    bool IsAlive() { return IsAlive(true); }
    bool IsAlive(bool withChildren);

    // The visitor on this system, then (withChildren) on the systems below it; children are
    // walked even when this system's visit answered true.
    bool VisitSystems(bool withChildren, Ref<SystemVisitor> visitor);
    // Depth first through the children that have a particle system; true from a visit ends
    // the walk at once.
    static bool VisitChildSystems(Ref<Transform> transform, Ref<SystemVisitor> visitor);

    static void Internal_Simulate(Ref<ParticleSystem> self, float t, bool restart, bool fixedTimeStep);
    static bool Internal_Play(Ref<ParticleSystem> self);
    static bool Internal_Stop(Ref<ParticleSystem> self);
    static bool Internal_Pause(Ref<ParticleSystem> self);
    static bool Internal_Clear(Ref<ParticleSystem> self);
    static bool Internal_IsAlive(Ref<ParticleSystem> self);

    // The single-system operations the game binds to by name for its time-scale control.
    static bool Internal_PlaySingle(Ref<ParticleSystem> self) { return Internal_Play(self); }
    static bool Internal_StopSingle(Ref<ParticleSystem> self) { return Internal_Stop(self); }
    static bool Internal_IsAliveSingle(Ref<ParticleSystem> self) { return Internal_IsAlive(self); }
    static bool Internal_ClearSingle(Ref<ParticleSystem> self) { return Internal_Clear(self); }
};

#undef VORLA_PARTICLE_MODULE_PLAIN
#undef VORLA_PARTICLE_MODULE_MEMBERS

static_assert(sizeof(ParticleSystem::Particle) == 120, "the engine's particle record");
static_assert(sizeof(ParticleSystem::EmitParams::Native) == 160, "the record and ten 32-bit flags");

} // namespace VorlaEngine
