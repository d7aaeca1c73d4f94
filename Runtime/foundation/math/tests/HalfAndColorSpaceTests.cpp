#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/HalfConversion.h"

namespace {
TEST(HalfConversion, RoundingConversion)
{
    const struct
    {
        float value;
        uint16_t half;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x0000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00}, // rounds up to infinity
        {-70000.0f, 0xFC00},
        {1.0f + 1.0f / 2048.0f, 0x3C01}, // half-way rounds up
        {5.9604645e-08f, 0x0001},        // smallest subnormal
        {2.9802322e-08f, 0x0001},        // half of it rounds up
        {1e-10f, 0x0000},
        {6.1035156e-05f, 0x0400},                  // smallest normal
        {6.1035156e-05f - 2.9802322e-08f, 0x0400}, // a subnormal that carries
        {INFINITY, 0x7C00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(FloatToHalf(NAN) & 0x7C00, 0x7C00);
    EXPECT_NE(FloatToHalf(NAN) & 0x03FF, 0);
    EXPECT_EQ(FloatToHalfTruncated(65519.0f), 0x7BFF);
}

TEST(HalfConversion, HalfToFloatIsExactAndRoundTrips)
{
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_TRUE(std::isinf(HalfToFloat(0xFC00)));
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    for (uint32_t h = 0; h < 0x10000; ++h) {
        if ((h & 0x7C00) == 0x7C00 || h == 0x8000)
            continue; // NaNs and infinities; negative zero converts to +0
        ASSERT_EQ(FloatToHalf(HalfToFloat(static_cast<uint16_t>(h))), h) << h;
    }
}

TEST(ColorSpaceConversion, GammaAndLinear)
{
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.04045f), 0.04045f / 12.92f);
    EXPECT_NEAR(GammaToLinearSpace(0.5f), 0.2140411f, 1e-6f);
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_NEAR(GammaToLinearSpace(2.0f), 4.5947938f, 1e-5f);
    for (float v : {-1.0f, -0.001f, 0.0f})
        EXPECT_EQ(LinearToGammaSpace(v), 0.0f) << v;
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.002f), 0.002f * 12.92f);
    for (float v : {0.001f, 0.2f, 0.5f, 0.9f, 1.0f, 3.0f})
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(v)), v, 1e-5f * (v > 1.0f ? v : 1.0f)) << v;
    // The exponents are exactly 0.41666669 and 0.45454547 in single precision.
    EXPECT_EQ(LinearToGammaSpace(0.5f), 1.055f * std::pow(0.5f, std::bit_cast<float>(0x3ED55556u)) - 0.055f);
    EXPECT_EQ(LinearToGammaSpace(4.0f), std::pow(4.0f, std::bit_cast<float>(0x3EE8BA2Fu)));
}
} // namespace
