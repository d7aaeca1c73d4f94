// Player input as scripts read it: VorlaEngine.Input (touches, mouse buttons and position,
// axes and buttons by name, the input method's composition), the VorlaEngine.Touch record
// and the on-screen keyboard VorlaEngine.TouchScreenKeyboard. Every member forwards to the
// internal call of its name; the state lives in the input manager and the shell.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {

// The kit's touch phases.
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1,
    Stylus = 2,
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

// The kit's keyboard types 0-7.
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

// 68 bytes, copied whole from the shell's touch table.
struct Touch
{
    TARNIC_STRUCT(Touch)

    int32_t m_FingerId;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    TouchPhase m_Phase;
    TouchType m_Type;
    float m_Pressure;
    float m_maximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    TouchPhase get_phase() const { return m_Phase; }
    TouchType get_type() const { return m_Type; }
};

class Input final : public System::Object
{
    TARNIC_CLASS(Input, System::Object)
    static float GetAxisRaw(Ref<System::String> axisName);
    static bool GetButtonDown(Ref<System::String> buttonName);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    static Touch GetTouch(int32_t index);
    static int32_t get_touchCount();
    static bool get_touchSupported();
    static void set_multiTouchEnabled(bool value);
    static void set_imeCompositionMode(IMECompositionMode value);
    static Ref<System::String> get_compositionString();
    static void set_compositionCursorPos(Vector2 value);
};

// The creation options handed to the engine (each flag 0 or 1).
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    TARNIC_STRUCT(TouchScreenKeyboard_InternalConstructorHelperArguments)

    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

class TouchScreenKeyboard final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(TouchScreenKeyboard, System::Object)
    TouchScreenKeyboard(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                        bool multiline, bool secure, bool alert, Ref<System::String> textPlaceholder);

    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                         bool autocorrection, bool multiline, bool secure, bool alert,
                                         Ref<System::String> textPlaceholder);
    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                         bool autocorrection, bool multiline, bool secure);
    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                         bool autocorrection, bool multiline);

    void
    TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments& arguments,
                                                  Ref<System::String> text, Ref<System::String> textPlaceholder);
    void Destroy();
    void Finalize() override;
    Ref<System::String> get_text();
    void set_text(Ref<System::String> value);
    static void set_hideInput(bool value);
    bool get_active();
    void set_active(bool value);
    bool get_done();
    bool get_wasCanceled();

    // The native keyboard, null when there is none.
    void* m_KeyboardWrapper = nullptr;

    TouchScreenKeyboard() = default;
};

} // namespace VorlaEngine

TARNIC_ENUM(VorlaEngine::TouchPhase)
TARNIC_ENUM(VorlaEngine::TouchType)
TARNIC_ENUM(VorlaEngine::IMECompositionMode)
TARNIC_ENUM(VorlaEngine::TouchScreenKeyboardType)
