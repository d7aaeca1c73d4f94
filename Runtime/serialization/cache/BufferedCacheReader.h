// Front end of a CacheReaderBase for the transfer backends: a current pointer into one
// locked block, so that almost every read is an inline copy; accesses that cross a block
// boundary or leave the readable range take the slow path. A read outside the range
// logs the corrupted-file message once, yields zeros and marks the reader failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheReaderBase;

class BufferedCacheReader
{
public:
    BufferedCacheReader();
    ~BufferedCacheReader();

    // Binds the reader to [position, position + size) of the source and clears the
    // failed flag.
    void InitRead(CacheReaderBase& source, uint64_t position, uint64_t size);
    // Range check at the final position, unlocks the block; returns the position.
    uint64_t EndRead();

    void Read(void* destination, size_t size)
    {
        if (size == 0) // an empty string or array may have no storage at all
            return;
        if (m_BlockEnd - m_Current >= static_cast<ptrdiff_t>(size)) {
            std::memcpy(destination, m_Current, size);
            m_Current += size;
        } else {
            ReadSlowPath(destination, size);
        }
    }
    template <class T> void Read(T& value) { Read(&value, sizeof(T)); }

    // Reads size bytes at an absolute stream position (zeros once the reader failed).
    void ReadAt(void* destination, size_t size, uint64_t position);
    int32_t ReadInt32At(uint64_t position);

    // At most one block at a time; reads that need no block go straight to the source.
    void ReadAcrossBlocks(void* destination, size_t size);
    void Skip(uint64_t size);
    // Rounds the position up to a multiple of 4 (no bounds check).
    void Align();
    void SetPosition(uint64_t position);
    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Current - m_BlockBegin) + static_cast<uint64_t>(m_BlockIndex) * m_BlockSize;
    }

    // Bytes between the position and the end of the readable range (0 past it).
    uint64_t GetBytesLeftInRange() const;
    // Range check of an access of size bytes at position: logs the corrupted-file message
    // and marks the reader failed when it leaves the source or the range; nothing once
    // the reader has failed. Returns whether the access may go ahead.
    bool CheckRange(uint64_t position, uint64_t size);
    // Marks the read failed for data that cannot be right (a count that does not fit the
    // range), with the same message.
    void ReportCorrupted();
    // Marks the read failed because the source could not deliver its bytes.
    void ReportReadError();

    bool HasFailed() const { return m_Failed; }
    uint64_t GetRangeStart() const { return m_RangeStart; }
    uint64_t GetRangeEnd() const { return m_RangeEnd; }
    CacheReaderBase* GetSource() const { return m_Source; }

    // Resource images handed over by the serialized-file reader for classes that read
    // bulk data; the reader itself does not use them.
    void SetResourceImages(void* first, void* second, void* third)
    {
        m_ResourceImages[0] = first;
        m_ResourceImages[1] = second;
        m_ResourceImages[2] = third;
    }
    void* GetResourceImage(int index) const { return m_ResourceImages[index]; }

private:
    void ReadSlowPath(void* destination, size_t size);
    // Marks the reader failed (once) and logs the file's name followed by what.
    void Fail(const char* what);
    void LockCurrentBlock(int64_t block);

    uint8_t* m_Current;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Source;
    int32_t m_BlockIndex;
    uint64_t m_BlockSize;
    uint64_t m_RangeStart;
    uint64_t m_RangeEnd;
    bool m_Failed;
    void* m_ResourceImages[3];
};
