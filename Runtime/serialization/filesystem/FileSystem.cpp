#include "Runtime/serialization/filesystem/FileSystem.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/serialization/filesystem/LocalFileSystemHandler.h"

namespace {
// Prefixes of the engine's own mounted file systems. While one is not mounted its
// paths have no handler: the local disk must not take "mem:/..." as a relative path.
const char* const kMountedPrefixes[] = {"mem:", "archive:"};

bool HasMountedPrefix(const char* path)
{
    for (const char* prefix : kMountedPrefixes) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(path, prefix, length) == 0 && (path[length] == '\0' || path[length] == '/'))
            return true;
    }
    return false;
}
} // namespace

FileSystem::FileSystem() : m_Mounted(kMemLabelFile), m_Local(VorlaNew<LocalFileSystemHandler>(kMemLabelFile)) {}

FileSystem::~FileSystem()
{
    VorlaDelete(m_Local, kMemLabelFile);
}

void FileSystem::MountHandler(FileSystemHandler* handler)
{
    MutexAutoLock lock(m_Mutex);
    m_Mounted.push_back(handler);
}

void FileSystem::UnmountHandler(FileSystemHandler* handler)
{
    MutexAutoLock lock(m_Mutex);
    for (size_t i = m_Mounted.size(); i-- > 0;) {
        if (m_Mounted[i] == handler) {
            m_Mounted.erase(m_Mounted.begin() + i);
            return;
        }
    }
}

FileSystemHandler* FileSystem::HandlerFor(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    MutexAutoLock lock(m_Mutex);
    for (size_t i = m_Mounted.size(); i-- > 0;) {
        if (m_Mounted[i]->Claims(path))
            return m_Mounted[i];
    }
    return HasMountedPrefix(path) ? nullptr : m_Local;
}

bool FileSystem::IsClaimedByMountedHandler(const char* path)
{
    FileSystemHandler* handler = HandlerFor(path);
    return handler != nullptr && handler != m_Local;
}

EngineString FileSystem::ToAbsolutePath(const char* path)
{
    if (IsClaimedByMountedHandler(path) || (path != nullptr && HasMountedPrefix(path)))
        return EngineString(path);
    return m_Local->ToAbsolutePath(path);
}

FileSystem& GetFileSystem()
{
    // Built on first use and kept to the end of the process: files may be touched by
    // static clean-up.
    static FileSystem* fileSystem =
        new (VORLA_MALLOC_ALIGNED(kMemLabelFile, sizeof(FileSystem), alignof(FileSystem))) FileSystem();
    return *fileSystem;
}

FileSystemEntry::FileSystemEntry(const char* path) : m_Handler(nullptr)
{
    FileSystem& fileSystem = GetFileSystem();
    m_Path = fileSystem.ToAbsolutePath(path);
    m_Handler = fileSystem.HandlerFor(m_Path.c_str());
}

FileSystemEntry::~FileSystemEntry() {}

bool FileSystemEntry::Exists() const
{
    return m_Handler != nullptr && m_Handler->Exists(m_Path.c_str());
}

bool FileSystemEntry::IsDirectory() const
{
    return m_Handler != nullptr && m_Handler->IsDirectory(m_Path.c_str());
}

int64_t FileSystemEntry::Size() const
{
    return m_Handler != nullptr ? m_Handler->Size(m_Path.c_str()) : -1;
}

bool FileSystemEntry::CreateDirectory(EngineString& error)
{
    if (m_Handler == nullptr) {
        error = "no file system serves the path";
        return false;
    }
    return m_Handler->CreateDir(m_Path.c_str(), error);
}

bool FileExists(const char* path)
{
    FileSystemEntry entry(path);
    return entry.Exists() && !entry.IsDirectory();
}

bool DirectoryExists(const char* path)
{
    FileSystemEntry entry(path);
    return entry.IsDirectory();
}

int64_t FileSize(const char* path)
{
    FileSystemEntry entry(path);
    return entry.Size();
}

bool CreateDirectory(const char* path)
{
    FileSystemEntry entry(path);
    if (entry.IsDirectory())
        return true;
    EngineString error;
    if (entry.CreateDirectory(error))
        return true;
    ErrorFormat("CreateDirectory '%s' failed: %s\n", path != nullptr ? path : "", error.c_str());
    return false;
}

bool DeletePath(const char* path)
{
    FileSystemEntry entry(path);
    return entry.GetHandler() != nullptr && entry.GetHandler()->Delete(entry.GetPath().c_str(), true);
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t value)
{
    FileSystemEntry entry(path);
    return entry.GetHandler() != nullptr && entry.GetHandler()->SetFlags(entry.GetPath().c_str(), mask, value);
}
