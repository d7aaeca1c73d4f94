#include "Runtime/serialization/filesystem/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

// The bytes of one file, shared by the tree and by the accessors that have it open.
class MemoryFileData : public ThreadSharedObject
{
public:
    MemoryFileData() : bytes(kMemLabelFile) {}
    static void* operator new(size_t size) { return LabelledMalloc(size, kMemLabelFile, 16, "", __LINE__); }
    static void operator delete(void* ptr) noexcept { LabelledFreeNoExcept(ptr, kMemLabelFile); }

    dynamic_array<uint8_t> bytes;
};

namespace {
// A positioned write may not grow a file past this.
const uint64_t kMaxMemoryFileSize = uint64_t(4) << 30;

int gMemoryFileSystemUses = 0;

MemoryFileData* DataOf(const FileAccessor& file)
{
    return reinterpret_cast<MemoryFileData*>(file.native);
}
} // namespace

MemoryFileSystem::MemoryFileSystem() : PrefixedFileSystemHandler("mem:") {}

MemoryFileSystem::~MemoryFileSystem()
{
    Clear();
}

void MemoryFileSystem::Clear()
{
    MutexAutoLock lock(m_Mutex);
    for (auto& entry : m_Entries) {
        if (entry.second != nullptr)
            entry.second->Release();
    }
    m_Entries.clear();
}

uint64_t MemoryFileSystem::GetStoredBytes() const
{
    MutexAutoLock lock(m_Mutex);
    uint64_t total = 0;
    for (const auto& entry : m_Entries)
        total += entry.second != nullptr ? entry.second->bytes.size() : 0;
    return total;
}

bool MemoryFileSystem::ParentIsDirectoryLocked(const Key& key) const
{
    const size_t slash = key.rfind('/');
    if (slash == Key::npos)
        return true; // the root
    EntryMap::const_iterator parent = m_Entries.find(key.substr(0, slash));
    return parent != m_Entries.end() && parent->second == nullptr;
}

bool MemoryFileSystem::Exists(const char* path) const
{
    Key key;
    if (!PathKey(path, key))
        return false;
    MutexAutoLock lock(m_Mutex);
    return key.empty() || m_Entries.count(key) != 0;
}

bool MemoryFileSystem::IsDirectory(const char* path) const
{
    Key key;
    if (!PathKey(path, key))
        return false;
    MutexAutoLock lock(m_Mutex);
    EntryMap::const_iterator it = m_Entries.find(key);
    return key.empty() || (it != m_Entries.end() && it->second == nullptr);
}

int64_t MemoryFileSystem::Size(const char* path) const
{
    Key key;
    if (!PathKey(path, key))
        return -1;
    MutexAutoLock lock(m_Mutex);
    if (key.empty())
        return 0;
    EntryMap::const_iterator it = m_Entries.find(key);
    if (it == m_Entries.end())
        return -1;
    return it->second != nullptr ? static_cast<int64_t>(it->second->bytes.size()) : 0;
}

bool MemoryFileSystem::CreateDir(const char* path, EngineString& error)
{
    Key key;
    if (!PathKey(path, key)) {
        error = "the path is not a valid memory file system path";
        return false;
    }
    MutexAutoLock lock(m_Mutex);
    if (key.empty())
        return true;
    EntryMap::const_iterator it = m_Entries.find(key);
    if (it != m_Entries.end()) {
        if (it->second == nullptr)
            return true;
        error = "a file exists at the path";
        return false;
    }
    if (!ParentIsDirectoryLocked(key)) {
        error = "the parent folder does not exist";
        return false;
    }
    m_Entries.emplace(key, nullptr);
    return true;
}

bool MemoryFileSystem::Delete(const char* path, bool recursive)
{
    Key key;
    if (!PathKey(path, key) || key.empty())
        return false;
    MutexAutoLock lock(m_Mutex);
    EntryMap::iterator it = m_Entries.find(key);
    if (it == m_Entries.end())
        return false;
    if (it->second != nullptr) {
        it->second->Release();
        m_Entries.erase(it);
        return true;
    }
    const Key below = key + "/";
    EntryMap::iterator first = m_Entries.lower_bound(below);
    EntryMap::iterator last = first;
    while (last != m_Entries.end() && last->first.compare(0, below.size(), below) == 0)
        ++last;
    if (first != last && !recursive)
        return false;
    for (EntryMap::iterator child = first; child != last; ++child) {
        if (child->second != nullptr)
            child->second->Release();
    }
    m_Entries.erase(first, last);
    m_Entries.erase(key);
    return true;
}

bool MemoryFileSystem::SetFlags(const char* path, uint32_t, uint32_t)
{
    return Exists(path);
}

bool MemoryFileSystem::Open(FileAccessor& file, const char* path, int mode)
{
    Key key;
    if (!PathKey(path, key) || key.empty())
        return false;
    MutexAutoLock lock(m_Mutex);
    EntryMap::iterator it = m_Entries.find(key);
    MemoryFileData* data = nullptr;
    if (mode == kFileReadMode) {
        if (it == m_Entries.end() || it->second == nullptr)
            return false;
        data = it->second;
    } else if (mode == kFileWriteMode) {
        if (it != m_Entries.end()) {
            if (it->second == nullptr)
                return false; // a folder
            data = it->second;
            data->bytes.clear();
        } else {
            if (!ParentIsDirectoryLocked(key))
                return false;
            data = new MemoryFileData();
            m_Entries.emplace(key, data);
        }
    } else {
        return false;
    }
    data->AddRef();
    file.handler = this;
    file.native = reinterpret_cast<intptr_t>(data);
    return true;
}

bool MemoryFileSystem::Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size, uint64_t& bytesRead)
{
    bytesRead = 0;
    MemoryFileData* data = DataOf(file);
    if (data == nullptr)
        return false;
    MutexAutoLock lock(m_Mutex);
    const uint64_t length = data->bytes.size();
    if (offset >= length)
        return true;
    bytesRead = size < length - offset ? size : length - offset;
    if (bytesRead > 0)
        std::memcpy(destination, data->bytes.data() + offset, static_cast<size_t>(bytesRead));
    return true;
}

bool MemoryFileSystem::Write(FileAccessor& file, uint64_t offset, const void* source, uint64_t size)
{
    MemoryFileData* data = DataOf(file);
    if (data == nullptr || offset > kMaxMemoryFileSize || size > kMaxMemoryFileSize - offset)
        return false;
    if (size == 0)
        return true;
    MutexAutoLock lock(m_Mutex);
    dynamic_array<uint8_t>& bytes = data->bytes;
    const size_t end = static_cast<size_t>(offset + size);
    if (end > bytes.size()) {
        const size_t oldSize = bytes.size();
        if (end > bytes.capacity())
            bytes.Reserve(end > 2 * bytes.capacity() ? end : 2 * bytes.capacity());
        bytes.resize_uninitialized(end);
        if (offset > oldSize)
            std::memset(bytes.data() + oldSize, 0, static_cast<size_t>(offset) - oldSize);
    }
    std::memcpy(bytes.data() + offset, source, static_cast<size_t>(size));
    return true;
}

int64_t MemoryFileSystem::Length(FileAccessor& file)
{
    MemoryFileData* data = DataOf(file);
    if (data == nullptr)
        return -1;
    MutexAutoLock lock(m_Mutex);
    return static_cast<int64_t>(data->bytes.size());
}

bool MemoryFileSystem::Lock(FileAccessor& file, int)
{
    return DataOf(file) != nullptr;
}

void MemoryFileSystem::Close(FileAccessor& file)
{
    if (MemoryFileData* data = DataOf(file))
        data->Release();
    file.native = -1;
    file.handler = nullptr;
}

MemoryFileSystem& GetMemoryFileSystem()
{
    // Kept to the end of the process: accessors and the chain may point at it.
    static MemoryFileSystem* fileSystem = VorlaNew<MemoryFileSystem>(kMemLabelFile);
    return *fileSystem;
}

void AcquireMemoryFileSystem()
{
    FileSystem& fileSystem = GetFileSystem();
    MutexAutoLock lock(fileSystem.GetMutex());
    if (gMemoryFileSystemUses++ == 0)
        fileSystem.MountHandler(&GetMemoryFileSystem());
}

void ReleaseMemoryFileSystem()
{
    FileSystem& fileSystem = GetFileSystem();
    MutexAutoLock lock(fileSystem.GetMutex());
    if (gMemoryFileSystemUses == 0)
        return;
    if (--gMemoryFileSystemUses == 0) {
        fileSystem.UnmountHandler(&GetMemoryFileSystem());
        GetMemoryFileSystem().Clear();
    }
}
