// XorshiftRandom: Marsaglia's xorshift generator with 128 bits of state. Seeding derives
// the four words from one (x = s, then each next word = previous * 1812433253 + 1, modulo
// 2^32); each draw shifts the words along and returns the new last one. For play only:
// never for keys or salts.
#pragma once

#include <bit>
#include <cstdint>

struct XorshiftRandom
{
    static constexpr uint32_t kSeedMultiplier = 1812433253u;

    uint32_t m_State[4]; // x, y, z, w

    XorshiftRandom() { SetSeed(0); }
    explicit XorshiftRandom(uint32_t seed) { SetSeed(seed); }

    void SetSeed(uint32_t seed) { SeedWords(m_State, seed); }
    uint32_t Get() { return NextWord(m_State); }
    // In [0, 1], both ends included: the low 23 bits of a draw times the float with bits
    // 0x34000001 (1 / 8388607 rounded).
    float GetFloat() { return WordToFloat(Get()); }

    static float WordToFloat(uint32_t word)
    {
        return static_cast<float>(word & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
    }

    // The same steps on four words held elsewhere (the scripting random state keeps its
    // own array).
    static void SeedWords(uint32_t* words, uint32_t seed)
    {
        words[0] = seed;
        for (int i = 1; i < 4; ++i)
            words[i] = words[i - 1] * kSeedMultiplier + 1u;
    }
    static uint32_t NextWord(uint32_t* words)
    {
        const uint32_t t = words[0] ^ (words[0] << 11);
        words[0] = words[1];
        words[1] = words[2];
        words[2] = words[3];
        words[3] = words[3] ^ (words[3] >> 19) ^ t ^ (t >> 8);
        return words[3];
    }
};
static_assert(sizeof(XorshiftRandom) == 16, "four words, x first");
