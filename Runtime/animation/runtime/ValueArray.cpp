#include "Runtime/animation/runtime/ValueArray.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"

namespace velmora::animation {

namespace {

constexpr size_t kRecordAlign = 8;

struct PartCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

// Counts the constant's entries per storage part; masks and weights give bools no slot.
PartCounts CountParts(const ValueArrayConstant* constant, bool withBools)
{
    PartCounts counts;
    if (constant == nullptr)
        return counts;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i) {
        switch (entries[i].m_Type) {
        case kFloatType:
            ++counts.floats;
            break;
        case kIntType:
            ++counts.ints;
            break;
        case kBoolType:
        case kTriggerType:
            if (withBools)
                ++counts.bools;
            break;
        case kPositionType:
            ++counts.positions;
            break;
        case kQuaternionType:
            ++counts.quaternions;
            break;
        case kScaleType:
            ++counts.scales;
            break;
        default:
            break;
        }
    }
    return counts;
}

template <class T> void FreeRecord(T* record, memory::Allocator& alloc)
{
    record->~T();
    alloc.Deallocate(record);
}

// One zero-filled part; none for a count of 0.
template <class T>
void AllocatePart(uint32_t& count, OffsetPtr<T>& values, uint32_t n, size_t align, memory::Allocator& alloc)
{
    count = n;
    if (n == 0) {
        values.Set(nullptr);
        return;
    }
    void* block = alloc.Allocate(sizeof(T) * n, align);
    std::memset(block, 0, sizeof(T) * n);
    values.Set(static_cast<T*>(block));
}

template <class T> void FreePart(OffsetPtr<T>& values, memory::Allocator& alloc)
{
    if (T* block = values.Get())
        alloc.Deallocate(block);
    values.Set(nullptr);
}

template <class Parts> void AllocateParts(Parts& parts, const PartCounts& counts, memory::Allocator& alloc)
{
    AllocatePart(parts.m_BoolCount, parts.m_BoolValues, counts.bools, 1, alloc);
    AllocatePart(parts.m_IntCount, parts.m_IntValues, counts.ints, 4, alloc);
    AllocatePart(parts.m_FloatCount, parts.m_FloatValues, counts.floats, 4, alloc);
    AllocatePart(parts.m_PositionCount, parts.m_PositionValues, counts.positions, 16, alloc);
    AllocatePart(parts.m_QuaternionCount, parts.m_QuaternionValues, counts.quaternions, 16, alloc);
    AllocatePart(parts.m_ScaleCount, parts.m_ScaleValues, counts.scales, 16, alloc);
}

template <class Parts> void DestroyParts(Parts* parts, memory::Allocator& alloc)
{
    if (parts == nullptr)
        return;
    FreePart(parts->m_BoolValues, alloc);
    FreePart(parts->m_IntValues, alloc);
    FreePart(parts->m_FloatValues, alloc);
    FreePart(parts->m_PositionValues, alloc);
    FreePart(parts->m_QuaternionValues, alloc);
    FreePart(parts->m_ScaleValues, alloc);
    FreeRecord(parts, alloc);
}

template <class T>
void CopyPrefix(uint32_t sourceCount, const OffsetPtr<T>& source, uint32_t destinationCount,
                const OffsetPtr<T>& destination)
{
    const uint32_t n = std::min(sourceCount, destinationCount);
    if (n != 0)
        std::memcpy(destination.Get(), source.Get(), sizeof(T) * n);
}

// Copies one value of the given type from a source slot to a destination slot; slots out
// of their part's range and types without storage copy nothing.
void CopyValue(const ValueArray& source, uint32_t sourceSlot, ValueArray& destination, uint32_t destinationSlot,
               uint32_t type)
{
    switch (type) {
    case kFloatType:
        if (sourceSlot < source.m_FloatCount && destinationSlot < destination.m_FloatCount)
            destination.m_FloatValues[destinationSlot] = source.m_FloatValues[sourceSlot];
        break;
    case kIntType:
        if (sourceSlot < source.m_IntCount && destinationSlot < destination.m_IntCount)
            destination.m_IntValues[destinationSlot] = source.m_IntValues[sourceSlot];
        break;
    case kBoolType:
    case kTriggerType:
        if (sourceSlot < source.m_BoolCount && destinationSlot < destination.m_BoolCount)
            destination.m_BoolValues[destinationSlot] = source.m_BoolValues[sourceSlot];
        break;
    case kPositionType:
        if (sourceSlot < source.m_PositionCount && destinationSlot < destination.m_PositionCount)
            destination.m_PositionValues[destinationSlot] = source.m_PositionValues[sourceSlot];
        break;
    case kQuaternionType:
        if (sourceSlot < source.m_QuaternionCount && destinationSlot < destination.m_QuaternionCount)
            destination.m_QuaternionValues[destinationSlot] = source.m_QuaternionValues[sourceSlot];
        break;
    case kScaleType:
        if (sourceSlot < source.m_ScaleCount && destinationSlot < destination.m_ScaleCount)
            destination.m_ScaleValues[destinationSlot] = source.m_ScaleValues[sourceSlot];
        break;
    default:
        break;
    }
}

// Copies the entry pair (source entry s, destination entry d) when both exist and share a type.
void CopyEntry(const ValueArrayConstant& sourceConstant, const ValueArray& source,
               const ValueArrayConstant& destinationConstant, ValueArray& destination, int32_t s, uint32_t d)
{
    if (s < 0 || static_cast<uint32_t>(s) >= sourceConstant.m_Count || d >= destinationConstant.m_Count)
        return;
    const ValueConstant& from = sourceConstant.m_ValueArray[static_cast<uint32_t>(s)];
    const ValueConstant& to = destinationConstant.m_ValueArray[d];
    if (from.m_Type != to.m_Type)
        return;
    CopyValue(source, from.m_Index, destination, to.m_Index, to.m_Type);
}

template <class T>
void CopyMaskedPart(uint32_t sourceCount, const OffsetPtr<T>& source, uint32_t destinationCount,
                    const OffsetPtr<T>& destination, uint32_t maskCount, const OffsetPtr<uint8_t>& mask)
{
    const uint32_t n = std::min(destinationCount, std::min(sourceCount, maskCount));
    for (uint32_t i = 0; i < n; ++i)
        if (mask[i])
            destination[i] = source[i];
}

// Applies op(destination flag, source flag) over the five flagged parts.
template <class Op> void CombineMasks(ValueArrayMask& destination, const ValueArrayMask* source, Op op)
{
    auto part = [&](uint32_t count, const OffsetPtr<uint8_t>& d, uint32_t sourceCount, const OffsetPtr<uint8_t>* s) {
        const uint32_t n = s != nullptr ? std::min(count, sourceCount) : count;
        for (uint32_t i = 0; i < n; ++i)
            d[i] = op(d[i], s != nullptr ? (*s)[i] : uint8_t(0));
    };
    part(destination.m_PositionCount, destination.m_PositionValues, source ? source->m_PositionCount : 0,
         source ? &source->m_PositionValues : nullptr);
    part(destination.m_QuaternionCount, destination.m_QuaternionValues, source ? source->m_QuaternionCount : 0,
         source ? &source->m_QuaternionValues : nullptr);
    part(destination.m_ScaleCount, destination.m_ScaleValues, source ? source->m_ScaleCount : 0,
         source ? &source->m_ScaleValues : nullptr);
    part(destination.m_FloatCount, destination.m_FloatValues, source ? source->m_FloatCount : 0,
         source ? &source->m_FloatValues : nullptr);
    part(destination.m_IntCount, destination.m_IntValues, source ? source->m_IntCount : 0,
         source ? &source->m_IntValues : nullptr);
}

} // namespace

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& alloc)
{
    ValueArrayConstant* constant = NewRecord<ValueArrayConstant>(alloc, kRecordAlign);
    constant->m_Count = count;
    constant->m_ValueArray.Set(nullptr);
    if (count == 0)
        return constant;
    ValueConstant* entries = static_cast<ValueConstant*>(alloc.Allocate(sizeof(ValueConstant) * count, 4));
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = ValueConstant{0, type, i};
    constant->m_ValueArray.Set(entries);
    return constant;
}

ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant* source, uint32_t count, memory::Allocator& alloc)
{
    const uint32_t n = source != nullptr ? std::min(count, source->m_Count) : 0;
    ValueArrayConstant* constant = CreateValueArrayConstant(0, n, alloc);
    if (n != 0)
        std::memcpy(constant->m_ValueArray.Get(), source->m_ValueArray.Get(), sizeof(ValueConstant) * n);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    if (ValueConstant* entries = constant->m_ValueArray.Get())
        alloc.Deallocate(entries);
    FreeRecord(constant, alloc);
}

int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (entries[i].m_Id == id)
            return static_cast<int32_t>(i);
    return -1;
}

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    ValueArray* values = NewRecord<ValueArray>(alloc, kRecordAlign);
    AllocateParts(*values, CountParts(constant, true), alloc);
    // Zero-filled already: bools, ints, floats and positions are reset.
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        values->m_QuaternionValues[i] = math::float4{0.0f, 0.0f, 0.0f, 1.0f};
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        values->m_ScaleValues[i] = math::float4{1.0f, 1.0f, 1.0f, 1.0f};
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& alloc)
{
    DestroyParts(values, alloc);
}

void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(source.m_BoolCount, source.m_BoolValues, destination.m_BoolCount, destination.m_BoolValues);
    CopyPrefix(source.m_IntCount, source.m_IntValues, destination.m_IntCount, destination.m_IntValues);
    CopyPrefix(source.m_FloatCount, source.m_FloatValues, destination.m_FloatCount, destination.m_FloatValues);
    CopyPrefix(source.m_PositionCount, source.m_PositionValues, destination.m_PositionCount,
               destination.m_PositionValues);
    CopyPrefix(source.m_QuaternionCount, source.m_QuaternionValues, destination.m_QuaternionCount,
               destination.m_QuaternionValues);
    CopyPrefix(source.m_ScaleCount, source.m_ScaleValues, destination.m_ScaleCount, destination.m_ScaleValues);
}

void ValueArrayCopyByDestination(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                 const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                 const int32_t* map)
{
    if (map == nullptr)
        return;
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
        CopyEntry(sourceConstant, source, destinationConstant, destination, map[i], i);
}

void ValueArrayCopyBySource(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                            const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    if (map == nullptr)
        return;
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i) {
        if (map[i] < 0)
            continue;
        CopyEntry(sourceConstant, source, destinationConstant, destination, static_cast<int32_t>(i),
                  static_cast<uint32_t>(map[i]));
    }
}

void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyMaskedPart(source.m_PositionCount, source.m_PositionValues, destination.m_PositionCount,
                   destination.m_PositionValues, mask.m_PositionCount, mask.m_PositionValues);
    CopyMaskedPart(source.m_QuaternionCount, source.m_QuaternionValues, destination.m_QuaternionCount,
                   destination.m_QuaternionValues, mask.m_QuaternionCount, mask.m_QuaternionValues);
    CopyMaskedPart(source.m_ScaleCount, source.m_ScaleValues, destination.m_ScaleCount, destination.m_ScaleValues,
                   mask.m_ScaleCount, mask.m_ScaleValues);
    CopyMaskedPart(source.m_FloatCount, source.m_FloatValues, destination.m_FloatCount, destination.m_FloatValues,
                   mask.m_FloatCount, mask.m_FloatValues);
    CopyMaskedPart(source.m_IntCount, source.m_IntValues, destination.m_IntCount, destination.m_IntValues,
                   mask.m_IntCount, mask.m_IntValues);
    CopyMaskedPart(source.m_BoolCount, source.m_BoolValues, destination.m_BoolCount, destination.m_BoolValues,
                   mask.m_BoolCount, mask.m_BoolValues);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    ValueArrayMask* mask = NewRecord<ValueArrayMask>(alloc, kRecordAlign);
    AllocateParts(*mask, CountParts(constant, false), alloc);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& alloc)
{
    DestroyParts(mask, alloc);
}

void ValueArrayMaskFill(ValueArrayMask& mask, bool flag)
{
    const uint8_t value = flag ? 1 : 0;
    CombineMasks(mask, nullptr, [value](uint8_t, uint8_t) { return value; });
}

void ValueArrayMaskClear(ValueArrayMask& mask)
{
    ValueArrayMaskFill(mask, false);
}

void ValueArrayMaskCopy(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, &source, [](uint8_t, uint8_t s) { return s; });
}

void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, &source, [](uint8_t d, uint8_t s) { return uint8_t(d != 0 && s != 0); });
}

void ValueArrayMaskInvert(ValueArrayMask& mask)
{
    CombineMasks(mask, nullptr, [](uint8_t d, uint8_t) { return uint8_t(d == 0); });
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    ValueArrayWeight* weights = NewRecord<ValueArrayWeight>(alloc, kRecordAlign);
    AllocateParts(*weights, CountParts(constant, false), alloc);
    return weights;
}

void ValueArrayWeightFill(ValueArrayWeight& weights, float value)
{
    auto fill = [value](uint32_t count, const OffsetPtr<float>& part) {
        for (uint32_t i = 0; i < count; ++i)
            part[i] = value;
    };
    fill(weights.m_IntCount, weights.m_IntValues);
    fill(weights.m_FloatCount, weights.m_FloatValues);
    fill(weights.m_PositionCount, weights.m_PositionValues);
    fill(weights.m_QuaternionCount, weights.m_QuaternionValues);
    fill(weights.m_ScaleCount, weights.m_ScaleValues);
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& alloc)
{
    DestroyParts(weights, alloc);
}

} // namespace velmora::animation
