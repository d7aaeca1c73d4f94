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

#include "Runtime/GfxDevice/FastPropertyName.h"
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
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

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
        // The loaded text objects go now (their texts free their layouts), then the levels'
        // own managers.
        for (int32_t id : m_TextObjects)
            if (auto* gameObject = dynamic_cast<::GameObject*>(::Object::IDToPointer(id)))
                DestroyObjectImmediate(gameObject);
        DestroyLevelManagers();
        if (::Object* canvas = ::Object::IDToPointer(m_CanvasObjectID))
            DestroyObjectImmediate(static_cast<::GameObject*>(canvas));
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            if (::Object* object = ::Object::IDToPointer(*it))
                DestroySingleObject(object);
        // The graphics' shared mesh holds buffers of this test's device: the next test's
        // device gets a mesh of its own.
        Ref<VorlaEngine::Mesh>& worker = VorlaEngine::UI::Graphic::GetStatics().s_WorkerMesh;
        if (VorlaEngine::Object::op_Implicit(worker))
            VorlaEngine::Object::DestroyImmediate(worker, true);
        worker = nullptr;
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

    // The font, the UI material and the overlay canvas the texts go under.
    void MakeCanvasAndFont()
    {
        m_Material = UIDefaultMaterial();
        ASSERT_NE(nullptr, m_Material);
        m_Font = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID);
        m_Font->SetName("Arial");
        TestFonts::MakeDejaVuSans(*m_Font, *Make<Texture2D>(Texture2D::kClassID), 10);
        // The font's material holds its glyph texture, as a stored font's does.
        Material* fontMaterial = UIDefaultMaterial();
        ASSERT_NE(nullptr, fontMaterial);
        fontMaterial->SetTexture(FastPropertyName("_MainTex").GetIndex(), m_Font->GetTexture2D());
        m_Font->SetMaterial(PPtr<Material>(fontMaterial->GetInstanceID()));
        ::GameObject* canvasObject = CreateGameObject("Canvas", "RectTransform", nullptr);
        m_CanvasObjectID = canvasObject->GetInstanceID();
        auto* canvas = static_cast<UI::Canvas*>(AddComponent(*canvasObject, UI::Canvas::kClassID));
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        m_Canvas = canvas;
    }

    // A loaded level's UI text, given a canvas renderer and moved under the canvas at
    // height `y`, showing `shown` centred. The text hands its renderer the canvases' default
    // material and its font's texture itself.
    Ref<VorlaEngine::UI::Text> AddText(const char* shown, float y)
    {
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({VorlaEngine::UI::Text::StaticClass()}, true);
        EXPECT_EQ(1u, loaded.size());
        if (loaded.size() != 1)
            return nullptr;
        Ref<VorlaEngine::UI::Text> text =
            dynamic_cast<VorlaEngine::UI::Text*>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
        ::GameObject* gameObject = loaded[0]->GetGameObjectPtr();
        m_TextObjects.push_back(gameObject->GetInstanceID());
        auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(*gameObject, UI::CanvasRenderer::kClassID));
        EXPECT_NE(nullptr, renderer);
        gameObject->GetTransform()->SetParent(m_Canvas->GetTransformPtr(), false);
        gameObject->GetTransform()->SetLocalPosition(Vector3f(0, y, 0));
        text->set_font(TarnicCast<VorlaEngine::Font>(GetManagedWrapper(m_Font)));
        text->set_fontSize(10);
        text->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
        text->set_text(tarnic_string_new(shown));
        return text;
    }

    // Two player-loop frames over a black screen; the second frame's read-back.
    std::vector<uint8_t> DrawFrames()
    {
        std::vector<uint8_t> pixels;
        for (int frame = 0; frame < 2; ++frame) {
            m_Mesa.m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
            Frame();
            pixels = m_Mesa.ReadAll(kSize, kSize);
        }
        return pixels;
    }

    // The pixel boxes of a text's quads (six vertices a character), the text at height `y`;
    // the overlay canvas's origin is the screen's centre, one unit a pixel.
    static std::vector<PixelBox> GlyphBoxes(const Ref<VorlaEngine::UI::Text>& text, float y)
    {
        std::vector<PixelBox> quads;
        Ref<System::Collections::Generic::List<VorlaEngine::UIVertex>> mesh = text->GetLastMesh();
        if (!mesh)
            return quads;
        for (int32_t q = 0; q + 6 <= mesh->get_Count(); q += 6) {
            PixelBox box{1e9f, 1e9f, -1e9f, -1e9f};
            for (int32_t v = 0; v < 6; ++v) {
                const VorlaEngine::Vector3 p = mesh->get_Item(q + v).position;
                box.x0 = std::min(box.x0, p.x + kSize / 2);
                box.x1 = std::max(box.x1, p.x + kSize / 2);
                box.y0 = std::min(box.y0, p.y + y + kSize / 2);
                box.y1 = std::max(box.y1, p.y + y + kSize / 2);
            }
            quads.push_back(box);
        }
        return quads;
    }

    static bool Lit(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * kSize + x) * 4);
        return pixels[at] != 0 || pixels[at + 1] != 0 || pixels[at + 2] != 0;
    }

    // Lit pixels in no box, and the lit pixels of each box.
    static int LitOutside(const std::vector<uint8_t>& pixels, const std::vector<PixelBox>& boxes,
                          std::vector<int>& litInBox)
    {
        litInBox.assign(boxes.size(), 0);
        int outside = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (!Lit(pixels, x, y))
                    continue;
                bool inside = false;
                for (size_t q = 0; q < boxes.size(); ++q) {
                    if (boxes[q].Holds(x, y)) {
                        inside = true;
                        ++litInBox[q];
                    }
                }
                outside += inside ? 0 : 1;
            }
        }
        return outside;
    }

    std::vector<int32_t> m_Assets;
    std::vector<int32_t> m_TextObjects;
    Material* m_Material = nullptr;
    TextRenderingPrivate::Font* m_Font = nullptr;
    UI::Canvas* m_Canvas = nullptr;
    int32_t m_CanvasObjectID = 0;
};

} // namespace

TEST_F(UITextOnMesa, TextOnAnOverlayCanvasLightsPixelsOnlyInsideItsGlyphQuads)
{
    MakeCanvasAndFont();
    ASSERT_NE(nullptr, m_Material);
    Ref<VorlaEngine::UI::Text> text = AddText("HUD 123", 14);
    ASSERT_TRUE(text);
    std::vector<uint8_t> pixels = DrawFrames();
    EXPECT_FALSE(text->IsVerticesDirty()) << "the frame's will-render event rebuilt the text";

    // One quad a character, the space's among them.
    const std::vector<PixelBox> quads = GlyphBoxes(text, 14);
    ASSERT_EQ(7u, quads.size());
    std::vector<int> litInQuad;
    EXPECT_EQ(0, LitOutside(pixels, quads, litInQuad)) << "every lit pixel lies in a glyph's quad";
    const char shown[] = "HUD 123";
    for (int q = 0; q < 7; ++q) {
        if (shown[q] != ' ') {
            EXPECT_GT(litInQuad[q], 0) << "glyph '" << shown[q] << "' lights its quad";
        }
    }
    // The space draws nothing: no lit pixel inside its quad that no other quad holds.
    std::vector<PixelBox> others = quads;
    others.erase(others.begin() + 3);
    int spaceOnly = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (quads[3].Holds(x, y) && Lit(pixels, x, y) &&
                std::none_of(others.begin(), others.end(), [&](const PixelBox& b) { return b.Holds(x, y); }))
                ++spaceOnly;
    EXPECT_EQ(0, spaceOnly);

    // A second text rebuilds alone and refills the graphics' shared mesh: the first text's
    // renderer keeps the glyphs it was handed.
    Ref<VorlaEngine::UI::Text> second = AddText("42", -14);
    ASSERT_TRUE(second);
    pixels = DrawFrames();
    std::vector<PixelBox> boxes = quads;
    const std::vector<PixelBox> lower = GlyphBoxes(second, -14);
    ASSERT_EQ(2u, lower.size());
    boxes.insert(boxes.end(), lower.begin(), lower.end());
    std::vector<int> litInBox;
    EXPECT_EQ(0, LitOutside(pixels, boxes, litInBox));
    for (size_t q = 0; q < boxes.size(); ++q) {
        if (q != 3) {
            EXPECT_GT(litInBox[q], 0) << "glyph " << q << " of \"HUD 123\" then \"42\"";
        }
    }
}
