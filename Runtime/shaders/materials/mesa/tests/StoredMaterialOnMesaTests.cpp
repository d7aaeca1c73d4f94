// A stored material drawing on the OpenGL ES device under Mesa: a "sharedassets0.assets"
// holding a material and its shader (with its compiled GLSL ES program) loads through the
// persistent manager; the material's pass draws a quad in its saved colour, then in a
// colour set at run time, and in the error shader's colour once its shader is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/opengles/tests/GLESDeviceFixture.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/ShaderFixups.h"

namespace {
const char kColorProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 color;
void main() { color = _Color; }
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

const char kColorShader[] = "Shader \"Vorla/Colored\" {\n"
                            "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1)\n"
                            "               _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                            "  SubShader { Pass {\n"
                            "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                            "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                            "  } }\n"
                            "}\n";

class StoredMaterialOnMesa : public GLESDeviceOnMesa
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
        CleanupShaders();
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, "");
        m_Files.Close();
        if (m_Device != nullptr) {
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
        }
        GLESDeviceOnMesa::TearDown();
    }

    // The material (local id 1, saved colour given) and its shader with its blob (local id
    // 2) in one "sharedassets0.assets"; loads the material back.
    Material* WriteAndLoad(const ColorRGBA& saved)
    {
        Shader* shader = NewShader();
        shader->TextAsset::SetScript(EngineString(kColorShader), false);
        Material* material = static_cast<Material*>(
            CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        material->SetShader(shader); // not parsed yet: nothing is built
        material->GetSavedProperties().m_Colors[FastPropertyName("_Color").GetIndex()] = saved;
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(shader->GetInstanceID(), 0, 2);
        EXPECT_TRUE(writer.AddObject(1, *material));
        const dynamic_array<uint8_t> blob =
            ShaderDesc::BuildSubProgramBlob({MakeProgramEntry(4, kColorProgram), MakeProgramEntry(4, "")});
        EXPECT_TRUE(AddShaderWithBlob(writer, 2, *shader, blob));
        const std::string path = m_Files.Path() + "/sharedassets0.assets";
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(material);
        DestroySingleObject(shader);
        Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        if (loaded == nullptr)
            return nullptr;
        m_Files.Track(loaded);
        EXPECT_EQ(Material::kClassID, loaded->GetClassIDVirtual());
        return static_cast<Material*>(loaded);
    }

    // Clears to black, applies the pass through the material and draws the quad when the
    // pass applied; the pixels at the centre and next to a corner.
    std::vector<int> DrawQuad(Material& material, int passIndex = 0)
    {
        m_Device->SetRenderTargets(BackBuffer());
        m_Device->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        const ChannelAssigns* channels = material.SetPass(passIndex, m_State, 0);
        if (channels != nullptr) {
            const VertexStreamSource stream{m_Vertices, 12};
            DrawBuffersRange range = {};
            range.topology = kPrimitiveTriangles;
            range.indexCount = 6;
            range.vertexCount = 4;
            m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, *channels);
        }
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

TEST_F(StoredMaterialOnMesa, AStoredMaterialDrawsInItsColoursAndFallsBackToTheErrorShader)
{
    // The built-in error shader, magenta.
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

    LogCapture log;
    Material* material = WriteAndLoad(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    ASSERT_NE(nullptr, material);
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    Shader* shader = material->GetShader();
    ASSERT_NE(error, shader);
    ASSERT_TRUE(shader->IsSupported());
    m_Files.Track(shader);
    EXPECT_TRUE(material->HasProperty(FastPropertyName("_MainTex").GetIndex()));
    ExpectColour({64, 128, 191, 255}, DrawQuad(*material));

    material->SetColor(FastPropertyName("_Color").GetIndex(), ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f));
    ExpectColour({255, 0, 0, 255}, DrawQuad(*material));

    // A pass the shader does not have: nothing is drawn.
    EXPECT_EQ(nullptr, material->SetPass(7, m_State, 0));
    ExpectColour({0, 0, 0, 255}, DrawQuad(*material, 7));

    DestroySingleObject(shader);
    EXPECT_EQ(error, material->GetSharedMaterialData()->GetLiveShader());
    ExpectColour({255, 0, 255, 255}, DrawQuad(*material));
}
