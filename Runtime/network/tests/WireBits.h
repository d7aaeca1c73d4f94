// A bit stream's used bits as text, most significant bit of each byte first, for comparing
// wire forms in tests.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/raknet/BitStream.h"

inline std::string WireBits(const RakNet::BitStream& stream)
{
    std::string bits;
    for (uint32_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        bits += (stream.GetData()[i >> 3] & (0x80 >> (i & 7))) ? '1' : '0';
    return bits;
}
