// A block sink for the buffered writer.
#pragma once

#include <cstddef>
#include <cstdint>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    // The data is complete with size bytes: trims storage to it.
    virtual bool SetLength(uint64_t size) = 0;
    // The memory writers return false.
    virtual bool FinishWriting() = 0;
    // Provides block n for writing, creating it, and returns its bounds.
    virtual void LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void UnlockBlock(uint64_t block) = 0;
    virtual size_t BlockSize() const = 0;
    virtual const char* PathName() const = 0;
    virtual uint64_t FileLength() const = 0;
    // The base logs and returns null.
    virtual void* GetAddressOfMemory();
};
