// The file system of the local disk, last in the handler chain: it serves every path
// that no mounted handler claims. Relative paths are taken inside the game's "Data"
// folder.
#pragma once

#include "Runtime/serialization/filesystem/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    bool Claims(const char* path) const override;
    EngineString ToAbsolutePath(const char* path) const override;

    bool Exists(const char* path) const override;
    bool IsDirectory(const char* path) const override;
    int64_t Size(const char* path) const override;
    bool CreateDir(const char* path, EngineString& error) override;
    bool Delete(const char* path, bool recursive) override;
    bool SetFlags(const char* path, uint32_t mask, uint32_t value) override;

    bool Open(FileAccessor& file, const char* path, int mode) override;
    bool Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size, uint64_t& bytesRead) override;
    bool Write(FileAccessor& file, uint64_t offset, const void* source, uint64_t size) override;
    int64_t Length(FileAccessor& file) override;
    bool Lock(FileAccessor& file, int value) override;
    void Close(FileAccessor& file) override;
};
