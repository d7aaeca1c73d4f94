// The read-only "archive:/" file system: the nodes of mounted archives appear as files
// at "archive:/" + mount folder + "/" + node path (at "archive:/" + node path for an empty
// mount folder), and the folders on those paths as directories. It is mounted in the
// FileSystem chain on first use. Open files keep their archive alive, so a file opened
// before UnmountArchive still reads.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/serialization/filesystem/PrefixedFileSystemHandler.h"
#include "Runtime/serialization/workers/ReadWriteLock.h"

class ArchiveStorageReader;

class AssetBundleFileSystem : public PrefixedFileSystemHandler
{
public:
    AssetBundleFileSystem();
    ~AssetBundleFileSystem() override;

    // Mounts the reader's nodes under its mount folder; false, reported, when the
    // folder is neither empty nor a valid relative path, the reader has no directory, or a path is
    // taken already. The file system holds a reference to the reader while mounted.
    bool MountArchive(ArchiveStorageReader* reader);
    // Removes the reader's nodes; false when it was not mounted.
    bool UnmountArchive(ArchiveStorageReader* reader);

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
    struct MountedNode
    {
        ArchiveStorageReader* reader;
        size_t node;
    };
    typedef std::map<Key, MountedNode, std::less<Key>,
                     LabelledStlAllocator<std::pair<const Key, MountedNode>, kMemLabelFile>>
        NodeMap;
    // Directory path -> number of mounted files below it.
    typedef std::map<Key, int, std::less<Key>, LabelledStlAllocator<std::pair<const Key, int>, kMemLabelFile>>
        DirectoryMap;

    struct MountedArchive
    {
        ArchiveStorageReader* reader;
        Key folder; // as it was when mounted
    };
    typedef std::vector<MountedArchive, LabelledStlAllocator<MountedArchive, kMemLabelFile>> ArchiveList;

    // Whether the path (or one of its folders) is a mounted file, or the path a folder.
    bool IsTakenLocked(const Key& path) const;
    void AddDirectoriesLocked(const Key& path, int change);
    void RemoveLocked(ArchiveList::iterator mounted);

    // Guards the mount table: lookups read, mounts write.
    mutable ReadWriteLock m_Lock;
    ArchiveList m_Archives;
    NodeMap m_Files;
    DirectoryMap m_Directories;
};

// The global "archive:/" file system, created and mounted in the chain on first use.
AssetBundleFileSystem& GetAssetBundleFileSystem();
