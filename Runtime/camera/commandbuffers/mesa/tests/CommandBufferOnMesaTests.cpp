// Command buffers in a camera's frame on the OpenGL ES device under Mesa: a buffer on the
// event before the opaque objects clears a temporary target green and copies it to the
// camera's target, the back buffer, which is read back.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/commandbuffers/tests/CommandStreamWriter.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

// The copy shader of the blits: the source texture over the quad.
const char kCopyProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 v_UV;
out lowp vec4 color;
void main() { color = texture(_MainTex, v_UV); }
#endif
)";

const char kCopyShader[] = "Shader \"Hidden/BlitCopy\" {\n"
                           "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
                           "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                           "  } }\n"
                           "}\n";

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
        m_Files.Open();
        const std::string path = m_Files.Write(
            kCopyShader, {MakeProgramEntry(4, kCopyProgram), MakeProgramEntry(4, "")}, "copyshader.assets");
        m_CopyShader = m_Files.Load(path);
        ASSERT_NE(nullptr, m_CopyShader);
        ASSERT_TRUE(m_CopyShader->IsSupported());
        m_Mapper = static_cast<ScriptMapper*>(
            CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Mapper->AddShader(*m_CopyShader);
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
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
        // The blits' copy material goes with its shader.
        if (Material* copy = GetBlitCopyMaterial())
            DestroySingleObject(copy);
        SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
        if (m_Mapper != nullptr)
            DestroySingleObject(m_Mapper);
        m_Files.Close();
        if (m_OwnsPool)
            RenderTexturePool::CleanupClass();
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        GLESDeviceOnMesa::TearDown();
    }

    StoredShaderFolder m_Files;
    Shader* m_CopyShader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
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
    const size_t blit = writer.Record(kCommandBlit, 8, 64);
    writer.Target(blit, 0, 0, 0, temp);
    writer.Target(blit, 12, 0, 2, -1);
    m_Camera->GetCommandBuffers().AddBuffer(10, *buffer);
    buffer->Release();

    GetRenderManager().RenderCameras(0);
    ASSERT_NE(nullptr, gTemporary);
    const std::vector<uint8_t> texels = Texels(gTemporary->GetTextureID(), 16, 16);
    EXPECT_TRUE(AllPixels(texels, 0, 255, 0, 255));
    EXPECT_TRUE(AllPixels(ReadAll(), 0, 255, 0, 255)) << "the camera's red clear, then the green copy";
    EXPECT_EQ(0, GetRenderTexturePool().GetTakenCount());
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
}
