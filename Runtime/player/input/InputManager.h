// InputManager: the global manager of input axes and key state, global manager 1. Its axes
// are stored with it; the key, mouse and joystick state is fed by the application shell
// during the frame and reset at the end of each frame by the player loop.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/player/input/InputAxis.h"
#include "Runtime/player/input/KeyStateSet.h"

constexpr int32_t kJoystickAxisCount = 20;

class InputManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(InputManager, GlobalGameManager, 13)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    InputManager(MemoryLabel label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;

    // Appends an axis with its codes resolved.
    void AddAxis(const InputAxis& axis);
    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }

    // Among the axes of the name, the raw value of largest magnitude, the first winning
    // ties; 0 when none has the name.
    float GetAxis(const char* name) const;
    // Whether a key-or-button axis of the name has one of its keys going down this frame.
    bool GetButton(const char* name) const;

    // A press of a key not held marks it down this frame; a release of a held key marks it
    // up this frame. Mouse button b is key 323 + b.
    void SetKeyState(int32_t code, bool pressed);
    bool GetKey(int32_t code) const { return m_Held.Test(code); }
    bool GetKeyDown(int32_t code) const { return m_Down.Test(code); }
    bool GetKeyUp(int32_t code) const { return m_Up.Test(code); }
    const KeyStateSet& GetHeldKeys() const { return m_Held; }
    const KeyStateSet& GetDownKeys() const { return m_Down; }
    const KeyStateSet& GetUpKeys() const { return m_Up; }

    // Joystick 1 to 8, axis 0 to kJoystickAxisCount - 1; anything else is ignored.
    void SetJoystickPosition(int32_t joystick, int32_t axis, float value);
    float GetJoystickPosition(int32_t joystick, int32_t axis) const;

    // Pixels with the origin at the bottom left; a move adds to the frame's delta.
    void SetMousePosition(float x, float y);
    const float* GetMousePosition() const { return m_MousePosition; }
    const float* GetMouseDelta() const { return m_MouseDelta; }
    // The emulated mouse of a touch screen states the frame's delta itself.
    void SetMouseDelta(float x, float y)
    {
        m_MouseDelta[0] = x;
        m_MouseDelta[1] = y;
    }
    void SetScrollDelta(float x, float y)
    {
        m_ScrollDelta[0] = x;
        m_ScrollDelta[1] = y;
    }
    void AddScrollDelta(float x, float y);
    const float* GetScrollDelta() const { return m_ScrollDelta; }

    // The input-method composition: its text (UTF-8), cursor and mode.
    EngineString m_CompositionString;
    float m_CompositionCursor[2] = {0.0f, 0.0f};
    int32_t m_IMECompositionMode = 0;
    bool m_SimulateMouseWithTouches = true;

    // Scripts ask the player to end; the shell reads it after each frame.
    bool GetQuitRequested() const { return m_QuitRequested != 0; }
    void SetQuitRequested(bool quit) { m_QuitRequested = quit ? 1 : 0; }
    // Set while the application quits; a script clearing it cancels the quit.
    bool GetQuitting() const { return m_Quitting; }
    void SetQuitting(bool quitting) { m_Quitting = quitting; }

    // Set for each frame; the GUI repaint hook clears it once the GUI has seen the frame's
    // input.
    bool GetFrameFlag() const { return m_FrameFlag; }
    void ClearFrameFlag() { m_FrameFlag = false; }
    // Whether the GUI saw the frame's input (the flag was cleared).
    bool GUISawLastFrame() const { return m_GUISawLastFrame; }
    // The end of the frame: the flag compared and set again, the down and up sets and the
    // deltas cleared.
    void ResetInputForNextFrame();

private:
    float RawValue(const InputAxis& axis) const;

    dynamic_array<InputAxis> m_Axes;
    KeyStateSet m_Held;
    KeyStateSet m_Down;
    KeyStateSet m_Up;
    float m_Joysticks[kJoystickCount][kJoystickAxisCount];
    float m_MousePosition[2] = {0.0f, 0.0f};
    float m_MouseDelta[2] = {0.0f, 0.0f};
    float m_ScrollDelta[2] = {0.0f, 0.0f};
    uint8_t m_QuitRequested = 0;
    bool m_Quitting = false;
    bool m_FrameFlag = true;
    bool m_GUISawLastFrame = false;
};

// The manager of manager-context slot 1; the pointer form is null when absent.
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();
