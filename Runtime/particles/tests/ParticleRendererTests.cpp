// The particle renderer over the recording device: the geometry records a camera's render
// preparation schedules, the reuse of geometry for unchanged matrices, the draw ranges,
// a system destroyed under its job, meshes destroyed after a second awake; the billboard
// writer's size limits, texture-sheet coordinates and corners; stored renderers through the
// persistent manager; bounds and culling terms of the renderer.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"
#include "Runtime/particles/rendering/ParticleMeshGeometry.h"
#include "Runtime/particles/rendering/ParticleSorting.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/particles/tests/ParticleTestFrames.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/LogCapture.h"

namespace {

struct JobRecord
{
    uint32_t stride, vertexCount, indexCount;
    bool operator==(const JobRecord& o) const
    {
        return stride == o.stride && vertexCount == o.vertexCount && indexCount == o.indexCount;
    }
};

// The recording device, keeping the records of every geometry job scheduling; a hook runs
// before the jobs are placed.
class CapturingDevice : public GfxDeviceRecording
{
public:
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions, int count,
                                        GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk) override
    {
        std::vector<JobRecord> records;
        for (int i = 0; i < count; ++i)
            records.push_back({instructions[i].vertexStride, instructions[i].vertexCount, instructions[i].indexCount});
        schedulings.push_back(records);
        if (beforeJobs)
            beforeJobs();
        GfxDeviceRecording::ScheduleDynamicVBOGeometryJobs(function, instructions, count, primitive, chunk);
    }
    std::vector<std::vector<JobRecord>> schedulings;
    std::function<void()> beforeJobs;
};

class ParticleRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VorlaNew<CapturingDevice>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        m_Quads = GetGraphicsCapabilities().hasQuads;
        GetGraphicsCapabilities().hasQuads = false;
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        eye->GetTransform()->SetPosition(Vector3f(0, 0, -10));
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(nullptr, m_Camera);
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(10.0f);
    }
    void TearDown() override
    {
        ParticleSystem::SyncJobs(true);
        for (GameObject* gameObject : m_Objects)
            if (gameObject != nullptr)
                DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        Renderer::ProcessPendingUpdates(true);
        GetGraphicsCapabilities().hasQuads = m_Quads;
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    // A system holding count still particles of size 1 spread over x, with its renderer.
    ParticleSystemRenderer& MakeEffect(int count, float x = 0.0f)
    {
        GameObject* gameObject = CreateGameObject("Effect", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(gameObject);
        ParticleSystem& system =
            *static_cast<ParticleSystem*>(gameObject->FindComponentExact(ParticleSystem::kClassID));
        system.Stop();
        std::vector<ScriptingParticle> records(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ScriptingParticle& r = records[static_cast<size_t>(i)];
            r = ScriptingParticle();
            r.position = Vector3f(x + 0.001f * static_cast<float>(i % 100), 0.0f, 0.0f);
            r.size = Vector3f(1.0f, 1.0f, 1.0f);
            r.color = ColorRGBA32(255, 0, 0, 255);
            r.startLifetime = r.remainingLifetime = 100.0f;
        }
        system.SetParticles(records.data(), count);
        auto* renderer =
            static_cast<ParticleSystemRenderer*>(gameObject->FindComponentExact(ParticleSystemRenderer::kClassID));
        EXPECT_NE(nullptr, renderer);
        return *renderer;
    }
    void Schedule(std::vector<BaseRenderer*> renderers)
    {
        ParticleSystemRenderer::ScheduleGeometryJobs(renderers.data(), static_cast<int32_t>(renderers.size()), m_Camera,
                                                     m_Camera->GetWorldToCameraMatrix());
    }

    CapturingDevice* m_Device = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    bool m_Quads = false;
};

TEST_F(ParticleRendererTest, SchedulingPlacesEveryRendererInOneChunkAndKeepsItForTheSameCamera)
{
    ParticleSystemRenderer& small = MakeEffect(10);
    ParticleSystemRenderer& large = MakeEffect(30000);
    Schedule({&small, &large});
    ASSERT_EQ(1u, m_Device->schedulings.size());
    const std::vector<JobRecord> expected = {{52, 40, 0}, {52, 120000, 0}, {1, 0, 98304}};
    EXPECT_EQ(expected, m_Device->schedulings[0]);
    EXPECT_EQ(0u, small.m_VertexByteOffset);
    EXPECT_EQ(2080u, large.m_VertexByteOffset);
    EXPECT_EQ(30000u, large.m_ParticleCount);
    DynamicVBO* vbo = m_Device->GetDynamicVBO();
    EXPECT_TRUE(DynamicVBO::IsHandleValid(*vbo, small.m_Chunk));
    EXPECT_EQ(small.m_Chunk.id, large.m_Chunk.id);

    // The same camera again with the same matrices: nothing new.
    Schedule({&small, &large});
    EXPECT_EQ(1u, m_Device->schedulings.size());
    // Another culling mask is another camera.
    m_Camera->SetCullingMask(1);
    Schedule({&small});
    EXPECT_EQ(2u, m_Device->schedulings.size());
    // Native quads need no index list.
    GetGraphicsCapabilities().hasQuads = true;
    m_Camera->SetCullingMask(2);
    Schedule({&small});
    ASSERT_EQ(3u, m_Device->schedulings.size());
    EXPECT_EQ(std::vector<JobRecord>({{52, 40, 0}}), m_Device->schedulings[2]);
}

TEST_F(ParticleRendererTest, RenderersWithoutParticlesOrOfMeshModeScheduleNothing)
{
    ParticleSystemRenderer& empty = MakeEffect(0);
    ParticleSystemRenderer& mesh = MakeEffect(5);
    mesh.SetRenderMode(kParticleMeshInstances);
    ParticleSystemRenderer& unknown = MakeEffect(5);
    unknown.SetRenderMode(7);
    Schedule({&empty, &mesh, &unknown});
    EXPECT_TRUE(m_Device->schedulings.empty());
    EXPECT_EQ(0u, empty.m_ParticleCount);
    EXPECT_EQ(0u, mesh.m_ParticleCount);
    EXPECT_EQ(0u, unknown.m_ParticleCount);
}

TEST_F(ParticleRendererTest, FortyThousandParticlesDrawAsThreeRangesInOneCall)
{
    ParticleSystemRenderer& renderer = MakeEffect(40000);
    Schedule({&renderer});
    ParticleRenderNodeData data = {};
    data.chunk = renderer.m_Chunk;
    data.vertexByteOffset = renderer.m_VertexByteOffset;
    data.particleCount = renderer.m_ParticleCount;
    data.renderMode = kParticleBillboardView;
    RenderNodeQueue queue;
    RenderNode node = {};
    node.rendererData = &data;
    queue.GetNodeArray().push_back(node);
    ShaderPassState state;
    m_Device->ClearEntries();
    ParticleSystemRenderer::DrawNode(queue, 0, state, 0);
    std::vector<GfxDeviceRecording::Entry> draws;
    for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
        if (entry.text.rfind("DrawBuffers(", 0) == 0)
            draws.push_back(entry);
    ASSERT_EQ(1u, draws.size());
    ASSERT_EQ(3u, draws[0].ranges.size());
    const uint32_t runs[3] = {16384, 16384, 7232};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(4 * runs[i], draws[0].ranges[i].vertexCount) << i;
        EXPECT_EQ(6 * runs[i], draws[0].ranges[i].indexCount) << i;
    }
}

TEST_F(ParticleRendererTest, BillboardsOfTwoChunksDrawOncePerChunk)
{
    ParticleSystemRenderer& first = MakeEffect(3);
    ParticleSystemRenderer& second = MakeEffect(3);
    Schedule({&first});
    m_Camera->SetCullingMask(5);
    Schedule({&second});
    ASSERT_NE(first.m_Chunk.id, second.m_Chunk.id);
    ParticleRenderNodeData data[2] = {};
    ParticleSystemRenderer* renderers[2] = {&first, &second};
    RenderNodeQueue queue;
    for (int i = 0; i < 2; ++i) {
        data[i].chunk = renderers[i]->m_Chunk;
        data[i].vertexByteOffset = renderers[i]->m_VertexByteOffset;
        data[i].particleCount = renderers[i]->m_ParticleCount;
        RenderNode node = {};
        node.rendererData = &data[i];
        queue.GetNodeArray().push_back(node);
    }
    const RenderNodeBatchEntry entries[2] = {{0, 0}, {1, 0}};
    const RenderNodeBatchDescriptor batch{entries, 2, true, 0};
    ShaderPassState state;
    m_Device->ClearEntries();
    ParticleSystemRenderer::DrawNodes(queue, batch, state);
    int draws = 0;
    for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
        draws += entry.text.rfind("DrawBuffers(", 0) == 0 ? 1 : 0;
    EXPECT_EQ(2, draws);
}

TEST_F(ParticleRendererTest, ASystemDestroyedBeforeItsJobRunsIsLetGoByTheJob)
{
    ParticleSystemRenderer& renderer = MakeEffect(4);
    GameObject* gameObject = renderer.GetGameObjectPtr();
    ParticleSystem& system = *static_cast<ParticleSystem*>(gameObject->FindComponentExact(ParticleSystem::kClassID));
    // The test's own reference outlives both, so that the count stays readable.
    ParticleArrays* arrays = system.RetainParticles();
    int32_t countWhileQueued = 0;
    // Only the system goes: the renderer being scheduled stays (scheduling writes its chunk
    // handle once the device returns).
    m_Device->beforeJobs = [&] {
        countWhileQueued = arrays->GetReferenceCount();
        DestroyObjectImmediate(&system, true);
    };
    Schedule({&renderer});
    EXPECT_EQ(3, countWhileQueued); // the system, the job and the test
    // The job ran when its fence was put; the system's destructor runs on the deletion
    // thread. Then only the test's reference is left.
    for (int i = 0; i < 2000 && arrays->GetReferenceCount() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(1, arrays->GetReferenceCount());
    arrays->Release();
}

TEST_F(ParticleRendererTest, TheFarPlaneWidthOfTheCameraGivesTheSizeLimits)
{
    // Orthographic size 10 on a square screen: the view is 20 wide.
    EXPECT_NEAR(20.0f, m_Camera->GetFarPlaneWorldWidth(), 1e-3f);
    ParticleRendererSettings r;
    r.m_MaxParticleSize = 0.5f;
    ParticleRenderSettings s;
    ComputeParticleSizeLimits(s, r, true, 20.0f, 100.0f);
    EXPECT_FLOAT_EQ(10.0f, s.maxSizeConst);
    EXPECT_EQ(0.0f, s.maxSizeFactor);
    // A limit that is not finite gives the widest bounds.
    r.m_MaxParticleSize = INFINITY;
    r.m_MinParticleSize = INFINITY;
    ComputeParticleSizeLimits(s, r, false, 200.0f, 100.0f);
    EXPECT_EQ(std::bit_cast<float>(0x00800000u), s.maxSizeFactor);
    EXPECT_EQ(std::bit_cast<float>(0x7F7FFFFFu), s.minSizeFactor);
}

// One particle of size 1 at (0, 0, -10) in the camera's space, written by the billboard
// writer of a job; the job's data stays the test's.
class BillboardWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Arrays = ParticleArrays::Create();
        m_Arrays->Resize(1);
        for (int axis = 0; axis < 3; ++axis) {
            m_Arrays->position[axis][0] = axis == 2 ? -10.0f : 0.0f;
            m_Arrays->velocity[axis][0] = m_Arrays->animatedVelocity[axis][0] = 0.0f;
        }
        m_Arrays->rotation[2][0] = 0.0f;
        m_Arrays->size[0][0] = 1.0f;
        m_Arrays->color[0] = ColorRGBA32(255, 0, 0, 255);
        m_Job.particles = m_Arrays;
        m_Job.particleCount = 1;
    }
    void TearDown() override
    {
        m_Job.arrays.Free();
        m_Arrays->Release();
    }
    // Perspective limits of a view 200 wide at the far plane 100; the four vertices.
    std::vector<float> Write(float maxSize, UVModule* uv = nullptr, float frame = 0.0f)
    {
        m_Job.renderer.m_MaxParticleSize = maxSize;
        m_Job.settings.depthRow = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        ComputeParticleSizeLimits(m_Job.settings, m_Job.renderer, false, 200.0f, 100.0f);
        m_Job.modules[7] = uv;
        if (uv != nullptr)
            m_Job.settings.sheetAndFlags =
                static_cast<uint32_t>(uv->tilesX) | (static_cast<uint32_t>(uv->tilesY) << 14);
        m_Job.arrays.Free();
        m_Job.arrays.Allocate(1, false, uv != nullptr);
        PrepareParticleSnapshot(m_Job);
        if (uv != nullptr)
            m_Job.arrays.frames[0] = frame;
        std::vector<float> vertices(4 * 13);
        GenerateParticleVertices(reinterpret_cast<uint8_t*>(vertices.data()), m_Job);
        return vertices;
    }

    ParticleArrays* m_Arrays = nullptr;
    ParticleGeometryJobData m_Job;
};

TEST_F(BillboardWriterTest, TheScreenSizeLimitClampsTheHalfExtent)
{
    const struct
    {
        float maxSize, half;
    } cases[] = {{0.5f, 0.5f}, {0.01f, 0.1f}};
    for (const auto& c : cases) {
        const std::vector<float> v = Write(c.maxSize);
        // Vertex 0 is the top-left corner, vertex 2 the bottom-right one.
        EXPECT_NEAR(-c.half, v[0], 1e-5f) << c.maxSize;
        EXPECT_NEAR(c.half, v[1], 1e-5f) << c.maxSize;
        EXPECT_NEAR(c.half, v[26], 1e-5f) << c.maxSize;
        EXPECT_NEAR(-c.half, v[27], 1e-5f) << c.maxSize;
        EXPECT_NEAR(-10.0f, v[2], 1e-5f);
        // The colour reaches every corner.
        uint32_t colour = 0;
        std::memcpy(&colour, &v[6], 4);
        EXPECT_EQ(ColorRGBA32(255, 0, 0, 255).GetUInt32(), colour);
    }
}

TEST_F(BillboardWriterTest, TextureCoordinatesWithoutAndWithASheet)
{
    const std::vector<float> plain = Write(0.5f);
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(uv[c][0], plain[13 * c + 7]) << c;
        EXPECT_EQ(uv[c][1], plain[13 * c + 8]) << c;
        EXPECT_EQ(uv[c][0], plain[13 * c + 9]) << c;
        EXPECT_EQ(uv[c][1], plain[13 * c + 10]) << c;
        EXPECT_EQ(0.0f, plain[13 * c + 11]) << c;
    }
    UVModule sheet;
    sheet.enabled = true;
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    sheet.uvChannelMask = 3;
    const std::vector<float> v = Write(0.5f, &sheet, 0.7f);
    EXPECT_FLOAT_EQ(0.25f, v[7]);     // uMin of frame 5
    EXPECT_FLOAT_EQ(0.0f, v[26 + 8]); // vMin at the bottom-right corner
    EXPECT_FLOAT_EQ(0.5f, v[9]);      // uMin of frame 6
    EXPECT_FLOAT_EQ(0.0f, v[26 + 10]);
    EXPECT_NEAR(0.6f, v[11], 1e-5f);
}

TEST_F(BillboardWriterTest, OtherRenderModesWriteTheirQuads)
{
    // Horizontal quads lie in the x-z plane, h √2 along the sides.
    m_Job.renderer.m_RenderMode = kParticleBillboardHorizontal;
    const std::vector<float> flat = Write(0.5f);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(0.0f, flat[13 * c + 1], 1e-5f) << c;
    EXPECT_NEAR(0.5f, std::hypot(flat[0], flat[2] + 10.0f), 1e-5f);
    // A stretched particle without velocity is a degenerate quad.
    m_Job.renderer.m_RenderMode = kParticleBillboardStretched;
    const std::vector<float> stretched = Write(0.5f);
    for (int c = 1; c < 4; ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(stretched[k], stretched[13 * c + k], 1e-5f) << c;
}

// Stored renderers as a build stores them.
class ParticleRendererLoadingTest : public StoredObjectTest
{
};

TEST_F(ParticleRendererLoadingTest, LoadedSettingsAreRepairedByEveryReader)
{
    const struct
    {
        bool typeTrees, swapped;
    } readers[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& reader : readers) {
        auto* renderer = static_cast<ParticleSystemRenderer*>(
            CreateObjectByClassID(ParticleSystemRenderer::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        ASSERT_NE(nullptr, renderer);
        renderer->Reset();
        renderer->SetMinParticleSize(-1.0f);
        renderer->SetMaxParticleSize(-3.0f);
        renderer->SetNormalDirection(1.5f);
        renderer->SetRenderMode(kParticleBillboardVertical);
        renderer->SetLengthScale(4.5f);
        renderer->SetPivot(Vector3f(0.25f, -1.0f, 2.0f));
        const std::string path = m_Folder + "/renderer" + std::to_string(m_Files++);
        ASSERT_TRUE(WriteObjectsToFile(path, {renderer}, reader.typeTrees, reader.swapped));
        DestroySingleObject(renderer);
        auto* loaded = static_cast<ParticleSystemRenderer*>(LoadObjectFromFile(path, 1));
        ASSERT_NE(nullptr, loaded) << reader.typeTrees << reader.swapped;
        m_Loaded.push_back(loaded->GetInstanceID());
        const ParticleRendererSettings& s = loaded->GetSettings();
        EXPECT_EQ(0.0f, s.m_MinParticleSize);
        EXPECT_EQ(0.0f, s.m_MaxParticleSize);
        EXPECT_EQ(1.0f, s.m_NormalDirection);
        EXPECT_EQ(kParticleBillboardVertical, s.m_RenderMode);
        EXPECT_EQ(4.5f, s.m_LengthScale);
        EXPECT_EQ(Vector3f(0.25f, -1.0f, 2.0f), s.m_Pivot);
    }
}

TEST_F(ParticleRendererTest, RenderersNeedASystemAndStretchedOnesWidenTheBoundsAndRefuseCulling)
{
    GameObject* alone = CreateGameObject("Alone", "Transform", "ParticleSystemRenderer", nullptr);
    m_Objects.push_back(alone);
    Renderer::ProcessPendingUpdates(true);
    auto* lonely = static_cast<ParticleSystemRenderer*>(alone->FindComponentExact(ParticleSystemRenderer::kClassID));
    ASSERT_NE(nullptr, lonely);
    lonely->UpdateRenderer();
    EXPECT_FALSE(lonely->IsInScene());

    ParticleSystemRenderer& renderer = MakeEffect(0);
    ParticleSystem& system =
        *static_cast<ParticleSystem*>(renderer.GetGameObjectPtr()->FindComponentExact(ParticleSystem::kClassID));
    ScriptingParticle moving = ScriptingParticle();
    moving.velocity = Vector3f(0.0f, 0.0f, 1.0f);
    moving.size = Vector3f(1.0f, 1.0f, 1.0f);
    moving.startLifetime = moving.remainingLifetime = 10.0f;
    system.SetParticles(&moving, 1);
    const float plainMin = system.GetState().boundsMin.z;
    renderer.SetRenderMode(kParticleBillboardStretched);
    renderer.SetLengthScale(2.0f);
    system.UpdateBounds();
    // The tail runs 2 (size times length scale) back along the velocity.
    EXPECT_NEAR(plainMin - 2.0f, system.GetState().boundsMin.z, 1e-5f);
    system.GetState().isProcedural = true;
    system.GetState().manuallyModified = false;
    EXPECT_FALSE(system.CanCull());
    renderer.SetRenderMode(kParticleBillboardView);
    EXPECT_TRUE(system.CanCull());
    // A pivot widens the box by its largest component.
    renderer.SetPivot(Vector3f(0.0f, -3.0f, 1.0f));
    system.GetState().isProcedural = false;
    system.UpdateBounds();
    EXPECT_NEAR(plainMin - 3.0f, system.GetState().boundsMin.z, 1e-5f);
}

} // namespace

namespace {

// A square mesh of one or two submeshes.
Mesh* NewMesh(int subMeshes, float side)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    const float h = side * 0.5f;
    const Vector3f positions[4] = {Vector3f(-h, -h, 0), Vector3f(h, -h, 0), Vector3f(h, h, 0), Vector3f(-h, h, 0)};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(static_cast<uint32_t>(subMeshes), false);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int s = 0; s < subMeshes; ++s)
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, static_cast<uint32_t>(s), 0, Mesh::kIndices16Bit));
    mesh->RecalculateBounds();
    return mesh;
}

TEST_F(ParticleRendererTest, MovingTheEmitterMovesTheRendererBoundsAtOnce)
{
    ParticleSystemRenderer& renderer = MakeEffect(1);
    const AABB before = renderer.GetStoredWorldBounds();
    renderer.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    const AABB after = renderer.GetStoredWorldBounds();
    EXPECT_NEAR(before.m_Center.x + 3.0f, after.m_Center.x, 1e-5f);
    EXPECT_NEAR(before.m_Extent.x, after.m_Extent.x, 1e-5f);
    // A second move before any update moves the box from the same place, not twice.
    renderer.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_NEAR(before.m_Center.x + 5.0f, renderer.GetStoredWorldBounds().m_Center.x, 1e-5f);
}

TEST_F(ParticleRendererTest, AnInvisibleCullableSystemPausesAndResumesWhenSeenAgain)
{
    ParticleSystemRenderer& renderer = MakeEffect(0);
    ParticleSystem& system =
        *static_cast<ParticleSystem*>(renderer.GetGameObjectPtr()->FindComponentExact(ParticleSystem::kClassID));
    system.Play(true);
    Renderer::ProcessPendingUpdates(true);
    ASSERT_TRUE(renderer.IsInScene());
    ASSERT_TRUE(IsListed(system));
    system.GetState().isProcedural = true;
    system.GetState().manuallyModified = false;
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(system.GetState().culled);
    EXPECT_FALSE(IsListed(system));
    renderer.RendererBecameVisible();
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_TRUE(system.GetState().playing);
    EXPECT_TRUE(IsListed(system));
    // A stretched renderer keeps its system running.
    renderer.SetRenderMode(kParticleBillboardStretched);
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_TRUE(IsListed(system));
}

TEST_F(ParticleRendererTest, TheMeshCacheKeepsUsableMeshesPackedAndForgetsDeletedOnes)
{
    ParticleSystemRenderer& renderer = MakeEffect(1);
    Mesh* usable = NewMesh(1, 2.0f);
    Mesh* twoParts = NewMesh(2, 1.0f);
    Mesh* small = NewMesh(1, 1.0f);
    renderer.SetMesh(1, usable->GetInstanceID());
    renderer.SetMesh(2, twoParts->GetInstanceID());
    renderer.SetMesh(3, small->GetInstanceID());
    renderer.RebuildMeshCache();
    EXPECT_EQ(usable, renderer.GetCachedMesh(0));
    EXPECT_EQ(small, renderer.GetCachedMesh(1));
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(2));
    EXPECT_NEAR(std::sqrt(2.0f), renderer.GetSettings().maxMeshExtent, 1e-4f);
    // Rebuilding again keeps one user node per mesh.
    renderer.RebuildMeshCache();
    EXPECT_EQ(usable, renderer.GetCachedMesh(0));
    // A deleted mesh leaves the cache at once.
    DestroySingleObject(usable);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(0));
    EXPECT_EQ(small, renderer.GetCachedMesh(1));
    renderer.RebuildMeshCache();
    EXPECT_EQ(small, renderer.GetCachedMesh(0));
    DestroySingleObject(twoParts);
    DestroySingleObject(small);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh(0));
}

// The meshes of a renderer given again before a second awake (every cached mesh of one
// submesh): whatever slots a mesh leaves, takes or shares, the renderer stays in the user
// list of each mesh it caches. The meshes are then destroyed one by one, starting from each
// in turn; every destruction clears the mesh's slots at once, and the player-loop frames
// between them render the remaining meshes as particles (never a destroyed one).
TEST_F(ParticleRendererTest, EveryMeshCachedByASecondAwakeClearsItsSlotsWhenDestroyed)
{
    struct Case
    {
        const char* first; // slots 0-3 of the first awake: X, A, B or C a mesh, '.' none
        const char* second;
        char split = 0; // a mesh given a second submesh between the awakes
    };
    const Case cases[] = {
        {"XA..", "A..."},      // a mesh moving to the front, its old slot emptied
        {"XBCA", "A..."},      // from the last slot to the first
        {"AB..", "BA.."},      // two meshes trading slots
        {"AX..", "XAA."},      // a mesh taking two slots
        {"AAAA", "AAAA"},      // every slot the same mesh
        {"XAAB", "BAAX"},      // the ends swapped around a shared middle
        {"A.B.", ".C.A"},      // packed to the front, a new mesh among them
        {"XAB.", "BXA.", 'X'}, // a mesh no longer usable between two that move
    };
    const char kNames[] = "XABC";
    for (const Case& c : cases) {
        for (int start = 0; start < 4; ++start) {
            SCOPED_TRACE(testing::Message()
                         << c.first << " then " << c.second << ", destroying from " << kNames[start]);
            ParticleSystemRenderer& renderer = MakeEffect(3);
            renderer.SetRenderMode(kParticleMeshInstances);
            Mesh* meshes[4];
            for (int k = 0; k < 4; ++k)
                meshes[k] = NewMesh(1, 1.0f + static_cast<float>(k));
            const auto setSlots = [&](const char* slots) {
                for (int j = 0; j < kParticleMaxMeshes; ++j) {
                    const char* name = std::strchr(kNames, slots[j]);
                    renderer.SetMesh(j, name != nullptr ? meshes[name - kNames]->GetInstanceID() : 0);
                }
            };
            setSlots(c.first);
            renderer.AwakeAfterLoad(0);
            setSlots(c.second);
            if (c.split != 0) {
                Mesh& split = *meshes[std::strchr(kNames, c.split) - kNames];
                const uint16_t indices[3] = {0, 1, 2};
                split.SetSubMeshCount(2, false);
                EXPECT_TRUE(split.SetTriangles(indices, 3, 1, 0, Mesh::kIndices16Bit));
            }
            renderer.AwakeAfterLoad(0);
            Renderer::ProcessPendingUpdates(true);
            // The expected cache by mesh number (-1 empty): the second slots packed.
            int expected[kParticleMaxMeshes] = {-1, -1, -1, -1};
            int packed = 0;
            for (int j = 0; j < kParticleMaxMeshes; ++j)
                if (const char* name = std::strchr(kNames, c.second[j]); name != nullptr && c.second[j] != c.split)
                    expected[packed++] = static_cast<int>(name - kNames);
            const auto checkCache = [&] {
                for (int j = 0; j < kParticleMaxMeshes; ++j)
                    EXPECT_EQ(expected[j] >= 0 ? meshes[expected[j]] : nullptr, renderer.GetCachedMesh(j)) << j;
            };
            const auto renderFrame = [&] {
                // The frame renders the screen's camera in a new frame of the dynamic buffer:
                // the renderer's geometry is made again.
                m_Device->schedulings.clear();
                RunParticleFrame(0.02f);
                ParticleSystem::SyncJobs(true);
                // Mesh particles are scheduled exactly while the cache starts with a mesh.
                EXPECT_EQ(expected[0] >= 0 ? 1u : 0u, m_Device->schedulings.size());
                EXPECT_EQ(expected[0] >= 0 ? 3u : 0u, renderer.m_ParticleCount);
            };
            checkCache();
            renderFrame();
            for (int k = 0; k < 4; ++k) {
                const int gone = (start + k) % 4;
                SCOPED_TRACE(testing::Message() << "destroyed " << kNames[gone]);
                DestroySingleObject(meshes[gone]);
                for (int& slot : expected)
                    slot = slot == gone ? -1 : slot;
                checkCache();
                renderFrame();
            }
            DestroyObjectImmediate(renderer.GetGameObjectPtr());
            m_Objects.back() = nullptr;
        }
    }
}

// Three particles sorted by the camera's geometry job: each case gives their depths in front
// of the eye at z = -10 (negative is in front) and ages, and the expected stored order.
TEST_F(ParticleRendererTest, SortModesReorderEveryChannelBeforeTheVerticesAreWritten)
{
    struct Case
    {
        uint16_t mode;
        float depth[3];
        float agePercent[3];
        int expectedOrder[3]; // indices of the particles as made
    };
    const Case cases[] = {
        {kParticleSortByDistance, {-1.0f, -10.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {1, 0, 2}},
        {kParticleSortYoungestOnTop, {-1.0f, -2.0f, -3.0f}, {10.0f, 80.0f, 50.0f}, {1, 2, 0}},
        {kParticleSortOldestOnTop, {-1.0f, -2.0f, -3.0f}, {10.0f, 80.0f, 50.0f}, {0, 2, 1}},
        {kParticleSortNone, {-1.0f, -10.0f, 5.0f}, {10.0f, 80.0f, 50.0f}, {0, 1, 2}},
        // No key for larger stored modes: the order stays.
        {9, {-1.0f, -10.0f, 5.0f}, {10.0f, 80.0f, 50.0f}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        GameObject* gameObject = CreateGameObject("Sorted", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(gameObject);
        ParticleSystem& system =
            *static_cast<ParticleSystem*>(gameObject->FindComponentExact(ParticleSystem::kClassID));
        system.Stop();
        ScriptingParticle records[3];
        for (int i = 0; i < 3; ++i) {
            ScriptingParticle& r = records[i];
            r = ScriptingParticle();
            // The eye looks along +z from z = -10, so camera depth d is world z = -10 - d.
            r.position = Vector3f(0.1f * static_cast<float>(i), 0.0f, -10.0f - c.depth[i]);
            r.velocity = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
            r.size = Vector3f(1.0f + static_cast<float>(i), 1.0f, 1.0f);
            r.color = ColorRGBA32(static_cast<uint8_t>(10 * i), 0, 0, 255);
            r.randomSeed = 100u + static_cast<uint32_t>(i);
            r.startLifetime = 1000.0f;
            r.remainingLifetime = 1000.0f * (1.0f - c.agePercent[i] / 100.0f);
        }
        system.SetParticles(records, 3);
        auto* renderer =
            static_cast<ParticleSystemRenderer*>(gameObject->FindComponentExact(ParticleSystemRenderer::kClassID));
        ASSERT_NE(nullptr, renderer);
        renderer->SetSortMode(c.mode);
        RunParticleFrame(0.02f);
        // Another culling mask each time: always a new job for this camera.
        m_Camera->SetCullingMask(static_cast<int32_t>(c.mode) + 100);
        Schedule({renderer});
        ParticleSystem::SyncJobs(true);

        const ParticleArrays& p = system.GetParticles();
        ASSERT_EQ(3u, p.GetParticleCount());
        for (int q = 0; q < 3; ++q) {
            const int i = c.expectedOrder[q];
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " position " << q);
            EXPECT_FLOAT_EQ(0.1f * static_cast<float>(i), p.position[0][q]);
            EXPECT_FLOAT_EQ(-10.0f - c.depth[i], p.position[2][q]);
            EXPECT_FLOAT_EQ(static_cast<float>(i), p.velocity[0][q]);
            EXPECT_FLOAT_EQ(1.0f + static_cast<float>(i), p.size[0][q]);
            EXPECT_EQ(10 * i, p.color[q].r);
            EXPECT_EQ(100u + static_cast<uint32_t>(i), p.randomSeed[q]);
            EXPECT_NEAR(c.agePercent[i], p.agePercent[q], 0.01f);
        }
    }
}

// A one-submesh mesh of vertexCount vertices along x, its triangles (0, 1, 2), (3, 4, 5), ...
// in the topology given; tangents when asked.
Mesh* NewLineOfVertices(uint32_t vertexCount, int topology = kPrimitiveTriangles, bool tangents = false)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    std::vector<Vector3f> positions(vertexCount);
    std::vector<uint16_t> indices(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        positions[i] = Vector3f(static_cast<float>(i % 7), static_cast<float>(i % 3), 0.0f);
        indices[i] = static_cast<uint16_t>(i);
    }
    mesh->SetVertices(positions.data(), vertexCount);
    if (tangents) {
        std::vector<float> t(4 * vertexCount, 1.0f);
        mesh->SetTangents(t.data(), vertexCount);
    }
    mesh->SetSubMeshCount(1, false);
    EXPECT_TRUE(mesh->SetTriangles(indices.data(), vertexCount, 0, topology, Mesh::kIndices16Bit));
    mesh->RecalculateBounds();
    return mesh;
}

// Mesh particles scheduled by the camera: the layout's chunks of at most 65535 vertices, the
// warning when eight chunks do not hold them, and the record the device is asked for.
TEST_F(ParticleRendererTest, MeshParticleLayoutsSplitIntoChunksOfSixteenBitIndices)
{
    struct Case
    {
        uint32_t meshVertices;
        int particles;
        int chunks;
        int32_t endParticle[8];
        bool warned;
    };
    const Case cases[] = {
        {300, 1000, 5, {218, 436, 654, 872, 1000}, false},
        {3000, 200, 8, {21, 42, 63, 84, 105, 126, 147, 168}, true},
        {6, 3, 1, {3}, false},
    };
    int mask = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meshVertices);
        ParticleSystemRenderer& renderer = MakeEffect(c.particles);
        Mesh* mesh = NewLineOfVertices(c.meshVertices);
        renderer.SetMesh(0, mesh->GetInstanceID());
        renderer.RebuildMeshCache();
        renderer.SetRenderMode(kParticleMeshInstances);
        m_Device->schedulings.clear();
        m_Camera->SetCullingMask(mask++);
        LogCapture log;
        Schedule({&renderer});
        const MeshParticleLayout& layout = renderer.m_MeshLayout;
        EXPECT_EQ(c.warned, log.Contains("Mesh particle system has too many vertices - some particles will be ignored "
                                         "(600000 exceeds limit of 524280)"));
        EXPECT_EQ(c.warned ? 1u : 0u, log.messages.size());
        ASSERT_EQ(c.chunks, layout.chunkCount);
        for (int k = 0; k < c.chunks; ++k) {
            EXPECT_EQ(c.endParticle[k], layout.chunkEndParticle[k]) << k;
            EXPECT_EQ(c.endParticle[k] * static_cast<int32_t>(c.meshVertices), layout.chunkEndVertex[k]) << k;
            EXPECT_EQ(c.endParticle[k] * static_cast<int32_t>(c.meshVertices), layout.chunkEndIndex[k]) << k;
            EXPECT_LE(layout.chunkEndVertex[k] - (k > 0 ? layout.chunkEndVertex[k - 1] : 0), 65535);
        }
        // Position and colour only: 16 bytes a vertex.
        EXPECT_EQ(1, layout.meshCount);
        EXPECT_EQ(5u, layout.channelMask);
        EXPECT_EQ(16, layout.vertexStride);
        EXPECT_EQ(c.meshVertices, layout.maxMeshVertices);
        EXPECT_EQ(nullptr, layout.meshes[0].sharedMeshData); // the job's, given back by it
        ASSERT_EQ(1u, m_Device->schedulings.size());
        const uint32_t total = static_cast<uint32_t>(layout.chunkEndVertex[c.chunks - 1]);
        EXPECT_EQ(std::vector<JobRecord>({{16, total, total}}), m_Device->schedulings[0]);
        EXPECT_EQ(static_cast<uint32_t>(c.particles), renderer.m_ParticleCount);
        DestroySingleObject(mesh);
    }
}

// The layout's channels and indices by mesh: tangents without normals still write normals; a
// strip is drawn as its triangle list; a mesh of two submeshes is not used at all; a mesh
// without colours passes the particle colour through.
TEST_F(ParticleRendererTest, MeshParticleChannelsFollowTheFirstMesh)
{
    ParticleSystemRenderer& renderer = MakeEffect(2);
    renderer.SetRenderMode(kParticleMeshInstances);
    Mesh* tangents = NewLineOfVertices(6, kPrimitiveTriangles, true);
    Mesh* strip = NewLineOfVertices(4, kPrimitiveTriangleStrip);
    Mesh* twoParts = NewMesh(2, 1.0f);
    struct Case
    {
        Mesh* mesh;
        bool scheduled;
        uint32_t channelMask;
        int32_t indicesPerParticle;
    };
    const Case cases[] = {{tangents, true, 135, 6}, {strip, true, 5, 6}, {twoParts, false, 0, 0}};
    int mask = 400;
    for (const Case& c : cases) {
        renderer.SetMesh(0, c.mesh->GetInstanceID());
        renderer.RebuildMeshCache();
        m_Device->schedulings.clear();
        m_Camera->SetCullingMask(mask++);
        Schedule({&renderer});
        ASSERT_EQ(c.scheduled ? 1u : 0u, m_Device->schedulings.size());
        if (!c.scheduled) {
            EXPECT_EQ(0u, renderer.m_ParticleCount);
            continue;
        }
        const MeshParticleLayout& layout = renderer.m_MeshLayout;
        EXPECT_EQ(c.channelMask, layout.channelMask);
        EXPECT_EQ(c.channelMask == 135 ? 130 : 0, layout.normalTangentMask);
        EXPECT_EQ(2 * c.indicesPerParticle, layout.chunkEndIndex[0]);
        // The job ran when its fence was put: the vertices are in the chunk.
        ParticleSystem::SyncJobs(true);
        const uint8_t* vertices = static_cast<const uint8_t*>(renderer.m_Chunk.vertexData);
        ASSERT_NE(nullptr, vertices);
        const ChannelInfo& color = layout.channels[kShaderChannelColor];
        for (int32_t v = 0; v < layout.chunkEndVertex[0]; ++v) {
            const uint8_t* rgba = vertices + renderer.m_VertexByteOffset + v * layout.vertexStride + color.offset;
            EXPECT_EQ(255, rgba[0]);
            EXPECT_EQ(0, rgba[1]);
            EXPECT_EQ(255, rgba[3]);
        }
        if (c.channelMask == 135) {
            float normal[3];
            std::memcpy(normal, vertices + renderer.m_VertexByteOffset + layout.channels[kShaderChannelNormal].offset,
                        sizeof(normal));
            EXPECT_EQ(0.0f, normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        }
        // The second particle's indices count from its own first vertex.
        const uint16_t* indices = renderer.m_Chunk.indexData + renderer.m_IndexByteOffset / 2;
        const uint16_t meshVertices = static_cast<uint16_t>(c.mesh->GetVertexCount());
        EXPECT_EQ(meshVertices + indices[0], indices[c.indicesPerParticle]);
    }
    for (Mesh* mesh : {tangents, strip, twoParts})
        DestroySingleObject(mesh);
}

// A thousand particles (items in temporary memory) with every optional channel: the ages end
// in order and each particle's channels, trigger bit included, stay together.
// One particle of size 2 with a pivot, drawn as a mesh with three-component texture
// coordinates: positions take the size and the size-scaled pivot, coordinates are copied.
TEST_F(ParticleRendererTest, MeshParticleVerticesTakeSizePivotAndCoordinates)
{
    GameObject* gameObject = CreateGameObject("Shards", "Transform", "ParticleSystem", nullptr);
    m_Objects.push_back(gameObject);
    ParticleSystem& system = *static_cast<ParticleSystem*>(gameObject->FindComponentExact(ParticleSystem::kClassID));
    system.Stop();
    ScriptingParticle record = ScriptingParticle();
    record.position = Vector3f(1.0f, 2.0f, 3.0f);
    record.size = Vector3f(2.0f, 2.0f, 2.0f);
    record.color = ColorRGBA32(255, 255, 255, 255);
    record.startLifetime = record.remainingLifetime = 100.0f;
    system.SetParticles(&record, 1);
    auto* renderer =
        static_cast<ParticleSystemRenderer*>(gameObject->FindComponentExact(ParticleSystemRenderer::kClassID));
    ASSERT_NE(nullptr, renderer);
    Mesh* mesh = NewLineOfVertices(3);
    const float uvs[9] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    mesh->SetUVs(0, uvs, 3, 3);
    renderer->SetMesh(0, mesh->GetInstanceID());
    renderer->RebuildMeshCache();
    renderer->SetRenderMode(kParticleMeshInstances);
    renderer->SetPivot(Vector3f(0.5f, 0.0f, 0.0f));
    Schedule({renderer});
    ParticleSystem::SyncJobs(true);

    const MeshParticleLayout& layout = renderer->m_MeshLayout;
    ASSERT_EQ(1, layout.chunkCount);
    EXPECT_EQ(1, layout.uvChannelCount);
    EXPECT_EQ(13u, layout.channelMask);
    EXPECT_EQ(28, layout.vertexStride);
    const uint8_t* vertices = static_cast<const uint8_t*>(renderer->m_Chunk.vertexData) + renderer->m_VertexByteOffset;
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const uint8_t* vertex = vertices + v * layout.vertexStride;
        float position[3], uv[3];
        std::memcpy(position, vertex + layout.channels[kShaderChannelVertex].offset, sizeof(position));
        std::memcpy(uv, vertex + layout.channels[kShaderChannelTexCoord0].offset, sizeof(uv));
        // Mesh vertex v is (v % 7, v % 3, 0); the pivot offset is 0.5 x size 2 along x.
        EXPECT_FLOAT_EQ(1.0f + 2.0f * (static_cast<float>(v) + 1.0f), position[0]);
        EXPECT_FLOAT_EQ(2.0f + 2.0f * static_cast<float>(v), position[1]);
        EXPECT_FLOAT_EQ(3.0f, position[2]);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(uvs[3 * v + c], uv[c]);
    }
    DestroySingleObject(mesh);
}

TEST(ParticleSorting, ManyParticlesWithEveryChannelSortInPlace)
{
    ParticleArrays* p = ParticleArrays::Create();
    p->EnableAxisOfRotation();
    p->EnableAngularVelocity();
    p->EnableRotation3D();
    p->EnableSize3D();
    p->EnableEmitterVelocity();
    p->SetSubEmitterAccumulatorCount(2);
    p->SetTriggerBitsEnabled(true);
    const uint32_t count = 1000;
    p->Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(i);
        for (int axis = 0; axis < 3; ++axis) {
            p->position[axis][i] = p->velocity[axis][i] = p->animatedVelocity[axis][i] = f;
            p->emitterVelocity[axis][i] = p->axisOfRotation[axis][i] = p->rotation[axis][i] = f;
            p->angularVelocity[axis][i] = p->size[axis][i] = f;
        }
        p->color[i] = ColorRGBA32(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 255);
        p->randomSeed[i] = i;
        p->agePercent[i] = static_cast<float>((i * 7919u) % 1000u) * 0.1f;
        p->inverseStartLifetime[i] = p->subEmitterAccumulators[0][i] = p->subEmitterAccumulators[1][i] = f;
        p->SetTriggerBit(i, i % 3 == 0);
    }
    Matrix4x4f identity;
    SortParticles(identity, identity, *p, kParticleSortYoungestOnTop);
    for (uint32_t q = 0; q < count; ++q) {
        const uint32_t i = p->randomSeed[q];
        const float f = static_cast<float>(i);
        if (q > 0) {
            ASSERT_GE(p->agePercent[q - 1], p->agePercent[q]) << q;
        }
        ASSERT_EQ(static_cast<float>((i * 7919u) % 1000u) * 0.1f, p->agePercent[q]) << q;
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_EQ(f, p->position[axis][q]);
            ASSERT_EQ(f, p->velocity[axis][q]);
            ASSERT_EQ(f, p->animatedVelocity[axis][q]);
            ASSERT_EQ(f, p->emitterVelocity[axis][q]);
            ASSERT_EQ(f, p->axisOfRotation[axis][q]);
            ASSERT_EQ(f, p->rotation[axis][q]);
            ASSERT_EQ(f, p->angularVelocity[axis][q]);
            ASSERT_EQ(f, p->size[axis][q]);
        }
        ASSERT_EQ(static_cast<uint8_t>(i), p->color[q].r);
        ASSERT_EQ(static_cast<uint8_t>(i >> 8), p->color[q].g);
        ASSERT_EQ(f, p->inverseStartLifetime[q]);
        ASSERT_EQ(f, p->subEmitterAccumulators[1][q]);
        ASSERT_EQ(i % 3 == 0, p->GetTriggerBit(q)) << q;
    }
    p->Release();
}

TEST(ParticleMeshChoice, TheFirstRangeHoldingTheSeedsValueWins)
{
    // One mesh is always mesh 0; over many seeds every one of four meshes is used.
    for (uint32_t seed : {0u, 1u, 77u, 0xFFFFFFFFu})
        EXPECT_EQ(0, ChooseParticleMesh(seed, 1));
    int counts[4] = {};
    for (uint32_t seed = 0; seed < 4000; ++seed)
        ++counts[ChooseParticleMesh(seed * 2654435761u, 4)];
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(counts[k], 800) << k;
}

} // namespace
