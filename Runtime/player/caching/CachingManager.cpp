#include "Runtime/player/caching/CachingManager.h"

#include <filesystem>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/DirectoryUtility.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/player/caching/Cache.h"

const char* const kCachingFolderName = "VorlaCache";
const char* const kCachingTempFolderName = "Temp";

namespace {
CachingManager* s_CachingManager = nullptr;
}

CachingManager::CachingManager() = default;

CachingManager::~CachingManager()
{
    VorlaDelete(m_Cache, kMemLabelFile);
}

Cache& CachingManager::GetCurrentCache()
{
    if (m_Cache == nullptr) {
        const EngineString root = PathAppend(GetPersistentDataPath(), kCachingFolderName);
        m_Cache = VorlaNew<Cache>(kMemLabelFile, root.c_str(), m_MaximumDiskSpace, m_ExpirationDelay);
        m_Cache->Initialize();
    }
    return *m_Cache;
}

void CachingManager::SetMaximumDiskSpace(uint64_t bytes)
{
    m_MaximumDiskSpace = bytes;
    if (m_Cache != nullptr)
        m_Cache->SetMaximumDiskSpace(bytes);
}

void CachingManager::SetExpirationDelay(uint64_t seconds)
{
    m_ExpirationDelay = seconds;
    if (m_Cache != nullptr)
        m_Cache->SetExpirationDelay(seconds);
}

CachingManager& GetCachingManager()
{
    if (s_CachingManager == nullptr)
        s_CachingManager = VorlaNew<CachingManager>(kMemLabelFile);
    return *s_CachingManager;
}

void CleanupCachingManager()
{
    VorlaDelete(s_CachingManager, kMemLabelFile);
    s_CachingManager = nullptr;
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
