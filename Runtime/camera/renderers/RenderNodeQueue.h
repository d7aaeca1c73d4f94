// RenderNodeQueue: one camera's array of RenderNodes, built from the visible scene nodes
// after culling, mostly on job threads, and read by the render loops. Per-node arrays
// live in the queue's page allocator and die with it.
#pragma once

#include <cstdint>

#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/PageAllocator.h"
#include "Runtime/lighting/RendererProbeServices.h"

class RenderNodeQueue
{
public:
    explicit RenderNodeQueue(MemoryLabel label = kMemLabelRenderer);
    // Runs each node's clean-up and drops the references the nodes hold.
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    dynamic_array<RenderNode>& GetNodeArray() { return m_Nodes; }
    const RenderNode* GetNodes() const { return m_Nodes.data(); }
    RenderNode* GetNodes() { return m_Nodes.data(); }
    // The nodes prepared from visible renderers, from index 0.
    uint32_t GetNodeCount() const { return m_NodeCount; }
    // The callback nodes of the render manager's providers, which follow the renderer nodes.
    uint32_t GetProviderNodeCount() const { return m_ProviderNodeCount; }
    uint32_t GetTotalNodeCount() const { return m_NodeCount + m_ProviderNodeCount; }
    PageAllocator& GetAllocator() { return m_Allocator; }
    // Tells this queue from every other one made in the process (never 0): draw callbacks
    // may keep what they looked up for one node for the next nodes of the same queue.
    uint64_t GetSerial() const { return m_Serial; }

private:
    friend bool PrepareRenderNodes(const struct RendererCullResults&, uint32_t, RenderNodeQueue&);

    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_Allocator;
    uint32_t m_NodeCount;
    uint32_t m_ProviderNodeCount;
    uint64_t m_Serial;
};

// One of the cull's visible lists: indices into a node array, with a LOD fade per entry
// (null: 0 for all).
struct RenderNodeVisibleList
{
    const SceneNode* nodes = nullptr;
    const int32_t* indices = nullptr;
    const float* lodFades = nullptr;
    int32_t count = 0;
};

// The five visible lists: static renderers, dynamic renderers, the scene's intermediate
// renderers, the camera's intermediate renderers and the module-provided list.
struct RendererCullResults
{
    RenderNodeVisibleList lists[5];
};

enum RenderNodePrepareOptions : uint32_t
{
    kPrepareAddProviderNodes = 1,
    kPrepareProbeData = 2,
    kPrepareShadowCastersOnly = 4,
    // The camera draws with a replacement shader: projectors add no nodes.
    kPrepareReplacementShader = 8,
};

// A visible entry left for the main thread.
struct RenderNodeDeferredEntry
{
    int32_t list;
    int32_t entry;
};

// Per slot index (the first few), the material a preparation job acquired last there:
// later slots of the same material in that job borrow its reference instead of taking one
// each (the queue holds both nodes, so the reference lives as long as the borrowers).
struct RenderNodeMaterialShare
{
    static const int kSlots = 4;
    struct Entry
    {
        int32_t materialID = 0;
        SharedMaterialData* data = nullptr;
        int32_t customRenderQueue = -1;
    };
    Entry slots[kSlots];
};

// The share of the preparation job running on this thread; null outside one.
RenderNodeMaterialShare* GetPreparingMaterialShare();

// The share of one preparation job.
struct RenderNodePrepareJob
{
    const RendererCullResults* cullResults;
    RenderNode* nodes;
    uint32_t options;
    const LightProbeContext* lightProbeContext;
    void* const* jobData; // per renderer type, from the create functions
    int32_t rangeStart;
    int32_t rangeCount;
    uint32_t nodeWrite; // next node this job fills
    PageBuffer allocator;
    dynamic_array<RenderNodeDeferredEntry> mainThreadEntries;
    RenderNodeMaterialShare materialShare;
};

// Handles the run of entries of one renderer type in list `list` from `first` (below
// `end`) and returns how many it consumed (at least 1); it stops at another type. `first`
// has a live renderer; an entry after it pending removal (or without renderer) is passed
// over before anything of its renderer is read, since a script may have destroyed it.
typedef int32_t (*RenderNodeJobPrepareFunction)(RenderNodePrepareJob& job, int32_t list, int32_t first, int32_t end);
typedef uint32_t (*RenderNodeMainPrepareFunction)(RenderNode* nodes, const RenderNodePrepareEntry& entry);
typedef void* (*RenderNodeCreateJobDataFunction)();
typedef void (*RenderNodeDestroyJobDataFunction)(void* data);

void RegisterRenderNodePrepare(uint32_t rendererType, RenderNodeMainPrepareFunction mainThreadPrepare,
                               RenderNodeJobPrepareFunction jobPrepare, RenderNodeCreateJobDataFunction create,
                               RenderNodeDestroyJobDataFunction destroy);

// The default job step: every entry of the run that is not pending removal goes to the
// job's main-thread list.
int32_t DeferRenderNodesToMainThread(RenderNodePrepareJob& job, int32_t list, int32_t first, int32_t end);

// Clears the node to a callback node drawing at the render queue (no probes of any kind).
void ClearCallbackNode(RenderNode& node, int32_t renderQueue);

// Builds the queue from the cull results; true when renderer nodes were added. With
// kPrepareAddProviderNodes each render-node provider of the render manager appends its
// callback node after them, and so does each projector of its list that touches one of
// them; the callback nodes are kept in render-queue order.
bool PrepareRenderNodes(const RendererCullResults& cullResults, uint32_t options, RenderNodeQueue& queue);
