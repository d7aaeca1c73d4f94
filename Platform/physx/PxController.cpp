#include "Platform/physx/PxController.h"

#include <algorithm>
#include <cmath>

#include "Platform/physx/PxKitInternal.h"
#include "Platform/physx/PxQuery.h"

namespace physx {

struct PxControllerImpl : PxKitObject
{
    PxController handle{this};
    PxControllerManager* manager = nullptr;
    PxRigidDynamic* actor = nullptr;
    btCapsuleShape* sweepShape = nullptr;
    PxExtendedVec3 position;
    float radius = 0.5f;
    float contactOffset = 0.01f;
    PxUserControllerHitReport* report = nullptr;

    ~PxControllerImpl()
    {
        if (actor != nullptr)
            actor->release();
        PxKitDelete(sweepShape);
    }
};

struct PxControllerManagerImpl
{
    PxKitVector<PxControllerImpl*> controllers;
};

namespace {

// The capsule stands along Y; the kit's capsule geometry lies along X.
const PxQuat kUpright(0.0f, 0.0f, 0.70710678f, 0.70710678f);
const int kMaxSlides = 4;

PxVec3 ToFloat(const PxExtendedVec3& v)
{
    return PxVec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

struct ShapeSweepResult : btCollisionWorld::ConvexResultCallback
{
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    bool found = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override
    {
        if (result.m_hitFraction >= m_closestHitFraction && found)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        normal = result.m_hitNormalLocal;
        point = result.m_hitPointLocal;
        found = true;
        return result.m_hitFraction;
    }
};

// The broadphase walk of one sweep: every actor met is swept shape by shape, so that the
// controller filter and the query filter decide per controller and per shape.
struct ControllerSweep : btCollisionWorld::ConvexResultCallback
{
    PxControllerImpl* self = nullptr;
    const PxControllerFilters* filters = nullptr;
    btTransform from;
    btTransform to;
    // The nearest hit.
    mutable bool found = false;
    mutable float fraction = 1.0f;
    mutable btVector3 normal{0, 1, 0};
    mutable btVector3 point{0, 0, 0};
    mutable PxShapeImpl* shape = nullptr;
    mutable PxControllerImpl* other = nullptr;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override { return 1.0f; }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* body = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* actor = static_cast<PxActorImpl*>(body->getUserPointer());
        if (actor == nullptr || actor == self->actor->impl())
            return false;
        PxController* otherController = self->manager->findController(actor->handle);
        if (otherController != nullptr && filters->mCCTFilterCallback != nullptr &&
            !filters->mCCTFilterCallback->filter(self->handle, *otherController))
            return false;
        const btCompoundShape* compound = actor->compound;
        const int children = std::min<int>(compound->getNumChildShapes(), static_cast<int>(actor->shapes.size()));
        for (int i = 0; i < children; ++i) {
            PxShapeImpl& candidate = *actor->shapes[i];
            if (candidate.IsTrigger() || (candidate.flags & PxShapeFlag::eSIMULATION_SHAPE) == 0)
                continue;
            if (otherController == nullptr && filters->mFilterCallback != nullptr) {
                uint16_t flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
                const PxFilterData none;
                const PxFilterData& data = filters->mFilterData != nullptr ? *filters->mFilterData : none;
                if (filters->mFilterCallback->preFilter(data, &candidate.handle, actor->handle, flags) ==
                    PxQueryHitType::eNONE)
                    continue;
            }
            ShapeSweepResult result;
            btCollisionWorld::objectQuerySingle(self->sweepShape, from, to, body, candidate.bullet,
                                                body->getWorldTransform() * compound->getChildTransform(i), result,
                                                0.0f);
            if (!result.found || result.m_closestHitFraction >= fraction)
                continue;
            found = true;
            fraction = result.m_closestHitFraction;
            normal = result.normal;
            point = result.point;
            shape = &candidate;
            other = otherController != nullptr ? otherController->impl() : nullptr;
        }
        return false;
    }
};

} // namespace

PxControllerManager::PxControllerManager(PxScene& scene) : m_Scene(&scene), m_Impl(PxKitNew<PxControllerManagerImpl>())
{
}

PxController* PxControllerManager::createController(const PxCapsuleControllerDesc& description)
{
    if (!description.isValid())
        return nullptr;
    PxPhysics& physics = m_Scene->getPhysics();
    auto* controller = new PxControllerImpl();
    controller->manager = this;
    controller->position = description.position;
    controller->radius = description.radius;
    controller->contactOffset = description.contactOffset;
    controller->report = description.reportCallback;
    controller->handle.userData = description.userData;
    controller->sweepShape = PxKitNew<btCapsuleShape>(description.radius, description.height);
    controller->actor = physics.createRigidDynamic(PxTransform(ToFloat(description.position), kUpright));
    controller->actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    PxShape* shape =
        physics.createShape(PxCapsuleGeometry(description.radius, description.height * 0.5f), *description.material);
    controller->actor->attachShape(*shape);
    m_Scene->addActor(*controller->actor);
    m_Impl->controllers.push_back(controller);
    return &controller->handle;
}

uint32_t PxControllerManager::getNbControllers() const
{
    return static_cast<uint32_t>(m_Impl->controllers.size());
}

PxController* PxControllerManager::getController(uint32_t index) const
{
    return index < m_Impl->controllers.size() ? &m_Impl->controllers[index]->handle : nullptr;
}

PxController* PxControllerManager::findController(const PxRigidActor* actor) const
{
    for (PxControllerImpl* controller : m_Impl->controllers)
        if (controller->actor == actor)
            return &controller->handle;
    return nullptr;
}

void PxControllerManager::release()
{
    while (!m_Impl->controllers.empty())
        m_Impl->controllers.back()->handle.release();
    PxKitDelete(m_Impl);
    PxKitDelete(this);
}

PxControllerManager* PxCreateControllerManager(PxScene& scene)
{
    return PxKitNew<PxControllerManager>(scene);
}

uint8_t PxController::move(const PxVec3& disp, float minDist, float, const PxControllerFilters& filters)
{
    PxControllerImpl& c = *m_Impl;
    uint8_t flags = 0;
    const float length = disp.magnitude();
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0;
    const PxVec3 direction = disp * (1.0f / length);
    btVector3 position(static_cast<btScalar>(c.position.x), static_cast<btScalar>(c.position.y),
                       static_cast<btScalar>(c.position.z));
    btVector3 remaining = ToBullet(disp);
    // Each shape or controller is reported once per move, however often it stops a leg.
    PxKitVector<const void*> reported;
    for (int slide = 0; slide < kMaxSlides; ++slide) {
        const btScalar leg = remaining.length();
        if (leg <= minDist || leg <= 0.0f)
            break;
        ControllerSweep sweep;
        sweep.self = &c;
        sweep.filters = &filters;
        sweep.from = btTransform(btQuaternion::getIdentity(), position);
        sweep.to = btTransform(btQuaternion::getIdentity(), position + remaining);
        c.actor->impl()->scene->world->convexSweepTest(c.sweepShape, sweep.from, sweep.to, sweep, 0.0f);
        if (!sweep.found) {
            position += remaining;
            break;
        }
        // Stops the contact offset short of the hit, never behind the start.
        const btScalar travel = std::max<btScalar>(0.0f, sweep.fraction * leg - c.contactOffset);
        position += remaining * (travel / leg);
        btVector3 normal = sweep.normal.fuzzyZero() ? -remaining / leg : sweep.normal.normalized();
        if (normal.dot(remaining) > 0.0f)
            normal = -normal;
        flags |= normal.y() > 0.7f    ? PxControllerCollisionFlag::eCOLLISION_DOWN
                 : normal.y() < -0.7f ? PxControllerCollisionFlag::eCOLLISION_UP
                                      : PxControllerCollisionFlag::eCOLLISION_SIDES;
        const void* touched = sweep.other != nullptr ? static_cast<const void*>(sweep.other) : sweep.shape;
        if (c.report != nullptr && std::find(reported.begin(), reported.end(), touched) == reported.end()) {
            reported.push_back(touched);
            auto fill = [&](PxControllerHit& hit) {
                hit.controller = this;
                hit.worldPos = PxExtendedVec3(sweep.point.x(), sweep.point.y(), sweep.point.z());
                hit.worldNormal = FromBullet(normal);
                hit.dir = direction;
                hit.length = length;
            };
            if (sweep.other != nullptr) {
                PxControllersHit hit;
                fill(hit);
                hit.other = &sweep.other->handle;
                c.report->onControllerHit(hit);
            } else {
                PxControllerShapeHit hit;
                fill(hit);
                hit.shape = &sweep.shape->handle;
                hit.actor = sweep.shape->actor != nullptr ? sweep.shape->actor->handle : nullptr;
                c.report->onShapeHit(hit);
            }
        }
        // What is left of the leg slides along the surface.
        btVector3 left = remaining * (1.0f - travel / leg);
        left -= normal * left.dot(normal);
        remaining = left;
    }
    setPosition(PxExtendedVec3(position.x(), position.y(), position.z()));
    return flags;
}

PxExtendedVec3 PxController::getPosition() const
{
    return m_Impl->position;
}

bool PxController::setPosition(const PxExtendedVec3& position)
{
    m_Impl->position = position;
    m_Impl->actor->setGlobalPose(PxTransform(ToFloat(position), kUpright));
    return true;
}

PxRigidDynamic* PxController::getActor() const
{
    return m_Impl->actor;
}

PxControllerManager& PxController::getManager() const
{
    return *m_Impl->manager;
}

void PxController::release()
{
    PxKitVector<PxControllerImpl*>& list = m_Impl->manager->impl()->controllers;
    list.erase(std::remove(list.begin(), list.end(), m_Impl), list.end());
    delete m_Impl;
}

} // namespace physx
