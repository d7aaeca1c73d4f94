// The "mem:/" file system: files and folders held in memory (label 54), used to stage
// downloads. It is mounted in the FileSystem chain from the first
// AcquireMemoryFileSystem to the last ReleaseMemoryFileSystem, which frees its files
// (a file still open keeps its bytes until it is closed). Lock and set-flags do
// nothing. Paths are "mem:/" + "/"-separated parts; "." and ".." parts are refused.
#pragma once

#include <map>
#include <string>

#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/serialization/filesystem/PrefixedFileSystemHandler.h"

class MemoryFileData;

class MemoryFileSystem : public PrefixedFileSystemHandler
{
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;

    // Removes every file and folder.
    void Clear();
    // Bytes held by the files in the tree.
    uint64_t GetStoredBytes() const;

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

private:
    // A folder has no data; a file has its (shared) bytes.
    typedef std::map<Key, MemoryFileData*, std::less<Key>,
                     LabelledStlAllocator<std::pair<const Key, MemoryFileData*>, kMemLabelFile>>
        EntryMap;

    // Whether key's parent is the root or a folder.
    bool ParentIsDirectoryLocked(const Key& key) const;

    // Guards the tree and the bytes of every file.
    mutable Mutex m_Mutex;
    EntryMap m_Entries;
};

// Use count of "mem:/" (under the file system's mutex): the first acquire mounts it,
// the last release unmounts it and frees its files.
void AcquireMemoryFileSystem();
void ReleaseMemoryFileSystem();
// The "mem:/" file system whether mounted or not.
MemoryFileSystem& GetMemoryFileSystem();
