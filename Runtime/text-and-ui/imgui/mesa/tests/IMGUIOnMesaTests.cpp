// OnGUI scripts of a loaded level draw on the OpenGL ES device under Mesa through the
// player loop's repaint, with the clip shaders of the built-in resources: a label's glyphs
// light pixels only inside their quads, and a button's background half outside a pushed
// clip area shows only inside it. The pixels are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/GUIControls.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextLayout.h"
#include "Runtime/text-and-ui/text/TextMeshGenerator.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Tools/data-builder/BuiltinAssets.h"

namespace IMGUIMesaScripts {

std::function<void(GUIState&)> gOnGUI;

class PaintScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(PaintScript, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        if (gOnGUI)
            gOnGUI(GetGUIState());
    }
};

} // namespace IMGUIMesaScripts

TARNIC_DEFINE_CLASS(IMGUIMesaScripts::PaintScript, "IMGUIMesaScripts", "PaintScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, IMGUIMesaScripts::PaintScript, OnGUI); })

namespace {

using IMGUIMesaScripts::gOnGUI;

class IMGUIOnMesa : public MesaLoadedLevelTest
{
protected:
    void SetUp() override
    {
        MesaLoadedLevelTest::SetUp();
        gOnGUI = nullptr;
        UseBuiltinShaders({"Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText"});
    }
    void TearDown() override
    {
        gOnGUI = nullptr;
        for (Object* object : m_Made)
            DestroySingleObject(object);
        TextMeshGenerator::ClearAll();
        MesaLoadedLevelTest::TearDown();
    }

    Texture2D* SolidTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1, 0);
        std::vector<ColorRGBA> pixels(16, ColorRGBA{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f});
        texture->SetPixels(0, 0, 4, 4, pixels.data(), 16, 0, 0);
        texture->Apply(false, false);
        m_Made.push_back(texture);
        return texture;
    }

    // Whether the pixel at GUI (x, y) (y down) has red above half.
    static bool Red(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(((63 - y) * 64 + x) * 4)] > 128;
    }

    static void Clear() { GetGfxDevice().Clear(7, ColorRGBA{0, 0, 0, 1}, 1.0f, 0); }

    std::vector<Object*> m_Made;
};

TEST_F(IMGUIOnMesa, ALabelLightsOnlyItsGlyphsAndAButtonShowsOnlyInsideTheClipArea)
{
    using TextRenderingPrivate::Font;
    Font* font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    Texture2D* fontTexture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    font->Reset();
    fontTexture->Reset();
    TestFonts::MakeDejaVuSans(*font, *fontTexture, 16);
    m_Made.push_back(font);
    m_Made.push_back(fontTexture);

    GUIStyle style;
    style.m_Font = PPtr<Font>(font->GetInstanceID());
    style.m_Normal.m_TextColor = ColorRGBA{1, 1, 1, 1};
    NativeGUIContent content;
    content.text = UTF16String("GUI 42");
    const Rectf labelRect(4, 10, 56, 30);
    std::vector<Rectf> glyphs;
    gOnGUI = [&](GUIState& state) {
        if (state.currentEvent->type != kInputEventRepaint)
            return;
        Clear();
        GUI::DoLabel(state, labelRect, content, style);
        // The glyph quads where the label put them.
        TextMeshGenerator* generator = style.GetTextGenerator(state, labelRect, content, 0xFFFFFFFFu);
        ASSERT_NE(nullptr, generator);
        Rectf imageRect, textRect;
        float w = 0, h = 0;
        const Vector2f size(generator->GetTextRect().width, generator->GetTextRect().height);
        style.CalcContentRects(style.GetContentRect(labelRect), Vector2f(0, 0), size, imageRect, textRect, w, h);
        const Vector2f anchor = GetAnchorPoint(generator->GetAnchor(), size.y, textRect, true);
        const Mesh& mesh = *generator->GetMesh();
        const ChannelPointer positions = mesh.GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat32, 3);
        glyphs.clear();
        for (uint32_t quad = 0; quad + 4 <= mesh.GetVertexCount(); quad += 4) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (uint32_t v = quad; v < quad + 4; ++v) {
                const float* p = reinterpret_cast<const float*>(positions.pointer + v * positions.stride);
                x0 = std::min(x0, p[0] + anchor.x);
                x1 = std::max(x1, p[0] + anchor.x);
                y0 = std::min(y0, p[1] + anchor.y);
                y1 = std::max(y1, p[1] + anchor.y);
            }
            if (x1 - x0 >= 1 && y1 - y0 >= 1)
                glyphs.push_back(Rectf(x0, y0, x1 - x0, y1 - y0));
        }
    };
    LoadLevel({ManagedClassFromNamespaceAndName("IMGUIMesaScripts", "PaintScript")}, true);
    Frame();
    Frame();
    ASSERT_GE(glyphs.size(), 5u) << "G, U, I, 4 and 2 have ink";
    const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
    std::vector<int> lit(glyphs.size(), 0);
    int total = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (!Red(pixels, x, y))
                continue;
            ++total;
            bool inside = false;
            for (size_t g = 0; g < glyphs.size(); ++g) {
                const Rectf& r = glyphs[g];
                if (x + 1 > r.x && x < r.x + r.width && y + 1 > r.y && y < r.y + r.height) {
                    inside = true;
                    ++lit[g];
                }
            }
            EXPECT_TRUE(inside) << "lit pixel outside the glyphs at " << x << ", " << y;
        }
    }
    EXPECT_GT(total, 20);
    for (size_t g = 0; g < glyphs.size(); ++g)
        EXPECT_GT(lit[g], 0) << "glyph " << g << " at " << glyphs[g].x << ", " << glyphs[g].y;

    // One device for both scenes: the static vertex formats keep the declarations of the
    // device they met first.
    GUIStyle buttonStyle;
    buttonStyle.m_Normal.m_Background = PPtr<Texture2D>(SolidTexture(255, 0, 0)->GetInstanceID());
    gOnGUI = [&](GUIState& state) {
        if (state.currentEvent->type == kInputEventRepaint)
            Clear();
        // A clip area over the left half, as a managed GUIClip push makes one.
        GUIClipEntry entry;
        entry.physicalRect = entry.rect = Rectf(0, 0, 32, 64);
        entry.scrollOffset = entry.globalScrollOffset = entry.renderOffset = Vector2f(0, 0);
        state.clipState.entries.push_back(entry);
        state.clipState.Apply(*state.currentEvent);
        GUI::DoButton(state, Rectf(16, 16, 32, 32), GetTemporaryGUIContent(), buttonStyle);
        state.clipState.Pop(*state.currentEvent);
    };
    Frame();
    const std::vector<uint8_t> button = m_Mesa.ReadAll();
    for (int x : {16, 20, 31})
        EXPECT_TRUE(Red(button, x, 30)) << x;
    for (int x : {32, 40, 47, 50})
        EXPECT_FALSE(Red(button, x, 30)) << x;
    EXPECT_FALSE(Red(button, 20, 10));
    EXPECT_FALSE(Red(button, 20, 50));

    // An active render texture's size drives the GUI transform: its right edge is the
    // projection's, where the screen's middle is on the 64-pixel screen.
    RenderTexture* target = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    target->Reset();
    target->SetWidth(32);
    target->SetHeight(16);
    ASSERT_TRUE(target->Create());
    m_Made.push_back(target);
    float onTarget = 0, onScreen = 0, bottomOnTarget = 0;
    bool activated = false;
    gOnGUI = [&](GUIState& state) {
        if (state.currentEvent->type != kInputEventRepaint)
            return;
        const bool set = RenderTexture::SetActive(target);
        activated = set && RenderTexture::GetActive() == target;
        state.clipState.Apply(*state.currentEvent);
        const Matrix4x4f& projection = GetGfxDevice().GetProjectionMatrix();
        onTarget = projection.MultiplyPoint3(Vector3f(32, 16, 0)).x;
        bottomOnTarget = std::fabs(projection.MultiplyPoint3(Vector3f(0, 16, 0)).y);
        RenderTexture::SetActive(nullptr);
        state.clipState.Apply(*state.currentEvent);
        onScreen = GetGfxDevice().GetProjectionMatrix().MultiplyPoint3(Vector3f(32, 16, 0)).x;
    };
    Frame();
    ASSERT_TRUE(activated);
    EXPECT_FLOAT_EQ(1.0f, onTarget);
    EXPECT_FLOAT_EQ(1.0f, bottomOnTarget);
    EXPECT_NEAR(0.0f, onScreen, 1e-6f);
}

} // namespace
