// ParticleSystemPropertyBinding: the animation binding (kind 27 of class 198) that lets
// clips animate single numbers inside a particle system's modules, such as
// "InitialModule.startLifetime.scalar" or "ColorModule.gradient.maxColor.r". One instance
// for the program, built at class initialisation: a table sorted by the CRC-32 of every
// animatable name, each entry naming the module table that reads and writes it. Reads do
// not wait for the particle jobs; writes do, and store values unclamped (the modules'
// consistency clamps run only after loading).
#pragma once

#include <cstdint>

#include "Runtime/animation/AnimationBinding.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class ParticleSystem;
class IParticleSystemModulePropertyBindings;

constexpr int32_t kParticleSystemBindingKind = 27;
constexpr int32_t kParticleBindingBool = 100001;
constexpr int32_t kParticleBindingFloat = 100002;

struct PropertyBindingEntry
{
    uint32_t hash;
    IParticleSystemModulePropertyBindings* table;
    int32_t bindingCode; // -1: cannot be bound
    int32_t index;       // within the table
};

// One module's animatable properties: registered in the module's order, read and written by
// index. An index the table does not know reads 0 and writes nothing (without waiting).
class IParticleSystemModulePropertyBindings
{
public:
    virtual void RegisterProperties(dynamic_array<PropertyBindingEntry>& entries) = 0;
    virtual float GetFloat(ParticleSystem& system, int32_t index) const = 0;
    virtual void SetFloat(ParticleSystem& system, int32_t index, float value) const = 0;

protected:
    ~IParticleSystemModulePropertyBindings() = default;
};

class ParticleSystemPropertyBinding final : public IAnimationBinding
{
public:
    ParticleSystemPropertyBinding();
    ~ParticleSystemPropertyBinding() override;

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // Stores the name's hash whether or not a property has it.
    bool GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const override;
    int32_t GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const override;

    // The entry of the hash (binary search, signed order); null when none has it.
    const PropertyBindingEntry* FindEntry(uint32_t hash) const;
    void AddEntry(uint32_t hash, IParticleSystemModulePropertyBindings* table, int32_t code, int32_t index);
    const dynamic_array<PropertyBindingEntry>& GetEntries() const { return m_Entries; }

private:
    dynamic_array<PropertyBindingEntry> m_Entries;
};

// The CRC-32 of an attribute name.
uint32_t ParticlePropertyHash(std::string_view name);

// Class initialisation and clean-up: nothing without the animation module. Clean-up
// unregisters before it frees, so the animation module never keeps a freed binding.
void RegisterParticleSystemAnimationBindings();
void CleanupParticleSystemAnimationBindings();
ParticleSystemPropertyBinding* GetParticleSystemAnimationBinding();
