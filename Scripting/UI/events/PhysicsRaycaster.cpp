#include "Scripting/UI/events/PhysicsRaycaster.h"

#include <algorithm>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/physics/Colliders.h"
#include "Scripting/VorlaEngine/physics/Physics.h"
#include "Scripting/VorlaEngine/physics/Physics2D.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace VorlaEngine::EventSystems {

PhysicsRaycaster::PhysicsRaycaster()
{
    m_EventMask = LayerMask::op_Implicit(kNoEventMaskSet);
}

Ref<Camera> PhysicsRaycaster::get_eventCamera()
{
    if (!Object::op_Implicit(m_EventCamera))
        m_EventCamera = GetComponent<Camera>();
    return m_EventCamera ? m_EventCamera : Camera::get_main();
}

int32_t PhysicsRaycaster::get_depth()
{
    Ref<Camera> camera = get_eventCamera();
    return Object::op_Implicit(camera) ? static_cast<int32_t>(camera->get_depth()) : 0xFFFFFF;
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    Ref<Camera> camera = get_eventCamera();
    return Object::op_Implicit(camera) ? camera->get_cullingMask() & m_EventMask.m_Mask : kNoEventMaskSet;
}

void PhysicsRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
{
    Ref<Camera> camera = get_eventCamera();
    if (!Object::op_Implicit(camera))
        return;
    Ray ray = camera->ScreenPointToRay(Vector2::op_Implicit(eventData->get_position()));
    const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    Ref<Array<RaycastHit>> hits = Physics::RaycastAll(ray, distance, get_finalEventMask());
    const int32_t count = hits ? hits->get_Length() : 0;
    // Nearest first; equal distances keep the engine's order.
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return (*hits)[a].get_distance() < (*hits)[b].get_distance(); });
    for (int32_t i : order) {
        const RaycastHit& hit = (*hits)[i];
        RaycastResult result;
        result.m_GameObject = hit.get_collider()->get_gameObject();
        result.module = this;
        result.distance = hit.get_distance();
        result.worldPosition = hit.get_point();
        result.worldNormal = hit.get_normal();
        result.screenPosition = eventData->get_position();
        result.index = static_cast<float>(resultAppendList->get_Count());
        resultAppendList->Add(result);
    }
}

void Physics2DRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
{
    Ref<Camera> camera = get_eventCamera();
    if (!Object::op_Implicit(camera))
        return;
    Ray ray = camera->ScreenPointToRay(Vector2::op_Implicit(eventData->get_position()));
    const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    Ref<Array<RaycastHit2D>> hits = Physics2D::GetRayIntersectionAll(ray, distance, get_finalEventMask());
    const int32_t count = hits ? hits->get_Length() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const RaycastHit2D& hit = (*hits)[i];
        Ref<GameObject> object = hit.get_collider()->get_gameObject();
        Ref<Renderer> renderer = object->GetComponent<Renderer>();
        RaycastResult result;
        result.m_GameObject = object;
        result.module = this;
        result.distance =
            Vector3::Distance(camera->get_transform()->get_position(), object->get_transform()->get_position());
        result.worldPosition = Vector2::op_Implicit(hit.get_point());
        result.worldNormal = Vector2::op_Implicit(hit.get_normal());
        result.screenPosition = eventData->get_position();
        result.index = static_cast<float>(resultAppendList->get_Count());
        result.sortingLayer = Object::op_Implicit(renderer) ? renderer->get_sortingLayerID() : 0;
        result.sortingOrder = Object::op_Implicit(renderer) ? renderer->get_sortingOrder() : 0;
        resultAppendList->Add(result);
    }
}

} // namespace VorlaEngine::EventSystems

using VorlaEngine::EventSystems::Physics2DRaycaster;
using VorlaEngine::EventSystems::PhysicsRaycaster;

TARNIC_DEFINE_CLASS(PhysicsRaycaster, "VorlaEngine.EventSystems", "PhysicsRaycaster", [](TarnicClassBuilder& b) {
    b.Field("m_EventCamera", &PhysicsRaycaster::m_EventCamera, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_EventMask", &PhysicsRaycaster::m_EventMask, kTarnicFieldPrivate);
    b.FieldAttribute("m_EventMask", &VorlaEngine::SerializeField::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, PhysicsRaycaster, get_eventCamera);
    TARNIC_VIRTUAL_METHOD(b, PhysicsRaycaster, get_depth);
    TARNIC_VIRTUAL_METHOD(b, PhysicsRaycaster, get_finalEventMask);
    TARNIC_METHOD(b, PhysicsRaycaster, get_eventMask);
    TARNIC_METHOD(b, PhysicsRaycaster, set_eventMask);
    TARNIC_VIRTUAL_METHOD(b, PhysicsRaycaster, Raycast);
})
TARNIC_DEFINE_CLASS(Physics2DRaycaster, "VorlaEngine.EventSystems", "Physics2DRaycaster",
                    [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, Physics2DRaycaster, Raycast); })
