#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/foundation/hash/SpookyHash.h"

namespace {
// The SMHasher verification value: hash keys {}, {0}, {0,1}, ... {0..254} with seed
// 256 - length, hash the concatenated results with seed 0 and read the first four
// bytes little-endian.
using HashIntoBytes = std::function<void(const void*, size_t, uint32_t, uint8_t*)>;

uint32_t SMHasherVerification(size_t hashBytes, const HashIntoBytes& hash)
{
    std::vector<uint8_t> key(256);
    std::vector<uint8_t> hashes(hashBytes * 256);
    std::vector<uint8_t> final(hashBytes);
    for (size_t i = 0; i < 256; ++i) {
        key[i] = static_cast<uint8_t>(i);
        hash(key.data(), i, static_cast<uint32_t>(256 - i), &hashes[i * hashBytes]);
    }
    hash(hashes.data(), hashes.size(), 0, final.data());
    return uint32_t(final[0]) | uint32_t(final[1]) << 8 | uint32_t(final[2]) << 16 | uint32_t(final[3]) << 24;
}

uint32_t CRC32Of(const void* bytes, size_t length)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), bytes, length));
}
} // namespace

// Bit by bit, the definition: the long-buffer paths must agree with it at any start
// and length, and when fed in pieces.
TEST(CRC32, LongUnalignedBuffersMatchTheBitwiseDefinition)
{
    std::vector<uint8_t> data(70000);
    uint32_t state = 99;
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    auto bitwise = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        return ~c;
    };
    const size_t cases[][2] = {{0, 70000}, {1, 65537}, {3, 4095}, {7, 64}, {13, 15}, {5, 1}};
    for (const auto& c : cases) {
        const uint8_t* p = data.data() + c[0];
        EXPECT_EQ(CRC32Of(p, c[1]), bitwise(p, c[1])) << c[0] << "+" << c[1];
        uint32_t crc = CRC32Update(CRC32Begin(), p, c[1] / 3);
        crc = CRC32Update(crc, p + c[1] / 3, c[1] - c[1] / 3);
        EXPECT_EQ(CRC32Finish(crc), bitwise(p, c[1]));
    }
}

TEST(CRC32, CheckValueAndPiecewiseUpdate)
{
    const char* text = "123456789";
    EXPECT_EQ(CRC32Of(text, 9), 0xCBF43926u);
    EXPECT_EQ(CRC32Of("", 0), 0u);
    EXPECT_EQ(CRC32Of("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);

    // Any split of the input gives the same CRC; an empty update changes nothing.
    for (size_t split = 0; split <= 9; ++split) {
        uint32_t crc = CRC32Update(CRC32Begin(), text, split);
        crc = CRC32Update(crc, nullptr, 0);
        crc = CRC32Update(crc, text + split, 9 - split);
        EXPECT_EQ(CRC32Finish(crc), 0xCBF43926u) << "split at " << split;
    }
}

TEST(HashStringFNV, KnownValuesAndSignedBytes)
{
    EXPECT_EQ(HashStringFNV(""), 0x5902879Eu);
    EXPECT_EQ(HashStringFNV("abc"), 0x02062503u);

    // A byte >= 0x80 is widened as a signed char: the same computation with the byte
    // taken unsigned must give a different value.
    const char text[] = "\xC3\xA9t\xC3\xA9";
    uint32_t unsignedHash = 2166136261u;
    for (const char* p = text; *p; ++p)
        unsignedHash = (unsignedHash ^ static_cast<uint8_t>(*p)) * 16777619u;
    unsignedHash += unsignedHash << 13;
    unsignedHash ^= unsignedHash >> 7;
    unsignedHash += unsignedHash << 3;
    unsignedHash ^= unsignedHash >> 17;
    unsignedHash += unsignedHash << 5;
    EXPECT_NE(HashStringFNV(text), unsignedHash);
    EXPECT_EQ(HashStringFNV(text), HashStringFNV(std::string(text).c_str()));
}

TEST(MurmurHash, SMHasherVerificationValues)
{
    EXPECT_EQ(SMHasherVerification(4,
                                   [](const void* key, size_t len, uint32_t seed, uint8_t* out) {
                                       const uint32_t h = MurmurHash2A(key, len, seed);
                                       std::memcpy(out, &h, 4);
                                   }),
              0x7FBD4396u);
    EXPECT_EQ(SMHasherVerification(8,
                                   [](const void* key, size_t len, uint32_t seed, uint8_t* out) {
                                       const uint64_t h = MurmurHash64A(key, static_cast<int32_t>(len), seed);
                                       std::memcpy(out, &h, 8);
                                   }),
              0x1F0D3804u);
}

TEST(MurmurHash, TailBytesAndLengthAreMixed)
{
    // 12 bytes: one 8-byte block plus a 4-byte tail. Every tail byte must matter, and
    // trailing zero bytes must still change the hash through the length.
    uint8_t data[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0};
    const uint64_t h12 = MurmurHash64A(data, 12, 0);
    for (int i = 8; i < 12; ++i) {
        data[i] ^= 0x40;
        EXPECT_NE(MurmurHash64A(data, 12, 0), h12) << "tail byte " << i;
        data[i] ^= 0x40;
    }
    EXPECT_NE(MurmurHash64A(data, 13, 0), h12);
    EXPECT_NE(MurmurHash2A(data, 13, 0), MurmurHash2A(data, 12, 0));
    EXPECT_EQ(MurmurHash64A(data, -5, 7), MurmurHash64A(data, 0, 7));
}

TEST(XXHash64, PublishedValuesOnAlignedAndUnalignedInput)
{
    // The xxHash sanity buffer: bytes from a multiplicative generator.
    std::vector<uint8_t> buffer(256 + 1);
    uint64_t gen = 2654435761u;
    for (size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<uint8_t>(gen >> 56);
        gen *= 11400714785074694797ull;
    }
    const uint64_t prime = 2654435761u;
    struct Case
    {
        size_t length;
        uint64_t seed;
        uint64_t expected;
    };
    const Case cases[] = {
        {0, 0, 0xEF46DB3751D8E999ull},       {1, 0, 0xE934A84ADB052768ull},      {1, prime, 0x5014607643A9B4C3ull},
        {14, 0, 0x8282DCC4994E35C8ull},      {14, prime, 0xC3BD6BF63DEB6DF0ull}, {222, 0, 0xB641AE8CB691C174ull},
        {222, prime, 0x20CB8AB7AE10C14Aull},
    };
    std::vector<uint8_t> shifted(buffer.size() + 1);
    std::memcpy(shifted.data() + 1, buffer.data(), buffer.size());
    for (const Case& c : cases) {
        EXPECT_EQ(XXHash64(buffer.data(), c.length, c.seed), c.expected) << c.length << "/" << c.seed;
        EXPECT_EQ(XXHash64(shifted.data() + 1, c.length, c.seed), c.expected) << "unaligned " << c.length;
    }
    EXPECT_EQ(XXHash64("abc", 3, 0), 0x44BC2CF5AD770999ull);
}

TEST(SpookyHash128, PublishedShortValues)
{
    // The reference test: Hash32 (seed 0 in both halves, low 32 bits of hash1) of the
    // first i bytes of buf[k] = k + 128.
    uint8_t buf[512];
    for (int k = 0; k < 512; ++k)
        buf[k] = static_cast<uint8_t>(k + 128);
    const uint32_t expected[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                 0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9};
    for (size_t i = 0; i < std::size(expected); ++i) {
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(buf, i, h1, h2);
        EXPECT_EQ(static_cast<uint32_t>(h1), expected[i]) << "length " << i;
    }
}

TEST(SpookyHash128, SMHasherVerificationValues)
{
    // Keys of 0 to 255 bytes run both the short path (under 192 bytes) and the block
    // path; the final 4096-byte hash runs the block path with a zero-length last block.
    const auto spooky = [](const void* key, size_t len, uint32_t seed, uint8_t* out) {
        uint64_t h1 = seed, h2 = seed;
        SpookyHash128(key, len, h1, h2);
        std::memcpy(out, &h1, 8);
        std::memcpy(out + 8, &h2, 8);
    };
    EXPECT_EQ(SMHasherVerification(16, spooky), 0x893CFCBEu);
    EXPECT_EQ(SMHasherVerification(8,
                                   [&](const void* key, size_t len, uint32_t seed, uint8_t* out) {
                                       uint8_t full[16];
                                       spooky(key, len, seed, full);
                                       std::memcpy(out, full, 8);
                                   }),
              0x972C4BDCu);
}
