#include <algorithm>
#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/serialization/cache/BlockMemoryCacheWriter.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/cache/MemoryCacherReadBlocks.h"

namespace {
// Where a block lock beyond the data points: an empty block at a valid address.
uint8_t gNoBlock[4];

// Copies the part of [position, position + size) that the data has; zeros the rest.
void CopyClamped(void* destination, const uint8_t* data, uint64_t length, uint64_t position, size_t size)
{
    const uint64_t available = position < length ? length - position : 0;
    const size_t copied = static_cast<size_t>(std::min<uint64_t>(available, size));
    if (copied > 0)
        std::memcpy(destination, data + position, copied);
    std::memset(static_cast<uint8_t*>(destination) + copied, 0, size - copied);
}
} // namespace

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, uint64_t length, size_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t start = block * m_BlockSize;
    if (m_Blocks == nullptr || start >= m_Length) {
        begin = end = gNoBlock;
        return;
    }
    begin = m_Blocks[block];
    end = begin + static_cast<uint32_t>(std::min<uint64_t>(m_BlockSize, m_Length - start));
}

void MemoryCacherReadBlocks::ReadDirect(void* destination, uint64_t position, size_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memset(out, 0, size);
    const uint64_t last = position + size - 1;
    for (uint64_t block = position / m_BlockSize; block <= last / m_BlockSize; ++block) {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        LockBlock(block, begin, end);
        const uint64_t blockStart = block * m_BlockSize;
        const uint64_t from = std::max(position, blockStart);
        const uint64_t to = std::min<uint64_t>(position + size, blockStart + static_cast<uint64_t>(end - begin));
        if (to > from)
            std::memcpy(out + (from - position), begin + (from - blockStart), static_cast<size_t>(to - from));
        UnlockBlock(block);
    }
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label)
    : m_Length(0), m_LockCount(0), m_Label(label), m_Blocks(label)
{
    m_Blocks.Reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count) {
        VORLA_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(m_Label, kBlockSize, 16)));
}

void BlockMemoryCacheWriter::LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end)
{
    if (m_Blocks.size() < block + 1)
        ResizeBlocks(static_cast<size_t>(block + 1));
    begin = m_Blocks[static_cast<size_t>(block)];
    end = begin + kBlockSize;
    ++m_LockCount;
}

bool BlockMemoryCacheWriter::SetLength(uint64_t size)
{
    m_Length = size;
    ResizeBlocks(static_cast<size_t>(size / kBlockSize + 1));
    return true;
}

void MemoryCacheReader::LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t start = block * kBlockSize;
    if (start >= m_Data.size()) {
        begin = end = gNoBlock;
        return;
    }
    begin = const_cast<uint8_t*>(m_Data.data()) + start;
    end = begin + std::min<uint64_t>(kBlockSize, m_Data.size() - start);
}

void MemoryCacheReader::ReadDirect(void* destination, uint64_t position, size_t size)
{
    CopyClamped(destination, m_Data.data(), m_Data.size(), position, size);
}

void MemoryCacheWriter::LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end)
{
    const size_t needed = static_cast<size_t>((block + 1) * kBlockSize);
    if (m_Data.size() < needed)
        m_Data.resize_uninitialized(needed);
    begin = m_Data.data() + block * kBlockSize;
    end = begin + kBlockSize;
}

bool MemoryCacheWriter::SetLength(uint64_t size)
{
    m_Length = size;
    m_Data.resize_uninitialized(static_cast<size_t>(size));
    return true;
}
