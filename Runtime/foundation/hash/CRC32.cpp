#include "Runtime/foundation/hash/CRC32.h"

#include <zlib.h>

namespace {
// Long buffers are summed in pieces, each piece's successor fetched into the cache while
// it is summed: the CRC loop reads too slowly for the processor's own prefetching to keep
// a buffer larger than the caches streaming (about twice as fast from 16 MB up).
constexpr size_t kPiece = 16 * 1024;
constexpr size_t kCacheLine = 64;
} // namespace

// zlib's CRC-32 (the same reflected polynomial, with its folding and slicing paths)
// takes and returns the finished value: the running register is its complement.
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    if (length == 0)
        return crc;
    const Bytef* data = static_cast<const Bytef*>(bytes);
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
