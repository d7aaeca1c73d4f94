// Script fields holding the managed GUIStyle, GUIStyle[] and RectOffset: written into a
// "level0" with a stored texture and font, loaded back through the persistent manager in
// every stored form, and visited by the reference remap; a worker builds the state views
// of a read style while the main thread makes and destroys textures and fonts.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingThreadGuard.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Runtime/serialization/transfer/GenerateIDFunctor.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace StyleScripts {

using VorlaEngine::GUIStyle;
using VorlaEngine::RectOffset;

class StyleHolder : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(StyleHolder, VorlaEngine::ScriptBehaviour)
    Ref<GUIStyle> m_Style;
    Ref<Array<Ref<GUIStyle>>> m_Styles;
    Ref<RectOffset> m_Offset;
};

// The same fields and one more: data of StyleHolder goes through the checked read.
class StyleHolderPlus : public StyleHolder
{
    TARNIC_CLASS(StyleHolderPlus, StyleHolder)
    int32_t m_Extra;
};

// A stored style of an older layout: a serializable class of the same simple name with a
// name and a font size only.
namespace Old {
class GUIStyle : public System::Object
{
    TARNIC_CLASS(GUIStyle, System::Object)
    Ref<TarnicString> m_Name;
    int32_t m_FontSize;
};
} // namespace Old

class OldStyleHolder : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(OldStyleHolder, VorlaEngine::ScriptBehaviour)
    Ref<Old::GUIStyle> m_Style;
};

} // namespace StyleScripts

TARNIC_DEFINE_CLASS(StyleScripts::StyleHolder, "StyleScripts", "StyleHolder", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, StyleScripts::StyleHolder, m_Style);
    TARNIC_FIELD(b, StyleScripts::StyleHolder, m_Styles);
    TARNIC_FIELD(b, StyleScripts::StyleHolder, m_Offset);
})
TARNIC_DEFINE_CLASS(StyleScripts::StyleHolderPlus, "StyleScripts", "StyleHolderPlus",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, StyleScripts::StyleHolderPlus, m_Extra); })
TARNIC_DEFINE_CLASS(StyleScripts::Old::GUIStyle, "StyleScripts.Old", "GUIStyle", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    TARNIC_FIELD(b, StyleScripts::Old::GUIStyle, m_Name);
    TARNIC_FIELD(b, StyleScripts::Old::GUIStyle, m_FontSize);
})
TARNIC_DEFINE_CLASS(StyleScripts::OldStyleHolder, "StyleScripts", "OldStyleHolder",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, StyleScripts::OldStyleHolder, m_Style); })

namespace {

using StyleScripts::StyleHolder;
using TextRenderingPrivate::Font;
using VorlaEngine::GUIStyle;
using VorlaEngine::RectOffset;

::GUIStyle& RecordOf(const Ref<GUIStyle>& style)
{
    return *static_cast<::GUIStyle*>(style->m_Ptr);
}

std::string NameOf(const Ref<GUIStyle>& style)
{
    return tarnic_string_to_utf8(style->get_name().Get());
}

class StoredStyles : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_Texture = static_cast<::Texture2D*>(
            CreateObjectByClassID(::Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        ASSERT_TRUE(m_Texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1, 0));
        m_Texture->SetName("Hover");
        m_Font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Font->SetName("Panel font");
    }
    void TearDown() override
    {
        // The styles' records go now: left to their finalizers, a record whose style the
        // collector had not reached by the exit showed as a leak.
        for (const Ref<GUIStyle>& style : m_Made)
            style->Cleanup();
        m_Made.clear();
        DestroyLevelManagers();
        UnloadAll();
        DestroySingleObject(m_Texture);
        DestroySingleObject(m_Font);
        LoadedLevelTest::TearDown();
    }

    // The stored style: a name, a hover background, padding (2, 3, 1, 1), a font, size 12,
    // word wrap.
    Ref<GUIStyle> MakeStyle(const char* name)
    {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        style->set_name(tarnic_string_new(name));
        RecordOf(style).m_Hover.m_Background = PPtr<::Texture2D>(m_Texture->GetInstanceID());
        RecordOf(style).m_Hover.m_TextColor = ColorRGBA{1, 0.5f, 0.25f, 1};
        Ref<RectOffset> padding = style->get_padding();
        padding->set_left(2);
        padding->set_right(3);
        padding->set_top(1);
        padding->set_bottom(1);
        style->set_font(static_cast<VorlaEngine::Font*>(GetManagedWrapper(m_Font)));
        style->set_fontSize(12);
        style->set_wordWrap(true);
        m_Made.push_back(style);
        return style;
    }

    void Fill(ScriptingObjectPtr object)
    {
        StyleHolder* holder = static_cast<StyleHolder*>(object);
        holder->m_Style = MakeStyle("Panel");
        holder->m_Styles = Array<Ref<GUIStyle>>::New(2);
        holder->m_Styles[0] = MakeStyle("First");
        holder->m_Styles[1] = TarnicNew<GUIStyle>();
        holder->m_Styles[1]->set_name(tarnic_string_new("Second"));
        holder->m_Styles[1]->set_richText(false);
        holder->m_Offset = TarnicNew<RectOffset>();
        holder->m_Offset->set_left(4);
        holder->m_Offset->set_right(5);
        holder->m_Offset->set_top(6);
        holder->m_Offset->set_bottom(-7);
    }

    StyleHolder* Load(bool typeTrees, bool otherByteOrder, ScriptingClassPtr readClass = nullptr)
    {
        LoadedLevelOptions options;
        if (readClass != nullptr)
            options.readClasses = {readClass};
        options.typeTrees = typeTrees;
        options.otherByteOrder = otherByteOrder;
        options.fill = [this](ScriptingObjectPtr object, int) { Fill(object); };
        options.stored = {m_Texture, m_Font};
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({StyleHolder::StaticClass()}, true, options);
        if (loaded.size() != 1)
            return nullptr;
        return static_cast<StyleHolder*>(loaded[0]->GetInstance());
    }

    // The level, and the texture and font loaded with it.
    void Unload(StyleHolder* holder)
    {
        const int32_t loaded[] = {RecordOf(holder->m_Style).m_Hover.m_Background.GetInstanceID(),
                                  RecordOf(holder->m_Style).m_Font.GetInstanceID()};
        DestroyLevelManagers();
        UnloadAll();
        for (int32_t id : loaded) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
    }

    std::vector<Ref<GUIStyle>> m_Made;
    ::Texture2D* m_Texture = nullptr;
    Font* m_Font = nullptr;
};

void ExpectStoredStyle(const Ref<GUIStyle>& style, const char* name)
{
    ASSERT_TRUE(style);
    EXPECT_EQ(name, NameOf(style));
    Ref<RectOffset> padding = style->get_padding();
    EXPECT_EQ((std::vector<int32_t>{2, 3, 1, 1}), (std::vector<int32_t>{padding->get_left(), padding->get_right(),
                                                                        padding->get_top(), padding->get_bottom()}));
    EXPECT_EQ(12, style->get_fontSize());
    EXPECT_TRUE(style->get_wordWrap());
    EXPECT_TRUE(style->get_richText());
    EXPECT_EQ((ColorRGBA{1, 0.5f, 0.25f, 1}), RecordOf(style).m_Hover.m_TextColor);
    // The loaded font and texture, by their stored names.
    Ref<VorlaEngine::Font> font = style->get_font();
    ASSERT_TRUE(font);
    EXPECT_EQ("Panel font", std::string(static_cast<Font*>(font->GetNativeObjectPtr())->GetName()));
    Ref<VorlaEngine::Texture> hover = style->get_hover()->get_background();
    ASSERT_TRUE(hover);
    EXPECT_EQ("Hover", std::string(static_cast<::Texture2D*>(hover->GetNativeObjectPtr())->GetName()));
    EXPECT_FALSE(style->get_normal()->get_background());
}

} // namespace

TEST_F(StoredStyles, EveryStoredFormLoadsTheStylesTheirStatesAndTheOffset)
{
    const struct
    {
        bool typeTrees, otherByteOrder;
        ScriptingClassPtr readClass;
    } forms[] = {{true, false, nullptr},
                 {false, false, nullptr},
                 {true, true, nullptr},
                 {false, true, nullptr},
                 {true, false, StyleScripts::StyleHolderPlus::StaticClass()},
                 {true, true, StyleScripts::StyleHolderPlus::StaticClass()}};
    for (const auto& form : forms) {
        SCOPED_TRACE(std::string(form.typeTrees ? "with type trees" : "without type trees") +
                     (form.otherByteOrder ? ", other byte order" : "") +
                     (form.readClass != nullptr ? ", read by a class with one more field" : ""));
        StyleHolder* holder = Load(form.typeTrees, form.otherByteOrder, form.readClass);
        ASSERT_NE(nullptr, holder);
        ASSERT_TRUE(holder->m_Style);
        EXPECT_FALSE(holder->m_Style->m_Padding) << "offsets are made on first read";
        ExpectStoredStyle(holder->m_Style, "Panel");
        // The eight state objects were made by the read, each viewing its slot.
        Ref<VorlaEngine::GUIStyleState> states[] = {holder->m_Style->m_Normal,   holder->m_Style->m_Hover,
                                                    holder->m_Style->m_Active,   holder->m_Style->m_Focused,
                                                    holder->m_Style->m_OnNormal, holder->m_Style->m_OnHover,
                                                    holder->m_Style->m_OnActive, holder->m_Style->m_OnFocused};
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(states[i]) << "state " << i;
            EXPECT_EQ(&RecordOf(holder->m_Style).GetStyleState(i), states[i]->m_Ptr);
        }
        EXPECT_EQ(holder->m_Style->get_hover().Get(), states[1].Get());

        ASSERT_TRUE(holder->m_Styles);
        ASSERT_EQ(2, holder->m_Styles->get_Length());
        ExpectStoredStyle(holder->m_Styles[0], "First");
        EXPECT_EQ("Second", NameOf(holder->m_Styles[1]));
        EXPECT_FALSE(holder->m_Styles[1]->get_richText());
        EXPECT_TRUE(holder->m_Styles[1]->m_OnFocused);

        ASSERT_TRUE(holder->m_Offset);
        EXPECT_EQ((std::vector<int32_t>{4, 5, 6, -7}),
                  (std::vector<int32_t>{holder->m_Offset->get_left(), holder->m_Offset->get_right(),
                                        holder->m_Offset->get_top(), holder->m_Offset->get_bottom()}));
        Unload(holder);
    }
}

TEST_F(StoredStyles, TheRemapVisitsEachStylesBackgroundsThenItsFont)
{
    StyleHolder* holder = Load(true, false);
    ASSERT_NE(nullptr, holder);
    const int32_t texture = RecordOf(holder->m_Style).m_Hover.m_Background.GetInstanceID();
    const int32_t font = RecordOf(holder->m_Style).m_Font.GetInstanceID();
    ASSERT_NE(0, texture);
    ASSERT_NE(0, font);
    RecordingFunctor functor;
    PPtrRemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptObject(transfer, holder, StyleHolder::StaticClass(), nullptr);
    // The style, then the two of the array; the offset holds no reference.
    const std::vector<int32_t> panel = {0, texture, 0, 0, 0, 0, 0, 0, font};
    const std::vector<int32_t> plain(9, 0);
    std::vector<int32_t> expected = panel;
    expected.insert(expected.end(), panel.begin(), panel.end());
    expected.insert(expected.end(), plain.begin(), plain.end());
    std::vector<int32_t> seen;
    for (const auto& reference : functor.seen)
        seen.push_back(reference.first);
    EXPECT_EQ(expected, seen);

    // Write-back stores the functor's ids into the records.
    class Shift : public GenerateIDFunctor
    {
    public:
        int32_t GenerateInstanceID(int32_t instanceID, int32_t) override { return instanceID == 0 ? 0 : -instanceID; }
    } shift;
    PPtrRemapTransfer writeBack(0, true);
    writeBack.SetGenerateIDFunctor(&shift);
    TransferScriptObject(writeBack, holder, StyleHolder::StaticClass(), nullptr);
    EXPECT_EQ(-texture, RecordOf(holder->m_Styles[0]).m_Hover.m_Background.GetInstanceID());
    EXPECT_EQ(-font, RecordOf(holder->m_Style).m_Font.GetInstanceID());
    TransferScriptObject(writeBack, holder, StyleHolder::StaticClass(), nullptr);
    EXPECT_EQ(font, RecordOf(holder->m_Style).m_Font.GetInstanceID());
    Unload(holder);
}

TEST_F(StoredStyles, AStyleOfAnOlderLayoutKeepsWhatItsDataLacks)
{
    auto& manager = static_cast<ScriptAssemblyManager&>(*GetScriptingManager());
    if (manager.GetAssemblyIndex(ManagedClassGetImage(StyleScripts::Old::GUIStyle::StaticClass())) == -1)
        manager.m_AssemblyNames.push_back(
            EngineString(ManagedClassGetAssemblyName(StyleScripts::Old::GUIStyle::StaticClass())));
    LoadedLevelOptions options;
    options.typeTrees = true;
    options.readClasses = {StyleHolder::StaticClass()};
    options.fill = [](ScriptingObjectPtr object, int) {
        auto* holder = static_cast<StyleScripts::OldStyleHolder*>(object);
        holder->m_Style = TarnicNew<StyleScripts::Old::GUIStyle>();
        holder->m_Style->m_Name = tarnic_string_new("Old");
        holder->m_Style->m_FontSize = 9;
    };
    std::vector<::ScriptBehaviour*> loaded = LoadLevel({StyleScripts::OldStyleHolder::StaticClass()}, true, options);
    ASSERT_EQ(1u, loaded.size());
    StyleHolder* holder = static_cast<StyleHolder*>(loaded[0]->GetInstance());
    ASSERT_NE(nullptr, holder);
    ASSERT_TRUE(holder->m_Style);
    EXPECT_EQ("Old", NameOf(holder->m_Style));
    EXPECT_EQ(9, holder->m_Style->get_fontSize());
    // No "m_Padding" and no "m_RichText" in the data: the new record's values stay.
    EXPECT_EQ(0, holder->m_Style->get_padding()->get_horizontal());
    EXPECT_TRUE(holder->m_Style->get_richText());
    EXPECT_TRUE(holder->m_Style->get_stretchWidth());
    EXPECT_TRUE(holder->m_Style->m_OnFocused) << "the read style built its states";
    EXPECT_FALSE(holder->m_Styles) << "an absent array stays null";
    EXPECT_FALSE(holder->m_Offset) << "an absent offset stays null";
}

TEST_F(StoredStyles, AWorkerBuildingTheStateViewsFindsLiveObjectsAndLoadsNothing)
{
    // A stored file with a texture and a font that is never loaded: their ids are known to
    // the persistent manager, the objects are not in memory.
    const std::string path = m_Folder / "sharedassets1.assets";
    LoadedLevelOptions stored;
    stored.stored = {m_Texture, m_Font};
    ASSERT_TRUE(WriteScriptLevelFile(path, {}, true, stored));
    const int32_t ids[] = {GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 3),
                           GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 4)};
    for (int32_t id : ids) {
        ASSERT_EQ(nullptr, Object::IDToPointer(id));
        ASSERT_TRUE(IsObjectAvailable(id)) << "the file holds " << id;
    }
    Ref<VorlaEngine::GUIStyle> unloaded = MakeStyle("Unloaded");
    RecordOf(unloaded).m_Hover.m_Background = PPtr<::Texture2D>(ids[0]);
    RecordOf(unloaded).m_Font = PPtr<Font>(ids[1]);
    Ref<VorlaEngine::GUIStyle> live = MakeStyle("Live");

    std::atomic<bool> done(false);
    std::atomic<int> churned(0);
    int rounds = 0;
    bool liveFound = true, unloadedNull = true;
    std::thread worker([&] {
        ScriptingThreadGuard guard;
        // The rounds start once the main thread churns objects, so that they overlap.
        while (churned.load() == 0)
            std::this_thread::yield();
        for (; rounds < 50; ++rounds) {
            unloaded->InternalOnAfterDeserialize();
            live->InternalOnAfterDeserialize();
            unloadedNull = unloadedNull && !unloaded->m_Hover->m_Background && !unloaded->m_CachedFont;
            liveFound = liveFound && live->m_Hover->m_Background &&
                        live->m_Hover->m_Background->GetNativeObjectPtr() == m_Texture && live->m_CachedFont &&
                        live->m_CachedFont->GetNativeObjectPtr() == m_Font && !live->m_Normal->m_Background;
        }
        done = true;
    });
    while (!done.load()) {
        Object* texture = CreateObjectByClassID(::Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        Object* font = CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        DestroySingleObject(texture);
        DestroySingleObject(font);
        ++churned;
    }
    worker.join();
    EXPECT_EQ(50, rounds);
    EXPECT_TRUE(liveFound);
    EXPECT_TRUE(unloadedNull);
    EXPECT_GT(churned.load(), 0);
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "nothing was loaded for " << id;
    // Each view still shows its slot of the record.
    EXPECT_EQ(&RecordOf(live).m_Hover, live->m_Hover->m_Ptr);
}
