// VorlaEngine.ScriptBehaviour: the base of every game script attached to a GameObject.
// Its constructor creates no engine object: the engine makes the script instance for its
// component. Coroutines and delayed invocation are internal calls that check their
// arguments natively.
#pragma once

#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"

namespace VorlaEngine {

class ScriptBehaviour : public Behaviour
{
    TARNIC_CLASS(ScriptBehaviour, Behaviour)

    // Debug.Log of the message.
    static void print(Ref<System::Object> message);
    void Invoke(Ref<System::String> methodName, float time);
    void InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate);
    void CancelInvoke() { Internal_CancelInvokeAll(); }
    void CancelInvoke(Ref<System::String> methodName);
    bool IsInvoking() { return Internal_IsInvokingAll(); }
    bool IsInvoking(Ref<System::String> methodName);
    void Internal_CancelInvokeAll();
    bool Internal_IsInvokingAll();

    Ref<Coroutine> StartCoroutine(Ref<System::Collections::IEnumerator> routine)
    {
        return StartCoroutine_Auto(routine);
    }
    Ref<Coroutine> StartCoroutine_Auto(Ref<System::Collections::IEnumerator> routine);
    Ref<Coroutine> StartCoroutine(Ref<System::String> methodName, Ref<System::Object> value);
    Ref<Coroutine> StartCoroutine(Ref<System::String> methodName) { return StartCoroutine(methodName, nullptr); }
    void StopCoroutine(Ref<System::String> methodName);
    void StopCoroutine(Ref<System::Collections::IEnumerator> routine) { StopCoroutineViaEnumerator_Auto(routine); }
    void StopCoroutine(Ref<Coroutine> routine) { StopCoroutine_Auto(routine); }
    void StopCoroutineViaEnumerator_Auto(Ref<System::Collections::IEnumerator> routine);
    void StopCoroutine_Auto(Ref<Coroutine> routine);
    void StopAllCoroutines();

    bool get_useGUILayout();
    void set_useGUILayout(bool value);
};

} // namespace VorlaEngine
