// Reads and writes an already open File through a FileAccessor, as a file system handler
// would: the adapter is the accessor's handler for exactly one open-close cycle, and frees
// itself (and the file, when it owns it) at Close.
#pragma once

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/serialization/filesystem/FileSystemHandler.h"

class File;

class IFileAdapter : public FileSystemHandler
{
public:
    IFileAdapter(File* file, MemoryLabel label, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile) {}

    // The adapter serves no path of its own.
    bool Claims(const char*) const override { return false; }
    EngineString ToAbsolutePath(const char* path) const override { return EngineString(path); }
    bool Exists(const char*) const override { return false; }
    bool IsDirectory(const char*) const override { return false; }
    int64_t Size(const char*) const override { return -1; }
    bool CreateDir(const char*, EngineString& error) override;
    bool Delete(const char*, bool) override { return false; }
    bool SetFlags(const char*, uint32_t, uint32_t) override { return false; }

    // Hands the wrapped file to the accessor; always succeeds.
    bool Open(FileAccessor& file, const char* path, int mode) override;
    bool Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size, uint64_t& bytesRead) override;
    bool Write(FileAccessor& file, uint64_t offset, const void* source, uint64_t size) override;
    int64_t Length(FileAccessor& file) override;
    bool Lock(FileAccessor& file, int value) override;
    // Closes and frees an owned file, then frees the adapter and clears the accessor.
    void Close(FileAccessor& file) override;

private:
    File* m_File;
    MemoryLabel m_Label;
    bool m_OwnsFile;
};

// Opens accessor on the open file through a new adapter (allocated under label); an owned
// file is closed and freed under the same label when the accessor is closed.
bool CreateFileAccessorForFile(FileAccessor& accessor, MemoryLabel label, File* file, bool ownsFile);
