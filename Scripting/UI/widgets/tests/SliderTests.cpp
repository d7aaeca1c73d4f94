// Sliders on a loaded level: values through their properties, and a drag from the shell's
// scripted touches through the event system in the player loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/input/tests/InputFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/widgets/Scrollbar.h"
#include "Scripting/UI/widgets/Slider.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace SliderTests {

using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;
using namespace VorlaEngine::UI;

// The slider's raycast target.
class Track final : public Graphic
{
    TARNIC_CLASS_WITH_CTORS(Track, Graphic)
    Track() = default;
};

std::vector<float> gValues;

class ValueRecorder final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(ValueRecorder, System::Object)
    ValueRecorder() = default;
    void Changed(float value) { gValues.push_back(value); }
};

} // namespace SliderTests

using namespace SliderTests;

TARNIC_DEFINE_CLASS(Track, "SliderTests", "Track", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(ValueRecorder, "SliderTests", "ValueRecorder",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ValueRecorder, Changed); })

namespace SliderTests {
namespace {

// The shell's screen is 375 x 667 points (750 x 1334 pixels); the slider is 300 x 40 pixels at
// the screen's centre, so it spans points 112.5 to 262.5 across.
class Sliders : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        ReleaseScreenManager();
        m_Shell.Start();
        LoadLevel({}, true);
        gValues.clear();
        AddScript<GraphicRaycaster>(CanvasObject());
        ::GameObject* events = MakeRect("Events");
        AddScript<EventSystem>(events);
        AddScript<StandaloneInputModule>(events);
        m_Recorder = TarnicNew<ValueRecorder>();
    }
    void TearDown() override
    {
        m_Recorder = nullptr;
        m_Shell.Stop([this] { Step(); });
        UIFixture::TearDown();
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    ::GameObject* Stretched(const char* name, ::GameObject* parent)
    {
        ::GameObject* object = MakeRect(name, parent);
        Rect(object)->set_anchorMin(Vector2(0, 0));
        Rect(object)->set_anchorMax(Vector2(1, 1));
        Rect(object)->set_sizeDelta(Vector2(0, 0));
        return object;
    }
    // A slider tree: the track graphic, a fill area with its fill, a handle area with its handle.
    Ref<Slider> MakeSlider()
    {
        ::GameObject* object = MakeRect("Slider", CanvasObject());
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Rect(object)->set_sizeDelta(Vector2(300, 40));
        AddScript<Track>(object);
        m_Fill = Stretched("Fill", Stretched("Fill Area", object));
        m_Handle = Stretched("Handle", Stretched("Handle Area", object));
        Rect(m_Handle)->set_sizeDelta(Vector2(20, 0));
        Ref<Slider> slider = AddScript<Slider>(object);
        slider->set_fill(Rect(m_Fill));
        slider->set_handle(Rect(m_Handle));
        slider->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Slider::ValueChangedEvent::Action, &ValueRecorder::Changed>(m_Recorder));
        return slider;
    }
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

    ShellInputHarness m_Shell;
    long m_Frame = 0;
    Ref<ValueRecorder> m_Recorder;
    ::GameObject* m_Fill = nullptr;
    ::GameObject* m_Handle = nullptr;
};

TEST_F(Sliders, WholeNumbersRoundHalfToEvenAndTheRangeConstrainsTheValue)
{
    Ref<Slider> slider = MakeSlider();
    slider->set_maxValue(10);
    slider->set_wholeNumbers(true);
    const struct
    {
        float set;
        float stored;
    } cases[] = {{3.5f, 4}, {2.5f, 2}, {-1, 0}, {12, 10}, {7.4f, 7}};
    for (const auto& c : cases) {
        slider->set_value(c.set);
        EXPECT_EQ(c.stored, slider->get_value()) << c.set;
    }
    slider->set_value(4);
    EXPECT_FLOAT_EQ(0.4f, slider->get_valueFraction());
    EXPECT_FLOAT_EQ(0.4f, Rect(m_Fill)->get_anchorMax().x);
    EXPECT_FLOAT_EQ(0.4f, Rect(m_Handle)->get_anchorMin().x);
    EXPECT_EQ(1.0f, slider->get_keyStep());

    // Raising the minimum above the value moves the value up, with notification.
    gValues.clear();
    slider->set_minValue(6);
    EXPECT_EQ(std::vector<float>{6}, gValues);
    // Equal bounds: fraction 0, the fill empty.
    slider->set_maxValue(6);
    EXPECT_EQ(0.0f, slider->get_valueFraction());
    EXPECT_EQ(0.0f, Rect(m_Fill)->get_anchorMax().x);
    // The same value again notifies nothing; a silent set lays out without an event.
    gValues.clear();
    slider->set_value(6);
    slider->set_maxValue(10);
    slider->SetValue(9, false);
    EXPECT_EQ(std::vector<float>{}, gValues);
    EXPECT_FLOAT_EQ(0.75f, Rect(m_Fill)->get_anchorMax().x);
}

TEST_F(Sliders, AFilledFillImageTakesTheFractionAndKeepsItsAnchors)
{
    Ref<Slider> slider = MakeSlider();
    AddComponent(*m_Fill, ::UI::CanvasRenderer::kClassID);
    Ref<Image> image = AddScript<Image>(m_Fill);
    image->set_type(ImageType::Filled);
    slider->CacheParts();
    slider->set_value(0.3f);
    EXPECT_FLOAT_EQ(0.3f, image->get_fillAmount());
    EXPECT_EQ(0.0f, Rect(m_Fill)->get_anchorMin().x);
    EXPECT_EQ(1.0f, Rect(m_Fill)->get_anchorMax().x);
    EXPECT_EQ(1.0f, Rect(m_Fill)->get_anchorMax().y);
}

// A horizontal widget turned to grow from the top: its size swaps axes, then its parts mirror
// vertically (the handle area's child keeps the flipped anchors).
TEST_F(Sliders, ChangingToFromTopFlipsTheAxesThenMirrors)
{
    Ref<Slider> slider = MakeSlider();
    Rect(m_Handle)->set_anchorMin(Vector2(0.1f, 0.2f));
    Rect(m_Handle)->set_anchorMax(Vector2(0.3f, 0.4f));
    Ref<RectTransform> own = TarnicCast<RectTransform>(slider->get_transform().Get());
    slider->m_HandleArea = nullptr; // keep the handle's anchors for the check
    slider->ChangeDirection(Slider::GrowDirection::FromTop, true);
    EXPECT_EQ(Slider::GrowDirection::FromTop, slider->get_direction());
    EXPECT_FLOAT_EQ(40.0f, own->get_sizeDelta().x);
    EXPECT_FLOAT_EQ(300.0f, own->get_sizeDelta().y);
    // Axes flipped: (0.2, 0.1)-(0.4, 0.3); then mirrored on y: (0.2, 0.7)-(0.4, 0.9).
    EXPECT_NEAR(0.2f, Rect(m_Handle)->get_anchorMin().x, 1e-6f);
    EXPECT_NEAR(0.7f, Rect(m_Handle)->get_anchorMin().y, 1e-6f);
    EXPECT_NEAR(0.4f, Rect(m_Handle)->get_anchorMax().x, 1e-6f);
    EXPECT_NEAR(0.9f, Rect(m_Handle)->get_anchorMax().y, 1e-6f);
}

TEST_F(Sliders, ReversedAndVerticalDirectionsMirrorTheParts)
{
    Ref<Slider> slider = MakeSlider();
    slider->set_value(0.25f);
    const struct
    {
        Slider::GrowDirection direction;
        Vector2 fillMin, fillMax, handle;
    } cases[] = {
        {Slider::GrowDirection::FromLeft, Vector2(0, 0), Vector2(0.25f, 1), Vector2(0.25f, 0)},
        {Slider::GrowDirection::FromRight, Vector2(0.75f, 0), Vector2(1, 1), Vector2(0.75f, 0)},
        {Slider::GrowDirection::FromBottom, Vector2(0, 0), Vector2(1, 0.25f), Vector2(0, 0.25f)},
        {Slider::GrowDirection::FromTop, Vector2(0, 0.75f), Vector2(1, 1), Vector2(0, 0.75f)},
    };
    for (const auto& c : cases) {
        slider->set_direction(c.direction);
        const std::string where = std::to_string(static_cast<int>(c.direction));
        EXPECT_FLOAT_EQ(c.fillMin.x, Rect(m_Fill)->get_anchorMin().x) << where;
        EXPECT_FLOAT_EQ(c.fillMin.y, Rect(m_Fill)->get_anchorMin().y) << where;
        EXPECT_FLOAT_EQ(c.fillMax.x, Rect(m_Fill)->get_anchorMax().x) << where;
        EXPECT_FLOAT_EQ(c.fillMax.y, Rect(m_Fill)->get_anchorMax().y) << where;
        EXPECT_FLOAT_EQ(c.handle.x, Rect(m_Handle)->get_anchorMin().x) << where;
        EXPECT_FLOAT_EQ(c.handle.y, Rect(m_Handle)->get_anchorMin().y) << where;
    }
}

TEST_F(Sliders, BothAutoMovesAlongTheAxisChangeTheValueAndOthersNavigate)
{
    Ref<Slider> slider = MakeSlider();
    slider->set_value(0.5f);
    Ref<MoveEventData> move = TarnicNew<MoveEventData>(EventSystem::get_current());
    const struct
    {
        NavDirection direction;
        float value;
    } cases[] = {
        {NavDirection::Left, 0.4f},
        {NavDirection::Right, 0.5f},
        {NavDirection::Up, 0.5f}, // navigates (nothing above): the value stays
        {NavDirection::Down, 0.5f},
    };
    for (const auto& c : cases) {
        move->set_moveDir(c.direction);
        slider->HandleMove(move);
        EXPECT_FLOAT_EQ(c.value, slider->get_value()) << static_cast<int>(c.direction);
    }
    EXPECT_FALSE(slider->NeighbourLeft());
    EXPECT_FALSE(slider->NeighbourRight());
}

TEST_F(Sliders, ADragFromTheLeftEndToSeventyPercentSetsSeven)
{
    Ref<Slider> slider = MakeSlider();
    slider->set_maxValue(10);
    slider->set_wholeNumbers(true);
    Steps(2);
    ShellLoadInputText(std::to_string(m_Frame + 1) + " touch 1 began 112.5 333.5\n" + std::to_string(m_Frame + 2) +
                       " touch 1 moved 165 333.5\n" + std::to_string(m_Frame + 3) + " touch 1 moved 217.5 333.5\n" +
                       std::to_string(m_Frame + 4) + " touch 1 ended 217.5 333.5\n");
    Steps(6);
    EXPECT_EQ(7.0f, slider->get_value());
    ASSERT_FALSE(gValues.empty());
    EXPECT_EQ(7.0f, gValues.back());
    EXPECT_FLOAT_EQ(0.7f, Rect(m_Handle)->get_anchorMin().x);
}

class Scrollbars : public Sliders
{
protected:
    // A bar of `size` pixels at the screen's centre with a stretched sliding area and handle.
    Ref<Scrollbar> MakeBar(Vector2 size, Scrollbar::GrowDirection direction)
    {
        ::GameObject* object = MakeRect("Scrollbar", CanvasObject());
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Rect(object)->set_sizeDelta(size);
        AddScript<Track>(object);
        m_Handle = Stretched("Handle", Stretched("Sliding Area", object));
        Ref<Scrollbar> bar = AddScript<Scrollbar>(object);
        bar->set_direction(direction);
        bar->set_handle(Rect(m_Handle));
        bar->get_onValueChanged()->AddListener(
            TarnicNewDelegate<Scrollbar::ScrollChangedEvent::Action, &ValueRecorder::Changed>(m_Recorder));
        return bar;
    }
};

TEST_F(Scrollbars, StepsQuantiseTheValueAndTheHandleSpansItsSize)
{
    Ref<Scrollbar> bar = MakeBar(Vector2(300, 40), Scrollbar::GrowDirection::FromLeft);
    EXPECT_FLOAT_EQ(0.1f, bar->get_keyStep());
    bar->set_steps(1);
    EXPECT_FLOAT_EQ(0.1f, bar->get_keyStep());
    bar->set_steps(5);
    EXPECT_FLOAT_EQ(0.25f, bar->get_keyStep());
    bar->set_value(0.3f);
    EXPECT_FLOAT_EQ(0.25f, bar->get_value());
    // A raw value rounding to the old raw one: stored, but no layout and no event.
    bar->set_steps(0);
    bar->set_value(0.5f);
    bar->set_steps(5);
    gValues.clear();
    const Vector2 before = Rect(m_Handle)->get_anchorMin();
    bar->m_Value = 0.5f;
    bar->SetValue(0.55f, true);
    EXPECT_EQ(0.55f, bar->m_Value);
    EXPECT_TRUE(gValues.empty());
    EXPECT_EQ(before.x, Rect(m_Handle)->get_anchorMin().x);
    bar->set_steps(0);

    const struct
    {
        Scrollbar::GrowDirection direction;
        float value, from, to;
    } cases[] = {
        {Scrollbar::GrowDirection::FromLeft, 0.5f, 0.4f, 0.6f},
        {Scrollbar::GrowDirection::FromRight, 0.5f, 0.4f, 0.6f},
        {Scrollbar::GrowDirection::FromRight, 0.25f, 0.6f, 0.8f},
        {Scrollbar::GrowDirection::FromLeft, 0.25f, 0.2f, 0.4f},
    };
    for (const auto& c : cases) {
        bar->set_direction(c.direction);
        bar->set_value(c.value);
        EXPECT_NEAR(c.from, Rect(m_Handle)->get_anchorMin().x, 1e-6f) << c.value;
        EXPECT_NEAR(c.to, Rect(m_Handle)->get_anchorMax().x, 1e-6f) << c.value;
    }
}

// The bar is 300 pixels tall; a press 140 pixels below its centre lies under the handle's
// lowest position (covering 0..60 pixels from the bottom).
TEST_F(Scrollbars, HoldingOnTheTrackPagesTowardsThePointerUntilTheHandleCoversIt)
{
    // Both start with the handle at the top: from the bottom that is value 1, from the top 0.
    const struct
    {
        Scrollbar::GrowDirection direction;
        float start;
        std::vector<float> pages;
    } cases[] = {
        {Scrollbar::GrowDirection::FromBottom, 1, {0.8f, 0.6f, 0.4f, 0.2f, 0.0f}},
        {Scrollbar::GrowDirection::FromTop, 0, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        Ref<Scrollbar> bar = MakeBar(Vector2(40, 300), c.direction);
        bar->set_value(c.start);
        Steps(2);
        gValues.clear();
        ShellLoadInputText(std::to_string(m_Frame + 1) + " touch 1 began 187.5 403.5\n" + std::to_string(m_Frame + 9) +
                           " touch 1 ended 187.5 403.5\n");
        Steps(10);
        ASSERT_EQ(c.pages.size(), gValues.size());
        for (size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_NEAR(c.pages[i], gValues[i], 1e-5f) << i;
        EXPECT_NEAR(0.0f, Rect(m_Handle)->get_anchorMin().y, 1e-5f);
        bar->get_gameObject()->SetActive(false);
    }
}

} // namespace
} // namespace SliderTests
