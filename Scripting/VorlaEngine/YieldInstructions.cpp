#include "Scripting/VorlaEngine/YieldInstructions.h"

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"

namespace VorlaEngine {

void Coroutine::Finalize()
{
    if (m_Ptr == nullptr)
        return;
    typedef void (*Native)(Coroutine*);
    TARNIC_ICALL(Native, "VorlaEngine.Coroutine::ReleaseCoroutine()")(this);
    m_Ptr = nullptr;
}

void SetupCoroutine::InvokeMoveNext(Ref<System::Collections::IEnumerator> enumerator, void* returnValueAddress)
{
    if (returnValueAddress == nullptr)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), "Return value address cannot be 0.");
    *static_cast<bool*>(returnValueAddress) = enumerator->MoveNext();
}

Ref<System::Object> SetupCoroutine::InvokeMember(Ref<System::Object> behaviour, Ref<System::String> name,
                                                 Ref<System::Object> variable)
{
    Ref<Array<Ref<TarnicObject>>> arguments;
    if (variable != nullptr) {
        arguments = Array<Ref<TarnicObject>>::New(1);
        arguments[0] = Ref<TarnicObject>(TarnicUpcast(variable.Get()));
    }
    return Ref<System::Object>(static_cast<System::Object*>(tarnic_runtime_invoke_member(
        TarnicUpcast(behaviour.Get()), tarnic_string_to_utf8(name.Get()).c_str(), arguments.Get())));
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::YieldInstruction, "VorlaEngine", "YieldInstruction", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Coroutine, "VorlaEngine", "Coroutine", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &Coroutine::m_Ptr, kTarnicFieldNotSerialized);
    b.Finalizer();
})
TARNIC_DEFINE_CLASS(VorlaEngine::AsyncOperation, "VorlaEngine", "AsyncOperation", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &AsyncOperation::m_Ptr, kTarnicFieldNotSerialized);
    b.Finalizer();
    TARNIC_METHOD(b, AsyncOperation, get_isDone);
    TARNIC_METHOD(b, AsyncOperation, get_progress);
    TARNIC_METHOD(b, AsyncOperation, get_priority);
    TARNIC_METHOD(b, AsyncOperation, set_priority);
    TARNIC_METHOD(b, AsyncOperation, get_allowSceneActivation);
    TARNIC_METHOD(b, AsyncOperation, set_allowSceneActivation);
})
TARNIC_DEFINE_CLASS(VorlaEngine::WaitForSeconds, "VorlaEngine", "WaitForSeconds",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, WaitForSeconds, m_DelaySeconds); })
TARNIC_DEFINE_CLASS(VorlaEngine::WaitForFixedUpdate, "VorlaEngine", "WaitForFixedUpdate", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::WaitForEndOfFrame, "VorlaEngine", "WaitForEndOfFrame", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::SetupCoroutine, "VorlaEngine", "SetupCoroutine", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, SetupCoroutine, InvokeMoveNext);
    TARNIC_METHOD(b, SetupCoroutine, InvokeMember);
})
