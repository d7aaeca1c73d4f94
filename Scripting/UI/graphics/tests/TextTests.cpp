// UI texts through the player loop: texts under an overlay canvas lay out in their rectangle
// and mesh at each frame's will-render event; their fonts' glyph-texture rebuilds reach them
// through the font registry; their stored font settings load through the level loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/graphics/BaseMeshEffect.h"
#include "Scripting/UI/graphics/FontTextRegistry.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace TextTests {

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

int gLayoutMarks = 0;
int gVertexMarks = 0;
void CountLayout()
{
    ++gLayoutMarks;
}
void CountVertices()
{
    ++gVertexMarks;
}

// Counts the meshes of the graphic on its object.
class MeshCounter final : public BaseMeshEffect
{
    TARNIC_CLASS(MeshCounter, BaseMeshEffect)
    void ModifyMesh(Ref<VertexHelper>) override { ++m_Count; }
    using BaseMeshEffect::ModifyMesh;
    int32_t m_Count;
};

// A graphic that raises the font-rebuilt event while it meshes (inside the graphic pass).
class RebuildRaiser final : public Graphic
{
    TARNIC_CLASS_WITH_CTORS(RebuildRaiser, Graphic)
    RebuildRaiser() = default;
    using Graphic::OnPopulateMesh;
    void OnPopulateMesh(Ref<VertexHelper> helper) override
    {
        Font::InvokeTextureRebuilt_Internal(m_Font);
        Graphic::OnPopulateMesh(helper);
    }
    Ref<Font> m_Font;
};

class Texts : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        LoadLevel({}, true);
        gLayoutMarks = gVertexMarks = 0;
    }
    void TearDown() override
    {
        UIFixture::TearDown();
        for (int32_t id : m_Made)
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    template <class T> T* Make(int32_t classID)
    {
        ::Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }
    Ref<Font> DynamicFont(int32_t size = 16)
    {
        auto* font = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID);
        TestFonts::MakeDejaVuSans(*font, *Make<::Texture2D>(::Texture2D::kClassID), size);
        return TarnicCast<Font>(static_cast<TarnicObject*>(GetManagedWrapper(font)));
    }
    // A font of fixed glyphs drawn at `size`: each glyph 10 wide and 10 high.
    Ref<Font> FixedFont(int32_t size)
    {
        auto* font = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID);
        font->SetFontSize(size);
        TestFonts::AddRoundGlyphs(*font, 10.0f, 10.0f, 10.0f);
        return TarnicCast<Font>(static_cast<TarnicObject*>(GetManagedWrapper(font)));
    }
    // A centred text of the rectangle's size under parent (the canvas by default).
    Ref<Text> MakeText(Ref<Font> font, const char* shown, Vector2 size = Vector2(300, 60),
                       ::GameObject* parent = nullptr)
    {
        ::GameObject* object = MakeRect("Text", parent != nullptr ? parent : CanvasObject());
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Rect(object)->set_sizeDelta(size);
        Ref<Text> text = AddScript<Text>(object);
        text->set_font(font);
        text->set_alignment(TextAnchor::MiddleCenter);
        text->set_text(tarnic_string_new(shown));
        return text;
    }
    Ref<VorlaEngine::Canvas> ManagedCanvas() { return Rect(CanvasObject())->GetComponent<VorlaEngine::Canvas>(); }
    static std::vector<UIVertex> Mesh(const Ref<Text>& text)
    {
        std::vector<UIVertex> out;
        if (Ref<List<UIVertex>> last = text->GetLastMesh())
            for (int32_t i = 0; i < last->get_Count(); ++i)
                out.push_back(last->get_Item(i));
        return out;
    }
    static float Width(const std::vector<UIVertex>& mesh)
    {
        float lo = 1e9f, hi = -1e9f;
        for (const UIVertex& v : mesh) {
            lo = std::min(lo, v.position.x);
            hi = std::max(hi, v.position.x);
        }
        return hi - lo;
    }

    std::vector<int32_t> m_Made;
};

TEST_F(Texts, SettersMarkVerticesAndLayoutOnlyOnChange)
{
    Ref<Text> text = MakeText(DynamicFont(), "");
    Frame();
    text->RegisterDirtyLayoutCallback(TarnicNewStaticDelegate<Graphic::DirtyCallback, &CountLayout>());
    text->RegisterDirtyVerticesCallback(TarnicNewStaticDelegate<Graphic::DirtyCallback, &CountVertices>());
    const struct
    {
        const char* what;
        void (*change)(Text&);
        int vertices, layout;
    } cases[] = {
        {"null on an empty text", [](Text& t) { t.set_text(nullptr); }, 0, 0},
        {"content", [](Text& t) { t.set_text(tarnic_string_new("ab")); }, 1, 1},
        {"the same content", [](Text& t) { t.set_text(tarnic_string_new("ab")); }, 0, 0},
        // Clearing also marks the layout, so that a fitted rectangle does not keep its width.
        {"null on content", [](Text& t) { t.set_text(nullptr); }, 1, 1},
        {"align by geometry", [](Text& t) { t.set_alignByGeometry(true); }, 1, 0},
        {"the same font size", [](Text& t) { t.set_fontSize(t.get_fontSize()); }, 0, 0},
        {"another font size", [](Text& t) { t.set_fontSize(20); }, 1, 1},
        {"line spacing", [](Text& t) { t.set_lineSpacing(2.0f); }, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gLayoutMarks = gVertexMarks = 0;
        c.change(*text);
        EXPECT_EQ(c.vertices, gVertexMarks);
        EXPECT_EQ(c.layout, gLayoutMarks);
    }
    EXPECT_EQ(0, text->get_text()->get_Length());
}

TEST_F(Texts, PixelsPerUnitFollowsTheFontAndTheCanvas)
{
    ::GameObject* loose = MakeRect("Loose"); // under no canvas
    const struct
    {
        const char* what;
        bool dynamic;
        int32_t fontSize, textSize;
        float canvasScale;
        bool onCanvas;
        float expected;
    } cases[] = {
        {"fixed 32 at 16", false, 32, 16, 1, true, 2},
        {"fixed of size 0", false, 0, 16, 1, true, 1},
        {"fixed at text size 0", false, 32, 0, 1, true, 1},
        {"dynamic on a canvas of scale 2", true, 16, 16, 2, true, 2},
        {"no canvas", true, 16, 16, 2, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManagedCanvas()->set_scaleFactor(c.canvasScale);
        Ref<Text> text = MakeText(c.dynamic ? DynamicFont(c.fontSize) : FixedFont(c.fontSize), "AB", Vector2(300, 60),
                                  c.onCanvas ? nullptr : loose);
        text->set_fontSize(c.textSize);
        EXPECT_FLOAT_EQ(c.expected, text->get_pixelsPerUnit());
    }
    ManagedCanvas()->set_scaleFactor(1);
}

TEST_F(Texts, AFixedFontAtHalfItsSizeDrawsAtHalfTheWidth)
{
    Ref<Font> font = FixedFont(32);
    Ref<Text> full = MakeText(font, "ABCD");
    full->set_fontSize(32);
    Ref<Text> half = MakeText(font, "ABCD");
    half->set_fontSize(16);
    Frame();
    const std::vector<UIVertex> big = Mesh(full), small = Mesh(half);
    ASSERT_EQ(24u, big.size()) << "four quads: the generator's last one is not drawn";
    ASSERT_EQ(24u, small.size());
    EXPECT_NEAR(40.0f, Width(big), 0.01f);
    EXPECT_NEAR(20.0f, Width(small), 0.01f);
}

TEST_F(Texts, LaysOutInsideItsRectangle)
{
    Ref<Text> text = MakeText(DynamicFont(20), "Vorla", Vector2(300, 60));
    Frame();
    const std::vector<UIVertex> mesh = Mesh(text);
    ASSERT_EQ(30u, mesh.size());
    for (const UIVertex& v : mesh) {
        EXPECT_GE(v.position.x, -150.0f);
        EXPECT_LE(v.position.x, 150.0f);
        EXPECT_GE(v.position.y, -30.0f);
        EXPECT_LE(v.position.y, 30.0f);
    }
    // Centred: the glyphs' extent straddles the rectangle's centre.
    EXPECT_LT(std::min_element(mesh.begin(), mesh.end(),
                               [](const UIVertex& a, const UIVertex& b) { return a.position.x < b.position.x; })
                  ->position.x,
              0.0f);
    EXPECT_GT(Width(mesh), 20.0f);
}

TEST_F(Texts, TheRegistryListensWhileAnyTextOfAFontIsEnabled)
{
    Ref<Font> font = DynamicFont();
    Ref<Text> first = MakeText(font, "a");
    Ref<Text> second = MakeText(font, "b");
    ASSERT_TRUE(FontTextRegistry::GetTexts(font));
    EXPECT_EQ(2, FontTextRegistry::GetTexts(font)->get_Count());
    EXPECT_TRUE(Font::GetStatics().textureRebuilt);
    first->set_enabled(false);
    ASSERT_TRUE(FontTextRegistry::GetTexts(font));
    EXPECT_EQ(1, FontTextRegistry::GetTexts(font)->get_Count());
    EXPECT_TRUE(Font::GetStatics().textureRebuilt) << "still subscribed";
    second->set_enabled(false);
    EXPECT_FALSE(FontTextRegistry::GetTexts(font));
    EXPECT_FALSE(Font::GetStatics().textureRebuilt) << "unsubscribed with the last text";

    // A text that changes font while enabled moves to the new font's list.
    second->set_enabled(true);
    Ref<Font> other = DynamicFont();
    second->set_font(other);
    EXPECT_FALSE(FontTextRegistry::GetTexts(font));
    ASSERT_TRUE(FontTextRegistry::GetTexts(other));
    EXPECT_EQ(second.Get(), FontTextRegistry::GetTexts(other)->get_Item(0).Get());
}

TEST_F(Texts, AFontRebuildInTheGraphicPassRemeshesAtOnceAndOtherwiseQueues)
{
    Ref<Font> font = DynamicFont();
    Ref<Text> text = MakeText(font, "ab");
    ::GameObject* textObject = static_cast<::GameObject*>(text->get_gameObject()->GetNativeObjectPtr());
    Ref<MeshCounter> counter = AddScript<MeshCounter>(textObject);
    ::GameObject* raiserObject = MakeRect("Raiser", CanvasObject());
    AddComponent(*raiserObject, ::UI::CanvasRenderer::kClassID);
    Rect(raiserObject)->set_sizeDelta(Vector2(10, 10));
    Ref<RebuildRaiser> raiser = AddScript<RebuildRaiser>(raiserObject);
    raiser->m_Font = font;
    Frame();
    const int32_t settled = counter->m_Count;

    // Outside the registry's passes: the text is queued for the next frame.
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_TRUE(text->IsVerticesDirty());
    EXPECT_EQ(settled, counter->m_Count);
    Frame();
    EXPECT_EQ(settled + 1, counter->m_Count);

    // Inside the graphic pass (the raiser meshing): re-meshed there, not queued.
    raiser->SetVerticesDirty();
    Frame();
    EXPECT_EQ(settled + 2, counter->m_Count);
    EXPECT_FALSE(text->IsVerticesDirty());
}

TEST_F(Texts, StoredFontSizesAreClampedWhenLoaded)
{
    const struct
    {
        int32_t size, min, max;
        int32_t size2, min2, max2;
    } cases[] = {
        {500, 600, 20, 300, 300, 300},
        {20, 30, 10, 20, 20, 20},
        {-5, 3, 50, 0, 0, 50},
    };
    LoadedLevelOptions options;
    options.fill = [&](ScriptingObjectPtr instance, int i) {
        Ref<FontSettings> s = TarnicCast<Text>(static_cast<TarnicObject*>(instance))->m_FontSettings;
        s->m_FontSize = cases[i].size;
        s->m_MinSize = cases[i].min;
        s->m_MaxSize = cases[i].max;
    };
    std::vector<::ScriptBehaviour*> loaded =
        LoadLevel({Text::StaticClass(), Text::StaticClass(), Text::StaticClass()}, true, options);
    ASSERT_EQ(3u, loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        SCOPED_TRACE(i);
        Ref<FontSettings> s = TarnicCast<Text>(static_cast<TarnicObject*>(loaded[i]->GetInstance()))->m_FontSettings;
        EXPECT_EQ(cases[i].size2, s->get_fontSize());
        EXPECT_EQ(cases[i].min2, s->get_minSize());
        EXPECT_EQ(cases[i].max2, s->get_maxSize());
    }
}

} // namespace TextTests

TARNIC_DEFINE_CLASS(TextTests::MeshCounter, "TextTests", "MeshCounter", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, TextTests::MeshCounter, m_Count);
    b.VirtualMethod<static_cast<void (TextTests::MeshCounter::*)(Ref<VorlaEngine::UI::VertexHelper>)>(
        &TextTests::MeshCounter::ModifyMesh)>("ModifyMesh");
})
TARNIC_DEFINE_CLASS(TextTests::RebuildRaiser, "TextTests", "RebuildRaiser", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, TextTests::RebuildRaiser, m_Font);
    b.VirtualMethod<static_cast<void (TextTests::RebuildRaiser::*)(Ref<VorlaEngine::UI::VertexHelper>)>(
        &TextTests::RebuildRaiser::OnPopulateMesh)>("OnPopulateMesh");
})
