#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

#include <string>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace System::Runtime::InteropServices {

// Raised when a value cannot take the form platform code expects.
class MarshalDirectiveException : public SystemException
{
    TARNIC_CLASS(MarshalDirectiveException, SystemException)
    explicit MarshalDirectiveException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "Marshaling directives are invalid."; }
};

} // namespace System::Runtime::InteropServices

namespace VorlaEngine {

void ThrowReferenceFieldMarshaling(const char* typeName)
{
    const std::string message = std::string("Cannot marshal field 'm_ParticleSystem' of type '") + typeName +
                                "': Reference type field marshaling is not supported.";
    tarnic_raise_new_exception(System::Runtime::InteropServices::MarshalDirectiveException::StaticClass(),
                               message.c_str());
}

ParticleSystem::Statics& ParticleSystem::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

float ParticleSystem::get_startDelay()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_startDelay()")(this);
}

void ParticleSystem::set_startDelay(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_startDelay(System.Single)")(this, value);
}

bool ParticleSystem::get_loop()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_loop()")(this) != 0;
}

void ParticleSystem::set_loop(bool value)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_loop(System.Boolean)")(this, value ? 1 : 0);
}

bool ParticleSystem::get_playOnAwake()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_playOnAwake()")(this) != 0;
}

void ParticleSystem::set_playOnAwake(bool value)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_playOnAwake(System.Boolean)")(this, value ? 1 : 0);
}

float ParticleSystem::get_time()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_time()")(this);
}

void ParticleSystem::set_time(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_time(System.Single)")(this, value);
}

float ParticleSystem::get_playbackSpeed()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_playbackSpeed()")(this);
}

void ParticleSystem::set_playbackSpeed(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_playbackSpeed(System.Single)")(this, value);
}

bool ParticleSystem::get_enableEmission()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_enableEmission()")(this) != 0;
}

void ParticleSystem::set_enableEmission(bool value)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_enableEmission(System.Boolean)")(this, value ? 1 : 0);
}

float ParticleSystem::get_emissionRate()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_emissionRate()")(this);
}

void ParticleSystem::set_emissionRate(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_emissionRate(System.Single)")(this, value);
}

float ParticleSystem::get_startSpeed()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_startSpeed()")(this);
}

void ParticleSystem::set_startSpeed(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_startSpeed(System.Single)")(this, value);
}

float ParticleSystem::get_startSize()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_startSize()")(this);
}

void ParticleSystem::set_startSize(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_startSize(System.Single)")(this, value);
}

float ParticleSystem::get_startRotation()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_startRotation()")(this);
}

void ParticleSystem::set_startRotation(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_startRotation(System.Single)")(this, value);
}

float ParticleSystem::get_startLifetime()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_startLifetime()")(this);
}

void ParticleSystem::set_startLifetime(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_startLifetime(System.Single)")(this, value);
}

float ParticleSystem::get_gravityModifier()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_gravityModifier()")(this);
}

void ParticleSystem::set_gravityModifier(float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_gravityModifier(System.Single)")(this, value);
}

int32_t ParticleSystem::get_maxParticles()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_maxParticles()")(this);
}

void ParticleSystem::set_maxParticles(int32_t value)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_maxParticles(System.Int32)")(this, value);
}

uint32_t ParticleSystem::get_randomSeed()
{
    typedef uint32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_randomSeed()")(this);
}

void ParticleSystem::set_randomSeed(uint32_t value)
{
    typedef void (*Native)(ParticleSystem*, uint32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_randomSeed(System.UInt32)")(this, value);
}

bool ParticleSystem::get_useAutoRandomSeed()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_useAutoRandomSeed()")(this) != 0;
}

void ParticleSystem::set_useAutoRandomSeed(bool value)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_useAutoRandomSeed(System.Boolean)")(this, value ? 1 : 0);
}

bool ParticleSystem::get_isPlaying()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_isPlaying()")(this) != 0;
}

bool ParticleSystem::get_isStopped()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_isStopped()")(this) != 0;
}

bool ParticleSystem::get_isPaused()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_isPaused()")(this) != 0;
}

float ParticleSystem::get_duration()
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_duration()")(this);
}

int32_t ParticleSystem::get_particleCount()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_particleCount()")(this);
}

ParticleSystemSimulationSpace ParticleSystem::get_simulationSpace()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return static_cast<ParticleSystemSimulationSpace>(
        TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_simulationSpace()")(this));
}

void ParticleSystem::set_simulationSpace(ParticleSystemSimulationSpace value)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_simulationSpace(VorlaEngine.ParticleSystemSimulationSpace)")
    (this, static_cast<int32_t>(value));
}

ParticleSystemScalingMode ParticleSystem::get_scalingMode()
{
    typedef int32_t (*Native)(ParticleSystem*);
    return static_cast<ParticleSystemScalingMode>(
        TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::get_scalingMode()")(this));
}

void ParticleSystem::set_scalingMode(ParticleSystemScalingMode value)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::set_scalingMode(VorlaEngine.ParticleSystemScalingMode)")
    (this, static_cast<int32_t>(value));
}

void ParticleSystem::INTERNAL_get_startColor(Color& value)
{
    typedef void (*Native)(ParticleSystem*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::INTERNAL_get_startColor(VorlaEngine.Color&)")(this, &value);
}

void ParticleSystem::INTERNAL_set_startColor(Color& value)
{
    typedef void (*Native)(ParticleSystem*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::INTERNAL_set_startColor(VorlaEngine.Color&)")(this, &value);
}

void ParticleSystem::INTERNAL_get_startRotation3D(Vector3& value)
{
    typedef void (*Native)(ParticleSystem*, Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::INTERNAL_get_startRotation3D(VorlaEngine.Vector3&)")
    (this, &value);
}

void ParticleSystem::INTERNAL_set_startRotation3D(Vector3& value)
{
    typedef void (*Native)(ParticleSystem*, Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::INTERNAL_set_startRotation3D(VorlaEngine.Vector3&)")
    (this, &value);
}

// Module calls: static, over the handle's system.

bool ParticleSystem::EmissionModule::GetEnabled(Ref<ParticleSystem> system)
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem/EmissionModule::GetEnabled(VorlaEngine.ParticleSystem)")(
               system.Get()) != 0;
}

int32_t ParticleSystem::EmissionModule::GetType(Ref<ParticleSystem> system)
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.ParticleSystem/EmissionModule::GetType(VorlaEngine.ParticleSystem)")(system.Get());
}

float ParticleSystem::ShapeModule::GetRadius(Ref<ParticleSystem> system)
{
    typedef float (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.ParticleSystem/ShapeModule::GetRadius(VorlaEngine.ParticleSystem)")(system.Get());
}

void ParticleSystem::ShapeModule::SetRadius(Ref<ParticleSystem> system, float value)
{
    typedef void (*Native)(ParticleSystem*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem/ShapeModule::SetRadius(VorlaEngine.ParticleSystem,System.Single)")
    (system.Get(), value);
}

int32_t ParticleSystem::TextureSheetAnimationModule::GetRowIndex(Ref<ParticleSystem> system)
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(
        Native, "VorlaEngine.ParticleSystem/TextureSheetAnimationModule::GetRowIndex(VorlaEngine.ParticleSystem)")(
        system.Get());
}

void ParticleSystem::TextureSheetAnimationModule::SetRowIndex(Ref<ParticleSystem> system, int32_t value)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem/TextureSheetAnimationModule::SetRowIndex(VorlaEngine."
                         "ParticleSystem,System.Int32)")
    (system.Get(), value);
}

// Records.

void ParticleSystem::EmitParams::ToNative(const EmitParams& managed, Native& native)
{
    native.particle = managed.m_Particle;
    const bool* flags = &managed.m_PositionSet;
    for (int i = 0; i < 10; ++i)
        native.flags[i] = flags[i] ? 1 : 0;
}

void ParticleSystem::EmitParams::FromNative(const Native& native, EmitParams& managed)
{
    managed.m_Particle = native.particle;
    bool* flags = &managed.m_PositionSet;
    for (int i = 0; i < 10; ++i)
        flags[i] = native.flags[i] != 0;
}

void ParticleSystem::SetParticles(Ref<Array<Particle>> particles, int32_t size)
{
    typedef void (*Native)(ParticleSystem*, TarnicObject*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::SetParticles(VorlaEngine.ParticleSystem/Particle[],System.Int32)")
    (this, particles.Get(), size);
}

int32_t ParticleSystem::GetParticles(Ref<Array<Particle>> particles)
{
    typedef int32_t (*Native)(ParticleSystem*, TarnicObject*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::GetParticles(VorlaEngine.ParticleSystem/Particle[])")(
        this, particles.Get());
}

// Emission.

void ParticleSystem::INTERNAL_CALL_Emit(Ref<ParticleSystem> self, int32_t count)
{
    typedef void (*Native)(ParticleSystem*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::INTERNAL_CALL_Emit(VorlaEngine.ParticleSystem,System.Int32)")
    (self.Get(), count);
}

void ParticleSystem::Emit(int32_t count)
{
    INTERNAL_CALL_Emit(this, count);
}

void ParticleSystem::Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
{
    Particle particle = {};
    particle.set_position(position);
    particle.set_velocity(velocity);
    particle.set_remainingLifetime(lifetime);
    particle.set_startLifetime(lifetime);
    particle.set_startSize(size);
    particle.set_rotation3D(Vector3(0, 0, 0));
    particle.set_angularVelocity3D(Vector3(0, 0, 0));
    particle.set_startColor(color);
    particle.set_randomSeed(5);
    Internal_EmitOld(particle);
}

void ParticleSystem::Emit(Particle particle)
{
    Internal_EmitOld(particle);
}

void ParticleSystem::Emit(EmitParams emitParams, int32_t count)
{
    Internal_Emit(emitParams, count);
}

void ParticleSystem::Internal_EmitOld(Particle& particle)
{
    typedef void (*Native)(ParticleSystem*, Particle*);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::Internal_EmitOld(VorlaEngine.ParticleSystem/Particle&)")
    (this, &particle);
}

void ParticleSystem::Internal_Emit(EmitParams& emitParams, int32_t count)
{
    typedef void (*Native)(ParticleSystem*, EmitParams*, int32_t);
    TARNIC_ICALL(Native,
                 "VorlaEngine.ParticleSystem::Internal_Emit(VorlaEngine.ParticleSystem/EmitParams&,System.Int32)")
    (this, &emitParams, count);
}

// Control and the walk.

void ParticleSystem::Internal_Simulate(Ref<ParticleSystem> self, float t, bool restart, bool fixedTimeStep)
{
    typedef void (*Native)(ParticleSystem*, float, int32_t, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::Internal_Simulate(VorlaEngine.ParticleSystem,System.Single,"
                         "System.Boolean,System.Boolean)")
    (self.Get(), t, restart ? 1 : 0, fixedTimeStep ? 1 : 0);
}

bool ParticleSystem::Internal_Play(Ref<ParticleSystem> self)
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::Internal_Play(VorlaEngine.ParticleSystem)")(self.Get()) !=
           0;
}

bool ParticleSystem::Internal_Stop(Ref<ParticleSystem> self)
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::Internal_Stop(VorlaEngine.ParticleSystem)")(self.Get()) !=
           0;
}

bool ParticleSystem::Internal_Pause(Ref<ParticleSystem> self)
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::Internal_Pause(VorlaEngine.ParticleSystem)")(self.Get()) !=
           0;
}

bool ParticleSystem::Internal_Clear(Ref<ParticleSystem> self)
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native, "VorlaEngine.ParticleSystem::Internal_Clear(VorlaEngine.ParticleSystem)")(self.Get()) !=
           0;
}

bool ParticleSystem::Internal_IsAlive(Ref<ParticleSystem> self)
{
    typedef int32_t (*Native)(ParticleSystem*);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.ParticleSystem::Internal_IsAlive(VorlaEngine.ParticleSystem)")(self.Get()) != 0;
}

bool ParticleSystem::SimulateArguments::Visit(Ref<ParticleSystem> system)
{
    Internal_Simulate(system, t, restart, fixedTimeStep);
    return false;
}

bool ParticleSystem::VisitSystems(bool withChildren, Ref<SystemVisitor> visitor)
{
    bool result = visitor->Invoke(this);
    if (withChildren)
        result = VisitChildSystems(get_transform(), visitor) || result;
    return result;
}

bool ParticleSystem::VisitChildSystems(Ref<Transform> transform, Ref<SystemVisitor> visitor)
{
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i) {
        Ref<Transform> child = transform->GetChild(i);
        Ref<ParticleSystem> system = child->get_gameObject()->GetComponent<ParticleSystem>();
        if (!Object::op_Implicit(system))
            continue;
        if (visitor->Invoke(system))
            return true;
        if (VisitChildSystems(child, visitor))
            return true;
    }
    return false;
}

namespace {

template <bool (*Call)(Ref<ParticleSystem>)>
Ref<ParticleSystem::SystemVisitor> Cached(Ref<ParticleSystem::SystemVisitor>& slot)
{
    if (!slot)
        slot = TarnicNewStaticDelegate<ParticleSystem::SystemVisitor, Call>(ParticleSystem::StaticClass());
    return slot;
}

} // namespace

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep)
{
    Ref<SimulateArguments> arguments = TarnicNew<SimulateArguments>();
    arguments->t = t;
    arguments->restart = restart;
    arguments->fixedTimeStep = fixedTimeStep;
    VisitSystems(withChildren, TarnicNewDelegate<SystemVisitor, &SimulateArguments::Visit>(arguments));
}

void ParticleSystem::Play(bool withChildren)
{
    VisitSystems(withChildren, Cached<&ParticleSystem::Internal_Play>(GetStatics().s_PlayVisitor));
}

void ParticleSystem::Stop(bool withChildren)
{
    VisitSystems(withChildren, Cached<&ParticleSystem::Internal_Stop>(GetStatics().s_StopVisitor));
}

void ParticleSystem::Pause(bool withChildren)
{
    VisitSystems(withChildren, Cached<&ParticleSystem::Internal_Pause>(GetStatics().s_PauseVisitor));
}

void ParticleSystem::Clear(bool withChildren)
{
    VisitSystems(withChildren, Cached<&ParticleSystem::Internal_Clear>(GetStatics().s_ClearVisitor));
}

bool ParticleSystem::IsAlive(bool withChildren)
{
    return VisitSystems(withChildren, Cached<&ParticleSystem::Internal_IsAlive>(GetStatics().s_IsAliveVisitor));
}

} // namespace VorlaEngine

using System::Runtime::InteropServices::MarshalDirectiveException;
using VorlaEngine::ParticleSystem;

TARNIC_DEFINE_CLASS(System::Runtime::InteropServices::MarshalDirectiveException, "System.Runtime.InteropServices",
                    "MarshalDirectiveException", &TarnicNoMembers)
TARNIC_DEFINE_ENUM(VorlaEngine::ParticleSystemSimulationSpace, "VorlaEngine", "ParticleSystemSimulationSpace",
                   TARNIC_ENUM_VALUE(VorlaEngine::ParticleSystemSimulationSpace, Local),
                   TARNIC_ENUM_VALUE(VorlaEngine::ParticleSystemSimulationSpace, World))
TARNIC_DEFINE_ENUM(VorlaEngine::ParticleSystemScalingMode, "VorlaEngine", "ParticleSystemScalingMode",
                   TARNIC_ENUM_VALUE(VorlaEngine::ParticleSystemScalingMode, Hierarchy),
                   TARNIC_ENUM_VALUE(VorlaEngine::ParticleSystemScalingMode, Local),
                   TARNIC_ENUM_VALUE(VorlaEngine::ParticleSystemScalingMode, Shape))

TARNIC_DEFINE_CLASS(ParticleSystem::SystemVisitor, "VorlaEngine", "SystemVisitor", [](TarnicClassBuilder& b) {
    TarnicDelegateMembers<ParticleSystem::SystemVisitor>(b);
    b.DeclaringClass(&ParticleSystem::StaticClass);
})
TARNIC_DEFINE_CLASS(ParticleSystem::SimulateArguments, "VorlaEngine", "SimulateArguments", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&ParticleSystem::StaticClass);
    TARNIC_FIELD(b, ParticleSystem::SimulateArguments, t, kTarnicFieldPublic);
    TARNIC_FIELD(b, ParticleSystem::SimulateArguments, restart, kTarnicFieldPublic);
    TARNIC_FIELD(b, ParticleSystem::SimulateArguments, fixedTimeStep, kTarnicFieldPublic);
    TARNIC_METHOD(b, ParticleSystem::SimulateArguments, Visit);
})

TARNIC_DEFINE_STRUCT(ParticleSystem::Particle, "VorlaEngine", "Particle", [](TarnicClassBuilder& b) {
    typedef ParticleSystem::Particle V;
    b.DeclaringClass(&ParticleSystem::StaticClass);
    TARNIC_STRUCT_FIELD(b, V, m_Position, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Velocity, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_AnimatedVelocity, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_EmitterVelocity, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_AxisOfRotation, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Rotation, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_AngularVelocity, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_StartSize, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_StartColor, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_RandomSeed, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Lifetime, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_StartLifetime, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_EmitAccumulator0, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_EmitAccumulator1, kTarnicFieldPrivate);
    TARNIC_METHOD(b, V, get_position);
    TARNIC_METHOD(b, V, set_position);
    TARNIC_METHOD(b, V, get_velocity);
    TARNIC_METHOD(b, V, set_velocity);
    TARNIC_METHOD(b, V, get_remainingLifetime);
    TARNIC_METHOD(b, V, set_remainingLifetime);
    TARNIC_METHOD(b, V, get_startLifetime);
    TARNIC_METHOD(b, V, set_startLifetime);
    TARNIC_METHOD(b, V, get_startSize);
    TARNIC_METHOD(b, V, set_startSize);
    TARNIC_METHOD(b, V, set_rotation3D);
    TARNIC_METHOD(b, V, set_angularVelocity3D);
    TARNIC_METHOD(b, V, get_startColor);
    TARNIC_METHOD(b, V, set_startColor);
    TARNIC_METHOD(b, V, get_randomSeed);
    TARNIC_METHOD(b, V, set_randomSeed);
})
TARNIC_DEFINE_STRUCT(ParticleSystem::EmitParams, "VorlaEngine", "EmitParams", [](TarnicClassBuilder& b) {
    typedef ParticleSystem::EmitParams V;
    b.DeclaringClass(&ParticleSystem::StaticClass);
    TARNIC_STRUCT_FIELD(b, V, m_Particle, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_PositionSet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_VelocitySet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_AxisOfRotationSet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_RotationSet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_AngularVelocitySet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_StartSizeSet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_StartColorSet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_RandomSeedSet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_StartLifetimeSet, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_ApplyShapeToPosition, kTarnicFieldPrivate);
})

// The module handles: one field each; three have members.
#define VORLA_DEFINE_MODULE_HANDLE(Name, ...)                                                                          \
    TARNIC_DEFINE_STRUCT(ParticleSystem::Name, "VorlaEngine", #Name, [](TarnicClassBuilder& b) {                       \
        typedef ParticleSystem::Name V;                                                                                \
        b.DeclaringClass(&ParticleSystem::StaticClass);                                                                \
        TARNIC_STRUCT_FIELD(b, V, m_ParticleSystem, kTarnicFieldPrivate);                                              \
        __VA_ARGS__                                                                                                    \
    })
VORLA_DEFINE_MODULE_HANDLE(EmissionModule, TARNIC_METHOD(b, V, get_enabled); TARNIC_METHOD(b, V, get_type);
                           TARNIC_METHOD(b, V, GetEnabled); TARNIC_METHOD(b, V, GetType);)
VORLA_DEFINE_MODULE_HANDLE(ShapeModule, TARNIC_METHOD(b, V, get_radius); TARNIC_METHOD(b, V, set_radius);
                           TARNIC_METHOD(b, V, GetRadius); TARNIC_METHOD(b, V, SetRadius);)
VORLA_DEFINE_MODULE_HANDLE(TextureSheetAnimationModule, TARNIC_METHOD(b, V, get_rowIndex);
                           TARNIC_METHOD(b, V, set_rowIndex); TARNIC_METHOD(b, V, GetRowIndex);
                           TARNIC_METHOD(b, V, SetRowIndex);)
VORLA_DEFINE_MODULE_HANDLE(CollisionModule)
VORLA_DEFINE_MODULE_HANDLE(ColorBySpeedModule)
VORLA_DEFINE_MODULE_HANDLE(ColorOverLifetimeModule)
VORLA_DEFINE_MODULE_HANDLE(ExternalForcesModule)
VORLA_DEFINE_MODULE_HANDLE(ForceOverLifetimeModule)
VORLA_DEFINE_MODULE_HANDLE(InheritVelocityModule)
VORLA_DEFINE_MODULE_HANDLE(LimitVelocityOverLifetimeModule)
VORLA_DEFINE_MODULE_HANDLE(RotationBySpeedModule)
VORLA_DEFINE_MODULE_HANDLE(RotationOverLifetimeModule)
VORLA_DEFINE_MODULE_HANDLE(SizeBySpeedModule)
VORLA_DEFINE_MODULE_HANDLE(SizeOverLifetimeModule)
VORLA_DEFINE_MODULE_HANDLE(SubEmittersModule)
VORLA_DEFINE_MODULE_HANDLE(TriggerModule)
VORLA_DEFINE_MODULE_HANDLE(VelocityOverLifetimeModule)
#undef VORLA_DEFINE_MODULE_HANDLE

TARNIC_DEFINE_CLASS(VorlaEngine::ParticleSystem, "VorlaEngine", "ParticleSystem", [](TarnicClassBuilder& b) {
    b.Statics<ParticleSystem::Statics>();
    TARNIC_STATIC_FIELD(b, ParticleSystem::Statics, s_PlayVisitor, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, ParticleSystem::Statics, s_StopVisitor, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, ParticleSystem::Statics, s_PauseVisitor, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, ParticleSystem::Statics, s_ClearVisitor, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, ParticleSystem::Statics, s_IsAliveVisitor, kTarnicFieldPrivate);
    TARNIC_METHOD(b, ParticleSystem, get_startDelay);
    TARNIC_METHOD(b, ParticleSystem, set_startDelay);
    TARNIC_METHOD(b, ParticleSystem, get_loop);
    TARNIC_METHOD(b, ParticleSystem, set_loop);
    TARNIC_METHOD(b, ParticleSystem, get_playOnAwake);
    TARNIC_METHOD(b, ParticleSystem, set_playOnAwake);
    TARNIC_METHOD(b, ParticleSystem, get_time);
    TARNIC_METHOD(b, ParticleSystem, set_time);
    TARNIC_METHOD(b, ParticleSystem, get_playbackSpeed);
    TARNIC_METHOD(b, ParticleSystem, set_playbackSpeed);
    TARNIC_METHOD(b, ParticleSystem, get_enableEmission);
    TARNIC_METHOD(b, ParticleSystem, set_enableEmission);
    TARNIC_METHOD(b, ParticleSystem, get_emissionRate);
    TARNIC_METHOD(b, ParticleSystem, set_emissionRate);
    TARNIC_METHOD(b, ParticleSystem, get_startSpeed);
    TARNIC_METHOD(b, ParticleSystem, set_startSpeed);
    TARNIC_METHOD(b, ParticleSystem, get_startSize);
    TARNIC_METHOD(b, ParticleSystem, set_startSize);
    TARNIC_METHOD(b, ParticleSystem, get_startRotation);
    TARNIC_METHOD(b, ParticleSystem, set_startRotation);
    TARNIC_METHOD(b, ParticleSystem, get_startLifetime);
    TARNIC_METHOD(b, ParticleSystem, set_startLifetime);
    TARNIC_METHOD(b, ParticleSystem, get_gravityModifier);
    TARNIC_METHOD(b, ParticleSystem, set_gravityModifier);
    TARNIC_METHOD(b, ParticleSystem, get_maxParticles);
    TARNIC_METHOD(b, ParticleSystem, set_maxParticles);
    TARNIC_METHOD(b, ParticleSystem, get_randomSeed);
    TARNIC_METHOD(b, ParticleSystem, set_randomSeed);
    TARNIC_METHOD(b, ParticleSystem, get_useAutoRandomSeed);
    TARNIC_METHOD(b, ParticleSystem, set_useAutoRandomSeed);
    TARNIC_METHOD(b, ParticleSystem, get_isPlaying);
    TARNIC_METHOD(b, ParticleSystem, get_isStopped);
    TARNIC_METHOD(b, ParticleSystem, get_isPaused);
    TARNIC_METHOD(b, ParticleSystem, get_duration);
    TARNIC_METHOD(b, ParticleSystem, get_particleCount);
    TARNIC_METHOD(b, ParticleSystem, get_simulationSpace);
    TARNIC_METHOD(b, ParticleSystem, set_simulationSpace);
    TARNIC_METHOD(b, ParticleSystem, get_scalingMode);
    TARNIC_METHOD(b, ParticleSystem, set_scalingMode);
    TARNIC_METHOD(b, ParticleSystem, get_startColor);
    TARNIC_METHOD(b, ParticleSystem, set_startColor);
    TARNIC_METHOD(b, ParticleSystem, get_startRotation3D);
    TARNIC_METHOD(b, ParticleSystem, set_startRotation3D);
    TARNIC_METHOD(b, ParticleSystem, INTERNAL_get_startColor);
    TARNIC_METHOD(b, ParticleSystem, INTERNAL_set_startColor);
    TARNIC_METHOD(b, ParticleSystem, INTERNAL_get_startRotation3D);
    TARNIC_METHOD(b, ParticleSystem, INTERNAL_set_startRotation3D);
    TARNIC_METHOD(b, ParticleSystem, get_emission);
    TARNIC_METHOD(b, ParticleSystem, get_shape);
    TARNIC_METHOD(b, ParticleSystem, get_velocityOverLifetime);
    TARNIC_METHOD(b, ParticleSystem, get_limitVelocityOverLifetime);
    TARNIC_METHOD(b, ParticleSystem, get_inheritVelocity);
    TARNIC_METHOD(b, ParticleSystem, get_forceOverLifetime);
    TARNIC_METHOD(b, ParticleSystem, get_colorOverLifetime);
    TARNIC_METHOD(b, ParticleSystem, get_colorBySpeed);
    TARNIC_METHOD(b, ParticleSystem, get_sizeOverLifetime);
    TARNIC_METHOD(b, ParticleSystem, get_sizeBySpeed);
    TARNIC_METHOD(b, ParticleSystem, get_rotationOverLifetime);
    TARNIC_METHOD(b, ParticleSystem, get_rotationBySpeed);
    TARNIC_METHOD(b, ParticleSystem, get_externalForces);
    TARNIC_METHOD(b, ParticleSystem, get_collision);
    TARNIC_METHOD(b, ParticleSystem, get_trigger);
    TARNIC_METHOD(b, ParticleSystem, get_subEmitters);
    TARNIC_METHOD(b, ParticleSystem, get_textureSheetAnimation);
    TARNIC_METHOD(b, ParticleSystem, SetParticles);
    TARNIC_METHOD(b, ParticleSystem, GetParticles);
    TARNIC_METHOD(b, ParticleSystem, INTERNAL_CALL_Emit);
    TARNIC_METHOD(b, ParticleSystem, Internal_EmitOld);
    TARNIC_METHOD(b, ParticleSystem, Internal_Emit);
    b.Method<static_cast<void (ParticleSystem::*)(int32_t)>(&ParticleSystem::Emit)>("Emit");
    b.Method<static_cast<void (ParticleSystem::*)(VorlaEngine::Vector3, VorlaEngine::Vector3, float, float,
                                                  VorlaEngine::Color32)>(&ParticleSystem::Emit)>("Emit");
    b.Method<static_cast<void (ParticleSystem::*)(ParticleSystem::Particle)>(&ParticleSystem::Emit)>("Emit");
    b.Method<static_cast<void (ParticleSystem::*)(ParticleSystem::EmitParams, int32_t)>(&ParticleSystem::Emit)>("Emit");
    b.Method<static_cast<void (ParticleSystem::*)(float)>(&ParticleSystem::Simulate)>("Simulate");
    b.Method<static_cast<void (ParticleSystem::*)(float, bool)>(&ParticleSystem::Simulate)>("Simulate");
    b.Method<static_cast<void (ParticleSystem::*)(float, bool, bool)>(&ParticleSystem::Simulate)>("Simulate");
    b.Method<static_cast<void (ParticleSystem::*)(float, bool, bool, bool)>(&ParticleSystem::Simulate)>("Simulate");
    b.Method<static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play)>("Play");
    b.Method<static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play)>("Play");
    b.Method<static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop)>("Stop");
    b.Method<static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Stop)>("Stop");
    b.Method<static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Pause)>("Pause");
    b.Method<static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Pause)>("Pause");
    b.Method<static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear)>("Clear");
    b.Method<static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Clear)>("Clear");
    b.Method<static_cast<bool (ParticleSystem::*)()>(&ParticleSystem::IsAlive)>("IsAlive");
    b.Method<static_cast<bool (ParticleSystem::*)(bool)>(&ParticleSystem::IsAlive)>("IsAlive");
    TARNIC_METHOD(b, ParticleSystem, VisitSystems);
    TARNIC_METHOD(b, ParticleSystem, VisitChildSystems);
    TARNIC_METHOD(b, ParticleSystem, Internal_Simulate);
    TARNIC_METHOD(b, ParticleSystem, Internal_Play);
    TARNIC_METHOD(b, ParticleSystem, Internal_Stop);
    TARNIC_METHOD(b, ParticleSystem, Internal_Pause);
    TARNIC_METHOD(b, ParticleSystem, Internal_Clear);
    TARNIC_METHOD(b, ParticleSystem, Internal_IsAlive);
    TARNIC_METHOD(b, ParticleSystem, Internal_PlaySingle);
    TARNIC_METHOD(b, ParticleSystem, Internal_StopSingle);
    TARNIC_METHOD(b, ParticleSystem, Internal_IsAliveSingle);
    TARNIC_METHOD(b, ParticleSystem, Internal_ClearSingle);
})
