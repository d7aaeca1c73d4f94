// The accelerometer's samples of a frame, the motion queue, and game controllers polled
// into joystick axes and keys.
#include <cstdio>

#include "Classes/iPhone_Sensors.h"
#include "Classes/input/tests/InputFixture.h"
#include "Platform/coremotion/CoreMotion.h"
#include "Platform/gamecontroller/GameController.h"
#include "Runtime/player/input/KeyCodes.h"

namespace {

class SensorsAndPads : public ShellInputTest
{
protected:
    bool Held(const char* name) const { return m_Input->GetKey(KeyNameToCode(name)); }
};

TEST_F(SensorsAndPads, AFramesSamplesKeep120AndTheCurrentOneIsTheLast)
{
    // The process's first sample: no time before it.
    ShellQueueAccelerationEvent(0.0f, 0.0f, -1.0f, 10.0);
    for (int i = 1; i <= 120; ++i)
        ShellQueueAccelerationEvent(static_cast<float>(i), 0.0f, -1.0f, 10.0 + i * 0.5);
    std::vector<AccelerationSample> samples = GetAccelerationSamples();
    ASSERT_EQ(samples.size(), 120u);
    EXPECT_EQ(samples[0].deltaTime, 0.0f);
    EXPECT_EQ(samples[1].deltaTime, 0.5f);
    float current[3];
    GetCurrentAcceleration(current);
    EXPECT_EQ(current[0], 120.0f);
    // A sample of a new frame empties the array first.
    Frame();
    ShellQueueAccelerationEvent(7.0f, 0.0f, 0.0f, 80.0);
    samples = GetAccelerationSamples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].x, 7.0f);
}

TEST_F(SensorsAndPads, TheAccelerometerDeliversOnTheMotionQueue)
{
    ShellStartMotionSensors();
    Frame();
    CMFeedAccelerometerSample(0.25, 0.5, -1.0, 200.0);
    CMWaitForAccelerometerHandlers();
    float current[3];
    GetCurrentAcceleration(current);
    // Portrait content: no compensation.
    EXPECT_EQ(current[0], 0.25f);
    EXPECT_EQ(current[1], 0.5f);
    EXPECT_EQ(current[2], -1.0f);
    ShellStopMotionSensors();
    float x = 1.0f, y = 2.0f;
    CompensateForOrientation(3, x, y);
    EXPECT_EQ(x, -2.0f);
    EXPECT_EQ(y, 1.0f);
}

TEST_F(SensorsAndPads, ABasicGamepadHasDpadAxesAndNoTriggers)
{
    GCController* pad = GCController::Connect(false);
    pad->gamepad()->dpad.right.Set(1.0f);
    pad->gamepad()->dpad.up.Set(1.0f);
    pad->gamepad()->dpad.SetFromButtons();
    Frame();
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 0), 1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 1), -1.0f);
    EXPECT_TRUE(Held("joystick 1 button 4"));
    EXPECT_TRUE(Held("joystick 1 button 5"));
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 10), 0.0f);
    EXPECT_FALSE(Held("joystick 1 button 10"));
    // An extended one reports its triggers.
    GCController* extended = GCController::Connect(true);
    extended->extendedGamepad()->leftTrigger.Set(0.8f);
    extended->extendedGamepad()->leftThumbstick.yAxis = 0.5f;
    Frame();
    EXPECT_TRUE(Held("joystick 2 button 10"));
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 10), 1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 1), -0.5f);
}

TEST_F(SensorsAndPads, ButtonAOnTwoPadsAndThePause)
{
    ASSERT_TRUE(ShellInputPadButton(1, "a", true));
    ASSERT_TRUE(ShellInputPadButton(2, "a", true));
    Frame();
    EXPECT_TRUE(Held("joystick 1 button 14"));
    EXPECT_TRUE(Held("joystick 2 button 14"));
    EXPECT_TRUE(Held("joystick button 14"));
    ShellInputPadButton(1, "a", false);
    ShellInputPadButton(2, "a", false);
    Frame();
    EXPECT_FALSE(Held("joystick button 14"));
    // The pause handler installed by the poll: one frame of button 0.
    ShellInputPadButton(1, "pause", true);
    Frame();
    EXPECT_TRUE(Held("joystick 1 button 0"));
    EXPECT_TRUE(Held("joystick button 0"));
    Frame();
    EXPECT_FALSE(Held("joystick 1 button 0"));
    EXPECT_THROW(ReportAggregatedJoystickButton(1, BTN_COUNT, true), NSAssertionException);
}
} // namespace
