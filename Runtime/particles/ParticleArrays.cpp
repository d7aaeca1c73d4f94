#include "Runtime/particles/ParticleArrays.h"

#include <cstring>
#include <limits>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"

namespace {

uint64_t RoundUpToCapacityStep(uint64_t n)
{
    return (n + ParticleArrays::kCapacityStep - 1) / ParticleArrays::kCapacityStep * ParticleArrays::kCapacityStep;
}

template <class T> void FillChannel(dynamic_array<T>& channel, size_t from, const T& value)
{
    for (size_t i = from; i < channel.size(); ++i)
        channel[i] = value;
}

} // namespace

float AgePercentFromLifetimes(float startLifetime, float remainingLifetime)
{
    return startLifetime != 0.0f ? (startLifetime - remainingLifetime) / startLifetime * 100.0f : 0.0f;
}

ParticleArrays* ParticleArrays::Create()
{
    void* memory = VORLA_MALLOC(kMemLabelParticles, sizeof(ParticleArrays));
    return new (memory) ParticleArrays();
}

ParticleArrays::ParticleArrays()
    : collisionEvents(kMemLabelDynamicArray), triggerBitsLabel(kMemLabelDefault), triggerBits(nullptr),
      triggerBitCount(0), triggerWordCount(0), axisOfRotationPresent(false), angularVelocityPresent(false),
      rotation3D(false), size3D(false), emitterVelocityPresent(false), collisionEventsEnabled(0),
      triggerBitsEnabled(false), subEmitterAccumulatorCount(0), m_ReferenceCount(1)
{
    for (ParticleSystemModule*& module : m_SharedModules)
        module = nullptr;
}

ParticleArrays::~ParticleArrays()
{
    VORLA_FREE(triggerBitsLabel, triggerBits);
}

void ParticleArrays::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_acq_rel);
}

void ParticleArrays::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The modules were allocated with the global operator new by their system.
    for (ParticleSystemModule* module : m_SharedModules)
        delete module;
    this->~ParticleArrays();
    VORLA_FREE(kMemLabelParticles, this);
}

void ParticleArrays::SetSharedModules(ParticleSystemModule* const* modules)
{
    for (int i = 0; i < kSharedModuleCount; ++i)
        m_SharedModules[i] = modules[i];
}

template <class Function> void ParticleArrays::ForEachFloatChannel(Function f)
{
    for (FloatChannel& c : position)
        f(c);
    for (FloatChannel& c : velocity)
        f(c);
    for (FloatChannel& c : animatedVelocity)
        f(c);
    if (rotation3D) {
        f(rotation[0]);
        f(rotation[1]);
    }
    f(rotation[2]);
    if (angularVelocityPresent) {
        if (rotation3D) {
            f(angularVelocity[0]);
            f(angularVelocity[1]);
        }
        f(angularVelocity[2]);
    }
    if (emitterVelocityPresent)
        for (FloatChannel& c : emitterVelocity)
            f(c);
    f(size[0]);
    if (size3D) {
        f(size[1]);
        f(size[2]);
    }
}

template <class Function> void ParticleArrays::ForEachChannel(Function f)
{
    ForEachFloatChannel(f);
    f(color);
    f(randomSeed);
    f(agePercent);
    f(inverseStartLifetime);
    if (axisOfRotationPresent)
        for (FloatChannel& c : axisOfRotation)
            f(c);
    for (int32_t i = 0; i < subEmitterAccumulatorCount; ++i)
        f(subEmitterAccumulators[i]);
}

void ParticleArrays::SizeLikeCount(FloatChannel& channel)
{
    channel.Reserve(GetCapacity());
    channel.resize_uninitialized(GetParticleCount());
}

void ParticleArrays::EnableAxisOfRotation()
{
    axisOfRotationPresent = true;
    for (int axis = 0; axis < 3; ++axis) {
        SizeLikeCount(axisOfRotation[axis]);
        FillChannel(axisOfRotation[axis], 0, axis == 1 ? 1.0f : 0.0f);
    }
}

void ParticleArrays::EnableAngularVelocity()
{
    angularVelocityPresent = true;
    for (int axis = rotation3D ? 0 : 2; axis < 3; ++axis) {
        SizeLikeCount(angularVelocity[axis]);
        FillChannel(angularVelocity[axis], 0, 0.0f);
    }
}

void ParticleArrays::EnableRotation3D()
{
    rotation3D = true;
    for (int axis = 0; axis < 2; ++axis) {
        SizeLikeCount(rotation[axis]);
        FillChannel(rotation[axis], 0, 0.0f);
    }
    if (angularVelocityPresent)
        EnableAngularVelocity();
}

void ParticleArrays::EnableSize3D()
{
    size3D = true;
    for (int axis = 1; axis < 3; ++axis) {
        SizeLikeCount(size[axis]);
        if (!size[0].empty()) // an empty channel may have no storage at all
            std::memcpy(size[axis].data(), size[0].data(), size[0].size() * sizeof(float));
    }
}

void ParticleArrays::EnableEmitterVelocity()
{
    emitterVelocityPresent = true;
    for (FloatChannel& c : emitterVelocity) {
        SizeLikeCount(c);
        FillChannel(c, 0, 0.0f);
    }
}

void ParticleArrays::SetCollisionEventsEnabled(int32_t value)
{
    const bool changed = value != collisionEventsEnabled;
    collisionEventsEnabled = value;
    if (changed && (value & 1) == 0)
        collisionEvents.clear();
}

void ParticleArrays::SetTriggerBitsEnabled(bool value)
{
    if (value == triggerBitsEnabled)
        return;
    triggerBitsEnabled = value;
    if (value) {
        triggerBitsLabel = kMemLabelDefault;
        ResizeBits(GetParticleCount());
    } else {
        ResizeBits(0);
    }
}

void ParticleArrays::SetSubEmitterAccumulatorCount(int32_t count)
{
    count = count < 0 ? 0 : (count > kMaxSubEmitterAccumulators ? kMaxSubEmitterAccumulators : count);
    for (int32_t i = subEmitterAccumulatorCount; i < count; ++i) {
        SizeLikeCount(subEmitterAccumulators[i]);
        FillChannel(subEmitterAccumulators[i], 0, 0.0f);
    }
    subEmitterAccumulatorCount = count;
}

void ParticleArrays::ResizeBits(uint64_t bitCount)
{
    if (bitCount == 0) {
        VORLA_FREE(triggerBitsLabel, triggerBits);
        triggerBits = nullptr;
        triggerBitCount = triggerWordCount = 0;
        return;
    }
    const uint64_t words = (bitCount + 31) / 32;
    uint32_t* fresh = static_cast<uint32_t*>(
        LabelledMalloc(static_cast<size_t>(words * sizeof(uint32_t)), triggerBitsLabel, 4, "", __LINE__));
    const uint64_t kept = triggerWordCount < words ? triggerWordCount : words;
    if (kept > 0)
        std::memcpy(fresh, triggerBits, static_cast<size_t>(kept * sizeof(uint32_t)));
    for (uint64_t w = kept; w < words; ++w)
        fresh[w] = 0;
    // Bits from the old count on belong to no particle yet: cleared.
    const uint64_t firstNew = triggerBitCount < bitCount ? triggerBitCount : bitCount;
    for (uint64_t bit = firstNew; bit < words * 32; ++bit)
        fresh[bit / 32] &= ~(1u << (bit % 32));
    VORLA_FREE(triggerBitsLabel, triggerBits);
    triggerBits = fresh;
    triggerBitCount = bitCount;
    triggerWordCount = words;
}

bool ParticleArrays::GetTriggerBit(uint64_t index) const
{
    return index < triggerBitCount && (triggerBits[index / 32] >> (index % 32) & 1u) != 0;
}

void ParticleArrays::SetTriggerBit(uint64_t index, bool value)
{
    if (index >= triggerBitCount)
        return;
    if (value)
        triggerBits[index / 32] |= 1u << (index % 32);
    else
        triggerBits[index / 32] &= ~(1u << (index % 32));
}

void ParticleArrays::Reserve(uint64_t capacity)
{
    if (GetCapacity() >= capacity)
        return;
    ForEachChannel([capacity](auto& channel) { channel.Reserve(static_cast<size_t>(capacity)); });
    if (triggerBitsEnabled && triggerBitCount < capacity)
        ResizeBits(capacity);
}

void ParticleArrays::Resize(uint64_t count)
{
    if (count == GetParticleCount())
        return;
    if (count > GetCapacity())
        Reserve(RoundUpToCapacityStep(count));
    ForEachChannel([count](auto& channel) { channel.resize_uninitialized(static_cast<size_t>(count)); });
    if (triggerBitsEnabled && triggerBitCount < count)
        ResizeBits(count);
}

bool ParticleArrays::CopyParticle(uint64_t destination, uint64_t source)
{
    const uint64_t count = GetParticleCount();
    if (destination >= count || source >= count)
        return false;
    ForEachChannel([destination, source](auto& channel) { channel[destination] = channel[source]; });
    return true;
}

void ParticleArrays::FillFromRecord(uint64_t i, const ScriptingParticle& r)
{
    for (int axis = 0; axis < 3; ++axis) {
        position[axis][i] = r.position[axis];
        velocity[axis][i] = r.velocity[axis];
        if (axisOfRotationPresent)
            axisOfRotation[axis][i] = r.axisOfRotation[axis];
    }
    agePercent[i] = AgePercentFromLifetimes(r.startLifetime, r.remainingLifetime);
    inverseStartLifetime[i] = 1.0f / r.startLifetime;
    size[0][i] = r.size.x;
    if (size3D) {
        size[1][i] = r.size.y;
        size[2][i] = r.size.z;
    }
    rotation[2][i] = r.rotation.z;
    if (rotation3D) {
        rotation[0][i] = r.rotation.x;
        rotation[1][i] = r.rotation.y;
    }
    if (angularVelocityPresent) {
        angularVelocity[2][i] = r.angularVelocity.z;
        if (rotation3D) {
            angularVelocity[0][i] = r.angularVelocity.x;
            angularVelocity[1][i] = r.angularVelocity.y;
        }
    }
    color[i] = r.color;
    randomSeed[i] = r.randomSeed;
}

void ParticleArrays::AppendFromEmitRecords(const ScriptingParticle* records, int32_t count,
                                           const Vector3f& emitterVelocityValue)
{
    if (count <= 0)
        return;
    const uint64_t first = GetParticleCount();
    Reserve(RoundUpToCapacityStep(first + static_cast<uint64_t>(count)));
    Resize(first + static_cast<uint64_t>(count));
    for (int32_t j = 0; j < count; ++j) {
        const uint64_t i = first + static_cast<uint64_t>(j);
        FillFromRecord(i, records[j]);
        for (int axis = 0; axis < 3; ++axis) {
            animatedVelocity[axis][i] = 0.0f;
            if (emitterVelocityPresent)
                emitterVelocity[axis][i] = emitterVelocityValue[axis];
        }
        for (int32_t k = 0; k < subEmitterAccumulatorCount; ++k)
            subEmitterAccumulators[k][i] = 0.0f;
        SetTriggerBit(i, false);
    }
}

bool ParticleArrays::IsRangeInside(int32_t count, uint64_t first) const
{
    return count > 0 && first <= GetParticleCount() && static_cast<uint64_t>(count) <= GetParticleCount() - first;
}

bool ParticleArrays::CopyFromScript(const ScriptingParticle* records, int32_t count, uint64_t first)
{
    if (!IsRangeInside(count, first))
        return count <= 0;
    for (int32_t j = 0; j < count; ++j) {
        const uint64_t i = first + static_cast<uint64_t>(j);
        const ScriptingParticle& r = records[j];
        FillFromRecord(i, r);
        for (int axis = 0; axis < 3; ++axis) {
            animatedVelocity[axis][i] = r.animatedVelocity[axis];
            if (emitterVelocityPresent)
                emitterVelocity[axis][i] = r.emitterVelocity[axis];
        }
        for (int32_t k = 0; k < subEmitterAccumulatorCount; ++k)
            subEmitterAccumulators[k][i] = r.subEmitterAccumulators[k];
    }
    return true;
}

bool ParticleArrays::CopyToScript(ScriptingParticle* records, int32_t count, uint64_t first) const
{
    if (!IsRangeInside(count, first))
        return count <= 0;
    for (int32_t j = 0; j < count; ++j) {
        const uint64_t i = first + static_cast<uint64_t>(j);
        ScriptingParticle& r = records[j];
        for (int axis = 0; axis < 3; ++axis) {
            r.position[axis] = position[axis][i];
            r.velocity[axis] = velocity[axis][i];
            r.animatedVelocity[axis] = animatedVelocity[axis][i];
            r.axisOfRotation[axis] = axisOfRotationPresent ? axisOfRotation[axis][i] : (axis == 1 ? 1.0f : 0.0f);
            r.emitterVelocity[axis] = emitterVelocityPresent ? emitterVelocity[axis][i] : 0.0f;
        }
        r.rotation = Vector3f(rotation3D ? rotation[0][i] : 0.0f, rotation3D ? rotation[1][i] : 0.0f, rotation[2][i]);
        if (angularVelocityPresent)
            r.angularVelocity = Vector3f(rotation3D ? angularVelocity[0][i] : 0.0f,
                                         rotation3D ? angularVelocity[1][i] : 0.0f, angularVelocity[2][i]);
        r.size = size3D ? Vector3f(size[0][i], size[1][i], size[2][i]) : Vector3f(size[0][i], size[0][i], size[0][i]);
        r.color = color[i];
        r.randomSeed = randomSeed[i];
        r.remainingLifetime = (1.0f - agePercent[i] * 0.01f) / inverseStartLifetime[i];
        r.startLifetime = 1.0f / inverseStartLifetime[i];
        for (int k = 0; k < kMaxSubEmitterAccumulators; ++k)
            r.subEmitterAccumulators[k] = k < subEmitterAccumulatorCount ? subEmitterAccumulators[k][i] : 0.0f;
    }
    return true;
}
