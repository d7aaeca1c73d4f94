#include "Runtime/physics/2d/Physics2DManager.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <sparsehash/dense_hash_map>

#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/2d/Collider2D.h"
#include "Runtime/physics/2d/CollisionListener2D.h"
#include "Runtime/physics/2d/ContactReceiver2D.h"
#include "Runtime/physics/2d/Joint2D.h"
#include "Runtime/physics/2d/Physics2DGeometry.h"
#include "Runtime/physics/2d/Physics2DQueries.h"
#include "Runtime/physics/2d/Physics2DSettings.h"
#include "Runtime/physics/2d/Physics2DTuning.h"
#include "Runtime/physics/2d/Physics2DWorld.h"
#include "Runtime/physics/2d/Rigidbody2D.h"

namespace {

const float kMinimumBreakStep = 0.0001f;

bool IsFinite(float value)
{
    return std::isfinite(value);
}

// The camera's 2D ray test: the GameObject of the first collider the ray meets.
bool CameraRaycast2D(const Ray& ray, float distance, uint32_t layerMask, int triggerSetting, GameObject** hit)
{
    (void)triggerSetting;
    Physics2DManager* manager = GetCurrentPhysics2DManager();
    RaycastHit2D result;
    if (manager == nullptr || !manager->GetRayIntersection(ray, layerMask, result, distance))
        return false;
    *hit = manager->GetHitGameObject(result);
    return *hit != nullptr;
}

void CreatePhysics2DManager()
{
    Physics2DManager* manager = VorlaNew<Physics2DManager>(kMemLabelPhysics2D);
    SetPhysics2DInterface(manager);
    SetPhysics2DWorldManager(manager);
    GetCameraRenderHooks().raycast2D = &CameraRaycast2D;
}

void DestroyPhysics2DManager()
{
    IPhysics2D* manager = GetPhysics2DInterface();
    if (manager == nullptr)
        return;
    SetPhysics2DWorldManager(nullptr);
    if (GetCameraRenderHooks().raycast2D == &CameraRaycast2D)
        GetCameraRenderHooks().raycast2D = nullptr;
    VorlaDelete(manager, kMemLabelPhysics2D);
    SetPhysics2DInterface(nullptr);
}

void DoNothing() {}

// The support bit of (class, message) in the registry's table; null outside it.
bool SupportBit(MessageRegistry& registry, int32_t classID, int32_t messageID, uint32_t*& word, uint32_t& mask)
{
    if (classID < 0 || classID >= registry.classCount || messageID < 0 || messageID >= registry.messageCount)
        return false;
    const uint32_t bit = static_cast<uint32_t>(classID + registry.classCount * messageID);
    if ((bit >> 5) >= registry.supportBits.size())
        return false;
    word = &registry.supportBits[bit >> 5];
    mask = 1u << (bit & 31);
    return true;
}

// An ordered pair of colliders (lower instance id first).
struct ColliderPair
{
    const Collider2D* first;
    const Collider2D* second;
    bool operator==(const ColliderPair& other) const { return first == other.first && second == other.second; }
};

struct ColliderPairHash
{
    size_t operator()(const ColliderPair& pair) const
    {
        const int32_t a = reinterpret_cast<uintptr_t>(pair.first) > 1 ? pair.first->GetInstanceID() : 0;
        const int32_t b = reinterpret_cast<uintptr_t>(pair.second) > 1 ? pair.second->GetInstanceID() : 0;
        return HashColliderPair(a, b);
    }
};

} // namespace

struct Physics2DManager::IgnoredPairs
{
    typedef google::dense_hash_map<ColliderPair, uint64_t, ColliderPairHash, std::equal_to<ColliderPair>,
                                   LabelledStlAllocator<std::pair<const ColliderPair, uint64_t>, kMemLabelSTL>>
        Map;
    IgnoredPairs()
    {
        // The reserved keys are never hashed through their pointers (see ColliderPairHash).
        pairs.set_empty_key(ColliderPair{nullptr, nullptr});
        pairs.set_deleted_key(
            ColliderPair{reinterpret_cast<const Collider2D*>(1), reinterpret_cast<const Collider2D*>(1)});
    }
    Map pairs;
};

void RegisterPhysics2DModule(GlobalCallbacks& callbacks)
{
    callbacks.unused.Register(&DoNothing);
    callbacks.onModulesInitialize.Register(&CreatePhysics2DManager);
    callbacks.onModulesCleanup.Register(&DestroyPhysics2DManager);
}

Physics2DManager::Physics2DManager()
    : m_IgnoredPairs(VorlaNew<IgnoredPairs>(kMemLabelPhysics2D)), m_ColliderClasses(kMemLabelPhysics2D),
      m_DisabledColliderClasses(kMemLabelPhysics2D), m_DisabledBodyClasses(kMemLabelPhysics2D),
      m_TransformMessagesEnabled(1), m_InterpolationListStale(1)
{
    FindAllDerivedClasses(Collider2D::kClassID, m_ColliderClasses, true);
}

Physics2DManager::~Physics2DManager()
{
    SetTransformMessagesEnabled(true);
    for (List2D<Rigidbody2D>& list : m_BodyLists)
        list.Clear();
    VorlaDelete(m_IgnoredPairs, kMemLabelPhysics2D);
}

bool Physics2DManager::IsIgnoredPair(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b || m_IgnoredPairs->pairs.empty())
        return false;
    const ColliderPair key = a->GetInstanceID() <= b->GetInstanceID() ? ColliderPair{a, b} : ColliderPair{b, a};
    return m_IgnoredPairs->pairs.find(key) != m_IgnoredPairs->pairs.end();
}

void Physics2DManager::SetTransformMessages(const int32_t* classes, size_t count, dynamic_array<int32_t>& disabled,
                                            bool enabled)
{
    MessageRegistry* registry = GetMessageSupportTable();
    if (registry == nullptr)
        return;
    const int32_t messageID = kOnTransformChanged.messageID;
    uint32_t* word = nullptr;
    uint32_t mask = 0;
    if (enabled) {
        for (int32_t classID : disabled)
            if (SupportBit(*registry, classID, messageID, word, mask))
                *word |= mask;
        disabled.clear();
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const int32_t classID = classes[i];
        if (SupportBit(*registry, classID, messageID, word, mask) && (*word & mask) != 0) {
            *word &= ~mask;
            disabled.push_back(classID);
        }
    }
}

void Physics2DManager::SetTransformMessagesEnabled(bool enabled)
{
    if (enabled || m_TransformMessagesEnabled)
        SetTransformMessages(m_ColliderClasses.data(), m_ColliderClasses.size(), m_DisabledColliderClasses, enabled);
    m_TransformMessagesEnabled = enabled ? 1 : 0;
}

void Physics2DManager::AddBody(Rigidbody2D& body)
{
    const int index = std::clamp(body.m_BodyListIndex, 0, kBodyListCount - 1);
    m_BodyLists[index].PushBack(body.m_BodyListNode);
    m_InterpolationListStale = 1;
}

void Physics2DManager::RemoveBody(Rigidbody2D& body)
{
    body.m_BodyListNode.Unlink();
    body.m_Record.links.Unlink();
    m_InterpolationListStale = 1;
}

void Physics2DManager::AddBreakableJoint(Joint2D& joint)
{
    m_BreakableJoints.PushBack(joint.m_BreakableNode);
}

void Physics2DManager::RemoveBreakableJoint(Joint2D& joint)
{
    joint.m_BreakableNode.Unlink();
}

void Physics2DManager::AddContactReceiver(ContactReceiver2D& receiver)
{
    m_ContactReceivers.PushBack(receiver.m_ReceiverNode);
}

void Physics2DManager::Simulate()
{
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();

    m_InterpolatedBodies.ForEach([](Rigidbody2DRecord& record) {
        if (!record.owner->IsBodyActive())
            return;
        if (record.owner->GetInterpolation() == Rigidbody2D::kNoInterpolation) {
            record.poseValid = false;
        } else {
            record.startPosition = record.simulatedPosition;
            record.startRotation = record.simulatedRotation;
            record.poseValid = true;
        }
    });

    world->Step(dt, settings != nullptr ? settings->m_VelocityIterations : 8,
                settings != nullptr ? settings->m_PositionIterations : 3);

    SetTransformMessagesEnabled(false);
    if (m_InterpolationListStale)
        m_InterpolatedBodies.Clear();
    for (List2D<Rigidbody2D>& list : m_BodyLists)
        list.ForEach([this](Rigidbody2D& body) { StepBody(body); });
    m_InterpolationListStale = 0;
    SetTransformMessagesEnabled(true);

    m_ContactReceivers.ForEach([dt](ContactReceiver2D& receiver) {
        if (!receiver.m_Contacts.empty())
            receiver.Step(dt);
    });
    BreakJoints(dt);
    if (CollisionListener2D* listener = GetCollisionListener2D()) {
        const bool previous = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        listener->ProcessCallbacks();
        SetDisableImmediateDestruction(previous);
    }
}

void Physics2DManager::StepBody(Rigidbody2D& component)
{
    if (!component.IsBodyActive())
        return;
    b2Body& body = *component.GetBody();
    Rigidbody2DRecord& record = component.m_Record;
    const bool isStatic = body.GetType() == b2_staticBody;
    if (record.hasPendingVelocity) {
        record.hasPendingVelocity = false;
        if (!isStatic) {
            const b2Vec2 velocity(record.pendingVelocity.x, record.pendingVelocity.y);
            if (velocity.LengthSquared() > 0.0f)
                body.SetAwake(true);
            body.SetLinearVelocity(velocity);
        }
        body.SetLinearDamping(component.GetLinearDrag());
    }
    if (record.hasPendingAngularVelocity) {
        record.hasPendingAngularVelocity = false;
        if (!isStatic && !body.IsFixedRotation()) {
            if (record.pendingAngularVelocity * record.pendingAngularVelocity > 0.0f)
                body.SetAwake(true);
            body.SetAngularVelocity(record.pendingAngularVelocity);
        }
        body.SetAngularDamping(component.GetAngularDrag());
    }
    if (m_InterpolationListStale && component.GetInterpolation() != Rigidbody2D::kNoInterpolation)
        m_InterpolatedBodies.PushFront(record.links);
    if (!body.IsAwake())
        return;
    b2Vec2 position = body.GetPosition();
    float angle = body.GetAngle();
    if (!IsFinite(position.x) || !IsFinite(position.y) || !IsFinite(angle)) {
        // No non-finite value may reach a transform: the body restarts at the origin.
        position.SetZero();
        angle = 0.0f;
        body.SetTransform(position, angle);
        if (!isStatic)
            body.SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!body.IsFixedRotation())
            body.SetAngularVelocity(0.0f);
        component.NotifyJoints();
    }
    Transform* transform = component.GetTransformPtr();
    if (transform == nullptr)
        return;
    Vector3f current;
    Quaternionf currentRotation;
    transform->GetPositionAndRotation(current, currentRotation);
    const Vector3f written(position.x, position.y, current.z);
    const Quaternionf writtenRotation = ReplaceZTwist(currentRotation, angle);
    record.writing = true;
    transform->SetPositionAndRotation(written, writtenRotation);
    record.writing = false;
    record.writtenPosition = record.simulatedPosition = written;
    record.writtenRotation = record.simulatedRotation = writtenRotation;
}

void Physics2DManager::BreakJoints(float dt)
{
    if (m_BreakableJoints.Empty())
        return;
    // By instance id: a script's handler may destroy any joint, this one or the next.
    dynamic_array<int32_t> joints(kMemLabelTempAlloc);
    m_BreakableJoints.ForEach([&joints](Joint2D& joint) { joints.push_back(joint.GetInstanceID()); });
    for (int32_t id : joints) {
        Joint2D* joint = dynamic_cast<Joint2D*>(Object::IDToPointer(id));
        if (joint == nullptr || !joint->m_BreakableNode.IsLinked())
            continue;
        float force = 0.0f;
        float torque = 0.0f;
        if (dt >= kMinimumBreakStep && joint->GetJoint() != nullptr) {
            const float inverseStep = 1.0f / dt;
            force = joint->GetJoint()->GetReactionForce(inverseStep).Length();
            torque = joint->GetJoint()->GetReactionTorque(inverseStep);
        }
        if (!Joint2DBreaks(joint->m_BreakForce, joint->m_BreakTorque, force, torque))
            continue;
        const bool previous = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        MessagePayload payload;
        payload.type = Joint2D::kClassID;
        payload.pointerValue = joint;
        joint->SendMessage(kOnJointBreak2D, &payload);
        SetDisableImmediateDestruction(previous);
        Component* still = dynamic_cast<Component*>(Object::IDToPointer(id));
        if (still != nullptr && still->GetGameObjectPtr() != nullptr)
            DestroyObjectImmediate(still);
    }
}

void Physics2DManager::Interpolate()
{
    if (m_InterpolatedBodies.Empty())
        return;
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    SetTransformMessagesEnabled(false);
    const int32_t bodyClass = Rigidbody2D::kClassID;
    SetTransformMessages(&bodyClass, 1, m_DisabledBodyClasses, false);

    const float step = time->GetFixedDeltaTime();
    const float elapsed = static_cast<float>(time->GetFrameTime()) - static_cast<float>(time->GetFixedTime());
    const float t = step > 0.0f ? elapsed / step : 1.0f;
    m_InterpolatedBodies.ForEach([&](Rigidbody2DRecord& record) {
        Rigidbody2D& component = *record.owner;
        if (!component.IsBodyActive() || component.GetInterpolation() == Rigidbody2D::kNoInterpolation ||
            !record.poseValid || !component.GetBody()->IsAwake())
            return;
        Transform* transform = component.GetTransformPtr();
        if (transform == nullptr)
            return;
        Vector3f position;
        Quaternionf rotation;
        if (component.GetInterpolation() == Rigidbody2D::kInterpolate) {
            const float w = std::clamp(t, 0.0f, 1.0f);
            position = record.simulatedPosition * w + record.startPosition * (1.0f - w);
            rotation = Quaternionf::Slerp(record.startRotation, record.simulatedRotation, w);
        } else {
            b2Vec2 velocity = component.GetBody()->GetLinearVelocity();
            if (record.hasPendingVelocity)
                velocity.Set(record.pendingVelocity.x, record.pendingVelocity.y);
            position = record.simulatedPosition;
            position.x += elapsed * velocity.x;
            position.y += elapsed * velocity.y;
            rotation = record.simulatedRotation;
        }
        record.writing = true;
        transform->SetPositionAndRotation(position, rotation);
        record.writing = false;
        record.writtenPosition = position;
        record.writtenRotation = rotation;
    });

    SetTransformMessages(&bodyClass, 1, m_DisabledBodyClasses, true);
    SetTransformMessagesEnabled(true);
}

bool Physics2DManager::GetRayIntersection(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance)
{
    dynamic_array<RaycastHit2D> hits(kMemLabelTempAlloc);
    if (GetRayIntersection2D(ray, layerMask, nullptr, hits, distance) == 0)
        return false;
    hit = hits[0];
    return true;
}

GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Rigidbody2D* body = hit.collider->GetAttachedRigidbody(false))
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

int Physics2DManager::CircleCastBatch(const Physics2DCastSegment* segments, int segmentCount,
                                      Physics2DCastResult* results, uint32_t layerMask, int resultCapacity)
{
    if (segments == nullptr || results == nullptr)
        return 0;
    const float slop = GetPhysics2DTuning().linearSlop;
    int written = 0;
    for (int i = 0; i < segmentCount && written < resultCapacity; ++i) {
        const Physics2DCastSegment& segment = segments[i];
        const Vector2f start(segment.startX, segment.startY);
        const Vector2f delta(segment.endX - segment.startX, segment.endY - segment.startY);
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        RaycastHit2D hit;
        if (CircleCast2D(start, delta, layerMask, nullptr, 0, &hit, 1, segment.radius, length, -INFINITY, INFINITY) ==
            0)
            continue;
        Physics2DCastResult& out = results[written++];
        out.tag = segment.tag;
        out.pointX = hit.point[0] + hit.normal[0] * slop;
        out.pointY = hit.point[1] + hit.normal[1] * slop;
        out.z = segment.z;
        out.normalX = hit.normal[0];
        out.normalY = hit.normal[1];
        out.zero = 0.0f;
        out.colliderInstanceID = hit.collider->GetInstanceID();
        const Rigidbody2D* body = hit.collider->GetAttachedRigidbody(false);
        out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : out.colliderInstanceID;
    }
    return written;
}

int Physics2DManager::GetCollidersFromInstanceIDs(const int32_t* instanceIDs, int count,
                                                  dynamic_array<Collider2D*>& colliders)
{
    if (instanceIDs == nullptr)
        return 0;
    int appended = 0;
    for (int i = 0; i < count; ++i) {
        Object* object = Object::IDToPointer(instanceIDs[i]);
        GameObject* gameObject = dynamic_cast<GameObject*>(object);
        if (gameObject == nullptr)
            if (Component* component = dynamic_cast<Component*>(object))
                gameObject = component->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        if (Component* collider = gameObject->FindComponentOfType(Collider2D::kClassID)) {
            colliders.push_back(static_cast<Collider2D*>(collider));
            ++appended;
        }
    }
    return appended;
}

void Physics2DManager::TestParticlesAgainstColliders(Physics2DParticleTest* particles, int particleCount,
                                                     Collider2D* const* colliders, int colliderCount)
{
    if (particles == nullptr || colliders == nullptr)
        return;
    for (int c = 0; c < colliderCount; ++c) {
        if (colliders[c] == nullptr)
            continue;
        for (b2Fixture* fixture : colliders[c]->GetFixtures()) {
            const b2Shape* shape = fixture->GetShape();
            const b2Transform& transform = fixture->GetBody()->GetTransform();
            for (int i = 0; i < particleCount; ++i) {
                Physics2DParticleTest& particle = particles[i];
                const b2Vec2 point(particle.point[0], particle.point[1]);
                if (fixture->TestPoint(point)) {
                    particle.inside = 1;
                    continue;
                }
                b2RayCastInput input;
                input.p1 = point;
                input.p2.Set(particle.secondPoint[0], particle.secondPoint[1]);
                input.maxFraction = 1.0f;
                b2RayCastOutput output;
                for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
                    if (shape->RayCast(&output, input, transform, child)) {
                        particle.inside = 1;
                        break;
                    }
                }
            }
        }
    }
}
