#include "Runtime/foundation/hash/CRC32.h"

#include <zlib.h>

// zlib's CRC-32 (the same reflected polynomial, with its folding and slicing paths)
// takes and returns the finished value: the running register is its complement.
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    if (length == 0)
        return crc;
    return ~static_cast<uint32_t>(crc32_z(~crc & 0xFFFFFFFFul, static_cast<const Bytef*>(bytes), length));
}
