// Blending whole value arrays that follow one constant: weighted accumulation completed by
// defaults (mixers), one layer over the layers below (override or additive), and pose
// differences (additive clips). Only slots whose mask flag is set change; bools never do.
#pragma once

#include <cstdint>

namespace velmora::animation {

struct ValueArray;
struct ValueArrayMask;
struct ValueArrayWeight;

// Adds input × weight into the accumulator; a slot's first touch starts its sum at 0
// (ints: the heaviest input wins, the first of equal weights stays).
void ValueArrayBlendAccumulate(ValueArray& accumulator, ValueArrayWeight& weights, ValueArrayMask& touched,
                               const ValueArray& input, const ValueArrayMask& inputMask, float weight);
// Fills the weight missing to 1 from the defaults (when given), then normalises quaternions.
void ValueArrayBlendComplete(ValueArray& accumulator, const ValueArrayMask& mask, const ValueArrayWeight& weights,
                             const ValueArray* defaults);
// An override layer the blend of ValueArrayBlendInputs goes on to: blended over output
// (pending: the slots no lower layer wrote, which blend over base) by weight.
struct ValueArrayLayerTarget
{
    const ValueArray* base;
    ValueArray* output;
    ValueArrayMask* pending;
    float weight;
};

// What a mixer makes of count inputs (the touched mask cleared, each input accumulated in
// turn with its weight, then completed from the defaults), in one pass over the slots: the
// same values, flags and order of terms. With a layer, each slot written then goes on to it
// as ValueArrayBlendLayer (not additive) would take it. Every array follows one constant
// (equal counts).
void ValueArrayBlendInputs(ValueArray& accumulator, ValueArrayMask& touched, const ValueArray* const* inputs,
                           const ValueArrayMask* const* masks, const float* weights, uint32_t count,
                           const ValueArray* defaults, const ValueArrayLayerTarget* layer = nullptr);
// Blends one layer into output; a slot no lower layer wrote (pending set) blends over base.
void ValueArrayBlendLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask,
                          bool additive, ValueArray& output, ValueArrayMask& pending, float weight);
// values = values − reference (quaternions: conj(reference) ⊗ values).
void ValueArraySubtract(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// values += weight × (a − b) (quaternions: the difference conj(b) ⊗ a scaled by weight).
void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& values,
                                     const ValueArrayMask& mask, float weight);

} // namespace velmora::animation
