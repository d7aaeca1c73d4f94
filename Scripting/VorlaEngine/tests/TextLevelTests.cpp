// UI text from scripts: the managed TextGenerator over the engine's generator with the
// built-in font (DejaVu Sans, dynamic) and a static font, its one-entry cache and settings
// checks, the list copies of its bindings, and the managed Font with its rebuild event, all
// from a script's Update in the player loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextGenerator.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"
#include "Scripting/VorlaEngine/text/Font.h"
#include "Scripting/VorlaEngine/text/TextGenerator.h"

namespace VorlaEngine::text_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;

namespace {

std::vector<int32_t> gPasses;
void RecordPass(int32_t size)
{
    gPasses.push_back(size);
}

std::vector<Font*> gRebuiltFonts;
void RecordRebuild(Ref<Font> font)
{
    gRebuiltFonts.push_back(font.Get());
}
void ThrowOnRebuild(Ref<Font>)
{
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "the handler failed");
}

// A stored size as a float, as the font's layout keeps it.
struct StoredFontSize
{
    float size = 0.0f;
    static const char* GetTypeString() { return "Font"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(size, "m_FontSize");
    }
};

class ScriptText : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Caps = GetGraphicsCapabilities();
        GetGraphicsCapabilities().maxTextureSize = 4096;
        ProbeLevelTest::SetUp();
        m_Dynamic = MakeDynamic();
        GetBuiltinResourceTable().RegisterResource(TextRenderingPrivate::Font::kClassID, "Arial.ttf",
                                                   m_Dynamic->GetInstanceID());
        m_Static = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID);
        m_Static->SetName("Pixel");
        m_Static->SetFontSize(16);
        TestFonts::AddRoundGlyphs(*m_Static, 16.0f, 16.0f, 8.0f);
        m_Static->SetLineMetrics(16.0f, 0.0f, 20.0f);
        gPasses.clear();
        gRebuiltFonts.clear();
        ::TextGenerator::SetPassObserver(&RecordPass);
        LoadProbes();
    }
    void TearDown() override
    {
        ::TextGenerator::SetPassObserver(nullptr);
        GetBuiltinResourceTable().UnregisterAll();
        for (int32_t id : m_Made)
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
        ProbeLevelTest::TearDown();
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

    TextRenderingPrivate::Font* MakeDynamic()
    {
        auto* font = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID);
        font->SetName("Arial");
        TestFonts::MakeDejaVuSans(*font, *Make<::Texture2D>(::Texture2D::kClassID), 16);
        return font;
    }

    static Ref<Font> Wrap(TextRenderingPrivate::Font* font) { return TarnicCast<Font>(GetManagedWrapper(font)); }

    static TextGenerationSettings Settings(Ref<Font> font)
    {
        TextGenerationSettings s = TextGenerationSettings();
        s.font = font;
        s.color = Color(1, 1, 1, 1);
        s.fontSize = 16;
        s.lineSpacing = 1.0f;
        s.scaleFactor = 1.0f;
        s.extents = Vector2(100, 50);
        s.pivot = Vector2(0, 1);
        return s;
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_Caps;
    TextRenderingPrivate::Font* m_Dynamic = nullptr;
    TextRenderingPrivate::Font* m_Static = nullptr;
    std::vector<int32_t> m_Made;
};

} // namespace

TEST_F(ScriptText, PopulationSearchesSizesScalesLimitsAndPlacesByAnchorAndPivot)
{
    InUpdate([&](Probe&) {
        Ref<Font> font = Wrap(m_Dynamic);
        Ref<TextGenerator> generator = TarnicNew<TextGenerator>();
        Ref<System::String> text = Text("Fit");
        // The heights of one line at 22 and 23: a rectangle as tall as the first fits up to 22.
        TextGenerationSettings s = Settings(font);
        s.horizontalOverflow = 1;
        s.fontSize = 22;
        const float at22 = generator->GetPreferredHeight(text, s);
        s.fontSize = 23;
        const float at23 = generator->GetPreferredHeight(text, s);
        ASSERT_LT(at22, at23);

        struct Case
        {
            const char* name;
            int32_t fontSize;
            float scale;
            bool bestFit;
            int32_t verticalOverflow, horizontalOverflow;
            std::vector<int32_t> passes;
            float extentsWidth;
        };
        const Case cases[] = {
            {"best fit", 30, 1.0f, true, 0, 1, {30, 20, 25, 22, 23, 22}, 100.0001f},
            {"both overflow", 30, 1.0f, true, 1, 1, {30}, 100.0001f},
            {"scaled", 14, 2.0f, false, 1, 0, {28}, 200.0001f},
            {"too large", 600, 1.0f, false, 1, 1, {500}, 100.0001f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            s = Settings(font);
            s.fontSize = c.fontSize;
            s.scaleFactor = c.scale;
            s.bestFit = c.bestFit;
            s.bestFitMinSize = 10;
            s.bestFitMaxSize = 40;
            s.verticalOverflow = c.verticalOverflow;
            s.horizontalOverflow = c.horizontalOverflow;
            s.extents = Vector2(100, at22);
            gPasses.clear();
            EXPECT_TRUE(generator->Populate(text, s));
            EXPECT_EQ(c.passes, gPasses);
            EXPECT_FLOAT_EQ(c.extentsWidth, generator->get_rectExtents().width);
            EXPECT_EQ(4, generator->get_characterCount());
        }

        // Upper left in a 100 x 50 rectangle pivoted at its centre: the first line's top at
        // y 25, the text from x -50.
        s = Settings(font);
        s.pivot = Vector2(0.5f, 0.5f);
        ASSERT_TRUE(generator->Populate(text, s));
        EXPECT_NEAR(25.0f, generator->get_lines()->get_Item(0).topY, 1e-3f);
        EXPECT_NEAR(-50.0f, generator->get_characters()->get_Item(0).cursorPosition.x, 1e-3f);

        // Update bounds along an overflowing axis report the laid-out width.
        s.horizontalOverflow = 1;
        s.updateBounds = true;
        ASSERT_TRUE(generator->Populate(text, s));
        const float width = generator->get_rectExtents().width;
        EXPECT_GT(width, 10.0f);
        EXPECT_LT(width, 60.0f);
        EXPECT_FLOAT_EQ(width, generator->GetPreferredWidth(text, s));
        s.updateBounds = false;
        ASSERT_TRUE(generator->Populate(text, s));
        EXPECT_FLOAT_EQ(100.0001f, generator->get_rectExtents().width);
        generator->Dispose();
    });
}

TEST_F(ScriptText, EqualTextAndSettingsReuseTheCachedResult)
{
    InUpdate([&](Probe&) {
        Ref<TextGenerator> generator = TarnicNew<TextGenerator>();
        Ref<System::String> text = Text("abc");
        TextGenerationSettings s = Settings(Wrap(m_Dynamic));
        EXPECT_TRUE(generator->Populate(text, s));
        EXPECT_TRUE(generator->Populate(Text("abc"), s));
        TextGenerationSettings nearly = s;
        nearly.color.r = 1.0f - 1e-8f;
        EXPECT_TRUE(generator->Populate(text, nearly));
        EXPECT_EQ(1u, gPasses.size());

        generator->Invalidate();
        generator->Populate(text, s);
        EXPECT_EQ(2u, gPasses.size());
        // A preferred-size query populates with its own overflow settings, so the caller's
        // next population differs from the cached one.
        generator->GetPreferredWidth(text, s);
        generator->Populate(text, s);
        EXPECT_EQ(4u, gPasses.size());
        // Lines kept below the rectangle or not: a different result, never the cached one.
        s.generateOutOfBounds = true;
        generator->Populate(text, s);
        EXPECT_EQ(5u, gPasses.size());

        EXPECT_EQ(16, generator->get_vertexCount());
        EXPECT_EQ(3, generator->get_characterCountVisible());
        generator->Populate(Text(""), s);
        EXPECT_EQ(0, generator->get_characterCountVisible());
        EXPECT_EQ(1, generator->get_characterCount());

        // A static font cannot take a size, a style or best fit: both warnings, one pass at
        // the font's own size.
        LogCapture log;
        gPasses.clear();
        TextGenerationSettings fixed = Settings(Wrap(m_Static));
        fixed.fontSize = 14;
        fixed.bestFit = true;
        fixed.bestFitMinSize = 10;
        fixed.bestFitMaxSize = 40;
        EXPECT_TRUE(generator->Populate(text, fixed));
        EXPECT_TRUE(log.Contains("Font Pixel is not dynamic, which is required to override its size and style."));
        EXPECT_TRUE(log.Contains("Font Pixel is not dynamic, which is required for best fit."));
        EXPECT_EQ(std::vector<int32_t>{0}, gPasses);
        EXPECT_NEAR(16.0f, generator->get_lines()->get_Item(0).height * 16.0f / 20.0f, 1.0f);
        generator->Dispose();
    });
}

TEST_F(ScriptText, ListCopiesDisposalAndFailedPopulations)
{
    InUpdate([&](Probe&) {
        Ref<TextGenerator> generator = TarnicNew<TextGenerator>();
        EXPECT_EQ(static_cast<void*>(&generator->m_Ptr), ManagedObjectUnbox(generator.Get()));
        TextGenerationSettings s = Settings(Wrap(m_Dynamic));
        ASSERT_TRUE(generator->Populate(Text("a b"), s));

        // A new slot of a space keeps the simple vertex's normal, uv1 and tangent.
        const UIVertex simple = UIVertex::simpleVertex();
        EXPECT_EQ(-1.0f, simple.normal.z);
        EXPECT_EQ(-1.0f, simple.tangent.w);
        EXPECT_EQ(255, simple.color.a);
        Ref<List<UIVertex>> verts = generator->get_verts();
        ASSERT_EQ(16, verts->get_Count()); // four a character and four for the closing line end
        EXPECT_EQ(verts.Get(), generator->get_verts().Get());
        for (int32_t k = 4; k < 8; ++k) {
            const UIVertex v = verts->get_Item(k);
            EXPECT_EQ(simple.normal, v.normal);
            EXPECT_EQ(simple.uv1, v.uv1);
            EXPECT_EQ(simple.tangent, v.tangent);
        }

        // A list with a larger array keeps it; its count and version change.
        Ref<List<UICharInfo>> characters = TarnicNew<List<UICharInfo>>(100);
        const void* items = characters->m_Items.Get();
        const int32_t version = characters->m_Version;
        generator->GetCharacters(characters);
        EXPECT_EQ(items, characters->m_Items.Get());
        EXPECT_EQ(4, characters->get_Count());
        EXPECT_EQ(version + 1, characters->m_Version);
        // A short one gets an array of exactly the count.
        Ref<List<UILineInfo>> lines = TarnicNew<List<UILineInfo>>();
        generator->GetLines(lines);
        EXPECT_EQ(1, lines->get_Capacity());

        EXPECT_EQ("System.ArgumentException: The results list cannot be null",
                  Thrown([&] { generator->GetVertices(nullptr); }));
        EXPECT_EQ("System.ArgumentException: The results list holds Int32, not UIVertex.",
                  Thrown([&] { generator->GetVerticesInternal(TarnicNew<List<int32_t>>()); }));

        // No font: counts 0, the copies still give the last vertices.
        s.font = nullptr;
        EXPECT_FALSE(generator->Populate(Text("abcd"), s));
        EXPECT_EQ(0, generator->get_vertexCount());
        EXPECT_EQ(0, generator->get_characterCount());
        Ref<List<UIVertex>> kept = TarnicNew<List<UIVertex>>();
        generator->GetVertices(kept);
        EXPECT_EQ(16, kept->get_Count());

        // Disposed twice, freed once; the generator is unusable after.
        generator->Dispose();
        EXPECT_EQ(nullptr, generator->m_Ptr);
        generator->Dispose();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { generator->get_vertexCount(); }));
        // The finalizer disposes through the interface.
        Ref<TextGenerator> abandoned = TarnicNew<TextGenerator>(4);
        EXPECT_EQ(20, abandoned->m_Vertices->get_Capacity());
        EXPECT_EQ(5, abandoned->m_Characters->get_Capacity());
        ASSERT_NE(nullptr, abandoned->m_Ptr);
        abandoned->Finalize();
        EXPECT_EQ(nullptr, abandoned->m_Ptr);
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { generator->GetLines(lines); }));
        EXPECT_EQ("System.NullReferenceException: GetRef",
                  Thrown([&] { generator->Invalidate(), generator->Populate(Text("x"), s); }));
    });
}

TEST_F(ScriptText, FontsAnswerForTheirNativeFont)
{
    InUpdate([&](Probe&) {
        Ref<Font> dynamic = Wrap(m_Dynamic);
        EXPECT_TRUE(dynamic->get_dynamic());
        // A dynamic font has every character above 31, without rendering any.
        const size_t cached = m_Dynamic->GetCharacterCache().size();
        EXPECT_TRUE(dynamic->HasCharacter(u'a'));
        EXPECT_TRUE(dynamic->HasCharacter(u'\u4E00'));
        EXPECT_EQ(cached, m_Dynamic->GetCharacterCache().size());
        EXPECT_FALSE(dynamic->HasCharacter(u'\x1F'));
        EXPECT_EQ(nullptr, dynamic->get_material().Get());
        ::Material* material = Make<::Material>(::Material::kClassID);
        m_Dynamic->SetMaterial(PPtr<::Material>(material->GetInstanceID()));
        ASSERT_NE(nullptr, dynamic->get_material().Get());
        EXPECT_EQ(material->GetInstanceID(), dynamic->get_material()->GetInstanceID());
        Ref<Font> fixed = Wrap(m_Static);
        EXPECT_TRUE(fixed->HasCharacter(u'a'));
        EXPECT_FALSE(fixed->HasCharacter(u'\u4E00'));
        for (int32_t convertCase : {0, 1, -1, 2, -3}) {
            m_Static->SetConvertCase(convertCase);
            EXPECT_FALSE(fixed->get_dynamic()) << convertCase;
        }
        m_Static->SetConvertCase(0);

        // A stored size of 13.7 reads as 13.
        StoredFontSize stored;
        stored.size = 13.7f;
        TypeTree tree(kMemLabelTempAlloc);
        GenerateLayoutTree(stored, tree);
        ReadChecked(*m_Static, tree, WriteLayout(stored));
        EXPECT_EQ(13, fixed->get_fontSize());

        DestroySingleObject(m_Static);
        m_Static = nullptr;
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { fixed->get_fontSize(); }));
    });
}

TEST_F(ScriptText, RebuiltFontTexturesRaiseTheEventOncePerRebuild)
{
    InUpdate([&](Probe&) {
        Ref<Font> font = Wrap(m_Dynamic);
        Ref<Font::FontTextureRebuiltHandler> record =
            TarnicNewStaticDelegate<Font::FontTextureRebuiltHandler, &RecordRebuild>();
        Ref<Font::FontTextureRebuiltHandler> thrower =
            TarnicNewStaticDelegate<Font::FontTextureRebuiltHandler, &ThrowOnRebuild>();
        // Removing a handler never added changes nothing.
        Font::remove_textureRebuilt(record);
        EXPECT_EQ(nullptr, Font::GetStatics().textureRebuilt.Get());
        Font::add_textureRebuilt(record);
        Ref<Font::FontTextureRebuiltHandler> before = Font::GetStatics().textureRebuilt;
        Font::remove_textureRebuilt(thrower);
        EXPECT_EQ(before.Get(), Font::GetStatics().textureRebuilt.Get());

        // Large glyphs overflow the first texture: one rebuild, told once with the font.
        Ref<TextGenerator> generator = TarnicNew<TextGenerator>();
        TextGenerationSettings s = Settings(font);
        s.fontSize = 90;
        s.horizontalOverflow = 1;
        s.verticalOverflow = 1;
        EXPECT_TRUE(generator->Populate(Text("ABCDEFGHIJKLM"), s));
        ASSERT_EQ(1u, gRebuiltFonts.size());
        EXPECT_EQ(font.Get(), gRebuiltFonts[0]);

        // A throwing handler first: logged, the later handler skipped, the text still laid out.
        Font::remove_textureRebuilt(record);
        Font::add_textureRebuilt(thrower);
        Font::add_textureRebuilt(record);
        gRebuiltFonts.clear();
        LogCapture log;
        const int32_t texels = m_Dynamic->GetTexWidth() * m_Dynamic->GetTexHeight();
        s.fontSize = 250;
        EXPECT_TRUE(generator->Populate(Text("NOPQRSTUVWXYZ"), s));
        EXPECT_LT(texels, m_Dynamic->GetTexWidth() * m_Dynamic->GetTexHeight()) << "no rebuild";
        EXPECT_TRUE(log.Contains("the handler failed"));
        EXPECT_TRUE(gRebuiltFonts.empty());
        EXPECT_EQ(4 * 14, generator->get_vertexCount());
        Font::remove_textureRebuilt(thrower);
        Font::remove_textureRebuilt(record);
        EXPECT_EQ(nullptr, Font::GetStatics().textureRebuilt.Get());
        generator->Dispose();
    });
}

} // namespace VorlaEngine::text_level_tests
