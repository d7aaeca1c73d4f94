// A dynamic font's atlas on the OpenGL ES device under Mesa: after caching "Score
// 0123456789" the atlas is drawn with the GUI texture draw (a stored shader whose GLSL ES
// program shows the texture's alpha as grey), one 64 x 64 window of it at a time, and the
// pixels read back: every glyph's uv rectangle holds ink, its padding ring none.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/camera/gui/GUITexture.h"
#include "Runtime/ios/DeviceQueries.h"
#include "Runtime/meshes/DynamicVBO.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"

namespace {

const char kAlphaProgram[] = R"(#version 300 es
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
void main() { lowp float a = texture(_MainTex, v_UV).a; color = vec4(a, a, a, 1.0); }
#endif
)";

const char kGUIShader[] = "Shader \"Hidden/Internal-GUITexture\" {\n"
                          "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
                          "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                          "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                          "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                          "  } }\n"
                          "}\n";

class FontOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        InitializeStaticVertexFormats();
        m_Files.Open();
        const std::string path =
            m_Files.Write(kGUIShader, {MakeProgramEntry(4, kAlphaProgram), MakeProgramEntry(4, "")}, "gui.assets");
        Shader* shader = m_Files.Load(path);
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        m_Mapper = static_cast<ScriptMapper*>(
            CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Mapper->AddShader(*shader);
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        if (Material* material = GetGUITextureMaterial())
            DestroySingleObject(material);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
        if (m_Mapper != nullptr)
            DestroySingleObject(m_Mapper);
        m_Files.Close();
        GLESDeviceOnMesa::TearDown();
    }

    // The atlas texels of rows [64 j, 64 j + 64) and columns [64 i, 64 i + 64), as drawn.
    std::vector<uint8_t> Window(Texture2D& atlas, int i, int j)
    {
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        m_Device->SetRenderTargets(BackBuffer());
        m_Device->Clear(kGfxClearAll, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        RectInt viewport;
        viewport.width = 64;
        viewport.height = 64;
        m_Device->SetViewport(viewport);
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 100.0f);
        m_Device->SetProjectionMatrix(ortho);
        m_Device->SetViewMatrix(Matrix4x4f());
        m_Device->SetWorldMatrix(Matrix4x4f());
        const float w = 64.0f / atlas.GetDataWidth(), h = 64.0f / atlas.GetDataHeight();
        DrawGUITexture(Rectf(0.0f, 0.0f, 64.0f, 64.0f), &atlas, Rectf(i * w, j * h, w, h), 0, 0, 0, 0, 0xFFFFFFFFu,
                       1.0f, nullptr);
        return ReadAll();
    }

    StoredShaderFolder m_Files;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Object*> m_Made;
};

} // namespace

TEST_F(FontOnMesa, EveryGlyphOfTheAtlasHoldsInkInsideItsPaddingRing)
{
    using TextRenderingPrivate::Font;
    const std::string path = FindSystemFont("DejaVu Sans", false, false).filePath;
    ASSERT_FALSE(path.empty()) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Font* font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Made = {font, texture};
    font->Reset();
    texture->Reset();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->GetFontData().AssignRange(data.data(), data.data() + data.size());
    font->GetFontNames().push_back(EngineString("Arial"));
    font->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
    font->AwakeAfterLoad(0);
    const char text[] = "Score 0123456789";
    std::vector<uint16_t> units(text, text + sizeof(text) - 1);
    ASSERT_TRUE(font->CacheFontForText(units.data(), static_cast<int32_t>(units.size()), 0, 0, nullptr, 0, 1.0f));
    ASSERT_EQ(256, texture->GetDataWidth());

    // The whole atlas, window by window: texel row 0 (v = 0) is the window's top row, which
    // the read-back (bottom row first) gives last.
    const int size = 256;
    std::vector<uint8_t> atlas(static_cast<size_t>(size) * size, 0);
    for (int j = 0; j < size / 64; ++j) {
        for (int i = 0; i < size / 64; ++i) {
            const std::vector<uint8_t> pixels = Window(*texture, i, j);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    atlas[static_cast<size_t>(j * 64 + 63 - y) * size + i * 64 + x] = pixels[(y * 64 + x) * 4];
        }
    }
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
    ASSERT_EQ(16u, font->GetCharacterCache().size());
    for (const CharacterInfo& info : font->GetCharacterCache()) {
        SCOPED_TRACE(static_cast<char>(info.index));
        const int x0 = static_cast<int>(std::lround(info.uv.x * size));
        const int x1 = static_cast<int>(std::lround((info.uv.x + info.uv.width) * size));
        const int y1 = static_cast<int>(std::lround(info.uv.y * size));
        const int y0 = static_cast<int>(std::lround((info.uv.y + info.uv.height) * size));
        int inside = 0, ring = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t alpha = atlas[static_cast<size_t>(y) * size + x];
                (y == y0 || y == y1 - 1 || x == x0 || x == x1 - 1 ? ring : inside) += alpha;
            }
        EXPECT_EQ(0, ring);
        EXPECT_EQ(info.index == ' ', inside == 0);
    }
}
