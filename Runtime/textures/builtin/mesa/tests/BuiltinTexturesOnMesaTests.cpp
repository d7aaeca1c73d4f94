// The built-in textures on the OpenGL ES device under Mesa: they upload, and a stored
// shader whose texture property defaults to "white" resolves it to the built-in white
// texture when its properties hold none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DefaultTextureIDs.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/opengles/tests/GLESDeviceFixture.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/runtime/PropertyLookup.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

using namespace ShaderDesc;

namespace {
const char kSampleProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
out lowp vec4 color;
void main() { color = vec4(texture(_MainTex, vec2(0.5)).rgb, 1.0); }
#endif
)";

const char kSampleShader[] = "Shader \"Vorla/Sample\" {\n"
                             "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
                             "  SubShader { Pass {\n"
                             "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                             "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                             "  } }\n"
                             "}\n";

class BuiltinTexturesOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        m_Files.Open();
    }
    void TearDown() override
    {
        CleanupShaders();
        m_Files.Close();
        GLESDeviceOnMesa::TearDown();
    }
    StoredShaderFolder m_Files;
};
} // namespace

TEST_F(BuiltinTexturesOnMesa, AnUnsetTexturePropertyResolvesToTheUploadedBuiltinDefault)
{
    InitializeBuiltinTextures();
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    // On the device: every texel (255, 255, 255, 255).
    const std::vector<uint8_t> texels = Texels(white->GetTextureID(), 4, 4);
    for (uint8_t value : texels)
        ASSERT_EQ(value, 255);
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());

    // A stored shader's "_MainTex" defaults to "white" and its properties hold no texture:
    // the lookup a draw makes gives the white texture; the grey default 2D texture for a
    // property nobody declared.
    Shader* shader = m_Files.Load(m_Files.Write(
        kSampleShader, {MakeProgramEntry(4, kSampleProgram), MakeProgramEntry(4, "")}, "sharedassets0.assets"));
    ASSERT_NE(nullptr, shader);
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    ASSERT_NE(nullptr, runtime);
    EXPECT_EQ(white->GetTextureID(), FindTextureProperty(runtime->defaultProperties, nullptr,
                                                         FastPropertyName("_MainTex").GetIndex(), 2, nullptr));
    EXPECT_EQ(GetDefaultTextureID(2), FindTextureProperty(runtime->defaultProperties, nullptr,
                                                          FastPropertyName("_VorlaUndeclared").GetIndex(), 2, nullptr));
    EXPECT_NE(GetDefaultTextureID(2), white->GetTextureID());
}
