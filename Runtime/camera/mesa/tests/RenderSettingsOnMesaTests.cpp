// The render settings on the OpenGL ES device under Mesa: the graphics start-up makes the
// built-in textures, the installed settings bind the built-in white texture as the global
// light texture, and a real draw that samples it gives white pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

namespace {

// Samples the global "_LightTexture0", which no material property names.
const char kLightTextureProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _LightTexture0;
out lowp vec4 color;
void main() { color = vec4(texture(_LightTexture0, vec2(0.5)).rgb, 1.0); }
#endif
)";

const char kLightTextureShader[] = "Shader \"Vorla/LightTexture\" {\n"
                                   "  SubShader { Pass {\n"
                                   "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                   "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                                   "  } }\n"
                                   "}\n";

class RenderSettingsOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        m_Files.Open();
        if (GetGlobalShaderPassStatePtr() == nullptr) {
            CreateGlobalShaderPassState();
            m_OwnsPassState = true;
        }
        m_Vertices = m_Device->CreateVertexBuffer();
        const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        m_Device->UpdateBuffer(m_Vertices, 0, 0, sizeof(positions), positions, 0);
        m_Indices = m_Device->CreateIndexBuffer();
        const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
        m_Device->UpdateBuffer(m_Indices, 0, 0, sizeof(indices), indices, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        m_Declaration = m_Device->GetVertexDeclaration(layout);
    }
    void TearDown() override
    {
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        SetManagerInContext(ManagerContext::kRenderSettings, nullptr);
        CleanupShaders();
        m_Files.Close();
        if (m_Device != nullptr) {
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
        }
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        GLESDeviceOnMesa::TearDown();
    }

    // Clears to black and draws the full-screen quad with the material's pass and the
    // global pass state; the centre pixel.
    std::vector<int> Draw(Material& material)
    {
        m_Device->SetRenderTargets(BackBuffer());
        m_Device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        const ChannelAssigns* channels = material.SetPass(0, GetGlobalShaderPassState(), 0);
        EXPECT_NE(nullptr, channels);
        if (channels != nullptr) {
            const VertexStreamSource stream{m_Vertices, 12};
            DrawBuffersRange range = {};
            range.topology = kPrimitiveTriangles;
            range.indexCount = 6;
            range.vertexCount = 4;
            m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, *channels);
        }
        const std::vector<uint8_t> pixels = ReadAll();
        const size_t at = (32 * 64 + 32) * 4;
        EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    StoredShaderFolder m_Files;
    std::vector<int32_t> m_Made;
    bool m_OwnsPassState = false;
    VertexBuffer* m_Vertices = nullptr;
    IndexBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};

} // namespace

TEST_F(RenderSettingsOnMesa, TheBuiltinWhiteTextureIsSampledThroughTheGlobalLightTexture)
{
    // The program started without a device: no built-in textures yet. The graphics start-up
    // of the render settings makes them on the device.
    ASSERT_EQ(nullptr, GetWhiteTexture());
    RenderSettings::PostInitializeClass();
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    ASSERT_NE(nullptr, GetAttenuationTexture());
    ASSERT_NE(nullptr, GetHaloTexture());

    Shader* shader = m_Files.Load(m_Files.Write(kLightTextureShader,
                                                {MakeProgramEntry(4, kLightTextureProgram), MakeProgramEntry(4, "")},
                                                "sharedassets0.assets"));
    ASSERT_NE(nullptr, shader);
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    m_Made.push_back(material->GetInstanceID());

    // Nothing bound yet: the sampler reads the grey default 2D texture.
    EXPECT_EQ((std::vector<int>{128, 128, 128, 255}), Draw(*material));

    // The installed scene settings bind "VorlaWhite" as "_LightTexture0".
    Object* object = CreateObjectByClassID(RenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    m_Made.push_back(object->GetInstanceID());
    object->Reset();
    SetManagerInContext(ManagerContext::kRenderSettings, object);
    object->AwakeAfterLoad(0);
    EXPECT_GE(GetGlobalShaderPassState().properties.FindTexture(FastPropertyName("_LightTexture0").GetIndex()), 0);
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), Draw(*material));
}
