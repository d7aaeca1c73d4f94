// Value arrays, masks and weights made from constants, and the copies between them.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
using velmora::math::float4;
using velmora::memory::VelmoraAllocator;

namespace {

VelmoraAllocator gValueArrayAlloc(kMemLabelAnimation);

struct Entry
{
    uint32_t id, type, index;
};

ValueArrayConstant* MakeConstant(std::initializer_list<Entry> entries)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(0, static_cast<uint32_t>(entries.size()), gValueArrayAlloc);
    uint32_t i = 0;
    for (const Entry& e : entries)
        constant->m_ValueArray[i++] = ValueConstant{e.id, e.type, e.index};
    return constant;
}

bool Aligned16(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

void ExpectEq(const float4& a, const float4& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
}

} // namespace

TEST(ValueArray, AnEmptyConstantMakesEmptyRecordsThatEveryOperationLeavesAlone)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 0, gValueArrayAlloc);
    EXPECT_EQ(constant->m_Count, 0u);
    EXPECT_TRUE(constant->m_ValueArray.IsNull());
    ValueArray* a = CreateValueArray(constant, gValueArrayAlloc);
    ValueArray* b = CreateValueArray(constant, gValueArrayAlloc);
    ValueArrayMask* mask = CreateValueArrayMask(constant, gValueArrayAlloc);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, gValueArrayAlloc);
    const uint32_t counts[] = {a->m_BoolCount,     a->m_IntCount,        a->m_FloatCount,
                               a->m_PositionCount, a->m_QuaternionCount, a->m_ScaleCount};
    for (uint32_t count : counts)
        EXPECT_EQ(count, 0u);
    EXPECT_TRUE(a->m_BoolValues.IsNull() && a->m_IntValues.IsNull() && a->m_FloatValues.IsNull() &&
                a->m_PositionValues.IsNull() && a->m_QuaternionValues.IsNull() && a->m_ScaleValues.IsNull());
    ValueArrayCopy(*a, *b);
    ValueArrayCopyMasked(*a, *b, *mask);
    const int32_t* noMap = nullptr;
    ValueArrayCopyByDestination(*constant, *a, *constant, *b, noMap);
    ValueArrayMaskFill(*mask, true);
    ValueArrayMaskInvert(*mask);
    ValueArrayMaskAnd(*mask, *mask);
    ValueArrayMaskCopy(*mask, *mask);
    ValueArrayWeightFill(*weights, 1.0f);
    EXPECT_EQ(FindValueIndex(constant, 0), -1);
    DestroyValueArrayWeight(weights, gValueArrayAlloc);
    DestroyValueArrayMask(mask, gValueArrayAlloc);
    DestroyValueArray(b, gValueArrayAlloc);
    DestroyValueArray(a, gValueArrayAlloc);
    DestroyValueArrayConstant(constant, gValueArrayAlloc);
    // Null records are ignored.
    DestroyValueArray(nullptr, gValueArrayAlloc);
    DestroyValueArrayMask(nullptr, gValueArrayAlloc);
    DestroyValueArrayWeight(nullptr, gValueArrayAlloc);
    DestroyValueArrayConstant(nullptr, gValueArrayAlloc);
}

TEST(ValueArray, FreshRecordsHoldTheResetValuesInAlignedParts)
{
    ValueArrayConstant* constant = MakeConstant({{1, kBoolType, 0},
                                                 {2, kTriggerType, 1},
                                                 {3, kIntType, 0},
                                                 {4, kFloatType, 0},
                                                 {5, kPositionType, 0},
                                                 {6, kQuaternionType, 0},
                                                 {7, kScaleType, 0},
                                                 {8, 2, 0},
                                                 {9, 5, 0}});
    ValueArray* values = CreateValueArray(constant, gValueArrayAlloc);
    EXPECT_EQ(values->m_BoolCount, 2u);
    EXPECT_EQ(values->m_IntCount, 1u);
    EXPECT_EQ(values->m_FloatCount, 1u);
    EXPECT_EQ(values->m_PositionCount, 1u);
    EXPECT_EQ(values->m_QuaternionCount, 1u);
    EXPECT_EQ(values->m_ScaleCount, 1u);
    EXPECT_EQ(values->m_BoolValues[0], 0);
    EXPECT_EQ(values->m_BoolValues[1], 0);
    EXPECT_EQ(values->m_IntValues[0], 0);
    EXPECT_EQ(values->m_FloatValues[0], 0.0f);
    ExpectEq(values->m_PositionValues[0], {0, 0, 0, 0});
    ExpectEq(values->m_QuaternionValues[0], {0, 0, 0, 1});
    ExpectEq(values->m_ScaleValues[0], {1, 1, 1, 1});
    EXPECT_TRUE(Aligned16(values->m_PositionValues.Get()) && Aligned16(values->m_QuaternionValues.Get()) &&
                Aligned16(values->m_ScaleValues.Get()));

    // Masks and weights give bools, triggers and types 2 and 5 no slot.
    ValueArrayMask* mask = CreateValueArrayMask(constant, gValueArrayAlloc);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, gValueArrayAlloc);
    EXPECT_EQ(mask->m_BoolCount, 0u);
    EXPECT_TRUE(mask->m_BoolValues.IsNull());
    EXPECT_EQ(weights->m_BoolCount, 0u);
    for (const ValueArrayMask* m : {mask}) {
        EXPECT_EQ(m->m_IntCount + m->m_FloatCount + m->m_PositionCount + m->m_QuaternionCount + m->m_ScaleCount, 5u);
        EXPECT_EQ(m->m_IntValues[0] + m->m_FloatValues[0] + m->m_PositionValues[0] + m->m_QuaternionValues[0] +
                      m->m_ScaleValues[0],
                  0);
    }
    EXPECT_EQ(weights->m_IntValues[0] + weights->m_FloatValues[0] + weights->m_PositionValues[0] +
                  weights->m_QuaternionValues[0] + weights->m_ScaleValues[0],
              0.0f);
    ValueArrayWeightFill(*weights, 0.25f);
    EXPECT_EQ(weights->m_ScaleValues[0], 0.25f);
    EXPECT_EQ(weights->m_IntValues[0], 0.25f);

    DestroyValueArrayWeight(weights, gValueArrayAlloc);
    DestroyValueArrayMask(mask, gValueArrayAlloc);
    DestroyValueArray(values, gValueArrayAlloc);
    DestroyValueArrayConstant(constant, gValueArrayAlloc);
}

TEST(ValueArray, ConstantsAreMadeCopiedAndSearchedInEntryOrder)
{
    ValueArrayConstant* made = CreateValueArrayConstant(kScaleType, 3, gValueArrayAlloc);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(made->m_ValueArray[i].m_Id, 0u);
        EXPECT_EQ(made->m_ValueArray[i].m_Type, kScaleType);
        EXPECT_EQ(made->m_ValueArray[i].m_Index, i);
    }
    ValueArrayConstant* constant = MakeConstant({{10, kFloatType, 0}, {20, kFloatType, 1}, {10, kIntType, 0}});
    EXPECT_EQ(FindValueIndex(constant, 10), 0);
    EXPECT_EQ(FindValueIndex(constant, 20), 1);
    EXPECT_EQ(FindValueIndex(constant, 30), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 10), -1);

    ValueArrayConstant* prefix = CopyValueArrayConstant(constant, 2, gValueArrayAlloc);
    ASSERT_EQ(prefix->m_Count, 2u);
    EXPECT_EQ(prefix->m_ValueArray[1].m_Id, 20u);
    EXPECT_EQ(FindValueIndex(prefix, 10), 0);
    ValueArrayConstant* none = CopyValueArrayConstant(constant, 0, gValueArrayAlloc);
    EXPECT_EQ(none->m_Count, 0u);
    EXPECT_TRUE(none->m_ValueArray.IsNull());
    // A count beyond the source stops at its end.
    ValueArrayConstant* all = CopyValueArrayConstant(constant, 9, gValueArrayAlloc);
    EXPECT_EQ(all->m_Count, 3u);
    for (ValueArrayConstant* c : {made, constant, prefix, none, all})
        DestroyValueArrayConstant(c, gValueArrayAlloc);
}

TEST(ValueArray, ARecordMovedWithItsTargetsKeepsItsOffsets)
{
    struct Block
    {
        ValueArrayConstant constant;
        ValueConstant entries[2];
    };
    alignas(8) unsigned char first[sizeof(Block)];
    alignas(8) unsigned char second[sizeof(Block)];
    Block* a = new (first) Block();
    EXPECT_EQ(a->constant.m_ValueArray.GetOffset(), 0);
    a->constant.m_Count = 2;
    a->entries[0] = ValueConstant{5, kFloatType, 0};
    a->entries[1] = ValueConstant{6, kFloatType, 1};
    a->constant.m_ValueArray.Set(a->entries);
    std::memcpy(second, first, sizeof(Block));
    std::memset(first, 0xCD, sizeof(Block));
    Block* b = reinterpret_cast<Block*>(second);
    EXPECT_EQ(b->constant.m_ValueArray.Get(), b->entries);
    EXPECT_EQ(FindValueIndex(&b->constant, 6), 1);
    b->constant.m_ValueArray.Set(nullptr);
    EXPECT_EQ(b->constant.m_ValueArray.GetOffset(), 0);
    EXPECT_EQ(b->constant.m_ValueArray.Get(), nullptr);
}

TEST(ValueArray, CopyingBetweenSizesCopiesTheCommonPrefixOfEachPart)
{
    ValueArrayConstant* small = MakeConstant({{1, kFloatType, 0}, {2, kQuaternionType, 0}, {3, kBoolType, 0}});
    ValueArrayConstant* large = MakeConstant({{1, kFloatType, 0},
                                              {2, kQuaternionType, 0},
                                              {3, kBoolType, 0},
                                              {4, kFloatType, 1},
                                              {5, kQuaternionType, 1},
                                              {6, kBoolType, 1}});
    ValueArray* source = CreateValueArray(small, gValueArrayAlloc);
    ValueArray* destination = CreateValueArray(large, gValueArrayAlloc);
    source->m_FloatValues[0] = 2.0f;
    source->m_QuaternionValues[0] = float4{1, 0, 0, 0};
    source->m_BoolValues[0] = 1;
    destination->m_FloatValues[1] = 7.0f;
    destination->m_QuaternionValues[1] = float4{0, 1, 0, 0};
    destination->m_BoolValues[1] = 1;
    ValueArrayCopy(*source, *destination);
    EXPECT_EQ(destination->m_FloatValues[0], 2.0f);
    ExpectEq(destination->m_QuaternionValues[0], {1, 0, 0, 0});
    EXPECT_EQ(destination->m_BoolValues[0], 1);
    EXPECT_EQ(destination->m_FloatValues[1], 7.0f);
    ExpectEq(destination->m_QuaternionValues[1], {0, 1, 0, 0});
    EXPECT_EQ(destination->m_BoolValues[1], 1);
    // Larger into smaller: only what fits.
    destination->m_FloatValues[0] = 3.0f;
    ValueArrayCopy(*destination, *source);
    EXPECT_EQ(source->m_FloatValues[0], 3.0f);
    DestroyValueArray(source, gValueArrayAlloc);
    DestroyValueArray(destination, gValueArrayAlloc);
    DestroyValueArrayConstant(small, gValueArrayAlloc);
    DestroyValueArrayConstant(large, gValueArrayAlloc);
}

TEST(ValueArray, CopiesThroughAMapSkipMissingEntriesAndUnlikeTypes)
{
    // Source: float a (slot 0), float b (slot 1), bool c, int d, type 2, position e.
    ValueArrayConstant* sourceConstant = MakeConstant({{1, kFloatType, 0},
                                                       {2, kFloatType, 1},
                                                       {3, kBoolType, 0},
                                                       {4, kIntType, 0},
                                                       {5, 2, 0},
                                                       {6, kPositionType, 0}});
    // Destination: float (slot 0), trigger, int, type 2, position, float (slot 1).
    ValueArrayConstant* destinationConstant = MakeConstant({{2, kFloatType, 0},
                                                            {3, kTriggerType, 0},
                                                            {4, kIntType, 0},
                                                            {5, 2, 0},
                                                            {6, kPositionType, 0},
                                                            {1, kFloatType, 1}});
    ValueArray* source = CreateValueArray(sourceConstant, gValueArrayAlloc);
    ValueArray* destination = CreateValueArray(destinationConstant, gValueArrayAlloc);
    source->m_FloatValues[0] = 1.5f;
    source->m_FloatValues[1] = 2.5f;
    source->m_BoolValues[0] = 1;
    source->m_IntValues[0] = 42;
    source->m_PositionValues[0] = float4{1, 2, 3, 4};
    destination->m_FloatValues[1] = 9.0f;

    // Per destination entry: float b; bool against trigger; int; type 2; -1 for the position;
    // a float drawn from a position entry.
    const int32_t byDestination[] = {1, 2, 3, 4, -1, 5};
    ValueArrayCopyByDestination(*sourceConstant, *source, *destinationConstant, *destination, byDestination);
    EXPECT_EQ(destination->m_FloatValues[0], 2.5f);
    EXPECT_EQ(destination->m_BoolValues[0], 0);
    EXPECT_EQ(destination->m_IntValues[0], 42);
    ExpectEq(destination->m_PositionValues[0], {0, 0, 0, 0});
    EXPECT_EQ(destination->m_FloatValues[1], 9.0f);

    // Per source entry: a into the second float, b nowhere, c to the trigger (unlike),
    // d nowhere, type 2 to type 2, e to the position.
    const int32_t bySource[] = {5, -1, 1, -1, 3, 4};
    ValueArrayCopyBySource(*sourceConstant, *source, *destinationConstant, *destination, bySource);
    EXPECT_EQ(destination->m_FloatValues[1], 1.5f);
    EXPECT_EQ(destination->m_FloatValues[0], 2.5f);
    EXPECT_EQ(destination->m_BoolValues[0], 0);
    ExpectEq(destination->m_PositionValues[0], {1, 2, 3, 4});

    // Positions out of either constant copy nothing.
    const int32_t outOfRange[] = {17, -5, 99, 2000, 6, 6};
    destination->m_FloatValues[0] = 0.0f;
    ValueArrayCopyByDestination(*sourceConstant, *source, *destinationConstant, *destination, outOfRange);
    ValueArrayCopyBySource(*sourceConstant, *source, *destinationConstant, *destination, outOfRange);
    EXPECT_EQ(destination->m_FloatValues[0], 0.0f);

    DestroyValueArray(source, gValueArrayAlloc);
    DestroyValueArray(destination, gValueArrayAlloc);
    DestroyValueArrayConstant(sourceConstant, gValueArrayAlloc);
    DestroyValueArrayConstant(destinationConstant, gValueArrayAlloc);
}

TEST(ValueArray, MaskedCopiesAndMaskOperationsTouchOnlyTheirFlags)
{
    ValueArrayConstant* constant = MakeConstant({{1, kFloatType, 0},
                                                 {2, kFloatType, 1},
                                                 {3, kIntType, 0},
                                                 {4, kBoolType, 0},
                                                 {5, kScaleType, 0},
                                                 {6, kScaleType, 1}});
    ValueArray* source = CreateValueArray(constant, gValueArrayAlloc);
    ValueArray* destination = CreateValueArray(constant, gValueArrayAlloc);
    source->m_FloatValues[0] = 1.0f;
    source->m_FloatValues[1] = 2.0f;
    source->m_IntValues[0] = 3;
    source->m_BoolValues[0] = 1;
    source->m_ScaleValues[0] = float4{2, 2, 2, 2};
    source->m_ScaleValues[1] = float4{3, 3, 3, 3};

    ValueArrayMask* mask = CreateValueArrayMask(constant, gValueArrayAlloc);
    mask->m_FloatValues[1] = 1;
    mask->m_ScaleValues[0] = 1;
    ValueArrayCopyMasked(*source, *destination, *mask);
    EXPECT_EQ(destination->m_FloatValues[0], 0.0f);
    EXPECT_EQ(destination->m_FloatValues[1], 2.0f);
    EXPECT_EQ(destination->m_IntValues[0], 0);
    EXPECT_EQ(destination->m_BoolValues[0], 0); // a mask has no bool flags
    ExpectEq(destination->m_ScaleValues[0], {2, 2, 2, 2});
    ExpectEq(destination->m_ScaleValues[1], {1, 1, 1, 1});

    ValueArrayMask* other = CreateValueArrayMask(constant, gValueArrayAlloc);
    ValueArrayMaskFill(*other, true);
    other->m_FloatValues[1] = 0;
    ValueArrayMaskAnd(*mask, *other);
    EXPECT_EQ(mask->m_FloatValues[1], 0);
    EXPECT_EQ(mask->m_ScaleValues[0], 1);
    ValueArrayMaskInvert(*mask);
    EXPECT_EQ(mask->m_FloatValues[0], 1);
    EXPECT_EQ(mask->m_FloatValues[1], 1);
    EXPECT_EQ(mask->m_IntValues[0], 1);
    EXPECT_EQ(mask->m_ScaleValues[0], 0);
    EXPECT_EQ(mask->m_ScaleValues[1], 1);
    ValueArrayMaskCopy(*mask, *other);
    EXPECT_EQ(mask->m_FloatValues[1], 0);
    EXPECT_EQ(mask->m_ScaleValues[0], 1);
    ValueArrayMaskClear(*mask);
    EXPECT_EQ(mask->m_FloatValues[0] + mask->m_FloatValues[1] + mask->m_IntValues[0] + mask->m_ScaleValues[0] +
                  mask->m_ScaleValues[1],
              0);

    DestroyValueArrayMask(other, gValueArrayAlloc);
    DestroyValueArrayMask(mask, gValueArrayAlloc);
    DestroyValueArray(source, gValueArrayAlloc);
    DestroyValueArray(destination, gValueArrayAlloc);
    DestroyValueArrayConstant(constant, gValueArrayAlloc);
}
