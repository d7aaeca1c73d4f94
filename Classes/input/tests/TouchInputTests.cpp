// The touch table through the main view's handlers and the frame update, and the mouse
// the frame update emulates from it.
#include <cfloat>
#include <cmath>
#include <string>

#include "Classes/input/tests/InputFixture.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Runtime/testing/LogCapture.h"

namespace {

class TouchTable : public ShellInputTest
{
protected:
    void TearDown() override
    {
        for (UITouch* touch : m_Touches)
            touch->Release();
        ShellInputTest::TearDown();
    }
    UITouch* Finger(double x, double y)
    {
        UITouch* touch = UITouch::Create();
        touch->view = m_Controller->_vorlaView;
        touch->location = touch->previousLocation = {x, y};
        m_Touches.push_back(touch);
        return touch;
    }
    // One event for the touch in its new phase and place; `all` are the fingers down.
    void Event(UITouch* touch, int phase, double x, double y, const std::vector<UITouch*>& all)
    {
        touch->previousLocation = touch->location;
        touch->location = {x, y};
        touch->phase = phase;
        touch->timestamp += 0.01;
        ShellProcessTouches({touch}, all);
    }
    std::vector<UITouch*> m_Touches;
};

TEST_F(TouchTable, PublishedEntriesAreCompactedInSlotOrder)
{
    UITouch* a = Finger(10, 10);
    UITouch* b = Finger(20, 20);
    UITouch* c = Finger(30, 30);
    Event(a, 0, 10, 10, {a});
    Event(b, 0, 20, 20, {a, b});
    Event(c, 0, 30, 30, {a, b, c});
    Frame();
    Event(b, 3, 20, 20, {a, b, c});
    Frame();
    EXPECT_EQ(GetTouchCount(), 3u);
    EXPECT_EQ(Published(1).phase, 3);
    Frame();
    ASSERT_EQ(GetTouchCount(), 2u);
    EXPECT_EQ(Published(0).touchId, 0);
    EXPECT_EQ(Published(1).touchId, 2);
    EXPECT_EQ(Published(1).phase, 2);
    Touch untouched{};
    untouched.touchId = 77;
    EXPECT_FALSE(GetTouch(2, untouched));
    EXPECT_EQ(untouched.touchId, 77);
}

TEST_F(TouchTable, BeganAndEndedInOneFrame)
{
    UITouch* a = Finger(100, 100);
    Event(a, 0, 100, 100, {a});
    Event(a, 3, 110, 100, {a});
    Frame();
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(Published(0).phase, 0);
    EXPECT_NEAR(Published(0).positionDelta[0], 20.0f, 1e-3f); // 10 points, 2 pixels each
    Frame();
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(Published(0).phase, 3);
    EXPECT_EQ(Published(0).positionDelta[0], 0.0f);
    Frame();
    EXPECT_EQ(GetTouchCount(), 0u);
    // The freed slot goes to the next finger.
    UITouch* b = Finger(5, 5);
    Event(b, 0, 5, 5, {b});
    Frame();
    EXPECT_EQ(Published(0).touchId, 0);
}

TEST_F(TouchTable, MovedThenEndedWhileStationaryPublishesEnded)
{
    UITouch* a = Finger(50, 50);
    Event(a, 0, 50, 50, {a});
    Frame();
    Frame();
    EXPECT_EQ(Published(0).phase, 2);
    Event(a, 1, 60, 50, {a});
    Event(a, 3, 60, 50, {a});
    Frame();
    EXPECT_EQ(Published(0).phase, 3);
}

TEST_F(TouchTable, ScreenCornersAndViewModes)
{
    UITouch* a = Finger(0, 0);
    UITouch* b = Finger(375, 667);
    Event(a, 0, 0, 0, {a});
    Event(b, 0, 375, 667, {a, b});
    // A touch of a view whose touches are ignored makes no slot.
    NSObject ignored;
    SetViewTouchMode(&ignored, 0);
    UITouch* c = Finger(10, 10);
    c->view = &ignored;
    Event(c, 0, 10, 10, {a, b, c});
    Frame();
    ClearViewTouchMode(&ignored);
    ASSERT_EQ(GetTouchCount(), 2u);
    EXPECT_EQ(Published(0).position[0], 0.0f);
    EXPECT_EQ(Published(0).position[1], 1334.0f);
    EXPECT_FLOAT_EQ(Published(1).position[0], 750.0f);
    EXPECT_EQ(Published(1).position[1], 0.0f);
    EXPECT_EQ(Published(1).rawPosition[0], 375.0f);
    // Without force touch the pressures stay 1.
    EXPECT_EQ(Published(0).pressure, 1.0f);
    EXPECT_EQ(Published(0).maximumPressure, 1.0f);
}

TEST_F(TouchTable, PositionsBeyondAnyScreenAreBoundedBeforeTheyBecomeFloats)
{
    UITouch* far = Finger(1e308, -1e308);
    Event(far, 0, 1e308, -1e308, {far});
    Frame();
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(Published(0).rawPosition[0], 1.0e6f);
    EXPECT_EQ(Published(0).rawPosition[1], -1.0e6f);
    EXPECT_TRUE(std::isfinite(Published(0).position[0]));
    EXPECT_TRUE(std::isfinite(Published(0).position[1]));
}

TEST_F(TouchTable, OutOfFreeTouchesAndStaleTouches)
{
    LogCapture log;
    std::vector<UITouch*> all;
    for (int i = 0; i < 129; ++i) {
        UITouch* touch = Finger(i, i);
        all.push_back(touch);
        touch->phase = 0;
        ShellProcessTouches({touch}, all);
    }
    EXPECT_TRUE(log.Contains("Out of free touches!"));
    Frame();
    EXPECT_EQ(GetTouchCount(), 128u);
    log.messages.clear();
    // A finger the kit stopped reporting is cancelled at the next callback.
    Event(all[0], 1, 1, 1, {all[0]});
    EXPECT_TRUE(log.Contains("Stale touch detected!"));
    Frame();
    EXPECT_EQ(Published(1).phase, 4);
    ResetTouches();
    for (int i = 0; i < kMaxTouches; ++i)
        ASSERT_EQ(GetLiveTouchSlot(i)->phase, 4) << i;
    EXPECT_EQ(GetTouchCount(), 0u);
}

// ---- the emulated mouse --------------------------------------------------------------

class EmulatedMouse : public ShellInputTest
{
protected:
    // "<type>/<button>" of the frame's events.
    std::string Events() const
    {
        std::string text;
        for (const InputEvent& event : m_Events)
            text += (text.empty() ? "" : " ") + std::to_string(event.type) + "/" + std::to_string(event.button);
        return text;
    }
};

TEST_F(EmulatedMouse, OneFingerPressesDragsAndReleasesButtonZero)
{
    ShellInputTouch(1, 0, 100, 200);
    Frame();
    EXPECT_EQ(Events(), "2/0 0/0");
    EXPECT_TRUE(m_Input->GetKey(kKeyMouse0));
    EXPECT_FLOAT_EQ(m_Events[0].position[0], 200.0f);
    EXPECT_FLOAT_EQ(m_Events[0].position[1], 400.0f); // origin at the top left
    ShellInputTouch(1, 1, 110, 200);
    Frame();
    EXPECT_EQ(Events(), "3/0");
    Frame();
    EXPECT_EQ(Events(), ""); // a finger that does not move makes no move
    ShellInputTouch(1, 3, 110, 200);
    Frame();
    EXPECT_EQ(Events(), "1/0 1/0");
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0));
    EXPECT_TRUE(m_Input->GetKeyUp(kKeyMouse0));
    EXPECT_EQ(m_Events[1].position[0], FLT_MAX);
    EXPECT_EQ(m_Events[1].position[1], 3.40282347e38f);
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition()[0], 220.0f);
}

TEST_F(EmulatedMouse, ASecondFingerMovesToTheMeanAndPressesButtonOne)
{
    ShellInputTouch(1, 0, 100, 200);
    Frame();
    ShellInputTouch(2, 0, 200, 200);
    Frame();
    EXPECT_EQ(Events(), "3/0 0/1");
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition()[0], 300.0f);
    EXPECT_TRUE(m_Input->GetKey(kKeyMouse0 + 1));
    ShellInputTouch(2, 1, 220, 200);
    Frame();
    EXPECT_EQ(Events(), "3/1");
}

TEST_F(EmulatedMouse, ADoubleTapHasClickCountTwo)
{
    ShellInputTouch(1, 0, 100, 200, 2);
    Frame();
    ASSERT_EQ(m_Events.size(), 2u);
    EXPECT_EQ(m_Events[1].type, 0);
    EXPECT_EQ(m_Events[1].clickCount, 2);
}

TEST_F(EmulatedMouse, WithoutSimulationNoKeyChanges)
{
    m_Input->m_SimulateMouseWithTouches = false;
    ShellInputTouch(1, 0, 150, 250);
    Frame();
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0));
    EXPECT_EQ(Events(), "2/0 0/0");
    m_Input->m_SimulateMouseWithTouches = true;
}
} // namespace
