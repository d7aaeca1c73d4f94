// The UI prefabs' two text effects on a loaded UI text: the text rebuilds at the canvases'
// will-render event, the effect edits its glyph quads, and the mesh the canvas renderer gets
// is read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/framework/ui/UIGradient.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/UI/graphics/Text.h"

namespace {

using Game::TextLetterSpacing;
using Game::UIGradient;
using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::TextAnchor;
using VorlaEngine::UIVertex;
using VorlaEngine::UI::Graphic;
using VorlaEngine::UI::Text;

typedef std::vector<UIVertex> Mesh;

const Color kRed(1, 0, 0, 1);
const Color kBlue(0, 0, 1, 1);

bool Same(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

std::string Show(Color32 c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

class TextEffects : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Caps = GetGraphicsCapabilities();
        GetGraphicsCapabilities().maxTextureSize = 4096;
        LoadedLevelTest::SetUp();
    }
    void TearDown() override
    {
        m_Text = nullptr;
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
        for (int32_t id : m_Made)
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
        GetGraphicsCapabilities() = m_Caps;
        SetGfxDevice(m_Previous);
    }

    template <class T> T* Make(int32_t classID)
    {
        ::Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }

    // A loaded object with a UI text in DejaVu Sans and the effect of class `effect`.
    template <class E> Ref<E> LoadText(const char* string, int32_t size, TextAnchor alignment)
    {
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({Text::StaticClass(), E::StaticClass()}, true);
        EXPECT_EQ(2u, loaded.size());
        if (loaded.size() != 2)
            return nullptr;
        m_Text = dynamic_cast<Text*>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
        auto* font = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID);
        font->SetName("Arial");
        TestFonts::MakeDejaVuSans(*font, *Make<::Texture2D>(::Texture2D::kClassID), size);
        m_Text->set_font(TarnicCast<VorlaEngine::Font>(GetManagedWrapper(font)));
        m_Text->set_fontSize(size);
        m_Text->set_alignment(alignment);
        m_Text->set_text(tarnic_string_new(string));
        return dynamic_cast<E*>(static_cast<TarnicObject*>(loaded[1]->GetInstance()));
    }

    // The canvases' will-render event, then the mesh the text handed on.
    Mesh Rebuild()
    {
        Graphic::OnWillRenderCanvases();
        Mesh mesh;
        Ref<System::Collections::Generic::List<UIVertex>> last = m_Text->GetLastMesh();
        if (last)
            for (int32_t i = 0; i < last->get_Count(); ++i)
                mesh.push_back(last->get_Item(i));
        return mesh;
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_Caps;
    std::vector<int32_t> m_Made;
    Ref<Text> m_Text;
};

float MinY(const Mesh& mesh, size_t from, size_t to)
{
    float y = mesh[from].position.y;
    for (size_t i = from; i < to; ++i)
        y = std::min(y, mesh[i].position.y);
    return y;
}

float MaxY(const Mesh& mesh, size_t from, size_t to)
{
    float y = mesh[from].position.y;
    for (size_t i = from; i < to; ++i)
        y = std::max(y, mesh[i].position.y);
    return y;
}

TEST_F(TextEffects, AGradientRunsBottomToTopOverTheWholeTextOrEachCharacter)
{
    Ref<UIGradient> gradient = LoadText<UIGradient>("AB\nCD", 16, TextAnchor::MiddleCenter);
    ASSERT_TRUE(gradient);
    gradient->set_topColor(kRed);
    gradient->set_bottomColor(kBlue);
    const Mesh whole = Rebuild();
    ASSERT_GE(whole.size(), 24u);
    // The first line's quads come first: "A" and "B".
    const float top = MaxY(whole, 0, 12);
    const float bottom = MinY(whole, 12, whole.size());
    ASSERT_GT(top, bottom);
    int topEdges = 0;
    int bottomEdges = 0;
    int between = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const UIVertex& v = whole[i];
        if (v.position.y == top) {
            ++topEdges;
            EXPECT_TRUE(Same(Color32(255, 0, 0, 255), v.color)) << i << " " << Show(v.color);
        } else if (v.position.y == bottom) {
            ++bottomEdges;
            EXPECT_TRUE(Same(Color32(0, 0, 255, 255), v.color)) << i << " " << Show(v.color);
        } else {
            // One gradient across both lines: neither end colour inside.
            ++between;
            EXPECT_GT(v.color.r, 0) << i;
            EXPECT_GT(v.color.b, 0) << i;
        }
    }
    EXPECT_GT(topEdges, 0);
    EXPECT_GT(bottomEdges, 0);
    EXPECT_GT(between, 0) << "the first line's bottom and the second line's top lie between";

    // Per character: every quad runs from blue at its bottom to red at its top.
    gradient->set_perCharacter(true);
    EXPECT_TRUE(m_Text->IsVerticesDirty());
    const Mesh each = Rebuild();
    ASSERT_EQ(whole.size(), each.size());
    for (size_t q = 0; q + 6 <= each.size(); q += 6) {
        const float high = MaxY(each, q, q + 6);
        const float low = MinY(each, q, q + 6);
        if (high == low)
            continue;
        for (size_t i = q; i < q + 6; ++i) {
            if (each[i].position.y == high) {
                EXPECT_TRUE(Same(Color32(255, 0, 0, 255), each[i].color)) << i << " " << Show(each[i].color);
            }
            if (each[i].position.y == low) {
                EXPECT_TRUE(Same(Color32(0, 0, 255, 255), each[i].color)) << i << " " << Show(each[i].color);
            }
        }
    }
    // Only colours change.
    for (size_t i = 0; i < each.size(); ++i) {
        EXPECT_EQ(whole[i].position.x, each[i].position.x);
        EXPECT_EQ(whole[i].uv0.x, each[i].uv0.x);
    }

    // Vertical offset 1: the top colour everywhere.
    gradient->set_verticalOffset(1.0f);
    for (const UIVertex& v : Rebuild())
        EXPECT_TRUE(Same(Color32(255, 0, 0, 255), v.color)) << Show(v.color);
}

TEST_F(TextEffects, SettersClampOffsetsAndAnUnchangedValueRebuildsNothing)
{
    Ref<UIGradient> gradient = LoadText<UIGradient>("ab", 16, TextAnchor::MiddleLeft);
    ASSERT_TRUE(gradient);
    Rebuild();
    const struct
    {
        const char* what;
        float value;
        float stored;
        bool horizontal;
    } cases[] = {
        {"vertical 1.5", 1.5f, 1.0f, false},
        {"vertical -3", -3.0f, -1.0f, false},
        {"horizontal 0.25", 0.25f, 0.25f, true},
        {"horizontal 7", 7.0f, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.horizontal)
            gradient->set_horizontalOffset(c.value);
        else
            gradient->set_verticalOffset(c.value);
        EXPECT_EQ(c.stored, c.horizontal ? gradient->get_horizontalOffset() : gradient->get_verticalOffset());
        EXPECT_TRUE(m_Text->IsVerticesDirty());
        Rebuild();
        // The stored value again: nothing to rebuild.
        if (c.horizontal)
            gradient->set_horizontalOffset(c.stored);
        else
            gradient->set_verticalOffset(c.stored);
        EXPECT_FALSE(m_Text->IsVerticesDirty());
    }
    gradient->set_perCharacter(false);
    EXPECT_FALSE(m_Text->IsVerticesDirty());
    // A colour always marks the text.
    gradient->set_leftColor(gradient->get_leftColor());
    EXPECT_TRUE(m_Text->IsVerticesDirty());
}

TEST_F(TextEffects, AGradientOverAFlatOrWhiteMeshUsesTheOffsetAlone)
{
    Ref<UIGradient> gradient = LoadText<UIGradient>("ab", 16, TextAnchor::MiddleLeft);
    ASSERT_TRUE(gradient);
    // All white: the mesh comes back as it went in.
    const Mesh plain = Rebuild();
    ASSERT_FALSE(plain.empty());
    for (const UIVertex& v : plain)
        EXPECT_TRUE(Same(Color32(255, 255, 255, 255), v.color));

    // Every vertex at one height and one column: t and u are the offsets.
    Ref<System::Collections::Generic::List<UIVertex>> flat = TarnicNew<System::Collections::Generic::List<UIVertex>>();
    for (int i = 0; i < 6; ++i) {
        UIVertex v = UIVertex::simpleVertex();
        v.color = Color32(255, 255, 255, 128);
        flat->Add(v);
    }
    gradient->set_topColor(kRed);
    gradient->set_bottomColor(kBlue);
    gradient->set_leftColor(Color(1, 1, 1, 1));
    gradient->set_rightColor(Color(0.5f, 0.5f, 0.5f, 1));
    gradient->set_verticalOffset(0.5f);
    gradient->set_horizontalOffset(1.0f);
    gradient->ApplyColors(flat);
    for (int i = 0; i < 6; ++i) {
        const Color32 c = flat->get_Item(i).color;
        // Half way from blue to red, times the right colour; the vertex's own alpha kept.
        EXPECT_TRUE(Same(Color32(63, 0, 63, 128), c)) << Show(c);
    }
}

// The glyph quads' centres along x, one per quad.
std::vector<float> Centres(const Mesh& mesh)
{
    std::vector<float> centres;
    for (size_t q = 0; q + 6 <= mesh.size(); q += 6) {
        float sum = 0;
        for (size_t i = q; i < q + 6; ++i)
            sum += mesh[i].position.x;
        centres.push_back(sum / 6);
    }
    return centres;
}

TEST_F(TextEffects, LetterSpacingSpreadsALineAroundItsAlignment)
{
    const struct
    {
        TextAnchor alignment;
        float first, last; // how far the first and the last letter move
    } cases[] = {
        {TextAnchor::MiddleCenter, -8, 8},
        {TextAnchor::UpperRight, -16, 0},
        {TextAnchor::LowerLeft, 0, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        Ref<TextLetterSpacing> spacing = LoadText<TextLetterSpacing>("HELLO", 40, c.alignment);
        ASSERT_TRUE(spacing);
        const std::vector<float> before = Centres(Rebuild());
        ASSERT_EQ(5u, before.size());
        // Spacing 10 at size 40: 4 units more between neighbours.
        spacing->SetSpacing(10);
        EXPECT_TRUE(m_Text->IsVerticesDirty());
        const std::vector<float> after = Centres(Rebuild());
        ASSERT_EQ(5u, after.size());
        EXPECT_NEAR(c.first, after[0] - before[0], 1e-3f);
        EXPECT_NEAR(c.last, after[4] - before[4], 1e-3f);
        for (size_t i = 1; i < 5; ++i)
            EXPECT_NEAR(4.0f, (after[i] - after[i - 1]) - (before[i] - before[i - 1]), 1e-3f) << i;
        // The same spacing again rebuilds nothing.
        spacing->SetSpacing(10);
        EXPECT_FALSE(m_Text->IsVerticesDirty());
        DestroyLevelManagers();
        UnloadAll();
    }
}

TEST_F(TextEffects, LetterSpacingMovesOnlyTheGlyphsAListHolds)
{
    Ref<TextLetterSpacing> spacing = LoadText<TextLetterSpacing>("abcd", 20, TextAnchor::MiddleLeft);
    ASSERT_TRUE(spacing);
    spacing->m_Spacing = 50; // 10 units a letter
    // Two whole quads and part of a third.
    Ref<System::Collections::Generic::List<UIVertex>> cut = TarnicNew<System::Collections::Generic::List<UIVertex>>();
    for (int i = 0; i < 16; ++i)
        cut->Add(UIVertex::simpleVertex());
    spacing->ModifyVertices(cut);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i < 6 ? 0.0f : i < 12 ? 10.0f : 0.0f, cut->get_Item(i).position.x) << i;

    // A second line starts after the line feed's slot, at its own first letter.
    m_Text->set_text(tarnic_string_new("ab\ncd"));
    Ref<System::Collections::Generic::List<UIVertex>> lines = TarnicNew<System::Collections::Generic::List<UIVertex>>();
    for (int i = 0; i < 30; ++i)
        lines->Add(UIVertex::simpleVertex());
    spacing->ModifyVertices(lines);
    const float expected[] = {0, 10, 0, 0, 10}; // a, b, the line feed, c, d
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(expected[g], lines->get_Item(g * 6).position.x) << g;

    // Disabled, the effect leaves the mesh alone.
    spacing->set_enabled(false);
    Ref<System::Collections::Generic::List<UIVertex>> off = TarnicNew<System::Collections::Generic::List<UIVertex>>();
    for (int i = 0; i < 12; ++i)
        off->Add(UIVertex::simpleVertex());
    spacing->ModifyVertices(off);
    EXPECT_EQ(0.0f, off->get_Item(6).position.x);
}

} // namespace
