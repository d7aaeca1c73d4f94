// The yield instructions a coroutine hands to the engine, the Coroutine and AsyncOperation
// objects that carry native records, and SetupCoroutine, which the engine calls to step an
// enumerator and to call a script method by name with a converted argument.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"

namespace VorlaEngine {

class YieldInstruction : public System::Object
{
    TARNIC_CLASS(YieldInstruction, System::Object)
};

// Holds the engine's coroutine record; releases it when collected.
class Coroutine final : public YieldInstruction
{
    TARNIC_CLASS(Coroutine, YieldInstruction)
    void Finalize() override;

    void* m_Ptr;
};

// Holds one reference to the engine's asynchronous operation, dropped when collected.
class AsyncOperation : public YieldInstruction
{
    TARNIC_CLASS(AsyncOperation, YieldInstruction)
    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t value);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool value);
    void Finalize() override;

    void* m_Ptr;

private:
    void InternalDestroy();
};

class WaitForSeconds final : public YieldInstruction
{
    TARNIC_CLASS_WITH_CTORS(WaitForSeconds, YieldInstruction)
    explicit WaitForSeconds(float seconds) : m_DelaySeconds(seconds) {}

    float m_DelaySeconds;
};

class WaitForFixedUpdate final : public YieldInstruction
{
    TARNIC_CLASS(WaitForFixedUpdate, YieldInstruction)
};

class WaitForEndOfFrame final : public YieldInstruction
{
    TARNIC_CLASS(WaitForEndOfFrame, YieldInstruction)
};

class SetupCoroutine final : public System::Object
{
    TARNIC_CLASS(SetupCoroutine, System::Object)
    // Writes MoveNext's answer through the pointer.
    // The address travels as a pointer-sized integer: the runtime's invoker passes a void*
    // parameter as an object reference.
    static void InvokeMoveNext(Ref<System::Collections::IEnumerator> enumerator, void* returnValueAddress);
    // The first method of that name whose parameters take the argument (none when null).
    static Ref<System::Object> InvokeMember(Ref<System::Object> behaviour, Ref<System::String> name,
                                            Ref<System::Object> variable);
};

} // namespace VorlaEngine
