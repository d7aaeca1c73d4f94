// VorlaEngine.CullingGroup: a script's bounding spheres that the target camera's cull
// evaluates; the changes of the spheres' states reach the group's handler as events, on the
// main thread right after the cull. A group owns native memory: call Dispose on the main
// thread (the finalizer of an undisposed group reports it).
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {

class Camera;

// The state bytes of one sphere before and after a cull (bit 7 visible, bits 0-6 its
// distance band).
struct CullingStateChange
{
    TARNIC_STRUCT(CullingStateChange)
    int32_t m_Index;
    uint8_t m_FormerState;
    uint8_t m_NewState;

    int32_t get_index() const { return m_Index; }
    bool get_isVisible() const { return (m_NewState & 0x80) != 0; }
    bool get_wasVisible() const { return (m_FormerState & 0x80) != 0; }
};

struct BoundingSphere
{
    TARNIC_STRUCT(BoundingSphere)
    Vector3 position;
    float radius;

    BoundingSphere() = default;
    BoundingSphere(Vector3 inPosition, float inRadius) : position(inPosition), radius(inRadius) {}
};

class CullingGroup : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CullingGroup, System::Object)

    class StateChanged final : public System::DelegateOf<void(CullingStateChange)>
    {
        TARNIC_DELEGATE(StateChanged, void(CullingStateChange))
    };

    CullingGroup() { Init(); }
    // An undisposed group reports the missing Dispose and is freed; the base runs after it.
    void Finalize() override;

    Ref<StateChanged> get_onStateChanged() { return m_StateChangeHandler; }
    void set_onStateChanged(Ref<StateChanged> value) { m_StateChangeHandler = value; }
    // Only the target camera's cull sends events; null: none does.
    void set_targetCamera(Ref<Camera> value);
    // The spheres are copied; every sphere's state starts again at 0.
    void SetBoundingSpheres(Ref<Array<BoundingSphere>> spheres);
    // Frees the native group; a second call does nothing.
    void Dispose();

    // Called by the engine with a batch of events (8 bytes each). The handler is read again
    // before every event: one removed by a callback makes the next event throw
    // System.NullReferenceException.
    static void SendEvents(Ref<CullingGroup> group, void* events, int32_t count);

    void Init();
    void FinalizerFailure();

    void* m_Ptr;
    Ref<StateChanged> m_StateChangeHandler;
};

} // namespace VorlaEngine
