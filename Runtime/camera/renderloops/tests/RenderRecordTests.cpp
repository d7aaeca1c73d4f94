// The draw records a render builds: the split at queue 2500, shadow-only renderers, the
// replacement shader's matching subshaders, and the transparent sort keys.
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"

namespace {

class RenderRecordTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        m_Opaque = MakeShader(TaggedShader("Vorla/Opaque", "\"RenderType\" = \"Opaque\""));
    }
    Shader* m_Opaque = nullptr;
};

} // namespace

TEST_F(RenderRecordTest, Queue2500IsOpaqueAnd2501Transparent)
{
    struct Case
    {
        int queue;
        bool opaque;
    };
    for (const Case& c : {Case{2500, true}, Case{2501, false}, Case{-1, true}}) {
        SCOPED_TRACE(c.queue);
        gForwardCalls.clear();
        LoopBoxRenderer& renderer = MakeRenderer("Box", Vector3f(0, 1, 0), {MakeMaterial(m_Opaque, c.queue)});
        RenderFrame();
        const std::vector<RenderObjectEntry> opaque = Records(true), transparent = Records(false);
        ASSERT_EQ(opaque.size() + transparent.size(), 1u);
        const RenderObjectEntry& entry = c.opaque ? opaque.at(0) : transparent.at(0);
        EXPECT_EQ(entry.renderQueue, c.queue < 0 ? 2000 : c.queue);
        EXPECT_EQ(entry.shader, m_Opaque);
        EXPECT_EQ(entry.subShaderIndex, -1);
        DestroyObjectImmediate(&renderer.GetGameObject());
        m_Objects.pop_back();
        Renderer::ProcessPendingUpdates(true);
    }
}

TEST_F(RenderRecordTest, EveryMaterialSlotGetsARecordAndShadowsOnlyGetsNone)
{
    Material* first = MakeMaterial(m_Opaque);
    Material* second = MakeMaterial(m_Opaque, 3000);
    LoopBoxRenderer& both = MakeRenderer("Both", Vector3f(0, 1, 0), {first, second});
    LoopBoxRenderer& caster = MakeRenderer("Caster", Vector3f(1, 1, 0), {first});
    caster.SetCastShadows(3);
    Renderer::ProcessPendingUpdates(true);
    (void)both;
    RenderFrame();
    const std::vector<RenderObjectEntry> opaque = Records(true), transparent = Records(false);
    ASSERT_EQ(opaque.size(), 1u);
    ASSERT_EQ(transparent.size(), 1u);
    EXPECT_EQ(opaque[0].materialSlot, 0);
    EXPECT_EQ(transparent[0].materialSlot, 1);
    EXPECT_EQ(opaque[0].nodeIndex, transparent[0].nodeIndex);
}

TEST_F(RenderRecordTest, AReplacementShaderKeepsOnlyTheSlotsWhoseTagItMatches)
{
    Shader* replacement = MakeShader(
        "Shader \"Vorla/Replace\" { SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { Program \"vp\" "
        "{ SubProgram { } } Program \"fp\" { SubProgram { } } } } SubShader { Tags { \"RenderType\" = \"Opaque\" } "
        "Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }");
    Shader* other = MakeShader(TaggedShader("Vorla/Other", "\"RenderType\" = \"Cutout\""));
    MakeRenderer("Match", Vector3f(0, 1, 0), {MakeMaterial(m_Opaque)});
    MakeRenderer("Miss", Vector3f(1, 1, 0), {MakeMaterial(other)});
    m_Camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, replacement, "RenderType");
    const std::vector<RenderObjectEntry> opaque = Records(true);
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque[0].shader, replacement);
    EXPECT_EQ(opaque[0].subShaderIndex, 1);
    EXPECT_TRUE(Records(false).empty());
    // A replacement render sends no render messages and restores the frame state.
    EXPECT_FALSE(m_Camera->IsRendering());
}

TEST_F(RenderRecordTest, AnOrthographicCameraSortsTransparentByViewDepthUnlessModeOneAsksForDistance)
{
    MakeRenderer("Glass", Vector3f(3, 1, 0), {MakeMaterial(m_Opaque, 3000)});
    m_Camera->SetOrthographic(true);
    struct Case
    {
        int mode;
        float key;
    };
    // The box centre is 10 in front of the camera and 3 to its side.
    for (const Case& c : {Case{0, -10.0f}, Case{1, -109.0f}, Case{2, -10.0f}}) {
        SCOPED_TRACE(c.mode);
        gForwardCalls.clear();
        m_Camera->SetTransparencySortMode(c.mode);
        RenderFrame();
        const std::vector<RenderObjectEntry> transparent = Records(false);
        ASSERT_EQ(transparent.size(), 1u);
        EXPECT_FLOAT_EQ(transparent[0].distanceKey, c.key);
        EXPECT_FLOAT_EQ(transparent[0].viewDepth, 10.0f);
    }
}
