#include "Runtime/animation/runtime/ValueArrayBlend.h"

#include <algorithm>

#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/ValueArray.h"

namespace velmora::animation {

using math::float4;

namespace {

// Slots below all the given counts: arrays that follow one constant have equal counts, and
// a mismatch never reads past the shorter one.
inline uint32_t Bound(uint32_t a, uint32_t b, uint32_t c)
{
    return std::min(a, std::min(b, c));
}

inline uint32_t Bound(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return std::min(Bound(a, b, c), d);
}

template <class T>
void AccumulateLinear(uint32_t count, const OffsetPtr<T>& sum, const OffsetPtr<float>& weight,
                      const OffsetPtr<uint8_t>& touched, const OffsetPtr<T>& input, const OffsetPtr<uint8_t>& inputMask,
                      float w)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (!inputMask[i])
            continue;
        if (!touched[i]) {
            weight[i] = 0.0f;
            sum[i] = T{};
            touched[i] = 1;
        }
        weight[i] += w;
        sum[i] = sum[i] + w * input[i];
    }
}

template <class T>
void CompleteLinear(uint32_t count, const OffsetPtr<T>& sum, const OffsetPtr<uint8_t>& mask,
                    const OffsetPtr<float>& weight, const OffsetPtr<T>& defaults)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i] && weight[i] < 1.0f)
            sum[i] = sum[i] + (1.0f - weight[i]) * defaults[i];
}

// One slot of a layer over the layers below; a slot no lower layer has written (pending
// set) blends over base.
template <class T>
inline void LayerSlotLinear(const T& base, const T& input, bool additive, T& output, uint8_t& pending, float w)
{
    const T previous = pending ? base : output;
    if (additive)
        output = w * input + previous;
    else if (w < 1.0f)
        output = previous + w * (input - previous);
    else
        output = input;
    pending = 0;
}

inline void LayerSlotQuaternion(const float4& base, const float4& q, bool additive, float4& out, uint8_t& pending,
                                float w)
{
    const float4 previous = pending ? base : out;
    if (additive) {
        out = math::quatMul(previous, math::quatNormalize(float4{w * q.x, w * q.y, w * q.z, q.w}));
    } else if (w < 1.0f) {
        const float4 s = math::negateBySign(q, math::dot(q, previous));
        out = math::quatNormalize(previous + w * (s - previous));
    } else {
        out = q;
    }
    pending = 0;
}

// Floats are written as input × w + the rest, in the runtime's own order of terms.
inline void LayerSlotFloat(float base, float x, bool additive, float& output, uint8_t& pending, float w)
{
    const float previous = pending ? base : output;
    if (additive)
        output = x * w + previous;
    else if (w < 1.0f)
        output = x * w + (1.0f - w) * previous;
    else
        output = x;
    pending = 0;
}

inline void LayerSlotInt(int32_t base, int32_t input, int32_t& output, uint8_t& pending, float w)
{
    if (w > 0.5f)
        output = input;
    else if (pending)
        output = base;
    pending = 0;
}

template <class T>
void LayerLinear(uint32_t count, const OffsetPtr<T>& base, const OffsetPtr<T>& input,
                 const OffsetPtr<uint8_t>& inputMask, bool additive, const OffsetPtr<T>& output,
                 const OffsetPtr<uint8_t>& pending, float w)
{
    for (uint32_t i = 0; i < count; ++i)
        if (inputMask[i])
            LayerSlotLinear(base[i], input[i], additive, output[i], pending[i], w);
}

} // namespace

void ValueArrayBlendAccumulate(ValueArray& accumulator, ValueArrayWeight& weights, ValueArrayMask& touched,
                               const ValueArray& input, const ValueArrayMask& inputMask, float weight)
{
    const float w = weight;
    AccumulateLinear(Bound(accumulator.m_PositionCount, weights.m_PositionCount, touched.m_PositionCount,
                           std::min(input.m_PositionCount, inputMask.m_PositionCount)),
                     accumulator.m_PositionValues, weights.m_PositionValues, touched.m_PositionValues,
                     input.m_PositionValues, inputMask.m_PositionValues, w);

    const uint32_t quaternions =
        Bound(accumulator.m_QuaternionCount, weights.m_QuaternionCount, touched.m_QuaternionCount,
              std::min(input.m_QuaternionCount, inputMask.m_QuaternionCount));
    for (uint32_t i = 0; i < quaternions; ++i) {
        if (!inputMask.m_QuaternionValues[i])
            continue;
        float4& sum = accumulator.m_QuaternionValues[i];
        if (!touched.m_QuaternionValues[i]) {
            weights.m_QuaternionValues[i] = 0.0f;
            sum = float4{0.0f, 0.0f, 0.0f, 0.0f};
            touched.m_QuaternionValues[i] = 1;
        }
        const float4& q = input.m_QuaternionValues[i];
        weights.m_QuaternionValues[i] += w;
        sum = sum + math::negateBySign(w * q, math::dot(sum, q));
    }

    AccumulateLinear(Bound(accumulator.m_ScaleCount, weights.m_ScaleCount, touched.m_ScaleCount,
                           std::min(input.m_ScaleCount, inputMask.m_ScaleCount)),
                     accumulator.m_ScaleValues, weights.m_ScaleValues, touched.m_ScaleValues, input.m_ScaleValues,
                     inputMask.m_ScaleValues, w);
    AccumulateLinear(Bound(accumulator.m_FloatCount, weights.m_FloatCount, touched.m_FloatCount,
                           std::min(input.m_FloatCount, inputMask.m_FloatCount)),
                     accumulator.m_FloatValues, weights.m_FloatValues, touched.m_FloatValues, input.m_FloatValues,
                     inputMask.m_FloatValues, w);

    const uint32_t ints = Bound(accumulator.m_IntCount, weights.m_IntCount, touched.m_IntCount,
                                std::min(input.m_IntCount, inputMask.m_IntCount));
    for (uint32_t i = 0; i < ints; ++i) {
        if (!inputMask.m_IntValues[i])
            continue;
        if (!touched.m_IntValues[i]) {
            weights.m_IntValues[i] = -1.0f;
            accumulator.m_IntValues[i] = 0;
            touched.m_IntValues[i] = 1;
        }
        if (w > weights.m_IntValues[i]) {
            weights.m_IntValues[i] = w;
            accumulator.m_IntValues[i] = input.m_IntValues[i];
        }
    }
}

void ValueArrayBlendComplete(ValueArray& accumulator, const ValueArrayMask& mask, const ValueArrayWeight& weights,
                             const ValueArray* defaults)
{
    const uint32_t quaternions =
        Bound(accumulator.m_QuaternionCount, mask.m_QuaternionCount, weights.m_QuaternionCount);
    if (defaults != nullptr) {
        const ValueArray& d = *defaults;
        CompleteLinear(
            Bound(accumulator.m_PositionCount, mask.m_PositionCount, weights.m_PositionCount, d.m_PositionCount),
            accumulator.m_PositionValues, mask.m_PositionValues, weights.m_PositionValues, d.m_PositionValues);
        const uint32_t n = std::min(quaternions, d.m_QuaternionCount);
        for (uint32_t i = 0; i < n; ++i) {
            const float weight = weights.m_QuaternionValues[i];
            if (!mask.m_QuaternionValues[i] || !(weight < 1.0f))
                continue;
            float4& sum = accumulator.m_QuaternionValues[i];
            const float4& q = d.m_QuaternionValues[i];
            sum = sum + math::negateBySign((1.0f - weight) * q, math::dot(sum, q));
        }
        CompleteLinear(Bound(accumulator.m_ScaleCount, mask.m_ScaleCount, weights.m_ScaleCount, d.m_ScaleCount),
                       accumulator.m_ScaleValues, mask.m_ScaleValues, weights.m_ScaleValues, d.m_ScaleValues);
        CompleteLinear(Bound(accumulator.m_FloatCount, mask.m_FloatCount, weights.m_FloatCount, d.m_FloatCount),
                       accumulator.m_FloatValues, mask.m_FloatValues, weights.m_FloatValues, d.m_FloatValues);
    }
    for (uint32_t i = 0; i < quaternions; ++i)
        if (mask.m_QuaternionValues[i])
            accumulator.m_QuaternionValues[i] = math::quatNormalize(accumulator.m_QuaternionValues[i]);
}

namespace {

// One linear part of ValueArrayBlendInputs: accumulate as AccumulateLinear does from a
// cleared mask, complete as CompleteLinear does, then (with a layer) blend over the output as
// LayerLinear does.
template <class T, class Part, class Layer>
void BlendInputsLinear(uint32_t n, const OffsetPtr<T>& sum, const OffsetPtr<uint8_t>& touched,
                       const ValueArray* const* inputs, const ValueArrayMask* const* masks, const float* weights,
                       uint32_t count, const ValueArray* defaults, const ValueArrayLayerTarget* layer, Part part,
                       Layer layerSlot)
{
    for (uint32_t i = 0; i < n; ++i) {
        bool hit = false;
        float total = 0.0f;
        T value{};
        for (uint32_t k = 0; k < count; ++k) {
            if (!part(*masks[k])[i])
                continue;
            if (!hit) {
                total = 0.0f;
                value = T{};
                hit = true;
            }
            const float w = weights[k];
            total += w;
            value = value + w * part(*inputs[k])[i];
        }
        touched[i] = hit ? 1 : 0;
        if (!hit)
            continue;
        if (defaults != nullptr && total < 1.0f)
            value = value + (1.0f - total) * part(*defaults)[i];
        sum[i] = value;
        if (layer != nullptr)
            layerSlot(part(*layer->base)[i], value, false, part(*layer->output)[i], part(*layer->pending)[i],
                      layer->weight);
    }
}

} // namespace

void ValueArrayBlendInputs(ValueArray& accumulator, ValueArrayMask& touched, const ValueArray* const* inputs,
                           const ValueArrayMask* const* masks, const float* weights, uint32_t count,
                           const ValueArray* defaults, const ValueArrayLayerTarget* layer)
{
    auto positions = [](const auto& a) -> const auto&
    {
        return a.m_PositionValues;
    };
    auto scales = [](const auto& a) -> const auto&
    {
        return a.m_ScaleValues;
    };
    auto floats = [](const auto& a) -> const auto&
    {
        return a.m_FloatValues;
    };
    BlendInputsLinear(accumulator.m_PositionCount, accumulator.m_PositionValues, touched.m_PositionValues, inputs,
                      masks, weights, count, defaults, layer, positions, LayerSlotLinear<float4>);
    for (uint32_t i = 0; i < accumulator.m_QuaternionCount; ++i) {
        bool hit = false;
        float total = 0.0f;
        float4 sum{0.0f, 0.0f, 0.0f, 0.0f};
        for (uint32_t k = 0; k < count; ++k) {
            if (!masks[k]->m_QuaternionValues[i])
                continue;
            if (!hit) {
                total = 0.0f;
                sum = float4{0.0f, 0.0f, 0.0f, 0.0f};
                hit = true;
            }
            const float w = weights[k];
            const float4& q = inputs[k]->m_QuaternionValues[i];
            total += w;
            sum = sum + math::negateBySign(w * q, math::dot(sum, q));
        }
        touched.m_QuaternionValues[i] = hit ? 1 : 0;
        if (!hit)
            continue;
        if (defaults != nullptr && total < 1.0f) {
            const float4& q = defaults->m_QuaternionValues[i];
            sum = sum + math::negateBySign((1.0f - total) * q, math::dot(sum, q));
        }
        sum = math::quatNormalize(sum);
        accumulator.m_QuaternionValues[i] = sum;
        if (layer != nullptr)
            LayerSlotQuaternion(layer->base->m_QuaternionValues[i], sum, false, layer->output->m_QuaternionValues[i],
                                layer->pending->m_QuaternionValues[i], layer->weight);
    }
    BlendInputsLinear(accumulator.m_ScaleCount, accumulator.m_ScaleValues, touched.m_ScaleValues, inputs, masks,
                      weights, count, defaults, layer, scales, LayerSlotLinear<float4>);
    BlendInputsLinear(accumulator.m_FloatCount, accumulator.m_FloatValues, touched.m_FloatValues, inputs, masks,
                      weights, count, defaults, layer, floats, LayerSlotFloat);
    for (uint32_t i = 0; i < accumulator.m_IntCount; ++i) {
        bool hit = false;
        float heaviest = -1.0f;
        for (uint32_t k = 0; k < count; ++k) {
            if (!masks[k]->m_IntValues[i])
                continue;
            if (!hit) {
                heaviest = -1.0f;
                accumulator.m_IntValues[i] = 0;
                hit = true;
            }
            if (weights[k] > heaviest) {
                heaviest = weights[k];
                accumulator.m_IntValues[i] = inputs[k]->m_IntValues[i];
            }
        }
        touched.m_IntValues[i] = hit ? 1 : 0;
        if (hit && layer != nullptr)
            LayerSlotInt(layer->base->m_IntValues[i], accumulator.m_IntValues[i], layer->output->m_IntValues[i],
                         layer->pending->m_IntValues[i], layer->weight);
    }
}

void ValueArrayBlendLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask,
                          bool additive, ValueArray& output, ValueArrayMask& pending, float weight)
{
    const float w = weight;
    LayerLinear(Bound(input.m_PositionCount, inputMask.m_PositionCount, base.m_PositionCount,
                      std::min(output.m_PositionCount, pending.m_PositionCount)),
                base.m_PositionValues, input.m_PositionValues, inputMask.m_PositionValues, additive,
                output.m_PositionValues, pending.m_PositionValues, w);

    const uint32_t quaternions = Bound(input.m_QuaternionCount, inputMask.m_QuaternionCount, base.m_QuaternionCount,
                                       std::min(output.m_QuaternionCount, pending.m_QuaternionCount));
    for (uint32_t i = 0; i < quaternions; ++i)
        if (inputMask.m_QuaternionValues[i])
            LayerSlotQuaternion(base.m_QuaternionValues[i], input.m_QuaternionValues[i], additive,
                                output.m_QuaternionValues[i], pending.m_QuaternionValues[i], w);

    LayerLinear(Bound(input.m_ScaleCount, inputMask.m_ScaleCount, base.m_ScaleCount,
                      std::min(output.m_ScaleCount, pending.m_ScaleCount)),
                base.m_ScaleValues, input.m_ScaleValues, inputMask.m_ScaleValues, additive, output.m_ScaleValues,
                pending.m_ScaleValues, w);

    const uint32_t floats = Bound(input.m_FloatCount, inputMask.m_FloatCount, base.m_FloatCount,
                                  std::min(output.m_FloatCount, pending.m_FloatCount));
    for (uint32_t i = 0; i < floats; ++i)
        if (inputMask.m_FloatValues[i])
            LayerSlotFloat(base.m_FloatValues[i], input.m_FloatValues[i], additive, output.m_FloatValues[i],
                           pending.m_FloatValues[i], w);

    const uint32_t ints =
        Bound(input.m_IntCount, inputMask.m_IntCount, base.m_IntCount, std::min(output.m_IntCount, pending.m_IntCount));
    for (uint32_t i = 0; i < ints; ++i)
        if (inputMask.m_IntValues[i])
            LayerSlotInt(base.m_IntValues[i], input.m_IntValues[i], output.m_IntValues[i], pending.m_IntValues[i], w);
}

void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    auto linear = [](uint32_t count, const auto& value, const auto& ref, const OffsetPtr<uint8_t>& flags) {
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i])
                value[i] = value[i] - ref[i];
    };
    linear(Bound(values.m_PositionCount, reference.m_PositionCount, mask.m_PositionCount), values.m_PositionValues,
           reference.m_PositionValues, mask.m_PositionValues);
    const uint32_t quaternions = Bound(values.m_QuaternionCount, reference.m_QuaternionCount, mask.m_QuaternionCount);
    for (uint32_t i = 0; i < quaternions; ++i)
        if (mask.m_QuaternionValues[i])
            values.m_QuaternionValues[i] = math::quatNormalize(
                math::quatMul(math::quatConj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    linear(Bound(values.m_ScaleCount, reference.m_ScaleCount, mask.m_ScaleCount), values.m_ScaleValues,
           reference.m_ScaleValues, mask.m_ScaleValues);
    linear(Bound(values.m_FloatCount, reference.m_FloatCount, mask.m_FloatCount), values.m_FloatValues,
           reference.m_FloatValues, mask.m_FloatValues);
}

void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& values,
                                     const ValueArrayMask& mask, float weight)
{
    const float w = weight;
    auto vectors = [w](uint32_t count, const OffsetPtr<float4>& value, const OffsetPtr<float4>& pa,
                       const OffsetPtr<float4>& pb, const OffsetPtr<uint8_t>& flags) {
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i])
                value[i] = value[i] + w * (pa[i] - pb[i]);
    };
    vectors(Bound(values.m_PositionCount, a.m_PositionCount, b.m_PositionCount, mask.m_PositionCount),
            values.m_PositionValues, a.m_PositionValues, b.m_PositionValues, mask.m_PositionValues);
    const uint32_t quaternions =
        Bound(values.m_QuaternionCount, a.m_QuaternionCount, b.m_QuaternionCount, mask.m_QuaternionCount);
    for (uint32_t i = 0; i < quaternions; ++i) {
        if (!mask.m_QuaternionValues[i])
            continue;
        const float4 d = math::quatMul(math::quatConj(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
        const float4 scaled = math::quatNormalize(float4{w * d.x, w * d.y, w * d.z, d.w});
        values.m_QuaternionValues[i] = math::quatNormalize(math::quatMul(values.m_QuaternionValues[i], scaled));
    }
    vectors(Bound(values.m_ScaleCount, a.m_ScaleCount, b.m_ScaleCount, mask.m_ScaleCount), values.m_ScaleValues,
            a.m_ScaleValues, b.m_ScaleValues, mask.m_ScaleValues);
    const uint32_t floats = Bound(values.m_FloatCount, a.m_FloatCount, b.m_FloatCount, mask.m_FloatCount);
    for (uint32_t i = 0; i < floats; ++i)
        if (mask.m_FloatValues[i])
            values.m_FloatValues[i] = values.m_FloatValues[i] + (a.m_FloatValues[i] - b.m_FloatValues[i]) * w;
}

} // namespace velmora::animation
