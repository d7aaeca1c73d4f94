// The kit's simulation events, recorded during the result fetch, and their dispatch as
// the trigger, collision and joint-break messages after the step.
#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/Joint.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"

namespace {

const uint32_t kTouchFound = physx::PxPairFlag::eNOTIFY_TOUCH_FOUND;
const uint32_t kTouchPersists = physx::PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
const uint32_t kTouchLost = physx::PxPairFlag::eNOTIFY_TOUCH_LOST;

Collider* ColliderOf(const physx::PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// The body a collider is attached to, else the collider itself.
Component& BodyOrCollider(Collider& collider)
{
    Rigidbody* body = collider.GetRigidbody();
    return body != nullptr ? static_cast<Component&>(*body) : static_cast<Component&>(collider);
}

void Deliver(Component& receiver, const EngineMessage& message, Collider& argument)
{
    MessagePayload payload;
    payload.type = Collider::kClassID;
    payload.pointerValue = &argument;
    receiver.SendMessage(message, &payload);
}

void SendTriggerMessage(Collider& trigger, Collider& other, const EngineMessage& message)
{
    Component& bodyT = BodyOrCollider(trigger);
    Component& bodyO = BodyOrCollider(other);
    Deliver(trigger, message, other);
    Deliver(bodyO, message, trigger);
    if (bodyO.GetGameObjectPtr() != other.GetGameObjectPtr() && other.TriggerTest())
        Deliver(other, message, trigger);
    if (bodyT.GetGameObjectPtr() != trigger.GetGameObjectPtr())
        Deliver(bodyT, message, other);
}

bool HandlesStay(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->HasMessageReceiver(kOnTriggerStay);
}

Vector3f VelocityOf(physx::PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != physx::PxActorType::eRIGID_DYNAMIC)
        return Vector3f();
    const physx::PxVec3 v = static_cast<physx::PxRigidDynamic*>(actor)->getLinearVelocity();
    return Vector3f(v.x, v.y, v.z);
}

} // namespace

bool PhysicsManager::FlagRemoved(TriggerPairMap& map, dynamic_array<ShapePair>& removed, const ShapePair& key,
                                 TriggerPairEntry* found)
{
    auto entry = map.find(key);
    if (entry == map.end() || entry->second.removed)
        return false;
    if (found != nullptr)
        *found = entry->second;
    entry->second.removed = true;
    removed.push_back(key);
    return true;
}

void PhysicsManager::onTrigger(physx::PxTriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const physx::PxTriggerPair& pair = pairs[i];
        TriggerEvent event{pair.status, nullptr, nullptr};
        if (pair.flags &
            (physx::PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER | physx::PxTriggerPairFlag::eREMOVED_SHAPE_OTHER)) {
            // A shape is gone: its pair is known only by the tables' remembered colliders,
            // and the shapes are keys, never dereferenced.
            const ShapePair key{pair.triggerShape, pair.otherShape};
            TriggerPairEntry entry;
            const bool stay = FlagRemoved(m_TriggerStayPairs, m_RemovedStayPairs, key, &entry);
            TriggerPairEntry tracked;
            const bool other = FlagRemoved(m_TriggerTrackedPairs, m_RemovedTrackedPairs, key, &tracked);
            if (!stay && !other)
                continue;
            if (!stay)
                entry = tracked;
            event.trigger = entry.first;
            event.other = entry.second;
        } else {
            event.trigger = ColliderOf(pair.triggerShape);
            event.other = ColliderOf(pair.otherShape);
        }
        m_TriggerEvents.push_back(event);
    }
}

void PhysicsManager::onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs,
                               uint32_t count)
{
    if ((header.flags &
         (physx::PxContactPairHeaderFlag::eDELETED_ACTOR_0 | physx::PxContactPairHeaderFlag::eDELETED_ACTOR_1)) != 0 ||
        count == 0)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const physx::PxContactPair& pair = pairs[i];
        if (pair.flags & (physx::PxContactPairFlag::eREMOVED_SHAPE_0 | physx::PxContactPairFlag::eREMOVED_SHAPE_1))
            continue;
        CollisionReport* report = VorlaNew<CollisionReport>(kMemLabelPhysics);
        m_CollisionReports.push_back(report);
        report->events = pair.events;
        report->owner0 = header.actors[0] != nullptr ? static_cast<Component*>(header.actors[0]->userData) : nullptr;
        report->owner1 = header.actors[1] != nullptr ? static_cast<Component*>(header.actors[1]->userData) : nullptr;
        report->collider0 = ColliderOf(pair.shapes[0]);
        report->collider1 = ColliderOf(pair.shapes[1]);
        if (pair.contactCount != 0) {
            physx::PxContactPairPoint points[kMaxContactPoints];
            const uint32_t extracted = pair.extractContacts(points, kMaxContactPoints);
            const bool impulses = (pair.flags & physx::PxContactPairFlag::eINTERNAL_HAS_IMPULSES) != 0;
            for (uint32_t p = 0; p < extracted; ++p) {
                const physx::PxContactPairPoint& point = points[p];
                report->contacts.push_back({report->collider0, report->collider1,
                                            Vector3f(point.position.x, point.position.y, point.position.z),
                                            Vector3f(point.normal.x, point.normal.y, point.normal.z),
                                            point.separation});
                if (impulses)
                    report->impulse += Vector3f(point.impulse.x, point.impulse.y, point.impulse.z);
            }
        }
        report->relativeVelocity = VelocityOf(header.actors[0]) - VelocityOf(header.actors[1]);
    }
}

void PhysicsManager::onConstraintBreak(physx::PxConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const Joint* joint = static_cast<const Joint*>(constraints[i].externalReference);
        const int32_t instanceID = joint != nullptr ? joint->GetInstanceID() : 0;
        if (instanceID != 0 && PPtrToObject(instanceID) != nullptr)
            m_BrokenJoints.push_back(instanceID);
    }
}

void PhysicsManager::SendTriggerEvents()
{
    for (const TriggerEvent& event : m_TriggerEvents) {
        if (event.trigger == nullptr || event.other == nullptr || event.trigger->GetShape() == nullptr ||
            event.other->GetShape() == nullptr)
            continue;
        const ShapePair key{event.trigger->GetShape(), event.other->GetShape()};
        const EngineMessage* message = nullptr;
        if (event.status == kTouchLost) {
            FlagRemoved(m_TriggerStayPairs, m_RemovedStayPairs, key, nullptr);
            FlagRemoved(m_TriggerTrackedPairs, m_RemovedTrackedPairs, key, nullptr);
            message = &kOnTriggerExit;
        } else if (event.status == kTouchFound) {
            const bool stays = HandlesStay(*event.trigger) || HandlesStay(*event.other) ||
                               HandlesStay(BodyOrCollider(*event.trigger)) || HandlesStay(BodyOrCollider(*event.other));
            TriggerPairMap& map = stays ? m_TriggerStayPairs : m_TriggerTrackedPairs;
            map[key] = TriggerPairEntry{false, event.trigger, event.other};
            message = &kOnTriggerEnter;
        }
        if (message != nullptr)
            SendTriggerMessage(*event.trigger, *event.other, *message);
    }
    m_TriggerEvents.clear();
}

void PhysicsManager::ShapeRemoved(physx::PxShape* shape)
{
    if (shape == nullptr)
        return;
    dynamic_array<TriggerPairEntry> exits(kMemLabelTempAlloc);
    auto flag = [&](TriggerPairMap& map, dynamic_array<ShapePair>& removed) {
        for (auto& [key, entry] : map) {
            if (entry.removed || (key.first != shape && key.second != shape))
                continue;
            entry.removed = true;
            removed.push_back(key);
            exits.push_back(entry);
        }
    };
    flag(m_TriggerStayPairs, m_RemovedStayPairs);
    flag(m_TriggerTrackedPairs, m_RemovedTrackedPairs);
    const bool disabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    for (const TriggerPairEntry& entry : exits)
        SendTriggerMessage(*entry.first, *entry.second, kOnTriggerExit);
    SetDisableImmediateDestruction(disabled);
}

void PhysicsManager::SendTriggerStays()
{
    for (auto& [key, entry] : m_TriggerStayPairs) {
        if (entry.removed)
            continue;
        if (key.first != nullptr && key.second != nullptr && entry.first->GetShape() == key.first &&
            entry.second->GetShape() == key.second) {
            SendTriggerMessage(*entry.first, *entry.second, kOnTriggerStay);
        } else {
            entry.removed = true;
            m_RemovedStayPairs.push_back(key);
        }
    }
}

void PhysicsManager::SendCollisionMessages()
{
    const struct
    {
        uint32_t bit;
        const EngineMessage* message;
    } kinds[] = {
        {kTouchFound, &kOnCollisionEnter}, {kTouchLost, &kOnCollisionExit}, {kTouchPersists, &kOnCollisionStay}};
    for (CollisionReport* report : m_CollisionReports) {
        for (const auto& kind : kinds) {
            if ((report->events & kind.bit) == 0)
                continue;
            MessagePayload payload;
            payload.type = kMessageParameterCollision;
            payload.pointerValue = report;
            report->recipientSide = 0;
            if (Component* first = report->owner0 != nullptr ? report->owner0 : report->collider0)
                first->SendMessage(*kind.message, &payload);
            report->recipientSide = 1;
            if (Component* second = report->owner1 != nullptr ? report->owner1 : report->collider1)
                second->SendMessage(*kind.message, &payload);
        }
    }
    for (CollisionReport* report : m_CollisionReports)
        VorlaDelete(report, kMemLabelPhysics);
    m_CollisionReports.clear();
}

void PhysicsManager::SendJointBreaks()
{
    auto liveJoint = [](int32_t instanceID) -> Joint* {
        Object* object = Object::IDToPointer(instanceID);
        return object != nullptr && IsDerivedFrom(object, Joint::kClassID) ? static_cast<Joint*>(object) : nullptr;
    };
    for (int32_t instanceID : m_BrokenJoints) {
        Joint* joint = liveJoint(instanceID);
        if (joint == nullptr || joint->GetGameObjectPtr() == nullptr || !joint->GetGameObjectPtr()->IsActive())
            continue;
        physx::PxVec3 linear, angular;
        if (joint->GetKitJoint() != nullptr)
            joint->GetKitJoint()->getConstraint()->getForce(linear, angular);
        joint->brokenForce = linear.magnitude();
    }
    for (int32_t instanceID : m_BrokenJoints) {
        Joint* joint = liveJoint(instanceID);
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObjectPtr()->IsActive()) {
            MessagePayload payload;
            payload.type = kMessageParameterFloat;
            payload.floatValue = joint->brokenForce;
            joint->GetGameObjectPtr()->SendMessage(kOnJointBreak, &payload);
        }
        joint = liveJoint(instanceID);
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr) {
            // Immediate destruction is allowed for this call only.
            SetDisableImmediateDestruction(false);
            DestroyObjectImmediate(joint);
            SetDisableImmediateDestruction(true);
        }
    }
    m_BrokenJoints.clear();
}
