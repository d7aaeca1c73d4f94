#include "Runtime/camera/renderers/RenderNodeQueue.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/renderers/MaterialDataHooks.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/lighting/Projector.h"

namespace {

constexpr int32_t kMinimumEntriesPerJob = 128;
constexpr int32_t kMaxPrepareJobs = 16;
constexpr int kVisibleListCount = 5;

struct PrepareRegistryEntry
{
    RenderNodeCreateJobDataFunction create;
    RenderNodeDestroyJobDataFunction destroy;
    RenderNodeMainPrepareFunction mainThreadPrepare;
    RenderNodeJobPrepareFunction jobPrepare;
};

PrepareRegistryEntry gPrepareRegistry[kRendererTypeCount] = {};

// Node arrays of finished queues, kept for later preparations: a camera's array is large
// enough that a fresh one each frame comes from the system and faults its pages in. The
// arrays carry a long-lived label, so that they pin no block of the temporary allocators.
constexpr MemoryLabel kNodeStorageLabel = kMemLabelRenderer;
constexpr int kCachedNodeArrays = 4;
constexpr size_t kMaxCachedNodeArrayBytes = size_t(16) << 20;

struct NodeStorageCache
{
    Mutex mutex;
    dynamic_array<RenderNode> arrays[kCachedNodeArrays] = {
        dynamic_array<RenderNode>(kNodeStorageLabel), dynamic_array<RenderNode>(kNodeStorageLabel),
        dynamic_array<RenderNode>(kNodeStorageLabel), dynamic_array<RenderNode>(kNodeStorageLabel)};
};

NodeStorageCache& GetNodeStorageCache()
{
    static NodeStorageCache cache;
    return cache;
}

// Gives an empty queue array without storage the largest cached array, or the long-lived
// label when the cache has none.
void TakeCachedNodeStorage(dynamic_array<RenderNode>& nodes)
{
    if (!nodes.empty() || nodes.capacity() != 0)
        return;
    NodeStorageCache& cache = GetNodeStorageCache();
    MutexAutoLock lock(cache.mutex);
    dynamic_array<RenderNode>* best = nullptr;
    for (dynamic_array<RenderNode>& cached : cache.arrays)
        if (cached.capacity() != 0 && (best == nullptr || cached.capacity() > best->capacity()))
            best = &cached;
    if (best != nullptr)
        nodes.swap(*best);
    else
        nodes.set_label(kNodeStorageLabel);
}

// Keeps the storage of an emptied queue array: in a free slot, or in place of a smaller
// array (which the queue then frees).
void ReturnNodeStorage(dynamic_array<RenderNode>& nodes)
{
    if (!nodes.empty() || nodes.capacity() == 0 || nodes.get_label() != kNodeStorageLabel ||
        nodes.capacity() * sizeof(RenderNode) > kMaxCachedNodeArrayBytes)
        return;
    NodeStorageCache& cache = GetNodeStorageCache();
    MutexAutoLock lock(cache.mutex);
    dynamic_array<RenderNode>* smallest = &cache.arrays[0];
    for (dynamic_array<RenderNode>& cached : cache.arrays)
        if (cached.capacity() < smallest->capacity())
            smallest = &cached;
    if (smallest->capacity() < nodes.capacity())
        nodes.swap(*smallest);
}

const SceneNode& EntryNode(const RenderNodeVisibleList& list, int32_t entry)
{
    return list.nodes[list.indices[entry]];
}

// A node whose renderer was destroyed after culling (by "OnWillRenderObject" or
// "OnPreRender") is pending removal: its renderer may already be freed, so nothing of it is
// read.
bool EntrySkipped(const RenderNodeVisibleList& list, int32_t entry)
{
    const SceneNode& node = EntryNode(list, entry);
    return node.pendingRemoval || node.renderer == nullptr;
}

uint32_t EntryType(const RenderNodeVisibleList& list, int32_t entry)
{
    return EntryNode(list, entry).renderer->GetRendererType();
}

struct PrepareContext
{
    RenderNodePrepareJob jobs[kMaxPrepareJobs];
    int32_t jobCount;
};

thread_local RenderNodeMaterialShare* tMaterialShare = nullptr;

uint64_t NextQueueSerial()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Walks the job's range across the five lists in order.
void RunPrepareJob(void* userData, uint32_t jobIndex)
{
    RenderNodePrepareJob& job = static_cast<PrepareContext*>(userData)->jobs[jobIndex];
    RenderNodeMaterialShare* const outerShare = tMaterialShare;
    tMaterialShare = &job.materialShare;
    // The job's nodes start zeroed, written here rather than by the main thread: the job
    // fills them next, while they are in this core's cache.
    std::memset(static_cast<void*>(job.nodes + job.nodeWrite), 0, sizeof(RenderNode) * size_t(job.rangeCount));
    int32_t remainingStart = job.rangeStart;
    const int32_t rangeEnd = job.rangeStart + job.rangeCount;
    int32_t listBase = 0;
    for (int32_t l = 0; l < kVisibleListCount && remainingStart < rangeEnd; ++l) {
        const RenderNodeVisibleList& list = job.cullResults->lists[l];
        const int32_t listEnd = listBase + list.count;
        if (remainingStart < listEnd) {
            const int32_t end = (rangeEnd < listEnd ? rangeEnd : listEnd) - listBase;
            int32_t entry = remainingStart - listBase;
            while (entry < end) {
                if (EntrySkipped(list, entry)) {
                    ++entry;
                    continue;
                }
                const uint32_t type = EntryType(list, entry);
                RenderNodeJobPrepareFunction prepare =
                    type < kRendererTypeCount && gPrepareRegistry[type].jobPrepare != nullptr
                        ? gPrepareRegistry[type].jobPrepare
                        : &DeferRenderNodesToMainThread;
                const int32_t consumed = prepare(job, l, entry, end);
                entry += consumed > 0 ? consumed : 1;
            }
            remainingStart = listEnd;
        }
        listBase = listEnd;
    }
    tMaterialShare = outerShare;
}

// Drops the callback nodes a previous preparation appended after the renderer nodes.
void DropProviderNodes(dynamic_array<RenderNode>& nodes, uint32_t first, uint32_t count)
{
    if (count == 0)
        return;
    for (uint32_t i = first; i < first + count; ++i)
        if (nodes[i].cleanupCallback != nullptr)
            nodes[i].cleanupCallback(nodes.data(), i);
    nodes.resize(first);
}

// Each provider's callback node and each listed projector's, in render-queue order, from
// index `first` (the renderer nodes are those before it); the count added.
uint32_t AppendProviderNodes(RenderNode* nodes, uint32_t first, PageBuffer& allocator, bool replacementShader)
{
    const RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return 0;
    uint32_t added = 0;
    for (const auto& [renderQueue, provider] : manager->GetRenderNodeProviders()) {
        RenderNode& node = nodes[first + added];
        ClearCallbackNode(node, renderQueue);
        if (provider->FillCallbackNode(node, allocator))
            ++added;
        else
            std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
    }
    const uint32_t providerNodes = added;
    for (const RenderManager::ProjectorEntry& entry : manager->GetProjectors())
        added += entry.projector->AddRenderNode(entry.renderQueue, first + added, nodes, first, allocator,
                                                replacementShader);
    if (added != providerNodes)
        std::stable_sort(nodes + first, nodes + first + added,
                         [](const RenderNode& a, const RenderNode& b) { return a.layer < b.layer; });
    return added;
}

} // namespace

void ClearCallbackNode(RenderNode& node, int32_t renderQueue)
{
    std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
    node.nodeKind = kRenderNodeKindCallback;
    node.layer = renderQueue;
    node.lightProbeProxyVolumeIndex = -1;
    node.reflectionProbeIndex0 = -1;
    node.reflectionProbeIndex1 = -1;
    node.lightProbeCoords.tetIndex = -1;
}

RenderNodeMaterialShare* GetPreparingMaterialShare()
{
    return tMaterialShare;
}

RenderNodeQueue::RenderNodeQueue(MemoryLabel label)
    : m_Nodes(label), m_Allocator(label, "RenderNodeQueue"), m_NodeCount(0), m_ProviderNodeCount(0),
      m_Serial(NextQueueSerial())
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    const MaterialDataHooks& hooks = GetMaterialDataHooks();
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
        RenderNode& node = m_Nodes[i];
        if (node.cleanupCallback != nullptr)
            node.cleanupCallback(m_Nodes.data(), static_cast<uint32_t>(i));
        if (node.customProperties != nullptr)
            node.customProperties->Release();
        for (int32_t m = 0; m < node.materialCount; ++m)
            if (node.materials[m].sharedMaterialData != nullptr && node.materials[m].holdsReference != 0 &&
                hooks.releaseSharedMaterialData != nullptr)
                hooks.releaseSharedMaterialData(node.materials[m].sharedMaterialData);
    }
    m_Nodes.clear();
    ReturnNodeStorage(m_Nodes);
    m_Allocator.FreeAllPages();
}

void RegisterRenderNodePrepare(uint32_t rendererType, RenderNodeMainPrepareFunction mainThreadPrepare,
                               RenderNodeJobPrepareFunction jobPrepare, RenderNodeCreateJobDataFunction create,
                               RenderNodeDestroyJobDataFunction destroy)
{
    if (rendererType >= kRendererTypeCount)
        return;
    gPrepareRegistry[rendererType] = PrepareRegistryEntry{create, destroy, mainThreadPrepare, jobPrepare};
}

int32_t DeferRenderNodesToMainThread(RenderNodePrepareJob& job, int32_t list, int32_t first, int32_t end)
{
    const RenderNodeVisibleList& visible = job.cullResults->lists[list];
    const uint32_t type = EntryType(visible, first);
    int32_t entry = first;
    for (; entry < end; ++entry) {
        if (EntrySkipped(visible, entry))
            continue;
        if (EntryType(visible, entry) != type)
            break;
        job.mainThreadEntries.push_back(RenderNodeDeferredEntry{list, entry});
    }
    return entry - first;
}

bool PrepareRenderNodes(const RendererCullResults& cullResults, uint32_t options, RenderNodeQueue& queue)
{
    int32_t total = 0;
    for (const RenderNodeVisibleList& list : cullResults.lists)
        total += list.count;
    if (total == 0)
        return false;

    PrepareContext* context = VorlaNew<PrepareContext>(kMemLabelTempJobAlloc);
    void* jobData[kRendererTypeCount] = {};
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (gPrepareRegistry[type].create != nullptr)
            jobData[type] = gPrepareRegistry[type].create();

    const uint32_t startCount = queue.m_NodeCount;
    dynamic_array<RenderNode>& nodes = queue.m_Nodes;
    TakeCachedNodeStorage(nodes);
    DropProviderNodes(nodes, startCount, queue.m_ProviderNodeCount);
    queue.m_ProviderNodeCount = 0;
    const RenderManager* manager = GetRenderManagerPtr();
    const uint32_t providerCapacity =
        (options & kPrepareAddProviderNodes) != 0 && manager != nullptr ? manager->GetProviderNodeCapacity() : 0;
    // Left uninitialised here: each preparation job zeroes its own range, the provider
    // nodes are zeroed as they are appended.
    nodes.resize_uninitialized(startCount + static_cast<size_t>(total) + providerCapacity);

    IndexBlock ranges[kMaxPrepareJobs];
    context->jobCount = SplitIntoBlocksWithMinimum(ranges, total, kMinimumEntriesPerJob);
    if (context->jobCount > kMaxPrepareJobs)
        context->jobCount = kMaxPrepareJobs;
    const LightProbeContext lightProbeContext = MakeLightProbeContext();
    for (int32_t j = 0; j < context->jobCount; ++j) {
        RenderNodePrepareJob& job = context->jobs[j];
        job.cullResults = &cullResults;
        job.nodes = nodes.data();
        job.options = options;
        job.lightProbeContext = &lightProbeContext;
        job.jobData = jobData;
        job.rangeStart = static_cast<int32_t>(ranges[j].m_StartIndex);
        job.rangeCount = static_cast<int32_t>(ranges[j].m_Count);
        job.nodeWrite = startCount + static_cast<uint32_t>(job.rangeStart);
        job.allocator.Start(queue.m_Allocator);
        job.mainThreadEntries.set_label(kMemLabelTempJobAlloc);
    }

    // Entries beyond the last job's range (none unless the job count was capped) are
    // zeroed like the others.
    const int32_t covered = context->jobCount > 0 ? context->jobs[context->jobCount - 1].rangeStart +
                                                        context->jobs[context->jobCount - 1].rangeCount
                                                  : 0;
    if (covered < total)
        std::memset(static_cast<void*>(nodes.data() + startCount + covered), 0,
                    sizeof(RenderNode) * size_t(total - covered));

    JobGroupHandle handle;
    ScheduleJobForEach(handle, &RunPrepareJob, context, context->jobCount, nullptr, kJobScheduleImmediate);
    WaitForJobGroup(handle);

    // Combine: each job filled nodes from its range start; close the gaps between them.
    uint32_t count = startCount;
    for (int32_t j = 0; j < context->jobCount; ++j) {
        const RenderNodePrepareJob& job = context->jobs[j];
        const uint32_t first = startCount + static_cast<uint32_t>(job.rangeStart);
        for (uint32_t i = first; i < job.nodeWrite; ++i, ++count)
            if (i != count)
                nodes[count] = nodes[i];
    }

    // The main-thread step, in job order.
    PageBuffer mainAllocator;
    mainAllocator.Start(queue.m_Allocator);
    for (int32_t j = 0; j < context->jobCount; ++j) {
        for (const RenderNodeDeferredEntry& deferred : context->jobs[j].mainThreadEntries) {
            const RenderNodeVisibleList& list = cullResults.lists[deferred.list];
            BaseRenderer* renderer = EntryNode(list, deferred.entry).renderer;
            if (renderer == nullptr)
                continue;
            if ((options & kPrepareShadowCastersOnly) != 0 && renderer->GetCastShadows() == 0)
                continue;
            RenderNodePrepareEntry entry;
            entry.renderer = renderer;
            entry.lodFade = list.lodFades != nullptr ? list.lodFades[deferred.entry] : 0.0f;
            entry.nodeIndex = count;
            entry.allocator = &mainAllocator;
            const uint32_t type = renderer->GetRendererType();
            RenderNodeMainPrepareFunction prepare =
                type < kRendererTypeCount ? gPrepareRegistry[type].mainThreadPrepare : nullptr;
            const uint32_t added =
                prepare != nullptr ? prepare(nodes.data(), entry) : renderer->AddAsRenderNode(nodes.data(), entry);
            if (added != static_cast<uint32_t>(-1))
                ++count;
        }
    }
    queue.m_NodeCount = count;
    if (providerCapacity != 0)
        queue.m_ProviderNodeCount =
            AppendProviderNodes(nodes.data(), count, mainAllocator, (options & kPrepareReplacementShader) != 0);
    nodes.resize(queue.m_NodeCount + queue.m_ProviderNodeCount);

    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (gPrepareRegistry[type].destroy != nullptr)
            gPrepareRegistry[type].destroy(jobData[type]);
    VorlaDelete(context, kMemLabelTempJobAlloc);
    return queue.m_NodeCount != startCount;
}
