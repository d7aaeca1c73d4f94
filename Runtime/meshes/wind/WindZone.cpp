#include "Runtime/meshes/wind/WindZone.h"

#include <cmath>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/meshes/wind/WindMath.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

StaticObject<WindZoneList> s_WindZoneList(kMemLabelPhysics, "Managers", "WindZoneList",
                                          StaticObjectHolder::kCreateAtStartup, 0);

} // namespace

bool WindZone::ComputeForce(const WindZone& zone, const Vector3f& targetPosition, float targetExtent,
                            Vector3f& direction, float& strength)
{
    Transform* transform = zone.gameObject != nullptr ? zone.gameObject->GetTransform() : nullptr;
    if (zone.mode != 0) {
        const Vector3f center = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f offset = targetPosition - center;
        if (1.0f - SqrMagnitude(offset) / (zone.radius * zone.radius) <= 0.0f)
            return false;
        direction = NormalizeSafe(targetPosition + Vector3f(0.0f, targetExtent / 2.0f, 0.0f) - center);
    } else {
        const Vector3f forward(0.0f, 0.0f, 1.0f);
        direction = NormalizeSafe(transform != nullptr ? transform->TransformDirection(forward) : forward);
    }
    strength = zone.windMain;
    return true;
}

WindZoneList::WindZoneList() : m_Head(VorlaNew<WindZone>(kMemLabelPhysics))
{
    m_Head->previous = m_Head->next = m_Head;
}

WindZoneList::~WindZoneList()
{
    while (!IsEmpty())
        Remove(*m_Head->next);
    VorlaDelete(m_Head, kMemLabelPhysics);
}

void WindZoneList::Add(WindZone& zone)
{
    if (zone.next != nullptr)
        Remove(zone);
    zone.previous = m_Head->previous;
    zone.next = m_Head;
    m_Head->previous->next = &zone;
    m_Head->previous = &zone;
}

void WindZoneList::Remove(WindZone& zone)
{
    if (zone.next == nullptr)
        return;
    zone.previous->next = zone.next;
    zone.next->previous = zone.previous;
    zone.previous = zone.next = nullptr;
}

WindZoneList& GetWindZoneList()
{
    s_WindZoneList.Create();
    return *s_WindZoneList.Get();
}
