// Value arrays: the typed value slots through which every animated value of the animation
// runtime passes (controller parameters, clip curve values, bound properties, transforms).
// A constant lists each value's id, type and slot; arrays, masks and weights follow it.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/Float4.h"
#include "Runtime/animation/runtime/OffsetPtr.h"

namespace velmora::memory {
class Allocator;
}

namespace velmora::animation {

// Value type codes; other codes (2, 5, ...) have no storage and are skipped everywhere.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
};

struct ValueConstant
{
    uint32_t m_Id;
    uint32_t m_Type;
    uint32_t m_Index;
};

struct ValueArrayConstant
{
    uint32_t m_Count;
    OffsetPtr<ValueConstant> m_ValueArray;
};

// The six parts of values, flags or weights, in this order.
template <class Bool, class Int, class Float, class Vector> struct ValueArrayParts
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<Bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<Int> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<Float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<Vector> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<Vector> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<Vector> m_ScaleValues;
};

struct ValueArray : ValueArrayParts<uint8_t, int32_t, float, math::float4>
{
};
// One flag (0 or 1) per value; the bool part is always empty.
struct ValueArrayMask : ValueArrayParts<uint8_t, uint8_t, uint8_t, uint8_t>
{
};
// One weight per value; the bool part is always empty.
struct ValueArrayWeight : ValueArrayParts<float, float, float, float>
{
};

// Constants.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& alloc);
// The first count entries of source (fewer when source has fewer).
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant* source, uint32_t count, memory::Allocator& alloc);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc);
// The position of the first entry with this id, -1 when none (or no constant).
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// Arrays, made from a constant and reset (quaternions and scales identity, the rest 0).
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& alloc);
void DestroyValueArray(ValueArray* values, memory::Allocator& alloc);
// Copies the common prefix of each part.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// map: one source entry position (or -1) per destination entry.
void ValueArrayCopyByDestination(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                 const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                 const int32_t* map);
// map: one destination entry position (or -1) per source entry.
void ValueArrayCopyBySource(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                            const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
// Copies the values whose mask flag is set.
void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

// Masks (ints, floats, positions, quaternions and scales only).
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& alloc);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& alloc);
void ValueArrayMaskFill(ValueArrayMask& mask, bool flag);
void ValueArrayMaskClear(ValueArrayMask& mask);
void ValueArrayMaskCopy(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskInvert(ValueArrayMask& mask);

// Weights, shaped as masks, all 0 when made.
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, memory::Allocator& alloc);
void ValueArrayWeightFill(ValueArrayWeight& weights, float value);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& alloc);

} // namespace velmora::animation
