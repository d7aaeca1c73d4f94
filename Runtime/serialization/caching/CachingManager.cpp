#include "Runtime/serialization/caching/CachingManager.h"

#include <atomic>
#include <filesystem>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/DirectoryUtility.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/serialization/caching/Cache.h"

const char* const kCachingFolderName = "VorlaCache";
const char* const kCachingTempFolderName = "Temp";
const char* const kCachingLockFileName = "__lock";

namespace {
// Data may be fed, and so the cache opened, off the main thread: the manager and its
// cache are each made once, under this lock.
Mutex s_CreationLock;
std::atomic<CachingManager*> s_CachingManager{nullptr};
} // namespace

CachingManager::CachingManager() = default;

CachingManager::~CachingManager()
{
    Cache* cache = m_Cache.load();
    VorlaDelete(cache, kMemLabelFile);
}

Cache& CachingManager::GetCurrentCache()
{
    if (Cache* cache = m_Cache.load(std::memory_order_acquire))
        return *cache;
    MutexAutoLock lock(s_CreationLock);
    Cache* cache = m_Cache.load(std::memory_order_relaxed);
    if (cache == nullptr) {
        const EngineString root = PathAppend(GetPersistentDataPath(), kCachingFolderName);
        cache = VorlaNew<Cache>(kMemLabelFile, root.c_str(), m_MaximumDiskSpace, m_ExpirationDelay);
        cache->Initialize();
        m_Cache.store(cache, std::memory_order_release);
    }
    return *cache;
}

void CachingManager::SetMaximumDiskSpace(uint64_t bytes)
{
    m_MaximumDiskSpace = bytes;
    if (Cache* cache = m_Cache.load(std::memory_order_acquire))
        cache->SetMaximumDiskSpace(bytes);
}

void CachingManager::SetExpirationDelay(uint64_t seconds)
{
    m_ExpirationDelay = seconds;
    if (Cache* cache = m_Cache.load(std::memory_order_acquire))
        cache->SetExpirationDelay(seconds);
}

CachingManager& GetCachingManager()
{
    if (CachingManager* manager = s_CachingManager.load(std::memory_order_acquire))
        return *manager;
    MutexAutoLock lock(s_CreationLock);
    CachingManager* manager = s_CachingManager.load(std::memory_order_relaxed);
    if (manager == nullptr) {
        manager = VorlaNew<CachingManager>(kMemLabelFile);
        s_CachingManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

void CleanupCachingManager()
{
    CachingManager* manager = s_CachingManager.exchange(nullptr);
    VorlaDelete(manager, kMemLabelFile);
}

EngineString GetCachingTempDirectory()
{
    const EngineString temp = GetCachingManager().GetCurrentCache().GetFolderPath(kCachingTempFolderName, true);
    EngineString folder;
    if (!temp.empty())
        folder = CreateTemporaryCacheDirectory(EngineString::Concat(temp, "/"), 4);
    if (folder.empty())
        ErrorString("Failed to get Caching Temp directory!");
    return folder;
}
