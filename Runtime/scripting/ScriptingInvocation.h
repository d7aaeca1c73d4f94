// The one way native code calls a managed method: a stack object per call that carries the
// method, the target and the wishes about exception logging. A managed exception ends the
// call, is stored, logged and reported, and never propagates.
//
// The rule for every caller: after the call returns, hold no pointer taken before it. The
// method may have destroyed any object (its own, its GameObject, a parent, an asset);
// resolve what is still needed by instance id (or the caller's own handle) and stop when it
// is gone. LiveObject<T> (Runtime/objects/references/LiveObject.h) carries the rule.
#pragma once

#include <cstdint>

#include "Platform/tarnic/invoke/TarnicInvoke.h"
#include "Platform/tarnic/invoke/TarnicInvokeInline.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

class Object;

// Up to ten arguments; by-value arguments live in the list's own cells, so a list is
// neither copied nor moved once an argument has been pushed.
class ScriptingArgumentList
{
public:
    enum : int
    {
        kMaxArguments = 10
    };
    enum ArgumentType : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kEnum = 7,
        kInt64 = 8,
        kIntPtr = 9,
    };

    ScriptingArgumentList();
    ScriptingArgumentList(const ScriptingArgumentList&) = delete;
    ScriptingArgumentList& operator=(const ScriptingArgumentList&) = delete;

    void PushBoolean(bool value);
    void PushInt(int32_t value);
    void PushFloat(float value);
    void PushString(const char* utf8);
    void PushObject(ScriptingObjectPtr object);
    void PushStruct(void* value);
    void PushArray(ScriptingArrayPtr array);
    void PushEnum(int32_t value);
    void PushInt64(int64_t value);
    void PushIntPtr(void* value);

    int GetCount() const { return m_Count; }

    uint64_t m_Values[kMaxArguments];
    void* m_Arguments[kMaxArguments];
    int32_t m_Types[kMaxArguments];
    int32_t m_Count;

private:
    friend class ScriptingInvocation;
    // The next slot; false (logged) when the list is full.
    bool Reserve();
};

// True on this thread while an invocation hands the exception a call raised to the domain's
// unhandled-exception report: the invocation has logged it or was told not to, so the
// engine's catcher, which logs the chain through Debug.LogException, then writes nothing.
bool IsReportingInvocationException();

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method) : m_Method(method) {}
    ScriptingInvocationNoArgs(ScriptingObjectPtr object, ScriptingMethodPtr method) : m_Method(method), m_Object(object)
    {
    }
    virtual ~ScriptingInvocationNoArgs() = default;

    // The call; the caller's slot receives the exception (null when none was raised).
    // Inline: a caller that knows the invocation's type calls the runtime directly.
    virtual ScriptingObjectPtr Call(ScriptingObjectPtr* exception) { return Invoke(nullptr, 0, exception); }
    virtual bool Validate() { return true; }

    ScriptingObjectPtr CallIgnoringException();
    ScriptingObjectPtr ValidateAndCall();

    ScriptingMethodPtr m_Method = nullptr;
    ScriptingObjectPtr m_Object = nullptr;
    int32_t m_ObjectInstanceIDContextForException = 0;
    bool m_LogException = true;
    ScriptingObjectPtr m_Exception = nullptr;

protected:
    // Invokes with the arguments; stores, logs and reports an exception.
    ScriptingObjectPtr Invoke(void** arguments, int count, ScriptingObjectPtr* exception)
    {
        ScriptingObjectPtr localSlot;
        ScriptingObjectPtr* slot = exception != nullptr ? exception : &localSlot;
        if (m_Method == nullptr) [[unlikely]]
            return RefuseWithoutMethod(slot);
        ScriptingObjectPtr result = tarnic_runtime_invoke_object_slot(m_Method, m_Object, arguments, count, slot);
        if (*slot == nullptr) [[likely]]
            return result;
        return HandleRaised(*slot);
    }

private:
    // Clears the slot and logs that there is no method; null.
    static ScriptingObjectPtr RefuseWithoutMethod(ScriptingObjectPtr* slot);
    // Keeps, logs (when asked) and reports the exception; null.
    ScriptingObjectPtr HandleRaised(ScriptingObjectPtr exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodPtr method) : ScriptingInvocationNoArgs(method) {}
    ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethodPtr method)
        : ScriptingInvocationNoArgs(object, method)
    {
    }
    ScriptingInvocation(const ScriptingInvocation&) = delete;
    ScriptingInvocation& operator=(const ScriptingInvocation&) = delete;

    // The method by class and name (any parameter count, bases searched); empty when absent.
    static ScriptingMethodPtr ForNamedMethod(const char* assemblyName, const char* nameSpace, const char* className,
                                             const char* methodName);
    static ScriptingMethodPtr ForClassMethod(ScriptingClassPtr klass, const char* methodName);

    ScriptingObjectPtr Call(ScriptingObjectPtr* exception) override;
    bool Validate() override;
    bool CallReturningBoolean(ScriptingObjectPtr* exception);
    int32_t CallReturningInt(ScriptingObjectPtr* exception);
    // Drops trailing arguments the method does not take.
    void AdjustArgumentsToMatchMethod();

    ScriptingArgumentList m_Arguments;
};

// A parameterless call of a method (not null) on the object, its exception logged with the
// instance id as context and reported: what an invocation's CallIgnoringException does,
// without building one. For the per-frame messages, called for every behaviour: inline, so
// that the common call is the method's invoker called from the caller's frame.
void ReportMessageException(ScriptingObjectPtr exception, int32_t contextInstanceID);
// The same for a call known to pass tarnic_invoke_passes_checks.
inline void CallCheckedMessageNoArgs(ScriptingObjectPtr object, ScriptingMethodPtr method, int32_t contextInstanceID)
{
    if (ScriptingObjectPtr exception = tarnic_runtime_invoke_checked_no_args(method, object)) [[unlikely]]
        ReportMessageException(exception, contextInstanceID);
}
inline void CallMessageNoArgs(ScriptingObjectPtr object, ScriptingMethodPtr method, int32_t contextInstanceID)
{
    if (tarnic_invoke_passes_checks(method, object, 0)) [[likely]] {
        CallCheckedMessageNoArgs(object, method, contextInstanceID);
        return;
    }
    ScriptingObjectPtr exception;
    tarnic_runtime_invoke_object_slot(method, object, nullptr, 0, &exception);
    if (exception != nullptr)
        ReportMessageException(exception, contextInstanceID);
}

// Calls a static managed method with the wrapper of the native object as its argument.
ScriptingObjectPtr CallManagedMethodWithWrapperArgument(ScriptingMethodPtr method, Object* object);
