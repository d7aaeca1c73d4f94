// The caching manager: the current bundle cache under "<persistent data path>/VorlaCache",
// made on first use, and the caching settings (space limit, expiration delay, whether
// cached bundles are recompressed with LZ4).
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/foundation/strings/EngineString.h"

class Cache;

extern const char* const kCachingFolderName;     // "VorlaCache"
extern const char* const kCachingTempFolderName; // "Temp"
// A staging folder under "Temp" holds this file, locked while its download writes.
extern const char* const kCachingLockFileName;                             // "__lock"
constexpr uint64_t kDefaultCachingMaximumDiskSpace = 1ull << 30;           // 1 GiB
constexpr uint64_t kDefaultCachingExpirationDelay = 150ull * 24 * 60 * 60; // 150 days

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // The cache, made and scanned on first use (once, whichever threads ask).
    Cache& GetCurrentCache();

    uint64_t GetMaximumDiskSpace() const { return m_MaximumDiskSpace; }
    void SetMaximumDiskSpace(uint64_t bytes);
    uint64_t GetExpirationDelay() const { return m_ExpirationDelay; }
    void SetExpirationDelay(uint64_t seconds);
    bool GetCompressionEnabled() const { return m_Compress != 0; }
    void SetCompressionEnabled(bool compress) { m_Compress = compress ? 1 : 0; }
    // How cached bundles are stored.
    CompressionType GetCachedBundleCompression() const { return m_Compress ? kCompressionLz4 : kCompressionNone; }

private:
    std::atomic<Cache*> m_Cache{nullptr};
    uint64_t m_MaximumDiskSpace = kDefaultCachingMaximumDiskSpace;
    uint64_t m_ExpirationDelay = kDefaultCachingExpirationDelay;
    uint8_t m_Compress = 1;
};

// Made on first use (once, from any thread); CleanupCachingManager destroys it (the next use makes a new one).
CachingManager& GetCachingManager();
void CleanupCachingManager();

// A new, empty folder under the cache's "Temp" folder; empty ("Failed to get Caching Temp
// directory!") when none can be made.
EngineString GetCachingTempDirectory();
