// Mixer accumulation, layer blending and pose differences over value arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/ValueArrayBlend.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
using velmora::math::float4;
using velmora::memory::VelmoraAllocator;

namespace {

VelmoraAllocator gValueArrayBlendAlloc(kMemLabelAnimation);

// Two slots of every blended type and one bool; slot 1 of each part is the one the tests
// mask off.
class Blend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType, kFloatType, kIntType};
        constant = CreateValueArrayConstant(0, 11, gValueArrayBlendAlloc);
        uint32_t entry = 0;
        for (uint32_t type : types)
            for (uint32_t slot = 0; slot < 2; ++slot) {
                constant->m_ValueArray[entry] = ValueConstant{entry + 1, type, slot};
                ++entry;
            }
        constant->m_ValueArray[entry] = ValueConstant{99, kBoolType, 0};
    }
    void TearDown() override
    {
        for (ValueArray* a : arrays)
            DestroyValueArray(a, gValueArrayBlendAlloc);
        for (ValueArrayMask* m : masks)
            DestroyValueArrayMask(m, gValueArrayBlendAlloc);
        for (ValueArrayWeight* w : weights)
            DestroyValueArrayWeight(w, gValueArrayBlendAlloc);
        DestroyValueArrayConstant(constant, gValueArrayBlendAlloc);
    }

    ValueArray* Values(float4 position, float4 rotation, float4 scale, float f, int32_t i)
    {
        ValueArray* a = CreateValueArray(constant, gValueArrayBlendAlloc);
        arrays.push_back(a);
        for (uint32_t slot = 0; slot < 2; ++slot) {
            a->m_PositionValues[slot] = position;
            a->m_QuaternionValues[slot] = rotation;
            a->m_ScaleValues[slot] = scale;
            a->m_FloatValues[slot] = f;
            a->m_IntValues[slot] = i;
        }
        a->m_BoolValues[0] = 1;
        return a;
    }
    // Slot 0 of every part set, slot 1 clear.
    ValueArrayMask* FirstSlots()
    {
        ValueArrayMask* m = CreateValueArrayMask(constant, gValueArrayBlendAlloc);
        masks.push_back(m);
        m->m_PositionValues[0] = m->m_QuaternionValues[0] = m->m_ScaleValues[0] = 1;
        m->m_FloatValues[0] = m->m_IntValues[0] = 1;
        return m;
    }
    ValueArrayMask* AllSlots()
    {
        ValueArrayMask* m = CreateValueArrayMask(constant, gValueArrayBlendAlloc);
        masks.push_back(m);
        ValueArrayMaskFill(*m, true);
        return m;
    }
    ValueArrayWeight* Weights()
    {
        ValueArrayWeight* w = CreateValueArrayWeight(constant, gValueArrayBlendAlloc);
        weights.push_back(w);
        return w;
    }
    // Slot 1 of every part and the bool as Values wrote them.
    void ExpectSlotOneKept(const ValueArray& a, const ValueArray& written)
    {
        EXPECT_EQ(std::memcmp(&a.m_PositionValues[1], &written.m_PositionValues[1], sizeof(float4)), 0);
        EXPECT_EQ(std::memcmp(&a.m_QuaternionValues[1], &written.m_QuaternionValues[1], sizeof(float4)), 0);
        EXPECT_EQ(std::memcmp(&a.m_ScaleValues[1], &written.m_ScaleValues[1], sizeof(float4)), 0);
        EXPECT_EQ(a.m_FloatValues[1], written.m_FloatValues[1]);
        EXPECT_EQ(a.m_IntValues[1], written.m_IntValues[1]);
        EXPECT_EQ(a.m_BoolValues[0], written.m_BoolValues[0]);
    }

    ValueArrayConstant* constant = nullptr;
    std::vector<ValueArray*> arrays;
    std::vector<ValueArrayMask*> masks;
    std::vector<ValueArrayWeight*> weights;
};

void ExpectBlendNear(const float4& a, const float4& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

const float kHalfSqrt2 = std::sqrt(0.5f);

} // namespace

TEST_F(Blend, OneWeightedInputIsCompletedByTheDefaultsOrLeftScaled)
{
    const float4 q{kHalfSqrt2, 0, 0, kHalfSqrt2};
    const ValueArray* input = Values({10, 20, 30, 40}, q, {2, 2, 2, 2}, 5.0f, 7);
    const ValueArray* defaults = Values({1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, 1.0f, 3);
    for (bool withDefaults : {true, false}) {
        SCOPED_TRACE(withDefaults);
        ValueArray* sum = Values({-1, -1, -1, -1}, {0, 0, 0, 1}, {9, 9, 9, 9}, -3.0f, -4);
        const ValueArray* written = Values({-1, -1, -1, -1}, {0, 0, 0, 1}, {9, 9, 9, 9}, -3.0f, -4);
        ValueArrayMask* touched = CreateValueArrayMask(constant, gValueArrayBlendAlloc);
        masks.push_back(touched);
        ValueArrayWeight* w = Weights();
        ValueArrayMaskClear(*touched);
        ValueArrayBlendAccumulate(*sum, *w, *touched, *input, *FirstSlots(), 0.3f);
        EXPECT_EQ(touched->m_PositionValues[0], 1);
        EXPECT_EQ(touched->m_PositionValues[1], 0);
        EXPECT_FLOAT_EQ(w->m_FloatValues[0], 0.3f);
        ValueArrayBlendComplete(*sum, *touched, *w, withDefaults ? defaults : nullptr);
        const float rest = withDefaults ? 0.7f : 0.0f;
        ExpectBlendNear(sum->m_PositionValues[0], {3 + rest, 6 + rest, 9 + rest, 12 + rest}, 1e-5f);
        ExpectBlendNear(sum->m_ScaleValues[0], {0.6f + rest, 0.6f + rest, 0.6f + rest, 0.6f + rest});
        EXPECT_FLOAT_EQ(sum->m_FloatValues[0], 1.5f + rest);
        EXPECT_EQ(sum->m_IntValues[0], 7);
        // The quaternion ends normalised: along q alone, or the normalised mix with identity.
        const float4 r = sum->m_QuaternionValues[0];
        EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w, 1.0f, 1e-6f);
        if (withDefaults)
            EXPECT_NEAR(r.x / r.w, 0.3f * kHalfSqrt2 / (0.3f * kHalfSqrt2 + 0.7f), 1e-6f);
        else
            ExpectBlendNear(r, q);
        ExpectSlotOneKept(*sum, *written);
    }
}

TEST_F(Blend, OppositeQuaternionsSumAlongTheFirstAndIntsTakeTheHeaviestFirst)
{
    const float4 q{0, kHalfSqrt2, 0, kHalfSqrt2};
    ValueArray* sum = Values({}, {}, {}, 0, 0);
    ValueArrayMask* touched = CreateValueArrayMask(constant, gValueArrayBlendAlloc);
    masks.push_back(touched);
    ValueArrayWeight* w = Weights();
    const ValueArrayMask* mask = AllSlots();
    ValueArrayBlendAccumulate(*sum, *w, *touched, *Values({}, q, {}, 0, 1), *mask, 0.4f);
    ValueArrayBlendAccumulate(*sum, *w, *touched, *Values({}, {-q.x, -q.y, -q.z, -q.w}, {}, 0, 2), *mask, 0.6f);
    ExpectBlendNear(sum->m_QuaternionValues[0], {0, kHalfSqrt2, 0, kHalfSqrt2});
    ValueArrayBlendAccumulate(*sum, *w, *touched, *Values({}, q, {}, 0, 3), *mask, 0.6f);
    EXPECT_EQ(sum->m_IntValues[0], 2);
    EXPECT_FLOAT_EQ(w->m_IntValues[0], 0.6f);
    EXPECT_FLOAT_EQ(w->m_QuaternionValues[0], 1.6f);
    ValueArrayBlendComplete(*sum, *touched, *w, nullptr);
    ExpectBlendNear(sum->m_QuaternionValues[0], q);
}

TEST_F(Blend, AQuaternionWithNoWeightNormalisesToIdentity)
{
    ValueArray* sum = Values({}, {0, 0, 0, 1}, {}, 0, 0);
    ValueArrayMask* touched = CreateValueArrayMask(constant, gValueArrayBlendAlloc);
    masks.push_back(touched);
    ValueArrayWeight* w = Weights();
    ValueArrayBlendAccumulate(*sum, *w, *touched, *Values({}, {0, 0, 0, 1}, {}, 0, 0), *AllSlots(), 0.0f);
    ExpectBlendNear(sum->m_QuaternionValues[0], {0, 0, 0, 0});
    ValueArrayBlendComplete(*sum, *touched, *w, nullptr);
    for (int slot = 0; slot < 2; ++slot) {
        const float4 r = sum->m_QuaternionValues[slot];
        EXPECT_TRUE(r.x == 0 && r.y == 0 && r.z == 0 && r.w == 1) << slot;
    }
}

TEST_F(Blend, LayersOverrideOrAddOverWhatTheLayersBelowWrote)
{
    const float4 q{0, 0, 0.6f, 0.8f};
    const float4 unnormalised{0, 0, 1, 1};
    struct Case
    {
        const char* name;
        bool additive;
        float weight;
        bool pending; // no lower layer wrote the slots yet: blend over base
    };
    const Case cases[] = {
        {"override 1", false, 1.0f, true},   {"override 1 over output", false, 1.0f, false},
        {"override 0.5", false, 0.5f, true}, {"override 0.5 over output", false, 0.5f, false},
        {"additive 0", true, 0.0f, true},    {"additive 0 over output", true, 0.0f, false},
        {"additive 0.5", true, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ValueArray* base = Values({1, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 1.0f, 10);
        ValueArray* input = Values({3, 5, 7, 0}, unnormalised, {2, 2, 2, 2}, 3.0f, 20);
        input->m_QuaternionValues[0] = c.weight == 1.0f ? unnormalised : q;
        ValueArray* output = Values({-1, -1, -1, 0}, {1, 0, 0, 0}, {4, 4, 4, 4}, -1.0f, 30);
        const ValueArray* written = Values({-1, -1, -1, 0}, {1, 0, 0, 0}, {4, 4, 4, 4}, -1.0f, 30);
        ValueArrayMask* pending = AllSlots();
        if (!c.pending)
            ValueArrayMaskClear(*pending);
        ValueArrayBlendLayer(*base, *input, *FirstSlots(), c.additive, *output, *pending, c.weight);
        const ValueArray& previous = c.pending ? *base : *written;
        const float4 p = previous.m_PositionValues[0];
        const float4 in = input->m_PositionValues[0];
        const float w = c.weight;
        if (c.additive) {
            ExpectBlendNear(output->m_PositionValues[0], {p.x + w * in.x, p.y + w * in.y, p.z + w * in.z, 0});
            EXPECT_FLOAT_EQ(output->m_FloatValues[0], previous.m_FloatValues[0] + w * 3.0f);
            if (w == 0.0f)
                ExpectBlendNear(output->m_QuaternionValues[0], previous.m_QuaternionValues[0]);
        } else if (w == 1.0f) {
            const float4 r = output->m_QuaternionValues[0];
            EXPECT_TRUE(r.x == 0 && r.y == 0 && r.z == 1 && r.w == 1); // copied, not normalised
            ExpectBlendNear(output->m_PositionValues[0], in);
            ExpectBlendNear(output->m_ScaleValues[0], {2, 2, 2, 2});
            EXPECT_EQ(output->m_FloatValues[0], 3.0f);
        } else {
            ExpectBlendNear(output->m_PositionValues[0],
                            {p.x + w * (in.x - p.x), p.y + w * (in.y - p.y), p.z + w * (in.z - p.z), 0});
            EXPECT_FLOAT_EQ(output->m_FloatValues[0], 3.0f * w + (1 - w) * previous.m_FloatValues[0]);
            const float4 r = output->m_QuaternionValues[0];
            EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w, 1.0f, 1e-6f);
        }
        // Ints follow the input only above half weight; at or below it they keep the previous.
        EXPECT_EQ(output->m_IntValues[0], w > 0.5f ? 20 : previous.m_IntValues[0]);
        EXPECT_EQ(pending->m_PositionValues[0] + pending->m_QuaternionValues[0] + pending->m_ScaleValues[0] +
                      pending->m_FloatValues[0] + pending->m_IntValues[0],
                  0);
        const uint8_t slotOnePending = c.pending ? 1 : 0;
        EXPECT_EQ(pending->m_PositionValues[1], slotOnePending);
        EXPECT_EQ(pending->m_IntValues[1], slotOnePending);
        ExpectSlotOneKept(*output, *written);
    }
}

TEST_F(Blend, AnOverrideLayerFlipsAQuaternionOnTheFarHemisphere)
{
    const ValueArray* base = Values({}, {0, 0, 0, 1}, {}, 0, 0);
    // -identity is the same rotation: blending towards it must stay at identity.
    const ValueArray* input = Values({}, {0, 0, 0, -1}, {}, 0, 0);
    ValueArray* output = Values({}, {}, {}, 0, 0);
    ValueArrayBlendLayer(*base, *input, *FirstSlots(), false, *output, *AllSlots(), 0.5f);
    ExpectBlendNear(output->m_QuaternionValues[0], {0, 0, 0, 1});
}

TEST_F(Blend, APoseMinusItselfIsZeroAndDifferencesAddBackWeighted)
{
    const float4 q{0, 0, 0.6f, 0.8f};
    ValueArray* values = Values({1, 2, 3, 0}, q, {2, 3, 4, 1}, 5.0f, 6);
    const ValueArray* written = Values({1, 2, 3, 0}, q, {2, 3, 4, 1}, 5.0f, 6);
    const ValueArray* reference = Values({1, 2, 3, 0}, q, {2, 3, 4, 1}, 5.0f, 6);
    ValueArraySubtract(*reference, *values, *FirstSlots());
    ExpectBlendNear(values->m_PositionValues[0], {0, 0, 0, 0});
    ExpectBlendNear(values->m_ScaleValues[0], {0, 0, 0, 0});
    EXPECT_EQ(values->m_FloatValues[0], 0.0f);
    ExpectBlendNear(values->m_QuaternionValues[0], {0, 0, 0, 1});
    EXPECT_EQ(values->m_IntValues[0], 6);
    ExpectSlotOneKept(*values, *written);

    // values += w × (a − b); rotations: values ⊗ (conj(b) ⊗ a) with w = 1.
    ValueArray* target = Values({1, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 1.0f, 6);
    const ValueArray* a = Values({3, 3, 3, 0}, q, {2, 2, 2, 2}, 4.0f, 9);
    const ValueArray* b = Values({1, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, 2.0f, 8);
    ValueArrayAddWeightedDifference(*a, *b, *target, *FirstSlots(), 0.5f);
    ExpectBlendNear(target->m_PositionValues[0], {2, 2, 2, 0});
    ExpectBlendNear(target->m_ScaleValues[0], {1.5f, 1.5f, 1.5f, 1.5f});
    EXPECT_FLOAT_EQ(target->m_FloatValues[0], 2.0f);
    EXPECT_EQ(target->m_IntValues[0], 6);
    const float4 half = target->m_QuaternionValues[0];
    const float norm = std::sqrt(0.3f * 0.3f + 0.8f * 0.8f);
    ExpectBlendNear(half, {0, 0, 0.3f / norm, 0.8f / norm});
    ValueArray* full = Values({}, {0, 0, 0, 1}, {}, 0, 0);
    ValueArrayAddWeightedDifference(*a, *b, *full, *FirstSlots(), 1.0f);
    ExpectBlendNear(full->m_QuaternionValues[0], q);
}

namespace {

// Both slots of every part, and their flags, alike bit for bit.
void ExpectSameSlots(const ValueArray& a, const ValueArrayMask& aMask, const ValueArray& b, const ValueArrayMask& bMask)
{
    for (uint32_t slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(std::memcmp(&a.m_PositionValues[slot], &b.m_PositionValues[slot], sizeof(float4)), 0);
        EXPECT_EQ(std::memcmp(&a.m_QuaternionValues[slot], &b.m_QuaternionValues[slot], sizeof(float4)), 0);
        EXPECT_EQ(std::memcmp(&a.m_ScaleValues[slot], &b.m_ScaleValues[slot], sizeof(float4)), 0);
        EXPECT_EQ(std::memcmp(&a.m_FloatValues[slot], &b.m_FloatValues[slot], sizeof(float)), 0);
        EXPECT_EQ(a.m_IntValues[slot], b.m_IntValues[slot]);
        EXPECT_EQ(aMask.m_PositionValues[slot], bMask.m_PositionValues[slot]);
        EXPECT_EQ(aMask.m_QuaternionValues[slot], bMask.m_QuaternionValues[slot]);
        EXPECT_EQ(aMask.m_ScaleValues[slot], bMask.m_ScaleValues[slot]);
        EXPECT_EQ(aMask.m_FloatValues[slot], bMask.m_FloatValues[slot]);
        EXPECT_EQ(aMask.m_IntValues[slot], bMask.m_IntValues[slot]);
    }
}

} // namespace

// The one-pass blend of several inputs gives, bit for bit, what clearing the mask,
// accumulating the inputs in turn and completing gives: sums above and below 1, opposite
// quaternions, equal int weights, slots no input reaches, with and without defaults; and
// with an override layer to go on to, what layering the blend over the layers below gives.
TEST_F(Blend, BlendingInputsInOnePassMatchesAccumulatingThemInTurn)
{
    const float4 q{kHalfSqrt2, 0, 0, kHalfSqrt2};
    const float4 far{-0.6f, 0.0f, -0.8f, -0.1f};
    const ValueArray* inputs[3] = {Values({10, 20, 30, 0}, q, {2, 2, 2, 0}, 5.0f, 7),
                                   Values({-1, 0.5f, 3, 0}, far, {1, 3, 1, 0}, -2.0f, 9),
                                   Values({0.25f, 4, -8, 0}, {0, 0, 0, 1}, {0.5f, 1, 4, 0}, 0.125f, 11)};
    const ValueArrayMask* all = AllSlots();
    const ValueArrayMask* first = FirstSlots();
    ValueArrayMask* none = CreateValueArrayMask(constant, gValueArrayBlendAlloc);
    masks.push_back(none);
    ValueArrayMaskClear(*none);
    const ValueArray* defaults = Values({1, 1, 1, 1}, {0, 0.6f, 0, 0.8f}, {1, 1, 1, 1}, 1.0f, 3);
    const struct
    {
        float weights[3];
        const ValueArrayMask* masks[3];
    } cases[] = {
        {{0.3f, 0.2f, 0.1f}, {all, first, all}},  {{0.5f, 0.5f, 0.25f}, {first, all, first}},
        {{0.4f, 0.4f, 0.2f}, {all, all, all}},    {{0.25f, 0.25f, 0.5f}, {none, first, none}},
        {{0.7f, 0.7f, 0.1f}, {none, none, none}},
    };
    for (const auto& c : cases)
        for (bool withDefaults : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.weights[0] << " " << c.weights[1] << " " << withDefaults);
            const ValueArray* d = withDefaults ? defaults : nullptr;
            ValueArray* turn = Values({-1, -1, -1, -1}, {0, 0, 0, 1}, {9, 9, 9, 9}, -3.0f, -4);
            ValueArray* once = Values({-1, -1, -1, -1}, {0, 0, 0, 1}, {9, 9, 9, 9}, -3.0f, -4);
            ValueArrayMask* turnMask = AllSlots();
            ValueArrayMask* onceMask = AllSlots();
            ValueArrayWeight* w = Weights();
            ValueArrayMaskClear(*turnMask);
            for (int k = 0; k < 3; ++k)
                ValueArrayBlendAccumulate(*turn, *w, *turnMask, *inputs[k], *c.masks[k], c.weights[k]);
            ValueArrayBlendComplete(*turn, *turnMask, *w, d);
            // With a layer over output: what the accumulated blend then layered over it gives,
            // over a slot a lower layer wrote (slot 0) and one it did not (slot 1).
            ValueArray* layered = Values({2, 2, 2, 2}, far, {3, 3, 3, 3}, 8.0f, 5);
            ValueArray* fused = Values({2, 2, 2, 2}, far, {3, 3, 3, 3}, 8.0f, 5);
            ValueArrayMask* layeredPending = AllSlots();
            ValueArrayMask* fusedPending = AllSlots();
            for (ValueArrayMask* m : {layeredPending, fusedPending})
                m->m_PositionValues[0] = m->m_QuaternionValues[0] = m->m_ScaleValues[0] = m->m_FloatValues[0] =
                    m->m_IntValues[0] = 0;
            const float layerWeight = c.weights[2] < 0.2f ? 1.0f : 0.4f;
            const ValueArrayLayerTarget over{defaults, fused, fusedPending, layerWeight};
            ValueArrayBlendInputs(*once, *onceMask, inputs, c.masks, c.weights, 3, d, &over);
            ValueArrayBlendLayer(*defaults, *turn, *turnMask, false, *layered, *layeredPending, layerWeight);
            ExpectSameSlots(*layered, *layeredPending, *fused, *fusedPending);
            ExpectSameSlots(*turn, *turnMask, *once, *onceMask);
        }
}
