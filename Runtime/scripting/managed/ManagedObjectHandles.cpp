// Pinned handles and native pointers of managed wrappers, over the runtime's collector.
#include "Runtime/scripting/ScriptingObjectHandles.h"

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicObject.h"

ScriptingGCHandle ManagedHandleNewPinned(ScriptingObjectPtr object)
{
    return object != nullptr ? tarnic_gchandle_new_pinned(object) : 0;
}

ScriptingGCHandle ManagedHandleNewWeak(ScriptingObjectPtr object)
{
    return object != nullptr ? tarnic_gchandle_new_weak(object) : 0;
}

void ManagedHandleFree(ScriptingGCHandle handle)
{
    tarnic_gchandle_free(handle);
}

void ManagedObjectSetNativePtr(ScriptingObjectPtr object, void* native)
{
    if (object == nullptr)
        return;
    // m_NativeObject is the first instance field of every managed engine object.
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kTarnicObjectHeaderSize) = native;
}
