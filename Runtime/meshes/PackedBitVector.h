// Bit streams of fixed-width unsigned values (least significant bit first, no padding
// between values), and the float form that maps them linearly onto [m_Start, m_Start +
// m_Range]. The stored form of compressed meshes.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/meshes/AlignedBytesTransfer.h"

// Reads bitSize (0..32) bits at stream bit position bit of a stream of size bytes; the
// caller keeps the value inside the stream.
inline uint32_t ReadPackedBits(const uint8_t* data, size_t size, uint64_t bit, uint32_t bitSize)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word read assumes little-endian order");
    const size_t byte = static_cast<size_t>(bit >> 3);
    uint64_t word = 0;
    if (byte + 8 <= size) {
        std::memcpy(&word, data + byte, 8);
    } else {
        for (size_t i = 0; byte + i < size; ++i)
            word |= static_cast<uint64_t>(data[byte + i]) << (8 * i);
    }
    const uint64_t mask = bitSize >= 32 ? 0xFFFFFFFFull : (1ull << bitSize) - 1;
    return static_cast<uint32_t>((word >> (bit & 7)) & mask);
}

// Bytes a stream of count values of bitSize bits needs.
inline uint64_t PackedByteCount(uint64_t count, uint32_t bitSize)
{
    return (count * bitSize + 7) / 8;
}

// The integer form.
struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemLabelVertexData};
    uint8_t m_BitSize = 0;

    void PackInts(const uint32_t* values, uint32_t count);
    void PackInts(const uint16_t* values, uint32_t count);
    // All m_NumItems values; the caller has checked IsWithinLimits.
    void UnpackInts(uint32_t* out) const;
    void UnpackInts(uint16_t* out) const;
    // m_BitSize at most 32 and m_Data long enough for m_NumItems values.
    bool IsWithinLimits() const { return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize); }
    bool IsEmpty() const { return m_NumItems == 0; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        TransferAlignedBytes(transfer, m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize", 0x4000);
    }
};

// The float form.
struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data{kMemLabelVertexData};
    uint8_t m_BitSize = 0;

    // chunkCount chunks chunkStride bytes apart, each itemCountInChunk floats; with
    // adjustBitSize the bits the value range needs are added.
    void PackFloats(const float* values, uint32_t itemCountInChunk, uint32_t chunkStride, uint32_t chunkCount,
                    int bitSize, bool adjustBitSize);
    // chunkCount chunks (-1: m_NumItems / itemCountInChunk) from item startItem on; the
    // caller keeps the items inside m_NumItems and has checked IsWithinLimits.
    void UnpackFloats(float* out, uint32_t itemCountInChunk, uint32_t chunkStride, uint32_t startItem,
                      int64_t chunkCount) const;
    bool IsWithinLimits() const { return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize); }
    bool IsEmpty() const { return m_NumItems == 0; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        TransferAlignedBytes(transfer, m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize", 0x4000);
    }
};
