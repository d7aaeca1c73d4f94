// Scroll views on a loaded level: drags from the shell's scripted touches through the event
// system in the player loop, the spring, inertia, the wheel, and the bars kept in step.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/widgets/ScrollRect.h"
#include "Scripting/UI/widgets/Scrollbar.h"
#include "Scripting/UI/widgets/tests/PlayerLoopFixture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace ScrollRectTests {

using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;
using namespace VorlaEngine::UI;

} // namespace ScrollRectTests

TARNIC_DEFINE_CLASS(WidgetTests::Backdrop, "WidgetTests", "Backdrop", [](TarnicClassBuilder&) {})

namespace ScrollRectTests {
namespace {

using WidgetTests::Backdrop;

// The shell's screen is 375 x 667 points (750 x 1334 pixels); the view is 300 x 300 pixels at
// the screen's centre (points 262.5 to 404.5 down), its content 300 x 600 hung from the top.
class ScrollViews : public PlayerLoopFixture
{
protected:
    Ref<ScrollRect> MakeView(float contentHeight)
    {
        ::GameObject* view = MakeRect("View", CanvasObject());
        AddComponent(*view, ::UI::CanvasRenderer::kClassID);
        Rect(view)->set_sizeDelta(Vector2(300, 300));
        AddScript<Backdrop>(view);
        ::GameObject* content = MakeRect("Content", view);
        m_Content = Rect(content);
        m_Content->set_anchorMin(Vector2(0.5f, 1));
        m_Content->set_anchorMax(Vector2(0.5f, 1));
        m_Content->set_pivot(Vector2(0.5f, 1));
        m_Content->set_sizeDelta(Vector2(300, contentHeight));
        m_Content->set_anchoredPosition(Vector2(0, 0));
        Ref<ScrollRect> scroll = AddScript<ScrollRect>(view);
        scroll->set_content(m_Content);
        return scroll;
    }
    Ref<Scrollbar> MakeBar()
    {
        ::GameObject* object = MakeRect("Bar", CanvasObject());
        Rect(object)->set_anchoredPosition(Vector2(200, 0));
        Rect(object)->set_sizeDelta(Vector2(20, 300));
        ::GameObject* area = MakeRect("Sliding Area", object);
        ::GameObject* handle = MakeRect("Handle", area);
        for (::GameObject* o : {area, handle}) {
            Rect(o)->set_anchorMin(Vector2(0, 0));
            Rect(o)->set_anchorMax(Vector2(1, 1));
            Rect(o)->set_sizeDelta(Vector2(0, 0));
        }
        Ref<Scrollbar> bar = AddScript<Scrollbar>(object);
        bar->set_direction(Scrollbar::GrowDirection::FromBottom);
        bar->set_handle(Rect(handle));
        return bar;
    }
    float ContentY() { return m_Content->get_anchoredPosition().y; }

    Ref<RectTransform> m_Content;
};

// Pulled 100 pixels down past the top edge of a 300 view, the content shows
// (1 - 1 / (100 * 0.55 / 300 + 1)) * 300 = 46.5 past it; released, it springs back as a
// critically damped spring of smooth time 0.1 (after 0.1 s, 3 / e^2 of the way is left).
TEST_F(ScrollViews, AnElasticOverDragResistsThenSpringsBackAndStops)
{
    Ref<ScrollRect> scroll = MakeView(600);
    Steps(2);
    // The first move passes the drag threshold; the drag counts from there, 50 points = 100 pixels.
    Drag(187.5f, {333.5f, 343.5f, 368.5f, 393.5f}, 30);
    Steps(4);
    const float pulled = (1.0f - 1.0f / (100.0f * 0.55f / 300.0f + 1.0f)) * 300.0f;
    EXPECT_NEAR(-pulled, ContentY(), 1e-3f);
    Steps(30);
    EXPECT_NEAR(-pulled, ContentY(), 1e-3f);
    Step(); // the release
    const float released = ContentY();
    Steps(5);
    EXPECT_NEAR(3.0f * std::exp(-2.0f), ContentY() / released, 0.03f);
    float last = ContentY();
    for (int i = 0; i < 54; ++i) {
        Step();
        EXPECT_GE(ContentY(), last - 1e-4f) << i; // no overshoot on the way back
        EXPECT_LE(ContentY(), 0.0f) << i;
        last = ContentY();
    }
    EXPECT_EQ(0.0f, scroll->get_velocity().y);
    EXPECT_NEAR(0.0f, ContentY(), 0.1f);
    Steps(5);
    EXPECT_EQ(last, ContentY()); // at rest: the spring no longer moves it
}

// A fling in free mode keeps 13.5 % of its speed after a second; below 1 unit/s it stops.
TEST_F(ScrollViews, FreeMovementDeceleratesAtItsRateAndStopsBelowOneUnitPerSecond)
{
    Ref<ScrollRect> scroll = MakeView(600);
    scroll->set_movementMode(ScrollRect::MovementMode::Free);
    Steps(2);
    Drag(187.5f, {333.5f, 323.5f, 313.5f, 303.5f, 293.5f}, 0);
    Steps(5);
    const float release = scroll->get_velocity().y;
    ASSERT_GT(std::fabs(release), 100.0f);
    Steps(60);
    EXPECT_NEAR(0.135f, scroll->get_velocity().y / release, 1e-4f);

    const float before = ContentY();
    scroll->set_velocity(Vector2(0, 1.01f));
    Step();
    EXPECT_EQ(0.0f, scroll->get_velocity().y);
    EXPECT_EQ(before, ContentY());
}

TEST_F(ScrollViews, TheWheelOnAVerticalViewTakesTheLargerComponentAndMovesAtOnce)
{
    Ref<ScrollRect> scroll = MakeView(600);
    scroll->set_scrollHorizontally(false);
    Steps(2);
    Ref<PointerEventData> wheel = TarnicNew<PointerEventData>(EventSystem::get_current());
    wheel->set_scrollDelta(Vector2(3, 1));
    scroll->HandleScroll(wheel);
    EXPECT_FLOAT_EQ(3.0f, ContentY());
    EXPECT_EQ(0.0f, m_Content->get_anchoredPosition().x);
    EXPECT_EQ(0.0f, scroll->get_velocity().y);
    // Clamped: the wheel cannot move the top below the view's top.
    scroll->set_movementMode(ScrollRect::MovementMode::Clamped);
    wheel->set_scrollDelta(Vector2(0, 10));
    scroll->HandleScroll(wheel);
    EXPECT_FLOAT_EQ(0.0f, ContentY());
}

// An auto-hiding bar shows exactly while the content is taller than the view (by more than
// 0.01); the bar and the view follow each other both ways.
TEST_F(ScrollViews, TheBarHidesWhenTheContentFitsAndFollowsTheView)
{
    const struct
    {
        float height;
        bool shown;
        float normalized, size;
    } cases[] = {{300, false, 0, 1}, {300.005f, false, 1, 1}, {600, true, 1, 0.5f}, {1200, true, 1, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Ref<ScrollRect> scroll = MakeView(c.height);
        Ref<Scrollbar> bar = MakeBar();
        scroll->set_verticalBar(bar);
        scroll->set_verticalBarMode(ScrollRect::BarVisibility::HideWhenFits);
        Steps(2);
        EXPECT_EQ(c.shown, bar->get_gameObject()->get_activeSelf());
        EXPECT_NEAR(c.normalized, scroll->get_verticalNormalizedScroll(), 1e-5f);
        EXPECT_NEAR(c.size, bar->get_size(), 1e-4f);
        // The normalized position it already has: nothing moves, a horizontal fling goes on.
        scroll->set_velocity(Vector2(50, 0));
        const Vector3 local = m_Content->get_localPosition();
        scroll->set_verticalNormalizedScroll(scroll->get_verticalNormalizedScroll());
        EXPECT_EQ(local.y, m_Content->get_localPosition().y);
        EXPECT_EQ(50.0f, scroll->get_velocity().x);
        scroll->StopScrolling();
        if (c.shown) {
            bar->set_value(0); // to the bottom (the anchored position follows in the frame)
            Steps(1);
            EXPECT_NEAR(c.height - 300, ContentY(), 1e-3f);
            scroll->set_verticalNormalizedScroll(0.5f);
            Steps(1);
            EXPECT_NEAR(0.5f, bar->get_value(), 1e-5f);
        }
        scroll->get_gameObject()->SetActive(false);
        bar->get_gameObject()->SetActive(false);
    }
}

// A frame without elapsed time while the finger is down gives no velocity, so the next frame
// writes no inf or NaN into the position.
TEST_F(ScrollViews, AFrameOfNoTimeDuringADragLeavesThePositionFinite)
{
    Ref<ScrollRect> scroll = MakeView(600);
    Steps(2);
    Drag(187.5f, {333.5f, 323.5f, 313.5f, 303.5f}, 3);
    Steps(3);
    ++m_Frame;
    ShellDeliverScriptedInput(m_Frame);
    ShellUpdateTouches();
    Frame(0.0);
    Steps(6);
    EXPECT_TRUE(std::isfinite(scroll->get_velocity().y));
    EXPECT_TRUE(std::isfinite(ContentY()));
}

} // namespace
} // namespace ScrollRectTests
