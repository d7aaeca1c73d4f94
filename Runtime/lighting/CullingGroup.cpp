#include "Runtime/lighting/CullingGroup.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/CullingGroupManager.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

CullingGroup::CullingGroup() : m_States(kMemLabelCulling), m_PreviousStates(kMemLabelCulling), m_Bands(kMemLabelCulling)
{
}

CullingGroup::~CullingGroup()
{
    Dispose();
}

void CullingGroup::SetBoundingSpheres(Vector4f* spheres, int32_t count)
{
    m_Spheres = count > 0 ? spheres : nullptr;
    m_SphereCount = spheres != nullptr && count > 0 ? count : 0;
    m_States.resize(static_cast<size_t>(m_SphereCount));
    m_PreviousStates.resize(static_cast<size_t>(m_SphereCount));
    for (int32_t i = 0; i < m_SphereCount; ++i)
        m_States[i] = m_PreviousStates[i] = 0;
}

void CullingGroup::SetBoundingDistances(const float* thresholds, int32_t count)
{
    m_Bands.clear();
    for (int32_t i = 0; thresholds != nullptr && i < count && i < kCullingGroupBandMask; ++i)
        m_Bands.push_back(thresholds[i]);
}

void CullingGroup::Dispose()
{
    if (m_Disposed)
        return;
    m_Disposed = true;
    if (m_ManagerIndex >= 0) {
        if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
            manager->Remove(*this);
        m_ManagerIndex = -1;
    }
    if (m_ManagedHandle != 0) {
        ManagedHandleFree(m_ManagedHandle);
        m_ManagedHandle = 0;
    }
    m_States = dynamic_array<uint8_t>(kMemLabelCulling);
    m_PreviousStates = dynamic_array<uint8_t>(kMemLabelCulling);
    m_Bands = dynamic_array<float>(kMemLabelCulling);
    m_Spheres = nullptr;
    m_SphereCount = 0;
}

void CullingGroup::SendEvents(CullingGroupEvent* events, int32_t count)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr method = engine.Method(engine.cullingGroup_SendEvents);
    if (method == nullptr || m_ManagedHandle == 0)
        return;
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.PushObject(ManagedHandleGetTarget(m_ManagedHandle));
    invocation.m_Arguments.PushIntPtr(events);
    invocation.m_Arguments.PushInt(count);
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
}

void CullingGroupDisposeNative(CullingGroup*& nativePointer)
{
    if (nativePointer == nullptr)
        return;
    nativePointer->Dispose();
    VorlaDelete(nativePointer, kMemLabelCulling);
    nativePointer = nullptr;
}

void CullingGroupFinalizerFailure(CullingGroup*& nativePointer)
{
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    if (nativePointer == nullptr)
        return;
    // The main thread may be culling with this group: it disposes it before its next cull.
    // Without a manager no camera culls groups any more: the record can go at once.
    if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
        manager->QueueDispose(nativePointer);
    else
        VorlaDelete(nativePointer, kMemLabelCulling);
    nativePointer = nullptr;
}
