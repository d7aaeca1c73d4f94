// Stored shaders drawing on the OpenGL ES device under Mesa: a "sharedassets0.assets"
// holding a shader with its compiled GLSL ES program loads through the persistent manager,
// parses at awake and its pass draws a quad in the shader's colour; a shader whose programs
// cannot run draws with the built-in error shader loaded from the built-in resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/opengles/tests/GLESDeviceFixture.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/runtime/ShaderFixups.h"
#include "Runtime/shaders/runtime/ShaderPass.h"

using namespace ShaderDesc;

namespace {
// Both stages in one GLSL ES 3 text (the vertex slot); the colour is the shader's property.
const char kTintProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _VorlaTint;
out lowp vec4 color;
void main() { color = _VorlaTint; }
#endif
)";

const char kMagentaProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

const char kTintShader[] = "Shader \"Vorla/Tint\" {\n"
                           "  Properties { _VorlaTint (\"Tint\", Vector) = (0.25, 0.5, 0.75, 1) }\n"
                           "  SubShader { Pass {\n"
                           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                           "  } }\n"
                           "}\n";

class StoredShaderOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        m_Files.Open();
        m_Vertices = m_Device->CreateVertexBuffer();
        const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        m_Device->UpdateBuffer(m_Vertices, 0, 0, sizeof(positions), positions, 0);
        m_Indices = m_Device->CreateIndexBuffer();
        const uint16_t indices[] = {0, 2, 1, 0, 3, 2}; // clockwise: front faces
        m_Device->UpdateBuffer(m_Indices, 0, 0, sizeof(indices), indices, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        m_Declaration = m_Device->GetVertexDeclaration(layout);
    }
    void TearDown() override
    {
        // Shaders on the error shader's model let go of it before it is destroyed.
        CleanupShaders();
        m_Files.Close();
        if (m_Device != nullptr) {
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
        }
        GLESDeviceOnMesa::TearDown();
    }

    // Clears colour and depth (the pass tests LEqual), draws the quad with the active subshader's first pass and
    // returns the pixels at the centre and next to a corner.
    std::vector<int> DrawQuad(const Shader& shader)
    {
        const RuntimeShader* runtime = shader.GetRuntimeShader();
        EXPECT_NE(nullptr, runtime);
        if (runtime == nullptr)
            return {};
        Pass* pass = runtime->subShaders[static_cast<size_t>(runtime->activeSubShader)]->passes[0];
        m_Device->SetRenderTargets(BackBuffer());
        m_Device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        const ChannelAssigns* channels =
            pass->ApplyPass(0, runtime->defaultProperties, m_State, &shader, 0, nullptr, nullptr);
        EXPECT_NE(nullptr, channels);
        if (channels == nullptr)
            return {};
        const VertexStreamSource stream{m_Vertices, 12};
        DrawBuffersRange range = {};
        range.topology = kPrimitiveTriangles;
        range.indexCount = 6;
        range.vertexCount = 4;
        m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, *channels);
        const std::vector<uint8_t> pixels = ReadAll();
        std::vector<int> result;
        for (size_t at : {size_t(32 * 64 + 32), size_t(1 * 64 + 1)}) {
            for (int c = 0; c < 4; ++c)
                result.push_back(pixels[at * 4 + static_cast<size_t>(c)]);
        }
        EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
        return result;
    }

    static void ExpectColour(const std::vector<int>& expected, const std::vector<int>& actual)
    {
        ASSERT_EQ(8u, actual.size());
        for (size_t i = 0; i < 8; ++i)
            EXPECT_LE(std::abs(expected[i % 4] - actual[i]), 1) << "channel " << i << " is " << actual[i];
    }

    StoredShaderFolder m_Files;
    ShaderPassState m_State;
    VertexBuffer* m_Vertices = nullptr;
    IndexBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};
} // namespace

TEST_F(StoredShaderOnMesa, AStoredShaderParsesAtAwakeAndDrawsInItsColour)
{
    LogCapture log;
    Shader* shader = m_Files.Load(m_Files.Write(
        kTintShader, {MakeProgramEntry(4, kTintProgram), MakeProgramEntry(4, "")}, "sharedassets0.assets"));
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    EXPECT_FALSE(shader->NeedsParsing());
    EXPECT_FALSE(shader->HasSubProgramBlob());
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_STREQ("Vorla/Tint", shader->GetName());
    ExpectColour({64, 128, 191, 255}, DrawQuad(*shader));
}

TEST_F(StoredShaderOnMesa, AShaderThatCannotRunDrawsWithTheBuiltinErrorShader)
{
    // The built-in resources: the error shader under its table id.
    const BuiltinResourceEntry* entry = GetBuiltinResourceTable().Find(Shader::kClassID, "Internal-ErrorShader.shader");
    ASSERT_NE(nullptr, entry);
    const std::string resources = m_Files.Write("Shader \"Hidden/VorlaError\" { SubShader { Pass {"
                                                " Program \"vp\" { SubProgram { GpuProgramIndex 0 } }"
                                                " Program \"fp\" { SubProgram { GpuProgramIndex 1 } } } } }",
                                                {MakeProgramEntry(4, kMagentaProgram), MakeProgramEntry(4, "")},
                                                "vorla default resources", entry->localID);
    GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, resources.c_str());
    Shader* error = GetDefaultErrorShader();
    ASSERT_NE(nullptr, error);
    m_Files.Track(error);
    EXPECT_EQ(error->GetRuntimeShader(), GetDefaultRuntimeShader());
    EXPECT_STREQ("Hidden/VorlaError", error->GetName());

    // Metal programs cannot run here: nothing of the shader is left.
    LogCapture log;
    Shader* shader = m_Files.Load(
        m_Files.Write(kTintShader, {MakeProgramEntry(23, "metal"), MakeProgramEntry(24, "")}, "sharedassets0.assets"));
    ASSERT_NE(nullptr, shader);
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(GetDefaultRuntimeShader(), shader->GetRuntimeShader());
    ExpectColour({255, 0, 255, 255}, DrawQuad(*shader));

    // An unused-asset collection unloads the error shader: the shared model stays for the
    // shaders drawing with it, and the error shader loaded again keeps a model of its own.
    ShaderDesc::RuntimeShader* shared = GetDefaultRuntimeShader();
    UnloadObject(error->GetInstanceID());
    ExpectColour({255, 0, 255, 255}, DrawQuad(*shader));
    Shader* again = GetDefaultErrorShader();
    ASSERT_NE(nullptr, again);
    m_Files.Track(again);
    EXPECT_EQ(shared, GetDefaultRuntimeShader());
    EXPECT_NE(shared, again->GetRuntimeShader());
    GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, "");
}

TEST_F(StoredShaderOnMesa, AMissingBuiltinResourceIsReported)
{
    GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, (m_Files.Path() + "/absent").c_str());
    LogCapture log;
    EXPECT_EQ(nullptr, GetDefaultErrorShader());
    EXPECT_TRUE(log.Contains("The resource Internal-ErrorShader.shader could not be loaded from the resource file!"));
    EXPECT_EQ(nullptr, GetDefaultRuntimeShader());
    GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, "");
}
