// VorlaEngine.EventSystems.PhysicsRaycaster: the 3D colliders along the ray from its camera
// (the Camera on its object, else the main camera) through the pointer, nearest first.
// VorlaEngine.EventSystems.Physics2DRaycaster: the 2D colliders the same ray crosses.
#pragma once

#include <cstdint>

#include "Scripting/UI/events/RaycasterBase.h"
#include "Scripting/VorlaEngine/math/LayerMask.h"

namespace VorlaEngine::EventSystems {

class PhysicsRaycaster : public RaycasterBase
{
    TARNIC_CLASS_WITH_CTORS(PhysicsRaycaster, RaycasterBase)
    PhysicsRaycaster();

    static constexpr int32_t kNoEventMaskSet = -1;

    Ref<Camera> get_eventCamera() override;
    // The camera's depth; 0xFFFFFF without a camera.
    virtual int32_t get_depth();
    // The camera's culling mask and the event mask; all layers without a camera.
    virtual int32_t get_finalEventMask();
    LayerMask get_eventMask() const { return m_EventMask; }
    void set_eventMask(LayerMask value) { m_EventMask = value; }
    void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override;

    Ref<Camera> m_EventCamera;
    LayerMask m_EventMask;
};

class Physics2DRaycaster final : public PhysicsRaycaster
{
    TARNIC_CLASS(Physics2DRaycaster, PhysicsRaycaster)

    void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override;
};

} // namespace VorlaEngine::EventSystems
