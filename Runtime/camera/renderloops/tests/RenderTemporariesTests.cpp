// The temporaries of a render through the player loop: the camera's depth texture comes
// from the pool and goes back after each render, the frame's grab textures are released
// with the render loop, and a temporary nobody asks for is destroyed by the sixteenth
// collection after its last release.
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/shaders/runtime/GrabPass.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

int32_t gDepthTexture = 0;
std::vector<bool> gAlreadyGrabbed;

void WatchForwardLoop(RenderLoopContext& context, RenderObjectList& list, bool opaque, bool a, bool b, int flags)
{
    RecordForwardLoop(context, list, opaque, a, b, flags);
    if (!opaque)
        return;
    if (RenderTexture* depth = context.camera->GetDepthTexture())
        gDepthTexture = depth->GetInstanceID();
    // A named grab asked for twice in one render is grabbed once.
    for (int i = 0; i < 2; ++i) {
        bool already = false;
        GetGrabTexture(FastPropertyName("_VorlaBackdrop").GetIndex(), false, false, already);
        gAlreadyGrabbed.push_back(already);
    }
}

class RenderTemporariesTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_Saved = caps;
        caps.hasRenderTextures = true;
        caps.hasDepthRenderTextures = true;
        GetRenderLoopSteps().forwardShaderRenderLoop = &WatchForwardLoop;
        gDepthTexture = 0;
        gAlreadyGrabbed.clear();
        GetRenderTexturePool().GarbageCollect(0);
    }
    void TearDown() override
    {
        RenderLoopTest::TearDown();
        GetRenderTexturePool().GarbageCollect(0);
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.hasRenderTextures = m_Saved.hasRenderTextures;
        caps.hasDepthRenderTextures = m_Saved.hasDepthRenderTextures;
    }
    static bool Alive(int32_t id) { return id != 0 && Object::IDToPointer(id) != nullptr; }

    GraphicsCaps m_Saved;
};

} // namespace

TEST_F(RenderTemporariesTest, TheDepthTextureIsReusedEveryFrameAndCollectedOnceNoCameraAsksForIt)
{
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
    PlayerLoop();
    const int32_t depth = gDepthTexture;
    ASSERT_TRUE(Alive(depth));
    EXPECT_EQ(static_cast<RenderTexture*>(Object::IDToPointer(depth))->GetName(), std::string("Camera DepthTexture"));
    // Back in the pool after the render, and the same one next frame.
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
    EXPECT_EQ(m_Camera->GetDepthTexture(), nullptr);
    for (int frame = 0; frame < 20; ++frame)
        PlayerLoop();
    EXPECT_EQ(gDepthTexture, depth);
    EXPECT_TRUE(Alive(depth));

    // The frame of its last use collects once after the render: fifteen more and it goes.
    m_Camera->SetDepthTextureMode(0);
    for (int frame = 1; frame <= 14; ++frame)
        PlayerLoop();
    EXPECT_TRUE(Alive(depth));
    PlayerLoop();
    EXPECT_FALSE(Alive(depth));
}

TEST_F(RenderTemporariesTest, TheFramesGrabTexturesGoBackWithTheRenderLoop)
{
    PlayerLoop();
    PlayerLoop();
    // Each render grabs anew: once per render, the second request of a render is served.
    EXPECT_EQ(gAlreadyGrabbed, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
}
