#include <gtest/gtest.h>

#include <bit>

#include "Runtime/foundation/math/XorshiftRandom.h"

TEST(XorshiftRandom, SeedsAndDraws)
{
    struct Case
    {
        uint32_t seed;
        uint32_t words[4];
    };
    const Case seeds[] = {{0u, {0u, 1u, 0x6C078966u, 0x714ACB3Fu}}, {5u, {5u, 0x1C25AEFAu, 0x8657D2A3u, 0x86D45550u}}};
    for (const Case& c : seeds) {
        XorshiftRandom random(c.seed);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(random.m_State[i], c.words[i]) << c.seed << " word " << i;
    }

    // The first draws of seed 0; the held words and a copy step alike.
    XorshiftRandom random;
    uint32_t words[4];
    XorshiftRandom::SeedWords(words, 0u);
    for (uint32_t expected : {0x714AC516u, 0x714AC336u, 0x215638C0u}) {
        EXPECT_EQ(random.Get(), expected);
        EXPECT_EQ(XorshiftRandom::NextWord(words), expected);
    }

    // Float draws: the low 23 bits times the float with bits 0x34000001, both ends reached.
    const float unit = std::bit_cast<float>(0x34000001u);
    EXPECT_EQ(XorshiftRandom::WordToFloat(0xFF800000u), 0.0f);
    EXPECT_EQ(XorshiftRandom::WordToFloat(0x007FFFFFu), 1.0f);
    EXPECT_EQ(XorshiftRandom::WordToFloat(0x12345678u), static_cast<float>(0x12345678u & 0x7FFFFFu) * unit);
    XorshiftRandom again(0u);
    EXPECT_EQ(again.GetFloat(), static_cast<float>(0x714AC516u & 0x7FFFFFu) * unit);

    // Reseeding restarts the stream.
    random.SetSeed(0u);
    EXPECT_EQ(random.Get(), 0x714AC516u);
}
