// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), computed incrementally:
// CRC32Finish(CRC32Update(CRC32Begin(), bytes, length)) is the CRC of a whole buffer,
// and updating piece by piece gives the same result.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}

// Feeds length bytes into a running CRC; a length of 0 returns crc unchanged.
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);

inline uint32_t CRC32Finish(uint32_t crc)
{
    return ~crc;
}
