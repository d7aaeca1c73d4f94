// Automatic layout: entries and their options, groups and the scroll group measured and placed
// as the layout pass does it, and GUILayout called from a script's OnGUI in the player loop,
// where the engine's layout event reserves the rects that the later events read back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/framework/device/ScreenshotTool.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Scripting/VorlaEngine/IMGUI/GUI.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUILayoutUtility.h"
#include "Scripting/VorlaEngine/IMGUI/GUISkin.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace GUILayoutLevelScripts {

// Run by every OnGUI of the layout script with the event type of the call.
std::function<void(int32_t)> gOnGUI;

class LayoutScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(LayoutScript, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        if (gOnGUI)
            gOnGUI(GetGUIState().currentEvent->type);
    }
};

} // namespace GUILayoutLevelScripts

TARNIC_DEFINE_CLASS(GUILayoutLevelScripts::LayoutScript, "GUILayoutLevelScripts", "LayoutScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, GUILayoutLevelScripts::LayoutScript, OnGUI); })

namespace VorlaEngine::gui_layout_level_tests {
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using GUILayoutLevelScripts::gOnGUI;

namespace {

const char kDefaultSkinName[] = "DefaultSkin/DefaultSkin.guiskin";

typedef std::vector<Ref<GUILayoutOption>> Options;

Ref<GUILayoutOption> Option(GUILayoutOptionKind kind, float value)
{
    return TarnicNew<GUILayoutOption>(kind, Ref<System::Object>(TarnicBox(value)));
}

Ref<GUILayoutOption> IntOption(GUILayoutOptionKind kind, int32_t value)
{
    return TarnicNew<GUILayoutOption>(kind, Ref<System::Object>(TarnicBox(value)));
}

Ref<GUILayoutOptionArray> ArrayOf(const Options& options)
{
    Ref<GUILayoutOptionArray> array = GUILayoutOptionArray::New(static_cast<int32_t>(options.size()));
    for (size_t i = 0; i < options.size(); ++i)
        array[static_cast<int32_t>(i)] = options[i];
    return array;
}

// A style that neither stretches nor has margins, or with the given left and right margins.
Ref<GUIStyle> Style(int32_t left = 0, int32_t right = 0, bool stretch = false)
{
    Ref<GUIStyle> style = TarnicNew<GUIStyle>();
    style->set_stretchWidth(stretch);
    style->set_stretchHeight(false);
    style->get_margin()->set_left(left);
    style->get_margin()->set_right(right);
    style->get_margin()->set_top(0);
    style->get_margin()->set_bottom(0);
    style->get_padding()->set_left(0);
    style->get_padding()->set_right(0);
    style->get_padding()->set_top(0);
    style->get_padding()->set_bottom(0);
    return style;
}

Ref<GUILayoutEntry> Fixed(float minWidth, float maxWidth, Ref<GUIStyle> style)
{
    return TarnicNew<GUILayoutEntry>(minWidth, maxWidth, 10.0f, 10.0f, style);
}

std::vector<float> XsOf(const Ref<GUILayoutGroup>& group)
{
    std::vector<float> xs;
    for (int32_t i = 0; i < group->entries->get_Count(); ++i)
        xs.push_back(group->entries->get_Item(i)->rect.x);
    return xs;
}

std::vector<float> WidthsOf(const Ref<GUILayoutGroup>& group)
{
    std::vector<float> widths;
    for (int32_t i = 0; i < group->entries->get_Count(); ++i)
        widths.push_back(group->entries->get_Item(i)->rect.width);
    return widths;
}

} // namespace

class GUILayoutEntries : public LoadedLevelTest
{
};

TEST_F(GUILayoutEntries, OptionsAdjustTheLimitsInArrayOrder)
{
    typedef GUILayoutOptionKind K;
    const struct Case
    {
        const char* what;
        float minWidth, maxWidth;
        std::function<Ref<GUIStyle>()> style;
        std::function<Ref<GUILayoutOptionArray>()> options;
        float expectMin, expectMax;
        int32_t expectStretch;
    } kCases[] = {
        {"fixed 50 then min 80", 0, 0, [] { return Style(0, 0, true); },
         [] {
             return ArrayOf({Option(K::fixedWidth, 50), Option(K::minWidth, 80)});
         },
         80, 80, 0},
        {"max 30 on min 40", 40, 100, [] { return Style(0, 0, true); },
         [] { return ArrayOf({Option(K::maxWidth, 30)}); }, 30, 30, 0},
        {"min 120 on max 0", 0, 0, [] { return Style(0, 0, true); }, [] { return ArrayOf({Option(K::minWidth, 120)}); },
         120, 120, 1},
        {"null options keep max below min", 50, 20, [] { return Style(); }, [] { return Ref<GUILayoutOptionArray>(); },
         50, 20, 0},
        {"style fixed width with stretch", 0, 0,
         [] {
             Ref<GUIStyle> style = Style(0, 0, true);
             style->set_fixedWidth(20);
             return style;
         },
         [] { return ArrayOf({}); }, 0, 0, 0},
        {"stretch option after a fixed style", 0, 0,
         [] {
             Ref<GUIStyle> style = Style(0, 0, true);
             style->set_fixedWidth(20);
             return style;
         },
         [] { return ArrayOf({IntOption(K::stretchWidth, 3)}); }, 0, 0, 3},
        {"kinds 8 to 12", 5, 9, [] { return Style(); },
         [] {
             return ArrayOf({IntOption(K::alignStart, 1), IntOption(K::alignMiddle, 1), IntOption(K::alignEnd, 1),
                             IntOption(K::alignJustify, 1), IntOption(K::equalSize, 1)});
         },
         5, 9, 0},
    };
    for (const Case& c : kCases) {
        Ref<GUILayoutEntry> entry =
            TarnicNew<GUILayoutEntry>(c.minWidth, c.maxWidth, 0.0f, 0.0f, c.style(), c.options());
        EXPECT_EQ(c.expectMin, entry->minWidth) << c.what;
        EXPECT_EQ(c.expectMax, entry->maxWidth) << c.what;
        EXPECT_EQ(c.expectStretch, entry->stretchWidth) << c.what;
    }

    // Without a style the entry takes the none style, and its margin.
    Ref<GUILayoutEntry> plain = TarnicNew<GUILayoutEntry>(1.0f, 2.0f, 3.0f, 4.0f, Ref<GUIStyle>());
    EXPECT_EQ(GUIStyle::get_none().Get(), plain->get_style().Get());
    EXPECT_EQ(GUIStyle::get_none()->get_margin().Get(), plain->get_margin().Get());

    // An integer where a float belongs fails after the options before it applied.
    Ref<GUILayoutEntry> entry = TarnicNew<GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, Style());
    EXPECT_EQ("System.InvalidCastException: Unable to cast object of type 'System.Int32' to type 'System.Single'.",
              Thrown([&] {
                  entry->ApplyOptions(ArrayOf({Option(K::minHeight, 7), IntOption(K::fixedWidth, 50)}));
              }));
    EXPECT_EQ(7.0f, entry->minHeight);
    EXPECT_EQ(0.0f, entry->minWidth);
}

TEST_F(GUILayoutEntries, GroupsCollapseMarginsSpaceTheirChildrenAndRoundHalvesToEven)
{
    // Vertical, none style: the children's common outer margins become the group's.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->Add(Fixed(30, 30, Style(4, 4)));
        group->Add(Fixed(50, 50, Style(10, 2)));
        group->CalcWidth();
        EXPECT_EQ(4, group->get_margin()->get_left());
        EXPECT_EQ(2, group->get_margin()->get_right());
        EXPECT_EQ(50.0f + 12 - 6, group->childMinWidth);
    }
    // Horizontal with spacing 5 and three fixed children.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->isVertical = false;
        group->spacing = 5;
        for (float w : {10.0f, 20.0f, 30.0f})
            group->Add(Fixed(w, w, Style()));
        group->CalcWidth();
        EXPECT_EQ(70.0f, group->childMinWidth);
        EXPECT_EQ(70.0f, group->childMaxWidth);
        group->SetHorizontal(0, 100);
        EXPECT_EQ((std::vector<float>{0, 15, 40}), XsOf(group));
    }
    // Neighbouring margins collapse into the larger one.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->isVertical = false;
        group->Add(Fixed(10, 10, Style(0, 6)));
        group->Add(Fixed(10, 10, Style(3, 0)));
        group->CalcWidth();
        group->SetHorizontal(0, 26);
        EXPECT_EQ((std::vector<float>{0, 16}), XsOf(group));
    }
    // Rounded positions, halves to even; the running position keeps the unrounded widths.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->isVertical = false;
        for (float w : {12.5f, 1.0f, 1.0f})
            group->Add(Fixed(w, w, Style()));
        group->CalcWidth();
        group->SetHorizontal(0, 14.5f);
        EXPECT_EQ((std::vector<float>{0, 12, 14}), XsOf(group));
        EXPECT_EQ((std::vector<float>{12, 1, 1}), WidthsOf(group));
    }
    // Only space children: their sums less one spacing.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->isVertical = false;
        group->spacing = 5;
        group->Add(Fixed(10, 10, GUILayoutUtility::get_spaceStyle()));
        group->Add(Fixed(20, 20, GUILayoutUtility::get_spaceStyle()));
        group->CalcWidth();
        EXPECT_EQ(25.0f, group->childMinWidth);
        EXPECT_EQ(25.0f, group->childMaxWidth);
    }
    // Between the sums every child takes the same fraction; above them stretching children
    // share the surplus by weight.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->isVertical = false;
        group->Add(Fixed(10, 30, Style()));
        group->Add(Fixed(20, 60, Style()));
        group->CalcWidth();
        group->SetHorizontal(0, 50);
        EXPECT_EQ((std::vector<float>{0, 17}), XsOf(group));
        EXPECT_EQ((std::vector<float>{17, 33}), WidthsOf(group));
        group->entries->get_Item(0)->stretchWidth = 1;
        group->entries->get_Item(1)->stretchWidth = 3;
        group->CalcWidth();
        group->SetHorizontal(0, 130);
        EXPECT_EQ((std::vector<float>{0, 40}), XsOf(group));
        EXPECT_EQ((std::vector<float>{40, 90}), WidthsOf(group));
    }
    // A maximum width option stops the group stretching; a style's fixed width wins.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->ApplyOptions(ArrayOf({Option(GUILayoutOptionKind::maxWidth, 100)}));
        group->Add(Fixed(10, 10, Style(0, 0, true)));
        group->CalcWidth();
        EXPECT_EQ(0, group->stretchWidth);
        EXPECT_EQ(100.0f, group->maxWidth);

        Ref<GUILayoutGroup> fixed = TarnicNew<GUILayoutGroup>();
        Ref<GUIStyle> style = Style();
        style->set_fixedWidth(77);
        fixed->set_style(style);
        fixed->Add(Fixed(300, 300, Style()));
        fixed->CalcWidth();
        EXPECT_EQ(77.0f, fixed->minWidth);
        EXPECT_EQ(77.0f, fixed->maxWidth);
    }
    // Across a horizontal group's height the children's margins are not added; their
    // smallest top margin goes up to the group.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->isVertical = false;
        for (int32_t top : {3, 5}) {
            Ref<GUIStyle> style = Style();
            style->get_margin()->set_top(top);
            group->Add(TarnicNew<GUILayoutEntry>(10.0f, 10.0f, 5.0f * static_cast<float>(top),
                                                 5.0f * static_cast<float>(top), style));
        }
        group->CalcHeight();
        EXPECT_EQ(25.0f, group->childMinHeight);
        EXPECT_EQ(3, group->get_margin()->get_top());
        group->SetVertical(0, 40);
        EXPECT_EQ(0.0f, group->entries->get_Item(0)->rect.y);
        EXPECT_EQ(15.0f, group->entries->get_Item(0)->rect.height);
    }
    // A styled vertical group places its children inside the larger of padding and margin.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        Ref<GUIStyle> padded = Style();
        padded->get_padding()->set_left(6);
        padded->get_padding()->set_right(2);
        group->set_style(padded);
        group->Add(Fixed(10, 100, Style(2, 4)));
        group->CalcWidth();
        EXPECT_EQ(20.0f, group->minWidth);
        group->SetHorizontal(0, 50);
        EXPECT_EQ((std::vector<float>{6}), XsOf(group));
        EXPECT_EQ((std::vector<float>{40}), WidthsOf(group));
    }
    // A styled horizontal group without children is placed inside its padding alone.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->isVertical = false;
        Ref<GUIStyle> padded = Style();
        padded->get_padding()->set_left(3);
        group->set_style(padded);
        group->CalcWidth();
        EXPECT_EQ(3.0f, group->minWidth);
        EXPECT_EQ("", Thrown([&] { group->SetHorizontal(0, 50); }));
        EXPECT_EQ(50.0f, group->rect.width);
    }
    // A height option on a none-style group keeps the children's margins inside.
    {
        Ref<GUILayoutGroup> group = TarnicNew<GUILayoutGroup>();
        group->ApplyOptions(ArrayOf({Option(GUILayoutOptionKind::fixedHeight, 50)}));
        group->Add(Fixed(30, 30, Style(4, 4)));
        group->CalcWidth();
        EXPECT_EQ(38.0f, group->minWidth);
        EXPECT_EQ(0, group->get_margin()->get_left());
    }
}

TEST_F(GUILayoutEntries, AScrollGroupReportsLittleWidthAndNeedsAScrollbarWhenTooNarrow)
{
    Ref<GUIScrollGroup> scroll = TarnicNew<GUIScrollGroup>();
    scroll->Add(Fixed(300, 300, Style()));
    scroll->CalcWidth();
    EXPECT_EQ(32.0f, scroll->minWidth);
    EXPECT_EQ(300.0f, scroll->calcMinWidth);
    scroll->SetHorizontal(0, 200);
    EXPECT_TRUE(scroll->needsHorizontalScrollbar);
    EXPECT_EQ(300.0f, scroll->clientWidth);
    EXPECT_EQ(200.0f, scroll->rect.width);

    // A given minimum stands.
    Ref<GUIScrollGroup> given = TarnicNew<GUIScrollGroup>();
    given->ApplyOptions(ArrayOf({Option(GUILayoutOptionKind::minWidth, 150)}));
    given->Add(Fixed(300, 300, Style()));
    given->CalcWidth();
    EXPECT_EQ(150.0f, given->minWidth);

    // A scrollbar the flags need without its style.
    scroll->needsVerticalScrollbar = true;
    EXPECT_EQ(0u, Thrown([&] { scroll->SetHorizontal(0, 200); }).find("System.NullReferenceException"));
}

namespace {

class GUILayoutLevel : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetResolutionImmediate(640, 960, true, 0);
        LoadedLevelTest::SetUp();
        ASSERT_NE(nullptr, GetGUIManagerPtr()) << "the IMGUI module did not start";
        gOnGUI = nullptr;
        ScriptingObjectPtr wrapper = CreateManagedAssetFromType(tarnic_type_get_object(GUISkin::StaticClass()), true);
        m_Skin = TarnicIsInst<GUISkin>(static_cast<TarnicObject*>(wrapper));
        ASSERT_TRUE(m_Skin);
        m_SkinID = m_Skin->GetInstanceID();
        GetBuiltinResourceTable().RegisterResource(::ScriptBehaviour::kClassID, kDefaultSkinName, m_SkinID);
        GetGUIEventManager().Clear();
        m_Script = Add(GUILayoutLevelScripts::LayoutScript::StaticClass());
        ASSERT_NE(nullptr, m_Script);
        m_ScriptID = m_Script->GetInstanceID();
    }
    void TearDown() override
    {
        gOnGUI = nullptr;
        GetGUIEventManager().Clear();
        GUISkin::GetStatics().current = nullptr;
        GetBuiltinResourceTable().UnregisterAll();
        if (::Object* object = ::Object::IDToPointer(m_SkinID))
            DestroyObjectImmediate(object);
        LoadedLevelTest::TearDown();
        SetGfxDevice(m_Previous);
    }
    // One frame that dispatches one event of the type to the script (after the layout event).
    void EventFrame(int32_t type, float x = 5, float y = 5)
    {
        InputEvent event(0);
        event.type = type;
        event.position[0] = x;
        event.position[1] = y;
        GetGUIEventManager().QueueEvent(event);
        Frame();
    }
    Ref<GUILayoutGroup> OwnerTopLevel()
    {
        Ref<GUILayoutCache> record;
        if (!GUILayoutUtility::GetStatics().storedLayouts->TryGetValue(m_ScriptID, record))
            return nullptr;
        return record->topLevel;
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    Ref<GUISkin> m_Skin;
    int32_t m_SkinID = 0;
    ::ScriptBehaviour* m_Script = nullptr;
    int32_t m_ScriptID = 0;
};

void ExpectRect(const Rect& expected, const Rect& actual, const char* what)
{
    EXPECT_EQ((std::vector<float>{expected.x, expected.y, expected.width, expected.height}),
              (std::vector<float>{actual.x, actual.y, actual.width, actual.height}))
        << what;
}

} // namespace

TEST_F(GUILayoutLevel, TheLayoutEventReservesAndTheLaterEventsReadTheComputedRects)
{
    std::vector<std::pair<int32_t, Rect>> rects;
    Ref<GUIStyle> stretching = Style(0, 0, true);
    // The tests' skin has no font: the padding gives the content its size.
    stretching->get_padding()->set_left(7);
    stretching->get_padding()->set_right(5);
    stretching->get_padding()->set_top(3);
    Rect screenWide(0, 0, 0, 0);
    gOnGUI = [&](int32_t type) {
        rects.emplace_back(type, GUILayoutUtility::GetRect(GUIContent::Temp(Text("Go")), stretching, nullptr));
        if (type == kInputEventLayout && screenWide.width == 0) {
            // The pass end the engine calls by name, over the whole screen.
            ScriptingInvocation end(FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "GUIUtility", "EndGUI"));
            end.m_Arguments.PushInt(2);
            end.CallIgnoringException();
            screenWide = OwnerTopLevel()->entries->get_Item(0)->rect;
        }
        if (type == kInputEventMouseDown) {
            GetGUIState().currentEvent->type = kInputEventUsed;
            rects.emplace_back(kInputEventUsed,
                               GUILayoutUtility::GetRect(GUIContent::Temp(Text("Go")), stretching, nullptr));
        }
    };
    EventFrame(kInputEventMouseDown, 600, 900);
    // The frame's events (the queued one and the frame's repaint) each follow a layout event.
    Rect down(-1, -1, -1, -1);
    int layouts = 0, used = 0;
    for (const auto& r : rects) {
        if (r.first == kInputEventLayout || r.first == kInputEventUsed) {
            ++(r.first == kInputEventLayout ? layouts : used);
            ExpectRect(Rect(0, 0, 1, 1), r.second, r.first == kInputEventLayout ? "layout" : "used");
        } else if (r.first == kInputEventMouseDown) {
            down = r.second;
        }
    }
    EXPECT_GE(layouts, 1);
    EXPECT_EQ(1, used);
    rects.clear();
    rects.emplace_back(kInputEventMouseDown, down);
    const Vector2 content = stretching->CalcSize(GUIContent::Temp(Text("Go")));
    ASSERT_GT(content.x, 0.0f);
    // Within the content's size (layout type 1): x 0 and the content's width, though it stretches.
    EXPECT_EQ(0.0f, rects[0].second.x);
    EXPECT_EQ(content.x, rects[0].second.width);
    // Over the screen (layout type 2): the full width.
    EXPECT_EQ(0.0f, screenWide.x);
    EXPECT_EQ(640.0f, screenWide.width);
}

TEST_F(GUILayoutLevel, ButtonsTakeTheirContentSizeAndASpaceItsHeightWithoutMargins)
{
    gOnGUI = [&](int32_t) {
        GUILayout::Button(Text("Go"), nullptr);
        GUILayout::Space(60);
        GUILayout::Button(Text("Go"), nullptr);
    };
    EventFrame(kInputEventRepaint);
    Ref<GUILayoutGroup> top = OwnerTopLevel();
    ASSERT_TRUE(top);
    ASSERT_EQ(3, top->entries->get_Count());
    Ref<GUILayoutEntry> first = top->entries->get_Item(0);
    Ref<GUILayoutEntry> space = top->entries->get_Item(1);
    EXPECT_EQ(GUILayoutUtility::get_spaceStyle().Get(), space->get_style().Get());
    EXPECT_EQ(60.0f, space->rect.height);
    EXPECT_EQ(0.0f, space->rect.width);
    EXPECT_EQ(first->rect.y + first->rect.height, space->rect.y);
    // The buttons' margins went up to the top level: x 0 and the content's size.
    const Vector2 size = m_Skin->get_button()->CalcSize(GUIContent::Temp(Text("Go")));
    ExpectRect(Rect(0, first->rect.y, size.x, size.y), first->rect, "first button");
    const int32_t gap = std::max(first->get_margin()->get_bottom(), top->entries->get_Item(2)->get_margin()->get_top());
    EXPECT_EQ(space->rect.y + 60 + static_cast<float>(gap), top->entries->get_Item(2)->rect.y);
}

TEST_F(GUILayoutLevel, AWindowRootIsLaidOutAtTheOriginWithItsFixedSize)
{
    std::vector<Rect> roots;
    gOnGUI = [&](int32_t type) {
        if (type != kInputEventLayout || !roots.empty())
            return;
        for (bool withOptions : {true, false}) {
            const int32_t window = withOptions ? 7 : 8;
            GUILayoutUtility::SelectIDList(window, true);
            GUILayoutUtility::BeginWindow(window, GUIStyle::get_none(),
                                          withOptions ? ArrayOf({GUILayout::Width(200), GUILayout::Height(100)})
                                                      : Ref<GUILayoutOptionArray>());
            GUILayoutUtility::Layout();
            roots.push_back(GUILayoutUtility::GetStatics().current->topLevel->rect);
        }
    };
    EventFrame(kInputEventRepaint);
    ASSERT_EQ(2u, roots.size());
    ExpectRect(Rect(0, 0, 200, 100), roots[0], "with options");
    ExpectRect(Rect(0, 0, 0, 0), roots[1], "without options");
}

TEST_F(GUILayoutLevel, AnExtraReservationOnRepaintFailsWithoutMovingTheCursor)
{
    std::vector<std::string> errors;
    gOnGUI = [&](int32_t type) {
        GUILayout::Space(10);
        if (type == kInputEventRepaint && errors.empty())
            for (int i = 0; i < 2; ++i)
                errors.push_back(Thrown([] { GUILayout::Space(10); }));
    };
    EventFrame(kInputEventRepaint);
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ(0u, errors[0].find("System.ArgumentException: Getting control 1's position in a group with only 1 "
                                 "controls when doing event type 7"))
        << errors[0];
    EXPECT_EQ(errors[0], errors[1]) << "the cursor stays";
}

TEST_F(GUILayoutLevel, EndGUIWithoutALayoutTypeReselectsTheOwnerAndBeginGUIWithoutLayoutTouchesNoRecord)
{
    bool checked = false;
    gOnGUI = [&](int32_t type) {
        if (type != kInputEventLayout || checked)
            return;
        checked = true;
        GUILayout::Space(10);
        Ref<GUILayoutGroup> owner = GUILayoutUtility::GetStatics().current->topLevel;
        GUILayoutUtility::SelectIDList(12345, false);
        GUIContent::Temp(Text("cached"));
        ScriptingInvocation end(FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "GUIUtility", "EndGUI"));
        end.m_Arguments.PushInt(0);
        end.CallIgnoringException();
        EXPECT_EQ(owner.Get(), GUILayoutUtility::GetStatics().current->topLevel.Get());
        EXPECT_FALSE(GUIContent::GetStatics().s_Text->m_Text);
        EXPECT_EQ(10.0f, owner->entries->get_Item(0)->maxHeight);
        EXPECT_EQ(0.0f, owner->entries->get_Item(0)->rect.height) << "no layout pass ran";
    };
    EventFrame(kInputEventRepaint);
    EXPECT_TRUE(checked);

    // A behaviour without layout: its pass opens no record.
    ::ScriptBehaviour* plain = Add(GUILayoutLevelScripts::LayoutScript::StaticClass());
    ASSERT_NE(nullptr, plain);
    plain->SetUseGUILayout(false);
    const int32_t plainID = plain->GetInstanceID();
    int passes = 0;
    gOnGUI = [&](int32_t) {
        if (GUIUtility::GetStatics().s_OwnerInstanceID != plainID || passes++ != 0)
            return;
        EXPECT_FALSE(GUILayoutUtility::GetStatics().storedLayouts->ContainsKey(plainID));
    };
    EventFrame(kInputEventRepaint);
    EXPECT_GE(passes, 1);
}

} // namespace VorlaEngine::gui_layout_level_tests

namespace VorlaEngine::gui_layout_level_tests {

TEST_F(GUILayoutLevel, EndAreaPopsTheOpenGroupAndFailsOnTheTopLevelAlone)
{
    std::vector<std::string> results;
    bool popped = false;
    gOnGUI = [&](int32_t type) {
        if (type != kInputEventRepaint || !results.empty())
            return;
        GUILayoutUtility::Statics& statics = GUILayoutUtility::GetStatics();
        Ref<GUILayoutGroup> top = statics.current->topLevel;
        Ref<GUILayoutGroup> area = TarnicNew<GUILayoutGroup>();
        statics.current->layoutGroups->Push(area);
        statics.current->topLevel = area;
        LogCapture log;
        results.push_back(Thrown([] { GUILayout::EndArea(); }));
        popped = statics.current->topLevel.Get() == top.Get() && log.Contains("Invalid GUIClip stack popping");
        results.push_back(Thrown([] { GUILayout::EndArea(); }));
    };
    EventFrame(kInputEventRepaint);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ("", results[0]);
    EXPECT_TRUE(popped);
    EXPECT_EQ("System.InvalidOperationException: Stack empty.", results[1]);
}

} // namespace VorlaEngine::gui_layout_level_tests

namespace VorlaEngine::gui_layout_level_tests {

TEST_F(GUILayoutLevel, TheScreenshotToolsPanelLaysOutThreeButtonsWithASpaceAfterTheFirst)
{
    Ref<Game::ScreenshotTool> tool = TarnicNew<Game::ScreenshotTool>();
    gOnGUI = [&](int32_t) { tool->OnGui(); };
    EventFrame(kInputEventRepaint);
    Ref<GUILayoutGroup> top = OwnerTopLevel();
    ASSERT_TRUE(top);
    ASSERT_EQ(4, top->entries->get_Count());
    Ref<GUIStyle> button = m_Skin->get_button();
    const std::vector<Ref<GUIStyle>> styles = {button, GUILayoutUtility::get_spaceStyle(), button, button};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(styles[static_cast<size_t>(i)].Get(), top->entries->get_Item(i)->get_style().Get()) << i;
    EXPECT_EQ(60.0f, top->entries->get_Item(1)->rect.height);
}

} // namespace VorlaEngine::gui_layout_level_tests
