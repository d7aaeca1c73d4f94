// Input as a script in a loaded "level0" reads it from its Update in the player loop: keys,
// axes and mouse from the input manager, touches from the shell's scripted input through its
// touch table, the on-screen keyboard through the shell's keyboard, and the platform's
// mobile test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Classes/InputSources.h"
#include "Classes/TouchInput.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/input/tests/InputFixture.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace VorlaEngine::input_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using EngineApiObjects::Utf8;

namespace {

// A level whose script reads the input the shell delivers before each player-loop frame,
// as the shell's frame step does.
class ScriptInput : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        ProbeLevelTest::SetUp();
        m_Shell.Start();
        LoadProbes();
    }
    void TearDown() override
    {
        KeyboardDelegateDestroy();
        m_Shell.Stop([this] { ShellFrame([](Probe&) {}); });
        ProbeLevelTest::TearDown();
    }
    // One shell frame: the scripted input of the frame, the touch update, then the player
    // loop with the step in the script's Update.
    void ShellFrame(std::function<void(Probe&)> step)
    {
        ++m_Frame;
        ShellDeliverScriptedInput(m_Frame);
        ShellUpdateTouches();
        InUpdate(std::move(step));
    }

    ShellInputHarness m_Shell;
    long m_Frame = 0;
};

TEST_F(ScriptInput, MouseButtonsReadTheirKeysAndRejectOtherIndices)
{
    InputManager& input = *m_Shell.m_Input;
    ShellFrame([&](Probe&) {
        for (int32_t button : {-1, 7})
            for (auto call : {&Input::GetMouseButton, &Input::GetMouseButtonDown, &Input::GetMouseButtonUp})
                EXPECT_EQ("System.ArgumentException: Invalid mouse button index.", Thrown([&] { call(button); }))
                    << button;
        // Pressed and released within the frame: held, down and up all read true.
        input.SetKeyState(kKeyMouse0 + 2, true);
        input.SetKeyState(kKeyMouse0 + 2, false);
        EXPECT_FALSE(input.GetKey(kKeyMouse0 + 2));
        EXPECT_TRUE(Input::GetMouseButton(2));
        EXPECT_TRUE(Input::GetMouseButtonDown(2));
        EXPECT_TRUE(Input::GetMouseButtonUp(2));
    });
    // The next frame cleared the down and up sets.
    ShellFrame([](Probe&) {
        EXPECT_FALSE(Input::GetMouseButton(2));
        EXPECT_FALSE(Input::GetMouseButtonDown(2));
        EXPECT_FALSE(Input::GetMouseButtonUp(2));
    });
    // Button b is key 323 + b: each of 0-6 pressed alone reads held and down, and no other.
    for (int32_t button = 0; button <= 6; ++button) {
        input.SetKeyState(kKeyMouse0 + button, true);
        ShellFrame([&](Probe&) {
            for (int32_t other = 0; other <= 6; ++other) {
                EXPECT_EQ(other == button, Input::GetMouseButton(other)) << button << " " << other;
                EXPECT_EQ(other == button, Input::GetMouseButtonDown(other)) << button << " " << other;
            }
            input.SetKeyState(kKeyMouse0 + button, false);
            EXPECT_TRUE(Input::GetMouseButtonUp(button));
        });
    }
}

TEST_F(ScriptInput, AxesButtonsMouseAndComposition)
{
    InputManager& input = *m_Shell.m_Input;
    input.AddAxis(InputAxis::Make("Steer", kInputAxisJoystick, "", "", "", "", 0, 1));
    input.AddAxis(InputAxis::Make("Steer", kInputAxisJoystick, "", "", "", "", 1, 1));
    input.AddAxis(InputAxis::Make("Tie", kInputAxisKeyOrButton, "", "a"));
    input.AddAxis(InputAxis::Make("Tie", kInputAxisKeyOrButton, "b", ""));
    input.AddAxis(InputAxis::Make("Fire", kInputAxisKeyOrButton, "", "", "", "space"));
    ShellFrame([&](Probe&) {
        EXPECT_EQ(0.0f, Input::GetAxisRaw(Text("Nobody")));
        input.SetJoystickPosition(1, 0, 0.25f);
        input.SetJoystickPosition(1, 1, -0.75f);
        EXPECT_EQ(-0.75f, Input::GetAxisRaw(Text("Steer")));
        // Equal magnitudes: the first axis of the name wins.
        input.SetKeyState('a', true);
        input.SetKeyState('b', true);
        EXPECT_EQ(1.0f, Input::GetAxisRaw(Text("Tie")));
        EXPECT_FALSE(Input::GetButtonDown(Text("Fire")));
        input.SetKeyState(kKeySpace, true);
        EXPECT_TRUE(Input::GetButtonDown(Text("Fire")));
        EXPECT_FALSE(Input::GetButtonDown(Text("Nobody")));

        input.SetMousePosition(12.5f, 40.0f);
        input.SetScrollDelta(0.0f, -3.0f);
        const Vector3 mouse = Input::get_mousePosition();
        EXPECT_EQ(12.5f, mouse.x);
        EXPECT_EQ(40.0f, mouse.y);
        EXPECT_EQ(0.0f, mouse.z);
        EXPECT_EQ(-3.0f, Input::get_mouseScrollDelta().y);

        input.m_CompositionString = "かな";
        EXPECT_EQ("かな", Utf8(Input::get_compositionString()));
        Input::set_imeCompositionMode(IMECompositionMode::On);
        EXPECT_EQ(1, input.m_IMECompositionMode);
        Input::set_compositionCursorPos(Vector2(3.0f, 4.0f));
        EXPECT_EQ(4.0f, input.m_CompositionCursor[1]);
        EXPECT_TRUE(Input::get_touchSupported());
        Input::set_multiTouchEnabled(false);
        EXPECT_FALSE(InputGetMultiTouchEnabled());
        Input::set_multiTouchEnabled(true);
        EXPECT_TRUE(InputGetMultiTouchEnabled());
    });
}

TEST_F(ScriptInput, TouchesFromTheScriptedInput)
{
    ShellLoadInputText("2 touch 5 began 100 200\n"
                       "3 touch 5 moved 110 190\n"
                       "5 touch 5 ended 110 190\n");
    ShellFrame([](Probe&) {
        EXPECT_EQ(0, Input::get_touchCount());
        for (int32_t index : {0, -1})
            EXPECT_EQ("System.ArgumentException: Index out of bounds.", Thrown([&] { Input::GetTouch(index); }));
    });
    int32_t finger = -1;
    ShellFrame([&](Probe&) {
        ASSERT_EQ(1, Input::get_touchCount());
        EXPECT_EQ("System.ArgumentException: Index out of bounds.", Thrown([] { Input::GetTouch(1); }));
        const Touch touch = Input::GetTouch(0);
        finger = touch.get_fingerId();
        EXPECT_EQ(TouchPhase::Began, touch.get_phase());
        // Points on a 2x screen, origin at the bottom left of 1334 pixels.
        EXPECT_NEAR(200.0f, touch.get_position().x, 1e-3f);
        EXPECT_NEAR(1334.0f - 400.0f, touch.get_position().y, 1e-3f);
        EXPECT_EQ(TouchType::Direct, touch.get_type());
        // Every byte as the shell published it.
        ::Touch shell{};
        ASSERT_TRUE(GetTouch(0, shell));
        EXPECT_EQ(0, std::memcmp(&shell, &touch, sizeof(shell)));
    });
    ShellFrame([&](Probe&) {
        const Touch touch = Input::GetTouch(0);
        EXPECT_EQ(finger, touch.get_fingerId());
        EXPECT_EQ(TouchPhase::Moved, touch.get_phase());
        EXPECT_NEAR(20.0f, touch.m_PositionDelta.x, 1e-3f);
        EXPECT_NEAR(20.0f, touch.m_PositionDelta.y, 1e-3f);
    });
    // No change this frame: stationary with no movement.
    ShellFrame([&](Probe&) {
        const Touch touch = Input::GetTouch(0);
        EXPECT_EQ(TouchPhase::Stationary, touch.get_phase());
        EXPECT_EQ(0.0f, touch.m_PositionDelta.x);
        EXPECT_EQ(0.0f, touch.m_PositionDelta.y);
    });
    ShellFrame([&](Probe&) {
        ASSERT_EQ(1, Input::get_touchCount());
        EXPECT_EQ(TouchPhase::Ended, Input::GetTouch(0).get_phase());
    });
    ShellFrame([](Probe&) { EXPECT_EQ(0, Input::get_touchCount()); });
}

// Kept in static storage, which the collector scans, across frames.
Ref<TouchScreenKeyboard> gKeyboard;

TEST_F(ScriptInput, TheKeyboardOwnsItsNativeRecordUntilDestroyed)
{
    ShellFrame([](Probe&) {
        // No keyboard object needed.
        TouchScreenKeyboard::set_hideInput(true);
        gKeyboard = TouchScreenKeyboard::Open(Text("hello"), TouchScreenKeyboardType::EmailAddress, true, true);
        ASSERT_NE(nullptr, gKeyboard->m_KeyboardWrapper);
        const NativeTouchScreenKeyboard& native =
            *static_cast<const NativeTouchScreenKeyboard*>(gKeyboard->m_KeyboardWrapper);
        EXPECT_EQ(7, native.keyboardType);
        EXPECT_TRUE(native.autocorrection);
        EXPECT_TRUE(native.multiline);
        EXPECT_FALSE(native.secure);
        EXPECT_FALSE(native.alert);
        EXPECT_EQ("", native.placeholder);
        EXPECT_EQ("hello", Utf8(gKeyboard->get_text()));
        EXPECT_FALSE(gKeyboard->get_done());
        EXPECT_FALSE(gKeyboard->get_wasCanceled());
    });
    // The show happens at the repaint after the frame.
    ShellRepaintHook();
    ShellLoadInputText("8 text  world\n8 key return\n");
    m_Frame = 7;
    ShellFrame([](Probe&) {
        EXPECT_EQ("hello world", Utf8(gKeyboard->get_text()));
        EXPECT_TRUE(gKeyboard->get_done());
        gKeyboard->set_text(Text("replaced"));
        EXPECT_EQ("replaced", Utf8(gKeyboard->get_text()));

        gKeyboard->Destroy();
        EXPECT_EQ(nullptr, gKeyboard->m_KeyboardWrapper);
        EXPECT_EQ("", Utf8(gKeyboard->get_text()));
        EXPECT_FALSE(gKeyboard->get_done());
        EXPECT_FALSE(gKeyboard->get_active());
        gKeyboard->set_text(Text("ignored"));
        gKeyboard->set_active(true);
        gKeyboard->Destroy();
        EXPECT_EQ("replaced", ShellKeyboardGetText());

        Ref<TouchScreenKeyboard> full = TouchScreenKeyboard::Open(Text(""), TouchScreenKeyboardType::NumberPad, false,
                                                                  false, true, true, Text("PIN"));
        const NativeTouchScreenKeyboard& native =
            *static_cast<const NativeTouchScreenKeyboard*>(full->m_KeyboardWrapper);
        EXPECT_TRUE(native.secure);
        EXPECT_TRUE(native.alert);
        EXPECT_EQ("PIN", native.placeholder);
        full->Destroy();
    });
    gKeyboard = nullptr;
}

TEST_F(ScriptInput, OnlyTheMobilePlatformNumbersAreMobile)
{
    std::string mobile;
    for (int32_t platform = -1; platform <= 40; ++platform)
        if (IsMobilePlatformNumber(platform))
            mobile += std::to_string(platform) + " ";
    EXPECT_EQ("8 11 21 23 26 30 31 ", mobile);
    // This device is platform 8.
    ShellFrame([](Probe&) {
        EXPECT_EQ(8, Application::get_platform());
        EXPECT_TRUE(Application::get_isMobilePlatform());
    });
}

} // namespace
} // namespace VorlaEngine::input_level_tests
