// Render-node set-up (lightmap keywords and slots, light probes, the replacement subshader,
// texture slot dimensions) and the draw batcher over a queue of hand-made nodes.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/camera/renderloops/RenderNodeSetup.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/lighting/LightmapSettingsData.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"

namespace {

class NodeSetupTest : public RenderLoopTest
{
};

} // namespace

TEST_F(NodeSetupTest, AStaticLightmapIndexBindsItsEntryOrTheEmptyOne)
{
    const StaticLightmapEntry entries[6] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
    struct Case
    {
        int count;
        TextureID color, directional;
    };
    for (const Case& c : {Case{6, 11, 12}, Case{3, 0, 0}}) {
        SCOPED_TRACE(c.count);
        LightmapData data;
        data.staticEntries = entries;
        data.staticCount = c.count;
        BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
        values.AccessTexEnvParam(10).textureID = 99;
        ShaderPassState state;
        state.keywords.Enable(kKeywordLightmapOff);
        state.keywords.Enable(kKeywordDynamicLightmapOn);
        SetupNodeLightmaps(data, 5, kLightmapIndexNone, state);
        EXPECT_TRUE(state.keywords.IsEnabled(kKeywordLightmapOn));
        EXPECT_FALSE(state.keywords.IsEnabled(kKeywordLightmapOff));
        EXPECT_TRUE(state.keywords.IsEnabled(kKeywordDynamicLightmapOff));
        EXPECT_FALSE(state.keywords.IsEnabled(kKeywordDynamicLightmapOn));
        EXPECT_FALSE(state.keywords.IsEnabled(kKeywordDirectionalLightmap));
        EXPECT_EQ(values.GetTexEnvParam(10).textureID, c.color);
        EXPECT_EQ(values.GetTexEnvParam(11).textureID, c.directional);
    }
    // Not lightmapped at all: off bits only, nothing bound.
    ShaderPassState state;
    LightmapData data;
    data.directionalMode = 1;
    SetupNodeLightmaps(data, kLightmapIndexNotLightmapped, kLightmapIndexNone, state);
    EXPECT_TRUE(state.keywords.IsEnabled(kKeywordLightmapOff));
    EXPECT_FALSE(state.keywords.IsEnabled(kKeywordDirectionalLightmap));
    // The player's own settings have no lightmaps.
    EXPECT_EQ(GetLightmapData().staticCount, 0);
}

TEST_F(NodeSetupTest, ThreeDTextureInATwoDSlotIsReportedAndKept)
{
    ShaderTextureRecord slot = {};
    slot.declaredDimension = 2;
    SetTexturePropertyValue(slot, 7, 3, Id("_MainTex"));
    EXPECT_TRUE(m_Log.Contains("Error assigning 3D texture to 2D texture property '_MainTex': Dimensions must match"));
    EXPECT_EQ(slot.textureId, 7);
    EXPECT_EQ(slot.dimension, 3);
    m_Log.messages.clear();
    slot.declaredDimension = kTexDimAny;
    SetTexturePropertyValue(slot, 8, 4, Id("_MainTex"));
    EXPECT_TRUE(m_Log.messages.empty());
}

TEST_F(NodeSetupTest, ALightmappedNodeNeverUsesLightProbes)
{
    RenderNode node = {};
    node.rendererFlags = kLightProbeUsageBlendProbes << kRendererFlagLightProbeShift;
    node.lightmapIndex = kLightmapIndexNotLightmapped;
    node.lightmapIndexDynamic = kLightmapIndexNone;
    EXPECT_TRUE(NodeUsesLightProbes(node, 1));
    EXPECT_FALSE(NodeUsesLightProbes(node, 0));
    node.lightmapIndex = 0;
    EXPECT_FALSE(NodeUsesLightProbes(node, 1));
    node.lightmapIndex = kLightmapIndexNone;
    node.lightmapIndexDynamic = 2;
    EXPECT_FALSE(NodeUsesLightProbes(node, 1));
}

TEST_F(NodeSetupTest, TheMaterialsOwnTagWinsOverItsShaders)
{
    Shader* opaque = MakeShader(TaggedShader("Vorla/Tagged", "\"RenderType\" = \"Opaque\""));
    Shader* replacement = MakeShader(
        "Shader \"Vorla/Replace\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Program \"vp\" "
        "{ SubProgram { } } Program \"fp\" { SubProgram { } } } } SubShader { Tags { \"RenderType\" = \"Glow\" } "
        "Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }");
    const int32_t tag = ShaderDesc::GetShaderTagID("RenderType");
    const ReplacementShaderInfo info{replacement, tag};
    SharedMaterialData::TagList none;
    EXPECT_EQ(GetReplacementSubShaderIndex(opaque, ReplacementShaderInfo{}, none), opaque->GetActiveSubShaderIndex());
    EXPECT_EQ(GetReplacementSubShaderIndex(opaque, info, none), 0);
    const SharedMaterialData::TagList own = {{tag, ShaderDesc::GetShaderTagID("Glow")}};
    EXPECT_EQ(GetReplacementSubShaderIndex(opaque, info, own), 1);
    const SharedMaterialData::TagList unknown = {{tag, ShaderDesc::GetShaderTagID("Nothing")}};
    EXPECT_EQ(GetReplacementSubShaderIndex(opaque, info, unknown), -1);
    // No tag id: the replacement's first subshader.
    EXPECT_EQ(GetReplacementSubShaderIndex(opaque, ReplacementShaderInfo{replacement, -1}, none), 0);
}

namespace {

std::vector<std::string> gDraws;

void DrawA(const RenderNodeQueue&, uint32_t node, const ShaderPassState&, int32_t subset)
{
    gDraws.push_back("A " + std::to_string(node) + "/" + std::to_string(subset));
}
void DrawB(const RenderNodeQueue&, uint32_t node, const ShaderPassState&, int32_t)
{
    gDraws.push_back("B " + std::to_string(node));
}
void DrawBatchedA(const RenderNodeQueue&, const RenderNodeBatchDescriptor& batch, const ShaderPassState&)
{
    std::string text = "A batch";
    for (int32_t i = 0; i < batch.count; ++i)
        text += " " + std::to_string(batch.entries[i].nodeIndex);
    text += batch.mergeGeometry ? " merged" : "";
    gDraws.push_back(text);
}

class DrawBatcherTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        gDraws.clear();
        // Nodes 0-2 of type A (batchable), 3 of type B.
        dynamic_array<RenderNode>& nodes = m_Queue.GetNodeArray();
        nodes.resize(4);
        for (uint32_t i = 0; i < 4; ++i) {
            RenderNode& node = nodes[i];
            node = RenderNode{};
            node.worldMatrix.SetTranslate(Vector3f(static_cast<float>(i), 0, 0));
            node.drawCallback = i < 3 ? &DrawA : &DrawB;
            node.drawBatchedCallback = i < 3 ? &DrawBatchedA : nullptr;
            node.typeFlags = i < 3 ? kRenderNodeTypeBatchable : 0;
            node.propertiesHash = 100 + i;
        }
    }
    ShaderPassState m_State;
    RenderNodeQueue m_Queue;
    ChannelAssigns m_Channels;
    const ChannelAssigns* m_Applied = &m_Channels;
};

} // namespace

TEST_F(DrawBatcherTest, ADifferentNodeTypeFlushesThePendingBatchFirst)
{
    DrawBatcher batcher(*m_Device, m_Queue, true);
    batcher.SetAppliedPass(m_Applied, &m_State, true, false);
    batcher.Add(0, 0);
    batcher.Add(1, 0);
    EXPECT_TRUE(gDraws.empty());
    EXPECT_EQ(batcher.GetPropertiesHash(), 100u);
    batcher.Add(3, 0);
    batcher.Add(2, 5);
    batcher.Flush();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"A batch 0 1 merged", "B 3", "A 2/5"}));
    EXPECT_EQ(batcher.GetPendingItemCount(), 0);
}

TEST_F(DrawBatcherTest, OnePendingItemDrawsAloneAndAPassThatDoesNotBatchDrawsAtOnce)
{
    DrawBatcher batcher(*m_Device, m_Queue, true);
    batcher.SetAppliedPass(m_Applied, &m_State, true, true);
    batcher.Add(1, 2);
    batcher.Flush();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"A 1/2"}));
    // The single draw set the node's matrix first.
    EXPECT_EQ(m_Device->GetWorldMatrix().GetPosition().x, 1.0f);

    gDraws.clear();
    batcher.SetAppliedPass(m_Applied, &m_State, false, false);
    batcher.Add(0, 0);
    batcher.Add(1, 0);
    EXPECT_EQ(gDraws, (std::vector<std::string>{"A 0/0", "A 1/0"}));
    // A multi-pass object's batch never merges geometry.
    gDraws.clear();
    batcher.SetAppliedPass(m_Applied, &m_State, true, true);
    batcher.Add(0, 0);
    batcher.Add(2, 0);
    batcher.Flush();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"A batch 0 2"}));
}

TEST_F(DrawBatcherTest, PendingValuesGoWithTheNextDrawOrAreDroppedWhenThePassGivesNothing)
{
    DrawBatcher batcher(*m_Device, m_Queue, false);
    batcher.SetAppliedPass(m_Applied, &m_State, true, false);
    batcher.GetPendingValues().SetVector(Id("_Tint"), Vector4f(1, 2, 3, 4), 0);
    m_Device->ClearEntries();
    batcher.Add(0, 0);
    EXPECT_GE(Find("SetShaders"), 0);
    EXPECT_FALSE(batcher.HasPendingValues());
    batcher.Flush();

    batcher.GetPendingValues().SetVector(Id("_Tint"), Vector4f(1, 2, 3, 4), 0);
    batcher.SetAppliedPass(nullptr, &m_State, true, false);
    m_Device->ClearEntries();
    batcher.Add(1, 0);
    EXPECT_FALSE(batcher.HasPendingValues());
    EXPECT_EQ(Find("SetShaders"), -1);
    batcher.Flush();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"A 0/0"}));

    SetOddNegativeScaleSign(*m_Device, true);
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("vorla_WorldTransformParams", &index));
    EXPECT_EQ(m_Device->GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(index)).w, -1.0f);
    SetOddNegativeScaleSign(*m_Device, false);
    EXPECT_EQ(m_Device->GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(index)).w, 1.0f);
}
