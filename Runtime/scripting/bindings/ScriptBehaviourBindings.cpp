// Internal calls of VorlaEngine.ScriptBehaviour: coroutines, delayed invocation and the GUI
// layout flag. The coroutine calls test their arguments before the receiver, and a receiver
// whose engine object is gone fails their receiver test rather than the null test.
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/behaviour/ScriptCoroutine.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

ScriptBehaviour& SelfScriptBehaviour(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<ScriptBehaviour>(self);
}

// The receiver of a coroutine call: a live ScriptBehaviour, else System.ArgumentException.
ScriptBehaviour& CoroutineReceiver(ScriptingObjectPtr self, const char* message)
{
    Object* native = static_cast<Object*>(ManagedObjectGetNativePtr(self));
    if (native == nullptr || native->GetInstanceID() == 0 || !IsDerivedFrom(native, ScriptBehaviour::kClassID))
        ThrowManagedArgumentException("%s", message);
    return *static_cast<ScriptBehaviour*>(native);
}

const char* const kStartedOnlyFromScript = "Coroutines can only be started from a ScriptBehaviour";
const char* const kStoppedOnlyOnScript = "Coroutines can only be stopped on a ScriptBehaviour";

ScriptingObjectPtr StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    if (routine == nullptr)
        ThrowManagedNullReferenceException("(null)");
    return CoroutineReceiver(self, kStartedOnlyFromScript).StartCoroutineChecked(routine);
}

ScriptingObjectPtr StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value)
{
    if (name == nullptr)
        ThrowManagedNullReferenceException("(null)");
    ScriptBehaviour& behaviour = CoroutineReceiver(self, kStartedOnlyFromScript);
    return behaviour.StartCoroutineManaged(ManagedStringToUtf8(name).c_str(), value);
}

void StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SelfScriptBehaviour(self).StopCoroutineByName(ManagedStringToUtf8(name).c_str());
}

void StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    if (routine == nullptr)
        ThrowManagedNullReferenceException("(null)");
    CoroutineReceiver(self, kStoppedOnlyOnScript).StopCoroutineByEnumerator(routine);
}

void StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ScriptCoroutine* coroutine = routine != nullptr ? ManagedCoroutineRecord(routine) : nullptr;
    if (coroutine == nullptr)
        ThrowManagedNullReferenceException("(null)");
    CoroutineReceiver(self, kStoppedOnlyOnScript).StopCoroutine(coroutine);
}

void StopAllCoroutines(ScriptingObjectPtr self)
{
    SelfScriptBehaviour(self).StopAllCoroutines();
}

void Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float time)
{
    SelfScriptBehaviour(self).InvokeDelayed(ManagedStringToUtf8(name).c_str(), time, 0.0f);
}

void InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float time, float repeatRate)
{
    SelfScriptBehaviour(self).InvokeDelayed(ManagedStringToUtf8(name).c_str(), time, repeatRate);
}

void CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    SelfScriptBehaviour(self).CancelInvoke(ManagedStringToUtf8(name).c_str());
}

int32_t IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return SelfScriptBehaviour(self).IsInvoking(ManagedStringToUtf8(name).c_str()) ? 1 : 0;
}

void Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    SelfScriptBehaviour(self).CancelAllInvokes();
}

int32_t Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return SelfScriptBehaviour(self).IsInvokingAny() ? 1 : 0;
}

int32_t get_useGUILayout(ScriptingObjectPtr self)
{
    return SelfScriptBehaviour(self).GetUseGUILayout() ? 1 : 0;
}

void set_useGUILayout(ScriptingObjectPtr self, int32_t value)
{
    SelfScriptBehaviour(self).SetUseGUILayout(ManagedBoolean(value));
}

} // namespace

void RegisterScriptBehaviourBindings()
{
    RegisterBinding("VorlaEngine.ScriptBehaviour::Internal_CancelInvokeAll", &Internal_CancelInvokeAll);
    RegisterBinding("VorlaEngine.ScriptBehaviour::Internal_IsInvokingAll", &Internal_IsInvokingAll);
    RegisterBinding("VorlaEngine.ScriptBehaviour::Invoke", &Invoke);
    RegisterBinding("VorlaEngine.ScriptBehaviour::InvokeRepeating", &InvokeRepeating);
    RegisterBinding("VorlaEngine.ScriptBehaviour::CancelInvoke", &CancelInvoke);
    RegisterBinding("VorlaEngine.ScriptBehaviour::IsInvoking", &IsInvoking);
    RegisterBinding("VorlaEngine.ScriptBehaviour::StartCoroutine_Auto", &StartCoroutine_Auto);
    RegisterBinding("VorlaEngine.ScriptBehaviour::StartCoroutine", &StartCoroutine);
    RegisterBinding("VorlaEngine.ScriptBehaviour::StopCoroutine", &StopCoroutine);
    RegisterBinding("VorlaEngine.ScriptBehaviour::StopCoroutineViaEnumerator_Auto", &StopCoroutineViaEnumerator_Auto);
    RegisterBinding("VorlaEngine.ScriptBehaviour::StopCoroutine_Auto", &StopCoroutine_Auto);
    RegisterBinding("VorlaEngine.ScriptBehaviour::StopAllCoroutines", &StopAllCoroutines);
    RegisterBinding("VorlaEngine.ScriptBehaviour::get_useGUILayout", &get_useGUILayout);
    RegisterBinding("VorlaEngine.ScriptBehaviour::set_useGUILayout", &set_useGUILayout);
}
