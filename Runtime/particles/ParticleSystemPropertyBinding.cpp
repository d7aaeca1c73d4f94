#include "Runtime/particles/ParticleSystemPropertyBinding.h"

#include <algorithm>
#include <cmath>

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleSystem.h"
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
#include "Runtime/particles/modules/VelocityModule.h"

namespace {

enum FieldKind
{
    kFieldCurveScalar, // a MinMaxCurve's scalar; a write rebuilds the curve's forms
    kFieldFloat,
    kFieldBool,      // 1 or 0; a write stores value != 0
    kFieldColorByte, // 0..255; a write stores the value truncated, low 8 bits
};

struct ModuleProperty
{
    const char* name;
    int32_t bindingCode;
    FieldKind kind;
    void* (*field)(ParticleSystem& system);
};

// A colour byte from an animated value: truncated toward zero, low 8 bits kept. Values
// outside the 32-bit range (and NaN) are brought into it first, where the conversion is
// defined.
uint8_t ColorByteFromValue(float value)
{
    if (!(value == value))
        return 0;
    const double clamped = std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0);
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int64_t>(clamped)) & 0xFFu);
}

// A module's properties in index order.
class ModulePropertyTable final : public IParticleSystemModulePropertyBindings
{
public:
    template <size_t N>
    explicit ModulePropertyTable(const ModuleProperty (&properties)[N])
        : m_Properties(properties), m_Count(static_cast<int32_t>(N))
    {
    }

    void RegisterProperties(dynamic_array<PropertyBindingEntry>& entries) override
    {
        for (int32_t i = 0; i < m_Count; ++i)
            entries.push_back(
                PropertyBindingEntry{ParticlePropertyHash(m_Properties[i].name), this, m_Properties[i].bindingCode, i});
    }

    float GetFloat(ParticleSystem& system, int32_t index) const override
    {
        if (index < 0 || index >= m_Count)
            return 0.0f;
        void* field = m_Properties[index].field(system);
        switch (m_Properties[index].kind) {
        case kFieldCurveScalar:
            return static_cast<MinMaxCurve*>(field)->scalar;
        case kFieldFloat:
            return *static_cast<float*>(field);
        case kFieldBool:
            return *static_cast<bool*>(field) ? 1.0f : 0.0f;
        case kFieldColorByte:
            return static_cast<float>(*static_cast<uint8_t*>(field));
        }
        return 0.0f;
    }

    void SetFloat(ParticleSystem& system, int32_t index, float value) const override
    {
        if (index < 0 || index >= m_Count)
            return;
        if (!system.SurvivesSyncJobs(true))
            return;
        void* field = m_Properties[index].field(system);
        switch (m_Properties[index].kind) {
        case kFieldCurveScalar: {
            MinMaxCurve& curve = *static_cast<MinMaxCurve*>(field);
            curve.scalar = value;
            curve.BuildOptimized();
            break;
        }
        case kFieldFloat:
            *static_cast<float*>(field) = value;
            break;
        case kFieldBool:
            *static_cast<bool*>(field) = value != 0.0f;
            break;
        case kFieldColorByte:
            *static_cast<uint8_t*>(field) = ColorByteFromValue(value);
            break;
        }
    }

private:
    const ModuleProperty* m_Properties;
    int32_t m_Count;
};

const ModuleProperty kClampVelocityProperties[] = {
    {"ClampVelocityModule.x.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetClampVelocityModule().x; }},
    {"ClampVelocityModule.y.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetClampVelocityModule().y; }},
    {"ClampVelocityModule.z.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetClampVelocityModule().z; }},
    {"ClampVelocityModule.magnitude", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetClampVelocityModule().magnitude; }},
    {"ClampVelocityModule.dampen", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetClampVelocityModule().dampen; }},
};
ModulePropertyTable kClampVelocityModulePropertyBindings(kClampVelocityProperties);

const ModuleProperty kCollisionProperties[] = {
    {"CollisionModule.m_Dampen.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetCollisionModule().m_Dampen; }},
    {"CollisionModule.m_Bounce.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetCollisionModule().m_Bounce; }},
    {"CollisionModule.m_EnergyLossOnCollision.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetCollisionModule().m_EnergyLossOnCollision; }},
    {"CollisionModule.minKillSpeed", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetCollisionModule().minKillSpeed; }},
    {"CollisionModule.collidesWithDynamic", kParticleBindingFloat, kFieldBool,
     [](ParticleSystem& s) -> void* { return &s.GetCollisionModule().collidesWithDynamic; }},
    {"CollisionModule.interiorCollisions", kParticleBindingBool, kFieldBool,
     [](ParticleSystem& s) -> void* { return &s.GetCollisionModule().interiorCollisions; }},
    {"CollisionModule.radiusScale", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetCollisionModule().radiusScale; }},
};
ModulePropertyTable kCollisionModulePropertyBindings(kCollisionProperties);

const ModuleProperty kColorBySpeedProperties[] = {
    {"ColorBySpeedModule.gradient.minColor.r", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().gradient.minColor.r; }},
    {"ColorBySpeedModule.gradient.minColor.g", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().gradient.minColor.g; }},
    {"ColorBySpeedModule.gradient.minColor.b", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().gradient.minColor.b; }},
    {"ColorBySpeedModule.gradient.minColor.a", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().gradient.minColor.a; }},
    {"ColorBySpeedModule.gradient.maxColor.r", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().gradient.maxColor.r; }},
    {"ColorBySpeedModule.gradient.maxColor.g", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().gradient.maxColor.g; }},
    {"ColorBySpeedModule.gradient.maxColor.b", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().gradient.maxColor.b; }},
    {"ColorBySpeedModule.gradient.maxColor.a", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().gradient.maxColor.a; }},
    {"ColorBySpeedModule.range.x", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().range.x; }},
    {"ColorBySpeedModule.range.y", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetColorBySpeedModule().range.y; }},
};
ModulePropertyTable kColorBySpeedModulePropertyBindings(kColorBySpeedProperties);

const ModuleProperty kColorProperties[] = {
    {"ColorModule.gradient.minColor.r", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorModule().gradient.minColor.r; }},
    {"ColorModule.gradient.minColor.g", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorModule().gradient.minColor.g; }},
    {"ColorModule.gradient.minColor.b", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorModule().gradient.minColor.b; }},
    {"ColorModule.gradient.minColor.a", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorModule().gradient.minColor.a; }},
    {"ColorModule.gradient.maxColor.r", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorModule().gradient.maxColor.r; }},
    {"ColorModule.gradient.maxColor.g", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorModule().gradient.maxColor.g; }},
    {"ColorModule.gradient.maxColor.b", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorModule().gradient.maxColor.b; }},
    {"ColorModule.gradient.maxColor.a", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetColorModule().gradient.maxColor.a; }},
};
ModulePropertyTable kColorModulePropertyBindings(kColorProperties);

const ModuleProperty kExternalForcesProperties[] = {
    {"ExternalForcesModule.multiplier", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetExternalForcesModule().multiplier; }},
};
ModulePropertyTable kExternalForcesModulePropertyBindings(kExternalForcesProperties);

const ModuleProperty kForceProperties[] = {
    {"ForceModule.x.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetForceModule().x; }},
    {"ForceModule.y.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetForceModule().y; }},
    {"ForceModule.z.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetForceModule().z; }},
    {"ForceModule.randomizePerFrame", kParticleBindingBool, kFieldBool,
     [](ParticleSystem& s) -> void* { return &s.GetForceModule().randomizePerFrame; }},
};
ModulePropertyTable kForceModulePropertyBindings(kForceProperties);

const ModuleProperty kInheritVelocityProperties[] = {
    {"InheritVelocityModule.m_Curve.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInheritVelocityModule().m_Curve; }},
};
ModulePropertyTable kInheritVelocityModulePropertyBindings(kInheritVelocityProperties);

const ModuleProperty kInitialProperties[] = {
    {"looping", kParticleBindingBool, kFieldBool, [](ParticleSystem& s) -> void* { return &s.GetSettings().looping; }},
    {"startDelay", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetSettings().startDelay; }},
    {"InitialModule.startLifetime.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startLifetime; }},
    {"InitialModule.startSpeed.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startSpeed; }},
    {"InitialModule.startSize.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startSize; }},
    {"InitialModule.startSizeY.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startSizeY; }},
    {"InitialModule.startSizeZ.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startSizeZ; }},
    {"InitialModule.startRotationX.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startRotationX; }},
    {"InitialModule.startRotationY.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startRotationY; }},
    {"InitialModule.startRotation.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startRotation; }},
    {"InitialModule.startColor.minColor.r", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startColor.minColor.r; }},
    {"InitialModule.startColor.minColor.g", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startColor.minColor.g; }},
    {"InitialModule.startColor.minColor.b", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startColor.minColor.b; }},
    {"InitialModule.startColor.minColor.a", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startColor.minColor.a; }},
    {"InitialModule.startColor.maxColor.r", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startColor.maxColor.r; }},
    {"InitialModule.startColor.maxColor.g", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startColor.maxColor.g; }},
    {"InitialModule.startColor.maxColor.b", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startColor.maxColor.b; }},
    {"InitialModule.startColor.maxColor.a", kParticleBindingFloat, kFieldColorByte,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().startColor.maxColor.a; }},
    {"InitialModule.randomizeRotationDirection", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().randomizeRotationDirection; }},
    {"InitialModule.gravityModifier", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetInitialModule().gravityModifier; }},
};
ModulePropertyTable kInitialModulePropertyBindings(kInitialProperties);

const ModuleProperty kRotationBySpeedProperties[] = {
    {"RotationBySpeedModule.x.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetRotationBySpeedModule().x; }},
    {"RotationBySpeedModule.y.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetRotationBySpeedModule().y; }},
    {"RotationBySpeedModule.curve.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetRotationBySpeedModule().curve; }},
    {"RotationBySpeedModule.range.x", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetRotationBySpeedModule().range.x; }},
    {"RotationBySpeedModule.range.y", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetRotationBySpeedModule().range.y; }},
};
ModulePropertyTable kRotationBySpeedModulePropertyBindings(kRotationBySpeedProperties);

const ModuleProperty kRotationProperties[] = {
    {"RotationModule.x.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetRotationModule().x; }},
    {"RotationModule.y.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetRotationModule().y; }},
    {"RotationModule.curve.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetRotationModule().curve; }},
};
ModulePropertyTable kRotationModulePropertyBindings(kRotationProperties);

const ModuleProperty kSizeBySpeedProperties[] = {
    {"SizeBySpeedModule.curve.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetSizeBySpeedModule().curve; }},
    {"SizeBySpeedModule.y.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetSizeBySpeedModule().y; }},
    {"SizeBySpeedModule.z.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetSizeBySpeedModule().z; }},
    {"SizeBySpeedModule.range.x", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetSizeBySpeedModule().range.x; }},
    {"SizeBySpeedModule.range.y", kParticleBindingFloat, kFieldFloat,
     [](ParticleSystem& s) -> void* { return &s.GetSizeBySpeedModule().range.y; }},
};
ModulePropertyTable kSizeBySpeedModulePropertyBindings(kSizeBySpeedProperties);

const ModuleProperty kSizeProperties[] = {
    {"SizeModule.curve.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetSizeModule().curve; }},
    {"SizeModule.y.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetSizeModule().y; }},
    {"SizeModule.z.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetSizeModule().z; }},
};
ModulePropertyTable kSizeModulePropertyBindings(kSizeProperties);

const ModuleProperty kVelocityProperties[] = {
    {"VelocityModule.x.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetVelocityModule().x; }},
    {"VelocityModule.y.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetVelocityModule().y; }},
    {"VelocityModule.z.scalar", kParticleBindingFloat, kFieldCurveScalar,
     [](ParticleSystem& s) -> void* { return &s.GetVelocityModule().z; }},
};
ModulePropertyTable kVelocityModulePropertyBindings(kVelocityProperties);

// The module tables in registration order.
IParticleSystemModulePropertyBindings* const kModuleTables[] = {
    &kClampVelocityModulePropertyBindings,   &kCollisionModulePropertyBindings,
    &kColorBySpeedModulePropertyBindings,    &kColorModulePropertyBindings,
    &kExternalForcesModulePropertyBindings,  &kForceModulePropertyBindings,
    &kInheritVelocityModulePropertyBindings, &kInitialModulePropertyBindings,
    &kRotationBySpeedModulePropertyBindings, &kRotationModulePropertyBindings,
    &kSizeBySpeedModulePropertyBindings,     &kSizeModulePropertyBindings,
    &kVelocityModulePropertyBindings};

ParticleSystemPropertyBinding* gBinding = nullptr;

ParticleSystem* TargetSystem(const BoundCurve& bound)
{
    return dynamic_cast<ParticleSystem*>(bound.targetObject);
}

} // namespace

uint32_t ParticlePropertyHash(std::string_view name)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), name.data(), name.size()));
}

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding() : m_Entries(kMemLabelParticles)
{
    for (IParticleSystemModulePropertyBindings* table : kModuleTables)
        table->RegisterProperties(m_Entries);
    std::sort(m_Entries.begin(), m_Entries.end(), [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) {
        return static_cast<int32_t>(a.hash) < static_cast<int32_t>(b.hash);
    });
}

ParticleSystemPropertyBinding::~ParticleSystemPropertyBinding() = default;

void ParticleSystemPropertyBinding::AddEntry(uint32_t hash, IParticleSystemModulePropertyBindings* table, int32_t code,
                                             int32_t index)
{
    m_Entries.push_back(PropertyBindingEntry{hash, table, code, index});
}

const PropertyBindingEntry* ParticleSystemPropertyBinding::FindEntry(uint32_t hash) const
{
    const PropertyBindingEntry* found =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), hash, [](const PropertyBindingEntry& e, uint32_t key) {
            return static_cast<int32_t>(e.hash) < static_cast<int32_t>(key);
        });
    return found != m_Entries.end() && found->hash == hash ? found : nullptr;
}

float ParticleSystemPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const PropertyBindingEntry* entry = FindEntry(bound.attribute);
    ParticleSystem* system = TargetSystem(bound);
    if (entry == nullptr || system == nullptr)
        return 0.0f;
    return entry->table->GetFloat(*system, entry->index);
}

void ParticleSystemPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const PropertyBindingEntry* entry = FindEntry(bound.attribute);
    ParticleSystem* system = TargetSystem(bound);
    if (entry != nullptr && system != nullptr)
        entry->table->SetFloat(*system, entry->index, value);
}

bool ParticleSystemPropertyBinding::GenerateBinding(std::string_view path, bool, uint32_t& outAttribute) const
{
    outAttribute = ParticlePropertyHash(path);
    const PropertyBindingEntry* entry = FindEntry(outAttribute);
    return entry != nullptr && entry->bindingCode != -1;
}

int32_t ParticleSystemPropertyBinding::GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const
{
    outValue = attribute;
    const PropertyBindingEntry* entry = FindEntry(attribute);
    return entry != nullptr ? entry->bindingCode : -1;
}

void RegisterParticleSystemAnimationBindings()
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || gBinding != nullptr)
        return;
    gBinding = VorlaNew<ParticleSystemPropertyBinding>(kMemLabelParticles);
    animation->RegisterBinding(ParticleSystem::kClassID, kParticleSystemBindingKind, gBinding);
}

void CleanupParticleSystemAnimationBindings()
{
    if (gBinding == nullptr)
        return;
    if (IAnimation* animation = GetAnimationInterface())
        animation->UnregisterBinding(ParticleSystem::kClassID, kParticleSystemBindingKind);
    VorlaDelete(gBinding, kMemLabelParticles);
    gBinding = nullptr;
}

ParticleSystemPropertyBinding* GetParticleSystemAnimationBinding()
{
    return gBinding;
}
