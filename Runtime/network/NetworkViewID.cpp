#include "Runtime/network/NetworkViewID.h"

#include <cstdio>

#include "Platform/raknet/BitStream.h"

namespace {

// An n-bit field from the value's little-endian bytes, right-aligned, no byte swap.
void WriteField(RakNet::BitStream& stream, uint32_t value, uint32_t bits)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    stream.WriteBits(bytes, bits, true);
}

uint32_t ReadField(RakNet::BitStream& stream, uint32_t bits)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    stream.ReadBits(bytes, bits, true);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (type == 1)
        snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        snprintf(text, sizeof(text), "AllocatedID: %u", id);
    return text;
}

void NetworkViewID::Write(RakNet::BitStream& stream) const
{
    if (type == 0) {
        if (id <= 16383) {
            stream.Write0();
            stream.Write1();
            WriteField(stream, id, 14);
        } else if (id <= 536870911) {
            stream.Write1();
            stream.Write0();
            stream.Write1();
            WriteField(stream, id, 29);
        }
        return;
    }
    if (id <= 1023 && levelPrefix <= 15) {
        stream.Write0();
        stream.Write0();
        WriteField(stream, levelPrefix, 4);
        WriteField(stream, id, 10);
    } else if (id <= 16383 && levelPrefix <= 32767) {
        stream.Write1();
        stream.Write0();
        stream.Write0();
        WriteField(stream, levelPrefix, 15);
        WriteField(stream, id, 14);
    }
}

bool NetworkViewID::Read(RakNet::BitStream& stream)
{
    *this = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    const uint32_t start = stream.GetReadOffset();
    bool bit = false;
    stream.ReadBit(bit);
    uint32_t formBits = 16;
    if (bit) {
        stream.ReadBit(bit);
        formBits = bit ? 64 : 32;
        if (stream.GetNumberOfUnreadBits() < formBits - 2) {
            stream.SetReadOffset(start);
            return false;
        }
    }
    bool allocated = false;
    stream.ReadBit(allocated);
    type = allocated ? 0 : 1;
    if (formBits == 64)
        return true;
    if (allocated) {
        id = ReadField(stream, formBits == 16 ? 14 : 29);
    } else {
        levelPrefix = ReadField(stream, formBits == 16 ? 4 : 15);
        id = ReadField(stream, formBits == 16 ? 10 : 14);
    }
    return true;
}
