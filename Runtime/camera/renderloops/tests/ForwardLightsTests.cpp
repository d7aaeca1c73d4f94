// Lights of forward-lit objects from the camera's cull: the per-object lists the snapshot's
// jobs make, the light blocks the forward loop builds from them, and the eight-light set-up
// of the vertex-lit path, on the recording device.
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/lighting/ForwardLights.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/tests/LightTestSupport.h"

namespace {

class ForwardLightsTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        m_Material = MakeMaterial(MakeShader(TaggedShader("Vorla/LitBox", "\"RenderType\" = \"Opaque\"")));
    }
    void TearDown() override
    {
        m_Results.reset();
        RenderLoopTest::TearDown();
    }
    Light& MakeLight(int32_t type, const Vector3f& position, const char* name = "Light")
    {
        return m_Lights.Make(type, position, name);
    }
    // The camera culled; the snapshot's light jobs waited for.
    SharedRendererScene& Cull()
    {
        m_Results = std::make_unique<CullResults>();
        m_Camera->Cull(*m_Results);
        SharedRendererScene* scene = m_Results->GetSharedRendererScene();
        EXPECT_NE(scene, nullptr);
        WaitForJobGroup(scene->m_LightAssignmentJobs);
        return *scene;
    }
    static uint32_t NodeOf(const SharedRendererScene& scene, const BaseRenderer& renderer)
    {
        for (uint32_t i = 0; i < scene.m_RenderNodeQueue.GetNodeCount(); ++i)
            if (scene.m_RenderNodeQueue.GetNodes()[i].renderer == &renderer)
                return i;
        ADD_FAILURE() << "no node for the renderer";
        return 0;
    }
    // The node's list as light records in order.
    static std::vector<const SharedLightData*> ListOf(const SharedRendererScene& scene, uint32_t node,
                                                      bool* offscreen = nullptr, std::vector<float>* scores = nullptr)
    {
        int32_t count = 0;
        const ObjectLightEntry* entries =
            GetObjectLights(scene.m_LightIndices, scene.m_ObjectLights, node, count, offscreen);
        std::vector<const SharedLightData*> out;
        for (int32_t i = 0; i < count; ++i) {
            out.push_back(scene.m_ActiveLights.lights[static_cast<size_t>(entries[i].lightIndex)].light);
            if (scores != nullptr)
                scores->push_back(entries[i].score);
        }
        return out;
    }
    // The node's block for its own list.
    const ForwardObjectLights& Block(const SharedRendererScene& scene, const ActiveLights& lights, uint32_t node,
                                     const ForwardLightInput& input, const ObjectLightEntry* list = nullptr,
                                     int32_t count = -1)
    {
        if (count < 0)
            list = GetObjectLights(scene.m_LightIndices, scene.m_ObjectLights, node, count);
        m_Bytes.clear();
        const uint32_t offset = BuildForwardLightsBlock(m_Bytes, list, count, lights,
                                                        scene.m_RenderNodeQueue.GetNodes()[node], false, input);
        return *reinterpret_cast<const ForwardObjectLights*>(m_Bytes.data() + offset);
    }
    static bool HasLightInSH(const ForwardObjectLights& block)
    {
        for (float value : block.sh)
            if (value != 0.0f)
                return true;
        return false;
    }

    LightObjects m_Lights;
    Material* m_Material = nullptr;
    std::unique_ptr<CullResults> m_Results;
    dynamic_array<uint8_t> m_Bytes{kMemLabelTempAlloc};
};

} // namespace

TEST_F(ForwardLightsTest, ListsRankByRenderModeShadowsAndDistanceAndMarkOffScreenLights)
{
    m_Camera->SetFar(40.0f); // far plane at z = 30
    LoopBoxRenderer& box = MakeRenderer("Box", Vector3f(0, 1, 0), {m_Material});
    // Automatic, bright and close; important (mode 1) but dim and far; not important
    // (mode 2) and brightest.
    Light& automatic = MakeLight(kLightPoint, Vector3f(1, 1, 0), "Automatic");
    Light& important = MakeLight(kLightPoint, Vector3f(0, 4, 0), "Important");
    important.SetIntensity(0.2f);
    important.SetRenderMode(1);
    Light& notImportant = MakeLight(kLightPoint, Vector3f(-1, 1, 0), "NotImportant");
    notImportant.SetIntensity(3.0f);
    notImportant.SetRenderMode(2);
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), "Sun");
    sun.SetIntensity(0.5f);
    sun.SetShadows(1);
    // Beyond the far plane: off-screen, and reaching only the long box across the plane.
    LoopBoxRenderer& far = MakeRenderer("Far", Vector3f(0, 1, 29.8f), {m_Material});
    far.GetGameObject().GetTransform()->SetLocalScale(Vector3f(1, 1, 10));
    Renderer::ProcessPendingUpdates(true);
    Light& beyond = MakeLight(kLightPoint, Vector3f(0, 1, 34), "Beyond");
    beyond.SetRange(3.0f);
    beyond.SetCullingMask(~0u);

    SharedRendererScene& scene = Cull();
    bool offscreen = true;
    std::vector<float> scores;
    const std::vector<const SharedLightData*> list = ListOf(scene, NodeOf(scene, box), &offscreen, &scores);
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(important.GetSharedLightData(), list[0]);
    EXPECT_EQ(sun.GetSharedLightData(), list[1]);
    EXPECT_EQ(automatic.GetSharedLightData(), list[2]);
    EXPECT_EQ(notImportant.GetSharedLightData(), list[3]);
    EXPECT_FALSE(offscreen);
    // A shadowed directional light scores 16 times its luminance.
    EXPECT_FLOAT_EQ(16.0f * GetLightLuminance(sun.GetLightData()), scores[1]);
    EXPECT_GT(scores[0], 1000.0f);
    EXPECT_LT(scores[3], -900.0f);

    const std::vector<const SharedLightData*> farList = ListOf(scene, NodeOf(scene, far), &offscreen);
    ASSERT_EQ(2u, farList.size());
    EXPECT_EQ(sun.GetSharedLightData(), farList[0]);
    EXPECT_EQ(beyond.GetSharedLightData(), farList[1]);
    EXPECT_TRUE(offscreen);
    // The offsets run over every node and end with the total.
    ASSERT_EQ(scene.m_RenderNodeQueue.GetNodeCount() + 1, scene.m_ObjectLights.size());
    EXPECT_EQ(6, scene.m_ObjectLights.back());
    EXPECT_EQ(12u, scene.m_LightIndices.size());
}

TEST_F(ForwardLightsTest, ALightmappedObjectListsRealtimeLightsButNotMixedOnes)
{
    LoopBoxRenderer& baked = MakeRenderer("Baked", Vector3f(0, 1, 0), {m_Material});
    baked.SetLightmapIndex(0);
    LoopBoxRenderer& dynamic = MakeRenderer("Dynamic", Vector3f(0.5f, 1, 0), {m_Material});
    Light& realtime = MakeLight(kLightPoint, Vector3f(1, 1, 0), "Realtime");
    Light& mixed = MakeLight(kLightPoint, Vector3f(-1, 1, 0), "Mixed");
    mixed.SetLightmapping(kLightmappingMixed);
    mixed.SetBakedIndex(0); // as a baked scene has it
    SharedRendererScene& scene = Cull();
    const std::vector<const SharedLightData*> bakedList = ListOf(scene, NodeOf(scene, baked));
    ASSERT_EQ(1u, bakedList.size());
    EXPECT_EQ(realtime.GetSharedLightData(), bakedList[0]);
    EXPECT_EQ(2u, ListOf(scene, NodeOf(scene, dynamic)).size());
}

TEST_F(ForwardLightsTest, BlocksSplitTheListIntoMainPixelVertexAndSHLights)
{
    LoopBoxRenderer& box = MakeRenderer("Box", Vector3f(0, 1, 0), {m_Material});
    LoopBoxRenderer& baked = MakeRenderer("Baked", Vector3f(0, 1, 1), {m_Material});
    baked.SetLightmapIndex(0);
    // Seven automatic point lights at growing distances: the list runs nearest first.
    std::vector<Light*> points;
    for (int i = 0; i < 7; ++i)
        points.push_back(&MakeLight(kLightPoint, Vector3f(0.8f + 0.4f * static_cast<float>(i), 1, 0)));
    SharedRendererScene& scene = Cull();
    const uint32_t node = NodeOf(scene, box);
    ASSERT_EQ(7u, ListOf(scene, node).size());

    ForwardLightInput input;
    input.pixelLightCount = 2;
    {
        SCOPED_TRACE("seven point lights, two pixel lights");
        const ForwardObjectLights& block = Block(scene, scene.m_ActiveLights, node, input);
        EXPECT_EQ(nullptr, block.mainLight);
        ASSERT_EQ(2, block.pixelLightCount);
        EXPECT_EQ(4, block.vertexLightCount);
        EXPECT_EQ(points[0]->GetSharedLightData(), block.Lights()[0]->light);
        EXPECT_EQ(points[1]->GetSharedLightData(), block.Lights()[1]->light);
        // The last pixel light comes again, faded, as the first vertex light.
        EXPECT_EQ(points[1]->GetSharedLightData(), block.VertexLights()[0]->light);
        EXPECT_LT(block.lastPixelLightFade, 1.0f);
        EXPECT_TRUE(HasLightInSH(block));
    }
    {
        SCOPED_TRACE("lightmapped: only pixel lights");
        const ForwardObjectLights& block = Block(scene, scene.m_ActiveLights, NodeOf(scene, baked),
                                                 ForwardLightInput{kForwardLightLightmapped, 2, {}});
        EXPECT_EQ(2, block.pixelLightCount);
        EXPECT_EQ(0, block.vertexLightCount);
        EXPECT_FALSE(HasLightInSH(block));
    }
    {
        SCOPED_TRACE("importances 10, 5, 0 with the second the last pixel light");
        const ObjectLightEntry list[] = {{0, 10.0f}, {1, 5.0f}, {2, 0.0f}};
        const ForwardObjectLights& block = Block(scene, scene.m_ActiveLights, node, input, list, 3);
        EXPECT_EQ(2, block.pixelLightCount);
        EXPECT_FLOAT_EQ((5.0f - 0.0f) / (10.0f - 0.0f + 0.001f), block.lastPixelLightFade);
        EXPECT_EQ(2, block.vertexLightCount);
    }
    {
        SCOPED_TRACE("main light only");
        const ForwardObjectLights& block =
            Block(scene, scene.m_ActiveLights, node, ForwardLightInput{kForwardLightOnlyDirectional, 2, {}});
        EXPECT_EQ(0, block.pixelLightCount + block.vertexLightCount);
        EXPECT_EQ(1.0f, block.lastPixelLightFade);
    }
}

TEST_F(ForwardLightsTest, ADirectionalLightWithACookieIsNeverMainAndDrawsAsAPixelLight)
{
    LoopBoxRenderer& box = MakeRenderer("Box", Vector3f(0, 1, 0), {m_Material});
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), "Sun");
    MakeLight(kLightDirectional, Vector3f(0, 10, 0), "Dim").SetIntensity(0.1f);
    SharedRendererScene& scene = Cull();
    const uint32_t node = NodeOf(scene, box);
    ForwardLightInput input;
    input.pixelLightCount = 1;
    const ForwardObjectLights& plain = Block(scene, scene.m_ActiveLights, node, input);
    ASSERT_NE(nullptr, plain.mainLight);
    EXPECT_EQ(sun.GetSharedLightData(), plain.mainLight->light);

    // The same cull with a cookie on the sun: the dim light becomes main.
    ActiveLights cookie;
    cookie.CopyFrom(scene.m_ActiveLights);
    for (ActiveLight& light : cookie.lights)
        light.hasCookie = light.light == sun.GetSharedLightData();
    const ForwardObjectLights& block = Block(scene, cookie, node, input);
    ASSERT_NE(nullptr, block.mainLight);
    EXPECT_NE(sun.GetSharedLightData(), block.mainLight->light);
    ASSERT_EQ(1, block.pixelLightCount);
    EXPECT_EQ(sun.GetSharedLightData(), block.Lights()[0]->light);
}

TEST_F(ForwardLightsTest, TheEightLightSetUpTakesASpotOfAngleZeroAsNoSpot)
{
    struct Case
    {
        const char* what;
        float spotAngle;
        bool spotKeyword;
    };
    const Case cases[] = {{"angle 0", 0.0f, false}, {"angle 60", 60.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedLightData* data = new SharedLightData();
        data->m_Type = kLightSpot;
        data->m_Range = 10.0f;
        data->evaluation.type = kLightSpot;
        data->evaluation.range = 10.0f;
        data->evaluation.attenuation = 0.25f;
        data->evaluation.spotAngle = c.spotAngle;
        data->evaluation.spotDirection[2] = 1.0f;
        ActiveLight active;
        active.light = data;
        active.lightType = kLightSpot;
        const ActiveLight* lights[] = {&active};
        ShaderKeywordSet keywords;
        SetupVertexLitLights(*m_Device, 1, lights, Matrix4x4f(), keywords);
        EXPECT_EQ(c.spotKeyword, keywords.IsEnabled(kShaderKeywordSpot));
        EXPECT_NE(c.spotKeyword, keywords.IsEnabled(kShaderKeywordPoint));
        int32_t spot = -1, atten = -1, colour = -1;
        ASSERT_TRUE(FindBuiltinVectorParam("vorla_SpotDirection0", &spot));
        ASSERT_TRUE(FindBuiltinVectorParam("vorla_LightAtten0", &atten));
        ASSERT_TRUE(FindBuiltinVectorParam("vorla_LightColor1", &colour));
        const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
        const Vector4f a = values.GetVectorParam(static_cast<BuiltinShaderVectorParam>(atten));
        const Vector4f d = values.GetVectorParam(static_cast<BuiltinShaderVectorParam>(spot));
        if (c.spotKeyword) {
            EXPECT_FLOAT_EQ(std::cos(30.0f * 3.14159265f / 180.0f), a.x);
            EXPECT_FLOAT_EQ(-1.0f, d.z);
        } else {
            EXPECT_EQ(Vector4f(0, 0, 1, 0), d);
            EXPECT_EQ(-1.0f, a.x);
            EXPECT_EQ(1.0f, a.y);
        }
        EXPECT_EQ(0.25f, a.z);
        EXPECT_EQ(100.0f, a.w);
        // The unused slots are dark.
        EXPECT_EQ(Vector4f(0, 0, 0, 0), values.GetVectorParam(static_cast<BuiltinShaderVectorParam>(colour)));
        data->Release();
    }
}

TEST_F(ForwardLightsTest, OnlyPointAndSpotLightsWithoutRangeOrAngleAreInvalidToRender)
{
    struct Case
    {
        int32_t type;
        float range, angle;
        bool valid;
    };
    const Case cases[] = {
        {kLightPoint, 1.0f, 30.0f, true}, {kLightPoint, 0.0f, 30.0f, false},     {kLightSpot, 0.0005f, 30.0f, false},
        {kLightSpot, 1.0f, 30.0f, true},  {kLightDirectional, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        Light& light = MakeLight(c.type, Vector3f(0, 0, 0));
        SharedLightData& data = light.GetWritableLightData();
        data.m_Range = c.range;
        data.m_SpotAngle = c.angle;
        EXPECT_EQ(c.valid, light.IsValidToRender()) << c.type << " " << c.range;
    }
}

TEST_F(ForwardLightsTest, OnADeferredPathOnlyObjectsTheDeferredPassCannotDrawGetLists)
{
    const char* programs = "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } }";
    // A device with deferred shading keeps the shader's deferred pass.
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool savedDeferred = caps.hasDeferredShading;
    caps.hasDeferredShading = true;
    Material* deferred = MakeMaterial(MakeShader(std::string("Shader \"Vorla/DeferredBox\" { SubShader { Pass { Tags { "
                                                             "\"LightMode\" = \"Deferred\" } ") +
                                                 programs + " } } }"));
    caps.hasDeferredShading = savedDeferred;
    LoopBoxRenderer& opaque = MakeRenderer("Opaque", Vector3f(0, 1, 0), {deferred});
    LoopBoxRenderer& transparent =
        MakeRenderer("Transparent", Vector3f(0.5f, 1, 0), {MakeMaterial(deferred->GetShader(), 3000)});
    LoopBoxRenderer& forwardOnly = MakeRenderer("ForwardOnly", Vector3f(-0.5f, 1, 0), {m_Material});
    MakeLight(kLightPoint, Vector3f(1, 1, 0));
    SharedRendererScene& scene = Cull();
    struct Case
    {
        int32_t renderingPath;
        size_t opaque, transparent, forwardOnly;
    };
    const Case cases[] = {{3, 0, 1, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderingPath);
        JobGroupHandle jobs;
        dynamic_array<int32_t> entries(kMemLabelTempAlloc), offsets(kMemLabelTempAlloc);
        ScheduleLightAssignment(scene.m_RenderNodeQueue, scene.m_ActiveLights, jobs, entries, offsets, c.renderingPath);
        WaitForJobGroup(jobs);
        int32_t count = 0;
        GetObjectLights(entries, offsets, NodeOf(scene, opaque), count);
        EXPECT_EQ(c.opaque, static_cast<size_t>(count));
        GetObjectLights(entries, offsets, NodeOf(scene, transparent), count);
        EXPECT_EQ(c.transparent, static_cast<size_t>(count));
        GetObjectLights(entries, offsets, NodeOf(scene, forwardOnly), count);
        EXPECT_EQ(c.forwardOnly, static_cast<size_t>(count));
    }
}

TEST_F(ForwardLightsTest, AttenuationFallsWithDistanceAndFadesOutOverTheLastThirdOfTheRange)
{
    struct Case
    {
        float x, expected;
    };
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f / 13.5f}, {0.64f, 1.0f / 17.0f}, {0.82f, (1.0f / 21.5f) * 0.5f},
                          {1.0f, 0.0f}, {1.5f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, LightAttenuation(c.x), 1e-6f) << c.x;
    const float sqrDistances[4] = {0.0f, 4.0f, 25.0f, 1.0f};
    const float ranges[4] = {5.0f, 5.0f, 5.0f, 0.0f};
    float out[4];
    LightAttenuation4(sqrDistances, ranges, out);
    EXPECT_FLOAT_EQ(1.0f, out[0]);
    EXPECT_FLOAT_EQ(1.0f / 5.0f, out[1]);
    EXPECT_FLOAT_EQ(1.0f / 26.0f, out[2]);
    EXPECT_EQ(0.0f, out[3]);
    EXPECT_EQ(1000.0f, RenderModeImportanceBias(1));
    EXPECT_EQ(-1000.0f, RenderModeImportanceBias(2));
    EXPECT_EQ(0.0f, RenderModeImportanceBias(3));
}

TEST_F(ForwardLightsTest, TheLightScissorIsTheEyesRectangleInTheViewport)
{
    const Rectf rects[2] = {Rectf(0.25f, 0.2f, 0.5f, 0.4f), Rectf(0.5f, 0.0f, 0.25f, 1.0f)};
    const Rectf viewport(10, 20, 100, 50);
    struct Case
    {
        int eye;
        bool wholeViewport;
        const char* expected;
    };
    const Case cases[] = {{0, false, "SetScissorRect(35, 30, 50, 20)"},
                          {0, true, "SetScissorRect(25, 10, 50, 20)"},
                          {1, false, "SetScissorRect(60, 20, 25, 50)"}};
    for (const Case& c : cases) {
        m_Device->ClearEntries();
        SetLightScissorRect(rects, c.eye, viewport, c.wholeViewport, *m_Device);
        EXPECT_NE(-1, Find(c.expected)) << c.expected << " in " << testing::PrintToString(m_Device->GetEntryTexts());
    }
    m_Device->ClearEntries();
    ApplyLightScissor(false, RectInt(), *m_Device);
    EXPECT_NE(-1, Find("DisableScissor"));
}
