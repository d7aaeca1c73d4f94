// OnGUI dispatch through the player loop: test behaviours of the managed test domain run
// their OnGUI on the queued input events of each frame; clipping and the controls are
// checked from inside those calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/GUIControls.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/TextMeshGenerator.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace IMGUIScripts {

// The test's OnGUI body, with the native behaviour and its display's GUI state.
std::function<void(::ScriptBehaviour&, GUIState&)> gOnGUI;
// Run from Update, after the GUI has taken its events.
std::function<void()> gOnUpdate;

void RunOnGUI(TarnicObject* self)
{
    if (gOnGUI)
        gOnGUI(*static_cast<::ScriptBehaviour*>(static_cast<VorlaEngine::Object*>(self)->m_NativeObject),
               GetGUIState());
}

class GUIScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(GUIScript, VorlaEngine::ScriptBehaviour)
    void OnGUI() { RunOnGUI(this); }
};

// Its OnGUI carries the display attribute for display 1 only (mask 2).
class DisplayOneGUIScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(DisplayOneGUIScript, VorlaEngine::ScriptBehaviour)
    void OnGUI() { RunOnGUI(this); }
};

class SecondGUIScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SecondGUIScript, VorlaEngine::ScriptBehaviour)
    void OnGUI() { RunOnGUI(this); }
};

class NoGUIScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(NoGUIScript, VorlaEngine::ScriptBehaviour)
    void Update()
    {
        if (gOnUpdate)
            gOnUpdate();
    }
};

class ThrowingGUIScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(ThrowingGUIScript, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        RunOnGUI(this);
        ThrowManagedInvalidOperationException("OnGUI failed on purpose");
    }
};

// A managed content record with the fields the conversion reads.
class ContentRecord : public System::Object
{
    TARNIC_CLASS(ContentRecord, System::Object)
    Ref<System::String> m_Text;
    Ref<VorlaEngine::Object> m_Image;
    Ref<System::String> m_Tooltip;
};

} // namespace IMGUIScripts

TARNIC_DEFINE_CLASS(IMGUIScripts::GUIScript, "IMGUIScripts", "GUIScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, IMGUIScripts::GUIScript, OnGUI); })
TARNIC_DEFINE_CLASS(IMGUIScripts::SecondGUIScript, "IMGUIScripts", "SecondGUIScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, IMGUIScripts::SecondGUIScript, OnGUI); })
TARNIC_DEFINE_CLASS(IMGUIScripts::ThrowingGUIScript, "IMGUIScripts", "ThrowingGUIScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, IMGUIScripts::ThrowingGUIScript, OnGUI); })
TARNIC_DEFINE_CLASS(IMGUIScripts::ContentRecord, "IMGUIScripts", "ContentRecord", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, IMGUIScripts::ContentRecord, m_Text);
    TARNIC_FIELD(b, IMGUIScripts::ContentRecord, m_Image);
    TARNIC_FIELD(b, IMGUIScripts::ContentRecord, m_Tooltip);
})
TARNIC_DEFINE_CLASS(IMGUIScripts::NoGUIScript, "IMGUIScripts", "NoGUIScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, IMGUIScripts::NoGUIScript, Update); })
TARNIC_DEFINE_CLASS(IMGUIScripts::DisplayOneGUIScript, "IMGUIScripts", "DisplayOneGUIScript",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, IMGUIScripts::DisplayOneGUIScript, OnGUI);
                        b.MethodAttribute(
                            "OnGUI", &VorlaEngine::GUITargetAttribute::StaticClass,
                            []() -> TarnicObject* { return TarnicNew<VorlaEngine::GUITargetAttribute>(int32_t(2)); });
                    })

namespace {

using IMGUIScripts::gOnGUI;
using IMGUIScripts::gOnUpdate;

InputEvent MakeEvent(int32_t type, float x, float y, int32_t display = 0)
{
    InputEvent event(display);
    event.type = type;
    event.position[0] = x;
    event.position[1] = y;
    return event;
}

InputEvent MakeKey(uint16_t character, int32_t modifiers = 0)
{
    InputEvent event = MakeEvent(kInputEventKeyDown, 0, 0);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

struct Seen
{
    int32_t type;
    float x, y, dx, dy;
    bool inside;
};

class IMGUIDispatchTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        ASSERT_NE(nullptr, GetGUIManagerPtr()) << "the IMGUI module did not start";
        gOnGUI = nullptr;
        gOnUpdate = nullptr;
        GetGUIStateForDisplay(0).shared->hotControl = 0;
        for (int32_t d = 0; d < kGUIDisplayCount; ++d)
            GetGUIManager().SetKeyboardControl(d, 0);
        m_Style = GUIStyle();
    }
    void TearDown() override
    {
        gOnGUI = nullptr;
        gOnUpdate = nullptr;
        LoadedLevelTest::TearDown();
    }
    ::ScriptBehaviour* Add(const char* name)
    {
        ::ScriptBehaviour* behaviour = LoadedLevelTest::Add(ManagedClassFromNamespaceAndName("IMGUIScripts", name));
        EXPECT_NE(nullptr, behaviour);
        return behaviour;
    }
    // The events in one frame, with the types OnGUI saw.
    std::vector<Seen> Frame(const std::vector<InputEvent>& events)
    {
        m_Seen.clear();
        for (const InputEvent& event : events)
            GetGUIEventManager().QueueEvent(event);
        LoadedLevelTest::Frame();
        return m_Seen;
    }
    void Record(GUIState& state)
    {
        const InputEvent& e = *state.currentEvent;
        m_Seen.push_back(
            {e.type, e.position[0], e.position[1], e.delta[0], e.delta[1], state.clipState.IsMouseInside()});
    }
    static std::vector<int32_t> Types(const std::vector<Seen>& seen)
    {
        std::vector<int32_t> types;
        for (const Seen& s : seen)
            types.push_back(s.type);
        return types;
    }

    std::vector<Seen> m_Seen;
    GUIStyle m_Style;
    const Rectf m_Button{100, 100, 50, 20};
};

TEST_F(IMGUIDispatchTest, WithoutOnGUIBehavioursNothingIsDispatchedAndTheMouseCountsUnused)
{
    Add("NoGUIScript");
    size_t queued = 0;
    gOnUpdate = [&] { queued = GetGUIEventManager().GetEventCount(); };
    Frame({MakeEvent(kInputEventMouseDown, 10, 10)});
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(1u, queued);
}

TEST_F(IMGUIDispatchTest, MouseMovesNeverReachOnGUIAndLayoutBehavioursSeeALayoutPassFirst)
{
    Add("GUIScript");
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) { Record(state); };
    const std::vector<Seen> seen =
        Frame({MakeEvent(kInputEventMouseMove, 5, 5), MakeEvent(kInputEventMouseDown, 5, 5)});
    EXPECT_EQ((std::vector<int32_t>{kInputEventLayout, kInputEventMouseDown}), Types(seen));
}

TEST_F(IMGUIDispatchTest, ABehaviourWithoutAutomaticLayoutIsCalledOnceWithoutALayoutPass)
{
    Add("GUIScript")->SetUseGUILayout(false);
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) { Record(state); };
    EXPECT_EQ((std::vector<int32_t>{kInputEventMouseUp}), Types(Frame({MakeEvent(kInputEventMouseUp, 1, 1)})));
}

TEST_F(IMGUIDispatchTest, OnGUIForDisplayOneIsNotCalledForDisplayZero)
{
    Add("DisplayOneGUIScript");
    std::vector<int32_t> displays;
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        if (state.currentEvent->type != kInputEventLayout)
            displays.push_back(state.currentEvent->displayIndex);
    };
    Frame({MakeEvent(kInputEventMouseDown, 1, 1, 0), MakeEvent(kInputEventMouseDown, 1, 1, 1),
           MakeEvent(kInputEventMouseDown, 1, 1, 9)});
    EXPECT_EQ((std::vector<int32_t>{1}), displays);
}

TEST_F(IMGUIDispatchTest, OfTwoQueuedClicksOnlyTheOneTheButtonUsedLeavesTheQueue)
{
    Add("GUIScript");
    Add("NoGUIScript");
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        GUI::DoButton(state, m_Button, GetTemporaryGUIContent(), m_Style);
    };
    std::vector<InputEvent> left;
    gOnUpdate = [&] {
        for (size_t i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
            left.push_back(*GetGUIEventManager().GetEvent(i));
    };
    Frame({MakeEvent(kInputEventMouseDown, 10, 10), MakeEvent(kInputEventMouseDown, 110, 110)});
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(10.0f, left[0].position[0]);
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
}

TEST_F(IMGUIDispatchTest, AnUnusedPressClearsKeyboardFocusAndAUsedOneKeepsIt)
{
    Add("GUIScript");
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        GUI::DoButton(state, m_Button, GetTemporaryGUIContent(), m_Style);
    };
    GetGUIManager().SetKeyboardControl(0, 77);
    Frame({MakeEvent(kInputEventMouseDown, 110, 110), MakeEvent(kInputEventMouseUp, 110, 110)});
    EXPECT_EQ(77, GetGUIManager().GetKeyboardControl(0));
    Frame({MakeEvent(kInputEventMouseDown, 10, 10)});
    EXPECT_EQ(0, GetGUIManager().GetKeyboardControl(0));
}

TEST_F(IMGUIDispatchTest, TabAndShiftTabMoveFocusWithWrapAroundOverTheBehaviours)
{
    Add("GUIScript");
    Add("SecondGUIScript");
    // Two keyboard controls in each behaviour: ids a0 a1 then b0 b1.
    std::vector<int32_t> ids;
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        const int32_t first = GetControlID(state, 5, kGUIFocusKeyboard);
        const int32_t second = GetControlID(state, 5, kGUIFocusKeyboard);
        GetControlID(state, 6, kGUIFocusNone);
        if (state.currentEvent->type == kInputEventLayout && ids.size() < 4) {
            ids.push_back(first);
            ids.push_back(second);
        }
    };
    Frame({MakeEvent(kInputEventRepaint, 0, 0)});
    ASSERT_EQ(4u, ids.size());
    const auto focus = [] { return GetGUIManager().GetKeyboardControl(0); };
    struct Step
    {
        uint16_t character;
        int32_t modifiers;
        int32_t expected;
    };
    const Step steps[] = {
        {9, 0, ids[0]}, {9, 0, ids[1]}, {25, 0, ids[2]}, {9, 0, ids[3]}, {9, 0, ids[0]},
        {9, 1, ids[3]}, {9, 1, ids[2]}, {25, 1, ids[1]}, {9, 1, ids[0]},
    };
    for (const Step& step : steps) {
        Frame({MakeKey(step.character, step.modifiers)});
        EXPECT_EQ(step.expected, focus()) << "character " << step.character << " modifiers " << step.modifiers;
    }
}

TEST_F(IMGUIDispatchTest, IdsStayStableFromTheLayoutPassToTheEventAndTheButtonUsesItsHint)
{
    ::ScriptBehaviour* behaviour = Add("GUIScript");
    std::vector<std::pair<int32_t, int32_t>> seen;
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        const int32_t other = GetControlID(state, 3, kGUIFocusNone);
        seen.push_back({state.currentEvent->type, other});
        GUI::DoButton(state, m_Button, GetTemporaryGUIContent(), m_Style);
    };
    Frame({MakeEvent(kInputEventMouseDown, 0, 0), MakeEvent(kInputEventKeyDown, 0, 0)});
    ASSERT_EQ(4u, seen.size());
    for (const auto& s : seen)
        EXPECT_EQ(seen[0].second, s.second);
    const IDList& list = *behaviour->GetObjectGUIState();
    ASSERT_EQ(2u, list.records.size());
    EXPECT_EQ(kButtonHint, list.records[1].hint);
    EXPECT_EQ(2001146706, kButtonHint);
}

TEST_F(IMGUIDispatchTest, ButtonClicksOnlyOnAPressAndReleaseBothInside)
{
    Add("GUIScript");
    std::vector<bool> clicks;
    bool changed = false;
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        if (GUI::DoButton(state, m_Button, GetTemporaryGUIContent(), m_Style))
            clicks.push_back(true);
        changed = changed || state.changed;
    };
    struct Case
    {
        const char* name;
        std::vector<InputEvent> events;
        size_t clicks;
    };
    const Case cases[] = {
        {"press inside, drag out, release outside",
         {MakeEvent(kInputEventMouseDown, 110, 110), MakeEvent(kInputEventMouseDrag, 300, 300),
          MakeEvent(kInputEventMouseUp, 300, 300)},
         0},
        {"press outside, release inside",
         {MakeEvent(kInputEventMouseDown, 10, 10), MakeEvent(kInputEventMouseUp, 110, 110)},
         0},
        {"press and release inside",
         {MakeEvent(kInputEventMouseDown, 110, 110), MakeEvent(kInputEventMouseUp, 120, 110)},
         1},
    };
    for (const Case& c : cases) {
        clicks.clear();
        changed = false;
        Frame(c.events);
        EXPECT_EQ(c.clicks, clicks.size()) << c.name;
        EXPECT_EQ(c.clicks != 0, changed) << c.name;
        EXPECT_EQ(0, GetGUIStateForDisplay(0).shared->hotControl) << c.name;
    }
}

TEST_F(IMGUIDispatchTest, SpaceClicksTheButtonOnlyWithKeyboardFocus)
{
    Add("GUIScript");
    int32_t buttonID = 0;
    int clicks = 0;
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        const bool clicked = GUI::DoButton(state, m_Button, GetTemporaryGUIContent(), m_Style);
        buttonID = state.idList->records.back().id;
        clicks += clicked ? 1 : 0;
    };
    Frame({MakeKey(32)});
    EXPECT_EQ(0, clicks);
    GetGUIManager().SetKeyboardControl(0, buttonID);
    Frame({MakeKey(32)});
    EXPECT_EQ(1, clicks);
}

TEST_F(IMGUIDispatchTest, ADisabledGUISeesIgnoreForInputButNotForRepaintOrLayout)
{
    Add("GUIScript");
    std::vector<int32_t> types;
    int clicks = 0;
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        state.enabled = 0;
        types.push_back(GetEventTypeForControl(state, *state.currentEvent, 99));
        clicks += GUI::DoButton(state, m_Button, GetTemporaryGUIContent(), m_Style) ? 1 : 0;
    };
    Frame({MakeEvent(kInputEventMouseDown, 110, 110), MakeEvent(kInputEventMouseUp, 110, 110), MakeKey(32)});
    EXPECT_EQ((std::vector<int32_t>{8, 11, 8, 11, 8, 11}), types);
    EXPECT_EQ(0, clicks);
    EXPECT_EQ(0, GetGUIStateForDisplay(0).shared->hotControl);
}

TEST_F(IMGUIDispatchTest, ALabelOnALayoutEventDrawsNothingAndTakesNoId)
{
    Add("GUIScript");
    int32_t before = 0, after = 0;
    size_t cachedBefore = 0, cachedAfter = 0;
    NativeGUIContent content;
    content.text = UTF16String("label");
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        if (state.currentEvent->type != kInputEventLayout)
            return;
        before = state.shared->nextControlID;
        cachedBefore = TextMeshGenerator::GetCachedCount();
        GUI::DoLabel(state, Rectf(0, 0, 100, 20), content, m_Style);
        after = state.shared->nextControlID;
        cachedAfter = TextMeshGenerator::GetCachedCount();
    };
    Frame({MakeEvent(kInputEventMouseDown, 0, 0)});
    EXPECT_EQ(before, after);
    EXPECT_EQ(cachedBefore, cachedAfter);
    EXPECT_TRUE(GetGUIStateForDisplay(0).idList == nullptr);
}

TEST_F(IMGUIDispatchTest, TheRootClipAreaHasItsEdgesAndPoppingItIsRefused)
{
    Add("GUIScript");
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        if (state.currentEvent->type != kInputEventLayout)
            Record(state);
    };
    const std::vector<Seen> seen =
        Frame({MakeEvent(kInputEventMouseDown, -10000, -10000), MakeEvent(kInputEventMouseDown, -10001, 0),
               MakeEvent(kInputEventMouseDown, 29999, 29999), MakeEvent(kInputEventMouseDown, 30000, 0)});
    ASSERT_EQ(4u, seen.size());
    EXPECT_TRUE(seen[0].inside);
    EXPECT_FALSE(seen[1].inside);
    EXPECT_TRUE(seen[2].inside);
    EXPECT_FALSE(seen[3].inside);

    LogCapture log;
    size_t entries = 0;
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        state.clipState.Pop(*state.currentEvent);
        entries = state.clipState.entries.size();
    };
    Frame({MakeEvent(kInputEventMouseDown, 0, 0)});
    EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
    EXPECT_EQ(1u, entries);
}

TEST_F(IMGUIDispatchTest, AScrollWheelKeepsItsDeltaAndOnGUILeavesPositionAndDeltaAsTheyWere)
{
    Add("GUIScript");
    // The behaviour scales its GUI by 2: moves shrink in GUI units, the scroll amount does not.
    gOnGUI = [&](::ScriptBehaviour&, GUIState& state) {
        GUIClipState& clip = state.clipState;
        clip.inverseMatrix.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
        clip.matrix.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
        clip.Apply(*state.currentEvent);
        if (state.currentEvent->type != kInputEventLayout)
            Record(state);
    };
    InputEvent scroll = MakeEvent(kInputEventScrollWheel, 40, 40);
    scroll.delta[1] = 3.0f;
    InputEvent drag = MakeEvent(kInputEventMouseDrag, 40, 40);
    drag.delta[0] = 4.0f;
    const std::vector<Seen> seen = Frame({scroll, drag});
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(20.0f, seen[0].x);
    EXPECT_EQ(3.0f, seen[0].dy);
    EXPECT_EQ(2.0f, seen[1].dx);
    const InputEvent& after = *GetGUIStateForDisplay(0).currentEvent;
    EXPECT_EQ(40.0f, after.position[0]);
    EXPECT_EQ(4.0f, after.delta[0]);
}

TEST_F(IMGUIDispatchTest, AThrowingOnGUIIsLoggedItsClipStackEmptiedAndTheNextBehaviourStillRuns)
{
    Add("ThrowingGUIScript")->SetUseGUILayout(false);
    Add("SecondGUIScript")->SetUseGUILayout(false);
    std::vector<std::string> calls;
    size_t entriesAfter = 99;
    gOnGUI = [&](::ScriptBehaviour& behaviour, GUIState&) {
        calls.push_back(behaviour.ScriptClassNameText().c_str());
        entriesAfter = GetGUIStateForDisplay(0).clipState.entries.size();
    };
    LogCapture log;
    Frame({MakeEvent(kInputEventMouseDown, 1, 1)});
    EXPECT_EQ((std::vector<std::string>{"ThrowingGUIScript", "SecondGUIScript"}), calls);
    EXPECT_TRUE(log.Contains("OnGUI failed on purpose"));
    EXPECT_EQ(1u, entriesAfter) << "the second behaviour starts with only the root";
    EXPECT_EQ(0, GetGUIStateForDisplay(0).onGUIDepth);
    EXPECT_TRUE(GetGUIStateForDisplay(0).clipState.entries.empty());
}

TEST_F(IMGUIDispatchTest, ManagedContentIsBorrowedAndNullContentWarnsAndIsEmpty)
{
    Ref<IMGUIScripts::ContentRecord> record = TarnicNew<IMGUIScripts::ContentRecord>();
    record->m_Text = tarnic_string_new("Play");
    record->m_Tooltip = tarnic_string_new("Start the game");
    NativeGUIContent& content = ScriptingGUIContentToTemporaryNative(record.Get());
    ASSERT_EQ(4, content.text.length);
    EXPECT_FALSE(content.text.owned);
    EXPECT_EQ(ManagedStringGetChars(record->m_Text.Get()), content.text.text);
    EXPECT_EQ(14, content.tooltip.length);
    EXPECT_EQ(0, content.image);

    LogCapture log;
    NativeGUIContent& none = ScriptingGUIContentToTemporaryNative(nullptr);
    EXPECT_TRUE(log.Contains("GUIContent is null. Use GUIContent.none."));
    EXPECT_TRUE(none.text.IsEmpty());
    EXPECT_TRUE(none.tooltip.IsEmpty());
    EXPECT_EQ(0, none.image);
    EXPECT_NE(&GetTemporaryGUIContent(), &GetPrefixLabelGUIContent());
}

TEST_F(IMGUIDispatchTest, WithoutABuiltInSkinTheLookupSaysSoAndTheCopyBufferKeepsItsText)
{
    LogCapture log;
    EXPECT_EQ(nullptr, GetDefaultGUISkin());
    EXPECT_TRUE(log.Contains("DefaultSkin/DefaultSkin.guiskin"));
    EXPECT_STREQ("", GetGUISystemCopyBuffer());
    SetGUISystemCopyBuffer("copied");
    EXPECT_STREQ("copied", GetGUISystemCopyBuffer());
    SetGUISystemCopyBuffer(nullptr);
    EXPECT_STREQ("", GetGUISystemCopyBuffer());
    EXPECT_EQ(Rectf(0, 0, 0, 0), GetGUIWindowRect(3));
}

} // namespace
