// The "res:" file system: the named data items of the application bundle, served read
// only. An item is a file of the bundle's folder "DataAssets"; "res:sounds/hit.bytes",
// "res:/sounds/hit.bytes" and "res:///sounds/hit.bytes" all name "sounds/hit.bytes".
// A name with an empty, "." or ".." part or a backslash, or one that resolves (through
// links) outside the folder, names no item. Nothing can be created, written or deleted.
#pragma once

#include "Runtime/serialization/filesystem/FileSystemHandler.h"

// The open-file record: one per open file, kept in the accessor's native slot.
struct AssetCatalogFileData
{
    int descriptor = -1;
    uint64_t length = 0; // taken when the item is opened
    uint64_t position = 0;
};

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    // The items are looked for in dataFolder; empty: "DataAssets" of the bundle folder.
    explicit AssetCatalogFileSystemHandler(const char* prefix = "res:", const char* dataFolder = "");
    ~AssetCatalogFileSystemHandler() override;

    bool Claims(const char* path) const override;
    EngineString ToAbsolutePath(const char* path) const override;
    bool Exists(const char* path) const override;
    bool IsDirectory(const char* path) const override;
    // The item's length; -1 when there is none.
    int64_t Size(const char* path) const override;
    bool CreateDir(const char* path, EngineString& error) override;
    bool Delete(const char* path, bool recursive) override;
    bool SetFlags(const char* path, uint32_t mask, uint32_t value) override;

    // Only kFileReadMode opens; any other mode fails.
    bool Open(FileAccessor& file, const char* path, int mode) override;
    // Reads from offset (0 bytes and true past the end); the position becomes offset
    // plus what was read.
    bool Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size, uint64_t& bytesRead) override;
    bool Write(FileAccessor& file, uint64_t offset, const void* source, uint64_t size) override;
    int64_t Length(FileAccessor& file) override;
    bool Lock(FileAccessor& file, int value) override;
    void Close(FileAccessor& file) override;

    // Reads at the open record's position.
    bool ReadAtPosition(FileAccessor& file, void* destination, uint64_t size, uint64_t& bytesRead);
    // Origin 1: from the start; 2: from the position; 3: backwards from the end; any other
    // origin sets the position to 0. A target beyond the length fails and keeps the
    // position.
    bool Seek(FileAccessor& file, int64_t offset, int origin);
    // 0 without an open record.
    uint64_t Position(FileAccessor& file) const;

    // The item name of a path ("" for none): the prefix and the slashes after it skipped.
    const char* ResolveName(const char* path) const;

private:
    // The item's file, empty when the path names no item.
    EngineString ItemFile(const char* path) const;

    EngineString m_Prefix;
    EngineString m_DataFolder;
};
