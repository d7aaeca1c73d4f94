#include "Runtime/serialization/caching/Cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "Runtime/foundation/hash/Digests.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/serialization/caching/CacheInfoFile.h"
#include "Runtime/serialization/caching/CachingManager.h"

namespace fs = std::filesystem;

namespace {
uint64_t Now()
{
    return static_cast<uint64_t>(::time(nullptr));
}

// The bytes of the regular files below folder; links are not followed.
uint64_t FolderSize(const fs::path& folder)
{
    uint64_t size = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored) && !it->is_symlink(ignored))
            size += it->file_size(ignored);
    }
    return size;
}

// Whether a download still stages into the folder: it holds the folder's lock file
// locked for as long as it writes (a process that died holds nothing).
bool IsStagingFolderLocked(const fs::path& folder)
{
    const int file = ::open((folder / kCachingLockFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool locked = ::flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(file);
    return locked;
}

// The version of a folder named "name@<digits>"; -1 without one.
int64_t ParseVersionSuffix(const std::string& name)
{
    const size_t at = name.rfind('@');
    if (at == std::string::npos || at + 1 == name.size() || name.size() - at > 19)
        return -1;
    int64_t version = 0;
    for (size_t i = at + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        version = version * 10 + (name[i] - '0');
    }
    return version;
}
} // namespace

Cache::Cache(const char* root, uint64_t maximumDiskSpace, uint64_t expirationDelay)
    : m_Root(fs::path(root).lexically_normal().string().c_str()), m_MaximumDiskSpace(maximumDiskSpace),
      m_ExpirationDelay(expirationDelay)
{
    // "a/b/" normalizes to "a/b/": the root is kept without its trailing separator.
    while (m_Root.size() > 1 && m_Root[m_Root.size() - 1] == '/')
        m_Root = EngineString(m_Root.data(), m_Root.size() - 1);
}

void Cache::Initialize()
{
    std::error_code error;
    fs::create_directories(m_Root.c_str(), error);
    if (error) {
        ErrorFormat("Unable to create cache folder '%s': error code - %d", m_Root.c_str(), error.value());
        return;
    }
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(m_Root.c_str(), error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const std::string name = it->path().filename().string();
        if (it->is_directory(ignored) && !it->is_symlink(ignored) && name != kCachingTempFolderName)
            folders.push_back(it->path());
    }
    for (const fs::path& folder : folders)
        CheckEntryExpiry(folder.string().c_str(), FolderSize(folder));
    ClearAbandonedStagingFolders();
}

void Cache::ClearAbandonedStagingFolders()
{
    const fs::path temp = fs::path(m_Root.c_str()) / kCachingTempFolderName;
    std::error_code error;
    std::vector<fs::path> abandoned;
    for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored) && !IsStagingFolderLocked(it->path()))
            abandoned.push_back(it->path());
    }
    for (const fs::path& folder : abandoned) {
        std::error_code failure;
        fs::remove_all(folder, failure);
        if (failure)
            WarningFormat("Unable to remove abandoned cache staging folder '%s': error code - %d",
                          folder.string().c_str(), failure.value());
    }
}

EngineString Cache::GetFolderPath(const char* name, bool create)
{
    EngineString path = m_Root;
    if (name != nullptr && name[0] != '\0') {
        if (!IsValidCacheName(name, strlen(name))) {
            ErrorFormat("Refused cache entry name '%s'", name);
            return EngineString();
        }
        path = PathAppend(m_Root, name);
    }
    if (create) {
        std::error_code error;
        fs::create_directories(path.c_str(), error);
        if (error || !fs::is_directory(path.c_str(), error)) {
            ErrorFormat("Unable to create cache folder '%s': error code - %d", path.c_str(), error.value());
            return EngineString();
        }
    }
    return path;
}

EngineString Cache::GetCachePathForURL(const char* url, uint64_t versionHashLow, uint64_t versionHashHigh)
{
    std::string key = url != nullptr ? url : "";
    key = key.substr(0, key.find('?'));
    if (versionHashLow != 0 || versionHashHigh != 0) {
        char hex[33];
        std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(versionHashLow),
                      static_cast<unsigned long long>(versionHashHigh));
        key += hex;
    }
    return ComputeSHA1Hex(key.data(), key.size());
}

uint64_t Cache::GetMaximumDiskSpace() const
{
    MutexAutoLock lock(m_Lock);
    return m_MaximumDiskSpace;
}

void Cache::SetMaximumDiskSpace(uint64_t bytes)
{
    MutexAutoLock lock(m_Lock);
    m_MaximumDiskSpace = bytes;
}

uint64_t Cache::GetExpirationDelay() const
{
    MutexAutoLock lock(m_Lock);
    return m_ExpirationDelay;
}

void Cache::SetExpirationDelay(uint64_t seconds)
{
    MutexAutoLock lock(m_Lock);
    m_ExpirationDelay = seconds;
}

uint64_t Cache::GetSpaceUsed() const
{
    MutexAutoLock lock(m_Lock);
    return m_SpaceUsed;
}

uint64_t Cache::GetSpaceFree() const
{
    MutexAutoLock lock(m_Lock);
    return m_SpaceUsed >= m_MaximumDiskSpace ? 0 : m_MaximumDiskSpace - m_SpaceUsed;
}

bool Cache::ReserveSpace(uint64_t bytes)
{
    MutexAutoLock lock(m_Lock);
    uint64_t free = m_SpaceUsed >= m_MaximumDiskSpace ? 0 : m_MaximumDiskSpace - m_SpaceUsed;
    if (bytes <= free)
        return true;
    if (bytes > m_MaximumDiskSpace)
        return false;

    // What evicting every free entry would give, counted before anything is deleted.
    std::vector<EntryMap::iterator> candidates;
    uint64_t evictable = 0;
    for (EntryMap::iterator it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->second.recorded && it->second.inUse == 0 && it->second.locks == 0) {
            candidates.push_back(it);
            evictable += it->second.size;
        }
    }
    const uint64_t usedAfter = m_SpaceUsed > evictable ? m_SpaceUsed - evictable : 0;
    if (usedAfter + bytes > m_MaximumDiskSpace)
        return false;

    // Oldest first, then by name for a stable order.
    std::sort(candidates.begin(), candidates.end(), [](EntryMap::iterator a, EntryMap::iterator b) {
        return a->second.time != b->second.time ? a->second.time < b->second.time : a->first < b->first;
    });
    for (EntryMap::iterator entry : candidates) {
        if (m_SpaceUsed + bytes <= m_MaximumDiskSpace)
            break;
        EvictLocked(entry);
    }
    return m_SpaceUsed + bytes <= m_MaximumDiskSpace;
}

void Cache::EvictLocked(EntryMap::iterator entry)
{
    const EngineString folder = PathAppend(m_Root, entry->first.c_str());
    std::error_code error;
    fs::remove_all(folder.c_str(), error);
    if (error) {
        ErrorFormat("Unable to delete cache folder '%s': error code - %d", folder.c_str(), error.value());
        return;
    }
    m_SpaceUsed -= std::min(m_SpaceUsed, entry->second.size);
    m_Entries.erase(entry);
}

bool Cache::MoveFolderIntoPlace(const char* from, const char* to)
{
    if (EntryName(to).empty())
        return false;
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error))) {
        ErrorFormat("Unable to move cache folder '%s' to '%s': destination exists", from, to);
        return false;
    }
    if (::rename(from, to) != 0) {
        ErrorFormat("Unable to move cache folder '%s' to '%s': error code - %d", from, to, errno);
        return false;
    }
    return true;
}

std::string Cache::EntryName(const char* path) const
{
    const fs::path root(m_Root.c_str());
    const fs::path full = fs::path(path != nullptr ? path : "").lexically_normal();
    // A path is inside the root when the root is a prefix of its components, and names
    // something below it.
    auto rootIt = root.begin();
    auto pathIt = full.begin();
    for (; rootIt != root.end() && pathIt != full.end(); ++rootIt, ++pathIt) {
        if (*rootIt != *pathIt)
            break;
    }
    std::string name;
    if (full.is_absolute() && rootIt == root.end() && pathIt != full.end())
        name = pathIt->string();
    if (name.empty() || !IsValidCacheName(name.data(), name.size())) {
        ErrorFormat("Refused cache path '%s': outside the cache folder '%s'", path != nullptr ? path : "",
                    m_Root.c_str());
        return std::string();
    }
    return name;
}

void Cache::AdjustCount(const char* path, int Entry::*count, int delta)
{
    MutexAutoLock lock(m_Lock);
    const std::string name = EntryName(path);
    if (!name.empty()) {
        Entry& entry = m_Entries[name];
        entry.*count = std::max(0, entry.*count + delta);
    }
}

void Cache::MarkInUse(const char* path)
{
    AdjustCount(path, &Entry::inUse, 1);
}

void Cache::ReleaseInUse(const char* path)
{
    AdjustCount(path, &Entry::inUse, -1);
}

void Cache::LockEntry(const char* path)
{
    AdjustCount(path, &Entry::locks, 1);
}

void Cache::UnlockEntry(const char* path)
{
    AdjustCount(path, &Entry::locks, -1);
}

bool Cache::IsRecorded(const char* path) const
{
    MutexAutoLock lock(m_Lock);
    const std::string name = EntryName(path);
    EntryMap::const_iterator it = m_Entries.find(name);
    return it != m_Entries.end() && it->second.recorded;
}

bool Cache::UpdateEntryTime(const char* folder, uint64_t time)
{
    const std::string name = EntryName(folder);
    if (name.empty())
        return false;
    const EngineString path = PathAppend(m_Root, name.c_str());
    std::vector<EngineString> names;
    if (!ReadCacheInfoFile(path.c_str(), nullptr, names) || WriteCacheInfoFile(path.c_str(), names, time) == 0)
        return false;
    MutexAutoLock lock(m_Lock);
    EntryMap::iterator it = m_Entries.find(name);
    if (it != m_Entries.end())
        it->second.time = time;
    return true;
}

void Cache::CheckEntryExpiry(const char* path, uint64_t size)
{
    const std::string name = EntryName(path);
    if (name.empty())
        return;
    const EngineString folder = PathAppend(m_Root, name.c_str());
    uint64_t time = 0;
    std::vector<EngineString> names;
    // A folder without a readable "__info" is left alone: it is not known to be ours.
    if (!ReadCacheInfoFile(folder.c_str(), &time, names))
        return;

    MutexAutoLock lock(m_Lock);
    const uint64_t now = Now();
    Entry& entry = m_Entries[name];
    if (now > m_ExpirationDelay && time < now - m_ExpirationDelay && entry.inUse == 0 && entry.locks == 0) {
        EntryMap::iterator it = m_Entries.find(name);
        if (!it->second.recorded)
            it->second.size = 0; // not counted yet
        it->second.recorded = true;
        EvictLocked(it);
        return;
    }
    if (entry.recorded)
        m_SpaceUsed -= std::min(m_SpaceUsed, entry.size);
    entry.time = time;
    entry.size = size;
    entry.version = ParseVersionSuffix(name);
    entry.recorded = true;
    m_SpaceUsed += size;
}
