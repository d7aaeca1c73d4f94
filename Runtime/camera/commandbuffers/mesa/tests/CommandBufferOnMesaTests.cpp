// Command buffers in a camera's frame on the OpenGL ES device under Mesa: a buffer on the
// event before the opaque objects clears a temporary target green and copies it to the
// camera's target, the back buffer, which is read back.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/commandbuffers/tests/CommandStreamWriter.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/screen/ScreenManager.h"
#include "Runtime/shaders/FastPropertyName.h"
#include "Runtime/shaders/ShaderPassState.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

// The temporary of the buffer as its probe event saw it.
RenderTexture* gTemporary = nullptr;
void NoteTemporary(int)
{
    gTemporary = RenderTexture::GetActive(0);
}

class CommandBufferOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        if (GetGlobalShaderPassStatePtr() == nullptr) {
            CreateGlobalShaderPassState();
            m_OwnsPassState = true;
        }
        if (GetRenderTexturePoolPtr() == nullptr) {
            RenderTexturePool::InitializeClass();
            m_OwnsPool = true;
        }
        m_Object = CreateGameObjectWithTransform("Eye");
        m_Camera = static_cast<Camera*>(AddComponent(*m_Object, Camera::kClassID));
        ASSERT_NE(m_Camera, nullptr);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f));
        gTemporary = nullptr;
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectImmediate(m_Object);
        if (m_OwnsPool)
            RenderTexturePool::CleanupClass();
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        GLESDeviceOnMesa::TearDown();
    }

    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
    bool m_OwnsPassState = false;
    bool m_OwnsPool = false;
};

} // namespace

TEST_F(CommandBufferOnMesa, ATemporaryClearedGreenIsCopiedToTheBackBuffer)
{
    const int32_t temp = FastPropertyName("_VorlaGreen").GetIndex();
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Green");
    StreamWriter writer(*buffer);
    writer.Acquire(temp, 16, 16);
    writer.SetRenderTarget(0, 0, temp);
    writer.Clear(kGfxClearAll, 0.0f, 1.0f, 0.0f, 1.0f);
    writer.PluginEvent(&NoteTemporary, 0);
    m_Camera->GetCommandBuffers().AddBuffer(10, *buffer);
    buffer->Release();

    GetRenderManager().RenderCameras(0);
    ASSERT_NE(nullptr, gTemporary);
    const std::vector<uint8_t> texels = Texels(gTemporary->GetTextureID(), 16, 16);
    EXPECT_TRUE(AllPixels(texels, 0, 255, 0, 255));
    EXPECT_TRUE(AllPixels(ReadAll(), 255, 0, 0, 255)) << "the camera's own clear";
}
