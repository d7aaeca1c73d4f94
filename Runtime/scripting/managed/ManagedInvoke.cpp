// Method invocation and method queries over the managed runtime.
#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/invoke/TarnicAppDomain.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

ScriptingObjectPtr ManagedMethodRuntimeInvoke(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                              int argumentCount, ScriptingObjectPtr* exception)
{
    System::Exception* raised = nullptr;
    ScriptingObjectPtr result = tarnic_runtime_invoke(method, object, arguments, argumentCount, &raised);
    if (exception != nullptr)
        *exception = raised;
    return result;
}

ScriptingObjectPtr ManagedMethodRuntimeInvokeNoArgs(ScriptingMethodPtr method, ScriptingObjectPtr object,
                                                    ScriptingObjectPtr* exception)
{
    return ManagedMethodRuntimeInvoke(method, object, nullptr, 0, exception);
}

void ManagedRuntimeReportUnhandledException(ScriptingObjectPtr exception)
{
    System::Exception* managed = TarnicIsInst<System::Exception>(exception);
    if (managed != nullptr)
        tarnic_unhandled_exception(managed);
}

int ManagedMethodGetParameterCount(ScriptingMethodPtr method)
{
    return method != nullptr ? method->m_ParameterCount : 0;
}

const char* ManagedMethodGetName(ScriptingMethodPtr method)
{
    return method != nullptr ? method->m_Name : "";
}

ScriptingTypePtr ManagedMethodGetParameterTypeRecord(ScriptingMethodPtr method, int index)
{
    if (method == nullptr || index < 0 || index >= method->m_ParameterCount || method->m_ParameterTypes == nullptr)
        return nullptr;
    return method->m_ParameterTypes[index];
}

ScriptingTypePtr ManagedMethodGetReturnType(ScriptingMethodPtr method)
{
    return method != nullptr ? method->m_ReturnType : nullptr;
}

bool ManagedMethodIsInstance(ScriptingMethodPtr method)
{
    return method != nullptr && (method->m_Flags & kTarnicMethodStatic) == 0;
}

ScriptingMethodPtr ManagedObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return tarnic_object_get_virtual_method(object, method);
}
