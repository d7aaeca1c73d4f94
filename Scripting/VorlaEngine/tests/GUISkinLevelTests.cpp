// The skin, its settings, GUIUtility and GUI as a script's OnGUI uses them: skins made and
// stored through the persistent manager, GUI passes opened by the engine around OnGUI calls
// dispatched by the player loop, the built-in skin registered as the default resource.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/imgui/IIMGUI.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/GUI.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUISettings.h"
#include "Scripting/VorlaEngine/IMGUI/GUISkin.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"
#include "Scripting/VorlaEngine/IMGUI/TextEditingState.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace GUISkinLevelScripts {

// The test's step, run by the next OnGUI, then cleared.
std::function<void()> gStep;
// Clicks counted by the button script.
int gClicks = 0;

class SkinProbe : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SkinProbe, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        if (!gStep)
            return;
        std::function<void()> step = std::move(gStep);
        gStep = nullptr;
        step();
    }
};

// A debug overlay: one button.
class ButtonScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(ButtonScript, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        if (VorlaEngine::GUI::Button(VorlaEngine::Rect(10, 10, 120, 40), tarnic_string_new("Go")))
            ++gClicks;
    }
};

// Two buttons per OnGUI; on the armed event type it destroys itself at once between them,
// noting the shared id counter around the second button.
int32_t gDestroyOnType = -1;
int gSelfDestroyingCalls = 0;
int32_t gCounterBefore = 0, gCounterAfter = 0;
class SelfDestroyingScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SelfDestroyingScript, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        ++gSelfDestroyingCalls;
        VorlaEngine::GUI::Button(VorlaEngine::Rect(10, 10, 120, 40), tarnic_string_new("One"));
        const bool destroy = VorlaEngine::Event::get_current()->get_type() == gDestroyOnType;
        if (destroy) {
            VorlaEngine::Object::DestroyImmediate(this);
            gCounterBefore = GetGUIState().shared->nextControlID;
        }
        VorlaEngine::GUI::Button(VorlaEngine::Rect(10, 60, 120, 40), tarnic_string_new("Two"));
        if (destroy)
            gCounterAfter = GetGUIState().shared->nextControlID;
    }
};

// OnGUI with two display attributes (5 first), Update with none.
class TargetedScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(TargetedScript, VorlaEngine::ScriptBehaviour)
    void OnGUI() {}
    void Update() {}
};

class ExitGUISubclass : public VorlaEngine::ExitGUIException
{
    TARNIC_CLASS(ExitGUISubclass, VorlaEngine::ExitGUIException)
};

// Data stored by an older skin: the custom styles under "customStyles".
class OldSkinData : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS(OldSkinData, VorlaEngine::ManagedAsset)
    Ref<Array<Ref<VorlaEngine::GUIStyle>>> customStyles;
};

} // namespace GUISkinLevelScripts

TARNIC_DEFINE_CLASS(GUISkinLevelScripts::SkinProbe, "GUISkinLevelScripts", "SkinProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, GUISkinLevelScripts::SkinProbe, OnGUI); })
TARNIC_DEFINE_CLASS(GUISkinLevelScripts::ButtonScript, "GUISkinLevelScripts", "ButtonScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, GUISkinLevelScripts::ButtonScript, OnGUI); })
TARNIC_DEFINE_CLASS(GUISkinLevelScripts::SelfDestroyingScript, "GUISkinLevelScripts", "SelfDestroyingScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, GUISkinLevelScripts::SelfDestroyingScript, OnGUI); })
TARNIC_DEFINE_CLASS(
    GUISkinLevelScripts::TargetedScript, "GUISkinLevelScripts", "TargetedScript", [](TarnicClassBuilder& b) {
        TARNIC_METHOD(b, GUISkinLevelScripts::TargetedScript, OnGUI);
        TARNIC_METHOD(b, GUISkinLevelScripts::TargetedScript, Update);
        b.MethodAttribute("OnGUI", &VorlaEngine::GUITargetAttribute::StaticClass,
                          []() -> TarnicObject* { return TarnicNew<VorlaEngine::GUITargetAttribute>(int32_t(5)); });
        b.MethodAttribute("OnGUI", &VorlaEngine::GUITargetAttribute::StaticClass,
                          []() -> TarnicObject* { return TarnicNew<VorlaEngine::GUITargetAttribute>(int32_t(9)); });
    })
TARNIC_DEFINE_CLASS(GUISkinLevelScripts::ExitGUISubclass, "GUISkinLevelScripts", "ExitGUISubclass", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(GUISkinLevelScripts::OldSkinData, "GUISkinLevelScripts", "GUISkin",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, GUISkinLevelScripts::OldSkinData, customStyles); })

namespace VorlaEngine::gui_skin_level_tests {
using namespace GUISkinLevelScripts;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using EngineApiObjects::Utf8;

namespace {

const char kDefaultSkinName[] = "DefaultSkin/DefaultSkin.guiskin";

InputEvent QueuedEvent(int32_t type, float x, float y)
{
    InputEvent event(0);
    event.type = type;
    event.position[0] = x;
    event.position[1] = y;
    return event;
}

::GUIStyle& RecordOf(const Ref<GUIStyle>& style)
{
    return *static_cast<::GUIStyle*>(style->m_Ptr);
}

// A new skin made as scripts make one, enabled (its cache built).
Ref<GUISkin> NewSkin()
{
    ScriptingObjectPtr wrapper = CreateManagedAssetFromType(tarnic_type_get_object(GUISkin::StaticClass()), true);
    return TarnicIsInst<GUISkin>(static_cast<TarnicObject*>(wrapper));
}

Ref<GUIStyle> NamedStyle(const char* name)
{
    Ref<GUIStyle> style = TarnicNew<GUIStyle>();
    style->set_name(Text(name));
    return style;
}

int CountOf(const LogCapture& log, const char* text)
{
    int count = 0;
    for (const std::string& message : log.messages)
        count += message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class GUISkinLevel : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        ASSERT_NE(nullptr, GetGUIManagerPtr()) << "the IMGUI module did not start";
        gStep = nullptr;
        gClicks = 0;
        // The default skin, as the built-in resources would give it.
        m_Default = NewSkin();
        ASSERT_TRUE(m_Default);
        m_DefaultID = m_Default->GetInstanceID();
        GetBuiltinResourceTable().RegisterResource(::ScriptBehaviour::kClassID, kDefaultSkinName, m_DefaultID);
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        gStep = nullptr;
        GetGUIEventManager().Clear();
        GUISkin::GetStatics().current = nullptr;
        GetBuiltinResourceTable().UnregisterAll();
        for (int32_t id : m_Destroy) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        if (::Object* object = ::Object::IDToPointer(m_DefaultID))
            DestroyObjectImmediate(object);
        LoadedLevelTest::TearDown();
    }
    void AddProbe()
    {
        ::ScriptBehaviour* probe = Add(SkinProbe::StaticClass());
        ASSERT_NE(nullptr, probe);
        probe->SetUseGUILayout(false);
    }
    // Runs the step inside an OnGUI dispatched for a mouse-down at (5, 5).
    void InOnGUI(std::function<void()> step)
    {
        gStep = std::move(step);
        GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseDown, 5, 5));
        Frame();
        EXPECT_FALSE(gStep) << "OnGUI did not run the step";
    }
    void DestroyLater(const Ref<GUISkin>& skin) { m_Destroy.push_back(skin->GetInstanceID()); }

    Ref<GUISkin> m_Default;
    int32_t m_DefaultID = 0;
    std::vector<int32_t> m_Destroy;
};

} // namespace

TEST_F(GUISkinLevel, StylesAreFoundByNameIgnoringCaseWithCustomStylesWinning)
{
    Ref<GUISkin> skin = NewSkin();
    ASSERT_TRUE(skin);
    DestroyLater(skin);
    // A new skin has one null custom style, skipped by the cache.
    ASSERT_TRUE(skin->get_customStyles());
    EXPECT_EQ(1, skin->get_customStyles()->GetLength());
    EXPECT_FALSE(skin->get_customStyles()[0]);
    int styles = 0;
    for (Ref<System::Collections::IEnumerator> e = skin->GetEnumerator(); e->MoveNext();)
        ++styles;
    EXPECT_EQ(20, styles);

    EXPECT_EQ(skin->get_button().Get(), skin->FindStyle(Text("BUTTON")).Get());
    EXPECT_EQ(skin->get_label().Get(), skin->FindStyle(Text("label")).Get());
    EXPECT_EQ(skin->GetSlot(7).Get(), skin->FindStyle(Text("style7")).Get());
    EXPECT_EQ("Button", Utf8(skin->get_button()->get_name()));
    EXPECT_FALSE(skin->FindStyle(Text("Style21")));

    // A custom "label" wins lookups; the slot keeps its own style.
    Ref<GUIStyle> custom = NamedStyle("label");
    Ref<Array<Ref<GUIStyle>>> customs = Array<Ref<GUIStyle>>::New(2);
    customs[0] = custom;
    skin->set_customStyles(customs);
    EXPECT_EQ(custom.Get(), skin->FindStyle(Text("LABEL")).Get());
    EXPECT_NE(custom.Get(), skin->get_label().Get());
    EXPECT_EQ("label", Utf8(custom->get_name())) << "a custom style keeps its name";

    // A style put in a slot takes the slot's name.
    Ref<GUIStyle> mine = NamedStyle("Mine");
    skin->set_button(mine);
    EXPECT_EQ("Button", Utf8(mine->get_name()));
    EXPECT_EQ(mine.Get(), skin->FindStyle(Text("button")).Get());
    EXPECT_FALSE(skin->FindStyle(Text("Mine")));

    // Without a custom-style array the skin says so and still builds its cache.
    LogCapture log;
    skin->set_customStyles(nullptr);
    EXPECT_TRUE(log.Contains("no custom style array"));
    EXPECT_EQ(skin->get_label().Get(), skin->FindStyle(Text("Label")).Get());
}

TEST_F(GUISkinLevel, AMissingStyleWarnsOnEveryLookupAndGivesTheRedErrorStyle)
{
    Ref<GUISkin> skin = NewSkin();
    DestroyLater(skin);
    skin->set_name(Text("Overlay"));
    LogCapture log;
    Ref<GUIStyle> first = skin->GetStyle(Text("Nope"));
    Ref<GUIStyle> second = skin->GetStyle(Text("Nope"));
    EXPECT_EQ(2, CountOf(log, "'Nope'"));
    EXPECT_TRUE(log.Contains("Overlay"));
    EXPECT_EQ(GUISkin::get_error().Get(), first.Get());
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_TRUE(first->get_stretchHeight());
    const ColorRGBA red = RecordOf(first).m_Normal.m_TextColor;
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), (std::vector<float>{red.r, red.g, red.b, red.a}));
    EXPECT_EQ(skin->get_button().Get(), skin->GetStyle(Text("button")).Get());
    EXPECT_EQ(2, CountOf(log, "'Nope'")) << "a found style warns nothing";
}

TEST_F(GUISkinLevel, ADestroyedSkinFindsNothingAndItsWarningNamesNoSkin)
{
    Ref<GUISkin> skin = NewSkin();
    DestroyObjectImmediate(static_cast<::Object*>(skin->GetNativeObjectPtr()));
    LogCapture log;
    EXPECT_FALSE(skin->FindStyle(Text("Button")));
    EXPECT_EQ(1u, log.messages.size());
    EXPECT_EQ(GUISkin::get_error().Get(), skin->GetStyle(Text("Button")).Get());
    EXPECT_TRUE(log.Contains("(destroyed)"));
    EXPECT_EQ(3u, log.messages.size()) << "the error again, then the warning";
}

TEST_F(GUISkinLevel, SettingsDefaultsAndTheFlashSpeedFallback)
{
    Ref<GUISettings> settings = TarnicNew<GUISettings>();
    EXPECT_TRUE(settings->m_EditFlag1 && settings->m_EditFlag2);
    EXPECT_TRUE(Color::op_Equality(Color(1, 1, 1, 1), settings->get_cursorColor()));
    EXPECT_TRUE(Color::op_Equality(Color(0.5f, 0.5f, 1, 1), settings->get_selectionColor()));
    const struct
    {
        float stored;
        float read;
    } kCases[] = {{-1, 2}, {-0.5f, 2}, {0, 0}, {1.5f, 1.5f}};
    for (const auto& c : kCases) {
        settings->m_CursorFlashSpeed = c.stored;
        EXPECT_EQ(c.read, settings->get_cursorFlashSpeed()) << c.stored;
    }

    // The text-editing state starts with the shared empty style and no index.
    Ref<TextEditingState> editing = TarnicNew<TextEditingState>();
    EXPECT_EQ(GUIStyle::get_none().Get(), editing->style.Get());
    EXPECT_TRUE(editing->content);
    EXPECT_EQ("", Utf8(editing->content->get_text()));
    EXPECT_EQ(-1, editing->m_Index);
    EXPECT_TRUE(Vector2::op_Equality(Vector2(0, 0), editing->scrollOffset));
}

TEST_F(GUISkinLevel, EndGUIFromExceptionKnowsOnlyTheExactExitExceptionThroughReflectionWrappers)
{
    using System::Reflection::TargetInvocationException;
    Ref<System::Exception> exit = TarnicNew<ExitGUIException>();
    Ref<System::Exception> once = TarnicNew<TargetInvocationException>(exit);
    const struct
    {
        const char* what;
        Ref<System::Exception> exception;
        bool requested;
    } kCases[] = {
        {"exit", exit, true},
        {"wrapped twice", TarnicNew<TargetInvocationException>(once), true},
        {"wrapper without inner", TarnicNew<TargetInvocationException>(Ref<System::Exception>()), false},
        {"subclass", TarnicNew<ExitGUISubclass>(), false},
        {"other", TarnicNew<System::ArgumentException>(Text("x")), false},
        {"wrapped other", TarnicNew<TargetInvocationException>(TarnicNew<System::ArgumentException>(Text("x"))), false},
        {"null", nullptr, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.requested, GUIUtility::EndGUIFromException(c.exception)) << c.what;
}

TEST_F(GUISkinLevel, TheDisplayAttributeOfTheFirstMatchAndMinusOneWithoutOne)
{
    Ref<System::Type> type = tarnic_type_get_object(TargetedScript::StaticClass());
    EXPECT_EQ(5, GUITargetAttribute::GetGUITargetAttrValue(type, Text("OnGUI")));
    EXPECT_EQ(-1, GUITargetAttribute::GetGUITargetAttrValue(type, Text("Update")));
    EXPECT_EQ(-1, GUITargetAttribute::GetGUITargetAttrValue(type, Text("Missing")));
    // The engine's view: -1 is display set 1.
    EXPECT_EQ(5u, GetIMGUIInterface()->GetGUITargetDisplays(TargetedScript::StaticClass()));
}

TEST_F(GUISkinLevel, GUICallsOutsideOnGUIThrowTheArgumentError)
{
    const std::string expected = "System.ArgumentException: GUI calls are only allowed inside OnGUI.";
    EXPECT_EQ(expected, Thrown([] { GUI::get_skin(); }));
    EXPECT_EQ(expected, Thrown([&] { GUI::set_skin(m_Default); }));
    EXPECT_EQ(expected, Thrown([] { GUI::Button(Rect(0, 0, 1, 1), Text("x")); }));
    EXPECT_EQ(expected, Thrown([] { GUI::EndGroup(); }));
}

TEST_F(GUISkinLevel, APassInstallsTheDefaultSkinAndADestroyedOneFallsBackToIt)
{
    AddProbe();
    Ref<GUISkin> other = NewSkin();
    DestroyLater(other);
    Ref<GUISkin> gone = NewSkin();
    DestroyObjectImmediate(static_cast<::Object*>(gone->GetNativeObjectPtr()));
    InOnGUI([&] {
        EXPECT_EQ(m_Default.Get(), GUI::get_skin().Get());
        EXPECT_EQ(m_Default.Get(), GUISkin::GetStatics().current.Get());
        GUI::set_skin(other);
        EXPECT_EQ(other.Get(), GUISkin::GetStatics().current.Get());
        GUI::set_skin(gone);
        EXPECT_EQ(m_Default.Get(), GUI::get_skin().Get());
        GUI::set_skin(other);
    });
    // The next pass starts again from the default skin.
    InOnGUI([&] { EXPECT_EQ(m_Default.Get(), GUI::get_skin().Get()); });
}

TEST_F(GUISkinLevel, ADisabledGUIHidesTheMouseDownAndEndGroupReportsTheEmptyClipStack)
{
    AddProbe();
    InOnGUI([] {
        GUI::set_enabled(false);
        EXPECT_EQ(11, Event::get_current()->get_type());
        EXPECT_EQ(0, Event::get_current()->get_rawType());
        GUI::set_enabled(true);
        EXPECT_EQ(0, Event::get_current()->get_type());
        LogCapture log;
        GUI::EndGroup();
        EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
    });
}

TEST_F(GUISkinLevel, AnExitExceptionEndsThePassQuietlyAndOthersAreLogged)
{
    AddProbe();
    {
        LogCapture log;
        InOnGUI([] { tarnic_raise_new_exception(ExitGUIException::StaticClass(), "leave"); });
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    }
    LogCapture log;
    InOnGUI([] { tarnic_raise_new_exception(ExitGUISubclass::StaticClass(), "not an exit"); });
    EXPECT_TRUE(log.Contains("not an exit"));
}

TEST_F(GUISkinLevel, TheCursorReadsTheSkinOnlyOnRepaintAndNamesNeedACurrentSkin)
{
    AddProbe();
    InOnGUI([&] {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        // A mouse-down: nothing is drawn and the settings are not read (there are none).
        Ref<GUISettings> settings = m_Default->m_Settings;
        m_Default->m_Settings = nullptr;
        EXPECT_EQ("", Thrown([&] { style->DrawCursor(Rect(0, 0, 50, 20), GUIContent::get_none(), 1, 0); }));
        m_Default->m_Settings = settings;
        // Flash speed 0: always the settings' colour.
        settings->m_CursorFlashSpeed = 0;
        settings->m_CursorColor = Color(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_TRUE(Color::op_Equality(Color(0.1f, 0.2f, 0.3f, 0.4f), GUIStyle::CursorColor()));

        // A name converts through the current skin.
        EXPECT_EQ(m_Default->get_button().Get(), GUIStyle::op_Implicit(Text("button")).Get());
        GUISkin::GetStatics().current = nullptr;
        LogCapture log;
        EXPECT_EQ(GUISkin::get_error().Get(), GUIStyle::op_Implicit(Text("button")).Get());
        EXPECT_EQ(1u, log.messages.size());
    });
}

TEST_F(GUISkinLevel, AButtonCountsTheClickOnTheMouseUpOnly)
{
    ::ScriptBehaviour* overlay = Add(ButtonScript::StaticClass());
    ASSERT_NE(nullptr, overlay);
    overlay->SetUseGUILayout(false);
    GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseDown, 50, 20));
    Frame();
    EXPECT_EQ(0, gClicks);
    GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventRepaint, 50, 20));
    Frame();
    EXPECT_EQ(0, gClicks) << "a repaint draws and never clicks";
    GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseUp, 50, 20));
    Frame();
    EXPECT_EQ(1, gClicks);
    // A press outside the rect and a release inside it is no click.
    GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseDown, 500, 20));
    GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseUp, 50, 20));
    Frame();
    EXPECT_EQ(1, gClicks);
}

TEST_F(GUISkinLevel, AnOnGUIThatDestroysItsBehaviourTakesSharedIdsAndIsNotCalledAgain)
{
    const struct
    {
        const char* name;
        bool layout;
        int32_t destroyOn;
    } cases[] = {
        {"without layout, on a mouse-down", false, kInputEventMouseDown},
        {"in the layout pass", true, kInputEventLayout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gDestroyOnType = -1;
        ::ScriptBehaviour* overlay = Add(SelfDestroyingScript::StaticClass());
        ASSERT_NE(nullptr, overlay);
        overlay->SetUseGUILayout(c.layout);
        const int32_t id = overlay->GetInstanceID();
        // A first frame records both buttons' ids in the behaviour's own list.
        GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseDown, 500, 500));
        Frame();
        ASSERT_GT(gSelfDestroyingCalls, 0);
        gDestroyOnType = c.destroyOn;
        gSelfDestroyingCalls = 0;
        gCounterBefore = gCounterAfter = 0;
        GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseDown, 500, 500));
        Frame();
        EXPECT_EQ(nullptr, ::Object::IDToPointer(id));
        EXPECT_EQ(1, gSelfDestroyingCalls) << "called again after it destroyed itself";
        // Its list went with it: the second button took a new id from the shared counter.
        EXPECT_GT(gCounterBefore, 0);
        EXPECT_EQ(gCounterBefore + 1, gCounterAfter);
        Frame();
        EXPECT_EQ(1, gSelfDestroyingCalls);
    }
    gDestroyOnType = -1;
}

namespace {

// Writes the skin (with its script, which names the skin class whatever class wrote the data)
// into a file of its own; the script made for it is destroyed again, so that the file's own
// is loaded with the skin.
void WriteSkinFile(const std::string& path, ::ScriptBehaviour& skin, bool typeTrees)
{
    ScriptAsset* script = CreateScriptAssetForClass(ManagedObjectGetClass(skin.GetInstance()));
    ASSERT_NE(nullptr, script);
    struct Destroy
    {
        ::Object* object;
        ~Destroy() { DestroyObjectImmediate(object); }
    } destroy{script};
    skin.SetScript(script->GetInstanceID(), skin.GetInstance());
    ScriptingClassPtr skinClass = GUISkin::StaticClass();
    script->Init(EngineString(), ManagedClassGetName(skinClass), ManagedClassGetNamespace(skinClass),
                 ManagedClassGetAssemblyName(skinClass), false);
    SerializedFileWriter writer(typeTrees, false);
    writer.MapInstanceID(script->GetInstanceID(), 0, 1);
    writer.MapInstanceID(skin.GetInstanceID(), 0, 2);
    ASSERT_TRUE(writer.AddObject(1, *script));
    ASSERT_TRUE(writer.AddObject(2, skin, LocalSerializedObjectIdentifier{0, 1}));
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
}

Ref<GUISkin> LoadSkin(const std::string& path)
{
    // The script first, as a level load does: the skin's fields are read by its class.
    if (PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1)) == nullptr)
        return nullptr;
    ::Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 2));
    if (loaded == nullptr)
        return nullptr;
    return TarnicIsInst<GUISkin>(static_cast<TarnicObject*>(static_cast<::ScriptBehaviour*>(loaded)->GetInstance()));
}

} // namespace

TEST_F(GUISkinLevel, AStoredSkinReadsBackItsSlotsCustomStylesAndSettings)
{
    for (bool typeTrees : {false, true}) {
        SCOPED_TRACE(typeTrees ? "with type trees" : "without type trees");
        Ref<GUISkin> skin = NewSkin();
        DestroyLater(skin);
        Ref<Array<Ref<GUIStyle>>> customs = Array<Ref<GUIStyle>>::New(2);
        customs[0] = NamedStyle("label");
        RecordOf(customs[0]).m_FontSize = 17;
        skin->set_customStyles(customs);
        RecordOf(skin->get_button()).m_Padding.m_Left = 8;
        // Stored -1 reads back as the default flash speed 2, 0 as 0.
        skin->get_settings()->m_CursorFlashSpeed = typeTrees ? 0.0f : -1.0f;
        skin->get_settings()->m_CursorColor = Color(0.25f, 0.5f, 0.75f, 1);
        skin->get_settings()->m_EditFlag2 = false;
        const std::string path = m_Folder / (typeTrees ? "skin-trees.assets" : "skin.assets");
        WriteSkinFile(path, *static_cast<::ScriptBehaviour*>(skin->GetNativeObjectPtr()), typeTrees);
        Ref<GUISkin> loaded = LoadSkin(path);
        ASSERT_TRUE(loaded);
        m_Destroy.push_back(loaded->GetInstanceID());
        ASSERT_NE(skin.Get(), loaded.Get());
        ASSERT_TRUE(loaded->get_button());
        EXPECT_EQ(loaded->get_button().Get(), loaded->FindStyle(Text("BUTTON")).Get());
        EXPECT_EQ(8, RecordOf(loaded->get_button()).m_Padding.m_Left);
        Ref<GUIStyle> label = loaded->FindStyle(Text("Label"));
        ASSERT_TRUE(label);
        EXPECT_NE(loaded->get_label().Get(), label.Get());
        EXPECT_EQ(17, RecordOf(label).m_FontSize);
        ASSERT_TRUE(loaded->get_customStyles());
        EXPECT_EQ(2, loaded->get_customStyles()->GetLength());
        ASSERT_TRUE(loaded->get_settings());
        ASSERT_NE(skin->get_settings().Get(), loaded->get_settings().Get());
        EXPECT_EQ(typeTrees ? 0.0f : 2.0f, loaded->get_settings()->get_cursorFlashSpeed());
        EXPECT_TRUE(Color::op_Equality(Color(0.25f, 0.5f, 0.75f, 1), loaded->get_settings()->get_cursorColor()));
        EXPECT_TRUE(loaded->get_settings()->m_EditFlag1);
        EXPECT_FALSE(loaded->get_settings()->m_EditFlag2);
        // The stored null custom style is skipped: the twenty slots and one custom style.
        int styles = 0;
        for (Ref<System::Collections::IEnumerator> e = loaded->GetEnumerator(); e->MoveNext();)
            ++styles;
        EXPECT_EQ(21, styles);
        {
            LogCapture log;
            EXPECT_EQ(GUISkin::get_error().Get(), loaded->GetStyle(Text("Nope")).Get());
            EXPECT_EQ(1, CountOf(log, "'Nope'"));
        }
        // A style put in a slot of the loaded skin takes the slot's name.
        Ref<GUIStyle> mine = NamedStyle("Mine");
        loaded->SetSlot(7, mine);
        EXPECT_EQ("Style7", Utf8(mine->get_name()));
        EXPECT_EQ(mine.Get(), loaded->FindStyle(Text("STYLE7")).Get());
    }
}

TEST_F(GUISkinLevel, CustomStylesStoredUnderTheOlderNameFillTheField)
{
    ScriptingObjectPtr wrapper = CreateManagedAssetFromType(tarnic_type_get_object(OldSkinData::StaticClass()), true);
    Ref<OldSkinData> old = TarnicIsInst<OldSkinData>(static_cast<TarnicObject*>(wrapper));
    ASSERT_TRUE(old);
    m_Destroy.push_back(old->GetInstanceID());
    old->customStyles = Array<Ref<GUIStyle>>::New(1);
    old->customStyles[0] = NamedStyle("Title");
    const std::string path = m_Folder / "old-skin.assets";
    // The data is the older class's; its script names the skin class.
    WriteSkinFile(path, *static_cast<::ScriptBehaviour*>(old->GetNativeObjectPtr()), true);

    Ref<GUISkin> loaded = LoadSkin(path);
    ASSERT_TRUE(loaded);
    m_Destroy.push_back(loaded->GetInstanceID());
    ASSERT_TRUE(loaded->get_customStyles());
    ASSERT_EQ(1, loaded->get_customStyles()->GetLength());
    ASSERT_TRUE(loaded->get_customStyles()[0]);
    EXPECT_EQ("Title", Utf8(loaded->get_customStyles()[0]->get_name()));
    EXPECT_TRUE(loaded->FindStyle(Text("title")));
}

} // namespace VorlaEngine::gui_skin_level_tests
