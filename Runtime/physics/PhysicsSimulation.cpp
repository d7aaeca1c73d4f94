// The fixed-step simulation of the 3D physics: deferred messages, the kit step with the
// main thread helping, the write-back of body poses, the message dispatch, and the
// interpolation of body poses for rendering.
#include <cmath>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/PhysicsKitCallbacks.h"
#include "Runtime/physics/PhysicsKitMath.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsVehicle.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"

namespace {

const int32_t kRigidbodyClassID = 54;

void SetSupportBit(int32_t classID, const EngineMessage& message, bool enabled)
{
    MessageRegistry* registry = GetMessageSupportTable();
    if (registry == nullptr || classID < 0 || classID >= registry->classCount || message.messageID < 0 ||
        message.messageID >= registry->messageCount)
        return;
    const uint32_t bit = static_cast<uint32_t>(classID + registry->classCount * message.messageID);
    if ((bit >> 5) >= registry->supportBits.size())
        return;
    if (enabled)
        registry->supportBits[bit >> 5] |= 1u << (bit & 31);
    else
        registry->supportBits[bit >> 5] &= ~(1u << (bit & 31));
}

Transform* TransformOf(Rigidbody& body)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

bool IsAwake(Rigidbody& body)
{
    return body.GetActor() != nullptr && !body.GetActor()->isSleeping();
}

} // namespace

void PhysicsManager::AddBody(BodyNode& node, int32_t key)
{
    m_BodyLists[static_cast<uint32_t>(key) % kBodyListCount].PushBack(node);
}

void PhysicsManager::AddInterpolatedBody(BodyNode& node)
{
    m_InterpolatedBodies.PushBack(node);
}

void PhysicsManager::AddDeferredMessage(DeferredPhysicsMessage& message)
{
    m_DeferredMessages.PushBack(message);
}

void PhysicsManager::UnlinkBodyLists()
{
    m_InterpolatedBodies.UnlinkAll();
    for (PhysicsList& list : m_BodyLists)
        list.UnlinkAll();
    m_DeferredMessages.UnlinkAll();
}

void PhysicsManager::SetColliderTransformMessages(bool enabled)
{
    for (int32_t classID : m_ColliderClassIDs)
        SetSupportBit(classID, kOnTransformChanged, enabled);
    m_ColliderTransformMessages = enabled;
}

void PhysicsManager::ResetInterpolatedPoses()
{
    for (PhysicsListNode* n = m_InterpolatedBodies.head.next; n != &m_InterpolatedBodies.head; n = n->next) {
        Rigidbody& body = *static_cast<BodyNode*>(n)->body;
        if (!IsAwake(body))
            continue;
        if (Transform* transform = TransformOf(body))
            transform->SetPositionAndRotation(body.GetPosition(), body.GetRotation());
    }
}

void PhysicsManager::LogDeferredMessages()
{
    for (PhysicsListNode* n = m_DeferredMessages.head.next; n != &m_DeferredMessages.head; n = n->next) {
        const DeferredPhysicsMessage& message = *static_cast<DeferredPhysicsMessage*>(n);
        EngineString context = message.object != nullptr ? GetSceneHierarchyPathText(message.object) : EngineString();
        EngineString text(message.text != nullptr ? message.text : "");
        if (!text.empty() && !context.empty())
            text += " ";
        text += context.c_str();
        ReportLogMessageOnce(text, message.isWarning ? kLogModeWarning : 0x100,
                             message.object != nullptr ? message.object->GetInstanceID() : 0);
    }
    m_DeferredMessages.UnlinkAll();
}

void PhysicsManager::FixedUpdate()
{
    LogDeferredMessages();
    physx::PxScene* scene = GetPhysicsScene();
    if (!IsPhysicsKitLoaded() || scene == nullptr)
        return;
    for (PhysicsListNode* n = m_InterpolatedBodies.head.next; n != &m_InterpolatedBodies.head; n = n->next) {
        BodyNode& node = *static_cast<BodyNode*>(n);
        node.skip = 0;
        if (node.body->GetInterpolation() == Rigidbody::kInterpolate) {
            node.previousPosition = node.body->GetPosition();
            node.previousRotation = node.body->GetRotation();
        }
    }
    physx::PxSimulationStatistics statistics;
    scene->getSimulationStatistics(statistics);
    // No visual-debugger connection exists in this build: a scene without dynamic bodies,
    // vehicles or a pending vehicle update skips the kit entirely.
    if (GetDirtyVehicles().empty() && statistics.nbDynamicBodies == 0 && statistics.nbActiveKinematicBodies == 0 &&
        GetVehicles().empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    UpdateVehicles(step);
    SimulateAndWait(*scene, step, GetCompletionTask(0));
    SetColliderTransformMessages(false);
    WriteBackBodies();
    SetColliderTransformMessages(true);
    DispatchMessages();
    EraseRemovedPairs();
}

void PhysicsManager::WriteBackBodies()
{
    for (PhysicsList& list : m_BodyLists) {
        for (PhysicsListNode* n = list.head.next; n != &list.head;) {
            PhysicsListNode* next = n->next;
            Rigidbody& body = *static_cast<BodyNode*>(n)->body;
            n = next;
            physx::PxRigidDynamic* actor = body.GetActor();
            if (actor == nullptr || actor->isSleeping())
                continue;
            if (body.GetConstraints() != 0)
                body.ApplyConstraints();
            if (body.GetStateWord() & 1)
                continue;
            GameObject* gameObject = body.GetGameObjectPtr();
            if (gameObject == nullptr)
                continue;
            const physx::PxTransform pose = actor->getGlobalPose();
            gameObject->GetTransform()->SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
            if (gameObject->HasMessageReceiver(kOnDidVelocityChange)) {
                Vector3f velocity = FromKit(actor->getLinearVelocity());
                MessagePayload payload;
                payload.type = kMessageParameterVelocityChange;
                payload.pointerValue = &velocity;
                gameObject->SendMessage(kOnDidVelocityChange, &payload);
            }
        }
    }
}

void PhysicsManager::DispatchMessages()
{
    SetDisableImmediateDestruction(true);
    SendTriggerEvents();
    SendTriggerStays();
    SendCollisionMessages();
    SendJointBreaks();
    SetDisableImmediateDestruction(false);
}

void PhysicsManager::EraseRemovedPairs()
{
    for (const ShapePair& key : m_RemovedStayPairs) {
        auto found = m_TriggerStayPairs.find(key);
        if (found != m_TriggerStayPairs.end() && found->second.removed)
            m_TriggerStayPairs.erase(found);
    }
    m_RemovedStayPairs.clear();
    for (const ShapePair& key : m_RemovedTrackedPairs) {
        auto found = m_TriggerTrackedPairs.find(key);
        if (found != m_TriggerTrackedPairs.end() && found->second.removed)
            m_TriggerTrackedPairs.erase(found);
    }
    m_RemovedTrackedPairs.clear();
}

void PhysicsManager::Interpolate()
{
    if (!m_HasRigidbodyClass)
        return;
    SetColliderTransformMessages(false);
    SetSupportBit(kRigidbodyClassID, kOnTransformChanged, false);
    const TimeManager* time = GetTimeManagerPtr();
    const double elapsed = time != nullptr ? time->GetCurTime() - time->GetFixedTime() : 0.0;
    const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    double factor = step > 0.0f ? elapsed / step : 1.0;
    factor = factor < 0.0 ? 0.0 : (factor > 1.0 ? 1.0 : factor);
    const float t = static_cast<float>(factor);
    const float seconds = static_cast<float>(elapsed);
    for (PhysicsListNode* n = m_InterpolatedBodies.head.next; n != &m_InterpolatedBodies.head; n = n->next) {
        BodyNode& node = *static_cast<BodyNode*>(n);
        Rigidbody& body = *node.body;
        Transform* transform = TransformOf(body);
        if (node.skip != 0 || !IsAwake(body) || transform == nullptr)
            continue;
        const Vector3f position = body.GetPosition();
        const Quaternionf rotation = body.GetRotation();
        if (body.GetInterpolation() == Rigidbody::kInterpolate) {
            transform->SetPositionAndRotation(position * t + node.previousPosition * (1.0f - t),
                                              Quaternionf::Slerp(node.previousRotation, rotation, t));
        } else if (body.GetInterpolation() == Rigidbody::kExtrapolate) {
            const Vector3f w = body.GetAngularVelocity();
            const float speed = Magnitude(w);
            Quaternionf turned = rotation;
            if (speed > 0.00001f) {
                const float half = seconds * speed * 0.5f;
                const float s = std::sin(half) / speed;
                Quaternionf dq(w.x * s, w.y * s, w.z * s, std::cos(half));
                const float length = Magnitude(dq);
                dq = length < 0.00001f ? Quaternionf()
                                       : Quaternionf(dq.x / length, dq.y / length, dq.z / length, dq.w / length);
                turned = dq * rotation;
            }
            transform->SetPositionAndRotation(position + body.GetVelocity() * seconds, turned);
        }
    }
    SetSupportBit(kRigidbodyClassID, kOnTransformChanged, true);
    SetColliderTransformMessages(true);
}
