// A block source over an array of memory blocks owned by someone else (the blocks of a
// BlockMemoryCacheWriter when an object is copied).
#pragma once

#include "Runtime/serialization/cache/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, uint64_t length, size_t blockSize);

    void ReadDirect(void* destination, uint64_t position, size_t size) override;
    void LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(uint64_t) override {}
    size_t BlockSize() const override { return m_BlockSize; }
    const char* PathName() const override { return "none"; }
    uint64_t FileLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    uint64_t m_Length;
    size_t m_BlockSize;
};
