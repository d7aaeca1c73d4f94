#include <gtest/gtest.h>

#include <string>

#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Runtime/player/startup/tests/StartupState.h"
#include "Runtime/settings/ScreenManager.h"

namespace {

// The input manager read from the written "globalgamemanagers": its axes come with their
// key codes, and the frames of the run left no input behind.
TEST(PlayerStartupInput, TheStoredAxesAnswerWithTheirKeys)
{
    ASSERT_TRUE(gStartup.firstLevelLoaded);
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    InputManager& input = GetInputManager();
    ASSERT_EQ(input.GetAxes().size(), 10u);
    const InputAxis& horizontal = input.GetAxes()[0];
    EXPECT_STREQ(horizontal.m_Name.c_str(), "Horizontal");
    EXPECT_EQ(horizontal.keys[0], kKeyLeftArrow);
    EXPECT_EQ(horizontal.keys[3], 'd');
    EXPECT_EQ(input.GetAxes()[5].keys[1], kKeyJoystickButton0);
    EXPECT_EQ(input.GetAxes()[7].type, kInputAxisMouse);
    EXPECT_EQ(input.GetAxes()[7].axis, 1);
    // The UI's navigation buttons: a key and a joystick button each.
    EXPECT_STREQ(input.GetAxes()[8].m_Name.c_str(), "Submit");
    EXPECT_EQ(input.GetAxes()[8].keys[1], kKeyReturn);
    EXPECT_EQ(input.GetAxes()[8].keys[3], kKeyJoystickButton0);
    EXPECT_STREQ(input.GetAxes()[9].m_Name.c_str(), "Cancel");
    EXPECT_EQ(input.GetAxes()[9].keys[1], kKeyEscape);
    EXPECT_EQ(input.GetAxes()[9].keys[3], kKeyJoystickButton0 + 1);

    input.SetKeyState('a', true);
    input.SetJoystickPosition(1, 0, 0.25f);
    EXPECT_EQ(input.GetAxis("Horizontal"), -1.0f);
    input.SetKeyState('a', false);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.25f);
    input.SetJoystickPosition(1, 0, 0.0f);
    input.SetKeyState(kKeyMouse0, true);
    EXPECT_TRUE(input.GetButton("Fire1"));
    input.SetKeyState(kKeyMouse0, false);
    input.ResetInputForNextFrame();
    EXPECT_FALSE(input.GetButton("Fire1"));
}

} // namespace
