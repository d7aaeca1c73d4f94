// The phone's game-controller kit, as far as the shell uses it: the connected controllers
// with their basic or extended gamepad profile, pause handler and optional motion. The
// controllers are connected and driven by whatever stands for the hardware (the shell's
// SDL source, tests). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

struct GCControllerButtonInput
{
    // 0..1; pressed is set above the button's threshold.
    float value = 0.0f;
    bool isPressed = false;
    void Set(float newValue, float threshold = 0.5f)
    {
        value = newValue;
        isPressed = newValue > threshold;
    }
};

// x and y -1..1, y up.
struct GCControllerDirectionPad
{
    float xAxis = 0.0f;
    float yAxis = 0.0f;
    GCControllerButtonInput up, down, left, right;
    // The axes from the four buttons (a d-pad).
    void SetFromButtons();
};

struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;
};

struct GCExtendedGamepad : GCGamepad
{
    GCControllerDirectionPad leftThumbstick, rightThumbstick;
    GCControllerButtonInput leftTrigger, rightTrigger;
};

struct GCMotion
{
    float gravity[3] = {0.0f, 0.0f, 0.0f};
    float userAcceleration[3] = {0.0f, 0.0f, 0.0f};
    float rotationRate[3] = {0.0f, 0.0f, 0.0f};
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class GCController
{
public:
    // The controllers connected, in connection order.
    static const std::vector<GCController*>& controllers();
    // A new controller with an extended profile, or only a basic one (owned by the kit).
    static GCController* Connect(bool extended);
    static void Disconnect(GCController* controller);
    static void DisconnectAll();

    // Null for the profile the controller lacks; an extended one is also `gamepad`.
    GCGamepad* gamepad() { return m_Extended ? m_Extended.get() : m_Basic.get(); }
    GCExtendedGamepad* extendedGamepad() { return m_Extended.get(); }
    GCMotion* motion() { return m_Motion.get(); }
    void SetMotion(bool present);

    std::function<void(GCController*)> controllerPausedHandler;
    // The pause button: the handler, when one is set.
    void PressPause();

private:
    std::unique_ptr<GCGamepad> m_Basic;
    std::unique_ptr<GCExtendedGamepad> m_Extended;
    std::unique_ptr<GCMotion> m_Motion;
};

// The kit's loading by path: true for "/System/Library/Frameworks/GameController.framework".
bool GCLoadFramework(const char* path);
