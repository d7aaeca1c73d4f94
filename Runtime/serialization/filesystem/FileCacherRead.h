// A file read in blocks through the asynchronous read manager: two block buffers, the
// one in use and the next block prefetched into the other.
#pragma once

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/serialization/async/AsyncReadManager.h"
#include "Runtime/serialization/cache/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const char* path, size_t blockSize);
    // Waits for both block requests, frees the buffers and closes the file.
    ~FileCacherRead() override;

    void ReadDirect(void* destination, uint64_t position, size_t size) override;
    void LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(uint64_t block) override;
    size_t BlockSize() const override { return m_BlockSize; }
    const char* PathName() const override { return m_Path.c_str(); }
    uint64_t FileLength() const override { return m_FileSize; }
    bool HasFailed() const override { return m_Failed; }

private:
    struct Slot
    {
        uint8_t* buffer;
        int32_t block; // -1 when empty
        int32_t locked;
    };

    void RequestBlock(int slot, uint64_t block);

    size_t m_BlockSize;
    uint64_t m_FileSize; // measured when opened
    bool m_Failed;
    EngineString m_Path;
    Slot m_Slots[2];
    AsyncReadRequest m_Requests[2];
    AsyncReadRequest m_DirectRequest;
};
