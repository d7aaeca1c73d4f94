#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/HalfConversion.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/SphericalHarmonicsL2.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/math/tests/MathTestHelpers.h"
#include "Runtime/foundation/math/tests/RecordingTransfer.h"

// The value types are written to files and handed to the graphics device as they are.
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16);
static_assert(sizeof(Quaternionf) == 16 && sizeof(Matrix4x4f) == 64 && sizeof(ColorRGBA) == 16);
static_assert(sizeof(ColorRGBA32) == 4 && sizeof(Rectf) == 16 && sizeof(AABB) == 24 && sizeof(MinMaxAABB) == 24);
static_assert(sizeof(SphericalHarmonicsL2) == 27 * 4);

TEST(NormalizeWithoutOverflow, Cases)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
        float reciprocalLength;
    };
    const Case cases[] = {
        {{1e30f, 1e30f, 0.0f}, {0.70710678f, 0.70710678f, 0.0f}, 0.70710678e-30f},
        {{0.000005f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f},
        {{-3.0f, 0.0f, 4.0f}, {-0.6f, 0.0f, 0.8f}, 0.2f},
        {{3.0f, 0.0f, -4.0f}, {0.6f, 0.0f, -0.8f}, 0.2f},                      // negative largest component
        {{0.00001f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.5f},                    // tiny component flushed
        {{2.0f, -2.0f, 0.0f}, {0.70710678f, -0.70710678f, 0.0f}, 0.35355339f}, // tie goes to x
        {{-1e38f, 1e38f, 1e38f}, {-0.57735027f, 0.57735027f, 0.57735027f}, 0.57735027e-38f},
    };
    for (const Case& c : cases) {
        float reciprocal = -1.0f;
        const Vector3f v = NormalizeWithoutOverflow(c.in, reciprocal);
        ExpectVectorNear(v, c.out, 1e-6f);
        EXPECT_NEAR(reciprocal, c.reciprocalLength, std::fabs(c.reciprocalLength) * 1e-6f + 1e-12f);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
}

TEST(PerpendicularUnitVector, IsUnitAndPerpendicular)
{
    ExpectVectorNear(PerpendicularUnitVector(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
    ExpectVectorNear(PerpendicularUnitVector(Vector3f(1, 0, 0)), Vector3f(0, 1, 0));
    const Vector3f directions[] = {Normalize(Vector3f(0.2f, -0.3f, 0.9f)), Normalize(Vector3f(-0.7f, 0.7f, 0.1f)),
                                   Vector3f(0, 1, 0)};
    for (const Vector3f& n : directions) {
        const Vector3f p = PerpendicularUnitVector(n);
        EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
    }
}

TEST(Vector3Slerp, InterpolatesDirectionAndLength)
{
    const Vector3f mid = Vector3f::Slerp(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f);
    EXPECT_NEAR(Magnitude(mid), 3.0f, 1e-5f);
    ExpectVectorNear(Normalize(mid), Normalize(Vector3f(1, 1, 0)), 1e-5f);
    ExpectVectorNear(Vector3f::Slerp(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 1.0f), Vector3f(0, 4, 0), 1e-5f);

    // Opposite vectors turn about an axis perpendicular to the first.
    const Vector3f a(0, 0, 3);
    const Vector3f half = Vector3f::Slerp(a, Vector3f(0, 0, -3), 0.5f);
    EXPECT_NEAR(Dot(half, a), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(half), 3.0f, 1e-5f);
    ExpectVectorNear(Vector3f::Slerp(a, Vector3f(0, 0, -3), 1.0f), Vector3f(0, 0, -3), 1e-5f);

    // Parallel and zero-length inputs interpolate linearly.
    ExpectVectorNear(Vector3f::Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0));
    ExpectVectorNear(Vector3f::Slerp(Vector3f(0, 0, 0), Vector3f(0, 2, 0), 0.25f), Vector3f(0, 0.5f, 0));
}

TEST(HalfConversion, TruncatingTable)
{
    struct Case
    {
        float in;
        uint16_t out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 0x3C00},
        {65536.0f, 0x7C00},
        {std::ldexp(1.0f, -25), 0},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {std::ldexp(1.0f, -24), 1},
        {std::ldexp(1.0f, -14), 0x0400},
        {std::ldexp(3.0f, -16), 0x0300}, // denormal 0.75 * 2^-14
        {1.0f + std::ldexp(1.0f, -10), 0x3C01},
        {1.0f + std::ldexp(1.0f, -11), 0x3C00}, // truncated, not rounded
        {0.0f, 0},
        {-0.0f, 0x8000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalfTruncated(c.in), c.out) << c.in;
    EXPECT_EQ(FloatToHalfTruncated(std::numeric_limits<float>::quiet_NaN()) & 0x7C00, 0x7C00);

    HalfConversionTables table;
    EXPECT_FALSE(table.built);
    BuildHalfTable(table);
    EXPECT_TRUE(table.built);
    EXPECT_EQ(std::memcmp(table.base, GetHalfConversionTables().base, sizeof(table.base)), 0);
}

TEST(SphericalHarmonicsL2, DirectionalAndUniformColour)
{
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalTerm(Vector3f(0.48f, 0.6f, 0.64f), ColorRGBA(1.0f, 0.5f, 0.25f, 7.0f));
    const float expected[9] = {0.2352941f, 0.2823529f,  0.3011764f, 0.2258823f,  0.2541176f,
                               0.3388235f, 0.01682353f, 0.2710588f, -0.02858823f};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(sh.GetCoefficient(0, i), expected[i], 1e-6f) << i;
        EXPECT_NEAR(sh.GetCoefficient(1, i), expected[i] * 0.5f, 1e-6f) << i;
        EXPECT_NEAR(sh.GetCoefficient(2, i), expected[i] * 0.25f, 1e-6f) << i;
    }

    SphericalHarmonicsL2 ambient;
    ambient.AddConstantTerm(ColorRGBA(1, 2, 3, 4));
    EXPECT_EQ(ambient.sh[0], 1.0f);
    EXPECT_EQ(ambient.sh[9], 2.0f);
    EXPECT_EQ(ambient.sh[18], 3.0f);
    EXPECT_EQ(ambient.sh[1], 0.0f);

    SphericalHarmonicsL2 sum = ambient;
    sum.Add(ambient);
    sum.AddWeighted(ambient, -0.5f);
    EXPECT_FLOAT_EQ(sum.sh[18], 4.5f);
    sum.Clear();
    EXPECT_EQ(sum, SphericalHarmonicsL2());

    RecordingTransfer transfer;
    ambient.Transfer(transfer);
    ASSERT_EQ(transfer.fields.size(), 27u);
    EXPECT_EQ(transfer.fields[0].name, "sh[ 0]");
    EXPECT_EQ(transfer.fields[9].name, "sh[ 9]");
    EXPECT_EQ(transfer.fields[26].name, "sh[26]");
    EXPECT_EQ(transfer.fields[18].value, 3.0);
}

TEST(BoxesAndColours, EmptyBoxAndPackedColour)
{
    MinMaxAABB box;
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(box.m_Min.x, std::numeric_limits<float>::infinity());
    box.Encapsulate(Vector3f(1, 2, 3));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.m_Min, Vector3f(1, 2, 3));
    EXPECT_EQ(box.m_Max, Vector3f(1, 2, 3));
    box.Encapsulate(Vector3f(-1, 4, 3));
    EXPECT_EQ(box.ToAABB(), AABB(Vector3f(0, 3, 3), Vector3f(1, 1, 0)));

    // r is the low byte of the little-endian word, in memory order r, g, b, a.
    const ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.GetUInt32(), 0x44332211u);
    EXPECT_EQ(ColorRGBA32::FromUInt32(0x44332211u), c);
    unsigned char bytes[4];
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x44);

    RecordingTransfer transfer;
    ColorRGBA32 copy = c;
    copy.Transfer(transfer);
    ASSERT_EQ(transfer.Names(), std::vector<std::string>({"rgba"}));
    EXPECT_EQ(transfer.fields[0].value, static_cast<double>(0x44332211u));
}
