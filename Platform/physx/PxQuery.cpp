#include "Platform/physx/PxQuery.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "Platform/physx/PxKitInternal.h"

namespace physx {

namespace {

bool ActorTypeWanted(const PxActorImpl& actor, uint16_t flags)
{
    return actor.type == PxActorType::eRIGID_STATIC ? (flags & PxQueryFlag::eSTATIC) != 0
                                                    : (flags & PxQueryFlag::eDYNAMIC) != 0;
}

// The nearest hit of one shape (Bullet reports world normals for every shape kind).
struct ShapeRayResult : btCollisionWorld::RayResultCallback
{
    btVector3 normal{0, 0, 0};
    int triangle = -1;
    bool found = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override
    {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = result.m_hitNormalLocal;
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        found = true;
        return result.m_hitFraction;
    }
};

// Bullet's ray walk over the broadphase; each actor met is tested shape by shape here, so
// that the application filter sees every shape before and every hit after its test.
struct SceneRayCallback : btCollisionWorld::RayResultCallback
{
    btTransform from;
    btTransform to;
    PxVec3 origin;
    PxVec3 direction;
    float distance = 0.0f;
    PxRaycastCallback* hits = nullptr;
    const PxQueryFilterData* filterData = nullptr;
    PxQueryFilterCallback* filterCall = nullptr;
    mutable bool stopped = false;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1.0f; }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (stopped)
            return false;
        auto* body = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* actor = static_cast<PxActorImpl*>(body->getUserPointer());
        if (actor == nullptr || !ActorTypeWanted(*actor, filterData->flags))
            return false;
        const btCompoundShape* compound = actor->compound;
        const int children = std::min<int>(compound->getNumChildShapes(), static_cast<int>(actor->shapes.size()));
        for (int i = 0; i < children && !stopped; ++i)
            TestShape(*body, *actor, *actor->shapes[i], body->getWorldTransform() * compound->getChildTransform(i));
        return false;
    }

    void TestShape(btCollisionObject& body, PxActorImpl& actor, PxShapeImpl& shape, const btTransform& world) const
    {
        if ((shape.flags & PxShapeFlag::eSCENE_QUERY_SHAPE) == 0 && !shape.IsTrigger())
            return;
        uint16_t queryFlags = filterData->flags;
        PxQueryHitType::Enum type = PxQueryHitType::eBLOCK;
        if (filterCall != nullptr && (queryFlags & PxQueryFlag::ePREFILTER) != 0)
            type = filterCall->preFilter(filterData->data, &shape.handle, actor.handle, queryFlags);
        if (type == PxQueryHitType::eNONE)
            return;
        ShapeRayResult result;
        // Nothing beyond the blocking hit counts.
        if (hits->hasBlock)
            result.m_closestHitFraction = std::min(1.0f, hits->block.distance / distance);
        btCollisionWorld::rayTestSingle(from, to, &body, shape.bullet, world, result);
        if (!result.found)
            return;
        PxRaycastHit hit;
        hit.actor = actor.handle;
        hit.shape = &shape.handle;
        hit.faceIndex = result.triangle >= 0 ? static_cast<uint32_t>(result.triangle) : 0xFFFFFFFFu;
        hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE;
        hit.distance = result.m_closestHitFraction * distance;
        hit.position = origin + direction * hit.distance;
        hit.normal = FromBullet(result.normal.fuzzyZero() ? btVector3(0, 0, 0) : result.normal.normalized());
        if (filterCall != nullptr && (queryFlags & PxQueryFlag::ePOSTFILTER) != 0)
            type = filterCall->postFilter(filterData->data, hit);
        if (type == PxQueryHitType::eNONE)
            return;
        if (type == PxQueryHitType::eBLOCK) {
            if (!hits->hasBlock || hit.distance < hits->block.distance) {
                hits->block = hit;
                hits->hasBlock = true;
            }
            return;
        }
        if (hits->touches == nullptr || hits->maxNbTouches == 0)
            return;
        hits->touches[hits->nbTouches++] = hit;
        if (hits->nbTouches == hits->maxNbTouches) {
            const bool again = hits->processTouches(hits->touches, hits->nbTouches);
            hits->nbTouches = 0;
            stopped = !again;
        }
    }
};

struct AabbCollector : btBroadphaseAabbCallback
{
    PxKitVector<btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

bool BoundsMeet(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB)
{
    return minA.x() <= maxB.x() && maxA.x() >= minB.x() && minA.y() <= maxB.y() && maxA.y() >= minB.y() &&
           minA.z() <= maxB.z() && maxA.z() >= minB.z();
}

struct SweepResult : btCollisionWorld::ConvexResultCallback
{
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    bool found = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override
    {
        m_closestHitFraction = result.m_hitFraction;
        normal = result.m_hitNormalLocal;
        point = result.m_hitPointLocal;
        found = true;
        return result.m_hitFraction;
    }
};

// Whether the two convex shapes overlap at their poses; the deepest point on the second and
// its normal when they do.
bool ConvexOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB,
                   btVector3& point, btVector3& normal)
{
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(&a, &b, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = poseA;
    input.m_transformB = poseB;
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    if (!result.m_hasResult || result.m_distance > 0.0f)
        return false;
    point = result.m_pointInWorld;
    normal = result.m_normalOnBInWorld;
    return true;
}

} // namespace

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDirection, float distance, PxRaycastCallback& hits,
                      uint16_t, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return false;
    // Nothing lies beyond the world's bounds: a longer ray only costs precision.
    btVector3 worldMin, worldMax;
    m_Impl->broadphase->getBroadphaseAabb(worldMin, worldMax);
    const btVector3 start = ToBullet(origin);
    const btVector3 reach(std::max(std::fabs(start.x() - worldMin.x()), std::fabs(start.x() - worldMax.x())),
                          std::max(std::fabs(start.y() - worldMin.y()), std::fabs(start.y() - worldMax.y())),
                          std::max(std::fabs(start.z() - worldMin.z()), std::fabs(start.z() - worldMax.z())));
    distance = std::min(distance, reach.length() + 1.0f);
    SceneRayCallback walk;
    walk.origin = origin;
    walk.direction = unitDirection;
    walk.distance = distance;
    walk.from = btTransform(btQuaternion::getIdentity(), ToBullet(origin));
    walk.to = btTransform(btQuaternion::getIdentity(), ToBullet(origin + unitDirection * distance));
    walk.hits = &hits;
    walk.filterData = &filterData;
    walk.filterCall = filterCall;
    m_Impl->world->rayTest(walk.from.getOrigin(), walk.to.getOrigin(), walk);
    if (hits.hasBlock) {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < hits.nbTouches; ++i) {
            if (hits.touches[i].distance <= hits.block.distance)
                hits.touches[kept++] = hits.touches[i];
        }
        hits.nbTouches = kept;
    }
    if (hits.nbTouches > 0 && !walk.stopped)
        hits.processTouches(hits.touches, hits.nbTouches);
    hits.finalizeQuery();
    return hits.hasAnyHits();
}

bool PxScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hits,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    if (geometry.getType() != PxGeometryType::eBOX)
        return false;
    const PxVec3 half = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
    const btMatrix3x3 basis = btMatrix3x3(ToBullet(pose.q)).absolute();
    const btVector3 extent(basis[0].dot(ToBullet(half)), basis[1].dot(ToBullet(half)), basis[2].dot(ToBullet(half)));
    const btVector3 minimum = ToBullet(pose.p) - extent;
    const btVector3 maximum = ToBullet(pose.p) + extent;
    AabbCollector collector;
    m_Impl->world->getBroadphase()->aabbTest(minimum, maximum, collector);
    bool stopped = false;
    for (btCollisionObject* body : collector.objects) {
        auto* actor = static_cast<PxActorImpl*>(body->getUserPointer());
        if (stopped || actor == nullptr || !ActorTypeWanted(*actor, filterData.flags))
            continue;
        const btCompoundShape* compound = actor->compound;
        const int children = std::min<int>(compound->getNumChildShapes(), static_cast<int>(actor->shapes.size()));
        for (int i = 0; i < children && !stopped; ++i) {
            PxShapeImpl& shape = *actor->shapes[i];
            if ((shape.flags & PxShapeFlag::eSCENE_QUERY_SHAPE) == 0 && !shape.IsTrigger())
                continue;
            btVector3 shapeMin, shapeMax;
            shape.bullet->getAabb(body->getWorldTransform() * compound->getChildTransform(i), shapeMin, shapeMax);
            if (!BoundsMeet(minimum, maximum, shapeMin, shapeMax))
                continue;
            uint16_t queryFlags = filterData.flags;
            PxQueryHitType::Enum type = PxQueryHitType::eBLOCK;
            if (filterCall != nullptr && (queryFlags & PxQueryFlag::ePREFILTER) != 0)
                type = filterCall->preFilter(filterData.data, &shape.handle, actor->handle, queryFlags);
            PxOverlapHit hit;
            hit.actor = actor->handle;
            hit.shape = &shape.handle;
            if (type == PxQueryHitType::eBLOCK) {
                hits.block = hit;
                hits.hasBlock = true;
            } else if (type == PxQueryHitType::eTOUCH && hits.touches != nullptr && hits.maxNbTouches > 0) {
                hits.touches[hits.nbTouches++] = hit;
                if (hits.nbTouches == hits.maxNbTouches) {
                    stopped = !hits.processTouches(hits.touches, hits.nbTouches);
                    hits.nbTouches = 0;
                }
            }
        }
    }
    if (hits.nbTouches > 0 && !stopped)
        hits.processTouches(hits.touches, hits.nbTouches);
    hits.finalizeQuery();
    return hits.hasAnyHits();
}

bool PxGeometryQuery::sweep(const PxVec3& unitDirection, float distance, const PxSphereGeometry& sphere,
                            const PxTransform& pose0, const PxShape& shape, const PxTransform& pose1, PxSweepHit& hit,
                            uint16_t hitFlags, float)
{
    PxShapeImpl* impl = shape.impl();
    if (impl->bullet == nullptr || !(sphere.radius > 0.0f))
        return false;
    btSphereShape cast(sphere.radius);
    // A cast without motion finds no contact in Bullet; a tiny one finds the overlap at 0.
    const float length = std::max(distance, 1e-4f);
    const btTransform from(ToBullet(pose0.q), ToBullet(pose0.p));
    const btTransform to(ToBullet(pose0.q), ToBullet(pose0.p + unitDirection * length));
    const btTransform world = ToBullet(pose1) * impl->bulletOffset;
    hit.shape = const_cast<PxShape*>(&shape);
    hit.actor = shape.getActor();
    hit.faceIndex = 0xFFFFFFFFu;
    hit.flags = hitFlags;
    // A sphere that starts inside a convex shape meets it at distance 0.
    btVector3 point, normal;
    if (impl->bullet->isConvex() &&
        ConvexOverlap(cast, from, *static_cast<const btConvexShape*>(impl->bullet), world, point, normal)) {
        hit.distance = 0.0f;
        hit.position = FromBullet(point);
        hit.normal = FromBullet(normal.fuzzyZero() ? btVector3(0, 1, 0) : normal.normalized());
        return true;
    }
    btCollisionObject object;
    object.setCollisionShape(impl->bullet);
    object.setWorldTransform(world);
    SweepResult result;
    btCollisionWorld::objectQuerySingle(&cast, from, to, &object, impl->bullet, world, result, 0.0f);
    if (!result.found)
        return false;
    const float travelled = result.m_closestHitFraction * length;
    if (travelled > distance)
        return false;
    hit.distance = result.m_closestHitFraction <= 0.0f ? 0.0f : travelled;
    hit.position = FromBullet(result.point);
    hit.normal = FromBullet(result.normal.fuzzyZero() ? btVector3(0, 1, 0) : result.normal.normalized());
    return true;
}

void PxGeometryQuery::getWorldBounds(const PxShape& shape, const PxTransform& pose, PxVec3& minimum, PxVec3& maximum,
                                     float inflation)
{
    PxShapeImpl* impl = shape.impl();
    btVector3 low(0, 0, 0), high(0, 0, 0);
    if (impl->bullet != nullptr)
        impl->bullet->getAabb(ToBullet(pose) * impl->bulletOffset, low, high);
    const btVector3 centre = (low + high) * 0.5f;
    const btVector3 extent = (high - low) * 0.5f * inflation;
    minimum = FromBullet(centre - extent);
    maximum = FromBullet(centre + extent);
}

} // namespace physx
