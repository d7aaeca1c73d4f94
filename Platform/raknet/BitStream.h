// The peer kit's bit stream: bits are packed from the most significant bit of each byte
// down, values follow each other without alignment. Integers and floats are written in
// network order (most significant byte first); WriteBits writes raw bytes in the order
// given, the last partial byte's bits taken from its low end (right-aligned).
//
// Reads never run past the written bits: a read that lacks bits fails, leaves the output
// untouched and does not move the read position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace RakNet {

class BitStream
{
public:
    BitStream() = default;
    // A stream holding a copy of lengthInBytes bytes, read from their start.
    BitStream(const uint8_t* data, size_t lengthInBytes);

    // Empties the stream.
    void Reset();
    void ResetReadPointer() { m_ReadOffset = 0; }
    void ResetWritePointer() { m_BitsUsed = 0; }

    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    void WriteBit(bool bit);
    bool ReadBit(bool& bit);

    // numberOfBits bits of data: whole bytes first, then the remaining bits of the next
    // byte (its low bits when rightAlignedBits, its high bits otherwise).
    void WriteBits(const uint8_t* data, uint32_t numberOfBits, bool rightAlignedBits = true);
    bool ReadBits(uint8_t* out, uint32_t numberOfBits, bool alignBitsToRight = true);

    // Bytes as they are, 8 bits each, at the current bit position.
    void Write(const char* bytes, uint32_t count) { WriteBits(reinterpret_cast<const uint8_t*>(bytes), count * 8); }
    bool Read(char* bytes, uint32_t count) { return ReadBits(reinterpret_cast<uint8_t*>(bytes), count * 8); }
    // The unread bits of another stream.
    void Write(const BitStream& other);
    // bits of another stream's data from its start.
    void Write(const BitStream& other, uint32_t numberOfBits);

    // bool: one bit. Integers and floats: their bytes in network order.
    template <class T> void Write(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            WriteBit(value);
        } else {
            static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "only scalars have a wire form");
            uint8_t bytes[sizeof(T)];
            std::memcpy(bytes, &value, sizeof(T));
            ReverseBytes(bytes, sizeof(T));
            WriteBits(bytes, sizeof(T) * 8);
        }
    }
    template <class T> bool Read(T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return ReadBit(value);
        } else {
            static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "only scalars have a wire form");
            uint8_t bytes[sizeof(T)];
            if (!ReadBits(bytes, sizeof(T) * 8))
                return false;
            ReverseBytes(bytes, sizeof(T));
            std::memcpy(&value, bytes, sizeof(T));
            return true;
        }
    }

    // Moves the positions to the next byte boundary (nothing when already there).
    void AlignWriteToByteBoundary();
    void AlignReadToByteBoundary();
    // Skips bits or bytes of the read side; false (position kept) when they are not there.
    bool IgnoreBits(uint32_t count);
    bool IgnoreBytes(uint32_t count) { return IgnoreBits(count * 8); }

    uint32_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    uint32_t GetWriteOffset() const { return m_BitsUsed; }
    uint32_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }
    // Clamped to the bits written.
    void SetReadOffset(uint32_t offset) { m_ReadOffset = offset < m_BitsUsed ? offset : m_BitsUsed; }
    uint32_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
    const uint8_t* GetData() const { return m_Data.data(); }
    uint8_t* GetData() { return m_Data.data(); }

private:
    static void ReverseBytes(uint8_t* bytes, size_t count);
    void Reserve(uint32_t extraBits);

    std::vector<uint8_t> m_Data;
    uint32_t m_BitsUsed = 0;
    uint32_t m_ReadOffset = 0;
};

} // namespace RakNet
