// The CRC-32 paths against zlib's crc32 over the same bytes, and the folding constants
// against a computation in the plain (unreflected) order.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/hash/CRC32Folding.h"

namespace {
using UpdateFunction = uint32_t (*)(uint32_t, const uint8_t*, size_t);

uint32_t Zlib(const uint8_t* p, size_t n)
{
    return static_cast<uint32_t>(crc32_z(0, p, n));
}

uint32_t Public(uint32_t crc, const uint8_t* p, size_t n)
{
    return CRC32Update(crc, p, n);
}

// x^k mod P with bit i standing for x^i: multiply by x, subtract P when x^32 appears.
uint32_t PlainXPowModP(unsigned k)
{
    const uint64_t p = 0x104C11DB7ull;
    uint64_t value = 1;
    for (unsigned i = 0; i < k; ++i) {
        value <<= 1;
        if (value >> 32)
            value ^= p;
    }
    return static_cast<uint32_t>(value);
}

uint32_t Reverse32(uint32_t v)
{
    uint32_t out = 0;
    for (int i = 0; i < 32; ++i)
        out |= ((v >> i) & 1u) << (31 - i);
    return out;
}

struct Paths
{
    const char* name;
    UpdateFunction update;
};

std::vector<Paths> PathsToTest()
{
    std::vector<Paths> paths = {{"CRC32Update", Public}, {"zlib fallback", CRC32Detail::UpdateZlib}};
    if (CRC32Detail::FoldingSupported())
        paths.push_back({"folding", CRC32Detail::UpdateFolding});
    if (CRC32Detail::WideFoldingSupported())
        paths.push_back({"wide folding", CRC32Detail::UpdateWideFolding});
    return paths;
}
} // namespace

TEST(CRC32Folding, ConstantsMatchThePlainOrderComputation)
{
    for (unsigned k = 0; k < 1200; ++k)
        ASSERT_EQ(CRC32Detail::XPowModP(k), Reverse32(PlainXPowModP(k))) << "x^" << k;

    // x^(8n) mod P is the register left by n zero bytes fed from the register x^0.
    const std::vector<uint8_t> zeros(128, 0);
    for (unsigned n = 0; n <= zeros.size(); ++n) {
        const uint32_t reg = ~static_cast<uint32_t>(crc32_z(~0x80000000ul & 0xFFFFFFFFul, zeros.data(), n));
        ASSERT_EQ(CRC32Detail::XPowModP(8 * n), reg) << n << " bytes";
    }

    // floor(x^64 / P) * P + (x^64 mod P) = x^64, multiplied out carry-less in the plain order.
    const uint64_t quotient = CRC32Detail::ReflectBits(CRC32Detail::BarrettQuotient(), 33);
    const uint64_t p = 0x104C11DB7ull;
    uint64_t low = 0, high = 0; // the 128-bit product
    for (int i = 0; i < 33; ++i) {
        if ((quotient >> i) & 1u) {
            low ^= p << i;
            high ^= i == 0 ? 0 : p >> (64 - i);
        }
    }
    low ^= PlainXPowModP(64);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(quotient >> 32, 1u);
    EXPECT_EQ(CRC32Detail::ReflectBits(CRC32Detail::kReflectedPolynomial33, 33), p);
}

// Every path, at every length that crosses a block, lane or tail boundary and at
// misaligned starts, in one call and in random pieces, gives zlib's value.
TEST(CRC32Folding, EveryPathMatchesZlibAtAnyLengthStartAndSplit)
{
    const size_t lengths[] = {0,
                              1,
                              2,
                              3,
                              4,
                              7,
                              15,
                              16,
                              17,
                              31,
                              32,
                              33,
                              47,
                              48,
                              63,
                              64,
                              65,
                              79,
                              80,
                              112,
                              127,
                              128,
                              129,
                              191,
                              255,
                              256,
                              4095,
                              16384 + 7,
                              16384 * 3 + 1,
                              (1u << 20) + 3};
    const size_t starts[] = {0, 1, 3, 8, 13, 15};
    std::vector<uint8_t> data((1u << 20) + 64);
    std::mt19937 random(2718);
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(random());
    if (!CRC32Detail::FoldingSupported())
        GTEST_LOG_(INFO) << "this processor has no carry-less multiply: the folding path is not tested";
    if (!CRC32Detail::WideFoldingSupported())
        GTEST_LOG_(INFO) << "this processor has no AVX-512 carry-less multiply: the wide folding path is not tested";

    for (const Paths& path : PathsToTest()) {
        for (size_t length : lengths) {
            for (size_t start : starts) {
                const uint8_t* p = data.data() + start;
                const uint32_t expected = Zlib(p, length);
                ASSERT_EQ(CRC32Finish(path.update(CRC32Begin(), p, length)), expected)
                    << path.name << " " << start << "+" << length;

                // Random pieces, mostly short (the tail and single-block paths from a
                // running register), sometimes long.
                uint32_t crc = CRC32Begin();
                size_t done = 0;
                while (done < length) {
                    size_t piece = random() % 4 == 0 ? random() % 5000 : random() % 70;
                    piece = std::min(piece, length - done);
                    crc = path.update(crc, p + done, piece);
                    done += piece;
                }
                ASSERT_EQ(CRC32Finish(crc), expected) << path.name << " pieces " << start << "+" << length;
            }
        }
    }
}

// Each tail length after each count of whole blocks, with a non-trivial starting register,
// from a buffer of exactly that size (the sanitizers catch any read outside it).
TEST(CRC32Folding, EveryTailAfterEveryBlockCount)
{
    std::vector<uint8_t> data(CRC32Detail::kWideMinimum + 16 * 12 + 16);
    std::mt19937 random(31);
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(random());
    const uint32_t seed = 0x12345678u;
    for (const Paths& path : PathsToTest()) {
        for (size_t length = 0; length <= data.size(); ++length) {
            const std::unique_ptr<uint8_t[]> exact(new uint8_t[length]);
            std::memcpy(exact.get(), data.data(), length);
            const uint32_t expected =
                ~static_cast<uint32_t>(crc32_z(~seed & 0xFFFFFFFFul, data.data(), static_cast<z_size_t>(length)));
            ASSERT_EQ(path.update(seed, exact.get(), length), expected) << path.name << " " << length;
        }
    }
}
