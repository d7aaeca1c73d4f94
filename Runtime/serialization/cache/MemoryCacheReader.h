// Block sources and sinks over one contiguous growable byte array, in 256-byte blocks.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/cache/CacheReaderBase.h"
#include "Runtime/serialization/cache/CacheWriterBase.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data) {}

    void ReadDirect(void* destination, uint64_t position, size_t size) override;
    void LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(uint64_t) override {}
    size_t BlockSize() const override { return kBlockSize; }
    const char* PathName() const override { return "MemoryStream"; }
    uint64_t FileLength() const override { return m_Data.size(); }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data.data()); }

private:
    const dynamic_array<uint8_t>& m_Data;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data), m_Length(0) {}

    // Resizes the array to the length.
    bool SetLength(uint64_t size) override;
    bool FinishWriting() override { return false; }
    void LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(uint64_t) override {}
    size_t BlockSize() const override { return kBlockSize; }
    const char* PathName() const override { return "MemoryStream"; }
    uint64_t FileLength() const override { return m_Length; }

private:
    dynamic_array<uint8_t>& m_Data;
    uint64_t m_Length;
};
