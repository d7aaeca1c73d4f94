// Background texture uploads: requests are read from their files into a shared staging
// ring by the asynchronous file reader, then handed to the device a few at a time within
// a time budget per frame. Requests are acquired and queued from any thread through
// lock-free pools and a lock-free queue with an atomic counter; no lock is taken. The
// slices run on the thread that drives the device, which owns everything else.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/serialization/async/AsyncReadManager.h"

class GfxDevice;
class AtomicQueue;
class AtomicStack;
class AtomicNodePool;

// Resource kinds of a request.
const uint32_t kAsyncUploadTexture2D = 2;
const uint32_t kAsyncUploadCube = 4;

// One GPU-sized copy a request makes of the data it read: format, size, levels and bytes
// per image. Its bytes are staged in the ring after those read (data, set when staged).
struct AsyncUploadPart
{
    int32_t format = -1;
    int32_t width = 0, height = 0;
    int32_t mipCount = 1;
    uint32_t imageSize = 0;
    uint8_t* data = nullptr;
};

struct AsyncUploadRequest
{
    TextureID textureID = 0;
    uint32_t dataSize = 0;
    int32_t width = 0, height = 0;
    int32_t format = 0;
    int32_t mipCount = 1;
    uint32_t kind = kAsyncUploadTexture2D;
    int32_t dimension = 2;
    int32_t filter = 1, wrap = 0, anisoLevel = 1;
    float mipBias = 0.0f;
    int32_t colorSpace = 0;
    uint64_t fileOffset = 0;
    // Relative to the data folder, or an "archive:/" path inside archiveFolder; other
    // absolute paths and "..", "." or empty parts are refused.
    std::string filePath;
    // The mounted archive the texture was loaded from ("archive:/<folder>"); empty for a
    // texture of the data folder, whose requests may not read from archives.
    std::string archiveFolder;
    std::string name;

    std::atomic<uint32_t> completionTicket{1};
    bool failed = false;
    uint8_t* readData = nullptr;
    uint32_t ringBytes = 0;
    // The format the file holds when it differs from format (-1: the same): the data is
    // converted on a job after the read and the converted copy is uploaded.
    int32_t sourceFormat = -1;
    uint8_t* convertedData = nullptr;
    // Data that must be rescaled or padded before the upload (the same test as synchronous
    // uploads): a job makes firstPart, the rescaled copy (uploaded into textureID), and,
    // when uploadSecond, secondPart, the padded one (into secondTextureID), from the
    // imageCount images of imageSize bytes read.
    bool hasParts = false;
    bool uploadSecond = false;
    // The first part is the padded copy (in the data's format) instead of a rescaled one.
    bool padOnly = false;
    bool partsReady = false;
    TextureID secondTextureID = 0;
    int32_t imageCount = 1;
    uint32_t imageSize = 0;
    AsyncUploadPart firstPart, secondPart;
    JobGroupHandle jobFence;
    bool jobScheduled = false;
    // Links the record into the manager's free list (payload 0: the record).
    AtomicNode poolNode = {};
};

// The uploader's entry for cube data: all six faces (faceSize bytes each, level 0 first) in
// one device call. Answers true.
bool UploadCubemapData(TextureID texture, const uint8_t* data, size_t totalSize, size_t faceSize, int width,
                       int mipCount, int format, uint32_t uploadFlags, int colorSpace, GfxDevice& device);

// Schedules function on the job system when it has a worker thread, else calls it now.
void RunAsJobOrInline(JobGroupHandle& group, JobFunction function, void* userData);

// The staging ring: one writer (reservations) and one reader (releases).
class AsyncUploadStagingBuffer
{
public:
    explicit AsyncUploadStagingBuffer(uint32_t capacity);
    ~AsyncUploadStagingBuffer();
    AsyncUploadStagingBuffer(const AsyncUploadStagingBuffer&) = delete;
    AsyncUploadStagingBuffer& operator=(const AsyncUploadStagingBuffer&) = delete;

    // The start of n bytes, or null when they do not fit.
    uint8_t* Allocate(uint32_t bytes);
    void Release(uint32_t bytes);
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_Read.load(); }
    uint32_t GetWritePosition() const { return m_Write.load(); }
    bool IsWrapped() const { return m_Wraps.load() != 0; }

private:
    uint8_t* m_Data;
    uint32_t m_Capacity;
    std::atomic<uint32_t> m_Read{0};
    std::atomic<uint32_t> m_Write{0};
    std::atomic<uint32_t> m_Wraps{0};
    std::atomic<uint32_t> m_WrapEnd{0};
};

class AsyncUploadManager
{
public:
    static constexpr int kSlotCount = 32;

    AsyncUploadManager();
    ~AsyncUploadManager();

    // Where relative request paths are found.
    void SetDataFolder(const std::string& folder) { m_DataFolder = folder; }
    // No request may ask for more staging bytes than this (default 256 MB).
    void SetMaximumStagingBytes(uint32_t bytes) { m_MaximumBytes = bytes; }

    AsyncUploadRequest* AcquireUploadRequest();
    // Returns the ticket the request completes away from.
    uint32_t QueueUploadRequest(AsyncUploadRequest* request);

    // One slice of collection and uploads (until: stop after uploading that texture).
    void ProcessUploads(GfxDevice& device, int timeSliceMS, int ringSizeMB, TextureID until);
    // Returns once the request's ticket differs from the one given.
    void SyncUpload(GfxDevice& device, TextureID texture, AsyncUploadRequest* request, uint32_t ticket, int ringSizeMB);

    void ResizeStagingBuffer(int ringSizeMB);
    void ScheduleReads();

    uint32_t GetStagingSize() const { return m_Ring != nullptr ? m_Ring->GetCapacity() : 0; }
    uint32_t GetLargestSize() const { return m_LargestSize; }
    uint32_t GetIssued() const { return m_Issued; }
    uint32_t GetCompleted() const { return m_Completed; }

private:
    struct Slot
    {
        AsyncReadRequest read;
        AsyncUploadRequest* request = nullptr;
    };

    void Complete(AsyncUploadRequest* request);
    void FinishJob(AsyncUploadRequest* request);
    void CollectFinishedReads();
    bool Upload(GfxDevice& device, AsyncUploadRequest& request);
    void ReleaseRequest(AsyncUploadRequest* request);
    AsyncUploadRequest* DequeueNewRequest();
    bool ResolvePath(const AsyncUploadRequest& request, std::string& resolved) const;

    uint32_t m_Issued = 0;
    uint32_t m_Completed = 0;
    std::atomic<uint32_t> m_Queued{0};
    uint32_t m_WantedSize = 0;
    uint32_t m_LargestSize = 0;
    uint32_t m_MaximumBytes = 256u << 20;
    int m_OldestSlot = 0;
    int m_NextSlot = 0;
    // Filled by any thread, emptied by the slice thread; nodes come from m_QueueNodes.
    AtomicQueue* m_NewRequests;
    AtomicNodePool* m_QueueNodes;
    // Free request records, linked through their poolNode.
    AtomicStack* m_FreeRequests;
    std::deque<AsyncUploadRequest*> m_ReadyForUpload;
    AsyncUploadRequest* m_PendingRequest = nullptr;
    Slot m_Slots[kSlotCount];
    AsyncUploadStagingBuffer* m_Ring = nullptr;
    std::string m_DataFolder;
    std::set<std::string> m_ReadPaths; // files the reader may hold open
};

// The process-wide manager, made on first use.
AsyncUploadManager& GetAsyncUploadManager();
// Null until something made it.
AsyncUploadManager* GetAsyncUploadManagerPtr();
void DestroyAsyncUploadManager();
