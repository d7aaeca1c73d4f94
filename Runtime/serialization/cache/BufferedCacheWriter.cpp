#include "Runtime/serialization/cache/BufferedCacheWriter.h"

#include <algorithm>

#include "Runtime/serialization/cache/CacheWriterBase.h"

BufferedCacheWriter::BufferedCacheWriter()
    : m_Current(nullptr), m_BlockBegin(nullptr), m_BlockEnd(nullptr), m_BlockIndex(-1), m_Sink(nullptr), m_BlockSize(0)
{
}

void BufferedCacheWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_BlockSize = sink.BlockSize();
    m_BlockIndex = 0;
    sink.LockBlock(0, m_BlockBegin, m_BlockEnd);
    m_Current = m_BlockBegin;
}

bool BufferedCacheWriter::CompleteWriting()
{
    const uint64_t length = GetPosition();
    m_Sink->UnlockBlock(static_cast<uint64_t>(m_BlockIndex));
    return m_Sink->SetLength(length);
}

void BufferedCacheWriter::WriteAcrossBlocks(const void* source, size_t size)
{
    if (size > m_BlockSize)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint64_t position = GetPosition();
    const size_t first = std::min<size_t>(size, static_cast<size_t>(std::max<ptrdiff_t>(0, m_BlockEnd - m_Current)));
    std::memcpy(m_Current, in, first);
    const uint64_t target = position + size;
    const int64_t block = static_cast<int64_t>(target / m_BlockSize);
    if (block == m_BlockIndex) {
        m_Current += first;
        return;
    }
    if (block != m_BlockIndex + 1)
        return;
    m_Current += first;
    m_Sink->UnlockBlock(static_cast<uint64_t>(m_BlockIndex));
    m_BlockIndex = static_cast<int32_t>(block);
    m_Sink->LockBlock(static_cast<uint64_t>(block), m_BlockBegin, m_BlockEnd);
    m_Current = m_BlockBegin + (target - static_cast<uint64_t>(block) * m_BlockSize);
    std::memcpy(m_BlockBegin, in + first, size - first);
}

void BufferedCacheWriter::WriteSlowPath(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size > 0) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, m_BlockSize));
        WriteAcrossBlocks(in, chunk);
        in += chunk;
        size -= chunk;
    }
}

void BufferedCacheWriter::Align()
{
    const uint8_t zero = 0;
    while (((m_Current - m_BlockBegin) & 3) != 0)
        Write(&zero, 1);
}
