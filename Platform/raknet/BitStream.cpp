#include "Platform/raknet/BitStream.h"

namespace RakNet {

BitStream::BitStream(const uint8_t* data, size_t lengthInBytes)
{
    if (data != nullptr && lengthInBytes > 0) {
        m_Data.assign(data, data + lengthInBytes);
        m_BitsUsed = static_cast<uint32_t>(lengthInBytes * 8);
    }
}

void BitStream::Reset()
{
    m_Data.clear();
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

void BitStream::ReverseBytes(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count / 2; ++i) {
        uint8_t t = bytes[i];
        bytes[i] = bytes[count - 1 - i];
        bytes[count - 1 - i] = t;
    }
}

void BitStream::Reserve(uint32_t extraBits)
{
    const size_t bytes = (static_cast<size_t>(m_BitsUsed) + extraBits + 7) / 8;
    if (bytes > m_Data.size())
        m_Data.resize(bytes < m_Data.size() * 2 ? m_Data.size() * 2 : bytes, 0);
}

void BitStream::WriteBit(bool bit)
{
    Reserve(1);
    uint8_t& byte = m_Data[m_BitsUsed >> 3];
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (m_BitsUsed & 7));
    if (bit)
        byte |= mask;
    else
        byte &= static_cast<uint8_t>(~mask);
    ++m_BitsUsed;
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadOffset >= m_BitsUsed)
        return false;
    bit = (m_Data[m_ReadOffset >> 3] & (0x80u >> (m_ReadOffset & 7))) != 0;
    ++m_ReadOffset;
    return true;
}

void BitStream::WriteBits(const uint8_t* data, uint32_t numberOfBits, bool rightAlignedBits)
{
    if (numberOfBits == 0)
        return;
    Reserve(numberOfBits);
    const uint32_t wholeBytes = numberOfBits / 8;
    const uint32_t rest = numberOfBits % 8;
    if ((m_BitsUsed & 7) == 0) {
        std::memcpy(&m_Data[m_BitsUsed >> 3], data, wholeBytes);
        m_BitsUsed += wholeBytes * 8;
    } else {
        for (uint32_t i = 0; i < wholeBytes; ++i) {
            for (int b = 7; b >= 0; --b)
                WriteBit(((data[i] >> b) & 1) != 0);
        }
    }
    if (rest != 0) {
        const uint8_t last = data[wholeBytes];
        for (uint32_t i = 0; i < rest; ++i) {
            // The bits of the partial byte, most significant of them first.
            const int shift = rightAlignedBits ? static_cast<int>(rest - 1 - i) : static_cast<int>(7 - i);
            WriteBit(((last >> shift) & 1) != 0);
        }
    }
}

bool BitStream::ReadBits(uint8_t* out, uint32_t numberOfBits, bool alignBitsToRight)
{
    if (numberOfBits == 0)
        return true;
    if (numberOfBits > GetNumberOfUnreadBits())
        return false;
    const uint32_t wholeBytes = numberOfBits / 8;
    const uint32_t rest = numberOfBits % 8;
    if ((m_ReadOffset & 7) == 0) {
        std::memcpy(out, &m_Data[m_ReadOffset >> 3], wholeBytes);
        m_ReadOffset += wholeBytes * 8;
    } else {
        for (uint32_t i = 0; i < wholeBytes; ++i) {
            uint8_t value = 0;
            for (int b = 0; b < 8; ++b) {
                bool bit = false;
                ReadBit(bit);
                value = static_cast<uint8_t>((value << 1) | (bit ? 1 : 0));
            }
            out[i] = value;
        }
    }
    if (rest != 0) {
        uint8_t value = 0;
        for (uint32_t i = 0; i < rest; ++i) {
            bool bit = false;
            ReadBit(bit);
            value = static_cast<uint8_t>((value << 1) | (bit ? 1 : 0));
        }
        if (!alignBitsToRight)
            value = static_cast<uint8_t>(value << (8 - rest));
        out[wholeBytes] = value;
    }
    return true;
}

void BitStream::Write(const BitStream& other)
{
    for (uint32_t bit = other.m_ReadOffset; bit < other.m_BitsUsed; ++bit)
        WriteBit((other.m_Data[bit >> 3] & (0x80u >> (bit & 7))) != 0);
}

void BitStream::Write(const BitStream& other, uint32_t numberOfBits)
{
    if (numberOfBits > other.m_BitsUsed)
        numberOfBits = other.m_BitsUsed;
    WriteBits(other.m_Data.data(), numberOfBits, false);
}

void BitStream::AlignWriteToByteBoundary()
{
    while ((m_BitsUsed & 7) != 0)
        WriteBit(false);
}

void BitStream::AlignReadToByteBoundary()
{
    const uint32_t aligned = (m_ReadOffset + 7) & ~7u;
    m_ReadOffset = aligned < m_BitsUsed ? aligned : m_BitsUsed;
}

bool BitStream::IgnoreBits(uint32_t count)
{
    if (count > GetNumberOfUnreadBits())
        return false;
    m_ReadOffset += count;
    return true;
}

} // namespace RakNet
