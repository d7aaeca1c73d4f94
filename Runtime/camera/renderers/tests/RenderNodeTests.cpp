// Render nodes: the default fill, material flattening on the main thread and on workers,
// probe data, and queues built by PrepareRenderNodes from visible lists.
#include <algorithm>
#include <atomic>
#include <set>

#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/renderers/MaterialDataHooks.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/tests/RendererTestSupport.h"
#include "Runtime/foundation/jobs/JobSystem.h"

// Stand-in shared material data with a reference count.
class SharedMaterialData
{
public:
    std::atomic<int> refs{1};
    int32_t queue = 2000;
};

namespace {

SharedMaterialData gDefaultMaterial;
SharedMaterialData gLoadedMaterial;
int32_t gLoadedMaterialID = 0;

SharedMaterialData* AcquireMain(int32_t id, int32_t* queue)
{
    SharedMaterialData* data = id == gLoadedMaterialID && id != 0 ? &gLoadedMaterial : &gDefaultMaterial;
    *queue = data == &gDefaultMaterial ? -1 : data->queue;
    ++data->refs;
    return data;
}

bool AcquireThreaded(int32_t id, SharedMaterialData** out, int32_t* queue)
{
    if (id != 0 && id != gLoadedMaterialID)
        return false;
    *out = AcquireMain(id, queue);
    return true;
}

void Release(SharedMaterialData* data)
{
    --data->refs;
}

// A draw callback that draws nothing: a value the later queue must not see.
void DrawNothing(const RenderNodeQueue&, uint32_t, const ShaderPassState&, int) {}

// Fills every entry of the run on the worker, deferring those whose materials cannot be
// flattened there.
int32_t FillOnWorker(RenderNodePrepareJob& job, int32_t list, int32_t first, int32_t end)
{
    const RenderNodeVisibleList& visible = job.cullResults->lists[list];
    for (int32_t entry = first; entry < end; ++entry) {
        BaseRenderer* renderer = visible.nodes[visible.indices[entry]].renderer;
        RenderNode& node = job.nodes[job.nodeWrite];
        renderer->FillRenderNodeCommon(node, 0.0f);
        if (!renderer->FlattenMaterialsThreaded(job.allocator, node)) {
            job.mainThreadEntries.push_back(RenderNodeDeferredEntry{list, entry});
            continue;
        }
        node.cleanupCallback = nullptr;
        ++job.nodeWrite;
    }
    return end - first;
}

class RenderNodeTest : public RendererSceneTest
{
protected:
    void SetUp() override
    {
        RendererSceneTest::SetUp();
        GetMaterialDataHooks() = MaterialDataHooks{&AcquireMain, &AcquireThreaded, &Release};
        gDefaultMaterial.refs = 1;
        gLoadedMaterial.refs = 1;
    }
    void TearDown() override
    {
        GetMaterialDataHooks() = MaterialDataHooks{};
        RegisterRenderNodePrepare(kRendererTypeMesh, nullptr, nullptr, nullptr, nullptr);
        RendererSceneTest::TearDown();
    }
    static std::vector<int32_t> FirstIndices(int32_t count)
    {
        std::vector<int32_t> indices(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            indices[static_cast<size_t>(i)] = i;
        return indices;
    }
    // The scene's dynamic nodes as the one visible list.
    RendererCullResults VisibleScene(std::vector<int32_t>& indices)
    {
        RendererCullResults results;
        results.lists[1].nodes = GetRendererScene().GetDynamicNodes();
        results.lists[1].indices = indices.data();
        results.lists[1].count = static_cast<int32_t>(indices.size());
        return results;
    }
};

} // namespace

TEST_F(RenderNodeTest, MaterialSlotsFlattenWithTheDefaultMaterialForEmptyOnes)
{
    BoxRenderer& renderer = MakeRenderer("Slots");
    PageAllocator pages(kMemLabelRenderer, "Test");
    PageBuffer buffer;
    buffer.Start(pages);
    RenderNode node = {};

    renderer.SetMaterialCount(0);
    RenderNodePrepareEntry entry{&renderer, 0.5f, 0, &buffer};
    EXPECT_EQ(renderer.FillRenderNode(&node, entry), 0u);
    EXPECT_EQ(node.materialCount, 0);
    EXPECT_EQ(node.materials, nullptr);
    EXPECT_EQ(node.subsetIndices, nullptr);
    EXPECT_EQ(node.lodFade, 0.5f);
    EXPECT_EQ(node.instanceID, renderer.GetInstanceID());
    EXPECT_EQ(node.sortingKey, 0x80008000u);
    EXPECT_EQ(node.reflectionProbeIndex0, -1);
    EXPECT_EQ(node.reflectionProbeIndex1, -1);
    EXPECT_EQ(node.reflectionProbeBounds, renderer.GetWorldAABB());
    EXPECT_EQ(node.lightProbeCoords.tetIndex, -1);
    EXPECT_EQ(renderer.GetLastLightProbeTetIndex(), -1);

    // Light-probe usage 2 without a volume is 1 in the node; the renderer keeps 2.
    renderer.SetLightProbeUsage(kLightProbeUsageProxyVolume);
    renderer.SetMaterialCount(1);
    renderer.FillRenderNode(&node, entry);
    EXPECT_EQ((node.rendererFlags & kRendererFlagLightProbeMask) >> kRendererFlagLightProbeShift, 1u);
    EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1);
    EXPECT_EQ(renderer.GetLightProbeUsage(), 2u);
    // Slot id 0: the default material with queue -1, one reference taken.
    ASSERT_EQ(node.materialCount, 1);
    EXPECT_EQ(node.materials[0].sharedMaterialData, &gDefaultMaterial);
    EXPECT_EQ(node.materials[0].customRenderQueue, -1);
    EXPECT_EQ(gDefaultMaterial.refs, 2);
    EXPECT_EQ(node.subsetIndices[0], 0);
    Release(node.materials[0].sharedMaterialData);
    pages.FreeAllPages();
}

TEST_F(RenderNodeTest, ThreadedFlatteningFailsForAnUnloadedMaterialAndKeepsNoReference)
{
    BoxRenderer& renderer = MakeRenderer("Threaded");
    PageAllocator pages(kMemLabelRenderer, "Test");
    PageBuffer buffer;
    buffer.Start(pages);
    RenderNode node = {};
    gLoadedMaterialID = renderer.GetGameObject().GetInstanceID(); // an id that resolves
    renderer.SetMaterialCount(3);
    renderer.SetMaterial(0, 0);
    renderer.SetMaterial(1, gLoadedMaterialID);
    renderer.SetMaterial(2, 0);
    ASSERT_TRUE(renderer.FlattenMaterialsThreaded(buffer, node));
    EXPECT_EQ(node.materials[1].sharedMaterialData, &gLoadedMaterial);
    EXPECT_EQ(node.materials[1].customRenderQueue, 2000);
    for (int i = 0; i < 3; ++i)
        Release(node.materials[i].sharedMaterialData);

    renderer.SetMaterial(2, 987654); // not loaded
    EXPECT_FALSE(renderer.FlattenMaterialsThreaded(buffer, node));
    EXPECT_EQ(node.materialCount, 0);
    EXPECT_EQ(gDefaultMaterial.refs, 1);
    EXPECT_EQ(gLoadedMaterial.refs, 1);
    gLoadedMaterialID = 0;
    pages.FreeAllPages();
}

TEST_F(RenderNodeTest, ThousandVisibleEntriesOnFourWorkersGiveContiguousNodes)
{
    CreateJobQueue("Vorla Job System", "Worker Thread", 4);
    std::vector<BoxRenderer*> renderers = MakeInScene(1000);
    // Every seventh renderer has a material that is not loaded: the main thread fills it.
    for (size_t i = 0; i < renderers.size(); ++i) {
        renderers[i]->SetMaterialCount(1);
        renderers[i]->SetMaterial(0, i % 7 == 0 ? 987654 : 0);
    }
    RegisterRenderNodePrepare(kRendererTypeMesh, nullptr, &FillOnWorker, nullptr, nullptr);
    std::vector<int32_t> visible = FirstIndices(1000);
    {
        RenderNodeQueue queue;
        ASSERT_TRUE(PrepareRenderNodes(VisibleScene(visible), 3, queue));
        ASSERT_EQ(queue.GetNodeCount(), 1000u);
        std::set<const BaseRenderer*> seen;
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
            seen.insert(queue.GetNodes()[i].renderer);
        EXPECT_EQ(seen.size(), 1000u);
        EXPECT_EQ(seen.count(nullptr), 0u);
    }
    // The queue released every reference its nodes took.
    EXPECT_EQ(gDefaultMaterial.refs, 1);
    DestroyJobQueue();

    RenderNodeQueue empty;
    std::vector<int32_t> none;
    EXPECT_FALSE(PrepareRenderNodes(VisibleScene(none), 3, empty));
    EXPECT_EQ(empty.GetNodeCount(), 0u);
}

TEST_F(RenderNodeTest, WorkerSlotsOfOneMaterialShareReferencesThatLastAsLongAsTheQueue)
{
    CreateJobQueue("Vorla Job System", "Worker Thread", 4);
    std::vector<BoxRenderer*> renderers = MakeInScene(1000);
    gLoadedMaterialID = renderers[0]->GetGameObject().GetInstanceID(); // an id that resolves
    // Slot 0 the loaded material; slot 1 the default one, or on every fifth renderer a
    // material that is not loaded: that node drops the reference it took for slot 0 and
    // goes to the main thread, so no later slot may borrow that reference.
    for (size_t i = 0; i < renderers.size(); ++i) {
        renderers[i]->SetMaterialCount(2);
        renderers[i]->SetMaterial(0, gLoadedMaterialID);
        renderers[i]->SetMaterial(1, i % 5 == 0 ? 987654 : 0);
    }
    RegisterRenderNodePrepare(kRendererTypeMesh, nullptr, &FillOnWorker, nullptr, nullptr);
    std::vector<int32_t> visible = FirstIndices(1000);
    {
        RenderNodeQueue queue;
        ASSERT_TRUE(PrepareRenderNodes(VisibleScene(visible), 3, queue));
        ASSERT_EQ(queue.GetNodeCount(), 1000u);
        int held[2] = {0, 0};
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i) {
            const RenderNode& node = queue.GetNodes()[i];
            ASSERT_EQ(node.materialCount, 2);
            ASSERT_EQ(node.materials[0].sharedMaterialData, &gLoadedMaterial);
            ASSERT_EQ(node.materials[0].customRenderQueue, 2000);
            ASSERT_EQ(node.materials[1].sharedMaterialData, &gDefaultMaterial);
            ASSERT_EQ(node.materials[1].customRenderQueue, -1);
            held[0] += node.materials[0].holdsReference != 0;
            held[1] += node.materials[1].holdsReference != 0;
        }
        // Every reference taken is held by exactly one slot, and at least one per material
        // while the queue lives; slots of a worker's run borrow.
        EXPECT_EQ(gLoadedMaterial.refs, 1 + held[0]);
        EXPECT_EQ(gDefaultMaterial.refs, 1 + held[1]);
        EXPECT_GE(held[0], 1);
        EXPECT_GE(held[1], 1);
        EXPECT_LT(held[0] + held[1], 1000);
    }
    EXPECT_EQ(gLoadedMaterial.refs, 1);
    EXPECT_EQ(gDefaultMaterial.refs, 1);
    gLoadedMaterialID = 0;
    DestroyJobQueue();
}

TEST_F(RenderNodeTest, ALaterQueueReadsNoValueOfAnEarlierQueuesNodes)
{
    // The worker fill leaves these fields to the queue's zeroed nodes; the second queue
    // may reuse the first one's node storage.
    std::vector<BoxRenderer*> renderers = MakeInScene(1000);
    for (BoxRenderer* renderer : renderers)
        renderer->SetMaterialCount(1);
    RegisterRenderNodePrepare(kRendererTypeMesh, nullptr, &FillOnWorker, nullptr, nullptr);
    std::vector<int32_t> visible = FirstIndices(1000);
    for (int round = 0; round < 2; ++round) {
        RenderNodeQueue queue;
        ASSERT_TRUE(PrepareRenderNodes(VisibleScene(visible), 3, queue));
        ASSERT_EQ(queue.GetNodeCount(), 1000u);
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i) {
            RenderNode& node = queue.GetNodes()[i];
            ASSERT_EQ(node.typeFlags, 0u) << "round " << round << " node " << i;
            ASSERT_EQ(node.meshSortID, 0u);
            ASSERT_EQ(node.drawOrder, 0u);
            ASSERT_EQ(node.drawCallback, nullptr);
            node.typeFlags = 0xdeadu;
            node.meshSortID = 77;
            node.drawOrder = 9;
            node.drawCallback = &DrawNothing;
        }
    }
    EXPECT_EQ(gDefaultMaterial.refs, 1);
}

TEST_F(RenderNodeTest, NodesPendingRemovalAreSkipped)
{
    std::vector<BoxRenderer*> renderers = MakeInScene(3);
    GetRendererScene().SetPreventAddRemoveRenderer(true);
    renderers[1]->SetEnabled(false);
    std::vector<int32_t> visible{0, 1, 2};
    {
        RenderNodeQueue queue;
        ASSERT_TRUE(PrepareRenderNodes(VisibleScene(visible), 3, queue));
        EXPECT_EQ(queue.GetNodeCount(), 2u);
    }
    GetRendererScene().SetPreventAddRemoveRenderer(false);
    GetRendererScene().EndRendering();
}

namespace {

std::vector<int32_t> gProviderCleanups;

// A provider whose node carries its render queue as renderer data (or that adds none).
class QueueProvider : public RenderNodeProvider
{
public:
    explicit QueueProvider(bool adds) : m_Adds(adds) {}
    bool FillCallbackNode(RenderNode& node, PageBuffer& allocator) override
    {
        ++fills;
        EXPECT_EQ(node.nodeKind, static_cast<uint32_t>(kRenderNodeKindCallback));
        EXPECT_EQ(node.renderer, nullptr);
        if (!m_Adds)
            return false;
        int32_t* queue = static_cast<int32_t*>(AllocateFromPageBuffer(allocator, sizeof(int32_t)));
        *queue = node.layer;
        node.rendererData = queue;
        node.cleanupCallback = [](RenderNode* nodes, uint32_t index) {
            gProviderCleanups.push_back(*static_cast<const int32_t*>(nodes[index].rendererData));
        };
        return true;
    }
    int fills = 0;

private:
    bool m_Adds;
};

} // namespace

TEST_F(RenderNodeTest, ProviderNodesFollowTheRendererNodesInRenderQueueOrder)
{
    const bool ownManager = GetRenderManagerPtr() == nullptr;
    if (ownManager)
        CreateRenderManager();
    QueueProvider late(true), early(true), refusing(false);
    GetRenderManager().RegisterRenderNodeProvider(3000, late);
    GetRenderManager().RegisterRenderNodeProvider(1000, early);
    GetRenderManager().RegisterRenderNodeProvider(2000, refusing);
    EXPECT_EQ(GetRenderManager().GetProviderNodeCapacity(), 3u);
    gProviderCleanups.clear();
    MakeInScene(2);
    std::vector<int32_t> visible{0, 1};
    {
        RenderNodeQueue queue;
        ASSERT_TRUE(PrepareRenderNodes(VisibleScene(visible), kPrepareAddProviderNodes | kPrepareProbeData, queue));
        EXPECT_EQ(queue.GetNodeCount(), 2u);
        ASSERT_EQ(queue.GetProviderNodeCount(), 2u);
        ASSERT_EQ(queue.GetTotalNodeCount(), 4u);
        EXPECT_EQ(queue.GetNodeArray().size(), 4u);
        for (uint32_t i = 0; i < 2; ++i)
            EXPECT_EQ(queue.GetNodes()[i].nodeKind, static_cast<uint32_t>(kRenderNodeKindRenderer));
        for (uint32_t i = 2; i < 4; ++i) {
            EXPECT_EQ(queue.GetNodes()[i].nodeKind, static_cast<uint32_t>(kRenderNodeKindCallback));
            EXPECT_EQ(queue.GetNodes()[i].materialCount, 0);
        }
        EXPECT_EQ(queue.GetNodes()[2].layer, 1000);
        EXPECT_EQ(queue.GetNodes()[3].layer, 3000);
        EXPECT_TRUE(gProviderCleanups.empty());
    }
    // The queue's end releases the providers' node data.
    EXPECT_EQ(gProviderCleanups, (std::vector<int32_t>{1000, 3000}));
    EXPECT_EQ(refusing.fills, 1);

    // Without option bit 0, or with nothing visible, no provider is asked.
    {
        RenderNodeQueue queue;
        ASSERT_TRUE(PrepareRenderNodes(VisibleScene(visible), kPrepareProbeData, queue));
        EXPECT_EQ(queue.GetProviderNodeCount(), 0u);
        EXPECT_EQ(queue.GetNodeArray().size(), 2u);
        std::vector<int32_t> none;
        RenderNodeQueue empty;
        EXPECT_FALSE(PrepareRenderNodes(VisibleScene(none), kPrepareAddProviderNodes, empty));
        EXPECT_EQ(empty.GetTotalNodeCount(), 0u);
    }
    EXPECT_EQ(early.fills, 1);

    // A registration at a taken queue replaces the provider there.
    GetRenderManager().RegisterRenderNodeProvider(1000, late);
    EXPECT_EQ(GetRenderManager().GetRenderNodeProviders().at(1000), &late);
    for (int32_t queue : {1000, 2000, 3000})
        GetRenderManager().UnregisterRenderNodeProvider(queue);
    EXPECT_EQ(GetRenderManager().GetProviderNodeCapacity(), 0u);
    if (ownManager)
        DestroyRenderManager();
}
