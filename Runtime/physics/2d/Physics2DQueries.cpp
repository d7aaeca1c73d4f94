#include "Runtime/physics/2d/Physics2DQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>

#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/2d/Box2DAdapter.h"
#include "Runtime/physics/2d/Collider2D.h"
#include "Runtime/physics/2d/Physics2DSettings.h"
#include "Runtime/physics/2d/Physics2DWorld.h"
#include "Runtime/physics/2d/Rigidbody2D.h"

namespace {

const float kUnboundedDistance = 100000.0f;
const float kMinimumRaySquared = 1.4210855e-14f; // 2^-46
const float kMinimumCastRadius = 0.0001f;
const float kStartTime = 1.1920929e-6f;
const float kEqualSeparations = 0.000025f;
const float kParallelDepth = 0.000001f;

bool QueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->m_QueriesHitTriggers;
}

bool QueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->m_QueriesStartInColliders;
}

void NormalizeDepth(float& minDepth, float& maxDepth)
{
    if (minDepth == -INFINITY)
        minDepth = -FLT_MAX;
    if (maxDepth == INFINITY)
        maxDepth = FLT_MAX;
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

float ColliderDepth(const Collider2D& collider)
{
    const Transform* transform = collider.GetTransformPtr();
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

b2Vec2 Normalized(const b2Vec2& v)
{
    const float length = v.Length();
    return length > 0.0f && std::isfinite(length) ? b2Vec2(v.x / length, v.y / length) : b2Vec2(0.0f, 0.0f);
}

// The filter every query applies to a fixture: its collider, or null when it is skipped.
struct QueryFilter
{
    uint32_t layerMask;
    float minDepth;
    float maxDepth;
    const Collider2D* ignore;
    bool hitTriggers;

    Collider2D* Accept(b2Fixture* fixture) const
    {
        if (fixture->IsSensor() && !hitTriggers)
            return nullptr;
        Collider2D* collider = Box2DAdapter::GetCollider(fixture);
        if (collider == nullptr || collider == ignore)
            return nullptr;
        GameObject* gameObject = collider->GetGameObjectPtr();
        if (gameObject == nullptr || (layerMask & (1u << (gameObject->GetLayer() & 31u))) == 0)
            return nullptr;
        const float z = ColliderDepth(*collider);
        if (z < minDepth || z > maxDepth)
            return nullptr;
        return collider;
    }
};

QueryFilter MakeFilter(uint32_t layerMask, const Collider2D* ignore, float minDepth, float maxDepth)
{
    NormalizeDepth(minDepth, maxDepth);
    return QueryFilter{layerMask, minDepth, maxDepth, ignore, QueriesHitTriggers()};
}

RaycastHit2D* FindHit(dynamic_array<RaycastHit2D>& hits, const Collider2D* collider)
{
    for (RaycastHit2D& hit : hits)
        if (hit.collider == collider)
            return &hit;
    return nullptr;
}

void SortByFraction(dynamic_array<RaycastHit2D>& hits)
{
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
}

class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(const QueryFilter& filter, const b2Vec2& start, dynamic_array<RaycastHit2D>& hits)
        : m_Filter(filter), m_Start(start), m_Hits(hits)
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider == nullptr)
            return Box2DAdapter::GetCollider(fixture) == m_Filter.ignore ? 1.0f : -1.0f;
        RaycastHit2D hit;
        hit.centroid[0] = hit.point[0] = point.x;
        hit.centroid[1] = hit.point[1] = point.y;
        hit.normal[0] = normal.x;
        hit.normal[1] = normal.y;
        hit.distance = fraction > 0.0f ? (point - m_Start).Length() : 0.0f;
        hit.fraction = fraction;
        hit.collider = collider;
        if (RaycastHit2D* existing = FindHit(m_Hits, collider)) {
            if (existing->fraction > fraction)
                *existing = hit;
        } else {
            m_Hits.push_back(hit);
        }
        // Never shortened: every collider along the ray is reported.
        return 1.0f;
    }

private:
    QueryFilter m_Filter;
    b2Vec2 m_Start;
    dynamic_array<RaycastHit2D>& m_Hits;
};

class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const QueryFilter& filter, const b2Vec2& point, dynamic_array<Collider2D*>& results)
        : m_Filter(filter), m_Point(point), m_Results(results)
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider == nullptr || std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
            return true;
        if (fixture->TestPoint(m_Point))
            m_Results.push_back(collider);
        return true;
    }

private:
    QueryFilter m_Filter;
    b2Vec2 m_Point;
    dynamic_array<Collider2D*>& m_Results;
};

int RunOverlapPoint(const b2Vec2& point, const QueryFilter& filter, dynamic_array<Collider2D*>& results)
{
    results.clear();
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return 0;
    OverlapPointQuery2D query(filter, point, results);
    b2AABB box;
    box.lowerBound = point;
    box.upperBound = point;
    world->QueryAABB(&query, box);
    std::stable_sort(results.begin(), results.end(),
                     [](const Collider2D* a, const Collider2D* b) { return ColliderDepth(*a) < ColliderDepth(*b); });
    return static_cast<int>(results.size());
}

int RunRayQuery(const b2Vec2& start, const b2Vec2& end, const QueryFilter& filter, int flags,
                dynamic_array<RaycastHit2D>& hits)
{
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return 0;
    const float lengthSquared = (end - start).LengthSquared();
    if ((flags & kRaycast2DStartInColliders) != 0 || QueriesStartInColliders()) {
        dynamic_array<Collider2D*> inside(kMemLabelTempAlloc);
        RunOverlapPoint(start, filter, inside);
        const b2Vec2 back = lengthSquared > kMinimumRaySquared ? Normalized(start - end) : b2Vec2(0.0f, 0.0f);
        for (Collider2D* collider : inside) {
            RaycastHit2D hit;
            hit.centroid[0] = hit.point[0] = start.x;
            hit.centroid[1] = hit.point[1] = start.y;
            hit.normal[0] = back.x;
            hit.normal[1] = back.y;
            hit.distance = 0.0f;
            hit.fraction = 0.0f;
            hit.collider = collider;
            hits.push_back(hit);
        }
    }
    if (lengthSquared > kMinimumRaySquared) {
        Raycast2DQuery query(filter, start, hits);
        world->RayCast(&query, start, end);
    }
    SortByFraction(hits);
    return static_cast<int>(hits.size());
}

int CopyResults(const dynamic_array<RaycastHit2D>& hits, RaycastHit2D* results, int capacity, bool unbounded)
{
    const int count = std::min(capacity, static_cast<int>(hits.size()));
    for (int i = 0; i < count; ++i) {
        results[i] = hits[static_cast<size_t>(i)];
        if (unbounded)
            results[i].fraction *= kUnboundedDistance;
    }
    return count;
}

struct CastCandidate
{
    b2Fixture* fixture;
    int32_t childIndex;
    float fraction;
};

class CircleCast2DQuery : public b2QueryCallback
{
public:
    CircleCast2DQuery(const QueryFilter& filter, const b2Body* ignoreBody, dynamic_array<CastCandidate>& candidates)
        : m_Filter(filter), m_IgnoreBody(ignoreBody), m_Candidates(candidates)
    {
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        if (m_Filter.Accept(fixture) == nullptr || fixture->GetBody() == m_IgnoreBody)
            return true;
        for (int32_t child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            m_Candidates.push_back(CastCandidate{fixture, child, 0.0f});
        return true;
    }

private:
    QueryFilter m_Filter;
    const b2Body* m_IgnoreBody;
    dynamic_array<CastCandidate>& m_Candidates;
};

// The contact between the circle at the centroid and the fixture's shape: normal from the
// circle into the shape's surface and the hit point; false without contact points.
bool ComputeCircleHit(const b2CircleShape& circle, const b2Vec2& centroid, const CastCandidate& candidate,
                      RaycastHit2D& hit)
{
    const b2Transform circleTransform(centroid, b2Rot(0.0f));
    const b2Transform& shapeTransform = candidate.fixture->GetBody()->GetTransform();
    const b2Shape* shape = candidate.fixture->GetShape();
    b2Manifold manifold;
    manifold.pointCount = 0;
    bool circleFirst = false;
    switch (shape->GetType()) {
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, &circle, circleTransform, static_cast<const b2CircleShape*>(shape), shapeTransform);
        circleFirst = true;
        break;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), shapeTransform, &circle,
                                  circleTransform);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), shapeTransform, &circle,
                               circleTransform);
        break;
    case b2Shape::e_chain: {
        b2EdgeShape edge;
        static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, candidate.childIndex);
        b2CollideEdgeAndCircle(&manifold, &edge, shapeTransform, &circle, circleTransform);
        break;
    }
    default:
        return false;
    }
    if (manifold.pointCount < 1)
        return false;
    b2WorldManifold world;
    if (circleFirst)
        world.Initialize(&manifold, circleTransform, circle.m_radius, shapeTransform, shape->m_radius);
    else
        world.Initialize(&manifold, shapeTransform, shape->m_radius, circleTransform, circle.m_radius);
    // The normal points from the first shape to the second: from the shape back towards
    // the circle's centre it is negated when the circle comes second.
    const b2Vec2 normal = circleFirst ? -world.normal : world.normal;
    b2Vec2 point = world.points[0];
    if (manifold.pointCount > 1) {
        if (std::fabs(world.separations[0] - world.separations[1]) <= kEqualSeparations)
            point = 0.5f * (world.points[0] + world.points[1]);
        else if (world.separations[1] < world.separations[0])
            point = world.points[1];
    }
    hit.normal[0] = normal.x;
    hit.normal[1] = normal.y;
    hit.point[0] = point.x;
    hit.point[1] = point.y;
    return true;
}

} // namespace

int OverlapPoint2D(const Vector2f& point, uint32_t layerMask, const Collider2D* ignore,
                   dynamic_array<Collider2D*>& results, float minDepth, float maxDepth)
{
    return RunOverlapPoint(b2Vec2(point.x, point.y), MakeFilter(layerMask, ignore, minDepth, maxDepth), results);
}

int Raycast2D(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask, const Collider2D* ignore,
              int flags, RaycastHit2D* results, int capacity, float distance, float minDepth, float maxDepth)
{
    if (capacity <= 0 || results == nullptr)
        return 0;
    const bool unbounded = distance == INFINITY;
    const float length = unbounded ? kUnboundedDistance : distance;
    const b2Vec2 start(origin.x, origin.y);
    const b2Vec2 unit = Normalized(b2Vec2(direction.x, direction.y));
    b2Vec2 end = start + length * unit;
    if (!std::isfinite((end - start).Length()))
        end = start + kUnboundedDistance * unit;
    dynamic_array<RaycastHit2D> hits(kMemLabelTempAlloc);
    RunRayQuery(start, end, MakeFilter(layerMask, ignore, minDepth, maxDepth), flags, hits);
    return CopyResults(hits, results, capacity, unbounded);
}

int GetRayIntersection2D(const Ray& ray, uint32_t layerMask, const Collider2D* ignore,
                         dynamic_array<RaycastHit2D>& results, float distance)
{
    results.clear();
    const float directionLength = Magnitude(ray.m_Direction);
    if (!(directionLength > 0.0f))
        return 0;
    const Vector3f direction = ray.m_Direction / directionLength;
    const bool unbounded = distance == INFINITY;
    const float length = unbounded ? kUnboundedDistance : distance;
    const float z0 = ray.m_Origin.z;
    const float z1 = z0 + length * direction.z;
    if (std::fabs(z0 - z1) <= kParallelDepth)
        return 0;
    const b2Vec2 start(ray.m_Origin.x, ray.m_Origin.y);
    const b2Vec2 end = start + length * b2Vec2(direction.x, direction.y);
    dynamic_array<RaycastHit2D> hits(kMemLabelTempAlloc);
    RunRayQuery(start, end, MakeFilter(layerMask, ignore, z0, z1), kRaycast2DStartInColliders, hits);
    const bool towardsPositive = z1 > z0;
    std::stable_sort(hits.begin(), hits.end(), [towardsPositive](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float za = ColliderDepth(*a.collider);
        const float zb = ColliderDepth(*b.collider);
        return towardsPositive ? za < zb : za > zb;
    });
    const Ray unitRay(ray.m_Origin, direction);
    for (RaycastHit2D& hit : hits) {
        float t = 0.0f;
        if (!IntersectRayPlane(unitRay, Plane(0.0f, 0.0f, 1.0f, -ColliderDepth(*hit.collider)), t))
            continue;
        const Vector2f p(ray.m_Origin.x + t * direction.x, ray.m_Origin.y + t * direction.y);
        if (!hit.collider->OverlapPoint(p))
            continue;
        hit.centroid[0] = hit.point[0] = p.x;
        hit.centroid[1] = hit.point[1] = p.y;
        hit.distance = hit.fraction = unbounded ? t : t / distance;
        results.push_back(hit);
    }
    return static_cast<int>(results.size());
}

int CircleCast2D(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask, const Collider2D* ignore,
                 int flags, RaycastHit2D* results, int capacity, float radius, float distance, float minDepth,
                 float maxDepth)
{
    b2World* world = GetBox2DWorld();
    if (!(radius > kMinimumCastRadius) || capacity <= 0 || results == nullptr || world == nullptr)
        return 0;
    const bool unbounded = distance == INFINITY;
    const float length = unbounded ? kUnboundedDistance : distance;
    const b2Vec2 start(origin.x, origin.y);
    const b2Vec2 end = start + length * Normalized(b2Vec2(direction.x, direction.y));
    const b2Body* ignoreBody = nullptr;
    if ((flags & kCircleCast2DIgnoreOwnBody) != 0 && ignore != nullptr) {
        ignoreBody = ignore->GetFirstBody();
        if (ignoreBody == nullptr) {
            const Rigidbody2D* attached = ignore->GetAttachedRigidbody(false);
            ignoreBody = attached != nullptr && attached->GetBody() != nullptr ? attached->GetBody() : GetGroundBody();
        }
    }
    const QueryFilter filter = MakeFilter(layerMask, ignore, minDepth, maxDepth);

    b2CircleShape circle;
    circle.m_radius = radius;
    circle.m_p.SetZero();
    b2AABB box;
    box.lowerBound = b2Min(start, end) - b2Vec2(radius, radius);
    box.upperBound = b2Max(start, end) + b2Vec2(radius, radius);
    dynamic_array<CastCandidate> candidates(kMemLabelDynamicArray);
    CircleCast2DQuery query(filter, ignoreBody, candidates);
    world->QueryAABB(&query, box);

    b2TOIInput input;
    input.proxyA.Set(&circle, 0);
    input.sweepA.localCenter.SetZero();
    input.sweepA.c0 = start;
    input.sweepA.c = end;
    input.sweepA.a0 = input.sweepA.a = 0.0f;
    input.sweepA.alpha0 = 0.0f;
    input.tMax = 1.0f;
    const bool startAllowed = QueriesStartInColliders();
    const b2Transform startTransform(start, b2Rot(0.0f));
    dynamic_array<CastCandidate> kept(kMemLabelDynamicArray);
    for (CastCandidate& candidate : candidates) {
        const b2Body* body = candidate.fixture->GetBody();
        const b2Transform& transform = body->GetTransform();
        input.proxyB.Set(candidate.fixture->GetShape(), candidate.childIndex);
        input.sweepB.localCenter.SetZero();
        input.sweepB.c0 = input.sweepB.c = transform.p;
        input.sweepB.a0 = input.sweepB.a = transform.q.GetAngle();
        input.sweepB.alpha0 = 0.0f;
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        if (output.state == b2TOIOutput::e_touching) {
            if (output.t <= kStartTime && !startAllowed &&
                b2TestOverlap(&circle, 0, candidate.fixture->GetShape(), candidate.childIndex, startTransform,
                              transform))
                continue;
        } else if (output.state != b2TOIOutput::e_overlapped || !startAllowed) {
            continue;
        }
        candidate.fraction = output.t;
        kept.push_back(candidate);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CastCandidate& a, const CastCandidate& b) { return a.fraction < b.fraction; });

    dynamic_array<RaycastHit2D> hits(kMemLabelTempAlloc);
    for (const CastCandidate& candidate : kept) {
        Collider2D* collider = Box2DAdapter::GetCollider(candidate.fixture);
        RaycastHit2D* existing = FindHit(hits, collider);
        if (existing != nullptr && !(candidate.fraction < existing->fraction))
            continue;
        RaycastHit2D hit;
        const b2Vec2 centroid = start + candidate.fraction * (end - start);
        if (!ComputeCircleHit(circle, centroid, candidate, hit))
            continue;
        hit.centroid[0] = centroid.x;
        hit.centroid[1] = centroid.y;
        hit.distance = (centroid - start).Length();
        hit.fraction = candidate.fraction;
        hit.collider = collider;
        if (existing != nullptr)
            *existing = hit;
        else
            hits.push_back(hit);
    }
    return CopyResults(hits, results, capacity, unbounded);
}
