#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicInvoker.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

namespace VorlaEngine {

namespace {

// An enumerator crosses as the object it is (interfaces are virtual bases).
TarnicObject* AsObject(Ref<System::Collections::IEnumerator> routine)
{
    return TarnicUpcast(routine.Get());
}

} // namespace

void ScriptBehaviour::Invoke(Ref<System::String> methodName, float time)
{
    typedef void (*Native)(ScriptBehaviour*, System::String*, float);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::Invoke(System.String,System.Single)")
    (this, methodName.Get(), time);
}

void ScriptBehaviour::InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate)
{
    typedef void (*Native)(ScriptBehaviour*, System::String*, float, float);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::InvokeRepeating(System.String,System.Single,System.Single)")
    (this, methodName.Get(), time, repeatRate);
}

void ScriptBehaviour::CancelInvoke(Ref<System::String> methodName)
{
    typedef void (*Native)(ScriptBehaviour*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::CancelInvoke(System.String)")(this, methodName.Get());
}

bool ScriptBehaviour::IsInvoking(Ref<System::String> methodName)
{
    typedef int32_t (*Native)(ScriptBehaviour*, System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::IsInvoking(System.String)")(this, methodName.Get()) != 0;
}

void ScriptBehaviour::Internal_CancelInvokeAll()
{
    typedef void (*Native)(ScriptBehaviour*);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::Internal_CancelInvokeAll()")(this);
}

bool ScriptBehaviour::Internal_IsInvokingAll()
{
    typedef int32_t (*Native)(ScriptBehaviour*);
    return TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::Internal_IsInvokingAll()")(this) != 0;
}

Ref<Coroutine> ScriptBehaviour::StartCoroutine_Auto(Ref<System::Collections::IEnumerator> routine)
{
    typedef Coroutine* (*Native)(ScriptBehaviour*, TarnicObject*);
    return TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)")(
        this, AsObject(routine));
}

Ref<Coroutine> ScriptBehaviour::StartCoroutine(Ref<System::String> methodName, Ref<System::Object> value)
{
    typedef Coroutine* (*Native)(ScriptBehaviour*, System::String*, System::Object*);
    return TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::StartCoroutine(System.String,System.Object)")(
        this, methodName.Get(), value.Get());
}

void ScriptBehaviour::StopCoroutine(Ref<System::String> methodName)
{
    typedef void (*Native)(ScriptBehaviour*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::StopCoroutine(System.String)")(this, methodName.Get());
}

void ScriptBehaviour::StopCoroutineViaEnumerator_Auto(Ref<System::Collections::IEnumerator> routine)
{
    typedef void (*Native)(ScriptBehaviour*, TarnicObject*);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)")
    (this, AsObject(routine));
}

void ScriptBehaviour::StopCoroutine_Auto(Ref<Coroutine> routine)
{
    typedef void (*Native)(ScriptBehaviour*, Coroutine*);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::StopCoroutine_Auto(VorlaEngine.Coroutine)")(this, routine.Get());
}

void ScriptBehaviour::StopAllCoroutines()
{
    typedef void (*Native)(ScriptBehaviour*);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::StopAllCoroutines()")(this);
}

bool ScriptBehaviour::get_useGUILayout()
{
    typedef int32_t (*Native)(ScriptBehaviour*);
    return TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::get_useGUILayout()")(this) != 0;
}

void ScriptBehaviour::set_useGUILayout(bool value)
{
    typedef void (*Native)(ScriptBehaviour*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.ScriptBehaviour::set_useGUILayout(System.Boolean)")(this, value ? 1 : 0);
}

} // namespace VorlaEngine

using VorlaEngine::Coroutine;
using VorlaEngine::ScriptBehaviour;
typedef Ref<System::String> StringRef;
typedef Ref<System::Collections::IEnumerator> RoutineRef;

TARNIC_DEFINE_CLASS(VorlaEngine::ScriptBehaviour, "VorlaEngine", "ScriptBehaviour", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ScriptBehaviour, print);
    TARNIC_METHOD(b, ScriptBehaviour, Invoke);
    TARNIC_METHOD(b, ScriptBehaviour, InvokeRepeating);
    VORLA_OVERLOAD(b, ScriptBehaviour, CancelInvoke, void(ScriptBehaviour::*)());
    VORLA_OVERLOAD(b, ScriptBehaviour, CancelInvoke, void(ScriptBehaviour::*)(StringRef));
    VORLA_OVERLOAD(b, ScriptBehaviour, IsInvoking, bool(ScriptBehaviour::*)());
    VORLA_OVERLOAD(b, ScriptBehaviour, IsInvoking, bool(ScriptBehaviour::*)(StringRef));
    TARNIC_METHOD(b, ScriptBehaviour, Internal_CancelInvokeAll);
    TARNIC_METHOD(b, ScriptBehaviour, Internal_IsInvokingAll);
    VORLA_OVERLOAD(b, ScriptBehaviour, StartCoroutine, Ref<Coroutine>(ScriptBehaviour::*)(RoutineRef));
    VORLA_OVERLOAD(b, ScriptBehaviour, StartCoroutine,
                   Ref<Coroutine>(ScriptBehaviour::*)(StringRef, Ref<System::Object>));
    VORLA_OVERLOAD(b, ScriptBehaviour, StartCoroutine, Ref<Coroutine>(ScriptBehaviour::*)(StringRef));
    TARNIC_METHOD(b, ScriptBehaviour, StartCoroutine_Auto);
    VORLA_OVERLOAD(b, ScriptBehaviour, StopCoroutine, void(ScriptBehaviour::*)(StringRef));
    VORLA_OVERLOAD(b, ScriptBehaviour, StopCoroutine, void(ScriptBehaviour::*)(RoutineRef));
    VORLA_OVERLOAD(b, ScriptBehaviour, StopCoroutine, void(ScriptBehaviour::*)(Ref<Coroutine>));
    TARNIC_METHOD(b, ScriptBehaviour, StopCoroutineViaEnumerator_Auto);
    TARNIC_METHOD(b, ScriptBehaviour, StopCoroutine_Auto);
    TARNIC_METHOD(b, ScriptBehaviour, StopAllCoroutines);
    TARNIC_METHOD(b, ScriptBehaviour, get_useGUILayout);
    TARNIC_METHOD(b, ScriptBehaviour, set_useGUILayout);
})
