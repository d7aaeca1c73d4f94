// Front end of a CacheWriterBase for the transfer backends: a current pointer into one
// locked block; writes that reach the block end take the slow path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

class BufferedCacheWriter
{
public:
    BufferedCacheWriter();

    // Locks block 0 of the sink and starts at its first byte.
    void InitWrite(CacheWriterBase& sink);
    // Unlocks the current block and sets the sink's length to the position.
    bool CompleteWriting();

    void Write(const void* source, size_t size)
    {
        if (size == 0) // an empty string or array may have no storage at all
            return;
        if (m_BlockEnd - m_Current > static_cast<ptrdiff_t>(size)) {
            std::memcpy(m_Current, source, size);
            m_Current += size;
        } else {
            WriteSlowPath(source, size);
        }
    }
    template <class T> void Write(const T& value) { Write(&value, sizeof(T)); }

    // At most one block size: the part that fits, then the rest in the next block.
    void WriteAcrossBlocks(const void* source, size_t size);
    // Zero bytes until the position is a multiple of 4.
    void Align();
    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Current - m_BlockBegin) + static_cast<uint64_t>(m_BlockIndex) * m_BlockSize;
    }
    CacheWriterBase* GetSink() const { return m_Sink; }

private:
    void WriteSlowPath(const void* source, size_t size);

    uint8_t* m_Current;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    int32_t m_BlockIndex;
    CacheWriterBase* m_Sink;
    uint64_t m_BlockSize;
};
