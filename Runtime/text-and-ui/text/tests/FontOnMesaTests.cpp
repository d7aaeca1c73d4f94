// A dynamic font's atlas on the OpenGL ES device under Mesa: after caching "Score
// 0123456789" the atlas is drawn with the GUI texture draw (a stored shader whose GLSL ES
// program shows the texture's alpha as grey), one 64 x 64 window of it at a time, and the
// pixels read back: every glyph's uv rectangle holds ink, its padding ring none. Text laid
// out by the UI text generator, drawn quad by quad with that program, lights pixels only
// inside its glyph quads.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/gui/GUITexture.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextGenerator.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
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

    // A frame on the back buffer cleared to the colour, with a 64 x 64 view whose units are
    // pixels from the lower left.
    void BeginFrame(const ColorRGBA& clear)
    {
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        m_Device->SetRenderTargets(BackBuffer());
        m_Device->Clear(kGfxClearAll, clear, 1.0f, 0);
        RectInt viewport;
        viewport.width = 64;
        viewport.height = 64;
        m_Device->SetViewport(viewport);
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 100.0f);
        m_Device->SetProjectionMatrix(ortho);
        m_Device->SetViewMatrix(Matrix4x4f());
        m_Device->SetWorldMatrix(Matrix4x4f());
    }

    // The atlas texels of rows [64 j, 64 j + 64) and columns [64 i, 64 i + 64), as drawn.
    std::vector<uint8_t> Window(Texture2D& atlas, int i, int j)
    {
        BeginFrame(ColorRGBA(1, 0, 0, 1));
        const float w = 64.0f / atlas.GetDataWidth(), h = 64.0f / atlas.GetDataHeight();
        DrawGUITexture(Rectf(0.0f, 0.0f, 64.0f, 64.0f), &atlas, Rectf(i * w, j * h, w, h), 0, 0, 0, 0, 0xFFFFFFFFu,
                       1.0f, nullptr);
        return ReadAll();
    }

    // A dynamic DejaVu Sans at size 16 with its texture, freed by TearDown.
    TextRenderingPrivate::Font* MakeFont()
    {
        using TextRenderingPrivate::Font;
        Font* font =
            static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Made = {font, texture};
        font->Reset();
        texture->Reset();
        TestFonts::MakeDejaVuSans(*font, *texture, 16);
        return font;
    }

    StoredShaderFolder m_Files;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Object*> m_Made;
};

} // namespace

TEST_F(FontOnMesa, EveryGlyphOfTheAtlasHoldsInkInsideItsPaddingRing)
{
    TextRenderingPrivate::Font* font = MakeFont();
    Texture2D* texture = font->GetTexture2D();
    ASSERT_NE(nullptr, texture);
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

TEST_F(FontOnMesa, GeneratedTextLightsPixelsOnlyInsideItsGlyphQuads)
{
    TextRenderingPrivate::Font* font = MakeFont();
    // Upper left in the whole 64 x 64 view, pivot at its lower left: y up from the bottom.
    const std::string text = "HUD 123";
    TextGenerator generator;
    TextGenerationParameters p;
    p.text = text.data();
    p.textBytes = text.size();
    p.font = font;
    p.fontSize = 16;
    p.horizontalOverflow = 1;
    p.extents = Vector2f(64.0f, 64.0f);
    p.pivot = Vector2f(0.0f, 0.0f);
    ASSERT_TRUE(generator.Populate(p));
    const dynamic_array<UIVertex>& vertices = generator.GetVertices();
    ASSERT_EQ(4 * (text.size() + 1), vertices.size());

    Material* material = GetGUITextureMaterial();
    ASSERT_NE(nullptr, material);
    BeginFrame(ColorRGBA(0, 0, 0, 1));
    material->BuildProperties();
    material->SetTexture(FastPropertyName("_MainTex").GetIndex(), font->GetTexture2D());
    ShaderPassState passState;
    const ChannelAssigns* channels = material->SetPass(0, passState);
    ASSERT_NE(nullptr, channels);
    m_Device->ImmediateBegin(kPrimitiveQuads, channels);
    for (const UIVertex& v : vertices) {
        m_Device->ImmediateTexCoordAll(v.uv0.x, v.uv0.y, 0.0f);
        m_Device->ImmediateVertex(v.position.x, v.position.y, 0.0f);
    }
    m_Device->ImmediateEnd();
    const std::vector<uint8_t> pixels = ReadAll(); // bottom row first: y up, as the text
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());

    struct Box
    {
        float x0, y0, x1, y1;
    };
    std::vector<Box> quads;
    for (size_t c = 0; c < text.size(); ++c) {
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t k = 0; k < 4; ++k) {
            const Vector3f& q = vertices[4 * c + k].position;
            b = Box{std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
        }
        quads.push_back(b);
    }
    auto lit = [&](int x, int y) { return pixels[static_cast<size_t>(y * 64 + x) * 4] > 0; };
    std::vector<int> litInQuad(text.size(), 0);
    int litPixels = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (!lit(x, y))
                continue;
            ++litPixels;
            bool inside = false;
            for (size_t c = 0; c < quads.size(); ++c) {
                const Box& b = quads[c];
                if (x + 0.5f >= b.x0 && x + 0.5f <= b.x1 && y + 0.5f >= b.y0 && y + 0.5f <= b.y1) {
                    inside = true;
                    ++litInQuad[c];
                }
            }
            EXPECT_TRUE(inside) << "lit pixel (" << x << ", " << y << ") outside every glyph quad";
        }
    EXPECT_GT(litPixels, 0);
    for (size_t c = 0; c < text.size(); ++c) {
        SCOPED_TRACE(text[c]);
        if (text[c] == ' ') {
            // The space's cell, from its pen position to the next one, stays dark.
            const float from = generator.GetCharacters()[c].cursorPosition.x;
            const float to = generator.GetCharacters()[c + 1].cursorPosition.x;
            const float top = generator.GetCharacters()[c].cursorPosition.y;
            for (int y = std::max(0, static_cast<int>(top) - 16); y < std::min(64, static_cast<int>(top)); ++y)
                for (int x = static_cast<int>(std::ceil(from)); x < static_cast<int>(to); ++x)
                    EXPECT_FALSE(lit(x, y)) << x << ", " << y;
            EXPECT_EQ(0, litInQuad[c]) << "the space's quad holds no ink";
        } else {
            EXPECT_GT(litInQuad[c], 0) << "a glyph quad without lit pixels";
        }
    }
}
