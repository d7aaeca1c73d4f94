// Selectables and buttons on a loaded level: touches come from the shell's scripted input, the
// event system's module turns them into events each frame of the player loop (1/60 s apart),
// and the tint shows on the target graphic's canvas renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/input/tests/InputFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasGroup.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/ExecuteEvents.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/widgets/Button.h"
#include "Scripting/UI/widgets/Selectable.h"
#include "Scripting/UI/widgets/Toggle.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace WidgetTests {

using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;
using namespace VorlaEngine::UI;

// A plain rectangle graphic to tint.
class Plate final : public Graphic
{
    TARNIC_CLASS_WITH_CTORS(Plate, Graphic)
    Plate() = default;
};

int gClicks = 0;
Ref<Button> gButtonToDisable;

class ClickCounter final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(ClickCounter, System::Object)
    ClickCounter() = default;
    void Count() { ++gClicks; }
    void CountAndDisable()
    {
        ++gClicks;
        gButtonToDisable->set_canInteract(false);
    }
};

std::vector<std::string> gChanges;
std::vector<std::string> gToggleNames;

// Records "<name> <on>" for each value event of one toggle.
class ChangeRecorder final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(ChangeRecorder, System::Object)
    ChangeRecorder() = default;
    void Changed(bool on) { gChanges.push_back(gToggleNames[m_Index] + (on ? " True" : " False")); }
    int32_t m_Index = 0;
};

} // namespace WidgetTests

using namespace WidgetTests;

TARNIC_DEFINE_CLASS(ChangeRecorder, "WidgetTests", "ChangeRecorder",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ChangeRecorder, Changed); })
TARNIC_DEFINE_CLASS(Plate, "WidgetTests", "Plate", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(ClickCounter, "WidgetTests", "ClickCounter", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ClickCounter, Count);
    TARNIC_METHOD(b, ClickCounter, CountAndDisable);
})

namespace WidgetTests {
namespace {

constexpr float kPressed = 200.0f / 255.0f;     // 0.7843137
constexpr float kHighlighted = 245.0f / 255.0f; // 0.9607843
constexpr float kDisabledAlpha = 128.0f / 255.0f;

void ExpectColor(Color expected, Color actual, const std::string& where)
{
    EXPECT_NEAR(expected.r, actual.r, 1e-5f) << where;
    EXPECT_NEAR(expected.g, actual.g, 1e-5f) << where;
    EXPECT_NEAR(expected.b, actual.b, 1e-5f) << where;
    EXPECT_NEAR(expected.a, actual.a, 1e-5f) << where;
}

// The shell's screen is 375 x 667 points (750 x 1334 pixels); objects sit on the overlay canvas
// by their centre's offset from the screen's centre, in pixels. Point (187.5, 333.5) is the
// centre; a point is half a pixel, y down from the top.
class Widgets : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        ReleaseScreenManager();
        m_Shell.Start();
        LoadLevel({}, true);
        gClicks = 0;
        AddScript<GraphicRaycaster>(CanvasObject());
        m_EventsObject = MakeRect("Events");
        m_System = AddScript<EventSystem>(m_EventsObject);
        AddScript<StandaloneInputModule>(m_EventsObject);
    }
    void TearDown() override
    {
        gButtonToDisable = nullptr;
        m_Shell.Stop([this] { Step(); });
        UIFixture::TearDown();
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    // A tinted plate of `size` pixels centred `offset` pixels from the screen's centre.
    ::GameObject* MakePlate(const char* name, Vector2 size, Vector2 offset, ::GameObject* parent = nullptr)
    {
        ::GameObject* object = MakeRect(name, parent != nullptr ? parent : CanvasObject());
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Rect(object)->set_sizeDelta(size);
        Rect(object)->set_anchoredPosition(offset);
        AddScript<Plate>(object);
        return object;
    }
    template <class T> Ref<T> MakeWidget(const char* name, Vector2 offset = Vector2(0, 0))
    {
        return AddScript<T>(MakePlate(name, Vector2(200, 80), offset));
    }
    static Color Tint(Ref<Selectable> widget) { return widget->get_tintTarget()->get_canvasRenderer()->GetColor(); }
    void Step()
    {
        ++m_Frame;
        ShellDeliverScriptedInput(m_Frame);
        ShellUpdateTouches();
        Frame(1.0 / 60.0);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    // A touch down at the screen's centre on the next frame (the script counts from frame 1).
    void PressCentre() { ShellLoadInputText(std::to_string(m_Frame + 1) + " touch 1 began 187.5 333.5\n"); }
    Ref<SystemEventData> Submit() { return TarnicNew<SystemEventData>(m_System); }

    ShellInputHarness m_Shell;
    long m_Frame = 0;
    ::GameObject* m_EventsObject = nullptr;
    Ref<EventSystem> m_System;
};

TEST_F(Widgets, TintsFadeOverTheFadeTimeAndShowTheStateOfTheWidget)
{
    Ref<Selectable> widget = MakeWidget<Selectable>("S");
    Steps(2);
    ExpectColor(Color(1, 1, 1, 1), Tint(widget), "fresh");
    PressCentre();
    Step();
    EXPECT_EQ(Selectable::VisualState::Pressed, widget->get_currentState());
    EXPECT_TRUE(VorlaEngine::Object::op_Equality(widget->get_gameObject(), m_System->get_currentSelectedGameObject()));
    Step();
    // Part way after 2/60 s of the 0.1 s fade, there after 7/60 s.
    const float midway = Tint(widget).r;
    EXPECT_LT(midway, 1.0f);
    EXPECT_GT(midway, kPressed + 1e-3f);
    Steps(5);
    ExpectColor(Color(kPressed, kPressed, kPressed, 1), Tint(widget), "pressed");

    // Off while selected: the selection goes (so no focus remains), then the disabled tint.
    widget->set_canInteract(false);
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(m_System->get_currentSelectedGameObject()));
    EXPECT_FALSE(widget->get_hasFocus());
    Steps(8);
    ExpectColor(Color(kPressed, kPressed, kPressed, kDisabledAlpha), Tint(widget), "disabled");
}

TEST_F(Widgets, TheTintScaleMultipliesEveryChannelUnclamped)
{
    Ref<Selectable> widget = MakeWidget<Selectable>("S");
    ColorBlock colors = widget->get_colors();
    colors.set_tintScale(2.0f);
    widget->set_colors(colors);
    Steps(2);
    m_System->SetSelectedGameObject(widget->get_gameObject());
    Steps(8);
    ExpectColor(Color(2 * kHighlighted, 2 * kHighlighted, 2 * kHighlighted, 2), Tint(widget), "scaled");
}

TEST_F(Widgets, EnablingAFocusedWidgetShowsHighlightedAtOnce)
{
    Ref<Selectable> widget = MakeWidget<Selectable>("S");
    Steps(2);
    widget->set_enabled(false);
    widget->set_hasFocus(true);
    widget->set_enabled(true);
    EXPECT_EQ(Selectable::VisualState::Highlighted, widget->get_currentState());
    ExpectColor(Color(kHighlighted, kHighlighted, kHighlighted, 1), Tint(widget), "no fade");
}

// Right-button presses and presses on an unnavigable widget through the event handlers, as the
// mouse path of the input module delivers them.
TEST_F(Widgets, OnlyTheLeftButtonPressesAndNavigationOffPressesWithoutSelecting)
{
    Ref<Selectable> widget = MakeWidget<Selectable>("S");
    Steps(2);
    Ref<PointerEventData> pointer = TarnicNew<PointerEventData>(m_System);
    pointer->set_button(PointerButton::Right);
    widget->HandlePointerEnter(pointer);
    widget->HandlePointerDown(pointer);
    EXPECT_FALSE(widget->get_pointerHeld());
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(m_System->get_currentSelectedGameObject()));
    EXPECT_EQ(Selectable::VisualState::Highlighted, widget->get_currentState());

    widget->HandlePointerExit(pointer);
    Navigation navigation = widget->get_navigation();
    navigation.set_mode(NavigationMode::Off);
    widget->set_navigation(navigation);
    PressCentre();
    Step();
    EXPECT_EQ(Selectable::VisualState::Pressed, widget->get_currentState());
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(m_System->get_currentSelectedGameObject()));
}

TEST_F(Widgets, ACanvasGroupGatesTheWidgetUpToTheNearestIgnoringLevel)
{
    ::GameObject* outer = MakeRect("Outer", CanvasObject());
    ::GameObject* inner = MakeRect("Inner", outer);
    Ref<Selectable> widget = AddScript<Selectable>(MakePlate("S", Vector2(200, 80), Vector2(0, 0), inner));
    auto* outerGroup = static_cast<::UI::CanvasGroup*>(AddComponent(*outer, ::UI::CanvasGroup::kClassID));
    auto* innerGroup = static_cast<::UI::CanvasGroup*>(AddComponent(*inner, ::UI::CanvasGroup::kClassID));
    Steps(2);
    EXPECT_TRUE(widget->AcceptsInteraction());
    // The group's change message, as a script receives it.
    outerGroup->SetInteractable(false);
    widget->OnCanvasGroupChanged();
    EXPECT_FALSE(widget->AcceptsInteraction());
    Steps(8);
    ExpectColor(Color(kPressed, kPressed, kPressed, kDisabledAlpha), Tint(widget), "disabled");
    // A nearer level that ignores its parents hides the outer group; its own flag still counts.
    innerGroup->SetIgnoreParentGroups(true);
    widget->OnCanvasGroupChanged();
    EXPECT_TRUE(widget->AcceptsInteraction());
    innerGroup->SetInteractable(false);
    widget->OnCanvasGroupChanged();
    EXPECT_FALSE(widget->AcceptsInteraction());
}

TEST_F(Widgets, NeighboursAreTheBestScoredCandidatesAhead)
{
    // Widgets 200 x 80 pixels; offsets from the origin widget O at the centre.
    Ref<Selectable> origin = MakeWidget<Selectable>("O");
    Ref<Selectable> level = MakeWidget<Selectable>("Level", Vector2(0, 300)); // straight up, for left/right
    Ref<Selectable> nearRight = MakeWidget<Selectable>("NearRight", Vector2(300, 0));
    Ref<Selectable> farRight = MakeWidget<Selectable>("FarRight", Vector2(600, 0));
    Ref<Selectable> tieA = MakeWidget<Selectable>("TieA", Vector2(-300, 100));
    Ref<Selectable> tieB = MakeWidget<Selectable>("TieB", Vector2(-300, -100));
    Steps(1);
    struct Case
    {
        Vector3 direction;
        Ref<Selectable> expected;
    };
    // Up: Level only (the others are level with or behind the top edge, or worse scored).
    const Case cases[] = {
        {Vector3(1, 0, 0), nearRight},
        {Vector3(-1, 0, 0), tieA}, // equal scores: the one enabled first
        {Vector3(0, 1, 0), level},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected.Get(), origin->FindNeighbour(c.direction).Get()) << c.direction.x << "," << c.direction.y;
    // Uninteractable and unnavigable candidates are skipped; none left ahead gives null.
    tieA->set_canInteract(false);
    EXPECT_EQ(tieB.Get(), origin->FindNeighbour(Vector3(-1, 0, 0)).Get());
    nearRight->set_canInteract(false);
    EXPECT_EQ(farRight.Get(), origin->FindNeighbour(Vector3(1, 0, 0)).Get());
    Navigation off = farRight->get_navigation();
    off.set_mode(NavigationMode::Off);
    farRight->set_navigation(off);
    EXPECT_FALSE(origin->FindNeighbour(Vector3(1, 0, 0)));
    // Explicit links come back as stored.
    Navigation links;
    links.set_mode(NavigationMode::ExplicitLinks);
    links.set_selectOnLeft(nearRight);
    origin->set_navigation(links);
    EXPECT_EQ(nearRight.Get(), origin->NeighbourLeft().Get());
    EXPECT_FALSE(origin->NeighbourUp());
}

TEST_F(Widgets, EdgePointsLieOnTheRectInTheDirection)
{
    ::GameObject* object = MakePlate("S", Vector2(200, 80), Vector2(0, 0));
    Rect(object)->set_pivot(Vector2(0, 0)); // the rect spans (0, 0)-(200, 80) locally
    const struct
    {
        Vector2 direction;
        Vector3 expected;
    } cases[] = {
        {Vector2(0, 0), Vector3(100, 40, 0)},    // the centre
        {Vector2(1, 0.5f), Vector3(200, 60, 0)}, // the right edge's middle, a quarter height up
        {Vector2(2, 1), Vector3(200, 60, 0)},    // scaled to the longer component
        {Vector2(0, -1), Vector3(100, 0, 0)},
    };
    for (const auto& c : cases) {
        const Vector3 point = Selectable::EdgePointToward(Rect(object), c.direction);
        EXPECT_NEAR(c.expected.x, point.x, 1e-4f) << c.direction.x << "," << c.direction.y;
        EXPECT_NEAR(c.expected.y, point.y, 1e-4f) << c.direction.x << "," << c.direction.y;
        EXPECT_EQ(0.0f, point.z);
    }
    EXPECT_EQ(0.0f, Selectable::EdgePointToward(nullptr, Vector2(1, 0)).x);
}

TEST_F(Widgets, AClickOrASubmitFiresTheButtonOnce)
{
    Ref<Button> button = MakeWidget<Button>("B");
    Ref<ClickCounter> counter = TarnicNew<ClickCounter>();
    button->get_onClick()->AddListener(TarnicNewDelegate<EventAction, &ClickCounter::Count>(counter));
    Steps(2);
    ShellLoadInputText(std::to_string(m_Frame + 1) + " touch 1 began 187.5 333.5\n" + std::to_string(m_Frame + 2) +
                       " touch 1 ended 187.5 333.5\n");
    Steps(3);
    EXPECT_EQ(1, gClicks);

    // A submit: the click first, the pressed look at once, the current state after the fade.
    ExecuteEvents::Execute(button->get_gameObject(), Submit(), ExecuteEvents::get_submitFunction());
    EXPECT_EQ(2, gClicks);
    Steps(3);
    EXPECT_EQ(Selectable::VisualState::Highlighted, button->get_currentState()); // still selected
    EXPECT_LT(Tint(button).r, kHighlighted - 0.05f);                             // fading to the pressed tint
    Steps(14); // the restore after 0.1 s, then its own fade
    ExpectColor(Color(kHighlighted, kHighlighted, kHighlighted, 1), Tint(button), "back to the state's look");
}

TEST_F(Widgets, AListenerDisablingTheButtonLeavesNoPressedLook)
{
    Ref<Button> button = MakeWidget<Button>("B");
    gButtonToDisable = button;
    Ref<ClickCounter> counter = TarnicNew<ClickCounter>();
    button->get_onClick()->AddListener(TarnicNewDelegate<EventAction, &ClickCounter::CountAndDisable>(counter));
    Steps(2);
    button->HandleSubmit(Submit());
    EXPECT_EQ(1, gClicks);
    button->HandleSubmit(Submit()); // no longer interactable: no click
    EXPECT_EQ(1, gClicks);
    Steps(8);
    ExpectColor(Color(kPressed, kPressed, kPressed, kDisabledAlpha), Tint(button), "disabled, not pressed");
}

typedef std::vector<std::string> Changes;

class Toggles : public Widgets
{
protected:
    Ref<Toggle> MakeToggle(const std::string& name, Vector2 offset, Ref<ToggleGroup> group, bool on)
    {
        Ref<Toggle> toggle = MakeWidget<Toggle>(name.c_str(), offset);
        toggle->set_isChecked(on);
        if (group)
            toggle->set_group(group);
        Ref<ChangeRecorder> recorder = TarnicNew<ChangeRecorder>();
        recorder->m_Index = static_cast<int32_t>(gToggleNames.size());
        gToggleNames.push_back(name);
        m_Recorders.push_back(recorder);
        toggle->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Toggle::CheckChangedEvent::Action, &ChangeRecorder::Changed>(recorder));
        return toggle;
    }
    // A tap at a pixel offset from the screen's centre (x only).
    void TapAt(float pixelX)
    {
        const std::string x = std::to_string(187.5f + pixelX / 2);
        ShellLoadInputText(std::to_string(m_Frame + 1) + " touch 1 began " + x + " 333.5\n" +
                           std::to_string(m_Frame + 2) + " touch 1 ended " + x + " 333.5\n");
        Steps(3);
    }
    void TearDown() override
    {
        m_Recorders.clear();
        gChanges.clear();
        gToggleNames.clear();
        Widgets::TearDown();
    }
    std::vector<Ref<ChangeRecorder>> m_Recorders;
};

TEST_F(Toggles, AGroupKeepsOneCheckedMemberAndReportsTheOldOneFirst)
{
    Ref<ToggleGroup> group = AddScript<ToggleGroup>(MakeRect("Group", CanvasObject()));
    Ref<Toggle> t0 = MakeToggle("T0", Vector2(-250, 0), group, true);
    Ref<Toggle> t1 = MakeToggle("T1", Vector2(250, 0), group, false);
    Steps(2);
    gChanges.clear();
    TapAt(-250); // the only checked member stays checked, and still reports
    EXPECT_EQ(Changes{"T0 True"}, gChanges);
    EXPECT_TRUE(t0->get_isChecked());
    gChanges.clear();
    TapAt(250);
    EXPECT_EQ((Changes{"T0 False", "T1 True"}), gChanges);
    EXPECT_FALSE(t0->get_isChecked());

    gChanges.clear();
    t1->set_isChecked(true); // the same value: nothing
    t0->SetChecked(false, false);
    EXPECT_TRUE(gChanges.empty());
    group->TurnAllOff();
    EXPECT_EQ(Changes{"T1 False"}, gChanges);
    EXPECT_FALSE(group->AnyMemberOn());
    EXPECT_FALSE(group->get_allowAllOff());
    gChanges.clear();
    t0->SetChecked(true, false); // silent, and the group still switches the others off
    EXPECT_TRUE(gChanges.empty());
    EXPECT_EQ(1, group->MembersOn()->get_Count());
}

TEST_F(Toggles, OnlyAChangeOfGroupSwitchesTheNewGroupsOthersOff)
{
    Ref<ToggleGroup> first = AddScript<ToggleGroup>(MakeRect("First", CanvasObject()));
    Ref<ToggleGroup> second = AddScript<ToggleGroup>(MakeRect("Second", CanvasObject()));
    first->set_allowAllOff(true);
    Ref<Toggle> a = MakeToggle("A", Vector2(-250, 0), first, true);
    Ref<Toggle> b = MakeToggle("B", Vector2(250, 0), second, true);
    Steps(1);
    // Re-enabling a checked member only re-registers it.
    a->set_enabled(false);
    Ref<Toggle> c = MakeToggle("C", Vector2(0, 200), first, true);
    a->set_enabled(true);
    EXPECT_TRUE(a->get_isChecked());
    EXPECT_TRUE(c->get_isChecked());
    gChanges.clear();
    // Moving checked A into the second group switches B off.
    a->set_group(second);
    EXPECT_EQ(Changes{"B False"}, gChanges);
    EXPECT_EQ(1, first->m_Members->get_Count());

    // A toggle the group does not list is refused.
    bool thrown = false;
    try {
        first->MemberTurnedOn(b);
    } catch (const TarnicExceptionWrapper& wrapper) {
        thrown = true;
        EXPECT_NE(
            std::string::npos,
            tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get()).find("is not in the toggle group"));
    }
    EXPECT_TRUE(thrown);
}

} // namespace
} // namespace WidgetTests
