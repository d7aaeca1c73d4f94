// One file system of the handler chain: it claims the paths it serves and performs the
// file and directory operations on them. The local handler serves the disk; mounted
// handlers (archives, memory) claim their own path prefixes.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

class FileSystemHandler;

// An open file as the handler that opened it sees it.
struct FileAccessor
{
    FileSystemHandler* handler = nullptr;
    intptr_t native = -1;
};

enum FileOpenMode : int
{
    kFileReadMode = 0,
    kFileWriteMode = 1, // creates the file or empties it
};

class FileSystemHandler
{
public:
    virtual ~FileSystemHandler() {}

    // Whether this handler serves the path.
    virtual bool Claims(const char* path) const = 0;
    virtual EngineString ToAbsolutePath(const char* path) const = 0;

    virtual bool Exists(const char* path) const = 0;
    virtual bool IsDirectory(const char* path) const = 0;
    // -1 when the path does not exist.
    virtual int64_t Size(const char* path) const = 0;
    // On failure the reason goes into error.
    virtual bool CreateDir(const char* path, EngineString& error) = 0;
    virtual bool Delete(const char* path, bool recursive) = 0;
    virtual bool SetFlags(const char* path, uint32_t mask, uint32_t value) = 0;

    virtual bool Open(FileAccessor& file, const char* path, int mode) = 0;
    // Reads up to size bytes at offset; bytesRead receives what was read.
    virtual bool Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size, uint64_t& bytesRead) = 0;
    virtual bool Write(FileAccessor& file, uint64_t offset, const void* source, uint64_t size) = 0;
    virtual int64_t Length(FileAccessor& file) = 0;
    // 2 locks exclusively, 8 unlocks (as flock does).
    virtual bool Lock(FileAccessor& file, int value) = 0;
    virtual void Close(FileAccessor& file) = 0;
};
