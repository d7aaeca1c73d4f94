#include "Runtime/serialization/filesystem/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

FileCacherRead::FileCacherRead(const char* path, size_t blockSize)
    : m_BlockSize(blockSize), m_FileSize(0), m_Failed(false), m_Path(GetFileSystem().ToAbsolutePath(path))
{
    const int64_t size = FileSize(m_Path.c_str());
    m_FileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    for (Slot& slot : m_Slots) {
        slot.buffer = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelFile, m_BlockSize, 16));
        slot.block = -1;
        slot.locked = 0;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (int i = 0; i < 2; ++i) {
        AsyncReadManager::WaitDone(m_Requests[i]);
        VORLA_FREE(kMemLabelFile, m_Slots[i].buffer);
    }
    GetAsyncReadManager().CloseFile(m_Path.c_str());
}

void FileCacherRead::RequestBlock(int slot, uint64_t block)
{
    const uint64_t start = block * m_BlockSize;
    if (start >= m_FileSize)
        return;
    AsyncReadRequest& request = m_Requests[slot];
    request.path = m_Path;
    request.destination = m_Slots[slot].buffer;
    request.size = std::min<uint64_t>(m_BlockSize, m_FileSize - start);
    request.offset = start;
    m_Slots[slot].block = static_cast<int32_t>(block);
    GetAsyncReadManager().Request(request);
}

void FileCacherRead::LockBlock(uint64_t block, uint8_t*& begin, uint8_t*& end)
{
    int chosen = -1;
    for (int i = 0; i < 2; ++i) {
        if (m_Slots[i].block == static_cast<int32_t>(block))
            chosen = i;
    }
    if (chosen < 0) {
        for (int i = 0; i < 2; ++i) {
            if (m_Requests[i].status.load() != kAsyncReadQueued)
                chosen = i;
        }
        if (chosen < 0) {
            AsyncReadManager::WaitDone(m_Requests[0]);
            chosen = 0;
        }
        RequestBlock(chosen, block);
    }
    const int other = 1 - chosen;
    if (m_Requests[other].status.load() != kAsyncReadQueued && m_Slots[other].block != static_cast<int32_t>(block + 1))
        RequestBlock(other, block + 1);

    AsyncReadRequest& request = m_Requests[chosen];
    AsyncReadManager::WaitDone(request);
    m_Slots[chosen].locked = 1;
    begin = m_Slots[chosen].buffer;
    // A block past the end of the file, or a failed read, is empty; a failed or short read
    // of a block inside the file marks the whole source failed.
    const bool inFile = m_Slots[chosen].block == static_cast<int32_t>(block);
    const bool valid = inFile && request.status.load() == kAsyncReadDone;
    if (inFile && !valid)
        m_Failed = true;
    end = begin + (valid ? request.bytesRead : 0);
}

void FileCacherRead::UnlockBlock(uint64_t block)
{
    for (Slot& slot : m_Slots) {
        if (slot.block == static_cast<int32_t>(block) && slot.locked == 1)
            slot.locked = 0;
    }
}

void FileCacherRead::ReadDirect(void* destination, uint64_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ReportLogMessage("m_FileSize - position < size", 0, "", __LINE__, 0x8011, 0, 0, 0);
    m_DirectRequest.path = m_Path;
    m_DirectRequest.destination = destination;
    m_DirectRequest.size = size;
    m_DirectRequest.offset = position;
    GetAsyncReadManager().Request(m_DirectRequest);
    AsyncReadManager::WaitDone(m_DirectRequest);
    if (m_DirectRequest.status.load() != kAsyncReadDone) {
        // No byte that was not read reaches the caller.
        m_Failed = true;
        std::memset(destination, 0, size);
    }
}
