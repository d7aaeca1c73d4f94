// Internal calls of VorlaEngine.CullingGroup, whose first field m_Ptr holds its native group.
// The group refers to its managed object through a weak handle, so an undisposed group can
// be collected and its finalizer report it; its spheres are copied into the native record.
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/CullingGroup.h"
#include "Runtime/lighting/CullingGroupManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/NativeHandleSlot.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

class ScriptCullingGroup final : public CullingGroup
{
public:
    explicit ScriptCullingGroup(ScriptingGCHandle handle) : m_Spheres(kMemLabelCulling), m_Handle(handle)
    {
        SetManagedHandle(handle);
    }
    void SetSpheres(const Vector4f* spheres, int32_t count)
    {
        m_Spheres.clear();
        for (int32_t i = 0; i < count; ++i)
            m_Spheres.push_back(spheres[i]);
        SetBoundingSpheres(m_Spheres.data(), count);
    }
    // A collected object awaiting its finalizer's queued dispose gets no events.
    void SendEvents(CullingGroupEvent* events, int32_t count) override
    {
        if (ManagedHandleGetTarget(m_Handle) != nullptr)
            CullingGroup::SendEvents(events, count);
    }

private:
    dynamic_array<Vector4f> m_Spheres;
    ScriptingGCHandle m_Handle;
};

CullingGroup*& Slot(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ThrowManagedNullReferenceNoMessage();
    return NativeHandleSlot<CullingGroup>(self);
}

ScriptCullingGroup& SelfCullingGroup(ScriptingObjectPtr self)
{
    return static_cast<ScriptCullingGroup&>(NativeHandleOrThrow<CullingGroup>(self));
}

void CullingGroup_Init(ScriptingObjectPtr self)
{
    CullingGroup*& slot = Slot(self);
    ScriptCullingGroup* group = VorlaNew<ScriptCullingGroup>(kMemLabelCulling, ManagedHandleNewWeak(self));
    if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
        manager->Add(*group);
    slot = group;
}

void CullingGroup_Dispose(ScriptingObjectPtr self)
{
    CullingGroupDisposeNative(Slot(self));
}

void CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
{
    CullingGroupFinalizerFailure(Slot(self));
}

// Null (or a destroyed camera) leaves the group without a target: no camera sends it events.
void CullingGroup_set_targetCamera(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    ScriptCullingGroup& group = SelfCullingGroup(self);
    const Object* native = static_cast<const Object*>(ManagedObjectGetNativePtr(camera));
    group.SetTargetCamera(native != nullptr ? native->GetInstanceID() : 0);
}

// Each sphere is four floats (centre, radius); every state starts again at 0.
void CullingGroup_SetBoundingSpheres(ScriptingObjectPtr self, ScriptingArrayPtr spheres)
{
    ScriptCullingGroup& group = SelfCullingGroup(self);
    const int32_t count = ManagedArrayLength(spheres);
    const Vector4f* first =
        count > 0 ? static_cast<const Vector4f*>(ManagedArrayElementAddress(spheres, 0, sizeof(Vector4f))) : nullptr;
    group.SetSpheres(first, count);
}

} // namespace

void RegisterCullingGroupBindings()
{
    RegisterBinding("VorlaEngine.CullingGroup::Init", &CullingGroup_Init);
    RegisterBinding("VorlaEngine.CullingGroup::Dispose", &CullingGroup_Dispose);
    RegisterBinding("VorlaEngine.CullingGroup::FinalizerFailure", &CullingGroup_FinalizerFailure);
    RegisterBinding("VorlaEngine.CullingGroup::set_targetCamera", &CullingGroup_set_targetCamera);
    RegisterBinding("VorlaEngine.CullingGroup::SetBoundingSpheres", &CullingGroup_SetBoundingSpheres);
}
