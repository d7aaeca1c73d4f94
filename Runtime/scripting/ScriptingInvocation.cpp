#include "Runtime/scripting/ScriptingInvocation.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

ScriptingArgumentList::ScriptingArgumentList()
{
    std::memset(this, 0, sizeof(*this));
}

bool ScriptingArgumentList::Reserve()
{
    if (m_Count < kMaxArguments)
        return true;
    ErrorString("ScriptingArgumentList: at most 10 arguments can be passed");
    return false;
}

#define VORLA_PUSH_VALUE(typeCode, valueType, value)                                                                   \
    if (!Reserve())                                                                                                    \
        return;                                                                                                        \
    {                                                                                                                  \
        valueType stored = (value);                                                                                    \
        std::memcpy(&m_Values[m_Count], &stored, sizeof(stored));                                                      \
        m_Arguments[m_Count] = &m_Values[m_Count];                                                                     \
        m_Types[m_Count] = (typeCode);                                                                                 \
        ++m_Count;                                                                                                     \
    }

#define VORLA_PUSH_POINTER(typeCode, pointer)                                                                          \
    if (!Reserve())                                                                                                    \
        return;                                                                                                        \
    m_Arguments[m_Count] = (pointer);                                                                                  \
    m_Types[m_Count] = (typeCode);                                                                                     \
    ++m_Count;

void ScriptingArgumentList::PushBoolean(bool value)
{
    VORLA_PUSH_VALUE(kBoolean, uint8_t, value ? 1 : 0)
}
void ScriptingArgumentList::PushInt(int32_t value)
{
    VORLA_PUSH_VALUE(kInt, int32_t, value)
}
void ScriptingArgumentList::PushFloat(float value)
{
    VORLA_PUSH_VALUE(kFloat, float, value)
}
void ScriptingArgumentList::PushEnum(int32_t value)
{
    VORLA_PUSH_VALUE(kEnum, int32_t, value)
}
void ScriptingArgumentList::PushInt64(int64_t value)
{
    VORLA_PUSH_VALUE(kInt64, int64_t, value)
}
void ScriptingArgumentList::PushIntPtr(void* value)
{
    VORLA_PUSH_VALUE(kIntPtr, void*, value)
}
void ScriptingArgumentList::PushString(const char* utf8)
{
    VORLA_PUSH_POINTER(kString, ManagedStringFromUtf8(utf8))
}
void ScriptingArgumentList::PushObject(ScriptingObjectPtr object)
{
    VORLA_PUSH_POINTER(kObject, object)
}
void ScriptingArgumentList::PushStruct(void* value)
{
    VORLA_PUSH_POINTER(kStruct, value)
}
void ScriptingArgumentList::PushArray(ScriptingArrayPtr array)
{
    VORLA_PUSH_POINTER(kArray, array)
}

#undef VORLA_PUSH_VALUE
#undef VORLA_PUSH_POINTER

namespace {
thread_local bool t_ReportingInvocationException = false;
}

bool IsReportingInvocationException()
{
    return t_ReportingInvocationException;
}

namespace {

// Logs (when asked) and reports an exception a call raised. The invocation alone decides
// whether it is logged, so the report's catcher writes no entry of its own.
__attribute__((noinline)) void HandleException(ScriptingObjectPtr exception, bool log, int32_t contextInstanceID)
{
    if (log)
        LogManagedException(exception, contextInstanceID, nullptr);
    const bool outer = t_ReportingInvocationException;
    t_ReportingInvocationException = true;
    ManagedRuntimeReportUnhandledException(exception);
    t_ReportingInvocationException = outer;
}

} // namespace

ScriptingObjectPtr ScriptingInvocationNoArgs::RefuseWithoutMethod(ScriptingObjectPtr* slot)
{
    *slot = nullptr;
    ErrorString("A managed method without a method record can not be invoked");
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::HandleRaised(ScriptingObjectPtr exception)
{
    m_Exception = exception;
    HandleException(exception, m_LogException, m_ObjectInstanceIDContextForException);
    return nullptr;
}

void ReportMessageException(ScriptingObjectPtr exception, int32_t contextInstanceID)
{
    HandleException(exception, true, contextInstanceID);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::CallIgnoringException()
{
    ScriptingObjectPtr exception = nullptr;
    return Call(&exception);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::ValidateAndCall()
{
    return Validate() ? CallIgnoringException() : nullptr;
}

ScriptingMethodPtr ScriptingInvocation::ForNamedMethod(const char* assemblyName, const char* nameSpace,
                                                       const char* className, const char* methodName)
{
    ScriptingClassPtr klass = ManagedClassFromNamespaceAndName(assemblyName, nameSpace, className);
    return klass != nullptr ? ManagedClassFindMethodByName(klass, methodName, -1) : nullptr;
}

ScriptingMethodPtr ScriptingInvocation::ForClassMethod(ScriptingClassPtr klass, const char* methodName)
{
    return klass != nullptr ? ManagedClassFindMethodByName(klass, methodName, -1) : nullptr;
}

ScriptingObjectPtr ScriptingInvocation::Call(ScriptingObjectPtr* exception)
{
    return Invoke(m_Arguments.m_Arguments, m_Arguments.m_Count, exception);
}

bool ScriptingInvocation::Validate()
{
    return ScriptingInvocationNoArgs::Validate() && m_Arguments.m_Count == ManagedMethodGetParameterCount(m_Method);
}

bool ScriptingInvocation::CallReturningBoolean(ScriptingObjectPtr* exception)
{
    ScriptingObjectPtr slot = nullptr;
    ScriptingObjectPtr result = Call(&slot);
    if (exception != nullptr)
        *exception = slot;
    if (slot != nullptr || result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(ManagedObjectUnbox(result)) != 0;
}

int32_t ScriptingInvocation::CallReturningInt(ScriptingObjectPtr* exception)
{
    ScriptingObjectPtr slot = nullptr;
    ScriptingObjectPtr result = Call(&slot);
    if (exception != nullptr)
        *exception = slot;
    if (slot != nullptr || result == nullptr)
        return 0;
    int32_t value;
    std::memcpy(&value, ManagedObjectUnbox(result), sizeof(value));
    return value;
}

void ScriptingInvocation::AdjustArgumentsToMatchMethod()
{
    const int parameters = ManagedMethodGetParameterCount(m_Method);
    if (parameters < m_Arguments.m_Count)
        m_Arguments.m_Count = parameters;
}

ScriptingObjectPtr CallManagedMethodWithWrapperArgument(ScriptingMethodPtr method, Object* object)
{
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.PushObject(GetManagedWrapper(object));
    ScriptingObjectPtr exception = nullptr;
    return invocation.Call(&exception);
}
