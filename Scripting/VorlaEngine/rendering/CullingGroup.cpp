#include "Scripting/VorlaEngine/rendering/CullingGroup.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace VorlaEngine {

// The native events: the managed value's six bytes padded to 8.
constexpr size_t kEventStride = 8;
static_assert(sizeof(CullingStateChange) == kEventStride, "culling events are 8 bytes apart");

void CullingGroup::Finalize()
{
    try {
        if (m_Ptr != nullptr)
            FinalizerFailure();
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

void CullingGroup::set_targetCamera(Ref<Camera> value)
{
    typedef void (*Native)(CullingGroup*, Camera*);
    TARNIC_ICALL(Native, "VorlaEngine.CullingGroup::set_targetCamera(VorlaEngine.Camera)")(this, value.Get());
}

void CullingGroup::SetBoundingSpheres(Ref<Array<BoundingSphere>> spheres)
{
    typedef void (*Native)(CullingGroup*, Array<BoundingSphere>*);
    TARNIC_ICALL(Native, "VorlaEngine.CullingGroup::SetBoundingSpheres(VorlaEngine.BoundingSphere[])")
    (this, spheres.Get());
}

void CullingGroup::Dispose()
{
    typedef void (*Native)(CullingGroup*);
    TARNIC_ICALL(Native, "VorlaEngine.CullingGroup::Dispose()")(this);
}

void CullingGroup::Init()
{
    typedef void (*Native)(CullingGroup*);
    TARNIC_ICALL(Native, "VorlaEngine.CullingGroup::Init()")(this);
}

void CullingGroup::FinalizerFailure()
{
    typedef void (*Native)(CullingGroup*);
    TARNIC_ICALL(Native, "VorlaEngine.CullingGroup::FinalizerFailure()")(this);
}

void CullingGroup::SendEvents(Ref<CullingGroup> group, void* events, int32_t count)
{
    Ref<StateChanged> handler = group->m_StateChangeHandler; // a null group throws here
    if (!handler || count <= 0)
        return;
    const char* data = static_cast<const char*>(events);
    for (int32_t i = 0; i < count; ++i) {
        const CullingStateChange change = *reinterpret_cast<const CullingStateChange*>(data + i * kEventStride);
        group->m_StateChangeHandler->Invoke(change);
    }
}

} // namespace VorlaEngine

using VorlaEngine::BoundingSphere;
using VorlaEngine::CullingGroup;
using VorlaEngine::CullingStateChange;

TARNIC_DEFINE_STRUCT(VorlaEngine::CullingStateChange, "VorlaEngine", "CullingStateChange", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, CullingStateChange, m_Index);
    TARNIC_STRUCT_FIELD(b, CullingStateChange, m_FormerState);
    TARNIC_STRUCT_FIELD(b, CullingStateChange, m_NewState);
    TARNIC_METHOD(b, CullingStateChange, get_index);
    TARNIC_METHOD(b, CullingStateChange, get_isVisible);
    TARNIC_METHOD(b, CullingStateChange, get_wasVisible);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::BoundingSphere, "VorlaEngine", "BoundingSphere", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, BoundingSphere, position);
    TARNIC_STRUCT_FIELD(b, BoundingSphere, radius);
})
TARNIC_DEFINE_CLASS(VorlaEngine::CullingGroup::StateChanged, "VorlaEngine", "StateChanged", [](TarnicClassBuilder& b) {
    TarnicDelegateMembers<CullingGroup::StateChanged>(b);
    b.DeclaringClass(&CullingGroup::StaticClass);
})
TARNIC_DEFINE_CLASS(VorlaEngine::CullingGroup, "VorlaEngine", "CullingGroup", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &CullingGroup::m_Ptr, kTarnicFieldNotSerialized);
    b.Field("m_StateChangeHandler", &CullingGroup::m_StateChangeHandler, kTarnicFieldNotSerialized);
    b.Finalizer();
    TARNIC_METHOD(b, CullingGroup, get_onStateChanged);
    TARNIC_METHOD(b, CullingGroup, set_onStateChanged);
    TARNIC_METHOD(b, CullingGroup, set_targetCamera);
    TARNIC_METHOD(b, CullingGroup, SetBoundingSpheres);
    TARNIC_METHOD(b, CullingGroup, Dispose);
    TARNIC_METHOD(b, CullingGroup, SendEvents);
})
