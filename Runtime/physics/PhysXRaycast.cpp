#include "Runtime/physics/PhysXRaycast.h"

#include <algorithm>
#include <cmath>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsKitMath.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"

using namespace physx;

namespace {

struct Bounds
{
    Vector3f centre;
    Vector3f extents;
};

bool Overlaps(const Bounds& a, const Bounds& b)
{
    return std::fabs(a.centre.x - b.centre.x) <= a.extents.x + b.extents.x &&
           std::fabs(a.centre.y - b.centre.y) <= a.extents.y + b.extents.y &&
           std::fabs(a.centre.z - b.centre.z) <= a.extents.z + b.extents.z;
}

Bounds FromMinMax(const Vector3f& low, const Vector3f& high)
{
    return Bounds{(low + high) * 0.5f, (high - low) * 0.5f};
}

PxTransform ShapeWorldPose(const PxRigidActor& actor, const PxShape& shape)
{
    return actor.getGlobalPose().transform(shape.getLocalPose());
}

Bounds ComputeShapeWorldBounds(const PxRigidActor& actor, const PxShape& shape)
{
    PxVec3 low, high;
    PxGeometryQuery::getWorldBounds(shape, ShapeWorldPose(actor, shape), low, high, 1.0f);
    Bounds bounds = FromMinMax(FromKit(low), FromKit(high));
    bounds.extents += Vector3f(1e-5f, 1e-5f, 1e-5f);
    return bounds;
}

Bounds SegmentBounds(const ParticleSegment& segment)
{
    const Vector3f low(std::min(segment.start.x, segment.end.x), std::min(segment.start.y, segment.end.y),
                       std::min(segment.start.z, segment.end.z));
    const Vector3f high(std::max(segment.start.x, segment.end.x), std::max(segment.start.y, segment.end.y),
                        std::max(segment.start.z, segment.end.z));
    Bounds bounds = FromMinMax(low, high);
    const float r = std::max(segment.radius, 0.0f);
    bounds.extents += Vector3f(r, r, r);
    return bounds;
}

// All segments' start and end points, grown by the largest radius and by 1e-5.
template <class Segment> Bounds SegmentsBounds(const dynamic_array<Segment>& segments)
{
    Vector3f low = segments[0].start, high = segments[0].start;
    float radius = 0.0f;
    for (const Segment& s : segments) {
        for (const Vector3f& p : {s.start, s.end}) {
            low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        radius = std::max(radius, s.radius);
    }
    Bounds bounds = FromMinMax(low, high);
    const float grow = radius + 1e-5f;
    bounds.extents += Vector3f(grow, grow, grow);
    return bounds;
}

// Collects accepted shapes in two lists (height fields apart) and lets the kit report none.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    CollectBroadphaseTerrain(int layerMask, int triggerInteraction, int capacity, dynamic_array<SceneCandidate>& shapes)
        : CastFilter(PxQueryHitType::eTOUCH, layerMask, triggerInteraction), m_Terrain(kMemLabelTempAlloc),
          m_Shapes(&shapes), m_Capacity(static_cast<size_t>(capacity))
    {
        m_Terrain.Reserve(m_Capacity);
        m_Shapes->clear();
    }
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                   uint16_t& queryFlags) override
    {
        if (CastFilter::preFilter(filterData, shape, actor, queryFlags) == PxQueryHitType::eNONE)
            return PxQueryHitType::eNONE;
        const SceneCandidate candidate{const_cast<PxRigidActor*>(actor), const_cast<PxShape*>(shape), -1};
        dynamic_array<SceneCandidate>& list =
            shape->getGeometryType() == PxGeometryType::eHEIGHTFIELD ? m_Terrain : *m_Shapes;
        if (list.size() < m_Capacity)
            list.push_back(candidate);
        return PxQueryHitType::eNONE;
    }
    const dynamic_array<SceneCandidate>& GetTerrain() const { return m_Terrain; }

private:
    dynamic_array<SceneCandidate> m_Terrain;
    dynamic_array<SceneCandidate>* m_Shapes;
    size_t m_Capacity;
};

struct SphereHit
{
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};

bool SweepSphereClosest(const Vector3f& origin, const Vector3f& direction, float length, float radius,
                        const dynamic_array<SceneCandidate>& candidates, const dynamic_array<Bounds>& bounds,
                        bool acceptInitialOverlaps, SphereHit& out)
{
    const Vector3f half = direction * (length * 0.5f);
    const Bounds box{origin + half, Vector3f(std::fabs(half.x) + radius + 1e-5f, std::fabs(half.y) + radius + 1e-5f,
                                             std::fabs(half.z) + radius + 1e-5f)};
    const uint16_t flags = acceptInitialOverlaps ? 0x203 : 0x207;
    const float threshold = acceptInitialOverlaps ? -1.0f : 0.0f;
    float best = INFINITY;
    PxSweepHit bestHit;
    Collider* bestCollider = nullptr;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const SceneCandidate& candidate = candidates[i];
        if (candidate.shape == nullptr || !Overlaps(box, bounds[i]))
            continue;
        PxSweepHit hit;
        if (!PxGeometryQuery::sweep(ToKit(direction), length, PxSphereGeometry(radius), PxTransform(ToKit(origin)),
                                    *candidate.shape, ShapeWorldPose(*candidate.actor, *candidate.shape), hit, flags,
                                    0.0f))
            continue;
        const Vector3f point = FromKit(hit.position);
        const float distanceSquared = SqrMagnitude(point - origin);
        Collider* collider = static_cast<Collider*>(candidate.shape->userData);
        // Trigger colliders that ask to be left out of queries are not particle obstacles.
        if (!(hit.distance > threshold) || !(distanceSquared < best) || collider == nullptr ||
            (collider->GetIsTrigger() && collider->QueryTest() && collider->TriggerTest()))
            continue;
        best = distanceSquared;
        bestHit = hit;
        bestCollider = collider;
    }
    if (bestCollider == nullptr)
        return false;
    out.colliderInstanceID = bestCollider->GetInstanceID();
    const Rigidbody* body = bestCollider->GetRigidbody();
    out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : out.colliderInstanceID;
    if (bestHit.distance > 0.0f) {
        out.point = FromKit(bestHit.position);
        out.normal = FromKit(bestHit.normal);
    } else {
        const Vector3f away = origin - FromKit(bestHit.position);
        const float d = Magnitude(away);
        out.normal = d > 1e-5f ? away / d : Vector3f(0.0f, 1.0f, 0.0f);
        out.point = origin - out.normal * radius;
    }
    return true;
}

bool SweepSphereAny(const Vector3f& origin, const Vector3f& direction, float length, float radius,
                    const dynamic_array<SceneCandidate>& candidates)
{
    for (const SceneCandidate& candidate : candidates) {
        PxSweepHit hit;
        if (PxGeometryQuery::sweep(ToKit(direction), length, PxSphereGeometry(radius), PxTransform(ToKit(origin)),
                                   *candidate.shape, ShapeWorldPose(*candidate.actor, *candidate.shape), hit, 0, 0.0f))
            return true;
    }
    return false;
}

bool CameraRaycast3D(const Ray& ray, float distance, uint32_t layerMask, int triggerSetting, GameObject** hit)
{
    IRaycast* raycast = GetRaycastInterface();
    RaycastHit result;
    if (raycast == nullptr || !raycast->Raycast(ray, static_cast<int>(layerMask), triggerSetting, result, distance))
        return false;
    *hit = raycast->GetHitGameObject(result);
    return *hit != nullptr;
}

} // namespace

int CollectSceneCandidates(const Vector3f& centre, const Vector3f& halfExtents, int capacity,
                           dynamic_array<SceneCandidate>& out, int layerMask, bool includeDynamic,
                           int triggerInteraction)
{
    out.clear();
    PxScene* scene = GetPhysicsScene();
    if (scene == nullptr || capacity < 1)
        return 0;
    CollectBroadphaseTerrain filter(layerMask, triggerInteraction, capacity, out);
    PxOverlapHit touch;
    PxOverlapBuffer buffer(&touch, 1);
    const uint16_t flags = includeDynamic ? (PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER)
                                          : (PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER);
    scene->overlap(PxBoxGeometry(ToKit(halfExtents)), PxTransform(ToKit(centre)), buffer,
                   PxQueryFilterData(PxFilterData(), flags), &filter);
    const dynamic_array<SceneCandidate>& terrain = filter.GetTerrain();
    const size_t total = std::min(terrain.size() + out.size(), static_cast<size_t>(capacity));
    const size_t kept = std::min(terrain.size(), static_cast<size_t>(capacity));
    out.resize_uninitialized(total);
    for (size_t i = 0; i < kept; ++i)
        out[total - 1 - i] = terrain[i];
    return static_cast<int>(total);
}

int PhysXRaycast::SweepParticleSegments(const dynamic_array<ParticleSegment>& segments,
                                        dynamic_array<ParticleSegmentHit>& hits, int layerMask,
                                        bool includeDynamicColliders, int candidateCapacity, int triggerInteraction,
                                        bool acceptInitialOverlaps)
{
    if (candidateCapacity < 1 || segments.empty())
        return 0;
    const Bounds query = SegmentsBounds(segments);
    dynamic_array<SceneCandidate> candidates(kMemLabelTempAlloc);
    candidates.Reserve(static_cast<size_t>(candidateCapacity));
    const int count = CollectSceneCandidates(query.centre, query.extents, candidateCapacity, candidates, layerMask,
                                             includeDynamicColliders, triggerInteraction);
    if (count == 0)
        return 0;
    dynamic_array<Bounds> bounds(kMemLabelTempAlloc);
    bounds.Reserve(candidates.size());
    for (const SceneCandidate& candidate : candidates)
        bounds.push_back(ComputeShapeWorldBounds(*candidate.actor, *candidate.shape));
    // One record per segment at most.
    if (hits.size() < segments.size())
        hits.resize(segments.size());
    int written = 0;
    for (size_t j = 0; j < segments.size(); ++j) {
        const ParticleSegment& segment = segments[j];
        const Bounds own = SegmentBounds(segment);
        const bool near = std::any_of(bounds.begin(), bounds.end(), [&](const Bounds& b) { return Overlaps(own, b); });
        const Vector3f travel = segment.end - segment.start;
        const float lengthSquared = SqrMagnitude(travel);
        if (!near || !(lengthSquared > 1e-12f))
            continue;
        const float length = std::sqrt(lengthSquared);
        SphereHit hit;
        if (!SweepSphereClosest(segment.start, travel / length, length, segment.radius, candidates, bounds,
                                acceptInitialOverlaps, hit))
            continue;
        ParticleSegmentHit& record = hits[static_cast<size_t>(written++)];
        record.segmentIndex = static_cast<int32_t>(j);
        record.point = hit.point;
        record.normal = hit.normal;
        record.colliderInstanceID = hit.colliderInstanceID;
        record.bodyInstanceID = hit.bodyInstanceID;
    }
    return written;
}

void PhysXRaycast::TestSegmentsAgainstColliders(dynamic_array<ParticleSegmentTest>& segments,
                                                Collider* const* colliders, size_t count)
{
    if (segments.empty() || colliders == nullptr || GetPhysicsScene() == nullptr)
        return;
    const Bounds query = SegmentsBounds(segments);
    dynamic_array<SceneCandidate> candidates(kMemLabelTempAlloc);
    dynamic_array<Bounds> bounds(kMemLabelTempAlloc);
    for (size_t i = 0; i < count; ++i) {
        Collider* collider = colliders[i];
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr || !collider->GetGameObjectPtr()->IsActive())
            continue;
        PxShape* shape = collider->GetShape();
        if (shape == nullptr || shape->getActor() == nullptr)
            continue;
        const Bounds shapeBounds = ComputeShapeWorldBounds(*shape->getActor(), *shape);
        if (!Overlaps(shapeBounds, query))
            continue;
        candidates.push_back(SceneCandidate{shape->getActor(), shape, -1});
        bounds.push_back(shapeBounds);
    }
    if (candidates.empty())
        return;
    for (ParticleSegmentTest& segment : segments) {
        const Bounds own = SegmentBounds(segment);
        if (!std::any_of(bounds.begin(), bounds.end(), [&](const Bounds& b) { return Overlaps(own, b); }))
            continue;
        Vector3f direction = segment.end - segment.start;
        float length = Magnitude(direction);
        if (!(length * length > 1e-12f)) {
            direction = Vector3f(0.0f, 1.0f, 0.0f);
            length = 0.0f;
        } else {
            direction = direction / length;
        }
        segment.result = SweepSphereAny(segment.start, direction, length, segment.radius, candidates);
    }
}

bool PhysXRaycast::Raycast(const Ray& ray, int layerMask, int triggerInteraction, RaycastHit& out, float distance)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->Raycast(ray, out, layerMask, triggerInteraction, distance);
}

void PhysXRaycast::RaycastAll(const Ray& ray, int layerMask, int triggerInteraction, dynamic_array<RaycastHit>& out,
                              float distance)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    const dynamic_array<RaycastHit>& results = manager->RaycastAll(ray, layerMask, triggerInteraction, distance);
    out.Reserve(out.size() + results.size());
    for (const RaycastHit& hit : results)
        out.push_back(hit);
}

GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (hit.m_Collider == nullptr)
        return nullptr;
    if (Rigidbody* body = hit.m_Collider->GetRigidbody())
        return body->GetGameObjectPtr();
    return hit.m_Collider->GetGameObjectPtr();
}

void PhysXRaycast::Create()
{
    SetRaycastInterface(new PhysXRaycast());
    GetCameraRenderHooks().raycast = &CameraRaycast3D;
}

void PhysXRaycast::Destroy()
{
    if (GetCameraRenderHooks().raycast == &CameraRaycast3D)
        GetCameraRenderHooks().raycast = nullptr;
    if (IRaycast* raycast = GetRaycastInterface())
        delete raycast;
    SetRaycastInterface(nullptr);
}
