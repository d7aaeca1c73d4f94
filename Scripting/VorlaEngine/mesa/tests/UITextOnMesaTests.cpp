// A UI text of a loaded level drawn on the OpenGL ES device under Mesa: the text's game
// object holds a canvas renderer under an overlay canvas; the player-loop frame raises the
// canvases' will-render event, the text lays out "HUD 123" with DejaVu Sans and hands its
// quads to the renderer, and the canvas draws them with the built-in UI shader over the
// font atlas. The read-back lights pixels only inside glyph quads, and inside each visible
// glyph's quad.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/UI/Text.h"

namespace {

struct PixelBox
{
    float x0, y0, x1, y1;
    // Whether the pixel's centre lies in the box (half a pixel of slack for rasterising).
    bool Holds(int x, int y) const
    {
        const float cx = x + 0.5f, cy = y + 0.5f;
        return cx >= x0 - 0.5f && cx <= x1 + 0.5f && cy >= y0 - 0.5f && cy <= y1 + 0.5f;
    }
};

class UITextOnMesa : public MesaLoadedLevelTest
{
protected:
    static constexpr int kSize = 64;

    void TearDown() override
    {
        m_Text = nullptr;
        // The loaded text object goes back to the level's roots before the level unloads.
        if (::Object::IDToPointer(m_TextObjectID) != nullptr)
            m_TextObject->GetTransform()->SetParent(nullptr, false);
        if (::Object* canvas = ::Object::IDToPointer(m_CanvasObjectID))
            DestroyObjectImmediate(static_cast<::GameObject*>(canvas));
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            if (::Object* object = ::Object::IDToPointer(*it))
                DestroySingleObject(object);
        CleanupShaders();
        MesaLoadedLevelTest::TearDown();
    }

    template <class T> T* Make(int32_t classID)
    {
        ::Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        m_Assets.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }

    // A material on the built-in "UI/Default" shader the data builder writes.
    Material* UIDefaultMaterial()
    {
        UseBuiltinShaders({"UI/Default"});
        const BuiltinShaderSource* source = FindBuiltinShaderSource("UI/Default");
        if (source == nullptr)
            return nullptr;
        const std::string path = m_Folder / "vorla default resources";
        auto* shader = dynamic_cast<Shader*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID)));
        if (shader == nullptr)
            return nullptr;
        m_Assets.push_back(shader->GetInstanceID());
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        return material;
    }

    std::vector<int32_t> m_Assets;
    Ref<VorlaEngine::UI::Text> m_Text;
    ::GameObject* m_TextObject = nullptr;
    int32_t m_TextObjectID = 0;
    int32_t m_CanvasObjectID = 0;
};

} // namespace

TEST_F(UITextOnMesa, TextOnAnOverlayCanvasLightsPixelsOnlyInsideItsGlyphQuads)
{
    Material* material = UIDefaultMaterial();
    ASSERT_NE(nullptr, material);
    auto* font = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID);
    font->SetName("Arial");
    auto* atlas = Make<Texture2D>(Texture2D::kClassID);
    TestFonts::MakeDejaVuSans(*font, *atlas, 10);

    std::vector<::ScriptBehaviour*> loaded = LoadLevel({VorlaEngine::UI::Text::StaticClass()}, true);
    ASSERT_EQ(1u, loaded.size());
    m_Text = dynamic_cast<VorlaEngine::UI::Text*>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
    ASSERT_TRUE(m_Text);
    m_TextObject = loaded[0]->GetGameObjectPtr();
    m_TextObjectID = m_TextObject->GetInstanceID();

    ::GameObject* canvasObject = CreateGameObject("Canvas", "RectTransform", nullptr);
    m_CanvasObjectID = canvasObject->GetInstanceID();
    auto* canvas = static_cast<UI::Canvas*>(AddComponent(*canvasObject, UI::Canvas::kClassID));
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(*m_TextObject, UI::CanvasRenderer::kClassID));
    ASSERT_NE(nullptr, renderer);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material, 0);
    renderer->SetTexture(font->GetTexture2D());
    m_TextObject->GetTransform()->SetParent(canvasObject->GetTransform(), false);

    m_Text->set_font(TarnicCast<VorlaEngine::Font>(GetManagedWrapper(font)));
    m_Text->set_fontSize(10);
    m_Text->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
    m_Text->set_text(tarnic_string_new("HUD 123"));

    std::vector<uint8_t> pixels;
    for (int frame = 0; frame < 2; ++frame) {
        m_Mesa.m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        Frame();
        pixels = m_Mesa.ReadAll(kSize, kSize);
    }
    EXPECT_FALSE(m_Text->IsVerticesDirty()) << "the frame's will-render event rebuilt the text";

    // One quad (six vertices) a character, the space's among them; the overlay canvas's
    // origin is the screen's centre, one unit a pixel.
    Ref<System::Collections::Generic::List<VorlaEngine::UIVertex>> mesh = m_Text->GetLastMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(7 * 6, mesh->get_Count());
    std::vector<PixelBox> quads;
    for (int32_t q = 0; q < 7; ++q) {
        PixelBox box{1e9f, 1e9f, -1e9f, -1e9f};
        for (int32_t v = 0; v < 6; ++v) {
            const VorlaEngine::Vector3 p = mesh->get_Item(q * 6 + v).position;
            box.x0 = std::min(box.x0, p.x + kSize / 2);
            box.x1 = std::max(box.x1, p.x + kSize / 2);
            box.y0 = std::min(box.y0, p.y + kSize / 2);
            box.y1 = std::max(box.y1, p.y + kSize / 2);
        }
        quads.push_back(box);
    }

    std::vector<int> litInQuad(7, 0);
    int lit = 0, litOutside = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const size_t at = static_cast<size_t>((y * kSize + x) * 4);
            if (pixels[at] == 0 && pixels[at + 1] == 0 && pixels[at + 2] == 0)
                continue;
            ++lit;
            bool inside = false;
            for (int q = 0; q < 7; ++q) {
                if (quads[q].Holds(x, y)) {
                    inside = true;
                    ++litInQuad[q];
                }
            }
            if (!inside)
                ++litOutside;
        }
    }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(0, litOutside) << "every lit pixel lies in a glyph's quad";
    const char shown[] = "HUD 123";
    for (int q = 0; q < 7; ++q) {
        if (shown[q] != ' ') {
            EXPECT_GT(litInQuad[q], 0) << "glyph '" << shown[q] << "' lights its quad";
        }
    }
    // The space draws nothing: no lit pixel inside its quad that no other quad holds.
    int spaceOnly = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const size_t at = static_cast<size_t>((y * kSize + x) * 4);
            if (!quads[3].Holds(x, y) || (pixels[at] == 0 && pixels[at + 1] == 0 && pixels[at + 2] == 0))
                continue;
            bool other = false;
            for (int q = 0; q < 7; ++q)
                other = other || (q != 3 && quads[q].Holds(x, y));
            if (!other)
                ++spaceOnly;
        }
    }
    EXPECT_EQ(0, spaceOnly);
}
