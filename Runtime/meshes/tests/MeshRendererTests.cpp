// Mesh filters and renderers: a stored scene loads with the filter's mesh on its renderer,
// the filter keeps the renderer told of its mesh, and the renderer's nodes (prepared
// through the render-node queue, as a camera does) draw the mesh's submeshes on the
// recording device, in batches when a run allows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/renderers/MaterialDataHooks.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/MeshBatchSubmission.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/meshes/tests/MeshTestObjects.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Texture2D.h"

namespace {

// A device that reports hull and domain stages as active on request.
class TessellationRecordingDevice : public GfxDeviceRecording
{
public:
    bool IsShaderStageActive(ShaderStage stage) const override
    {
        return tessellation && (stage == kShaderStageHull || stage == kShaderStageDomain);
    }
    bool tessellation = false;
};

// A mesh of `quads` unit quads side by side along x, one submesh per quad, with the given
// topology per submesh (0 triangles, 1 strip, 2 quads).
Mesh* MakeQuadsMesh(int quads, const std::vector<int>& topologies = {})
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions;
    for (int q = 0; q < quads; ++q) {
        const float x = static_cast<float>(q) * 2.0f;
        positions.insert(positions.end(),
                         {Vector3f(x, 0, 0), Vector3f(x + 1, 0, 0), Vector3f(x + 1, 1, 0), Vector3f(x, 1, 0)});
    }
    mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh->SetSubMeshCount(static_cast<uint32_t>(quads), false);
    for (int q = 0; q < quads; ++q) {
        const uint16_t b = static_cast<uint16_t>(q * 4);
        const int topology = q < static_cast<int>(topologies.size()) ? topologies[static_cast<size_t>(q)] : 0;
        const uint16_t triangles[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                       b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
        const uint16_t strip[4] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3),
                                   static_cast<uint16_t>(b + 2)};
        const uint16_t quad[4] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                  static_cast<uint16_t>(b + 3)};
        const uint16_t* indices = topology == 0 ? triangles : topology == 1 ? strip : quad;
        const uint32_t count = topology == 0 ? 6 : 4;
        EXPECT_TRUE(mesh->SetTriangles(indices, count, static_cast<uint32_t>(q), topology, Mesh::kIndices16Bit));
    }
    mesh->RecalculateBounds();
    return mesh;
}

class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VorlaNew<TessellationRecordingDevice>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        m_Channels.Bind(kShaderChannelVertex, 0);
        m_Device->SetAppliedChannels(&m_Channels);
        Renderer::ProcessPendingUpdates(true);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
        Renderer::ProcessPendingUpdates(true);
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    Mesh* Keep(Mesh* mesh)
    {
        m_Assets.push_back(mesh->GetInstanceID());
        return mesh;
    }
    GameObject& MakeObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    // A GameObject with a filter naming the mesh and a renderer with `materials` slots, in
    // the scene.
    MeshRenderer& MakeRenderer(Mesh* mesh, int materials = 1)
    {
        GameObject& gameObject = MakeObject("Mesh");
        auto* filter = static_cast<MeshFilter*>(AddComponent(gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(materials);
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // The renderers' nodes, prepared from one visible list as after a cull.
    void Prepare(RenderNodeQueue& queue, const std::vector<MeshRenderer*>& renderers)
    {
        m_Indices.clear();
        for (MeshRenderer* renderer : renderers)
            m_Indices.push_back(renderer->GetSceneHandle());
        RendererCullResults results;
        results.lists[1].nodes = GetRendererScene().GetNodes();
        results.lists[1].indices = m_Indices.data();
        results.lists[1].count = static_cast<int32_t>(m_Indices.size());
        PrepareRenderNodes(results, 0, queue);
    }
    // Draws node i's subset with its own callback; the draws recorded.
    std::vector<GfxDeviceRecording::Entry> Draw(const RenderNodeQueue& queue, uint32_t node, int32_t subset)
    {
        m_Device->ClearEntries();
        queue.GetNodes()[node].drawCallback(queue, node, m_State, subset);
        return Draws();
    }
    // Three renderers of the mesh's submeshes 0, 1, 2 (one static batch), drawn as one run.
    std::vector<GfxDeviceRecording::Entry> DrawStaticRun(Mesh* combined)
    {
        std::vector<MeshRenderer*> renderers;
        for (int i = 0; i < 3; ++i) {
            MeshRenderer& renderer = MakeRenderer(combined);
            renderer.SetSubsetIndex(0, i);
            renderers.push_back(&renderer);
        }
        Renderer::ProcessPendingUpdates(true);
        RenderNodeQueue queue;
        Prepare(queue, renderers);
        EXPECT_EQ(queue.GetNodeCount(), 3u);
        const RenderNodeBatchEntry entries[3] = {{0, 0}, {1, 1}, {2, 2}};
        m_Device->ClearEntries();
        DrawMeshRenderNodeBatch(queue, RenderNodeBatchDescriptor{entries, 3, true, 0}, m_State);
        return Draws();
    }
    int CountEntries(const char* prefix) const
    {
        int count = 0;
        for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
            count += entry.text.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    std::vector<GfxDeviceRecording::Entry> Draws() const
    {
        std::vector<GfxDeviceRecording::Entry> draws;
        for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
            if (entry.text.rfind("DrawBuffers(", 0) == 0)
                draws.push_back(entry);
        return draws;
    }

    TessellationRecordingDevice* m_Device = nullptr;
    ChannelAssigns m_Channels;
    ShaderPassState m_State;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
    std::vector<int32_t> m_Indices;
};

TEST_F(MeshRendererTest, FilterKeepsTheRendererToldOfItsMesh)
{
    Mesh* first = Keep(MakeQuadsMesh(1));
    // Without a renderer the filter only stores the id.
    GameObject& gameObject = MakeObject("Filtered");
    auto* filter = static_cast<MeshFilter*>(AddComponent(gameObject, MeshFilter::kClassID));
    filter->SetSharedMesh(first->GetInstanceID());
    EXPECT_EQ(filter->GetSharedMesh(), first->GetInstanceID());
    EXPECT_EQ(gameObject.FindComponentExact(MeshRenderer::kClassID), nullptr);

    // A renderer added afterwards receives the mesh with no further call.
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(gameObject, MeshRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMesh(), first->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), first);

    // The instantiated mesh: one copy, named by filter and renderer.
    Mesh* copy = filter->GetInstantiatedMesh();
    ASSERT_NE(copy, nullptr);
    m_Assets.push_back(copy->GetInstanceID());
    EXPECT_NE(copy, first);
    EXPECT_EQ(filter->GetInstantiatedMesh(), copy);
    EXPECT_EQ(filter->GetSharedMesh(), copy->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), copy);
    filter->SetInstantiatedMesh(nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
}

TEST_F(MeshRendererTest, MeshChangesClearSubsetsAndSetBounds)
{
    Mesh* mesh = Keep(MakeQuadsMesh(3));
    Mesh* other = Keep(MakeQuadsMesh(1));
    GameObject& gameObject = MakeObject("Subsets");
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(gameObject, MeshRenderer::kClassID));
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndex(0, 2);
    // The first mesh keeps the subsets (a static batch set them before the mesh came).
    renderer->SetSharedMesh(mesh->GetInstanceID());
    ASSERT_EQ(renderer->GetSubsetIndices().size(), 1u);
    EXPECT_EQ(renderer->GetStaticBatchMeshID(), mesh->GetInstanceID());
    renderer->UpdateLocalAABB();
    EXPECT_EQ(renderer->GetTransformInfo().localAABB, mesh->GetSubMesh(2).localAABB);

    // Several materials: the union of their submeshes' boxes.
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(0, 0);
    renderer->SetSubsetIndex(1, 2);
    renderer->UpdateLocalAABB();
    EXPECT_EQ(renderer->GetTransformInfo().localAABB, AABB(Vector3f(2.5f, 0.5f, 0), Vector3f(2.5f, 0.5f, 0)));

    // Another mesh clears them; no subsets: the mesh's own box and no static batch.
    renderer->SetSharedMesh(other->GetInstanceID());
    EXPECT_TRUE(renderer->GetSubsetIndices().empty());
    EXPECT_EQ(renderer->GetStaticBatchMeshID(), 0);
    renderer->UpdateLocalAABB();
    EXPECT_EQ(renderer->GetTransformInfo().localAABB, other->GetLocalAABB());
}

// The node fill reads the slots through GetMaterial: after every kind of change each slot
// answers what was set, slot 0 included.
TEST_F(MeshRendererTest, MaterialSlotsAnswerWhatWasSetAfterEveryChange)
{
    MeshRenderer& renderer = MakeRenderer(nullptr, 0);
    struct Step
    {
        const char* what;
        void (*apply)(MeshRenderer&);
        std::vector<int32_t> expected;
    };
    const Step steps[] = {
        {"no slots", [](MeshRenderer&) {}, {}},
        {"two slots", [](MeshRenderer& r) { r.SetMaterialCount(2); }, {0, 0}},
        {"slot 0 set", [](MeshRenderer& r) { r.SetMaterial(0, 11); }, {11, 0}},
        {"slot 1 set", [](MeshRenderer& r) { r.SetMaterial(1, 12); }, {11, 12}},
        {"shared material", [](MeshRenderer& r) { r.SetSharedMaterial(13); }, {13, 12}},
        {"one slot", [](MeshRenderer& r) { r.SetMaterialCount(1); }, {13}},
        {"none", [](MeshRenderer& r) { r.SetMaterialCount(0); }, {}},
        {"one again", [](MeshRenderer& r) { r.SetMaterialCount(1); }, {0}},
        {"shared material on one slot", [](MeshRenderer& r) { r.SetSharedMaterial(14); }, {14}},
    };
    for (const Step& step : steps) {
        step.apply(renderer);
        const BaseRenderer& base = renderer;
        ASSERT_EQ(base.GetMaterialCount(), static_cast<int32_t>(step.expected.size())) << step.what;
        for (size_t i = 0; i < step.expected.size(); ++i)
            EXPECT_EQ(base.GetMaterial(static_cast<int32_t>(i)), step.expected[i]) << step.what << ", slot " << i;
    }
}

TEST_F(MeshRendererTest, NodesCarryTheMeshAndDrawItsSubmeshes)
{
    Mesh* mesh = Keep(MakeQuadsMesh(3, {0, 1, 2}));
    MeshRenderer& plain = MakeRenderer(mesh);
    MeshRenderer& batched = MakeRenderer(mesh);
    batched.SetSubsetIndex(0, 1);
    MeshRenderer& empty = MakeRenderer(nullptr);
    Renderer::ProcessPendingUpdates(true);

    RenderNodeQueue queue;
    Prepare(queue, {&plain, &empty, &batched});
    // No mesh, no node.
    ASSERT_EQ(queue.GetNodeCount(), 2u);
    const RenderNode& a = queue.GetNodes()[0];
    const RenderNode& b = queue.GetNodes()[1];
    EXPECT_EQ(a.renderer, static_cast<BaseRenderer*>(&plain));
    EXPECT_EQ(a.staticBatchIndex, 0u);
    EXPECT_EQ(a.typeFlags, 3u);
    EXPECT_EQ(a.meshSortID, mesh->GetRenderID());
    EXPECT_EQ(b.staticBatchIndex, static_cast<uint32_t>(mesh->GetInstanceID()));
    EXPECT_EQ(b.typeFlags, 1u);

    struct Case
    {
        int32_t subset;
        bool tessellation;
        int32_t topology;
        uint32_t firstByte;
        uint32_t indexCount;
    };
    const SubMesh& strip = mesh->GetSubMesh(1);
    const SubMesh& quads = mesh->GetSubMesh(2);
    const Case cases[] = {
        {0, false, 0, 0, 6},
        {1, false, 1, strip.firstByte, 4},
        {1, true, 0, strip.triangulatedFirstByte, strip.triangulatedIndexCount},
        {2, false, 0, quads.triangulatedFirstByte, quads.triangulatedIndexCount},
        {2, true, 2, quads.firstByte, 4},
        // Past the last submesh: the last one.
        {7, true, 2, quads.firstByte, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subset * 10 + c.tessellation);
        m_Device->tessellation = c.tessellation;
        const std::vector<GfxDeviceRecording::Entry> draws = Draw(queue, 0, c.subset);
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].ranges.size(), 1u);
        EXPECT_EQ(draws[0].ranges[0].topology, c.topology);
        EXPECT_EQ(draws[0].ranges[0].firstIndexByte, c.firstByte);
        EXPECT_EQ(draws[0].ranges[0].indexCount, c.indexCount);
        EXPECT_EQ(draws[0].streams.size(), 1u);
    }
}

TEST_F(MeshRendererTest, JobPreparedNodeOfAChangedMeshDrawsTheNewBuffers)
{
    Mesh* mesh = Keep(MakeQuadsMesh(1));
    MeshRenderer& renderer = MakeRenderer(mesh);
    {
        RenderNodeQueue warm;
        Prepare(warm, {&renderer});
    }
    // Changed this frame: the job defers the node, the main thread uploads first.
    std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(3, 3, 0), Vector3f(0, 3, 0),
                                       Vector3f(5, 5, 5)};
    mesh->SetVertices(positions.data(), 5);
    RenderNodeQueue queue;
    Prepare(queue, {&renderer});
    ASSERT_EQ(queue.GetNodeCount(), 1u);
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0);
    const std::vector<GfxDeviceRecording::Entry> draws = Draw(queue, 0, 0);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].streams.size(), 1u);
    EXPECT_EQ(draws[0].streams[0].buffer, mesh->GetRenderingData().m_Streams[0].buffer);
    const std::vector<uint8_t>* bytes = GfxDeviceNull::GetBufferData(draws[0].streams[0].buffer);
    ASSERT_NE(bytes, nullptr);
    EXPECT_GE(bytes->size(), 5 * sizeof(Vector3f));
}

// Material hooks that give every slot an empty material and count which fill asked: the
// preparation job (the threaded form) or the main thread.
int gJobMaterialFills = 0;
int gMainMaterialFills = 0;

SharedMaterialData* CountMainFill(int32_t, int32_t* customRenderQueue)
{
    ++gMainMaterialFills;
    *customRenderQueue = -1;
    return nullptr;
}

bool CountJobFill(int32_t, SharedMaterialData** out, int32_t* customRenderQueue)
{
    ++gJobMaterialFills;
    *out = nullptr;
    *customRenderQueue = -1;
    return true;
}

void ReleaseNothing(SharedMaterialData*) {}

// The node carries the game object's layer, also one set after the renderer entered the
// scene, whether the preparation job fills it (its material is ready) or the main thread
// (its mesh is to be uploaded).
TEST_F(MeshRendererTest, PreparedNodesCarryTheGameObjectsCurrentLayer)
{
    struct HooksForTheTest
    {
        MaterialDataHooks saved = GetMaterialDataHooks();
        HooksForTheTest()
        {
            GetMaterialDataHooks() = MaterialDataHooks{&CountMainFill, &CountJobFill, &ReleaseNothing};
        }
        ~HooksForTheTest() { GetMaterialDataHooks() = saved; }
    } hooks;
    Mesh* mesh = Keep(MakeQuadsMesh(1));
    Mesh* changed = Keep(MakeQuadsMesh(1));
    MeshRenderer& ready = MakeRenderer(mesh);
    MeshRenderer& deferred = MakeRenderer(changed);
    {
        RenderNodeQueue warm; // the first preparation uploads the meshes
        Prepare(warm, {&ready, &deferred});
    }
    ready.GetGameObject().SetLayer(9);
    deferred.GetGameObject().SetLayer(17);
    std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0)};
    changed->SetVertices(positions.data(), 4); // to be uploaded: the main thread fills this node
    gJobMaterialFills = gMainMaterialFills = 0;
    RenderNodeQueue queue;
    Prepare(queue, {&ready, &deferred});
    ASSERT_EQ(queue.GetNodeCount(), 2u);
    EXPECT_EQ(gJobMaterialFills, 1) << "the job filled the first node";
    EXPECT_EQ(gMainMaterialFills, 1) << "the main thread filled the second one";
    EXPECT_EQ(queue.GetNodes()[0].renderer, &ready);
    EXPECT_EQ(queue.GetNodes()[0].layer, 9);
    EXPECT_EQ(queue.GetNodes()[1].renderer, &deferred);
    EXPECT_EQ(queue.GetNodes()[1].layer, 17);
}

TEST_F(MeshRendererTest, DestroyedMeshKeepsItsDataWhileTheNodeIsQueued)
{
    Mesh* mesh = MakeQuadsMesh(1);
    MeshRenderer& renderer = MakeRenderer(mesh);
    RenderNodeQueue queue;
    Prepare(queue, {&renderer});
    ASSERT_EQ(queue.GetNodeCount(), 1u);
    DestroySingleObject(mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    // The node still draws from the data it holds.
    EXPECT_EQ(Draw(queue, 0, 0).size(), 1u);
}

// Renderers of one mesh in a row share the first node's references: one count per run of
// the mesh, whatever the run's length; the counts come back when the queue goes, and a
// destroyed mesh's data stays for every node of the run.
TEST_F(MeshRendererTest, NodesOfOneMeshInARowShareOneReference)
{
    Mesh* a = MakeQuadsMesh(1);
    Mesh* b = Keep(MakeQuadsMesh(1));
    std::vector<MeshRenderer*> renderers;
    for (Mesh* mesh : {a, a, a, b, a})
        renderers.push_back(&MakeRenderer(mesh));
    {
        RenderNodeQueue warm; // the first preparation uploads the meshes
        Prepare(warm, renderers);
    }
    const SharedMeshData& aData = a->GetSharedData();
    const SharedMeshRenderingData& aRendering = a->GetRenderingData();
    const int32_t aBefore = aData.GetRefCount(), aRenderingBefore = aRendering.GetRefCount();
    const int32_t bBefore = b->GetSharedData().GetRefCount();
    const GfxBuffer* aBuffer = aRendering.m_Streams[0].buffer;
    {
        RenderNodeQueue queue;
        Prepare(queue, renderers);
        ASSERT_EQ(queue.GetNodeCount(), 5u);
        EXPECT_EQ(aData.GetRefCount() - aBefore, 2) << "runs of a: nodes 0-2 and node 4";
        EXPECT_EQ(aRendering.GetRefCount() - aRenderingBefore, 2);
        EXPECT_EQ(b->GetSharedData().GetRefCount() - bBefore, 1);
        DestroySingleObject(a);
        for (uint32_t node : {0u, 1u, 2u, 4u}) {
            const std::vector<GfxDeviceRecording::Entry> draws = Draw(queue, node, 0);
            ASSERT_EQ(draws.size(), 1u) << node;
            ASSERT_EQ(draws[0].streams.size(), 1u) << node;
            EXPECT_EQ(draws[0].streams[0].buffer, aBuffer) << node;
        }
    }
    EXPECT_EQ(b->GetSharedData().GetRefCount(), bBefore);
}

// Nodes drawn one after another with the same mesh blocks: each draw is what its own node
// asks for, whether the node before it drew the same blocks, other streams beside them, or
// the blocks of another queue that still holds the mesh as it was before a change.
TEST_F(MeshRendererTest, DrawsOfNodesAfterOneAnotherEachDrawTheirOwnBlocks)
{
    Mesh* mesh = Keep(MakeQuadsMesh(1));
    Mesh* extra = Keep(MakeQuadsMesh(1));
    MeshRenderer& first = MakeRenderer(mesh);
    MeshRenderer& second = MakeRenderer(mesh);
    MeshRenderer& withStreams = MakeRenderer(mesh);
    withStreams.SetAdditionalVertexStreams(extra->GetInstanceID());
    {
        RenderNodeQueue warm; // the first preparation uploads the meshes
        Prepare(warm, {&first, &second, &withStreams});
    }
    const GfxBuffer* meshBuffer = mesh->GetRenderingData().m_Streams[0].buffer;
    const GfxBuffer* extraBuffer = extra->GetRenderingData().m_Streams[0].buffer;
    auto expectDraw = [&](const RenderNodeQueue& queue, uint32_t node, std::vector<const GfxBuffer*> streams,
                          uint32_t indexCount) {
        SCOPED_TRACE(testing::Message() << "node " << node << " of queue " << queue.GetSerial());
        const std::vector<GfxDeviceRecording::Entry> draws = Draw(queue, node, 0);
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].streams.size(), streams.size());
        for (size_t i = 0; i < streams.size(); ++i)
            EXPECT_EQ(draws[0].streams[i].buffer, streams[i]);
        ASSERT_EQ(draws[0].ranges.size(), 1u);
        EXPECT_EQ(draws[0].ranges[0].indexCount, indexCount);
    };

    std::optional<RenderNodeQueue> before(std::in_place), after(std::in_place);
    Prepare(*before, {&first, &second, &withStreams});
    ASSERT_EQ(before->GetNodeCount(), 3u);
    expectDraw(*before, 0, {meshBuffer}, 6);
    expectDraw(*before, 1, {meshBuffer}, 6);
    expectDraw(*before, 2, {meshBuffer, extraBuffer}, 6);
    expectDraw(*before, 0, {meshBuffer}, 6);

    // One triangle less: the queue made afterwards draws three indices, the queue made
    // before still draws the six of the blocks its nodes hold.
    const uint16_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
    Prepare(*after, {&first, &second});
    ASSERT_EQ(after->GetNodeCount(), 2u);
    const GfxBuffer* changedBuffer = mesh->GetRenderingData().m_Streams[0].buffer;
    expectDraw(*after, 0, {changedBuffer}, 3);
    expectDraw(*before, 1, {meshBuffer}, 6);
    expectDraw(*after, 1, {changedBuffer}, 3);

    // With no queue left holding them the mesh changes its blocks in place: a new queue
    // draws from the same blocks, as they are now.
    before.reset();
    after.emplace();
    const SharedMeshData* blocks = &mesh->GetSharedData();
    const uint16_t two[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(two, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
    ASSERT_EQ(&mesh->GetSharedData(), blocks);
    Prepare(*after, {&first});
    ASSERT_EQ(after->GetNodeCount(), 1u);
    expectDraw(*after, 0, {mesh->GetRenderingData().m_Streams[0].buffer}, 6);
}

TEST_F(MeshRendererTest, BatchesOfNodes)
{
    // Dynamic-batching limits on the mesh alone.
    Mesh* small = Keep(MakeQuadsMesh(1));
    EXPECT_TRUE(CanDynamicBatchMesh(small->GetSharedData(), 0x7, 300));
    EXPECT_FALSE(CanDynamicBatchMesh(small->GetSharedData(), 0xF, 300));
    EXPECT_FALSE(CanDynamicBatchMesh(small->GetSharedData(), 0x1, 301));

    // Two nodes of one static batch: one draw with two ranges; a different topology: two.
    const std::vector<GfxDeviceRecording::Entry> draws = DrawStaticRun(Keep(MakeQuadsMesh(3, {0, 0, 2})));
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].ranges.size(), 2u);
    EXPECT_EQ(draws[1].ranges.size(), 1u);
}

// A mesh of `vertices` positions and one triangle-list submesh of `indices` indices spread
// over all of them (each submesh the same when `subMeshes` is above 1).
Mesh* MakeMesh(uint32_t vertices, uint32_t indices, uint32_t subMeshes = 1)
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions;
    for (uint32_t v = 0; v < vertices; ++v)
        positions.push_back(Vector3f(static_cast<float>(v % 7), static_cast<float>(v / 7), 0));
    mesh->SetVertices(positions.data(), vertices);
    mesh->SetSubMeshCount(subMeshes, false);
    std::vector<uint16_t> list;
    for (uint32_t i = 0; i < indices; ++i)
        list.push_back(static_cast<uint16_t>(indices > 1 ? i * (vertices - 1) / (indices - 1) : 0));
    for (uint32_t s = 0; s < subMeshes; ++s)
        EXPECT_TRUE(mesh->SetTriangles(list.data(), indices, s, 0, Mesh::kIndices16Bit));
    mesh->RecalculateBounds();
    return mesh;
}

TEST_F(MeshRendererTest, DynamicAndStaticRunLimits)
{
    struct Case
    {
        const char* name;
        uint32_t vertices;
        uint32_t indices;
        int nodes;
        int neverBatchNode; // -1 none
        bool merge;
        // Per draw: the vertices it reads.
        std::vector<uint32_t> draws;
    };
    const Case cases[] = {
        {"two small meshes merge", 4, 6, 2, -1, true, {8}},
        {"merging off", 4, 6, 2, -1, false, {4, 4}},
        {"one node draws singly", 4, 6, 1, -1, true, {4}},
        {"never-batch ends the run", 4, 6, 5, 2, true, {8, 4, 8}},
        // 218 x 300 = 65,400 vertices fit, the 219th would pass 65,535.
        {"65,535 vertices", 300, 3, 219, -1, true, {65400, 300}},
        // 31 x 1,002 = 31,062 indices fit, the 32nd would pass 32,000.
        {"32,000 indices", 4, 1002, 33, -1, true, {124, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh* mesh = Keep(MakeMesh(c.vertices, c.indices));
        std::vector<MeshRenderer*> renderers;
        for (int i = 0; i < c.nodes; ++i)
            renderers.push_back(&MakeRenderer(mesh));
        RenderNodeQueue queue;
        Prepare(queue, renderers);
        ASSERT_EQ(static_cast<uint32_t>(c.nodes), queue.GetNodeCount());
        std::vector<RenderNodeBatchEntry> entries;
        for (int i = 0; i < c.nodes; ++i)
            entries.push_back(RenderNodeBatchEntry{static_cast<uint32_t>(i), 0});
        if (c.neverBatchNode >= 0)
            queue.GetNodes()[c.neverBatchNode].typeFlags |= kRenderNodeNeverBatch;
        const RenderNodeBatchDescriptor batch{entries.data(), c.nodes, c.merge, 0};
        LogCapture log;
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        m_Device->ClearEntries();
        DrawMeshRenderNodeBatch(queue, batch, m_State);
        // Single draws and geometry batches (the device draws those itself), in order.
        std::vector<uint32_t> vertices;
        for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries()) {
            if (entry.text.rfind("DrawBuffers(", 0) == 0)
                vertices.push_back(entry.ranges.empty() ? 0 : entry.ranges[0].vertexCount);
            unsigned mask = 0, stride = 0, maxVertices = 0;
            if (std::sscanf(entry.text.c_str(), "BeginGeometryBatch(inputs %*u, %u, %u, %*[^,], %u,", &mask, &stride,
                            &maxVertices) == 3)
                vertices.push_back(maxVertices);
        }
        EXPECT_EQ(c.draws, vertices);
        EXPECT_EQ(c.draws.size(), static_cast<size_t>(CountEntries("EndGeometryBatch(") + Draws().size()));
        // Nothing was copied that the batch could not hold.
        EXPECT_TRUE(log.messages.empty());
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        Renderer::ProcessPendingUpdates(true);
    }

    // A static batch ends before 49,152 indices: two 20,001-index submeshes fit, a third not.
    const std::vector<GfxDeviceRecording::Entry> draws = DrawStaticRun(Keep(MakeMesh(4, 20001, 3)));
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(2u, draws[0].ranges.size());
    EXPECT_EQ(1u, draws[1].ranges.size());
}

struct GameObjectReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

// The stored form of a filter written before its mesh field was renamed.
struct OldMeshFilterLayout
{
    int32_t gameObject = 0;
    int32_t mesh = 0;
    static const char* GetTypeString() { return "MeshFilter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        GameObjectReference owner{gameObject};
        MeshReference lodMesh{mesh};
        transfer.Transfer(owner, "m_GameObject");
        transfer.Transfer(lodMesh, "m_LodMesh");
    }
};

TEST_F(MeshRendererTest, AFilterStoredWithTheOldFieldNameReadsItsMesh)
{
    Mesh* mesh = Keep(MakeQuadsMesh(1));
    OldMeshFilterLayout layout;
    layout.mesh = mesh->GetInstanceID();
    TypeTree tree(kMemLabelTempAlloc);
    GenerateLayoutTree(layout, tree);
    GameObject& gameObject = MakeObject("Filtered");
    auto* filter = static_cast<MeshFilter*>(AddComponent(gameObject, MeshFilter::kClassID));
    ReadChecked(*filter, tree, WriteLayout(layout));
    EXPECT_EQ(mesh->GetInstanceID(), filter->GetSharedMesh());
}

// Stored scenes: a "level0" written with the engine's writer and loaded through the scene
// manager and the persistent manager.
class StoredRendererTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        if (m_Scene != nullptr)
            Unload();
        SetGfxDevice(nullptr);
        StoredObjectTest::TearDown();
    }
    // Writes the objects as "level0", destroys them (the GameObject with its components) and
    // loads the level; its first root.
    GameObject* WriteAndLoad(const std::vector<Object*>& objects, GameObject* gameObject)
    {
        const std::string path = m_Folder + "/level0";
        EXPECT_TRUE(WriteObjectsToFile(path, objects));
        // The assets are destroyed by themselves, the components with their GameObject.
        std::vector<Object*> assets;
        for (Object* object : objects)
            if (object != gameObject && !IsDerivedFrom(object, Component::kClassID))
                assets.push_back(object);
        DestroyObjectImmediate(gameObject);
        for (Object* object : assets)
            DestroySingleObject(object);
        Renderer::ProcessPendingUpdates(true);
        FindInstanceIDsOfType(Object::kClassID, m_Before, true);
        m_Scene = GetSceneManager()->LoadScene("Assets/Stored.scene", path.c_str(),
                                               (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{}, 1,
                                               kSceneLoadAdditive);
        EXPECT_NE(m_Scene, nullptr);
        Transform* root = m_Scene != nullptr ? m_Scene->GetFirstRoot() : nullptr;
        return root != nullptr ? &root->GetGameObject() : nullptr;
    }
    // What the load made (the scene's objects, the preload data) goes with the test: a later
    // persistent manager hands out the same ids.
    void Unload()
    {
        GetSceneManager()->UnloadScene(m_Scene);
        m_Scene = nullptr;
        dynamic_array<int32_t> after(kMemLabelTempAlloc);
        FindInstanceIDsOfType(Object::kClassID, after, true);
        for (int32_t id : after) {
            if (std::binary_search(m_Before.begin(), m_Before.end(), id))
                continue;
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        Renderer::ProcessPendingUpdates(true);
    }

    GfxDeviceRecording m_Device;
    Scene* m_Scene = nullptr;
    dynamic_array<int32_t> m_Before{kMemLabelTempAlloc};
};

TEST_F(StoredRendererTest, LoadedRendererDrawsTheFiltersMesh)
{
    Mesh* mesh = MakeQuadsMesh(1);
    GameObject* gameObject = CreateGameObjectWithTransform("Stored");
    auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
    filter->SetSharedMesh(mesh->GetInstanceID());
    GameObject* loaded = WriteAndLoad({mesh, gameObject, gameObject->GetTransform(), filter, renderer}, gameObject);
    ASSERT_NE(loaded, nullptr);
    auto* loadedFilter = static_cast<MeshFilter*>(loaded->FindComponentExact(MeshFilter::kClassID));
    auto* loadedRenderer = static_cast<MeshRenderer*>(loaded->FindComponentExact(MeshRenderer::kClassID));
    ASSERT_NE(loadedFilter, nullptr);
    ASSERT_NE(loadedRenderer, nullptr);
    ASSERT_NE(loadedRenderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(loadedRenderer->GetSharedMesh(), loadedFilter->GetSharedMesh());
    EXPECT_EQ(loadedRenderer->GetCachedMesh()->GetVertexCount(), 4u);
}

TEST_F(StoredRendererTest, LoadedRendererNamesItsLoadedMaterials)
{
    Mesh* mesh = MakeQuadsMesh(1);
    Material* first = Material::CreateMaterial(nullptr, 0);
    Material* second = Material::CreateMaterial(nullptr, 0);
    first->SetName("First");
    second->SetName("Second");
    GameObject* gameObject = CreateGameObjectWithTransform("Stored");
    auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
    filter->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(0, first->GetInstanceID());
    renderer->SetMaterial(1, second->GetInstanceID());
    GameObject* loaded =
        WriteAndLoad({mesh, first, second, gameObject, gameObject->GetTransform(), filter, renderer}, gameObject);
    ASSERT_NE(loaded, nullptr);
    const BaseRenderer* loadedRenderer = static_cast<MeshRenderer*>(loaded->FindComponentExact(MeshRenderer::kClassID));
    ASSERT_NE(loadedRenderer, nullptr);
    ASSERT_EQ(loadedRenderer->GetMaterialCount(), 2);
    // The ids are the loaded objects', remapped from the file's references.
    const char* names[] = {"First", "Second"};
    for (int32_t slot = 0; slot < 2; ++slot) {
        Object* material = Object::IDToPointer(loadedRenderer->GetMaterial(slot));
        ASSERT_NE(material, nullptr) << "slot " << slot;
        EXPECT_TRUE(IsDerivedFrom(material, Material::kClassID));
        EXPECT_STREQ(material->GetName(), names[slot]);
    }
}

TEST_F(StoredRendererTest, LoadedSpriteRendererKeepsItsSpriteTintAndFlips)
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
    Sprite* sprite =
        static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    sprite->Reset();
    sprite->Create(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(), false,
                   4.0f, -1.0f);
    GameObject* gameObject = CreateGameObjectWithTransform("Ship");
    auto* renderer = static_cast<SpriteRenderer*>(AddComponent(*gameObject, SpriteRenderer::kClassID));
    renderer->SetSprite(sprite->GetInstanceID());
    renderer->SetColor(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    renderer->SetFlipY(true);
    GameObject* loaded = WriteAndLoad({texture, sprite, gameObject, gameObject->GetTransform(), renderer}, gameObject);
    ASSERT_NE(loaded, nullptr);
    auto* loadedRenderer = static_cast<SpriteRenderer*>(loaded->FindComponentExact(SpriteRenderer::kClassID));
    ASSERT_NE(loadedRenderer, nullptr);
    ASSERT_NE(loadedRenderer->GetCachedSprite(), nullptr);
    EXPECT_EQ(loadedRenderer->GetCachedSprite()->GetInstanceID(), loadedRenderer->GetSprite());
    EXPECT_EQ(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f), loadedRenderer->GetColor());
    EXPECT_FALSE(loadedRenderer->GetFlipX());
    EXPECT_TRUE(loadedRenderer->GetFlipY());
    EXPECT_EQ(kRendererTypeSprite, loadedRenderer->GetRendererType());
    Renderer::ProcessPendingUpdates(true);
    EXPECT_TRUE(loadedRenderer->IsInScene());
}

} // namespace
