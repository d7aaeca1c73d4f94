// Sprite renderers on the recording device: nodes prepared through the render-node queue as a
// camera does, drawn singly and in batches; the geometry written into the dynamic buffer is
// read back from the recorded draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/animation/AnimationBinding.h"
#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/math/ColorBytes.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/MeshBatchSubmission.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

int32_t GammaSpace()
{
    return 0;
}
int32_t LinearSpace()
{
    return 1;
}

// One vertex of format 0 as the writer lays it out.
struct WrittenVertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};
static_assert(sizeof(WrittenVertex) == 24);

class SpriteRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        m_Channels.Bind(kShaderChannelVertex, 0);
        m_Channels.Bind(kShaderChannelColor, 1);
        m_Channels.Bind(kShaderChannelTexCoord0, 2);
        m_Device->SetAppliedChannels(&m_Channels);
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        Renderer::ProcessPendingUpdates(true);
        m_Texture = NewTexture();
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
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    Texture2D* NewTexture()
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
        std::memset(texture->GetTextureData()->GetData(), 255, 4 * 4 * 4);
        texture->UploadAsIs();
        m_Assets.push_back(texture->GetInstanceID());
        return texture;
    }
    Material* NewMaterial()
    {
        Material* material = Material::CreateMaterial(nullptr, 0);
        m_Assets.push_back(material->GetInstanceID());
        return material;
    }
    // A one-unit sprite of the texture (a quad: 4 vertices, 6 indices).
    Sprite* NewSprite()
    {
        Sprite* sprite =
            static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        sprite->Reset();
        m_Assets.push_back(sprite->GetInstanceID());
        sprite->Create(m_Texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(),
                       false, 4.0f, -1.0f);
        sprite->AwakeAfterLoad(4);
        return sprite;
    }
    // A sprite whose geometry is `vertices` copies of one vertex and `indices` zeros.
    Sprite* NewSpriteWithGeometry(uint32_t vertices, uint32_t indices)
    {
        Sprite* sprite = NewSprite();
        SharedSpriteRenderData& shared = sprite->GetRenderData().UnshareData();
        shared.vertices.resize(vertices);
        for (SpriteVertex& vertex : shared.vertices)
            vertex = SpriteVertex{Vector3f(0.25f, 0.5f, 0), Vector2f(0, 1)};
        shared.indices.resize(indices);
        for (uint16_t& index : shared.indices)
            index = 0;
        return sprite;
    }
    SpriteRenderer& MakeRenderer(Sprite* sprite, const Vector3f& position = Vector3f(0, 0, 0), int materials = 1)
    {
        GameObject* gameObject = CreateGameObjectWithTransform("Ship");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* renderer = static_cast<SpriteRenderer*>(AddComponent(*gameObject, SpriteRenderer::kClassID));
        EXPECT_NE(nullptr, renderer);
        renderer->SetMaterialCount(materials);
        for (int i = 0; i < materials; ++i)
            renderer->SetMaterial(i, NewMaterial()->GetInstanceID());
        renderer->SetSprite(sprite != nullptr ? sprite->GetInstanceID() : 0);
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // The renderers' nodes, prepared from one visible list as after a cull.
    void Prepare(RenderNodeQueue& queue, const std::vector<SpriteRenderer*>& renderers)
    {
        m_Indices.clear();
        for (SpriteRenderer* renderer : renderers)
            m_Indices.push_back(renderer->GetSceneHandle());
        RendererCullResults results;
        results.lists[1].nodes = GetRendererScene().GetNodes();
        results.lists[1].indices = m_Indices.data();
        results.lists[1].count = static_cast<int32_t>(m_Indices.size());
        PrepareRenderNodes(results, 0, queue);
    }
    // The queue's nodes drawn as one batched run; the recorded draws.
    std::vector<GfxDeviceRecording::Entry> DrawRun(const RenderNodeQueue& queue)
    {
        std::vector<RenderNodeBatchEntry> entries;
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
            entries.push_back(RenderNodeBatchEntry{i, 0});
        const RenderNodeBatchDescriptor batch{entries.data(), static_cast<int32_t>(entries.size()), true, 0};
        m_Device->ClearEntries();
        DrawSpriteRenderNodeBatch(queue, batch, m_State);
        return Draws();
    }
    std::vector<GfxDeviceRecording::Entry> DrawSingle(const RenderNodeQueue& queue, uint32_t node)
    {
        m_Device->ClearEntries();
        queue.GetNodes()[node].drawCallback(queue, node, m_State, 0);
        return Draws();
    }
    std::vector<GfxDeviceRecording::Entry> Draws() const
    {
        std::vector<GfxDeviceRecording::Entry> draws;
        for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
            if (entry.text.rfind("DrawBuffers(", 0) == 0)
                draws.push_back(entry);
        return draws;
    }
    int CountEntries(const char* prefix) const
    {
        int count = 0;
        for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
            count += entry.text.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // The vertices a draw read.
    static std::vector<WrittenVertex> Vertices(const GfxDeviceRecording::Entry& draw)
    {
        std::vector<WrittenVertex> out;
        if (draw.streams.empty() || draw.ranges.empty())
            return out;
        const std::vector<uint8_t>* bytes = GfxDeviceNull::GetBufferData(draw.streams[0].buffer);
        if (bytes == nullptr)
            return out;
        const DrawBuffersRange& range = draw.ranges[0];
        const size_t first = range.baseVertex + range.firstVertex;
        for (size_t v = first; v < first + range.vertexCount && (v + 1) * sizeof(WrittenVertex) <= bytes->size(); ++v) {
            WrittenVertex vertex;
            std::memcpy(&vertex, bytes->data() + v * sizeof(WrittenVertex), sizeof(vertex));
            out.push_back(vertex);
        }
        return out;
    }

    GfxDeviceRecording* m_Device = nullptr;
    ChannelAssigns m_Channels;
    ShaderPassState m_State;
    Texture2D* m_Texture = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
    std::vector<int32_t> m_Indices;
};

TEST_F(SpriteRendererTest, TwoMaterialsWarnEachTimeAndAddNoNode)
{
    SpriteRenderer& renderer = MakeRenderer(NewSprite(), Vector3f(0, 0, 0), 2);
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        RenderNodeQueue queue;
        Prepare(queue, {&renderer});
        EXPECT_EQ(0u, queue.GetNodeCount());
    }
    int warnings = 0;
    for (const std::string& message : log.messages)
        warnings += message.find("Ship has more than 1 material attached to its SpriteRenderer. Reset the "
                                 "SpriteRenderer's material list.") != std::string::npos;
    EXPECT_EQ(2, warnings);
}

TEST_F(SpriteRendererTest, TintInTheColourSpace)
{
    struct Case
    {
        float in;
        bool linear;
        float out;
    };
    const Case cases[] = {
        {1.0f, true, 1.0f},
        {0.04045f, true, 0.04045f / 12.92f},
        {0.5f, true, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
        {2.0f, true, std::pow(2.0f, 2.2f)},
        {0.5f, false, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const ColorRGBA tint = SpriteTintInColorSpace(ColorRGBA(c.in, c.in, c.in, 0.25f), c.linear);
        EXPECT_FLOAT_EQ(c.out, tint.r);
        EXPECT_FLOAT_EQ(c.out, tint.b);
        EXPECT_EQ(0.25f, tint.a);
    }

    // The draw writes the converted colour.
    SetDesiredColorSpaceFunction(&LinearSpace);
    SpriteRenderer& renderer = MakeRenderer(NewSprite());
    renderer.SetColor(ColorRGBA(1.0f, 0.5f, 0.0f, 0.5f));
    RenderNodeQueue queue;
    Prepare(queue, {&renderer});
    ASSERT_EQ(1u, queue.GetNodeCount());
    const std::vector<GfxDeviceRecording::Entry> draws = DrawSingle(queue, 0);
    ASSERT_EQ(1u, draws.size());
    const std::vector<WrittenVertex> vertices = Vertices(draws[0]);
    ASSERT_EQ(4u, vertices.size());
    const ColorRGBA32 expected = ColorBytes::FromColorRGBA(SpriteTintInColorSpace(renderer.GetColor(), true));
    EXPECT_EQ(255, vertices[0].color[0]);
    EXPECT_EQ(expected.g, vertices[0].color[1]);
    EXPECT_LT(vertices[0].color[1], 128);
    EXPECT_EQ(expected.a, vertices[0].color[3]);
}

TEST_F(SpriteRendererTest, NodesCarryTheSpriteGeometryAndFlips)
{
    SpriteRenderer& plain = MakeRenderer(NewSprite(), Vector3f(5, 0, 0));
    SpriteRenderer& flipped = MakeRenderer(NewSprite(), Vector3f(5, 0, 0));
    flipped.SetFlipX(true);
    SpriteRenderer& noIndices = MakeRenderer(NewSpriteWithGeometry(4, 0));
    MakeRenderer(nullptr);
    RenderNodeQueue queue;
    Prepare(queue, {&plain, &noIndices, &flipped});
    // Without sprite no node; vertices without indices give a node without geometry.
    ASSERT_EQ(3u, queue.GetNodeCount());
    const RenderNode* nodes = queue.GetNodes();
    EXPECT_EQ(1u, nodes[0].typeFlags);
    EXPECT_EQ(0u, nodes[0].staticBatchIndex);
    EXPECT_EQ(-1, nodes[0].reflectionProbeIndex0);
    ASSERT_NE(nullptr, nodes[1].rendererData);
    EXPECT_EQ(nullptr, static_cast<const SpriteRenderNodeData*>(nodes[1].rendererData)->sharedData);
    EXPECT_TRUE(DrawSingle(queue, 1).empty());

    // Singly: local positions, flip x negates x only.
    const std::vector<WrittenVertex> local = Vertices(DrawSingle(queue, 0).at(0));
    const std::vector<WrittenVertex> mirrored = Vertices(DrawSingle(queue, 2).at(0));
    ASSERT_EQ(4u, local.size());
    ASSERT_EQ(4u, mirrored.size());
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(-local[v].position[0], mirrored[v].position[0]);
        EXPECT_EQ(local[v].position[1], mirrored[v].position[1]);
        EXPECT_EQ(local[v].uv[0], mirrored[v].uv[0]);
    }

    // Batched: the node without geometry is skipped, the others go out in one draw in world
    // space.
    const std::vector<GfxDeviceRecording::Entry> draws = DrawRun(queue);
    ASSERT_EQ(1u, draws.size());
    ASSERT_EQ(1u, draws[0].ranges.size());
    EXPECT_EQ(8u, draws[0].ranges[0].vertexCount);
    EXPECT_EQ(12u, draws[0].ranges[0].indexCount);
    const std::vector<WrittenVertex> world = Vertices(draws[0]);
    ASSERT_EQ(8u, world.size());
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(local[v].position[0] + 5.0f, world[v].position[0]);
        EXPECT_FLOAT_EQ(5.0f - local[v].position[0], world[v + 4].position[0]);
        EXPECT_FLOAT_EQ(local[v].position[1], world[v + 4].position[1]);
    }
    // The flip mirrors the bounds too.
    flipped.UpdateLocalAABB();
    EXPECT_EQ(flipped.GetCachedSprite()->GetBounds(Vector2f(0, 0), true, false), flipped.GetTransformInfo().localAABB);
}

TEST_F(SpriteRendererTest, RunsSplitAtTheVertexLimitAndIntoJobs)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> vertexCounts;
        int draws;
        int jobScheduling;
    };
    const Case cases[] = {
        // 3 x 10000 fit, the fourth starts a second draw.
        {"above 32767", {10000, 10000, 10000, 10000}, 2, 2},
        // 65 sprites: two jobs of one draw.
        {"65 sprites", std::vector<uint32_t>(65, 4), 1, 1},
        // One sprite larger than any batch draws alone, the rest batch after it.
        {"too large alone", {40000, 4, 4}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SpriteRenderer*> renderers;
        for (uint32_t count : c.vertexCounts)
            renderers.push_back(&MakeRenderer(NewSpriteWithGeometry(count, 6)));
        RenderNodeQueue queue;
        Prepare(queue, renderers);
        ASSERT_EQ(c.vertexCounts.size(), queue.GetNodeCount());
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        const std::vector<GfxDeviceRecording::Entry> draws = DrawRun(queue);
        EXPECT_EQ(c.draws, static_cast<int>(draws.size()));
        EXPECT_EQ(c.jobScheduling, CountEntries("ScheduleDynamicVBOGeometryJobs("));
        uint32_t drawn = 0;
        for (const GfxDeviceRecording::Entry& draw : draws) {
            ASSERT_FALSE(draw.ranges.empty());
            EXPECT_LE(draw.ranges[0].vertexCount, c.vertexCounts[0] > 32767 ? c.vertexCounts[0] : 32767u);
            drawn += draw.ranges[0].vertexCount;
        }
        uint32_t total = 0;
        for (uint32_t count : c.vertexCounts)
            total += count;
        EXPECT_EQ(total, drawn);
        if (c.vertexCounts.size() == 65) {
            bool twoJobs = false;
            for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
                twoJobs |= entry.text.rfind("ScheduleDynamicVBOGeometryJobs(", 0) == 0 &&
                           entry.text.find(", 2, ") != std::string::npos;
            EXPECT_TRUE(twoJobs);
        }
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        Renderer::ProcessPendingUpdates(true);
    }
}

TEST_F(SpriteRendererTest, AnAlphaTextureSetsTheKeywordOnEveryMaterial)
{
    Sprite* plain = NewSprite();
    Sprite* withAlpha = NewSprite();
    withAlpha->GetRenderData().alphaTexture = PPtr<Texture2D>(NewTexture()->GetInstanceID());
    SpriteRenderer& renderer = MakeRenderer(plain, Vector3f(0, 0, 0), 2);
    auto keywords = [&](int slot) {
        return std::string(
            static_cast<Material*>(Object::IDToPointer(renderer.GetMaterial(slot)))->GetShaderKeywords().c_str());
    };
    EXPECT_EQ("", keywords(0));
    renderer.SetSprite(withAlpha->GetInstanceID());
    EXPECT_EQ("ETC1_EXTERNAL_ALPHA", keywords(0));
    EXPECT_EQ("ETC1_EXTERNAL_ALPHA", keywords(1));
    renderer.SetSprite(plain->GetInstanceID());
    EXPECT_EQ("", keywords(0));
    EXPECT_EQ("", keywords(1));
}

TEST_F(SpriteRendererTest, ASpriteCleanedUpLeavesTheRendererWithout)
{
    Sprite* sprite = NewSprite();
    SpriteRenderer& renderer = MakeRenderer(sprite);
    EXPECT_EQ(sprite, renderer.GetCachedSprite());
    DestroySingleObject(sprite);
    EXPECT_EQ(nullptr, renderer.GetCachedSprite());
    RenderNodeQueue queue;
    Prepare(queue, {&renderer});
    EXPECT_EQ(0u, queue.GetNodeCount());
}

TEST_F(SpriteRendererTest, AnimationCurvesOfTheSpriteSwapIt)
{
    IAnimation* animation = GetAnimationInterface();
    ASSERT_NE(nullptr, animation);
    const IAnimationBinding* binding = animation->FindBinding(SpriteRenderer::kClassID, kSpriteRendererBindingKind);
    ASSERT_NE(nullptr, binding);
    uint32_t attribute = 7;
    EXPECT_FALSE(binding->GenerateBinding("m_Sprite", false, attribute));
    EXPECT_FALSE(binding->GenerateBinding("m_Color", true, attribute));
    EXPECT_TRUE(binding->GenerateBinding("m_Sprite", true, attribute));
    EXPECT_EQ(0u, attribute);
    uint32_t value = 1;
    EXPECT_EQ(Sprite::kClassID, binding->GetRuntimeAttribute(attribute, value));

    Sprite* first = NewSprite();
    Sprite* second = NewSprite();
    SpriteRenderer& renderer = MakeRenderer(first);
    const BoundCurve bound{attribute, &renderer};
    EXPECT_EQ(first->GetInstanceID(), binding->GetPPtrValue(bound));
    binding->SetPPtrValue(bound, second->GetInstanceID());
    EXPECT_EQ(second, renderer.GetCachedSprite());
    EXPECT_EQ(0.0f, binding->GetFloatValue(bound));
}

} // namespace
