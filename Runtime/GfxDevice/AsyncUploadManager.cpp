#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/lockfree/AtomicNodePool.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"

namespace {
// Made on first use from any thread (the main thread at start-up, or a loading thread).
std::atomic<AsyncUploadManager*> s_Manager{nullptr};

uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < (1u << 31))
        result <<= 1;
    return result;
}

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
size_t MipChainBytes(int width, int height, int mipCount, int format)
{
    size_t total = 0;
    for (int m = 0; m < mipCount; ++m)
        total += static_cast<size_t>(CalculateImageSize(std::max(width >> m, 1), std::max(height >> m, 1), format));
    return total;
}

// Converts every face and level from the file's format into the upload format. A
// compressed source is decoded into RGBA32 first; a compressed destination is not made
// on the CPU. Leaves convertedData null when the data cannot be converted.
void ConvertUploadData(void* userData)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    const int source = request.sourceFormat, destination = request.format;
    const int faces = request.kind == kAsyncUploadCube ? 6 : 1;
    const int mips = std::max(request.mipCount, 1);
    const size_t sourceFace = MipChainBytes(request.width, request.height, mips, source);
    const size_t destinationFace = MipChainBytes(request.width, request.height, mips, destination);
    if (request.readData == nullptr || sourceFace == 0 || destinationFace == 0 ||
        IsCompressedTextureFormat(destination) || sourceFace * faces > request.dataSize)
        return;
    uint8_t* out =
        static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelTexture, destinationFace * static_cast<size_t>(faces), 16));
    const bool compressed = IsCompressedTextureFormat(source);
    const uint8_t* in = request.readData;
    uint8_t* to = out;
    std::vector<uint8_t> decoded;
    for (int face = 0; face < faces; ++face) {
        for (int m = 0; m < mips; ++m) {
            const int w = std::max(request.width >> m, 1), h = std::max(request.height >> m, 1);
            const size_t inBytes = static_cast<size_t>(CalculateImageSize(w, h, source));
            ImageView from(w, h, GetRowBytesFromWidthAndFormat(w, source), source, const_cast<uint8_t*>(in));
            if (compressed) {
                const int pitch = (w + 3) & ~3, rows = (h + 3) & ~3;
                decoded.assign(static_cast<size_t>(pitch) * rows * 4, 0);
                if (!DecompressBlocks(source, w, h, in, inBytes, pitch, rows, decoded.data())) {
                    VORLA_FREE(kMemLabelTexture, out);
                    return;
                }
                from = ImageView(w, h, pitch * 4, kTexFormatRGBA32, decoded.data());
            }
            BlitImage(ImageView(w, h, GetRowBytesFromWidthAndFormat(w, destination), destination, to), from, 0u);
            in += inBytes;
            to += CalculateImageSize(w, h, destination);
        }
    }
    request.convertedData = out;
    request.dataSize = static_cast<uint32_t>(destinationFace * static_cast<size_t>(faces));
}

uint64_t RoundUpTo4(uint64_t bytes)
{
    return (bytes + 3) & ~uint64_t(3);
}

uint64_t PartBytes(const AsyncUploadRequest& request, const AsyncUploadPart& part)
{
    return static_cast<uint64_t>(part.imageSize) * static_cast<uint64_t>(std::max(request.imageCount, 0));
}

int FileFormat(const AsyncUploadRequest& request)
{
    return request.sourceFormat >= 0 ? request.sourceFormat : request.format;
}

// Where the block after one of the given bytes and format starts: each block begins at a
// multiple of 4 and is followed by the pixel of padding the row routines may read past an
// uncompressed image.
uint64_t BlockBytes(uint64_t bytes, int format)
{
    return RoundUpTo4(bytes + static_cast<uint64_t>(GetTextureDataPadding(format)));
}

// Ring bytes of a request: the data read, then its parts.
uint64_t StagingBytes(const AsyncUploadRequest& request)
{
    uint64_t total = BlockBytes(request.dataSize, FileFormat(request));
    if (request.hasParts) {
        total += BlockBytes(PartBytes(request, request.firstPart), request.firstPart.format);
        if (request.uploadSecond)
            total += BlockBytes(PartBytes(request, request.secondPart), request.secondPart.format);
    }
    return total;
}

// Makes the GPU-sized parts from the images read, as the synchronous upload makes its
// rescaled and padded copies. Levels the data does not have stay zero.
void MakeUploadParts(void* userData)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    const int format = request.format, mips = std::max(request.mipCount, 1);
    const AsyncUploadPart& first = request.firstPart;
    if (request.readData == nullptr || request.imageCount < 1 || first.data == nullptr ||
        (request.uploadSecond && request.secondPart.data == nullptr) || request.width < 1 || request.height < 1 ||
        static_cast<uint64_t>(request.imageSize) * static_cast<uint64_t>(request.imageCount) > request.dataSize ||
        request.imageSize <
            static_cast<uint32_t>(CalculateImageMipMapSize(request.width, request.height, format, mips)))
        return;
    TextureImageSet source, padded, rescaled;
    source.data = request.readData;
    source.format = format;
    source.imageSize = request.imageSize;
    for (const AsyncUploadPart* part : {&request.firstPart, &request.secondPart}) {
        if (part == &request.secondPart && !request.uploadSecond)
            break;
        if (part->width != first.width || part->height != first.height || part->mipCount != first.mipCount)
            return;
        std::memset(part->data, 0, static_cast<size_t>(PartBytes(request, *part)));
        // The second part is always the padded copy; the first one is too when padOnly.
        const bool isPadded = part == &request.secondPart || request.padOnly;
        if (isPadded && part->format != format)
            return;
        TextureImageSet& set = isPadded ? padded : rescaled;
        set.data = part->data;
        set.format = part->format;
        set.imageSize = part->imageSize;
    }
    MakeGPUSizedImages(source, request.width, request.height, mips, request.imageCount, first.width, first.height,
                       std::min(first.mipCount, mips), padded, rescaled);
    request.partsReady = true;
}

void RunPostProcessing(void* userData)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    if (request.hasParts)
        MakeUploadParts(userData);
    else
        ConvertUploadData(userData);
}

bool NeedsPostProcessing(const AsyncUploadRequest& request)
{
    return request.hasParts || (request.sourceFormat >= 0 && request.sourceFormat != request.format);
}
} // namespace

void RunAsJobOrInline(JobGroupHandle& group, JobFunction function, void* userData)
{
    if (GetJobQueue() != nullptr && GetJobQueueWorkerCount() > 0)
        ScheduleJob(group, function, userData, 0);
    else
        function(userData);
}

AsyncUploadStagingBuffer::AsyncUploadStagingBuffer(uint32_t capacity)
    : m_Data(static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelGfxDevice, capacity, 16))), m_Capacity(capacity)
{
}

AsyncUploadStagingBuffer::~AsyncUploadStagingBuffer()
{
    VORLA_FREE(kMemLabelGfxDevice, m_Data);
}

uint8_t* AsyncUploadStagingBuffer::Allocate(uint32_t n)
{
    const uint32_t R = m_Read.load(), W = m_Write.load(), C = m_Capacity;
    uint32_t start = W, room = 0;
    bool wrap = false;
    if (m_Wraps.load() != 0) {
        room = W < R ? R - W - 1 : 0;
    } else if (W >= R) {
        const uint32_t before = R == W ? C : R; // an empty ring may start again at 0
        if (C - W < n && before >= n) {
            wrap = true;
            start = 0;
            room = R == W ? C : R;
        } else {
            room = C - W;
        }
    }
    if (room < n)
        return nullptr;
    if (wrap) {
        if (R == W) {
            // Empty: both positions go back to the start without a wrap.
            m_Read.store(0);
            m_Write.store(0);
        } else {
            m_WrapEnd.store(W);
            m_Write.store(0);
            m_Wraps.fetch_add(1);
        }
    }
    m_Write.fetch_add(n);
    return m_Data + start;
}

void AsyncUploadStagingBuffer::Release(uint32_t bytes)
{
    uint32_t R = m_Read.load();
    if (m_Wraps.load() != 0 && R >= m_WrapEnd.load()) {
        m_Read.store(0);
        m_Wraps.fetch_sub(1);
        R = 0;
    }
    const uint32_t end = (m_Wraps.load() != 0 && R < m_WrapEnd.load()) ? m_WrapEnd.load() : m_Write.load();
    const uint32_t freed = std::min(bytes, end >= R ? end - R : 0);
    m_Read.store(R + freed);
    if (m_Wraps.load() != 0 && m_Read.load() >= m_WrapEnd.load()) {
        m_Read.store(0);
        m_Wraps.fetch_sub(1);
    }
}

AsyncUploadManager::AsyncUploadManager()
    : m_NewRequests(CreateAtomicQueue(kMemLabelGfxDevice)),
      m_QueueNodes(VorlaNew<AtomicNodePool>(kMemLabelGfxDevice, kSlotCount, kMemLabelGfxDevice)),
      m_FreeRequests(CreateAtomicStack(kMemLabelGfxDevice))
{
    for (int i = 0; i < kSlotCount; ++i)
        ReleaseRequest(VorlaNew<AsyncUploadRequest>(kMemLabelGfxDevice));
}

AsyncUploadManager::~AsyncUploadManager()
{
    for (Slot& slot : m_Slots) {
        if (slot.request != nullptr)
            AsyncReadManager::WaitDone(slot.read);
    }
    // The reader serves commands in order: once a close of each file read has been
    // served, no earlier read still signals a slot that is about to go away.
    for (const std::string& path : m_ReadPaths)
        GetAsyncReadManager().CloseFile(path.c_str());
    while (AsyncUploadRequest* request = DequeueNewRequest())
        ReleaseRequest(request);
    for (AsyncUploadRequest* request : m_ReadyForUpload)
        ReleaseRequest(request);
    for (Slot& slot : m_Slots) {
        if (slot.request != nullptr)
            ReleaseRequest(slot.request);
    }
    if (m_PendingRequest != nullptr)
        ReleaseRequest(m_PendingRequest);
    while (AtomicNode* node = m_FreeRequests->Pop())
        VorlaDelete(static_cast<AsyncUploadRequest*>(node->GetData(0)), kMemLabelGfxDevice);
    DestroyAtomicStack(m_FreeRequests, kMemLabelGfxDevice);
    DestroyAtomicQueue(m_NewRequests, kMemLabelGfxDevice);
    VorlaDelete(m_QueueNodes, kMemLabelGfxDevice);
    if (m_Ring != nullptr)
        VorlaDelete(m_Ring, kMemLabelGfxDevice);
}

void AsyncUploadManager::ReleaseRequest(AsyncUploadRequest* request)
{
    request->poolNode.SetData(0, request);
    m_FreeRequests->Push(&request->poolNode);
}

AsyncUploadRequest* AsyncUploadManager::DequeueNewRequest()
{
    // The node that comes out carries the payload but is generally not the one queued.
    AtomicNode* node = m_NewRequests->Dequeue();
    if (node == nullptr)
        return nullptr;
    AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(node->GetData(0));
    m_QueueNodes->Push(node);
    return request;
}

AsyncUploadRequest* AsyncUploadManager::AcquireUploadRequest()
{
    AtomicNode* node = m_FreeRequests->Pop();
    AsyncUploadRequest* request = node != nullptr ? static_cast<AsyncUploadRequest*>(node->GetData(0))
                                                  : VorlaNew<AsyncUploadRequest>(kMemLabelGfxDevice);
    const uint32_t ticket = request->completionTicket.load();
    // Fresh fields, the ticket kept (0 never names a pending request).
    request->textureID = 0;
    request->dataSize = 0;
    request->width = request->height = 0;
    request->format = 0;
    request->mipCount = 1;
    request->kind = kAsyncUploadTexture2D;
    request->dimension = 2;
    request->filter = 1;
    request->wrap = 0;
    request->anisoLevel = 1;
    request->mipBias = 0.0f;
    request->colorSpace = 0;
    request->fileOffset = 0;
    request->filePath.clear();
    request->archiveFolder.clear();
    request->name.clear();
    request->failed = false;
    request->readData = nullptr;
    request->ringBytes = 0;
    request->sourceFormat = -1;
    request->convertedData = nullptr;
    request->hasParts = request->uploadSecond = request->padOnly = request->partsReady = false;
    request->secondTextureID = 0;
    request->imageCount = 1;
    request->imageSize = 0;
    request->firstPart = request->secondPart = AsyncUploadPart();
    request->jobFence = JobGroupHandle();
    request->jobScheduled = false;
    request->completionTicket.store(ticket == 0 ? 1 : ticket);
    return request;
}

uint32_t AsyncUploadManager::QueueUploadRequest(AsyncUploadRequest* request)
{
    const uint32_t ticket = request->completionTicket.load();
    AtomicNode* node = m_QueueNodes->Take();
    node->SetData(0, request);
    m_NewRequests->Enqueue(node);
    m_Queued.fetch_add(1);
    return ticket;
}

bool AsyncUploadManager::ResolvePath(const AsyncUploadRequest& request, std::string& resolved) const
{
    // Paths come from serialized files: a file of the texture's own archive, or a plain
    // relative path inside the data folder, both held to the rule of archive node paths (no
    // empty, "." or ".." parts, no "\\" or ":"). Another archive, another file system
    // ("mem:", any "scheme:") and absolute or escaping paths are refused.
    static const char kArchivePrefix[] = "archive:/";
    const std::string& path = request.filePath;
    if (path.compare(0, sizeof(kArchivePrefix) - 1, kArchivePrefix) == 0) {
        const std::string& folder = request.archiveFolder;
        if (folder.size() <= sizeof(kArchivePrefix) - 1 || path.size() <= folder.size() + 1 ||
            path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '/' ||
            !IsValidArchivePath(path.c_str() + sizeof(kArchivePrefix) - 1, path.size() - (sizeof(kArchivePrefix) - 1)))
            return false;
        resolved = path;
        return true;
    }
    if (!IsValidArchivePath(path.c_str(), path.size()))
        return false;
    resolved = m_DataFolder.empty() ? path : m_DataFolder + "/" + path;
    return true;
}

void AsyncUploadManager::FinishJob(AsyncUploadRequest* request)
{
    if (request->jobScheduled)
        WaitForJobGroup(request->jobFence);
    request->jobScheduled = false;
}

void AsyncUploadManager::Complete(AsyncUploadRequest* request)
{
    FinishJob(request);
    if (request->convertedData != nullptr)
        VORLA_FREE(kMemLabelTexture, request->convertedData);
    request->convertedData = nullptr;
    if (m_Ring != nullptr && request->ringBytes != 0)
        m_Ring->Release(request->ringBytes);
    request->ringBytes = 0;
    request->readData = nullptr;
    m_Completed += 1;
    request->completionTicket.fetch_add(1);
    ReleaseRequest(request);
}

void AsyncUploadManager::CollectFinishedReads()
{
    for (int n = 0; n < kSlotCount; ++n) {
        Slot& slot = m_Slots[m_OldestSlot];
        if (slot.request == nullptr)
            break;
        const int status = slot.read.status.load();
        if (status == kAsyncReadDone) {
            AsyncUploadRequest* request = slot.request;
            if (NeedsPostProcessing(*request)) {
                if (!request->jobScheduled) {
                    request->jobScheduled = true;
                    RunAsJobOrInline(request->jobFence, RunPostProcessing, request);
                }
                // Later slots wait behind this one so that uploads keep the read order.
                if (!IsJobGroupDone(request->jobFence))
                    break;
            }
            m_ReadyForUpload.push_back(request);
        } else if (status == kAsyncReadFailed) {
            PrintfConsole("async texture load: failed to load %s from %s\n", slot.request->name.c_str(),
                          slot.request->filePath.c_str());
            Complete(slot.request);
        } else {
            break;
        }
        slot.request = nullptr;
        slot.read.status.store(kAsyncReadIdle);
        m_OldestSlot = (m_OldestSlot + 1) % kSlotCount;
    }
}

bool UploadCubemapData(TextureID texture, const uint8_t* data, size_t totalSize, size_t faceSize, int width,
                       int mipCount, int format, uint32_t uploadFlags, int colorSpace, GfxDevice& device)
{
    device.UploadTextureCube(texture, data, totalSize, faceSize, width, format, mipCount, uploadFlags, colorSpace);
    return true;
}

namespace {
void UploadPart(GfxDevice& device, const AsyncUploadRequest& request, const AsyncUploadPart& part, TextureID texture)
{
    device.UploadTexture2D(texture, request.dimension, part.data, part.imageSize, part.width, part.height, part.format,
                           part.mipCount, 0, 0, request.colorSpace);
    const bool npot = !IsPowerOfTwo(part.width) || !IsPowerOfTwo(part.height);
    device.SetTextureParams(texture, request.dimension, request.filter, npot ? 1 : request.wrap, request.anisoLevel,
                            request.mipBias, part.mipCount > 1, request.colorSpace, 0);
}
} // namespace

bool AsyncUploadManager::Upload(GfxDevice& device, AsyncUploadRequest& request)
{
    FinishJob(&request);
    if (request.hasParts) {
        if (!request.partsReady || request.kind != kAsyncUploadTexture2D)
            return false;
        UploadPart(device, request, request.firstPart, request.textureID);
        if (request.uploadSecond)
            UploadPart(device, request, request.secondPart, request.secondTextureID);
        return true;
    }
    const bool convert = request.sourceFormat >= 0 && request.sourceFormat != request.format;
    if (convert && request.convertedData == nullptr)
        return false;
    const uint8_t* pixels = convert ? request.convertedData : request.readData;
    if (pixels == nullptr)
        return false;
    if (request.kind == kAsyncUploadCube) {
        const size_t faceBytes = request.dataSize / 6;
        UploadCubemapData(request.textureID, pixels, request.dataSize, faceBytes, request.width, request.mipCount,
                          request.format, 0, request.colorSpace, device);
    } else if (request.kind == kAsyncUploadTexture2D) {
        device.UploadTexture2D(request.textureID, request.dimension, pixels, request.dataSize, request.width,
                               request.height, request.format, request.mipCount, 0, 0, request.colorSpace);
    } else {
        return false;
    }
    const bool npot = !IsPowerOfTwo(request.width) || !IsPowerOfTwo(request.height);
    device.SetTextureParams(request.textureID, request.kind == kAsyncUploadCube ? 4 : request.dimension, request.filter,
                            npot ? 1 : request.wrap, request.anisoLevel, request.mipBias, request.mipCount > 1,
                            request.colorSpace, 0);
    return true;
}

void AsyncUploadManager::ProcessUploads(GfxDevice& device, int timeSliceMS, int ringSizeMB, TextureID until)
{
    const auto start = std::chrono::steady_clock::now();
    const double budget = static_cast<double>(timeSliceMS) / 1000.0;
    CollectFinishedReads();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < budget &&
           !m_ReadyForUpload.empty()) {
        AsyncUploadRequest* request = m_ReadyForUpload.front();
        m_ReadyForUpload.pop_front();
        if (!Upload(device, *request))
            ErrorString("AsyncResourceUpload failed.");
        else if (!request->name.empty())
            device.SetTextureName(request->textureID, request->name.c_str());
        const TextureID uploaded = request->textureID;
        Complete(request);
        if (until != 0 && uploaded == until)
            break;
    }
    ResizeStagingBuffer(ringSizeMB);
    ScheduleReads();
}

void AsyncUploadManager::SyncUpload(GfxDevice& device, TextureID texture, AsyncUploadRequest* request, uint32_t ticket,
                                    int ringSizeMB)
{
    if (request == nullptr)
        return;
    while (request->completionTicket.load() == ticket) {
        ProcessUploads(device, 2, ringSizeMB, texture);
        if (request->completionTicket.load() != ticket)
            break;
        Slot& oldest = m_Slots[m_OldestSlot];
        if (oldest.request != nullptr)
            AsyncReadManager::WaitDone(oldest.read);
        else if (m_Queued.load() == m_Completed && m_ReadyForUpload.empty())
            break; // nothing left that could complete it
    }
}

void AsyncUploadManager::ResizeStagingBuffer(int ringSizeMB)
{
    if (m_Issued != m_Completed || !m_ReadyForUpload.empty())
        return;
    uint32_t expected = m_Issued;
    if (m_PendingRequest == nullptr && m_Queued.compare_exchange_strong(expected, 0)) {
        if (m_Ring != nullptr)
            VorlaDelete(m_Ring, kMemLabelGfxDevice);
        m_Ring = nullptr;
        m_WantedSize = 0;
        m_Issued = m_Completed = 0;
        return;
    }
    // The ring size comes from stored quality settings: it is held to the largest staging
    // size a request may ask for, so that no stored value can make a 2 GB buffer.
    const int maximumMB = static_cast<int>(std::max<uint32_t>(m_MaximumBytes >> 20, 1));
    const uint32_t configured = static_cast<uint32_t>(std::clamp(ringSizeMB, 1, maximumMB)) << 20;
    m_WantedSize = std::max(m_WantedSize, configured);
    if (m_Ring == nullptr || m_WantedSize > m_Ring->GetCapacity()) {
        if (m_Ring != nullptr)
            VorlaDelete(m_Ring, kMemLabelGfxDevice);
        m_Ring = VorlaNew<AsyncUploadStagingBuffer>(kMemLabelGfxDevice, RoundUpToPowerOfTwo(m_WantedSize));
        m_LargestSize = std::max(m_LargestSize, m_Ring->GetCapacity());
    }
}

void AsyncUploadManager::ScheduleReads()
{
    if (m_Ring == nullptr)
        return;
    for (;;) {
        AsyncUploadRequest* request = m_PendingRequest;
        m_PendingRequest = nullptr;
        if (request == nullptr && (request = DequeueNewRequest()) == nullptr)
            return;
        Slot& slot = m_Slots[m_NextSlot];
        const uint64_t size = StagingBytes(*request);
        std::string path;
        if (request->dataSize == 0 || size > m_MaximumBytes || !ResolvePath(*request, path)) {
            if (size > m_MaximumBytes)
                ErrorFormat("AsyncResourceUpload: %s asks for %llu bytes, more than the upload buffer's maximum of %u",
                            request->name.c_str(), static_cast<unsigned long long>(size), m_MaximumBytes);
            else
                ErrorFormat("AsyncResourceUpload: %s has no data or a path outside the data folder (%s)",
                            request->name.c_str(), request->filePath.c_str());
            m_Issued += 1;
            Complete(request);
            continue;
        }
        if (slot.request != nullptr) {
            m_PendingRequest = request;
            return;
        }
        if (size >= m_Ring->GetCapacity())
            m_WantedSize = std::max(m_WantedSize, static_cast<uint32_t>(size));
        uint8_t* destination = m_Ring->Allocate(static_cast<uint32_t>(size));
        if (destination == nullptr) {
            m_PendingRequest = request;
            return;
        }
        request->readData = destination;
        if (request->hasParts) {
            // The parts follow the bytes before them, as StagingBytes counts them.
            request->firstPart.data = destination + BlockBytes(request->dataSize, FileFormat(*request));
            if (request->uploadSecond)
                request->secondPart.data = request->firstPart.data + BlockBytes(PartBytes(*request, request->firstPart),
                                                                                request->firstPart.format);
        }
        request->ringBytes = static_cast<uint32_t>(size);
        slot.request = request;
        slot.read.path = EngineString(path.c_str());
        slot.read.destination = destination;
        slot.read.size = request->dataSize;
        slot.read.offset = request->fileOffset;
        slot.read.bytesRead = 0;
        m_ReadPaths.insert(path);
        GetAsyncReadManager().Request(slot.read);
        m_Issued += 1;
        m_NextSlot = (m_NextSlot + 1) % kSlotCount;
    }
}

AsyncUploadManager& GetAsyncUploadManager()
{
    AsyncUploadManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    AsyncUploadManager* made = VorlaNew<AsyncUploadManager>(kMemLabelGfxDevice);
    if (s_Manager.compare_exchange_strong(manager, made, std::memory_order_acq_rel))
        return *made;
    VorlaDelete(made, kMemLabelGfxDevice);
    return *manager;
}

AsyncUploadManager* GetAsyncUploadManagerPtr()
{
    return s_Manager.load(std::memory_order_acquire);
}

void DestroyAsyncUploadManager()
{
    if (AsyncUploadManager* manager = s_Manager.exchange(nullptr))
        VorlaDelete(manager, kMemLabelGfxDevice);
}
