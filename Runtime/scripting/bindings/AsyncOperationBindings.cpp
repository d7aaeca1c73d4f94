// Internal calls of VorlaEngine.AsyncOperation: the handle's m_Ptr holds one reference to
// the engine's operation. A null handle or a zero m_Ptr throws NullReferenceException
// "GetRef".
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/player/loading/AssetBundleLoadOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/AsyncOperationHandle.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/serialization/async/AsyncOperation.h"
#include "Runtime/serialization/bundles/AssetBundleManager.h"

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

// Waits for the bundle load, stepping the preload manager on this thread; the handle is
// read again each time (a step may run scripts). Null when the load failed.
ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    for (;;) {
        AsyncOperation& operation = OperationOrThrow(self);
        if (operation.IsDone()) {
            auto* load = dynamic_cast<AssetBundleLoadFromAsyncOperation*>(&operation);
            Object* bundle = load != nullptr && load->GetResult() != 0 ? PPtrToObject(load->GetResult()) : nullptr;
            return bundle != nullptr ? GetManagedWrapper(bundle) : nullptr;
        }
        GetPreloadManager().UpdatePreloading();
    }
}

AssetBundleLoadFromAsyncOperation* BundleLoadOrNull(ScriptingObjectPtr self)
{
    return dynamic_cast<AssetBundleLoadFromAsyncOperation*>(&OperationOrThrow(self));
}

uint32_t AssetBundleCreateRequest_get_compatibilityChecks(ScriptingObjectPtr self)
{
    AssetBundleLoadFromAsyncOperation* load = BundleLoadOrNull(self);
    return load != nullptr ? load->GetCompatibilityChecks() : 0;
}

void AssetBundleCreateRequest_set_compatibilityChecks(ScriptingObjectPtr self, uint32_t value)
{
    if (AssetBundleLoadFromAsyncOperation* load = BundleLoadOrNull(self))
        load->SetCompatibilityChecks(value);
}

// The request's loaded assets whose wrappers are of its requested managed type (any
// engine object when it names none), in the request's order; completes the request first.
void CollectRequestedAssets(ScriptingObjectPtr self, dynamic_array<ScriptingObjectPtr>& out, bool firstOnly)
{
    auto* request = dynamic_cast<AssetBundleAssetRequest*>(&OperationOrThrow(self));
    if (request == nullptr)
        return;
    dynamic_array<Object*> assets(kMemLabelTempAlloc);
    request->GetAllAssets(assets);
    auto requested = static_cast<ScriptingClassPtr>(request->m_RequestedType);
    for (Object* asset : assets) {
        ScriptingObjectPtr wrapper = asset != nullptr ? GetManagedWrapper(asset) : nullptr;
        if (wrapper == nullptr)
            continue;
        if (requested != nullptr && !ManagedClassIsSubclassOf(ManagedObjectGetClass(wrapper), requested))
            continue;
        out.push_back(wrapper);
        if (firstOnly)
            return;
    }
}

ScriptingObjectPtr AssetBundleRequest_get_asset(ScriptingObjectPtr self)
{
    dynamic_array<ScriptingObjectPtr> found(kMemLabelTempAlloc);
    CollectRequestedAssets(self, found, true);
    return found.empty() ? nullptr : found[0];
}

ScriptingArrayPtr AssetBundleRequest_get_allAssets(ScriptingObjectPtr self)
{
    dynamic_array<ScriptingObjectPtr> found(kMemLabelTempAlloc);
    CollectRequestedAssets(self, found, false);
    ScriptingArrayPtr array =
        ManagedArrayNew(GetScriptingManager()->ManagedClassForClassID(0), static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        ManagedArraySetReference(array, static_cast<int32_t>(i), found[i]);
    return array;
}

} // namespace

ScriptingObjectPtr NewManagedAsyncOperation(AsyncOperation* operation)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    return NewManagedAsyncOperationOfClass(operation, engine.Class(engine.asyncOperation));
}

ScriptingObjectPtr NewManagedAsyncOperationOfClass(AsyncOperation* operation, ScriptingClassPtr handleClass)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr handle = handleClass != nullptr ? ManagedObjectNew(handleClass) : nullptr;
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
    RegisterBinding("VorlaEngine.AssetBundleCreateRequest::get_assetBundle", &AssetBundleCreateRequest_get_assetBundle);
    RegisterBinding("VorlaEngine.AssetBundleCreateRequest::get_compatibilityChecks",
                    &AssetBundleCreateRequest_get_compatibilityChecks);
    RegisterBinding("VorlaEngine.AssetBundleCreateRequest::set_compatibilityChecks",
                    &AssetBundleCreateRequest_set_compatibilityChecks);
    RegisterBinding("VorlaEngine.AssetBundleRequest::get_asset", &AssetBundleRequest_get_asset);
    RegisterBinding("VorlaEngine.AssetBundleRequest::get_allAssets", &AssetBundleRequest_get_allAssets);
}
