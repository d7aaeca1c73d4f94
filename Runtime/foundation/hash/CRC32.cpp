#include "Runtime/foundation/hash/CRC32.h"

#include <cstring>

#include <zlib.h>

#include "Runtime/foundation/hash/CRC32Folding.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORLA_CRC32_FOLDING 1
#else
#define VORLA_CRC32_FOLDING 0
#endif

namespace CRC32Detail {
namespace {
// Long buffers are summed in pieces, each piece's successor fetched into the cache while
// it is summed: zlib's loop reads too slowly for the processor's own prefetching to keep
// a buffer larger than the caches streaming (about twice as fast from 16 MB up).
constexpr size_t kPiece = 16 * 1024;
constexpr size_t kCacheLine = 64;
} // namespace

// zlib's CRC-32 (the same reflected polynomial) takes and returns the finished value: the
// running register is its complement.
uint32_t UpdateZlib(uint32_t crc, const uint8_t* data, size_t length)
{
    if (length == 0)
        return crc;
    uLong value = ~crc & 0xFFFFFFFFul;
    while (length > kPiece) {
        const size_t ahead = length - kPiece < kPiece ? length - kPiece : kPiece;
        for (size_t offset = 0; offset < ahead; offset += kCacheLine)
            __builtin_prefetch(data + kPiece + offset);
        value = crc32_z(value, data, kPiece);
        data += kPiece;
        length -= kPiece;
    }
    return ~static_cast<uint32_t>(crc32_z(value, data, length));
}

#if VORLA_CRC32_FOLDING
namespace {
#define VORLA_CRC32_TARGET __attribute__((target("sse4.1,pclmul")))

// Folding: the message is read in 128-bit blocks, and a block X followed by D more bits of
// message contributes X * x^D. Loaded little-endian, a block's low 64 bits are its upper
// half H (reflected) and its high 64 bits its lower half L, so X * x^D = H * x^(64+D) +
// L * x^D, and each half is replaced by its product with a 32-bit remainder: a value of
// at most 128 bits with the same remainder, added into the block D bits further on.
// A carry-less product of two reflected 64-bit values is the reflected 128-bit product
// times x, and a 32-bit reflected constant k in a 64-bit lane stands for k * x^32; hence
// the remainders x^(D+31) and x^(D-33) below instead of x^(D+64) and x^D.
struct alignas(16) ConstantPair
{
    uint64_t low, high;
};

constexpr ConstantPair FoldBy(unsigned distance)
{
    return {XPowModP(distance + 31), XPowModP(distance - 33)};
}

// Four independent running blocks hide the multiplier's latency.
constexpr unsigned kLanes = 4;
constexpr size_t kBlock = 16;
// The loop asks for the cache line 8 KB ahead of the one it reads: from buffers larger
// than the caches this more than doubles the speed (16 MB: 9-14 to 27 GB/s), as the
// processor's own prefetching does not run far enough ahead of a loop this fast.
constexpr size_t kPrefetchAhead = 8192;
constexpr ConstantPair kFoldLanes = FoldBy(128 * kLanes);
constexpr ConstantPair kFold1 = FoldBy(128);
constexpr ConstantPair kFold2 = FoldBy(256);
constexpr ConstantPair kFold3 = FoldBy(384);
static_assert(kLanes == 4, "the lanes are joined with kFold1..kFold3");

// The final reduction of a block X to X * x^32 mod P: X * x^32 = H * x^96 + L * x^32 is
// first brought to 96 bits with x^95 mod P (the product's extra x^33 gives x^96), then its
// top 32 bits T to 64 bits with x^63 mod P (T * x^64), and Barrett reduction with
// floor(x^64 / P) yields the 32-bit remainder.
constexpr ConstantPair kReduce = {XPowModP(95), XPowModP(63)};
constexpr ConstantPair kBarrett = {BarrettQuotient(), kReflectedPolynomial33};

// pshufb controls: 16 bytes taken at offset r shift a block up by 16 - r bytes (its first
// r bytes land at the end), 16 bytes at 16 + r shift it down by r bytes; the bytes shifted
// in are zero (control bytes with the top bit set).
alignas(16) constexpr uint8_t kShifts[48] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                             0x80, 0x80, 0x80, 0x80, 0,    1,    2,    3,    4,    5,    6,    7,
                                             8,    9,    10,   11,   12,   13,   14,   15,   0x80, 0x80, 0x80, 0x80,
                                             0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

VORLA_CRC32_TARGET inline __m128i Load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

VORLA_CRC32_TARGET inline __m128i Constants(const ConstantPair& pair)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(&pair));
}

// x moved on by the distance of k, added to next.
VORLA_CRC32_TARGET inline __m128i FoldInto(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), next), _mm_clmulepi64_si128(x, k, 0x11));
}

VORLA_CRC32_TARGET inline uint32_t Reduce(__m128i x)
{
    const __m128i reduce = Constants(kReduce);
    const __m128i barrett = Constants(kBarrett);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    // 96 bits (in the low 96): H * (x^95 mod P) plus L.
    const __m128i y = _mm_xor_si128(_mm_clmulepi64_si128(x, reduce, 0x00), _mm_srli_si128(x, 8));
    // 64 bits (in bits 32-95): the lowest 32 bits times x^63 mod P, plus the rest.
    __m128i z = _mm_xor_si128(_mm_clmulepi64_si128(_mm_slli_epi64(y, 32), reduce, 0x10),
                              _mm_blend_epi16(y, _mm_setzero_si128(), 0x03));
    z = _mm_srli_si128(z, 4);
    // Barrett: the quotient from the upper 32 bits (the low ones here), then the remainder
    // as the lower 32 bits minus the lower 32 bits of quotient times P.
    const __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(z, low32), barrett, 0x00);
    const __m128i product = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), barrett, 0x10);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(z, product), 1));
}

// The blocks after x up to end, then the reduction; at least one block lies before p.
VORLA_CRC32_TARGET inline uint32_t FinishBlocks(__m128i x, const uint8_t* p, const uint8_t* end)
{
    const __m128i k1 = Constants(kFold1);
    for (; static_cast<size_t>(end - p) >= kBlock; p += kBlock)
        x = FoldInto(x, k1, Load(p));
    if (const size_t rest = static_cast<size_t>(end - p)) {
        // The last 1-15 bytes: x and the rest are rewritten as the first `rest` bytes of x
        // (after zeros) followed by one full block, x's other bytes then the rest, which
        // is read as the buffer's last 16 bytes.
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShifts + rest));
        const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShifts + kBlock + rest));
        const __m128i last = _mm_blendv_epi8(_mm_shuffle_epi8(x, down), Load(end - kBlock), down);
        x = FoldInto(_mm_shuffle_epi8(x, up), k1, last);
    }
    return Reduce(x);
}

// At least one block. The register is added into the message's first 32 bits, which
// makes it contribute crc * x^(bits), and the rest is computed from a zero register.
VORLA_CRC32_TARGET uint32_t FoldBlocks(uint32_t crc, const uint8_t* p, size_t length)
{
    const uint8_t* const end = p + length;
    __m128i x = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    p += kBlock;
    if (static_cast<size_t>(end - p) >= kBlock * (kLanes - 1)) {
        __m128i x1 = Load(p), x2 = Load(p + kBlock), x3 = Load(p + 2 * kBlock);
        p += 3 * kBlock;
        const __m128i k = Constants(kFoldLanes);
        while (static_cast<size_t>(end - p) >= kBlock * kLanes) {
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + kPrefetchAhead));
            x = FoldInto(x, k, Load(p));
            x1 = FoldInto(x1, k, Load(p + kBlock));
            x2 = FoldInto(x2, k, Load(p + 2 * kBlock));
            x3 = FoldInto(x3, k, Load(p + 3 * kBlock));
            p += kBlock * kLanes;
        }
        x = _mm_xor_si128(FoldInto(x, Constants(kFold3), x3),
                          FoldInto(x1, Constants(kFold2), FoldInto(x2, Constants(kFold1), _mm_setzero_si128())));
    }
    return FinishBlocks(x, p, end);
}

// 4 to 15 bytes: after zeros they make one block of the same value, with the register
// added into their first 32 bits. The block is put together from two overlapping loads
// (the first and the last 8, or 4, bytes), which agree where they overlap; the first and
// the register are shifted to where the bytes start.
VORLA_CRC32_TARGET uint32_t FoldShort(uint32_t crc, const uint8_t* p, size_t length)
{
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShifts + length));
    __m128i first, last;
    if (length >= 8) {
        first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        last = _mm_slli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + length - 8)), 8);
    } else {
        uint32_t head, tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + length - 4, 4);
        first = _mm_cvtsi32_si128(static_cast<int>(head));
        last = _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(tail)), 12);
    }
    const __m128i block = _mm_or_si128(_mm_shuffle_epi8(first, up), last);
    return Reduce(_mm_xor_si128(block, _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(crc)), up)));
}

// The wide path (AVX-512 with VPCLMULQDQ): four 512-bit lanes, each four blocks, fold
// 256 bytes a round; what is left after the last whole 64 bytes goes to FinishBlocks.
#define VORLA_CRC32_WIDE_TARGET __attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1")))

constexpr size_t kWideRound = 256;
// A 512-bit constant: one pair for each of the four blocks of a lane.
struct alignas(64) WidePairs
{
    ConstantPair pairs[4];
};

constexpr WidePairs Repeat(ConstantPair pair)
{
    return {{pair, pair, pair, pair}};
}

constexpr WidePairs kWideFoldRound = Repeat(FoldBy(8 * kWideRound));
constexpr WidePairs kWideFold3 = Repeat(FoldBy(8 * 192));
constexpr WidePairs kWideFold2 = Repeat(FoldBy(8 * 128));
constexpr WidePairs kWideFold1 = Repeat(FoldBy(8 * 64));
// The blocks of a lane brought onto its last: by 48, 32 and 16 bytes (the last block is
// added as it is).
constexpr WidePairs kWideJoin = {{FoldBy(384), FoldBy(256), FoldBy(128), {0, 0}}};

VORLA_CRC32_WIDE_TARGET inline __m512i Load512(const uint8_t* p)
{
    return _mm512_loadu_si512(p);
}

VORLA_CRC32_WIDE_TARGET inline __m512i Constants512(const WidePairs& pairs)
{
    return _mm512_load_si512(&pairs);
}

VORLA_CRC32_WIDE_TARGET inline __m512i FoldInto512(__m512i x, __m512i k, __m512i next)
{
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), next,
                                     0x96);
}

// At least 2 * kWideRound bytes.
VORLA_CRC32_WIDE_TARGET uint32_t FoldBlocksWide(uint32_t crc, const uint8_t* p, size_t length)
{
    const uint8_t* const end = p + length;
    __m512i x0 = _mm512_xor_si512(Load512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
    __m512i x1 = Load512(p + 64), x2 = Load512(p + 128), x3 = Load512(p + 192);
    p += kWideRound;
    const __m512i k = Constants512(kWideFoldRound);
    while (static_cast<size_t>(end - p) >= kWideRound) {
        const uintptr_t ahead = reinterpret_cast<uintptr_t>(p) + kPrefetchAhead;
        for (size_t line = 0; line < kWideRound; line += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(ahead + line));
        x0 = FoldInto512(x0, k, Load512(p));
        x1 = FoldInto512(x1, k, Load512(p + 64));
        x2 = FoldInto512(x2, k, Load512(p + 128));
        x3 = FoldInto512(x3, k, Load512(p + 192));
        p += kWideRound;
    }
    __m512i x = _mm512_ternarylogic_epi64(FoldInto512(x0, Constants512(kWideFold3), x3),
                                          FoldInto512(x1, Constants512(kWideFold2), _mm512_setzero_si512()),
                                          FoldInto512(x2, Constants512(kWideFold1), _mm512_setzero_si512()), 0x96);
    const __m512i k1 = Constants512(kWideFold1);
    for (; static_cast<size_t>(end - p) >= 64; p += 64)
        x = FoldInto512(x, k1, Load512(p));
    // The four blocks summed through memory: the lane extractions of the compiler's
    // headers trip its uninitialised-value warning.
    const __m512i joined = FoldInto512(x, Constants512(kWideJoin), _mm512_setzero_si512());
    alignas(64) uint8_t blocks[64];
    _mm512_store_si512(blocks, _mm512_mask_xor_epi64(joined, 0xC0, joined, x));
    const __m128i block = _mm_xor_si128(_mm_xor_si128(Load(blocks), Load(blocks + 16)),
                                        _mm_xor_si128(Load(blocks + 32), Load(blocks + 48)));
    return FinishBlocks(block, p, end);
}

// The processor's best path, found once.
enum class Path : uint8_t
{
    kZlib,
    kFolding,
    kWideFolding
};

inline Path SelectedPath()
{
    static const Path path = [] {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1"))
            return Path::kZlib;
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq"))
            return Path::kWideFolding;
        return Path::kFolding;
    }();
    return path;
}

inline uint32_t Fold(uint32_t crc, const uint8_t* bytes, size_t length)
{
    if (length >= kBlock)
        return FoldBlocks(crc, bytes, length);
    return length >= 4 ? FoldShort(crc, bytes, length) : UpdateZlib(crc, bytes, length);
}

inline uint32_t Update(uint32_t crc, const uint8_t* bytes, size_t length)
{
    const Path path = SelectedPath();
    if (path == Path::kWideFolding && length >= kWideMinimum)
        return FoldBlocksWide(crc, bytes, length);
    return path == Path::kZlib ? UpdateZlib(crc, bytes, length) : Fold(crc, bytes, length);
}
} // namespace

bool FoldingSupported()
{
    return SelectedPath() != Path::kZlib;
}

uint32_t UpdateFolding(uint32_t crc, const uint8_t* bytes, size_t length)
{
    return Fold(crc, bytes, length);
}

bool WideFoldingSupported()
{
    return SelectedPath() == Path::kWideFolding;
}

uint32_t UpdateWideFolding(uint32_t crc, const uint8_t* bytes, size_t length)
{
    return length < kWideMinimum ? Fold(crc, bytes, length) : FoldBlocksWide(crc, bytes, length);
}
#else
namespace {
inline uint32_t Update(uint32_t crc, const uint8_t* bytes, size_t length)
{
    return UpdateZlib(crc, bytes, length);
}
} // namespace

bool WideFoldingSupported()
{
    return false;
}

uint32_t UpdateWideFolding(uint32_t crc, const uint8_t* bytes, size_t length)
{
    return UpdateZlib(crc, bytes, length);
}

bool FoldingSupported()
{
    return false;
}

uint32_t UpdateFolding(uint32_t crc, const uint8_t* bytes, size_t length)
{
    return UpdateZlib(crc, bytes, length);
}
#endif
} // namespace CRC32Detail

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    return CRC32Detail::Update(crc, static_cast<const uint8_t*>(bytes), length);
}
