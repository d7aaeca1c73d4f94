#include "Platform/physx/PxScene.h"

#include <algorithm>
#include <thread>

#include "Platform/physx/PxCloth.h"
#include "Platform/physx/PxKitInternal.h"

namespace physx {

namespace {

PxFilterObjectAttributes AttributesOf(const PxShapeImpl& shape)
{
    PxFilterObjectAttributes attributes = 0;
    if (shape.IsTrigger())
        attributes |= PxFilterObjectFlag::eTRIGGER;
    if (shape.actor != nullptr && shape.actor->kinematic)
        attributes |= PxFilterObjectFlag::eKINEMATIC;
    return attributes;
}

bool IsKept(PxFilterFlags flags)
{
    return (flags & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS)) == 0;
}

// The broadphase keeps an actor pair when the filter shader keeps any of its shape pairs.
struct ShaderOverlapFilter : btOverlapFilterCallback
{
    explicit ShaderOverlapFilter(PxSceneImpl& scene) : m_Scene(&scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        const auto* actor0 = static_cast<const PxActorImpl*>(object0->getUserPointer());
        const auto* actor1 = static_cast<const PxActorImpl*>(object1->getUserPointer());
        if (actor0 == nullptr || actor1 == nullptr)
            return true;
        for (const PxShapeImpl* shape0 : actor0->shapes) {
            for (const PxShapeImpl* shape1 : actor1->shapes) {
                PxPairFlags flags = 0;
                if (IsKept(m_Scene->handle.filterShapePair(shape0->handle, shape1->handle, flags)))
                    return true;
            }
        }
        return false;
    }
    PxSceneImpl* m_Scene;
};

PxTriggerPair TriggerPairOf(const PxTouch& touch, uint32_t status)
{
    PxTriggerPair pair;
    pair.triggerShape = &touch.shape0->handle;
    pair.triggerActor = touch.shape0->actor->handle;
    pair.otherShape = &touch.shape1->handle;
    pair.otherActor = touch.shape1->actor->handle;
    pair.status = status;
    return pair;
}

PxReportedContact LostContactOf(const PxTouch& touch, size_t firstPoint)
{
    PxReportedContact report;
    report.header.actors[0] = touch.shape0->actor->handle;
    report.header.actors[1] = touch.shape1->actor->handle;
    report.pair.shapes[0] = &touch.shape0->handle;
    report.pair.shapes[1] = &touch.shape1->handle;
    report.pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
    report.firstPoint = firstPoint;
    return report;
}

} // namespace

void PxStepTask::run()
{
    scene->Step();
}

void PxStepTask::release()
{
    PxLightCpuTask::release();
    scene->stepDone.store(true, std::memory_order_release);
}

uint32_t PxContactPair::extractContacts(PxContactPairPoint* buffer, uint32_t bufferSize) const
{
    const uint32_t count = std::min<uint32_t>(contactCount, bufferSize);
    for (uint32_t i = 0; i < count; ++i)
        buffer[i] = contactStream[i];
    return count;
}

PxScene* PxPhysics::createScene(const PxSceneDesc& description)
{
    if (!description.isValid())
        return nullptr;
    PxSceneImpl* scene = new PxSceneImpl(description);
    scene->physics = this;
    scene->configuration = new btDefaultCollisionConfiguration();
    scene->dispatcher = new btCollisionDispatcher(scene->configuration);
    scene->broadphase = new btDbvtBroadphase();
    scene->solver = new btSequentialImpulseConstraintSolver();
    scene->world =
        new btDiscreteDynamicsWorld(scene->dispatcher, scene->broadphase, scene->solver, scene->configuration);
    scene->overlapFilter = new ShaderOverlapFilter(*scene);
    scene->world->getPairCache()->setOverlapFilterCallback(scene->overlapFilter);
    scene->world->setGravity(ToBullet(description.gravity));
    scene->taskManager = PxKitNew<PxTaskManager>(*description.cpuDispatcher);
    scene->stepTask = PxKitNew<PxStepTask>();
    scene->stepTask->scene = scene;
    scene->handle.setBounceThresholdVelocity(description.bounceThresholdVelocity);
    return &scene->handle;
}

PxSceneImpl::~PxSceneImpl()
{
    for (PxCloth* cloth : cloths)
        PxClothDetachFromScene(*cloth);
    while (!joints.empty())
        joints.back()->release();
    while (!actors.empty())
        actors.back()->handle->release();
    PxKitDelete(stepTask);
    delete world;
    delete overlapFilter;
    delete solver;
    delete broadphase;
    delete dispatcher;
    delete configuration;
    PxKitDelete(taskManager);
}

void PxScene::release()
{
    fetchResults(true);
    delete m_Impl;
}

PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData,
                                              PxFilterObjectAttributes attributes1, PxFilterData,
                                              PxPairFlags& pairFlags, const void*, uint32_t)
{
    pairFlags = PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1)
                    ? static_cast<PxPairFlags>(PxPairFlag::eTRIGGER_DEFAULT)
                    : static_cast<PxPairFlags>(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlag::eDEFAULT;
}

void PxScene::addCloth(PxCloth& cloth)
{
    if (cloth.getScene() == this)
        return;
    if (cloth.getScene() != nullptr)
        cloth.getScene()->removeCloth(cloth);
    m_Impl->cloths.push_back(&cloth);
    PxClothAttachToScene(cloth, this);
}

void PxScene::removeCloth(PxCloth& cloth)
{
    PxKitVector<PxCloth*>& list = m_Impl->cloths;
    list.erase(std::remove(list.begin(), list.end(), &cloth), list.end());
    if (cloth.getScene() == this)
        PxClothDetachFromScene(cloth);
}

uint32_t PxScene::getNbCloths() const
{
    return static_cast<uint32_t>(m_Impl->cloths.size());
}

uint32_t PxScene::getCloths(PxCloth** buffer, uint32_t size, uint32_t start) const
{
    uint32_t written = 0;
    for (size_t i = start; i < m_Impl->cloths.size() && written < size; ++i)
        buffer[written++] = m_Impl->cloths[i];
    return written;
}

void PxScene::setGravity(const PxVec3& gravity)
{
    m_Impl->desc.gravity = gravity;
    m_Impl->world->setGravity(ToBullet(gravity));
}

PxVec3 PxScene::getGravity() const
{
    return m_Impl->desc.gravity;
}

void PxScene::setBounceThresholdVelocity(float velocity)
{
    m_Impl->bounceThreshold = velocity;
    m_Impl->world->getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

float PxScene::getBounceThresholdVelocity() const
{
    return m_Impl->bounceThreshold;
}

uint32_t PxScene::getFlags() const
{
    return m_Impl->desc.flags;
}

void PxScene::setSimulationEventCallback(PxSimulationEventCallback* callback, uint32_t client)
{
    if (client == 0)
        m_Impl->callback = callback;
}

PxSimulationEventCallback* PxScene::getSimulationEventCallback(uint32_t client) const
{
    return client == 0 ? m_Impl->callback : nullptr;
}

void PxScene::getSimulationStatistics(PxSimulationStatistics& statistics) const
{
    statistics = PxSimulationStatistics();
    for (const PxActorImpl* actor : m_Impl->actors) {
        statistics.nbShapes += static_cast<uint32_t>(actor->shapes.size());
        if (actor->type == PxActorType::eRIGID_STATIC) {
            ++statistics.nbStaticBodies;
        } else if (actor->kinematic) {
            ++statistics.nbActiveKinematicBodies;
        } else {
            ++statistics.nbDynamicBodies;
            if (actor->body != nullptr && actor->body->isActive())
                ++statistics.nbActiveDynamicBodies;
        }
    }
    statistics.nbActiveConstraints = static_cast<uint32_t>(m_Impl->joints.size());
}

static bool Selected(const PxActorImpl& actor, uint16_t types)
{
    return actor.type == PxActorType::eRIGID_STATIC ? (types & PxActorTypeSelectionFlag::eRIGID_STATIC) != 0
                                                    : (types & PxActorTypeSelectionFlag::eRIGID_DYNAMIC) != 0;
}

uint32_t PxScene::getNbActors(uint16_t types) const
{
    uint32_t count = 0;
    for (const PxActorImpl* actor : m_Impl->actors)
        count += Selected(*actor, types) ? 1 : 0;
    return count;
}

uint32_t PxScene::getActors(uint16_t types, PxActor** buffer, uint32_t size, uint32_t start) const
{
    uint32_t index = 0;
    uint32_t copied = 0;
    for (PxActorImpl* actor : m_Impl->actors) {
        if (!Selected(*actor, types))
            continue;
        if (index++ >= start && copied < size)
            buffer[copied++] = actor->handle;
    }
    return copied;
}

void PxScene::addActor(PxActor& actor)
{
    PxActorImpl* impl = actor.impl();
    if (impl->scene != nullptr)
        return;
    impl->scene = m_Impl;
    m_Impl->actors.push_back(impl);
    impl->AddToWorld();
}

void PxScene::removeActor(PxActor& actor, bool)
{
    PxActorImpl* impl = actor.impl();
    if (impl->scene != m_Impl)
        return;
    for (PxShapeImpl* shape : impl->shapes)
        m_Impl->ShapeRemoved(shape, false);
    impl->RemoveFromWorld();
    auto& actors = m_Impl->actors;
    actors.erase(std::remove(actors.begin(), actors.end(), impl), actors.end());
    impl->scene = nullptr;
}

PxTaskManager* PxScene::getTaskManager() const
{
    return m_Impl->taskManager;
}

PxCpuDispatcher* PxScene::getCpuDispatcher() const
{
    return m_Impl->desc.cpuDispatcher;
}

PxPhysics& PxScene::getPhysics() const
{
    return *m_Impl->physics;
}

uint32_t PxScene::getStepCount() const
{
    return m_Impl->stepCount;
}

void* PxScene::getBulletWorld() const
{
    return m_Impl->world;
}

PxFilterFlags PxScene::filterShapePair(const PxShape& shape0, const PxShape& shape1, PxPairFlags& pairFlags) const
{
    const PxShapeImpl& a = *shape0.impl();
    const PxShapeImpl& b = *shape1.impl();
    pairFlags = 0;
    return m_Impl->desc.filterShader(AttributesOf(a), a.simulation, AttributesOf(b), b.simulation, pairFlags,
                                     m_Impl->desc.filterShaderData, m_Impl->desc.filterShaderDataSize);
}

void PxScene::simulate(float elapsedTime, PxBaseTask* completionTask, void*, uint32_t, bool)
{
    if (m_Impl->simulating.load())
        fetchResults(true);
    m_Impl->simulating.store(true);
    m_Impl->stepDone.store(false);
    m_Impl->stepLength = elapsedTime;
    m_Impl->stepTask->setContinuation(*m_Impl->taskManager, completionTask);
    m_Impl->stepTask->removeReference();
}

bool PxScene::fetchResults(bool block, uint32_t* errorState)
{
    if (errorState != nullptr)
        *errorState = 0;
    PxSceneImpl& scene = *m_Impl;
    if (scene.simulating.load()) {
        while (!scene.stepDone.load(std::memory_order_acquire)) {
            if (!block)
                return false;
            std::this_thread::yield();
        }
        scene.simulating.store(false);
    }
    // Reported on the calling thread; the callback may release shapes, whose removal
    // events then wait for the next fetch.
    PxKitVector<PxTriggerPair> triggers;
    triggers.swap(scene.triggerEvents);
    PxKitVector<PxReportedContact> contacts;
    contacts.swap(scene.contactEvents);
    PxKitVector<PxContactPairPoint> points;
    points.swap(scene.contactPoints);
    PxKitVector<PxConstraintInfo> broken;
    broken.swap(scene.brokenJoints);
    PxSimulationEventCallback* callback = scene.callback;
    if (callback == nullptr)
        return true;
    if (!triggers.empty())
        callback->onTrigger(triggers.data(), static_cast<uint32_t>(triggers.size()));
    for (PxReportedContact& contact : contacts) {
        contact.pair.contactStream = contact.pair.contactCount != 0 ? points.data() + contact.firstPoint : nullptr;
        callback->onContact(contact.header, &contact.pair, 1);
    }
    if (!broken.empty())
        callback->onConstraintBreak(broken.data(), static_cast<uint32_t>(broken.size()));
    return true;
}

void PxSceneImpl::Step()
{
    const float dt = stepLength;
    for (PxActorImpl* actor : actors) {
        if (!actor->kinematic || !actor->hasTarget || actor->body == nullptr)
            continue;
        // The body moves to its target over the step.
        const btTransform from = actor->body->getWorldTransform();
        const btTransform to = ToBullet(actor->target.transform(actor->centreOfMass));
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(from, to, dt > 0.0f ? dt : 1.0f, linear, angular);
        actor->body->setLinearVelocity(linear);
        actor->body->setAngularVelocity(angular);
        actor->body->setInterpolationWorldTransform(from);
        actor->body->setWorldTransform(to);
        actor->pose = actor->target;
        actor->hasTarget = false;
    }
    for (PxJoint* joint : joints) {
        if (joint->m_Bullet != nullptr && !joint->m_Broken) {
            joint->m_LastStep = dt;
            joint->m_Bullet->setBreakingImpulseThreshold(joint->m_BreakForce * dt);
        }
    }
    world->stepSimulation(dt, 0, dt);
    ++stepCount;
    for (PxCloth* cloth : cloths)
        PxClothSimulate(*cloth, dt, desc.gravity);
    for (PxActorImpl* actor : actors) {
        if (actor->type == PxActorType::eRIGID_DYNAMIC && actor->body != nullptr && actor->inWorld)
            actor->pose = actor->BodyPose();
    }
    for (PxJoint* joint : joints) {
        if (joint->m_Bullet != nullptr && !joint->m_Broken && !joint->m_Bullet->isEnabled()) {
            joint->m_Broken = true;
            PxConstraintInfo info;
            info.constraint = joint->getConstraint();
            info.externalReference = joint->userData;
            brokenJoints.push_back(info);
        }
    }
    CollectTouches();
}

void PxSceneImpl::CollectTouches()
{
    decltype(touching) current;
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const auto* actor0 = static_cast<PxActorImpl*>(manifold->getBody0()->getUserPointer());
        const auto* actor1 = static_cast<PxActorImpl*>(manifold->getBody1()->getUserPointer());
        if (actor0 == nullptr || actor1 == nullptr || actor0->shapes.empty() || actor1->shapes.empty())
            continue;
        // A manifold belongs to one shape pair (compound children get one each): the pair
        // touches when any point is at or below zero distance.
        int first = -1;
        for (int p = 0; p < manifold->getNumContacts() && first < 0; ++p)
            if (manifold->getContactPoint(p).getDistance() <= 0.0f)
                first = p;
        if (first < 0)
            continue;
        const btManifoldPoint& touchPoint = manifold->getContactPoint(first);
        const size_t i0 = touchPoint.m_index0 >= 0 && static_cast<size_t>(touchPoint.m_index0) < actor0->shapes.size()
                              ? static_cast<size_t>(touchPoint.m_index0)
                              : 0;
        const size_t i1 = touchPoint.m_index1 >= 0 && static_cast<size_t>(touchPoint.m_index1) < actor1->shapes.size()
                              ? static_cast<size_t>(touchPoint.m_index1)
                              : 0;
        PxShapeImpl* shape0 = actor0->shapes[i0];
        PxShapeImpl* shape1 = actor1->shapes[i1];
        const PxShapePairKey key = shape0 < shape1 ? PxShapePairKey{shape0, shape1} : PxShapePairKey{shape1, shape0};
        if (current.count(key) != 0)
            continue;
        PxPairFlags flags = 0;
        if (!IsKept(handle.filterShapePair(shape0->handle, shape1->handle, flags)))
            continue;
        // Pairs that report nothing are not tracked.
        const uint32_t notify =
            PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST;
        if ((flags & notify) == 0 || (shape0->IsTrigger() && shape1->IsTrigger()))
            continue;
        const bool trigger = shape0->IsTrigger() || shape1->IsTrigger();
        // A trigger pair is kept with the trigger shape first.
        PxTouch touch{shape0, shape1, trigger, flags};
        if (trigger && !shape0->IsTrigger())
            std::swap(touch.shape0, touch.shape1);
        current.emplace(key, touch);
        if (trigger)
            continue;
        const uint32_t events =
            flags & (touching.count(key) == 0 ? PxPairFlag::eNOTIFY_TOUCH_FOUND : PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
        if (events == 0)
            continue;
        PxReportedContact report;
        report.header.actors[0] = actor0->handle;
        report.header.actors[1] = actor1->handle;
        report.pair.shapes[0] = &shape0->handle;
        report.pair.shapes[1] = &shape1->handle;
        report.pair.events = events;
        report.pair.flags = PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
        report.firstPoint = contactPoints.size();
        if ((flags & PxPairFlag::eNOTIFY_CONTACT_POINTS) != 0) {
            for (int p = first; p < manifold->getNumContacts(); ++p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                if (point.getDistance() > 0.0f)
                    continue;
                PxContactPairPoint contact;
                contact.position = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
                contact.separation = point.getDistance();
                contact.normal = FromBullet(point.m_normalWorldOnB);
                contact.impulse = FromBullet(point.m_normalWorldOnB * point.getAppliedImpulse());
                contactPoints.push_back(contact);
                ++report.pair.contactCount;
            }
        }
        contactEvents.push_back(report);
    }
    // Pairs that touched before and no longer do.
    for (const auto& [key, touch] : touching) {
        if (current.count(key) != 0)
            continue;
        if (touch.trigger) {
            if ((touch.pairFlags & PxPairFlag::eNOTIFY_TOUCH_LOST) == 0)
                continue;
            triggerEvents.push_back(TriggerPairOf(touch, PxPairFlag::eNOTIFY_TOUCH_LOST));
        } else if ((touch.pairFlags & PxPairFlag::eNOTIFY_TOUCH_LOST) != 0) {
            contactEvents.push_back(LostContactOf(touch, contactPoints.size()));
        }
    }
    // Trigger pairs that started touching.
    for (const auto& [key, touch] : current) {
        if (!touch.trigger || touching.count(key) != 0 || (touch.pairFlags & PxPairFlag::eNOTIFY_TOUCH_FOUND) == 0)
            continue;
        triggerEvents.push_back(TriggerPairOf(touch, PxPairFlag::eNOTIFY_TOUCH_FOUND));
    }
    touching.swap(current);
}

void PxSceneImpl::ShapeRemoved(PxShapeImpl* shape, bool actorDeleted)
{
    for (auto it = touching.begin(); it != touching.end();) {
        const PxTouch& touch = it->second;
        if (touch.shape0 != shape && touch.shape1 != shape) {
            ++it;
            continue;
        }
        if ((touch.pairFlags & PxPairFlag::eNOTIFY_TOUCH_LOST) != 0) {
            const bool first = touch.shape0 == shape;
            if (touch.trigger) {
                // The pair names the shapes only as keys: the removed one is about to go.
                PxTriggerPair pair = TriggerPairOf(touch, PxPairFlag::eNOTIFY_TOUCH_LOST);
                (first ? pair.triggerActor : pair.otherActor) = nullptr;
                pair.flags =
                    first ? PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER : PxTriggerPairFlag::eREMOVED_SHAPE_OTHER;
                triggerEvents.push_back(pair);
            } else {
                PxReportedContact report = LostContactOf(touch, contactPoints.size());
                if (actorDeleted)
                    report.header.flags =
                        first ? PxContactPairHeaderFlag::eDELETED_ACTOR_0 : PxContactPairHeaderFlag::eDELETED_ACTOR_1;
                report.pair.flags = first ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1;
                contactEvents.push_back(report);
            }
        }
        it = touching.erase(it);
    }
}

} // namespace physx
