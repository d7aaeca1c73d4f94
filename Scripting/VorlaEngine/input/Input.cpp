#include "Scripting/VorlaEngine/input/Input.h"

#include <cstring>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

static_assert(sizeof(Touch) == 68, "Touch is the shell's 68-byte record");
static_assert(offsetof(Touch, m_Position) == 4 && offsetof(Touch, m_PositionDelta) == 20 &&
                  offsetof(Touch, m_TimeDelta) == 28 && offsetof(Touch, m_Phase) == 36 &&
                  offsetof(Touch, m_AzimuthAngle) == 64,
              "Touch fields at the shell record's offsets");
static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == 20, "five 32-bit words");

float Input::GetAxisRaw(Ref<System::String> axisName)
{
    typedef float (*Native)(System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.Input::GetAxisRaw(System.String)")(axisName.Get());
}

bool Input::GetButtonDown(Ref<System::String> buttonName)
{
    typedef int32_t (*Native)(System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.Input::GetButtonDown(System.String)")(buttonName.Get()) != 0;
}

bool Input::GetMouseButton(int32_t button)
{
    typedef int32_t (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Input::GetMouseButton(System.Int32)")(button) != 0;
}

bool Input::GetMouseButtonDown(int32_t button)
{
    typedef int32_t (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Input::GetMouseButtonDown(System.Int32)")(button) != 0;
}

bool Input::GetMouseButtonUp(int32_t button)
{
    typedef int32_t (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Input::GetMouseButtonUp(System.Int32)")(button) != 0;
}

Vector3 Input::get_mousePosition()
{
    typedef void (*Native)(Vector3*);
    Vector3 value(0.0f, 0.0f, 0.0f);
    TARNIC_ICALL(Native, "VorlaEngine.Input::INTERNAL_get_mousePosition(VorlaEngine.Vector3&)")(&value);
    return value;
}

Vector2 Input::get_mouseScrollDelta()
{
    typedef void (*Native)(Vector2*);
    Vector2 value(0.0f, 0.0f);
    TARNIC_ICALL(Native, "VorlaEngine.Input::INTERNAL_get_mouseScrollDelta(VorlaEngine.Vector2&)")(&value);
    return value;
}

bool Input::get_mousePresent()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Input::get_mousePresent()")() != 0;
}

Touch Input::GetTouch(int32_t index)
{
    typedef void (*Native)(int32_t, Touch*);
    Touch touch;
    std::memset(&touch, 0, sizeof(touch));
    TARNIC_ICALL(Native, "VorlaEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,VorlaEngine.Touch&)")(index, &touch);
    return touch;
}

int32_t Input::get_touchCount()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Input::get_touchCount()")();
}

bool Input::get_touchSupported()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Input::get_touchSupported()")() != 0;
}

void Input::set_multiTouchEnabled(bool value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Input::set_multiTouchEnabled(System.Boolean)")(value ? 1 : 0);
}

void Input::set_imeCompositionMode(IMECompositionMode value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Input::set_imeCompositionMode(VorlaEngine.IMECompositionMode)")
    (static_cast<int32_t>(value));
}

Ref<System::String> Input::get_compositionString()
{
    typedef System::String* (*Native)();
    return Ref<System::String>(TARNIC_ICALL(Native, "VorlaEngine.Input::get_compositionString()")());
}

void Input::set_compositionCursorPos(Vector2 value)
{
    typedef void (*Native)(Vector2*);
    TARNIC_ICALL(Native, "VorlaEngine.Input::INTERNAL_set_compositionCursorPos(VorlaEngine.Vector2&)")(&value);
}

// ---- the on-screen keyboard ---------------------------------------------------------------

TouchScreenKeyboard::TouchScreenKeyboard(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                         bool autocorrection, bool multiline, bool secure, bool alert,
                                         Ref<System::String> textPlaceholder)
{
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    std::memset(&arguments, 0, sizeof(arguments));
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    TouchScreenKeyboard_InternalConstructorHelper(arguments, text, textPlaceholder);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure, bool alert,
                                                   Ref<System::String> textPlaceholder)
{
    return TarnicNew<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                          textPlaceholder);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, tarnic_string_new(""));
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, tarnic_string_new(""));
}

void TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(
    TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, Ref<System::String> text,
    Ref<System::String> textPlaceholder)
{
    typedef void (*Native)(TouchScreenKeyboard*, TouchScreenKeyboard_InternalConstructorHelperArguments*,
                           System::String*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(VorlaEngine."
                         "TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)")
    (this, &arguments, text.Get(), textPlaceholder.Get());
}

void TouchScreenKeyboard::Destroy()
{
    typedef void (*Native)(TouchScreenKeyboard*);
    TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::Destroy()")(this);
}

void TouchScreenKeyboard::Finalize()
{
    try {
        Destroy();
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

Ref<System::String> TouchScreenKeyboard::get_text()
{
    typedef System::String* (*Native)(TouchScreenKeyboard*);
    return Ref<System::String>(TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::get_text()")(this));
}

void TouchScreenKeyboard::set_text(Ref<System::String> value)
{
    typedef void (*Native)(TouchScreenKeyboard*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::set_text(System.String)")(this, value.Get());
}

void TouchScreenKeyboard::set_hideInput(bool value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)")(value ? 1 : 0);
}

bool TouchScreenKeyboard::get_active()
{
    typedef int32_t (*Native)(TouchScreenKeyboard*);
    return TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::get_active()")(this) != 0;
}

void TouchScreenKeyboard::set_active(bool value)
{
    typedef void (*Native)(TouchScreenKeyboard*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::set_active(System.Boolean)")(this, value ? 1 : 0);
}

bool TouchScreenKeyboard::get_done()
{
    typedef int32_t (*Native)(TouchScreenKeyboard*);
    return TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::get_done()")(this) != 0;
}

bool TouchScreenKeyboard::get_wasCanceled()
{
    typedef int32_t (*Native)(TouchScreenKeyboard*);
    return TARNIC_ICALL(Native, "VorlaEngine.TouchScreenKeyboard::get_wasCanceled()")(this) != 0;
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_ENUM(VorlaEngine::TouchPhase, "VorlaEngine", "TouchPhase",
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchPhase, Began), TARNIC_ENUM_VALUE(VorlaEngine::TouchPhase, Moved),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchPhase, Stationary),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchPhase, Ended),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchPhase, Canceled))
TARNIC_DEFINE_ENUM(VorlaEngine::TouchType, "VorlaEngine", "TouchType",
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchType, Direct),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchType, Indirect),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchType, Stylus))
TARNIC_DEFINE_ENUM(VorlaEngine::IMECompositionMode, "VorlaEngine", "IMECompositionMode",
                   TARNIC_ENUM_VALUE(VorlaEngine::IMECompositionMode, Auto),
                   TARNIC_ENUM_VALUE(VorlaEngine::IMECompositionMode, On),
                   TARNIC_ENUM_VALUE(VorlaEngine::IMECompositionMode, Off))
TARNIC_DEFINE_ENUM(VorlaEngine::TouchScreenKeyboardType, "VorlaEngine", "TouchScreenKeyboardType",
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchScreenKeyboardType, Default),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchScreenKeyboardType, ASCIICapable),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchScreenKeyboardType, NumbersAndPunctuation),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchScreenKeyboardType, URL),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchScreenKeyboardType, NumberPad),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchScreenKeyboardType, PhonePad),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchScreenKeyboardType, NamePhonePad),
                   TARNIC_ENUM_VALUE(VorlaEngine::TouchScreenKeyboardType, EmailAddress))
TARNIC_DEFINE_STRUCT(VorlaEngine::Touch, "VorlaEngine", "Touch", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Touch, m_FingerId);
    TARNIC_STRUCT_FIELD(b, Touch, m_Position);
    TARNIC_STRUCT_FIELD(b, Touch, m_RawPosition);
    TARNIC_STRUCT_FIELD(b, Touch, m_PositionDelta);
    TARNIC_STRUCT_FIELD(b, Touch, m_TimeDelta);
    TARNIC_STRUCT_FIELD(b, Touch, m_TapCount);
    TARNIC_STRUCT_FIELD(b, Touch, m_Phase);
    TARNIC_STRUCT_FIELD(b, Touch, m_Type);
    TARNIC_STRUCT_FIELD(b, Touch, m_Pressure);
    TARNIC_STRUCT_FIELD(b, Touch, m_maximumPossiblePressure);
    TARNIC_STRUCT_FIELD(b, Touch, m_Radius);
    TARNIC_STRUCT_FIELD(b, Touch, m_RadiusVariance);
    TARNIC_STRUCT_FIELD(b, Touch, m_AltitudeAngle);
    TARNIC_STRUCT_FIELD(b, Touch, m_AzimuthAngle);
    TARNIC_METHOD(b, Touch, get_fingerId);
    TARNIC_METHOD(b, Touch, get_position);
    TARNIC_METHOD(b, Touch, get_phase);
    TARNIC_METHOD(b, Touch, get_type);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Input, "VorlaEngine", "Input", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Input, GetAxisRaw);
    TARNIC_METHOD(b, Input, GetButtonDown);
    TARNIC_METHOD(b, Input, GetMouseButton);
    TARNIC_METHOD(b, Input, GetMouseButtonDown);
    TARNIC_METHOD(b, Input, GetMouseButtonUp);
    TARNIC_METHOD(b, Input, get_mousePosition);
    TARNIC_METHOD(b, Input, get_mouseScrollDelta);
    TARNIC_METHOD(b, Input, get_mousePresent);
    TARNIC_METHOD(b, Input, GetTouch);
    TARNIC_METHOD(b, Input, get_touchCount);
    TARNIC_METHOD(b, Input, get_touchSupported);
    TARNIC_METHOD(b, Input, set_multiTouchEnabled);
    TARNIC_METHOD(b, Input, set_imeCompositionMode);
    TARNIC_METHOD(b, Input, get_compositionString);
    TARNIC_METHOD(b, Input, set_compositionCursorPos);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, "VorlaEngine",
                     "TouchScreenKeyboard_InternalConstructorHelperArguments", [](TarnicClassBuilder& b) {
                         typedef TouchScreenKeyboard_InternalConstructorHelperArguments A;
                         TARNIC_STRUCT_FIELD(b, A, keyboardType);
                         TARNIC_STRUCT_FIELD(b, A, autocorrection);
                         TARNIC_STRUCT_FIELD(b, A, multiline);
                         TARNIC_STRUCT_FIELD(b, A, secure);
                         TARNIC_STRUCT_FIELD(b, A, alert);
                     })
TARNIC_DEFINE_CLASS(VorlaEngine::TouchScreenKeyboard, "VorlaEngine", "TouchScreenKeyboard", [](TarnicClassBuilder& b) {
    b.Field("m_KeyboardWrapper", &TouchScreenKeyboard::m_KeyboardWrapper, kTarnicFieldNotSerialized);
    b.Finalizer();
    b.Method<static_cast<Ref<TouchScreenKeyboard> (*)(Ref<System::String>, TouchScreenKeyboardType, bool, bool, bool,
                                                      bool, Ref<System::String>)>(&TouchScreenKeyboard::Open)>("Open");
    b.Method<static_cast<Ref<TouchScreenKeyboard> (*)(Ref<System::String>, TouchScreenKeyboardType, bool, bool, bool)>(
        &TouchScreenKeyboard::Open)>("Open");
    b.Method<static_cast<Ref<TouchScreenKeyboard> (*)(Ref<System::String>, TouchScreenKeyboardType, bool, bool)>(
        &TouchScreenKeyboard::Open)>("Open");
    TARNIC_METHOD(b, TouchScreenKeyboard, TouchScreenKeyboard_InternalConstructorHelper);
    TARNIC_METHOD(b, TouchScreenKeyboard, Destroy);
    TARNIC_METHOD(b, TouchScreenKeyboard, get_text);
    TARNIC_METHOD(b, TouchScreenKeyboard, set_text);
    TARNIC_METHOD(b, TouchScreenKeyboard, set_hideInput);
    TARNIC_METHOD(b, TouchScreenKeyboard, get_active);
    TARNIC_METHOD(b, TouchScreenKeyboard, set_active);
    TARNIC_METHOD(b, TouchScreenKeyboard, get_done);
    TARNIC_METHOD(b, TouchScreenKeyboard, get_wasCanceled);
})
