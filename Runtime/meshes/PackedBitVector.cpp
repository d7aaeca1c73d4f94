#include "Runtime/meshes/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Appends values of bitSize bits to a zeroed stream.
class BitWriter
{
public:
    BitWriter(uint8_t* data, uint32_t bitSize) : m_Data(data), m_BitSize(bitSize) {}
    void Write(uint32_t value)
    {
        uint64_t bits = value;
        uint32_t left = m_BitSize;
        while (left > 0) {
            const uint32_t shift = static_cast<uint32_t>(m_Bit & 7);
            const uint32_t take = std::min(8 - shift, left);
            m_Data[m_Bit >> 3] |= static_cast<uint8_t>((bits & ((1u << take) - 1)) << shift);
            bits >>= take;
            left -= take;
            m_Bit += take;
        }
    }

private:
    uint8_t* m_Data;
    uint32_t m_BitSize;
    uint64_t m_Bit = 0;
};

uint32_t BitLength(uint32_t value)
{
    uint32_t bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

template <class T> void PackIntValues(PackedIntVector& vector, const T* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    vector.m_NumItems = count;
    vector.m_BitSize = static_cast<uint8_t>(BitLength(largest));
    vector.m_Data.clear();
    vector.m_Data.resize(static_cast<size_t>(PackedByteCount(count, vector.m_BitSize)));
    if (vector.m_BitSize == 0)
        return;
    BitWriter writer(vector.m_Data.data(), vector.m_BitSize);
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(values[i]);
}

template <class T> void UnpackIntValues(const PackedIntVector& vector, T* out)
{
    const uint8_t* data = vector.m_Data.data();
    const size_t size = vector.m_Data.size();
    const uint32_t bitSize = vector.m_BitSize;
    if (bitSize == 0) {
        std::fill(out, out + vector.m_NumItems, T(0));
        return;
    }
    uint64_t bit = 0;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i, bit += bitSize)
        out[i] = static_cast<T>(ReadPackedBits(data, size, bit, bitSize));
}

} // namespace

void PackedIntVector::PackInts(const uint32_t* values, uint32_t count)
{
    PackIntValues(*this, values, count);
}

void PackedIntVector::PackInts(const uint16_t* values, uint32_t count)
{
    PackIntValues(*this, values, count);
}

void PackedIntVector::UnpackInts(uint32_t* out) const
{
    UnpackIntValues(*this, out);
}

void PackedIntVector::UnpackInts(uint16_t* out) const
{
    UnpackIntValues(*this, out);
}

void PackedFloatVector::PackFloats(const float* values, uint32_t itemCountInChunk, uint32_t chunkStride,
                                   uint32_t chunkCount, int bitSize, bool adjustBitSize)
{
    auto value = [&](uint32_t chunk, uint32_t item) {
        const uint8_t* base = reinterpret_cast<const uint8_t*>(values) + static_cast<size_t>(chunk) * chunkStride;
        float v;
        std::memcpy(&v, base + item * sizeof(float), sizeof(float));
        return v;
    };
    float min = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();
    for (uint32_t c = 0; c < chunkCount; ++c) {
        for (uint32_t i = 0; i < itemCountInChunk; ++i) {
            const float v = value(c, i);
            if (v < min)
                min = v;
            if (v > max)
                max = v;
        }
    }
    m_Range = max - min;
    if (m_Range > 0.0f && adjustBitSize)
        bitSize += static_cast<int>(std::ceil(std::log2(m_Range)));
    bitSize = std::clamp(bitSize, 0, 32);
    if (max == min)
        bitSize = 0;
    m_Start = min;
    m_NumItems = itemCountInChunk * chunkCount;
    m_BitSize = static_cast<uint8_t>(bitSize);
    m_Data.clear();
    m_Data.resize(static_cast<size_t>(PackedByteCount(m_NumItems, m_BitSize)));
    if (bitSize == 0)
        return;
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const float levels = static_cast<float>((1ull << bitSize) - 1);
    BitWriter writer(m_Data.data(), m_BitSize);
    for (uint32_t c = 0; c < chunkCount; ++c) {
        for (uint32_t i = 0; i < itemCountInChunk; ++i) {
            const float t = std::clamp((value(c, i) - m_Start) * scale, 0.0f, 1.0f);
            writer.Write(static_cast<uint32_t>(levels * t + 0.5f));
        }
    }
}

void PackedFloatVector::UnpackFloats(float* out, uint32_t itemCountInChunk, uint32_t chunkStride, uint32_t startItem,
                                     int64_t chunkCount) const
{
    const double levels = static_cast<double>((1ull << m_BitSize) - 1);
    const double scale = m_BitSize == 0 ? m_Range : m_Range / levels;
    const double start = m_Start;
    if (chunkCount < 0)
        chunkCount = itemCountInChunk != 0 ? m_NumItems / itemCountInChunk : 0;
    const uint8_t* data = m_Data.data();
    const size_t size = m_Data.size();
    const uint32_t bitSize = m_BitSize;
    uint64_t bit = static_cast<uint64_t>(startItem) * bitSize;
    uint8_t* chunk = reinterpret_cast<uint8_t*>(out);
    if (bitSize == 0) {
        const float value = static_cast<float>(start);
        for (int64_t c = 0; c < chunkCount; ++c, chunk += chunkStride)
            for (uint32_t i = 0; i < itemCountInChunk; ++i)
                std::memcpy(chunk + i * sizeof(float), &value, sizeof(float));
        return;
    }
    for (int64_t c = 0; c < chunkCount; ++c, chunk += chunkStride) {
        for (uint32_t i = 0; i < itemCountInChunk; ++i, bit += bitSize) {
            const uint32_t q = ReadPackedBits(data, size, bit, bitSize);
            const float value = static_cast<float>(static_cast<double>(q) * scale + start);
            std::memcpy(chunk + i * sizeof(float), &value, sizeof(float));
        }
    }
}
