#include "Runtime/foundation/hash/SpookyHash.h"

#include <cstring>

#include "Runtime/foundation/hash/UnalignedLoad.h"

namespace {
constexpr size_t kNumVars = 12;
constexpr size_t kBlockSize = kNumVars * 8; // 96 bytes
constexpr size_t kBufSize = 2 * kBlockSize; // inputs shorter than this take the short path
constexpr uint64_t kSpookyConst = 0xDEADBEEFDEADBEEFull;

inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

struct LongState
{
    uint64_t h[kNumVars];
};

// Mixes one 96-byte block into the 12 state words.
inline void Mix(const uint8_t* block, LongState& st)
{
    uint64_t* s = st.h;
    uint64_t d[kNumVars];
    for (size_t i = 0; i < kNumVars; ++i)
        d[i] = LoadUnaligned64(block + 8 * i);

    static constexpr int kRot[kNumVars] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
#pragma GCC unroll 12
    for (size_t i = 0; i < kNumVars; ++i) {
        // s[i] += d[i]; s[i+2] ^= s[i+10]; s[i+11] ^= s[i]; s[i] = rot(s[i]); s[i+11] += s[i+1]
        s[i] += d[i];
        s[(i + 2) % kNumVars] ^= s[(i + 10) % kNumVars];
        s[(i + 11) % kNumVars] ^= s[i];
        s[i] = Rot64(s[i], kRot[i]);
        s[(i + 11) % kNumVars] += s[(i + 1) % kNumVars];
    }
}

inline void EndPartial(LongState& st)
{
    uint64_t* h = st.h;
    static constexpr int kRot[kNumVars] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
#pragma GCC unroll 12
    for (size_t i = 0; i < kNumVars; ++i) {
        // h[i+11] += h[i+1]; h[i+2] ^= h[i+11]; h[i+1] = rot(h[i+1])
        h[(i + 11) % kNumVars] += h[(i + 1) % kNumVars];
        h[(i + 2) % kNumVars] ^= h[(i + 11) % kNumVars];
        h[(i + 1) % kNumVars] = Rot64(h[(i + 1) % kNumVars], kRot[i]);
    }
}

inline void End(const uint8_t* block, LongState& st)
{
    for (size_t i = 0; i < kNumVars; ++i)
        st.h[i] += LoadUnaligned64(block + 8 * i);
    EndPartial(st);
    EndPartial(st);
    EndPartial(st);
}

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 52);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 30);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 41);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 54);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 48);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 38);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 37);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 62);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 34);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 5);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 36);
    h1 += h2;
    h3 ^= h1;
}

inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2;
    h2 = Rot64(h2, 15);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 52);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 26);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 51);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 28);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 9);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 47);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 54);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 32);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 25);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 63);
    h1 += h0;
}

void SpookyShort(const uint8_t* p, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    size_t remainder = length % 32;
    uint64_t a = hash1;
    uint64_t b = hash2;
    uint64_t c = kSpookyConst;
    uint64_t d = kSpookyConst;

    if (length > 15) {
        // Whole 32-byte blocks, then one 16-byte block if at least 16 bytes are left.
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32) {
            c += LoadUnaligned64(p);
            d += LoadUnaligned64(p + 8);
            ShortMix(a, b, c, d);
            a += LoadUnaligned64(p + 16);
            b += LoadUnaligned64(p + 24);
        }
        if (remainder >= 16) {
            c += LoadUnaligned64(p);
            d += LoadUnaligned64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The length goes into the top byte of the fourth state word.
    d += static_cast<uint64_t>(length) << 56;
    switch (remainder) {
    case 15:
        d += static_cast<uint64_t>(p[14]) << 48;
        [[fallthrough]];
    case 14:
        d += static_cast<uint64_t>(p[13]) << 40;
        [[fallthrough]];
    case 13:
        d += static_cast<uint64_t>(p[12]) << 32;
        [[fallthrough]];
    case 12:
        d += LoadUnaligned32(p + 8);
        c += LoadUnaligned64(p);
        break;
    case 11:
        d += static_cast<uint64_t>(p[10]) << 16;
        [[fallthrough]];
    case 10:
        d += static_cast<uint64_t>(p[9]) << 8;
        [[fallthrough]];
    case 9:
        d += static_cast<uint64_t>(p[8]);
        [[fallthrough]];
    case 8:
        c += LoadUnaligned64(p);
        break;
    case 7:
        c += static_cast<uint64_t>(p[6]) << 48;
        [[fallthrough]];
    case 6:
        c += static_cast<uint64_t>(p[5]) << 40;
        [[fallthrough]];
    case 5:
        c += static_cast<uint64_t>(p[4]) << 32;
        [[fallthrough]];
    case 4:
        c += LoadUnaligned32(p);
        break;
    case 3:
        c += static_cast<uint64_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        c += static_cast<uint64_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        c += static_cast<uint64_t>(p[0]);
        break;
    case 0:
        c += kSpookyConst;
        d += kSpookyConst;
        break;
    }
    ShortEnd(a, b, c, d);
    hash1 = a;
    hash2 = b;
}
} // namespace

void SpookyHash128(const void* bytes, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (length < kBufSize) {
        SpookyShort(p, length, hash1, hash2);
        return;
    }

    LongState st;
    for (size_t i = 0; i < kNumVars; i += 3) {
        st.h[i] = hash1;
        st.h[i + 1] = hash2;
        st.h[i + 2] = kSpookyConst;
    }

    const size_t wholeBlocks = length / kBlockSize;
    for (size_t i = 0; i < wholeBlocks; ++i)
        Mix(p + i * kBlockSize, st);

    // The last partial block, zero-padded, with its length in the final byte.
    const size_t done = wholeBlocks * kBlockSize;
    const size_t remainder = length - done;
    uint8_t last[kBlockSize] = {};
    std::memcpy(last, p + done, remainder);
    last[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    End(last, st);

    hash1 = st.h[0];
    hash2 = st.h[1];
}
