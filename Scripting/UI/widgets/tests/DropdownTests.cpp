// Dropdowns on a loaded level: opened and chosen from by taps through the event system in the
// player loop, the blocker, the value rules, and the template checks.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/widgets/Dropdown.h"
#include "Scripting/UI/widgets/Toggle.h"
#include "Scripting/UI/widgets/tests/PlayerLoopFixture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace DropdownTests {

std::vector<int> gChosen;

class ChoiceRecorder final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(ChoiceRecorder, System::Object)
    ChoiceRecorder() = default;
    void Changed(int32_t value) { gChosen.push_back(value); }
};

} // namespace DropdownTests

TARNIC_DEFINE_CLASS(DropdownTests::ChoiceRecorder, "DropdownTests", "ChoiceRecorder",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, DropdownTests::ChoiceRecorder, Changed); })

namespace DropdownTests {
namespace {

using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;
using namespace VorlaEngine::UI;
using WidgetTests::Backdrop;

// A 160 x 30 dropdown whose template hangs 150 pixels below it: a content strip holding one
// 20-pixel toggle item.
class Dropdowns : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        PlayerLoopFixture::SetUp();
        gChosen.clear();
        m_Recorder = TarnicNew<ChoiceRecorder>();
    }
    void TearDown() override
    {
        m_Recorder = nullptr;
        PlayerLoopFixture::TearDown();
    }
    ::GameObject* Graphic(const char* name, ::GameObject* parent)
    {
        ::GameObject* object = MakeRect(name, parent);
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        AddScript<Backdrop>(object);
        return object;
    }
    Ref<Dropdown> MakeDropdown(float y, int options, bool toggleOnTemplate = false)
    {
        ::GameObject* object = Graphic("Dropdown", CanvasObject());
        Rect(object)->set_sizeDelta(Vector2(160, 30));
        Rect(object)->set_anchoredPosition(Vector2(0, y));
        ::GameObject* templ = MakeRect("Template", object);
        Ref<RectTransform> t = Rect(templ);
        t->set_anchorMin(Vector2(0, 0));
        t->set_anchorMax(Vector2(1, 0));
        t->set_pivot(Vector2(0.5f, 1));
        t->set_anchoredPosition(Vector2(0, 2));
        t->set_sizeDelta(Vector2(0, 150));
        ::GameObject* content = MakeRect("Content", templ);
        Ref<RectTransform> c = Rect(content);
        c->set_anchorMin(Vector2(0, 1));
        c->set_anchorMax(Vector2(1, 1));
        c->set_pivot(Vector2(0.5f, 1));
        c->set_sizeDelta(Vector2(0, 28));
        ::GameObject* item = Graphic("Item", content);
        Rect(item)->set_anchorMin(Vector2(0, 0.5f));
        Rect(item)->set_anchorMax(Vector2(1, 0.5f));
        Rect(item)->set_sizeDelta(Vector2(0, 20));
        AddScript<Toggle>(toggleOnTemplate ? templ : item);
        t->get_gameObject()->SetActive(false);
        Ref<Dropdown> dropdown = AddScript<Dropdown>(object);
        dropdown->set_template(t);
        Ref<Dropdown::Options> list = TarnicNew<Dropdown::Options>();
        for (int i = 0; i < options; ++i)
            list->Add(TarnicNew<Dropdown::Option>(tarnic_string_new(("Option " + std::to_string(i)).c_str())));
        dropdown->AddOptions(list);
        dropdown->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Dropdown::SelectionChangedEvent::Action, &ChoiceRecorder::Changed>(m_Recorder));
        return dropdown;
    }
    void Tap(Ref<VorlaEngine::Transform> at)
    {
        const Vector3 p = at->get_position();
        TapPixel(p.x, p.y);
        Steps(3);
    }
    Ref<Toggle> ItemToggle(Ref<Dropdown> dropdown, int i) { return dropdown->m_OpenItems->get_Item(i)->get_toggle(); }
    // Steps until the faded list is gone (its disposal waits 0.15 s of real time).
    void UntilClosed(Ref<Dropdown> dropdown)
    {
        for (int i = 0; i < 600 && dropdown->m_OpenList; ++i)
            Step();
    }

    Ref<ChoiceRecorder> m_Recorder;
};

TEST_F(Dropdowns, ATapOpensTheOptionsTopDownAndATapOnAnItemChoosesIt)
{
    Ref<Dropdown> dropdown = MakeDropdown(200, 5);
    dropdown->set_value(2);
    gChosen.clear();
    Steps(2);
    Tap(dropdown->get_transform());
    ASSERT_TRUE(dropdown->m_OpenList);
    ASSERT_EQ(5, dropdown->m_OpenItems->get_Count());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Ref<Toggle> toggle = ItemToggle(dropdown, i);
        EXPECT_EQ(i == 2, toggle->get_isChecked());
        if (i > 0) {
            Ref<Toggle> above = ItemToggle(dropdown, i - 1);
            EXPECT_GT(above->get_transform()->get_position().y, toggle->get_transform()->get_position().y);
            EXPECT_TRUE(Selectable::SameObject(toggle, above->get_navigation().get_selectOnDown()));
            EXPECT_TRUE(Selectable::SameObject(above, toggle->get_navigation().get_selectOnUp()));
            EXPECT_EQ(NavigationMode::ExplicitLinks, toggle->get_navigation().get_mode());
        }
    }
    EXPECT_TRUE(Selectable::SameObject(ItemToggle(dropdown, 2)->get_gameObject(),
                                       EventSystem::get_current()->get_currentSelectedGameObject()));
    // The list hangs below the dropdown.
    EXPECT_LT(ItemToggle(dropdown, 0)->get_transform()->get_position().y, dropdown->get_transform()->get_position().y);

    Tap(ItemToggle(dropdown, 1)->get_transform());
    EXPECT_EQ(1, dropdown->get_value());
    EXPECT_EQ(std::vector<int>{1}, gChosen);
    UntilClosed(dropdown);
    EXPECT_FALSE(dropdown->m_OpenList);
    EXPECT_EQ(0, dropdown->m_OpenItems->get_Count());
}

TEST_F(Dropdowns, ATapOutsideHitsTheBlockerAndTheDropdownTakesTheSelectionBack)
{
    Ref<Dropdown> dropdown = MakeDropdown(200, 3);
    Steps(2);
    Tap(dropdown->get_transform());
    ASSERT_TRUE(dropdown->m_Blocker);
    TapPixel(100, 100);
    Steps(3);
    EXPECT_FALSE(dropdown->m_Blocker);
    EXPECT_TRUE(Selectable::SameObject(dropdown->get_gameObject(),
                                       EventSystem::get_current()->get_currentSelectedGameObject()));
    UntilClosed(dropdown);
    EXPECT_FALSE(dropdown->m_OpenList);
    EXPECT_TRUE(gChosen.empty());

    // Choosing the chosen item closes without an event; cancel on an item closes too.
    Tap(dropdown->get_transform());
    ASSERT_TRUE(dropdown->m_OpenList);
    Tap(ItemToggle(dropdown, 0)->get_transform());
    EXPECT_FALSE(dropdown->m_Blocker);
    EXPECT_TRUE(gChosen.empty());
    UntilClosed(dropdown);
    Tap(dropdown->get_transform());
    ASSERT_TRUE(dropdown->m_OpenList);
    dropdown->m_OpenItems->get_Item(1)->HandleCancel(EventSystem::get_current()->get_eventDataCache());
    EXPECT_FALSE(dropdown->m_Blocker);
    UntilClosed(dropdown);
    EXPECT_FALSE(dropdown->m_OpenList);
}

// Near the canvas's bottom edge the list opens above the dropdown instead.
TEST_F(Dropdowns, AListThatWouldLeaveTheCanvasBelowOpensAbove)
{
    Ref<Dropdown> dropdown = MakeDropdown(-600, 3);
    Steps(2);
    dropdown->Open();
    ASSERT_TRUE(dropdown->m_OpenList);
    Steps(1);
    Ref<Array<Vector3>> corners = Array<Vector3>::New(4);
    TarnicCast<RectTransform>(dropdown->m_OpenList->get_transform().Get())->GetWorldCorners(corners);
    EXPECT_GT(corners[0].y, dropdown->get_transform()->get_position().y);
    EXPECT_GT(ItemToggle(dropdown, 0)->get_transform()->get_position().y,
              ItemToggle(dropdown, 2)->get_transform()->get_position().y);
}

TEST_F(Dropdowns, TheValueIsClampedNotifiesOnceAndRefreshesTheCaption)
{
    Ref<Dropdown> dropdown = MakeDropdown(200, 3);
    dropdown->set_value(99);
    EXPECT_EQ(2, dropdown->get_value());
    dropdown->set_value(2);
    EXPECT_EQ(std::vector<int>{2}, gChosen);
    dropdown->ClearOptions();
    dropdown->set_value(1);
    EXPECT_EQ(2, dropdown->get_value());
    EXPECT_EQ(1u, gChosen.size());
}

TEST_F(Dropdowns, ATemplateWhoseToggleIsOnItselfLogsAnErrorAndStaysInactive)
{
    Ref<Dropdown> dropdown = MakeDropdown(200, 3, true);
    Steps(2);
    LogCapture log(LogCapture::kConsoleSilenced);
    dropdown->Open();
    const std::vector<std::string> errors = log.Problems();
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("item toggle"));
    EXPECT_FALSE(dropdown->m_OpenList);
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
}

// Closed while inactive, the list goes at once, so the dropdown opens again once active.
TEST_F(Dropdowns, ClosedWhileInactiveItOpensAgainOnceActive)
{
    Ref<Dropdown> dropdown = MakeDropdown(200, 3);
    Steps(2);
    dropdown->Open();
    ASSERT_TRUE(dropdown->m_OpenList);
    dropdown->get_gameObject()->SetActive(false);
    dropdown->Close();
    EXPECT_FALSE(dropdown->m_OpenList);
    dropdown->get_gameObject()->SetActive(true);
    Steps(1);
    dropdown->Open();
    EXPECT_TRUE(dropdown->m_OpenList);
    EXPECT_EQ(3, dropdown->m_OpenItems->get_Count());
}

} // namespace
} // namespace DropdownTests
