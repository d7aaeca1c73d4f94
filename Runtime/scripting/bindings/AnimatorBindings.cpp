// Internal calls of VorlaEngine.Animator: trigger names become the CRC-32 of their UTF-8
// text, and the animator's controller crosses as its managed wrapper. Trigger calls drop the
// animator's result code: an unknown or mistyped trigger neither throws nor logs. A null or
// destroyed receiver throws System.NullReferenceException with an empty message.
#include <cstring>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

#include "Runtime/animation/Animator.h"
#include "Runtime/animation/RuntimeAnimatorController.h"
#include "Runtime/scripting/ManagedWrappers.h"

namespace {

// 0 for null; otherwise the CRC-32 of the UTF-8 bytes up to the first zero byte (so the
// empty string gives 0 as well).
int32_t ManagedStringCRC32(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const EngineString utf8 = ManagedStringToUtf8(name);
    const size_t length = strnlen(utf8.c_str(), utf8.size());
    return static_cast<int32_t>(CRC32Finish(CRC32Update(CRC32Begin(), utf8.c_str(), length)));
}

int32_t Animator_StringToHash(ScriptingStringPtr name)
{
    return ManagedStringCRC32(name);
}

ScriptingObjectPtr Animator_get_runtimeAnimatorController(ScriptingObjectPtr self)
{
    return GetManagedWrapper(ManagedToNativeOrThrow<Animator>(self).GetRuntimeAnimatorController());
}

void Animator_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = ManagedToNativeOrThrow<Animator>(self);
    (void)animator.SetTriggerString(ManagedStringCRC32(name));
}

void Animator_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = ManagedToNativeOrThrow<Animator>(self);
    (void)animator.ResetTriggerString(ManagedStringCRC32(name));
}

} // namespace

void RegisterAnimatorBindings()
{
    RegisterBinding("VorlaEngine.Animator::get_runtimeAnimatorController", &Animator_get_runtimeAnimatorController);
    RegisterBinding("VorlaEngine.Animator::ResetTriggerString", &Animator_ResetTriggerString);
    RegisterBinding("VorlaEngine.Animator::SetTriggerString", &Animator_SetTriggerString);
    RegisterBinding("VorlaEngine.Animator::StringToHash", &Animator_StringToHash);
}
