#include "Runtime/animation/runtime/ClipValues.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/ValueArray.h"

namespace velmora::animation {

using math::float4;

namespace {

struct EulerSigns
{
    float4 a;
    float4 b;
};

// Sign vectors per rotation order, filled once at start-up.
const EulerSigns kEulerOrders[6] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}}, {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}}, {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

// One odd polynomial for the cosine of a turn fraction (and, shifted a quarter, the sine).
float TurnPolynomial(float t)
{
    const float x = 0.25f - std::fabs(t - std::nearbyint(t));
    const float x2 = x * x;
    return x * (6.2831855f + x2 * (-41.283184f + x2 * 76.03546f));
}

void TurnSinCos(float degrees, float& s, float& c)
{
    const float t = degrees * 0.017453292f * 0.5f * 0.15915494f;
    c = TurnPolynomial(t);
    s = TurnPolynomial(t - 0.25f);
}

float4 Vector3At(const float* samples, int32_t m)
{
    return float4{samples[m], samples[m + 1], samples[m + 2], 0.0f};
}

float4 EulerAt(const float* values, int32_t e, int32_t order)
{
    return QuaternionFromEulerDegrees(values[e], values[e + 1], values[e + 2], order);
}

int32_t OrderOf(const ClipBindingMaps& maps, uint32_t slot)
{
    return maps.eulerOrder != nullptr ? maps.eulerOrder[slot] : 0;
}

int32_t PPtrWord(const ClipBindingMaps& maps, uint32_t stride, float sample)
{
    if (maps.pptrKeys == nullptr || maps.pptrKeyCount == 0)
        return 0;
    // The conversion to an unsigned index saturates at 0 (NaN included); the key table has
    // an end, and a sample past it selects nothing.
    uint32_t index = 0;
    if (sample >= 0.0f) {
        if (sample >= static_cast<float>(maps.pptrKeyCount))
            return 0;
        index = static_cast<uint32_t>(sample);
    }
    const unsigned char* base = reinterpret_cast<const unsigned char*>(maps.pptrKeys) + offsetof(PPtrKeyframe, value);
    int32_t word;
    std::memcpy(&word, base + static_cast<size_t>(index) * stride, sizeof word);
    return word;
}

} // namespace

float4 QuaternionFromEulerDegrees(float x, float y, float z, int32_t order)
{
    if (order < 0 || order > 5)
        order = 0;
    float sx, cx, sy, cy, sz, cz;
    TurnSinCos(x, sx, cx);
    TurnSinCos(y, sy, cy);
    TurnSinCos(z, sz, cz);
    const float4& a = kEulerOrders[order].a;
    const float4& b = kEulerOrders[order].b;
    return float4{a.x * sx * cy * cz + b.x * cx * sy * sz, b.y * cx * sy * cz + a.y * sx * cy * sz,
                  a.z * cx * cy * sz + b.z * sx * sy * cz, a.w * cx * cy * cz + b.w * sx * sy * sz};
}

namespace {

// One part's values: from the sample at map[i] where the map has one, from the defaults
// where not (flagged as defaultFlag says). The base pointers are read once: the loop writes
// only the parts' entries.
template <class T, class Sample>
void MapPart(uint32_t count, const int16_t* map, const T* defaults, T* output, uint8_t* mask, uint8_t fallback,
             Sample sample)
{
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t m = map != nullptr ? map[i] : -1;
        output[i] = m == -1 ? defaults[i] : sample(m);
        mask[i] = m == -1 ? fallback : 1;
    }
}

} // namespace

void ClipValuesToValueArray(const ValueArray& defaults, const float* samples, const ClipBindingMaps& maps,
                            uint32_t stride, ValueArray& output, ValueArrayMask& mask, bool defaultFlag)
{
    const uint8_t fallback = defaultFlag ? 1 : 0;
    const auto vector3 = [samples](int32_t m) { return Vector3At(samples, m); };
    if (output.m_PositionCount != 0)
        MapPart(output.m_PositionCount, maps.positionMap, defaults.m_PositionValues.Get(),
                output.m_PositionValues.Get(), mask.m_PositionValues.Get(), fallback, vector3);
    if (output.m_QuaternionCount != 0) {
        const float4* fallbackValues = defaults.m_QuaternionValues.Get();
        float4* values = output.m_QuaternionValues.Get();
        uint8_t* flags = mask.m_QuaternionValues.Get();
        for (uint32_t i = 0; i < output.m_QuaternionCount; ++i) {
            const int32_t m = maps.quaternionMap != nullptr ? maps.quaternionMap[i] : -1;
            const int32_t e = maps.eulerMap != nullptr ? maps.eulerMap[i] : -1;
            if (m != -1)
                values[i] = float4{samples[m], samples[m + 1], samples[m + 2], samples[m + 3]};
            else if (e != -1)
                values[i] = EulerAt(samples, e, OrderOf(maps, i));
            else
                values[i] = fallbackValues[i];
            flags[i] = m == -1 && e == -1 ? fallback : 1;
        }
    }
    if (output.m_ScaleCount != 0)
        MapPart(output.m_ScaleCount, maps.scaleMap, defaults.m_ScaleValues.Get(), output.m_ScaleValues.Get(),
                mask.m_ScaleValues.Get(), fallback, vector3);
    if (output.m_FloatCount != 0)
        MapPart(output.m_FloatCount, maps.floatMap, defaults.m_FloatValues.Get(), output.m_FloatValues.Get(),
                mask.m_FloatValues.Get(), fallback, [samples](int32_t m) { return samples[m]; });
    if (output.m_IntCount != 0)
        MapPart(output.m_IntCount, maps.pptrMap, defaults.m_IntValues.Get(), output.m_IntValues.Get(),
                mask.m_IntValues.Get(), fallback,
                [&maps, stride, samples](int32_t m) { return PPtrWord(maps, stride, samples[m]); });
}

void ClipStartStopToValueArrays(const ClipRuntimeConstant& constant, const ClipBindingMaps& maps,
                                const ValueArrayMask& mask, ValueArray& start, ValueArray& stop, ValueArray& reference)
{
    // Start of curve k at 2k, stop at 2k + 1.
    const float* pairs = reinterpret_cast<const float*>(constant.m_StartStopValues.Get());
    const float* references = constant.m_ReferenceValues.IsNull() ? nullptr : constant.m_ReferenceValues.Get();
    if (pairs == nullptr)
        return;
    float startValues[4], stopValues[4], referenceValues[4];
    auto gather = [&](int32_t m, int32_t n) {
        for (int32_t k = 0; k < n; ++k) {
            startValues[k] = pairs[2 * (m + k)];
            stopValues[k] = pairs[2 * (m + k) + 1];
            referenceValues[k] = references != nullptr ? references[m + k] : startValues[k];
        }
    };
    auto vector3 = [](const float* v) { return float4{v[0], v[1], v[2], 0.0f}; };

    for (uint32_t i = 0; i < start.m_PositionCount; ++i) {
        const int32_t m = maps.positionMap != nullptr ? maps.positionMap[i] : -1;
        if (!mask.m_PositionValues[i] || m == -1)
            continue;
        gather(m, 3);
        start.m_PositionValues[i] = vector3(startValues);
        stop.m_PositionValues[i] = vector3(stopValues);
        reference.m_PositionValues[i] = vector3(referenceValues);
    }
    for (uint32_t i = 0; i < start.m_QuaternionCount; ++i) {
        if (!mask.m_QuaternionValues[i])
            continue;
        const int32_t m = maps.quaternionMap != nullptr ? maps.quaternionMap[i] : -1;
        const int32_t e = maps.eulerMap != nullptr ? maps.eulerMap[i] : -1;
        if (m != -1) {
            gather(m, 4);
            start.m_QuaternionValues[i] = float4{startValues[0], startValues[1], startValues[2], startValues[3]};
            stop.m_QuaternionValues[i] = float4{stopValues[0], stopValues[1], stopValues[2], stopValues[3]};
            reference.m_QuaternionValues[i] =
                float4{referenceValues[0], referenceValues[1], referenceValues[2], referenceValues[3]};
        } else if (e != -1) {
            gather(e, 3);
            const int32_t order = OrderOf(maps, i);
            start.m_QuaternionValues[i] = EulerAt(startValues, 0, order);
            stop.m_QuaternionValues[i] = EulerAt(stopValues, 0, order);
            reference.m_QuaternionValues[i] = EulerAt(referenceValues, 0, order);
        }
    }
    for (uint32_t i = 0; i < start.m_ScaleCount; ++i) {
        const int32_t m = maps.scaleMap != nullptr ? maps.scaleMap[i] : -1;
        if (!mask.m_ScaleValues[i] || m == -1)
            continue;
        gather(m, 3);
        start.m_ScaleValues[i] = vector3(startValues);
        stop.m_ScaleValues[i] = vector3(stopValues);
        reference.m_ScaleValues[i] = vector3(referenceValues);
    }
    for (uint32_t i = 0; i < start.m_FloatCount; ++i) {
        const int32_t m = maps.floatMap != nullptr ? maps.floatMap[i] : -1;
        if (!mask.m_FloatValues[i] || m == -1)
            continue;
        gather(m, 1);
        start.m_FloatValues[i] = startValues[0];
        stop.m_FloatValues[i] = stopValues[0];
        reference.m_FloatValues[i] = referenceValues[0];
    }
}

void DefaultPoseToValueArray(uint32_t count, const skeleton::SkeletonPose& pose, const NodeSlots* slots,
                             ValueArray& values)
{
    for (uint32_t i = 0; i < count; ++i) {
        const math::xform& x = pose.m_X[i];
        if (slots[i].positionSlot != -1)
            values.m_PositionValues[slots[i].positionSlot] = x.t;
        if (slots[i].rotationSlot != -1)
            values.m_QuaternionValues[slots[i].rotationSlot] = x.q;
        if (slots[i].scaleSlot != -1)
            values.m_ScaleValues[slots[i].scaleSlot] = x.s;
    }
}

namespace {

// Node n of the output from bound transform c's slots, or c's default where a slot is -1.
void WriteNodeFromValues(const skeleton::SkeletonPose& defaultPose, const ValueArray& values, const NodeSlots& slot,
                         int32_t c, skeleton::SkeletonPose& output, int32_t n)
{
    math::xform& x = output.m_X[n];
    const math::xform& d = defaultPose.m_X[c];
    x.t = slot.positionSlot != -1 ? values.m_PositionValues[slot.positionSlot] : d.t;
    x.q = slot.rotationSlot != -1 ? values.m_QuaternionValues[slot.rotationSlot] : d.q;
    x.s = slot.scaleSlot != -1 ? values.m_ScaleValues[slot.scaleSlot] : d.s;
}

} // namespace

void ValueArrayToSkeletonPose(uint32_t count, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
                              const NodeSlots* slots, skeleton::SkeletonPose& output, const int32_t* skipMap,
                              uint32_t firstNode)
{
    for (uint32_t i = firstNode; i < count; ++i) {
        if (skipMap != nullptr && skipMap[i] != -1)
            continue;
        WriteNodeFromValues(defaultPose, values, slots[i], static_cast<int32_t>(i), output, static_cast<int32_t>(i));
    }
}

void ValueArrayToPoseChain(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                           const ValueArray& values, const NodeSlots* slots, const int32_t* nodeMap,
                           skeleton::SkeletonPose& output, int32_t node, int32_t stopNode)
{
    if (node == -1 || node == stopNode || node < 0 || static_cast<uint32_t>(node) >= skeleton.m_Count)
        return;
    ValueArrayToPoseChain(skeleton, defaultPose, values, slots, nodeMap, output, skeleton.m_Nodes[node].m_ParentIndex,
                          stopNode);
    const int32_t c = nodeMap[node];
    // A skeleton node no transform is bound to has no slots and keeps what it holds.
    if (c < 0)
        return;
    WriteNodeFromValues(defaultPose, values, slots[c], c, output, node);
}

void PoseChainToValueArray(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                           const NodeSlots* slots, const int32_t* nodeMap, ValueArray& values, int32_t node,
                           int32_t stopNode)
{
    if (node == -1 || node == stopNode || node < 0 || static_cast<uint32_t>(node) >= skeleton.m_Count)
        return;
    PoseChainToValueArray(skeleton, pose, slots, nodeMap, values, skeleton.m_Nodes[node].m_ParentIndex, stopNode);
    const int32_t c = nodeMap[node];
    if (c < 0)
        return;
    const math::xform& x = pose.m_X[node];
    if (slots[c].positionSlot != -1)
        values.m_PositionValues[slots[c].positionSlot] = x.t;
    if (slots[c].rotationSlot != -1)
        values.m_QuaternionValues[slots[c].rotationSlot] = x.q;
    if (slots[c].scaleSlot != -1)
        values.m_ScaleValues[slots[c].scaleSlot] = x.s;
}

} // namespace velmora::animation
