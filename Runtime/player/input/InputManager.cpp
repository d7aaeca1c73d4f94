#include "Runtime/player/input/InputManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/input/KeyCodes.h"

VORLA_IMPLEMENT_OBJECT_CLASS(InputManager)
VORLA_REGISTER_ENGINE_CLASS(InputManager, nullptr, nullptr, nullptr);

InputAxis InputAxis::Make(const char* name, InputAxisKind kind, const char* negative, const char* positive,
                          const char* altNegative, const char* altPositive, int32_t axis, int32_t joystick)
{
    InputAxis result;
    result.m_Name = name;
    result.type = kind;
    result.negativeButton = negative;
    result.positiveButton = positive;
    result.altNegativeButton = altNegative;
    result.altPositiveButton = altPositive;
    result.axis = axis;
    result.joyNum = joystick;
    return result;
}

void InputAxis::Resolve()
{
    nameHash = HashStringFNV(m_Name.c_str());
    keys[0] = KeyNameToCode(negativeButton.c_str());
    keys[1] = KeyNameToCode(positiveButton.c_str());
    keys[2] = KeyNameToCode(altNegativeButton.c_str());
    keys[3] = KeyNameToCode(altPositiveButton.c_str());
}

InputManager::InputManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode), m_Axes(label)
{
    memset(m_Joysticks, 0, sizeof m_Joysticks);
}

template <class TransferFunction> void InputManager::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Axes, "m_Axes");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(InputManager)

void InputManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    for (InputAxis& axis : m_Axes)
        axis.Resolve();
}

void InputManager::AddAxis(const InputAxis& axis)
{
    m_Axes.push_back(axis);
    m_Axes.back().Resolve();
}

float InputManager::RawValue(const InputAxis& axis) const
{
    switch (axis.type) {
    case kInputAxisKeyOrButton: {
        float value = 0.0f;
        if (m_Held.Test(axis.keys[1]) || m_Held.Test(axis.keys[3]))
            value += 1.0f;
        if (m_Held.Test(axis.keys[0]) || m_Held.Test(axis.keys[2]))
            value -= 1.0f;
        return value;
    }
    case kInputAxisMouse:
        if (axis.axis == 0 || axis.axis == 1)
            return m_MouseDelta[axis.axis];
        return axis.axis == 2 ? m_ScrollDelta[1] : 0.0f;
    case kInputAxisJoystick: {
        if (axis.axis < 0 || axis.axis >= kJoystickAxisCount)
            return 0.0f;
        if (axis.joyNum != 0)
            return GetJoystickPosition(axis.joyNum, axis.axis);
        // Any joystick: the one pushed furthest.
        float value = 0.0f;
        for (int32_t joystick = 1; joystick <= kJoystickCount; ++joystick) {
            const float position = GetJoystickPosition(joystick, axis.axis);
            if (std::fabs(position) > std::fabs(value))
                value = position;
        }
        return value;
    }
    default:
        return 0.0f;
    }
}

float InputManager::GetAxis(const char* name) const
{
    if (name == nullptr)
        return 0.0f;
    const uint32_t hash = HashStringFNV(name);
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes) {
        if (axis.nameHash != hash || !axis.m_Name.Equals(name))
            continue;
        const float value = RawValue(axis);
        if (std::fabs(value) > std::fabs(result))
            result = value;
    }
    return result;
}

bool InputManager::GetButton(const char* name) const
{
    if (name == nullptr)
        return false;
    const uint32_t hash = HashStringFNV(name);
    for (const InputAxis& axis : m_Axes) {
        if (axis.type != kInputAxisKeyOrButton || axis.nameHash != hash || !axis.m_Name.Equals(name))
            continue;
        for (int32_t key : axis.keys) {
            if (m_Down.Test(key))
                return true;
        }
    }
    return false;
}

void InputManager::SetKeyState(int32_t code, bool pressed)
{
    if (pressed) {
        if (!m_Held.Test(code))
            m_Down.Set(code, true);
        m_Held.Set(code, true);
    } else {
        if (m_Held.Test(code))
            m_Up.Set(code, true);
        m_Held.Set(code, false);
    }
}

void InputManager::SetJoystickPosition(int32_t joystick, int32_t axis, float value)
{
    if (joystick < 1 || joystick > kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_Joysticks[joystick - 1][axis] = value;
}

float InputManager::GetJoystickPosition(int32_t joystick, int32_t axis) const
{
    if (joystick < 1 || joystick > kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_Joysticks[joystick - 1][axis];
}

void InputManager::SetMousePosition(float x, float y)
{
    m_MouseDelta[0] += x - m_MousePosition[0];
    m_MouseDelta[1] += y - m_MousePosition[1];
    m_MousePosition[0] = x;
    m_MousePosition[1] = y;
}

void InputManager::AddScrollDelta(float x, float y)
{
    m_ScrollDelta[0] += x;
    m_ScrollDelta[1] += y;
}

void InputManager::ResetInputForNextFrame()
{
    m_GUISawLastFrame = !m_FrameFlag;
    m_FrameFlag = true;
    m_Down.Clear();
    m_Up.Clear();
    m_MouseDelta[0] = m_MouseDelta[1] = 0.0f;
    m_ScrollDelta[0] = m_ScrollDelta[1] = 0.0f;
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
}

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}
