#include "Runtime/physics/RaycastQuery.h"

#include <cmath>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsKitMath.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"

using namespace physx;

namespace {

const uint16_t kRayHitFlags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;
const uint16_t kRayQueryFlags =
    PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER;

// Appends every touch the kit hands over to the results.
class RaycastCallback : public PxHitCallback<PxRaycastHit>
{
public:
    RaycastCallback(PxRaycastHit* touches, dynamic_array<RaycastHit>& results)
        : PxHitCallback<PxRaycastHit>(touches, RaycastQuery::kTouchCapacity), m_Results(&results)
    {
        block.shape = nullptr;
        block.faceIndex = 0xFFFFFFFFu;
        block.distance = 3.4028235e38f;
    }
    bool processTouches(const PxRaycastHit* buffer, uint32_t count) override
    {
        m_Results->Reserve(m_Results->size() + count);
        for (uint32_t i = 0; i < count; ++i) {
            RaycastHit hit = ConvertKitRaycastHit(buffer[i]);
            hit.textureCoord = Vector2f{buffer[i].u, buffer[i].v};
            m_Results->push_back(hit);
        }
        return true;
    }

private:
    dynamic_array<RaycastHit>* m_Results;
};

} // namespace

CastFilter::CastFilter(PxQueryHitType::Enum hitType, int layerMask, int triggerInteraction)
    : m_HitType(hitType), m_LayerMask(layerMask)
{
    if (triggerInteraction == kQueryTriggerIgnore) {
        m_HitTriggers = false;
    } else if (triggerInteraction == kQueryTriggerCollide) {
        m_HitTriggers = true;
    } else {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        m_HitTriggers = manager != nullptr && manager->GetQueriesHitTriggers();
    }
}

PxQueryHitType::Enum CastFilter::preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, uint16_t&)
{
    if (actor == m_IgnoredActor)
        return PxQueryHitType::eNONE;
    if ((shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0 && !m_HitTriggers)
        return PxQueryHitType::eNONE;
    if (actor->getType() == PxActorType::eRIGID_DYNAMIC && actor->userData != nullptr &&
        (static_cast<const Rigidbody*>(actor->userData)->GetCollisionDetection() & 1) == 0)
        return PxQueryHitType::eNONE;
    const PxFilterData shapeData = shape->getQueryFilterData();
    if (PhysicsManager::IsIgnoredColliderPair(filterData, shapeData))
        return PxQueryHitType::eNONE;
    const uint32_t layer = shapeData.word0 & 0xFF;
    if ((static_cast<uint32_t>(m_LayerMask) & (1u << (layer % 32))) != 0)
        return m_HitType;
    return PxQueryHitType::eNONE;
}

PxQueryHitType::Enum CastFilter::postFilter(const PxFilterData&, const PxQueryHit& hit)
{
    return static_cast<const PxLocationHit&>(hit).distance > 0.0f ? m_HitType : PxQueryHitType::eNONE;
}

RaycastHit ConvertKitRaycastHit(const PxRaycastHit& hit)
{
    RaycastHit out;
    out.m_Collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
    out.point = Vector3f(hit.position.x, hit.position.y, hit.position.z);
    out.normal = Vector3f(hit.normal.x, hit.normal.y, hit.normal.z);
    out.distance = hit.distance;
    out.faceIndex = -1;
    PxTriangleMeshGeometry geometry;
    if (hit.shape != nullptr && hit.shape->getTriangleMeshGeometry(geometry)) {
        if (geometry.triangleMesh == nullptr)
            out.faceIndex = static_cast<int32_t>(hit.faceIndex);
        else if (hit.faceIndex < geometry.triangleMesh->getNbTriangles())
            out.faceIndex = static_cast<int32_t>(geometry.triangleMesh->getTrianglesRemap()[hit.faceIndex]);
    }
    return out;
}

float ClampQueryDistance(float distance)
{
    return std::isinf(distance) && distance > 0.0f ? 3.4028235e38f : distance;
}

RaycastQuery::RaycastQuery()
    : m_SweepHits(kMemLabelPhysics), m_RaycastTouches(kMemLabelPhysics), m_OverlapHits(kMemLabelPhysics),
      m_Colliders(kMemLabelPhysics), m_Results(kMemLabelPhysics)
{
    m_SweepHits.resize(kTouchCapacity);
    m_RaycastTouches.resize(kTouchCapacity);
    m_OverlapHits.resize(kTouchCapacity);
    m_Colliders.Reserve(kTouchCapacity);
    m_Results.Reserve(kTouchCapacity);
}

bool RaycastQuery::Raycast(const Ray& ray, RaycastHit& out, int layerMask, int triggerInteraction, float distance)
{
    PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, layerMask, triggerInteraction);
    PxRaycastBuffer buffer;
    scene->raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), ClampQueryDistance(distance), buffer, kRayHitFlags,
                   PxQueryFilterData(PxFilterData(), kRayQueryFlags), &filter);
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    out = ConvertKitRaycastHit(buffer.block);
    out.textureCoord = Vector2f{buffer.block.u, buffer.block.v};
    return true;
}

const dynamic_array<RaycastHit>& RaycastQuery::RaycastAll(const Ray& ray, int layerMask, int triggerInteraction,
                                                          float distance)
{
    m_Results.clear();
    PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return m_Results;
    CastFilter filter(PxQueryHitType::eTOUCH, layerMask, triggerInteraction);
    RaycastCallback callback(m_RaycastTouches.data(), m_Results);
    scene->raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), ClampQueryDistance(distance), callback, kRayHitFlags,
                   PxQueryFilterData(PxFilterData(), kRayQueryFlags), &filter);
    return m_Results;
}
