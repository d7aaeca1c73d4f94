// The physics manager's ray queries over the kit scene, with the engine filter that applies
// the layer mask, the trigger rule, the per-pair ignore lists and the rigid body's query
// switch, and drops hits at distance 0 (a ray starting inside a collider). Kit hits become
// RaycastHit records.
#pragma once

#include <cstdint>

#include "Platform/physx/PxQuery.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/modules/RaycastInterface.h"

struct Ray;

// The engine's kit query filter.
class CastFilter : public physx::PxQueryFilterCallback
{
public:
    // Trigger interaction: 0 the manager's m_QueriesHitTriggers, 1 never, 2 always; other
    // values (they come from scripts) act as 0.
    CastFilter(physx::PxQueryHitType::Enum hitType, int layerMask, int triggerInteraction);
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, uint16_t& queryFlags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& filterData,
                                           const physx::PxQueryHit& hit) override;

    bool HitsTriggers() const { return m_HitTriggers; }

protected:
    physx::PxQueryHitType::Enum m_HitType;
    const physx::PxRigidActor* m_IgnoredActor = nullptr;
    int m_LayerMask;
    bool m_HitTriggers;
};

// A kit raycast hit as the engine reports it (u and v are copied by the callers).
RaycastHit ConvertKitRaycastHit(const physx::PxRaycastHit& hit);

// The largest float stands in for an infinite distance.
float ClampQueryDistance(float distance);

class RaycastQuery
{
public:
    enum
    {
        kTouchCapacity = 128
    };
    RaycastQuery();
    RaycastQuery(const RaycastQuery&) = delete;
    RaycastQuery& operator=(const RaycastQuery&) = delete;

    // The nearest hit; allocates nothing. False (out untouched) without a hit or a scene.
    bool Raycast(const Ray& ray, RaycastHit& out, int layerMask, int triggerInteraction, float distance);
    // Every hit in the order the kit reports them; the buffer stays valid until the next call.
    const dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, int layerMask, int triggerInteraction, float distance);

private:
    dynamic_array<physx::PxSweepHit> m_SweepHits;
    dynamic_array<physx::PxRaycastHit> m_RaycastTouches;
    dynamic_array<physx::PxOverlapHit> m_OverlapHits;
    dynamic_array<void*> m_Colliders;
    dynamic_array<RaycastHit> m_Results;
};
