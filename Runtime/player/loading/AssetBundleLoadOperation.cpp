#include "Runtime/player/loading/AssetBundleLoadOperation.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Platform/system/FileBackup.h"
#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/DirectoryUtility.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/player/AssetBundleUnload.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/archive/AssetBundleFileSystem.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"
#include "Runtime/serialization/caching/Cache.h"
#include "Runtime/serialization/caching/CacheInfoFile.h"
#include "Runtime/serialization/caching/CachingManager.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/filesystem/MemoryFileSystem.h"

namespace {
const char* const kDataFileName = "__data";
const char* const kCRCMismatchText =
    "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'";
constexpr uint64_t kCRCReadSize = 0x8000;
constexpr uint32_t kStagingBlockSize = 0x20000;
constexpr uint32_t kExternalStreamOptions = 256;
constexpr int kFileLockExclusive = 2;
constexpr int kFileUnlock = 8;
constexpr int kAwakeFromCreation = 4;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The serialized files of the archive, at their "archive:/" paths.
std::vector<EngineString> CollectSerializedFiles(const ArchiveStorageReader& reader, const EngineString& mountPath)
{
    std::vector<EngineString> files;
    const dynamic_array<ArchiveNode>& nodes = reader.GetNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].flags & kArchiveNodeSerializedFile)
            files.push_back(PathAppend(mountPath, nodes[i].path.c_str()));
    return files;
}

void UnloadStreams(PersistentManager& persistent, const std::vector<EngineString>& files)
{
    for (const EngineString& file : files)
        persistent.UnloadStream(file.c_str(), true);
}
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const char* bundleName)
    : m_StagingIsCacheEntry(false), m_UsesMemoryFileSystem(false), m_Reader(nullptr), m_Result(0), m_ExpectedCRC(0),
      m_ResultCode(0), m_BundleName(bundleName != nullptr ? bundleName : ""),
      m_DisplayName(GetAssetBundleDisplayName(bundleName)),
      m_CompatibilityChecks(kAssetBundleCheckTypeHashes | kAssetBundleCheckRuntimeCompatibility)
{
    AddRef();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    ReleaseReader();
    // Staged data that no bundle took over.
    if (!m_StagingPath.empty()) {
        if (m_StagingIsCacheEntry)
            GetCachingManager().GetCurrentCache().ReleaseInUse(m_StagingPath.c_str());
        else
            DeletePath(m_StagingPath.c_str());
    }
    if (m_UsesMemoryFileSystem)
        ReleaseMemoryFileSystem();
}

void AssetBundleLoadFromAsyncOperation::ReleaseReader()
{
    if (m_Reader != nullptr) {
        m_Reader->Release();
        m_Reader = nullptr;
    }
}

bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    return GetResultCode() != kAssetBundleLoadOK || PreloadManagerOperation::IsDone();
}

void AssetBundleLoadFromAsyncOperation::IntegrationComplete()
{
    if (!LoadBundle())
        ReportError();
}

void AssetBundleLoadFromAsyncOperation::SetError(uint32_t code, const char* text)
{
    uint32_t expected = kAssetBundleLoadOK;
    if (code == kAssetBundleLoadOK || !m_ResultCode.compare_exchange_strong(expected, code, std::memory_order_acq_rel))
        return;
    MutexAutoLock lock(m_ErrorMutex);
    m_ErrorText = text != nullptr ? EngineString(text) : GetErrorText(code);
}

EngineString AssetBundleLoadFromAsyncOperation::GetErrorText(uint32_t code) const
{
    const char* format;
    switch (code) {
    case kAssetBundleLoadOK:
        return EngineString();
    case kAssetBundleLoadCancelled:
        format = "Cancelled loading AssetBundle '%s'.";
        break;
    case kAssetBundleLoadInvalidCRC:
        format = "AssetBundle '%s' has invalid crc!";
        break;
    case kAssetBundleLoadCacheFailed:
        format = "Failed to initialize cache for the AssetBundle '%s'.";
        break;
    case kAssetBundleLoadNotAnAssetBundle:
        format = "The '%s' file is not a valid AssetBundle.";
        break;
    case kAssetBundleLoadNoSerializedData:
        format = "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
        break;
    case kAssetBundleLoadIncompatible:
        format = "The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
                 "target.";
        break;
    case kAssetBundleLoadAlreadyLoaded:
        format = "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
                 "loaded.";
        break;
    case kAssetBundleLoadReadFailed:
        format = "Failed to read data for the AssetBundle '%s'.";
        break;
    case kAssetBundleLoadDecompressionFailed:
        format = "Failed to decompress data for the AssetBundle '%s'.";
        break;
    default:
        format = "The AssetBundle '%s' can't be loaded because of internal error.";
        break;
    }
    return FormatString(format, m_DisplayName.c_str());
}

EngineString AssetBundleLoadFromAsyncOperation::GetError() const
{
    MutexAutoLock lock(m_ErrorMutex);
    return m_ErrorText;
}

void AssetBundleLoadFromAsyncOperation::ReportError()
{
    const uint32_t code = GetResultCode();
    if (code == kAssetBundleLoadOK || code == kAssetBundleLoadCancelled)
        return;
    const EngineString text = GetError();
    ErrorString(text.c_str());
}

int AssetBundleLoadFromAsyncOperation::OpenArchive(const char* path, uint64_t offset)
{
    ReleaseReader();
    m_Reader = new ArchiveStorageReader();
    if (m_Reader->Initialize(path, offset) != kArchiveInitialized) {
        ReleaseReader();
        return -1;
    }
    if (!m_Reader->IsDirectoryRead() || m_Reader->HasStreamedBlocks()) {
        ReleaseReader();
        return 1;
    }
    if (!CheckCRC()) {
        ReleaseReader();
        return -1;
    }
    m_Reader->ReleaseFileUse();
    return 0;
}

bool AssetBundleLoadFromAsyncOperation::CheckCRC()
{
    if (m_Reader == nullptr)
        return false;
    if (m_ExpectedCRC == 0)
        return true;
    uint64_t total = 0;
    const dynamic_array<ArchiveBlockInfo>& blocks = m_Reader->GetBlocks();
    for (size_t i = 0; i < blocks.size(); ++i)
        total += blocks[i].uncompressedSize;
    dynamic_array<uint8_t> buffer(kMemLabelTempAlloc);
    buffer.resize_uninitialized(static_cast<size_t>(total < kCRCReadSize ? total : kCRCReadSize));
    uint32_t crc = CRC32Begin();
    for (uint64_t offset = 0; offset < total;) {
        const uint64_t want = total - offset < kCRCReadSize ? total - offset : kCRCReadSize;
        uint64_t got = 0;
        if (!m_Reader->ReadDecompressed(offset, want, buffer.data(), got) || got == 0)
            break;
        crc = CRC32Update(crc, buffer.data(), static_cast<size_t>(got));
        offset += got;
    }
    crc = CRC32Finish(crc);
    if (crc == m_ExpectedCRC)
        return true;
    SetError(kAssetBundleLoadInvalidCRC,
             FormatString(kCRCMismatchText, m_ExpectedCRC, crc, m_DisplayName.c_str()).c_str());
    return false;
}

bool AssetBundleLoadFromAsyncOperation::LoadBundle()
{
    if (GetResultCode() != kAssetBundleLoadOK) {
        ReleaseReader();
        return false;
    }
    if (m_Reader == nullptr)
        return false;
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent == nullptr) {
        SetError(~0u);
        return false;
    }

    const dynamic_array<ArchiveNode>& nodes = m_Reader->GetNodes();
    const char* firstName = nodes.empty() ? "" : nodes[0].path.c_str();
    // The file system takes the folder without its closing "/".
    EngineString folder = GetBundleFileFolder(firstName);
    if (!folder.empty())
        folder = EngineString(folder.c_str(), folder.size() - 1);
    m_Reader->SetMountFolder(folder.c_str());
    const EngineString mountPath = GetBundleMountPath(firstName);

    const std::vector<EngineString> files = CollectSerializedFiles(*m_Reader, mountPath);
    if (files.empty()) {
        SetError(kAssetBundleLoadNoSerializedData);
        return false;
    }

    persistent->Lock();
    for (const EngineString& file : files) {
        if (persistent->IsFileOpen(file.c_str())) {
            persistent->Unlock();
            SetError(kAssetBundleLoadAlreadyLoaded);
            return false;
        }
    }
    // Paths taken by another mounted archive are files of a bundle loaded already.
    if (!GetAssetBundleFileSystem().MountArchive(m_Reader)) {
        persistent->Unlock();
        SetError(kAssetBundleLoadAlreadyLoaded);
        return false;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!persistent->LoadExternalStream(files[i].c_str(), files[i].c_str(), kExternalStreamOptions, 0, -1)) {
            persistent->Unlock();
            SetError(kAssetBundleLoadIncompatible);
            UnloadStreams(*persistent, files);
            GetAssetBundleFileSystem().UnmountArchive(m_Reader);
            return false;
        }
    }
    if (m_CompatibilityChecks & kAssetBundleCheckTypeHashes) {
        EngineString error;
        for (const EngineString& file : files) {
            if (!CheckTypeHashes(file.c_str(), m_DisplayName.c_str(), error)) {
                persistent->Unlock();
                SetError(kAssetBundleLoadIncompatible, error.c_str());
                UnloadStreams(*persistent, files);
                GetAssetBundleFileSystem().UnmountArchive(m_Reader);
                return false;
            }
        }
    }
    persistent->Unlock();
    return LoadAssetBundleObject(files[0].c_str());
}

bool AssetBundleLoadFromAsyncOperation::LoadAssetBundleObject(const char* firstFilePath)
{
    PersistentManager& persistent = GetPersistentManager();
    int64_t localID = 0;
    if (persistent.PathAndLocalIDToClassID(firstFilePath, 1) == AssetBundle::kClassID)
        localID = 1;
    else if (persistent.PathAndLocalIDToClassID(firstFilePath, 2) == AssetBundle::kClassID)
        localID = 2;
    AssetBundle* bundle = nullptr;
    if (localID != 0) {
        Object* object = PPtrToObject(persistent.PathAndLocalIDToInstanceID(firstFilePath, localID));
        if (object != nullptr && IsDerivedFrom(object, AssetBundle::kClassID))
            bundle = static_cast<AssetBundle*>(object);
    }
    if (bundle == nullptr) {
        bundle = static_cast<AssetBundle*>(
            CreateObjectByClassID(AssetBundle::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        if (bundle == nullptr) {
            SetError(~0u);
            return false;
        }
        bundle->Reset();
        bundle->AwakeAfterLoad(kAwakeFromCreation);
        bundle->m_RuntimeCompatibility = 0;
    }

    bundle->SetArchiveReader(m_Reader);
    m_Reader = nullptr;
    bundle->SetStagingPath(m_StagingPath, m_StagingIsCacheEntry);
    // Staged in memory: the bundle keeps "mem:/" mounted as long as it holds the data.
    if (!m_StagingPath.empty() && !m_StagingIsCacheEntry && StartsWith(m_StagingPath.c_str(), "mem:"))
        AcquireMemoryFileSystem();
    m_StagingPath.clear();

    EngineString error;
    bool passed = true;
    if (m_CompatibilityChecks & kAssetBundleCheckRuntimeCompatibility)
        passed = CheckRuntimeCompatibility(*bundle, m_DisplayName.c_str(), error);
    if (passed && (m_CompatibilityChecks & kAssetBundleCheckClassVersions)) {
        if (SerializedFile* file = persistent.FindSerializedFile(firstFilePath)) {
            ClassIDBitSet classes;
            file->GetClassIDBitSet(classes);
            passed = CheckClassVersions(*bundle, classes, m_DisplayName.c_str(), error);
        }
    }
    if (!passed) {
        SetError(kAssetBundleLoadIncompatible, error.c_str());
        UnloadAssetBundle(bundle, true);
        return false;
    }
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->AddAssetBundle(bundle);
    m_Result.store(bundle->GetInstanceID(), std::memory_order_release);
    return true;
}

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* bundleName)
    : AssetBundleLoadFromAsyncOperation(bundleName), m_Converter(nullptr), m_DownloadProgress(0.0f),
      m_ArchiveFileSize(0), m_LockFileOpen(false), m_ConverterOption(false)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    CloseLockFile();
    VorlaDelete(m_Converter, kMemLabelFile);
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    ArchiveStorageConverter* converter;
    {
        MutexAutoLock lock(m_ConverterMutex);
        converter = m_Converter;
        m_Converter = nullptr;
    }
    VorlaDelete(converter, kMemLabelFile);
}

void AssetBundleLoadFromStreamAsyncOperation::CloseLockFile()
{
    if (m_LockFileOpen) {
        m_LockFile.Lock(kFileUnlock);
        m_LockFile.Close();
        m_LockFileOpen = false;
    }
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetResultCode() != kAssetBundleLoadOK || GetResult() != 0)
        return 1.0f;
    return PreloadManagerOperation::GetProgress() * 0.1f + m_DownloadProgress.load(std::memory_order_acquire) * 0.9f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    PreloadManagerOperation::SetPriority(priority);
    MutexAutoLock lock(m_ConverterMutex);
    if (m_Converter != nullptr)
        m_Converter->SetPriority(priority);
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* bytes, size_t count)
{
    if (GetResultCode() != kAssetBundleLoadOK || m_Reader != nullptr)
        return false;
    if (m_Converter == nullptr) {
        ArchiveStorageConverter* converter = VorlaNew<ArchiveStorageConverter>(kMemLabelFile, this, m_ConverterOption);
        MutexAutoLock lock(m_ConverterMutex);
        converter->SetPriority(GetPriority());
        m_Converter = converter;
    }
    if (bytes != nullptr && count != 0 && m_Converter->Feed(bytes, count) < 0) {
        SetError(kAssetBundleLoadDecompressionFailed);
        return false;
    }
    m_DownloadProgress.store(m_Converter->Progress(), std::memory_order_release);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveHeaderRead(ArchiveStorageConverter& converter)
{
    m_ArchiveFileSize.store(converter.GetArchiveFileSize(), std::memory_order_release);
    if (!PrepareCacheFolder(converter)) {
        // The header says how large the staged data becomes: a small download may expand
        // to far more than the memory it is allowed.
        const uint64_t needed = converter.EstimatedOutputSize();
        const uint64_t budget = GetAssetBundleMemoryStagingBudget();
        if (needed > budget) {
            SetError(kAssetBundleLoadCacheFailed,
                     FormatString("The AssetBundle '%s' needs %llu bytes in memory, more than the %llu bytes a "
                                  "download may take.",
                                  m_DisplayName.c_str(), static_cast<unsigned long long>(needed),
                                  static_cast<unsigned long long>(budget))
                         .c_str());
            return false;
        }
        if (!PrepareMemoryFolder()) {
            SetError(kAssetBundleLoadCacheFailed);
            return false;
        }
    }
    SetFileFlags(m_StagingPath.c_str(), 3, 3);
    const EngineString lockPath = PathAppend(m_StagingPath, kCachingLockFileName);
    if (!m_LockFile.Open(lockPath.c_str(), kFileWriteMode)) {
        SetError(kAssetBundleLoadCacheFailed);
        return false;
    }
    m_LockFileOpen = true;
    m_LockFile.Lock(kFileLockExclusive);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveDirectoryRead(ArchiveStorageConverter& converter)
{
    const dynamic_array<ArchiveNode>* nodes = converter.GetDirectory();
    bool serialized = false;
    for (size_t i = 0; nodes != nullptr && i < nodes->size() && !serialized; ++i)
        serialized = ((*nodes)[i].flags & kArchiveNodeSerializedFile) != 0;
    if (!serialized) {
        SetError(kAssetBundleLoadNotAnAssetBundle);
        return false;
    }
    // The converter opens its output once the directory is known. Cached data is
    // recompressed when the caching settings ask for it.
    const int compression =
        m_StagingIsCacheEntry && GetCachingManager().GetCompressionEnabled() ? kCompressionLz4 : kCompressionNone;
    const EngineString dataPath = PathAppend(m_StagingPath, kDataFileName);
    if (!converter.OpenOutput(dataPath.c_str(), compression, kStagingBlockSize)) {
        SetError(kAssetBundleLoadDecompressionFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder(ArchiveStorageConverter& converter)
{
    if (m_CacheEntryName.empty())
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const EngineString finalFolder = cache.GetFolderPath(m_CacheEntryName.c_str(), false);
    if (finalFolder.empty())
        return false;
    if (DirectoryExists(finalFolder.c_str()) && !DeletePath(finalFolder.c_str())) {
        WarningFormat("Couldn't remove existing cached file '%s'.", finalFolder.c_str());
        return false;
    }
    const uint64_t needed = converter.EstimatedOutputSize();
    if (cache.GetSpaceFree() < needed && !cache.ReserveSpace(needed)) {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    const EngineString staging = GetCachingTempDirectory();
    if (staging.empty()) {
        WarningFormat("Couldn't create temporary cache directory '%s'!", staging.c_str());
        return false;
    }
    m_StagingPath = staging;
    m_StagingIsCacheEntry = true;
    m_FinalFolder = finalFolder;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder()
{
    m_CacheEntryName.clear();
    if (!m_UsesMemoryFileSystem) {
        AcquireMemoryFileSystem();
        m_UsesMemoryFileSystem = true;
    }
    const dynamic_array<ArchiveNode>* nodes = m_Converter != nullptr ? m_Converter->GetDirectory() : nullptr;
    const char* name = nodes != nullptr && !nodes->empty() ? (*nodes)[0].path.c_str() : "VorlaAssetBundle";
    const EngineString folder = CreateTemporaryCacheDirectory(PathAppend("mem:/", name), 100);
    if (folder.empty())
        return false;
    m_StagingPath = folder;
    m_StagingIsCacheEntry = false;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishData()
{
    if (GetResultCode() != kAssetBundleLoadOK || m_Reader != nullptr)
        return false;
    uint32_t crc = 0;
    const bool converted = m_Converter != nullptr && m_Converter->Finish(crc);
    DestroyConverter();
    if (!converted) {
        SetError(kAssetBundleLoadDecompressionFailed);
        return false;
    }
    const EngineString dataPath = PathAppend(m_StagingPath, kDataFileName);
    if (m_ExpectedCRC != 0) {
        if (crc == 0) {
            // The converter did not compute it: read the staged data.
            if (OpenArchive(dataPath.c_str(), 0) != 0) {
                SetError(kAssetBundleLoadDecompressionFailed);
                return false;
            }
            ReleaseReader();
        } else if (crc != m_ExpectedCRC) {
            SetError(kAssetBundleLoadInvalidCRC,
                     FormatString(kCRCMismatchText, m_ExpectedCRC, crc, m_DisplayName.c_str()).c_str());
            return false;
        }
        m_ExpectedCRC = 0;
    }
    if (!CommitToCache()) {
        SetError(kAssetBundleLoadDecompressionFailed);
        return false;
    }
    if (OpenArchive(PathAppend(m_StagingPath, kDataFileName).c_str(), 0) != 0) {
        SetError(kAssetBundleLoadDecompressionFailed);
        return false;
    }
    // The data is complete: the lock on the staging folder is no longer needed.
    CloseLockFile();
    m_DownloadProgress.store(1.0f, std::memory_order_release);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::CommitToCache()
{
    if (m_CacheEntryName.empty() || !m_StagingIsCacheEntry)
        return true;
    const std::vector<EngineString> names{EngineString(kDataFileName)};
    const size_t infoBytes = WriteCacheInfoFile(m_StagingPath.c_str(), names);
    if (infoBytes == 0) {
        SetError(kAssetBundleLoadCacheFailed,
                 FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", m_DisplayName.c_str())
                     .c_str());
        return false;
    }
    const int64_t dataBytes = FileSize(PathAppend(m_StagingPath, kDataFileName).c_str());
    CloseLockFile();
    DeletePath(PathAppend(m_StagingPath, kCachingLockFileName).c_str());
    Cache& cache = GetCachingManager().GetCurrentCache();
    if (cache.GetFolderPath("", false).empty()) {
        SetError(kAssetBundleLoadCacheFailed,
                 FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.", m_StagingPath.c_str(),
                              m_DisplayName.c_str())
                     .c_str());
        return false;
    }
    if (!cache.MoveFolderIntoPlace(m_StagingPath.c_str(), m_FinalFolder.c_str())) {
        SetError(kAssetBundleLoadCacheFailed,
                 FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                              m_StagingPath.c_str(), m_FinalFolder.c_str(), m_DisplayName.c_str())
                     .c_str());
        return false;
    }
    SetFileNoBackup(PathAppend(m_FinalFolder, kDataFileName).c_str(), true);
    cache.MarkInUse(m_FinalFolder.c_str());
    cache.CheckEntryExpiry(m_FinalFolder.c_str(), infoBytes + static_cast<uint64_t>(dataBytes > 0 ? dataBytes : 0));
    m_StagingPath = m_FinalFolder;
    m_StagingIsCacheEntry = true;
    return true;
}

namespace {
std::atomic<uint64_t> s_MemoryStagingBudget{kDefaultAssetBundleMemoryStagingBudget};
}

uint64_t GetAssetBundleMemoryStagingBudget()
{
    return s_MemoryStagingBudget.load(std::memory_order_relaxed);
}

void SetAssetBundleMemoryStagingBudget(uint64_t bytes)
{
    s_MemoryStagingBudget.store(bytes, std::memory_order_relaxed);
}

void QueueAssetBundleLoad(AssetBundleLoadFromAsyncOperation* operation)
{
    if (operation != nullptr)
        GetPreloadManager().AddToQueue(operation);
}
