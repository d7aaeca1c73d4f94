#include "Runtime/particles/rendering/ParticleSorting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"

namespace {

struct SortItem
{
    uint32_t index;
    float key; // compared as its bit pattern; after the inversion, a sorted position
};
static_assert(sizeof(SortItem) == 8, "sort items are 8 bytes");

const size_t kStackItemBytes = 2000;

uint32_t KeyBits(const SortItem& item)
{
    return std::bit_cast<uint32_t>(item.key);
}

uint32_t SortedPosition(const SortItem& item)
{
    return std::bit_cast<uint32_t>(item.key);
}

void SetSortedPosition(SortItem& item, uint32_t position)
{
    item.key = std::bit_cast<float>(position);
}

template <class T> void SwapElements(T* data, uint32_t a, uint32_t b)
{
    std::swap(data[a], data[b]);
}

// Swaps two particles in every channel in use; the three optional channel sets are template
// flags so that each combination gets its own loop-free swap.
template <bool Axis, bool EmitterVelocity, bool TriggerBits> struct ParticleSwapper
{
    ParticleArrays& p;

    static void SwapChannel(ParticleArrays::FloatChannel& channel, uint32_t a, uint32_t b)
    {
        SwapElements(channel.data(), a, b);
    }

    void operator()(uint32_t a, uint32_t b) const
    {
        for (int k = 0; k < 3; ++k) {
            SwapChannel(p.position[k], a, b);
            SwapChannel(p.velocity[k], a, b);
            SwapChannel(p.animatedVelocity[k], a, b);
            if constexpr (EmitterVelocity)
                SwapChannel(p.emitterVelocity[k], a, b);
            if constexpr (Axis)
                SwapChannel(p.axisOfRotation[k], a, b);
        }
        const int rotations = p.rotation3D ? 3 : 1;
        for (int k = 3 - rotations; k < 3; ++k) {
            SwapChannel(p.rotation[k], a, b);
            if (p.angularVelocityPresent)
                SwapChannel(p.angularVelocity[k], a, b);
        }
        SwapChannel(p.size[0], a, b);
        if (p.size3D) {
            SwapChannel(p.size[1], a, b);
            SwapChannel(p.size[2], a, b);
        }
        SwapElements(p.color.data(), a, b);
        SwapElements(p.randomSeed.data(), a, b);
        SwapChannel(p.agePercent, a, b);
        SwapChannel(p.inverseStartLifetime, a, b);
        for (int k = 0; k < p.subEmitterAccumulatorCount && k < ParticleArrays::kMaxSubEmitterAccumulators; ++k)
            SwapChannel(p.subEmitterAccumulators[k], a, b);
        if constexpr (TriggerBits) {
            const bool bitA = p.GetTriggerBit(a);
            p.SetTriggerBit(a, p.GetTriggerBit(b));
            p.SetTriggerBit(b, bitA);
        }
    }
};

// Steps 3 and 4: turn the sorted items into each stored particle's sorted position, then
// walk the permutation's cycles swapping items and particles until every one is in place.
template <class Swapper> void ApplyOrder(SortItem* items, uint32_t count, const Swapper& swap)
{
    for (uint32_t q = 0; q < count; ++q)
        SetSortedPosition(items[items[q].index], q);
    for (uint32_t p = 0; p < count; ++p) {
        while (SortedPosition(items[p]) != p) {
            const uint32_t t = SortedPosition(items[p]);
            std::swap(items[p], items[t]);
            swap(p, t);
        }
    }
}

template <bool Axis, bool EmitterVelocity> void ApplyWithTriggers(SortItem* items, uint32_t count, ParticleArrays& p)
{
    if (p.triggerBitsEnabled)
        ApplyOrder(items, count, ParticleSwapper<Axis, EmitterVelocity, true>{p});
    else
        ApplyOrder(items, count, ParticleSwapper<Axis, EmitterVelocity, false>{p});
}

void ApplyInPlace(SortItem* items, uint32_t count, ParticleArrays& p)
{
    if (p.axisOfRotationPresent) {
        if (p.emitterVelocityPresent)
            ApplyWithTriggers<true, true>(items, count, p);
        else
            ApplyWithTriggers<true, false>(items, count, p);
    } else if (p.emitterVelocityPresent) {
        ApplyWithTriggers<false, true>(items, count, p);
    } else {
        ApplyWithTriggers<false, false>(items, count, p);
    }
}

void FillKeys(SortItem* items, uint32_t count, const Matrix4x4f& localToCamera, const Matrix4x4f& cameraToLocal,
              const ParticleArrays& p, uint16_t sortMode)
{
    if (sortMode == kParticleSortByDistance) {
        Vector3f n(localToCamera.Get(2, 0), localToCamera.Get(2, 1), localToCamera.Get(2, 2));
        const float length = Magnitude(n);
        if (length > 0.0f)
            n = n / length;
        const float w = -Dot(n, cameraToLocal.GetPosition());
        // Every key negative, so that a larger bit pattern is a larger distance.
        const float kLargestKey = -1.1920929e-7f;
        for (uint32_t i = 0; i < count; ++i) {
            const float depth = n.x * p.position[0][i] + n.y * p.position[1][i] + n.z * p.position[2][i] + w;
            items[i] = {i, std::min(depth, kLargestKey)};
        }
    } else if (sortMode == kParticleSortOldestOnTop) {
        for (uint32_t i = 0; i < count; ++i)
            items[i] = {i, 100.0f - p.agePercent[i]};
    } else {
        for (uint32_t i = 0; i < count; ++i)
            items[i] = {i, p.agePercent[i]};
    }
}

} // namespace

void SortParticles(const Matrix4x4f& localToCamera, const Matrix4x4f& cameraToLocal, ParticleArrays& particles,
                   uint16_t sortMode)
{
    // Modes past the age modes have no key: the order stays as it is.
    if (sortMode < kParticleSortByDistance || sortMode > kParticleSortYoungestOnTop)
        return;
    const uint64_t held = particles.GetParticleCount();
    if (held < 2 || held > UINT32_MAX)
        return;
    const uint32_t count = static_cast<uint32_t>(held);
    SortItem stackItems[kStackItemBytes / sizeof(SortItem)];
    const bool onStack = count * sizeof(SortItem) < kStackItemBytes;
    SortItem* items = onStack ? stackItems
                              : static_cast<SortItem*>(VORLA_MALLOC(kMemLabelTempAlloc, count * sizeof(SortItem)));
    FillKeys(items, count, localToCamera, cameraToLocal, particles, sortMode);
    std::sort(items, items + count, [](const SortItem& a, const SortItem& b) { return KeyBits(a) > KeyBits(b); });
    ApplyInPlace(items, count, particles);
    if (!onStack)
        VORLA_FREE(kMemLabelTempAlloc, items);
}
