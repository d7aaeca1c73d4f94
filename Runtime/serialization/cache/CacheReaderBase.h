// A block source for the buffered reader: serialized data is read in fixed-size blocks.
#pragma once

#include <cstddef>
#include <cstdint>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copies size bytes at position straight into destination, bypassing the blocks.
    virtual void ReadDirect(void* destination, uint64_t position, size_t size) = 0;
    // Makes block n available: its first byte and one past its last valid byte.
    virtual void LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void UnlockBlock(uint64_t block) = 0;
    // A multiple of 4.
    virtual size_t BlockSize() const = 0;
    virtual const char* PathName() const = 0;
    virtual uint64_t FileLength() const = 0;
    // Start of the data when it is one block of memory; the base logs and returns null.
    virtual void* GetAddressOfMemory();
    // True once a read of the source failed or came back short (a file that shrank after
    // it was opened); the bytes it did not deliver are zeros.
    virtual bool HasFailed() const { return false; }
};
