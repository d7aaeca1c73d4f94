// An open file of the virtual file system, read or written through its handler.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/serialization/filesystem/FileSystemHandler.h"

// Flags of File::Open.
enum FileOpenFlags : int
{
    kFileFlagRetry = 0x2, // retry up to 5 times, 0.2 s apart
};

class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // mode kFileReadMode or kFileWriteMode; false when the file cannot be opened.
    bool Open(const char* path, int mode, int flags = 0);
    bool IsOpen() const { return m_Accessor.handler != nullptr; }
    // Positioned read: true only when all size bytes were read; bytesRead (optional)
    // receives how many were.
    bool Read(uint64_t offset, void* destination, uint64_t size, uint64_t* bytesRead = nullptr);
    // Sequential read from the current position, which advances by what was read.
    bool Read(void* destination, uint64_t size);
    // Appends at the current position.
    bool Write(const void* source, uint64_t size);
    // Positioned write; the current position is left as it was.
    bool WriteAt(uint64_t offset, const void* source, uint64_t size);
    int64_t GetLength();
    // 2 locks exclusively, 8 unlocks.
    bool Lock(int value);
    void Close();
    const EngineString& GetPath() const { return m_Path; }

private:
    FileAccessor m_Accessor;
    EngineString m_Path;
    uint64_t m_Position;
};

// Reads size bytes at offset of the file into destination; false when they are not all there.
bool ReadWholeFile(const char* path, void* destination, uint64_t offset, uint64_t size);
