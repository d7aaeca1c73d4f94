// Internal calls of VorlaEngine.AsyncOperation: the handle's m_Ptr holds one reference to
// the engine's operation. A null handle or a zero m_Ptr throws NullReferenceException
// "GetRef".
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/player/loading/AsyncOperation.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/bindings/AsyncOperationHandle.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

// The handle's first field.
AsyncOperation*& OperationSlot(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    return *static_cast<AsyncOperation**>(ManagedObjectUnbox(self));
}

AsyncOperation& OperationOrThrow(ScriptingObjectPtr self)
{
    AsyncOperation* operation = OperationSlot(self);
    if (operation == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    return *operation;
}

void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation& operation = OperationOrThrow(self);
    OperationSlot(self) = nullptr;
    operation.Release();
}

int32_t AsyncOperation_get_isDone(ScriptingObjectPtr self)
{
    return OperationOrThrow(self).IsDone() ? 1 : 0;
}

float AsyncOperation_get_progress(ScriptingObjectPtr self)
{
    return OperationOrThrow(self).GetProgress();
}

int32_t AsyncOperation_get_priority(ScriptingObjectPtr self)
{
    return OperationOrThrow(self).GetPriority();
}

void AsyncOperation_set_priority(ScriptingObjectPtr self, int32_t value)
{
    if (value < 0) {
        ReportLogMessage("Priority can't be set to negative value", 0, "", 55, kLogModeError, 0, 0, 0);
        value = 0;
    }
    OperationOrThrow(self).SetPriority(value);
}

int32_t AsyncOperation_get_allowSceneActivation(ScriptingObjectPtr self)
{
    return OperationOrThrow(self).GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_set_allowSceneActivation(ScriptingObjectPtr self, int32_t value)
{
    OperationOrThrow(self).SetAllowSceneActivation(ManagedBoolean(value));
}

} // namespace

ScriptingObjectPtr NewManagedAsyncOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingObjectPtr handle = ManagedObjectNew(engine.Class(engine.asyncOperation));
    if (handle == nullptr) {
        operation->Release();
        return nullptr;
    }
    *static_cast<AsyncOperation**>(ManagedObjectUnbox(handle)) = operation;
    return handle;
}

void RegisterAsyncOperationBindings()
{
    RegisterBinding("VorlaEngine.AsyncOperation::InternalDestroy", &AsyncOperation_InternalDestroy);
    RegisterBinding("VorlaEngine.AsyncOperation::get_isDone", &AsyncOperation_get_isDone);
    RegisterBinding("VorlaEngine.AsyncOperation::get_progress", &AsyncOperation_get_progress);
    RegisterBinding("VorlaEngine.AsyncOperation::get_priority", &AsyncOperation_get_priority);
    RegisterBinding("VorlaEngine.AsyncOperation::set_priority", &AsyncOperation_set_priority);
    RegisterBinding("VorlaEngine.AsyncOperation::get_allowSceneActivation", &AsyncOperation_get_allowSceneActivation);
    RegisterBinding("VorlaEngine.AsyncOperation::set_allowSceneActivation", &AsyncOperation_set_allowSceneActivation);
}
