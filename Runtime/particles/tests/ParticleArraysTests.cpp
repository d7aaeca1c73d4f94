// The particle channels: enabling optional channels, growth, trigger bits, scripting
// records and the shared reference count.
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/particles/ParticleArrays.h"

namespace {

// Arrays released at the end of the test.
struct ArraysHolder
{
    ParticleArrays* arrays = ParticleArrays::Create();
    ~ArraysHolder() { arrays->Release(); }
    ParticleArrays* operator->() const { return arrays; }
};

ScriptingParticle MakeRecord(float x, float startLifetime, float remainingLifetime)
{
    ScriptingParticle r = {};
    r.position = Vector3f(x, 2.0f * x, 3.0f * x);
    r.velocity = Vector3f(1.0f, 0.0f, 0.0f);
    r.rotation = Vector3f(0.1f, 0.2f, 0.3f);
    r.angularVelocity = Vector3f(4.0f, 5.0f, 6.0f);
    r.size = Vector3f(x, x + 1.0f, x + 2.0f);
    r.color = ColorRGBA32(1, 2, 3, 4);
    r.randomSeed = static_cast<uint32_t>(x);
    r.startLifetime = startLifetime;
    r.remainingLifetime = remainingLifetime;
    return r;
}

void Append(ParticleArrays& arrays, int count)
{
    for (int i = 0; i < count; ++i) {
        const ScriptingParticle r = MakeRecord(static_cast<float>(i + 1), 2.0f, 1.0f);
        arrays.AppendFromEmitRecords(&r, 1, Vector3f(0.0f, 0.0f, 0.0f));
    }
}

// Every present channel holds the particle count.
void ExpectChannelsOfCount(const ParticleArrays& a)
{
    const size_t n = a.GetParticleCount();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(a.velocity[axis].size(), n);
        EXPECT_EQ(a.animatedVelocity[axis].size(), n);
        if (a.rotation3D || axis == 2) {
            EXPECT_EQ(a.rotation[axis].size(), n) << axis;
        }
        if (a.angularVelocityPresent && (a.rotation3D || axis == 2)) {
            EXPECT_EQ(a.angularVelocity[axis].size(), n) << axis;
        }
        if (a.size3D || axis == 0) {
            EXPECT_EQ(a.size[axis].size(), n) << axis;
        }
    }
    EXPECT_EQ(a.color.size(), n);
    EXPECT_EQ(a.randomSeed.size(), n);
    EXPECT_EQ(a.agePercent.size(), n);
    EXPECT_EQ(a.inverseStartLifetime.size(), n);
}

} // namespace

TEST(ParticleArrays, TriggerBitsCoverTheParticles)
{
    ArraysHolder a;
    Append(*a.arrays, 40);
    a->SetTriggerBitsEnabled(true);
    EXPECT_EQ(a->triggerWordCount, 2u);
    EXPECT_EQ(a->triggerBitCount, 40u);
    for (uint64_t bit = 0; bit < 40; ++bit)
        a->SetTriggerBit(bit, true);
    EXPECT_EQ(a->triggerBits[1], 0xFFu); // bits 40-63 clear
    EXPECT_FALSE(a->GetTriggerBit(40));

    // Growing keeps the old bits and clears the new ones; new particles' bits start clear.
    Append(*a.arrays, 30);
    EXPECT_EQ(a->triggerBitCount, 128u); // reserved with the channels
    EXPECT_TRUE(a->GetTriggerBit(39));
    EXPECT_FALSE(a->GetTriggerBit(40));
    EXPECT_FALSE(a->GetTriggerBit(69));

    a->SetTriggerBitsEnabled(false);
    EXPECT_EQ(a->triggerBits, nullptr);
    EXPECT_EQ(a->triggerWordCount, 0u);
}

TEST(ParticleArrays, GrowthAndOptionalChannels)
{
    ArraysHolder a;
    Append(*a.arrays, 62);
    ASSERT_EQ(a->GetCapacity(), 64u);
    ScriptingParticle three[3] = {MakeRecord(1, 1, 1), MakeRecord(2, 1, 1), MakeRecord(3, 1, 1)};
    a->AppendFromEmitRecords(three, 3, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(a->GetCapacity(), 128u);
    EXPECT_EQ(a->GetParticleCount(), 65u);
    ExpectChannelsOfCount(*a.arrays);

    // 3D size copies x into y and z.
    ArraysHolder sizes;
    Append(*sizes.arrays, 10);
    sizes->EnableSize3D();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sizes->size[1][i], static_cast<float>(i + 1));
        EXPECT_EQ(sizes->size[2][i], static_cast<float>(i + 1));
    }

    // 3D rotation with angular velocity present adds x and y of both, zeroed.
    ArraysHolder rotations;
    Append(*rotations.arrays, 5);
    rotations->EnableAngularVelocity();
    rotations->EnableRotation3D();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rotations->rotation[0][i], 0.0f);
        EXPECT_EQ(rotations->angularVelocity[0][i], 0.0f);
        EXPECT_EQ(rotations->angularVelocity[1][i], 0.0f);
    }
    ExpectChannelsOfCount(*rotations.arrays);
    Append(*rotations.arrays, 70);
    ExpectChannelsOfCount(*rotations.arrays);

    // Killing by moving the last particle into the slot; slots past the count are refused.
    EXPECT_TRUE(sizes->CopyParticle(0, 9));
    EXPECT_EQ(sizes->size[2][0], 10.0f);
    EXPECT_FALSE(sizes->CopyParticle(0, 10));
    EXPECT_FALSE(sizes->CopyParticle(10, 0));
}

TEST(ParticleArrays, ScriptingRecords)
{
    ArraysHolder a;
    ScriptingParticle records[2] = {MakeRecord(1.0f, 4.0f, 1.0f), MakeRecord(2.0f, 0.0f, 0.0f)};
    a->AppendFromEmitRecords(records, 2, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(a->agePercent[0], 75.0f);
    EXPECT_FLOAT_EQ(a->inverseStartLifetime[0], 0.25f);
    // Start lifetime 0: age 0 and an infinite inverse (the particle dies on its next step).
    EXPECT_EQ(a->agePercent[1], 0.0f);
    EXPECT_TRUE(std::isinf(a->inverseStartLifetime[1]));

    ScriptingParticle out[2];
    out[0].angularVelocity = Vector3f(7.0f, 8.0f, 9.0f);
    ASSERT_TRUE(a->CopyToScript(out, 1, 0));
    // Without the axis channel the axis reads (0, 1, 0); 2D rotation and size read as such;
    // without angular velocity the record's values stay.
    EXPECT_EQ(out[0].axisOfRotation.y, 1.0f);
    EXPECT_EQ(out[0].axisOfRotation.x, 0.0f);
    EXPECT_EQ(out[0].rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(out[0].rotation.z, 0.3f);
    EXPECT_EQ(out[0].size.y, 1.0f);
    EXPECT_EQ(out[0].angularVelocity.x, 7.0f);
    EXPECT_FLOAT_EQ(out[0].remainingLifetime, 1.0f);
    EXPECT_FLOAT_EQ(out[0].startLifetime, 4.0f);
    EXPECT_EQ(out[0].position.z, 3.0f);

    // Reading or writing beyond the count is refused and changes nothing.
    EXPECT_FALSE(a->CopyToScript(out, 2, 1));
    EXPECT_FALSE(a->CopyFromScript(records, 1, 2));
    EXPECT_TRUE(a->CopyFromScript(records, 1, 1));
    EXPECT_FLOAT_EQ(a->agePercent[1], 75.0f);

    // A new axis channel starts at (0, 1, 0) for existing particles.
    a->EnableAxisOfRotation();
    EXPECT_EQ(a->axisOfRotation[1][0], 1.0f);
    EXPECT_EQ(a->axisOfRotation[0][1], 0.0f);
}

TEST(ParticleArrays, TheLastReferenceFrees)
{
    ParticleArrays* arrays = ParticleArrays::Create();
    EXPECT_EQ(arrays->GetReferenceCount(), 1);
    arrays->Retain();
    arrays->Release();
    EXPECT_EQ(arrays->GetReferenceCount(), 1);
    Append(*arrays, 3);
    arrays->Release(); // frees (the sanitized build reports any use after this)
}
