// The forward loop's shadows through the player's camera render on the recording device:
// which lights get a shadow record, soft or hard shadows, caster culling over the
// receivers, and one map per light and camera render.
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/lighting/shadows/tests/ShadowTestSupport.h"

namespace forward_shadows_tests {

namespace {

const char* kPrograms = "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } }";

// Base and add passes and a shadow caster pass, at the queue given.
std::string LitShader(const char* name, const char* queue)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader { Tags { \"Queue\" = \"" + queue + "\" } ";
    for (const char* mode : {"ForwardBase", "ForwardAdd", "ShadowCaster"})
        text += std::string("Pass { Tags { \"LightMode\" = \"") + mode + "\" } " + kPrograms + " } ";
    return text + "} }";
}

class ForwardShadowsTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        GetRenderLoopSteps().forwardShaderRenderLoop = &DoForwardShaderRenderLoop;
        Level().pixelLightCount = 4;
        m_Opaque = MakeMaterial(MakeShader(LitShader("Vorla/LitOpaque", "Geometry")));
        m_Transparent = MakeMaterial(MakeShader(LitShader("Vorla/LitTransparent", "Transparent")));
    }

    LoopBoxRenderer& Lit(const char* name, const Vector3f& position, bool transparent = false)
    {
        return MakeRenderer(name, position, {transparent ? m_Transparent : m_Opaque});
    }

    // A device with room and formats for shadow maps.
    ShadowMapCapsScope m_Caps;
    Material* m_Opaque = nullptr;
    Material* m_Transparent = nullptr;
};

} // namespace

TEST_F(ForwardShadowsTest, APointLightStartingBeyondTheShadowDistanceGetsNoRecordADirectionalOneAlwaysDoes)
{
    Level().shadowDistance = 12.0f;
    // The box lies 10 in front of the camera.
    Lit("Box", Vector3f(0, 1, 0));
    MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0.2f));
    struct Case
    {
        const char* what;
        Vector3f position;
        int32_t records;
    };
    // View depths 7 and 25, range 10: the second's sphere starts at 15, beyond 12.
    const Case cases[] = {{"within", Vector3f(0, 1, -3), 2}, {"beyond", Vector3f(0, 1, 15), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Light& point = MakeLight(kLightPoint, c.position, Vector3f(0, 0, 1));
        point.SetRange(12.0f);
        RenderFrame();
        EXPECT_EQ(c.records, GetLastForwardLoopStats(true).shadowRecords);
        EXPECT_EQ(c.records, GetLastForwardLoopStats(true).shadowMapsRendered);
        GameObject* holder = &point.GetGameObject();
        DestroyObjectImmediate(holder);
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), holder));
    }
}

TEST_F(ForwardShadowsTest, QualityShadowsOneDrawsHardShadowsForALightAskingForSoftOnes)
{
    Lit("Box", Vector3f(0, 1, 0));
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0.2f));
    sun.SetShadows(2);
    for (const int32_t shadows : {2, 1}) {
        SCOPED_TRACE(shadows);
        Level().shadows = shadows;
        RenderFrame();
        EXPECT_EQ(1, GetLastForwardLoopStats(true).shadowMapsRendered);
        EXPECT_EQ(shadows == 2, GetLastForwardLoopStats(true).softShadows);
    }
    Level().shadows = 0;
    RenderFrame();
    EXPECT_EQ(0, GetLastForwardLoopStats(true).shadowRecords);
    EXPECT_EQ(0, GetLastForwardLoopStats(true).shadowMapsRendered);
}

TEST_F(ForwardShadowsTest, AReceiverOfNoSizeStillCullsCasters)
{
    LoopBoxRenderer& receiver = Lit("Receiver", Vector3f(0, 0, 0));
    receiver.GetGameObject().GetTransform()->SetLocalScale(Vector3f(0, 0, 0));
    receiver.SetCastShadows(0);
    // The caster receives no shadows: the receivers' bounds are the point at the origin.
    Lit("Caster", Vector3f(0, 3, 0)).SetReceiveShadows(false);
    MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0));
    Renderer::ProcessPendingUpdates(true);
    GetShadowMapStats() = ShadowMapStats();
    RenderFrame();
    EXPECT_EQ(1, GetLastForwardLoopStats(true).shadowMapsRendered);
    EXPECT_GT(GetShadowMapStats().drawnCasters, 0);
}

TEST_F(ForwardShadowsTest, TheOpaqueAndTransparentLoopsOfOneCameraDrawALightsMapOnce)
{
    Lit("Opaque", Vector3f(0, 1, 0));
    Lit("Transparent", Vector3f(1, 1, -1), true);
    MakeLight(kLightDirectional, Vector3f(0, 10, 0), Vector3f(0, -1, 0.2f));
    RenderFrame();
    EXPECT_EQ(1, GetLastForwardLoopStats(true).shadowMapsRendered);
    EXPECT_EQ(0, GetLastForwardLoopStats(true).shadowMapsReused);
    EXPECT_EQ(0, GetLastForwardLoopStats(false).shadowMapsRendered);
    EXPECT_EQ(1, GetLastForwardLoopStats(false).shadowMapsReused);
}

} // namespace forward_shadows_tests
