// Internal calls of VorlaEngine.ScriptBehaviour (coroutines, Invoke) and VorlaEngine.Coroutine.
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/behaviour/ScriptCoroutine.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

ScriptBehaviour& Self(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<ScriptBehaviour>(self);
}

// The receiver of the coroutine calls: a live script component, else the argument
// exception with the call's message.
ScriptBehaviour& CoroutineReceiver(ScriptingObjectPtr self, const char* message)
{
    Object* native = self != nullptr ? static_cast<Object*>(ManagedObjectGetNativePtr(self)) : nullptr;
    if (native == nullptr || native->GetInstanceID() == 0 || !IsDerivedFrom(native, ScriptBehaviour::kClassID))
        ThrowManagedArgumentException("%s", message);
    return *static_cast<ScriptBehaviour*>(native);
}

const char kStartedOnlyFromScripts[] = "Coroutines can only be started from a ScriptBehaviour";
const char kStoppedOnlyOnScripts[] = "Coroutines can only be stopped on a ScriptBehaviour";

ScriptingObjectPtr StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    if (routine == nullptr)
        ThrowManagedNullReferenceException("(null)");
    return CoroutineReceiver(self, kStartedOnlyFromScripts).StartCoroutineChecked(routine);
}

ScriptingObjectPtr StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value)
{
    if (name == nullptr)
        ThrowManagedNullReferenceException("(null)");
    ScriptBehaviour& behaviour = CoroutineReceiver(self, kStartedOnlyFromScripts);
    return behaviour.StartCoroutineManaged(ManagedStringToUtf8(name).c_str(), value);
}

void StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Self(self).StopCoroutineByName(ManagedStringToUtf8(name).c_str());
}

void StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    if (routine == nullptr)
        ThrowManagedNullReferenceException("(null)");
    CoroutineReceiver(self, kStoppedOnlyOnScripts).StopCoroutineByEnumerator(routine);
}

void StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ScriptCoroutine* record = ManagedCoroutineRecord(routine);
    if (record == nullptr)
        ThrowManagedNullReferenceException("(null)");
    CoroutineReceiver(self, kStoppedOnlyOnScripts).StopCoroutine(record);
}

void StopAllCoroutines(ScriptingObjectPtr self)
{
    Self(self).StopAllCoroutines();
}

void ReleaseCoroutine(ScriptingObjectPtr self)
{
    ScriptCoroutine::ReleaseFromManaged(ManagedCoroutineRecord(self));
}

void Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float time)
{
    Self(self).InvokeDelayed(ManagedStringToUtf8(name).c_str(), time, 0.0f);
}

void InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float time, float repeatRate)
{
    Self(self).InvokeDelayed(ManagedStringToUtf8(name).c_str(), time, repeatRate);
}

void CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Self(self).CancelInvoke(ManagedStringToUtf8(name).c_str());
}

int32_t IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return Self(self).IsInvoking(ManagedStringToUtf8(name).c_str()) ? 1 : 0;
}

void Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    Self(self).CancelAllInvokes();
}

int32_t Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return Self(self).IsInvokingAny() ? 1 : 0;
}

template <class F> void Register(const char* name, F function)
{
    RegisterInternalCall(name, reinterpret_cast<const void*>(function));
}

} // namespace

void RegisterScriptBehaviourBindings()
{
    Register("VorlaEngine.ScriptBehaviour::StartCoroutine_Auto", &StartCoroutine_Auto);
    Register("VorlaEngine.ScriptBehaviour::StartCoroutine", &StartCoroutine);
    Register("VorlaEngine.ScriptBehaviour::StopCoroutine", &StopCoroutine);
    Register("VorlaEngine.ScriptBehaviour::StopCoroutineViaEnumerator_Auto", &StopCoroutineViaEnumerator_Auto);
    Register("VorlaEngine.ScriptBehaviour::StopCoroutine_Auto", &StopCoroutine_Auto);
    Register("VorlaEngine.ScriptBehaviour::StopAllCoroutines", &StopAllCoroutines);
    Register("VorlaEngine.Coroutine::ReleaseCoroutine", &ReleaseCoroutine);
    Register("VorlaEngine.ScriptBehaviour::Invoke", &Invoke);
    Register("VorlaEngine.ScriptBehaviour::InvokeRepeating", &InvokeRepeating);
    Register("VorlaEngine.ScriptBehaviour::CancelInvoke", &CancelInvoke);
    Register("VorlaEngine.ScriptBehaviour::IsInvoking", &IsInvoking);
    Register("VorlaEngine.ScriptBehaviour::Internal_CancelInvokeAll", &Internal_CancelInvokeAll);
    Register("VorlaEngine.ScriptBehaviour::Internal_IsInvokingAll", &Internal_IsInvokingAll);
}
