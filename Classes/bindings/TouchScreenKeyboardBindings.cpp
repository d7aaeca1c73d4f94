// Internal calls of VorlaEngine.TouchScreenKeyboard: the managed keyboard owns a native
// record (its one pointer field) that the shell's on-screen keyboard fills. Calls on a
// keyboard without a record do nothing and read false or the empty string.
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

// The creation options, five 32-bit words as the managed struct lays them out.
struct KeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

NativeTouchScreenKeyboard** PointerField(ScriptingObjectPtr self)
{
    return static_cast<NativeTouchScreenKeyboard**>(ManagedObjectUnbox(self));
}

NativeTouchScreenKeyboard* NativeKeyboard(ScriptingObjectPtr self)
{
    return self != nullptr ? *PointerField(self) : nullptr;
}

void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self, const KeyboardArguments* arguments,
                                                   ScriptingStringPtr text, ScriptingStringPtr placeholder)
{
    if (self == nullptr)
        ThrowManagedNullReferenceNoMessage();
    NativeTouchScreenKeyboard* keyboard = VorlaNew<NativeTouchScreenKeyboard>(kMemLabelDefault);
    try {
        const EngineString textUtf8 = ManagedStringToUtf8(text);
        const EngineString placeholderUtf8 = ManagedStringToUtf8(placeholder);
        ShellKeyboardCreate(keyboard, textUtf8.c_str(), static_cast<int>(arguments->keyboardType),
                            arguments->autocorrection != 0, arguments->multiline != 0, arguments->secure != 0,
                            arguments->alert != 0, placeholderUtf8.c_str());
    } catch (...) {
        VorlaDelete(keyboard, kMemLabelDefault);
        throw;
    }
    *PointerField(self) = keyboard;
}

void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    NativeTouchScreenKeyboard* keyboard = NativeKeyboard(self);
    if (keyboard == nullptr)
        return;
    ShellKeyboardDestroy(keyboard);
    VorlaDelete(keyboard, kMemLabelDefault);
    *PointerField(self) = nullptr;
}

ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
{
    if (NativeKeyboard(self) == nullptr)
        return ManagedStringFromUtf8("");
    return ManagedStringFromUtf8(ShellKeyboardGetText().c_str());
}

void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    if (NativeKeyboard(self) != nullptr)
        ShellKeyboardSetText(ManagedStringToUtf8(text).c_str());
}

void TouchScreenKeyboard_set_hideInput(int32_t value)
{
    ShellKeyboardSetInputHidden(ManagedBoolean(value));
}

int32_t TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    return NativeKeyboard(self) != nullptr && ShellKeyboardIsActive() ? 1 : 0;
}

void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, int32_t value)
{
    if (NativeKeyboard(self) == nullptr)
        return;
    if (ManagedBoolean(value))
        ShellKeyboardShow();
    else
        ShellKeyboardHide();
}

int32_t TouchScreenKeyboard_get_done(ScriptingObjectPtr self)
{
    return NativeKeyboard(self) != nullptr && ShellKeyboardIsDone() ? 1 : 0;
}

int32_t TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self)
{
    return NativeKeyboard(self) != nullptr && ShellKeyboardWasCanceled() ? 1 : 0;
}

} // namespace

void RegisterTouchScreenKeyboardBindings()
{
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                    &TouchScreenKeyboard_InternalConstructorHelper);
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::Destroy", &TouchScreenKeyboard_Destroy);
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::get_text", &TouchScreenKeyboard_get_text);
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::set_text", &TouchScreenKeyboard_set_text);
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::set_hideInput", &TouchScreenKeyboard_set_hideInput);
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::get_active", &TouchScreenKeyboard_get_active);
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::set_active", &TouchScreenKeyboard_set_active);
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::get_done", &TouchScreenKeyboard_get_done);
    RegisterBinding("VorlaEngine.TouchScreenKeyboard::get_wasCanceled", &TouchScreenKeyboard_get_wasCanceled);
}
