// A block sink that grows a list of 256-byte memory blocks.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/cache/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;

    bool SetLength(uint64_t size) override;
    bool FinishWriting() override { return false; }
    void LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(uint64_t) override { --m_LockCount; }
    size_t BlockSize() const override { return kBlockSize; }
    const char* PathName() const override { return "MemoryStream"; }
    uint64_t FileLength() const override { return m_Length; }

    // The blocks, for a MemoryCacherReadBlocks that reads them back.
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void ResizeBlocks(size_t count);

    uint64_t m_Length;
    int32_t m_LockCount;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
