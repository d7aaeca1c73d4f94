// The engine's virtual file system: a chain of mounted handlers searched newest first,
// with the local disk handler behind them, and the entry points that route a path to
// its handler. The chain is guarded by the file system's mutex.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"

class FileSystemHandler;
class LocalFileSystemHandler;

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();

    // Mounted handlers are asked before the local handler, the last mounted first.
    void MountHandler(FileSystemHandler* handler);
    void UnmountHandler(FileSystemHandler* handler);
    // The handler that serves the path: a mounted one that claims it, else the local one;
    // null for an empty path and for "mem:" and "archive:" paths while those file
    // systems are not mounted.
    FileSystemHandler* HandlerFor(const char* path);
    // A path a mounted handler claims stays as it is; others become absolute local paths.
    EngineString ToAbsolutePath(const char* path);
    // Whether some mounted handler (not the local one) claims the path.
    bool IsClaimedByMountedHandler(const char* path);

    LocalFileSystemHandler& GetLocalHandler() { return *m_Local; }
    Mutex& GetMutex() { return m_Mutex; }

private:
    Mutex m_Mutex;
    dynamic_array<FileSystemHandler*> m_Mounted;
    LocalFileSystemHandler* m_Local;
};

// The global file system (created on first use).
FileSystem& GetFileSystem();

// A path resolved to its handler once, for several queries.
class FileSystemEntry
{
public:
    explicit FileSystemEntry(const char* path);
    ~FileSystemEntry();

    bool Exists() const;
    bool IsDirectory() const;
    // -1 when the entry does not exist.
    int64_t Size() const;
    // Creates the directory through the entry's handler without reporting; the reason
    // of a failure goes into error.
    bool CreateDirectory(EngineString& error);
    FileSystemHandler* GetHandler() const { return m_Handler; }
    const EngineString& GetPath() const { return m_Path; }

private:
    EngineString m_Path;
    FileSystemHandler* m_Handler;
};

// The path exists and is not a directory.
bool FileExists(const char* path);
// The path exists and is a directory; false without a handler.
bool DirectoryExists(const char* path);
// -1 when the path does not exist.
int64_t FileSize(const char* path);
// True when the path already is a directory or was created; otherwise reports
// "CreateDirectory '%s' failed: %s" and returns false.
bool CreateDirectory(const char* path);
// Deletes a file, or a directory with its contents.
bool DeletePath(const char* path);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t value);
