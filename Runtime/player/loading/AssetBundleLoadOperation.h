// Loading an asset bundle on the preload manager. AssetBundleLoadFromAsyncOperation takes
// an archive opened in place (OpenArchive), optionally checks its CRC, and on the main
// thread mounts it under "archive:/", opens its serialized files, runs the compatibility
// checks, loads or creates its AssetBundle object and registers it with the manager.
// AssetBundleLoadFromStreamAsyncOperation is fed from a download: the bytes go through an
// archive converter into a staging folder, in the bundle cache when an entry name is set
// and the cache has room, else in "mem:/", and the converted archive is opened from there.
//
// Threads: FeedData, FinishData and the converter's listener calls may run on another
// thread than the main one; the result code and the result id are published with
// release stores; the error text is guarded by the error mutex.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/player/loading/PreloadManagerOperation.h"
#include "Runtime/serialization/archive/ArchiveStorageConverter.h"
#include "Runtime/serialization/bundles/AssetBundleNames.h"
#include "Runtime/serialization/filesystem/File.h"

class ArchiveStorageReader;

enum AssetBundleLoadResult : uint32_t
{
    kAssetBundleLoadOK = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCRC = 2,
    kAssetBundleLoadCacheFailed = 3,
    kAssetBundleLoadNotAnAssetBundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressionFailed = 9,
};

// Bits of the compatibility checks.
enum AssetBundleCompatibilityCheck : uint32_t
{
    kAssetBundleCheckTypeHashes = 1,
    kAssetBundleCheckRuntimeCompatibility = 2,
    kAssetBundleCheckClassVersions = 4,
};

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    // A new operation has two references: the creator's and the script request's.
    explicit AssetBundleLoadFromAsyncOperation(const char* bundleName);
    ~AssetBundleLoadFromAsyncOperation() override;

    bool IsDone() override;
    bool IntegrateMainThread(float) override { return true; }
    // Loads the bundle and reports a failure.
    void IntegrationComplete() override;

    // Opens the archive at offset of path in place and checks its CRC: 0 on success, 1 when
    // it has no directory or must be converted first, -1 on any other failure.
    int OpenArchive(const char* path, uint64_t offset);
    // The loading itself, on the main thread; false when it failed (or had nothing to load).
    bool LoadBundle();
    // Records a failure; only the first code and text are kept.
    void SetError(uint32_t code, const char* text = nullptr);
    void Cancel() { SetError(kAssetBundleLoadCancelled); }
    EngineString GetErrorText(uint32_t code) const;
    EngineString GetError() const;
    // Logs the error text unless the code is 0 or 1.
    void ReportError();

    uint32_t GetResultCode() const { return m_ResultCode.load(std::memory_order_acquire); }
    // Instance id of the loaded AssetBundle; 0 until success.
    int32_t GetResult() const { return m_Result.load(std::memory_order_acquire); }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void SetCompatibilityChecks(uint32_t checks) { m_CompatibilityChecks = checks; }
    const EngineString& GetBundleName() const { return m_BundleName; }
    const EngineString& GetDisplayName() const { return m_DisplayName; }

protected:
    bool CheckCRC();
    bool LoadAssetBundleObject(const char* firstFilePath);
    void ReleaseReader();

    EngineString m_StagingPath;
    bool m_StagingIsCacheEntry;
    bool m_UsesMemoryFileSystem; // a use of "mem:/" taken for the staging folder
    ArchiveStorageReader* m_Reader;
    std::atomic<int32_t> m_Result;
    uint32_t m_ExpectedCRC;
    std::atomic<uint32_t> m_ResultCode;
    mutable Mutex m_ErrorMutex;
    EngineString m_ErrorText;
    EngineString m_BundleName;
    EngineString m_DisplayName;
    uint32_t m_CompatibilityChecks;
};

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(const char* bundleName);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    float GetProgress() override;
    void SetPriority(int priority) override;

    // Set by the creator before the first chunk.
    void SetCacheEntryName(const char* name) { m_CacheEntryName = name != nullptr ? name : ""; }
    // Passed to the converter: it computes the data's CRC-32 on the way.
    void SetConverterOption(bool option) { m_ConverterOption = option; }

    // Every received chunk; false after a failure (GetError).
    bool FeedData(const void* bytes, size_t count);
    // Once the download is complete: converts the rest, checks, caches and opens the archive.
    bool FinishData();
    // The archive's total size once its header is known, else 0.
    uint64_t GetArchiveFileSize() const { return m_ArchiveFileSize.load(std::memory_order_acquire); }
    // The cache entry's folder once the bundle is cached, else empty.
    const EngineString& GetStagingPath() const { return m_StagingPath; }

    bool OnArchiveHeaderRead(ArchiveStorageConverter& converter) override;
    bool OnArchiveDirectoryRead(ArchiveStorageConverter& converter) override;

private:
    bool PrepareCacheFolder(ArchiveStorageConverter& converter);
    bool PrepareMemoryFolder();
    bool CommitToCache();
    void CloseLockFile();
    void DestroyConverter();

    // Guards m_Converter's creation and destruction against SetPriority from another thread;
    // the feeding thread uses the converter without it.
    Mutex m_ConverterMutex;
    ArchiveStorageConverter* m_Converter;
    std::atomic<float> m_DownloadProgress;
    std::atomic<uint64_t> m_ArchiveFileSize;
    File m_LockFile;
    bool m_LockFileOpen;
    EngineString m_CacheEntryName;
    EngineString m_FinalFolder;
    bool m_ConverterOption;
};

// Queues an opened or fed-and-finished operation on the preload manager, whose main-thread
// step then loads the bundle. The queue holds its own reference.
void QueueAssetBundleLoad(AssetBundleLoadFromAsyncOperation* operation);

// What one download may stage in "mem:/" (when it is not cached on disk), judged by the
// size its archive header gives; past it the load fails with code 3.
constexpr uint64_t kDefaultAssetBundleMemoryStagingBudget = 256ull << 20;
uint64_t GetAssetBundleMemoryStagingBudget();
void SetAssetBundleMemoryStagingBudget(uint64_t bytes);
