#include "Runtime/foundation/hash/Hash.h"

#include <xxhash.h>

#include "Runtime/foundation/hash/UnalignedLoad.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
constexpr uint32_t kMurmur2M = 0x5BD1E995u;

inline void Murmur2Mix(uint32_t& h, uint32_t k)
{
    k *= kMurmur2M;
    k ^= k >> 24;
    k *= kMurmur2M;
    h *= kMurmur2M;
    h ^= k;
}
} // namespace

uint32_t HashStringFNV(const char* text)
{
    uint32_t h = 2166136261u;
    if (text != nullptr) {
        for (const char* p = text; *p != '\0'; ++p) {
            // Sign-extend on purpose: signed char semantics are part of the hash.
            const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
            h = (h ^ b) * 16777619u;
        }
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}

uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    const uint32_t l = static_cast<uint32_t>(length);
    uint32_t h = seed;
    size_t remaining = length;
    while (remaining >= 4) {
        Murmur2Mix(h, LoadUnaligned32(data));
        data += 4;
        remaining -= 4;
    }
    uint32_t t = 0;
    switch (remaining) {
    case 3:
        t ^= static_cast<uint32_t>(data[2]) << 16;
        [[fallthrough]];
    case 2:
        t ^= static_cast<uint32_t>(data[1]) << 8;
        [[fallthrough]];
    case 1:
        t ^= data[0];
        break;
    default:
        break;
    }
    Murmur2Mix(h, t);
    Murmur2Mix(h, l);
    h ^= h >> 13;
    h *= kMurmur2M;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* bytes, int32_t length, uint64_t seed)
{
    if (length < 0) {
        ErrorFormat("MurmurHash64A: negative length %d, hashing no bytes", length);
        length = 0;
    }
    constexpr uint64_t m = 0xC6A4A7935BD1E995ull;
    constexpr int r = 47;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);

    const int32_t blocks = length / 8;
    for (int32_t i = 0; i < blocks; ++i) {
        uint64_t k = LoadUnaligned64(data + 8 * i);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    const uint8_t* tail = data + 8 * blocks;
    switch (length & 7) {
    case 7:
        h ^= static_cast<uint64_t>(tail[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= static_cast<uint64_t>(tail[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= static_cast<uint64_t>(tail[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= static_cast<uint64_t>(tail[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= static_cast<uint64_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= static_cast<uint64_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= static_cast<uint64_t>(tail[0]);
        h *= m;
        break;
    default:
        break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

uint64_t XXHash64(const void* bytes, size_t length, uint64_t seed)
{
    return XXH64(bytes, length, seed);
}
