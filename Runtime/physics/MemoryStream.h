// The in-memory byte stream through which cooked collision data passes between the kit's
// cooking object and its physics object, and through which stored cooked bytes are read
// back. Over caller memory it only reads (up to the given length); made with null it owns a
// growing buffer (label kMemLabelFile, 16-byte aligned) and reads back what was written.
#pragma once

#include <cstdint>

#include "Platform/physx/PxMeshes.h"

class MemoryStream : public physx::PxOutputStream, public physx::PxInputStream
{
public:
    MemoryStream(const void* data, uint32_t length);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends the bytes, first growing the buffer by 4096 bytes (n <= 4096) or by 2 x n when
    // they do not fit; always n. Only streams that own their buffer are written.
    uint32_t write(const void* source, uint32_t count) override;
    // Copies what is left up to count bytes from the read position: up to the written size
    // for an owned buffer, up to the length for caller memory.
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetWrittenSize() const { return m_WrittenSize; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }

private:
    bool m_OwnsBuffer;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WrittenSize = 0;
    uint32_t m_Capacity;
    uint8_t* m_Data;
};
