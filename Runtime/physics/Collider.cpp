#include "Runtime/physics/Collider.h"

#include <algorithm>
#include <cstdint>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider)
VORLA_REGISTER_ENGINE_CLASS(Collider, &Collider::InitializeClass, nullptr, nullptr);

namespace {

void OnLayersChanged(Object* receiver, int, MessagePayload*)
{
    static_cast<Collider*>(receiver)->ApplyLayerToFilterData();
}

void OnForceRecreate(Object* receiver, int, MessagePayload*)
{
    Collider* collider = static_cast<Collider*>(receiver);
    GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && collider->GetEnabled())
        collider->Create(nullptr);
}

void OnTransformChanged(Object* receiver, int, MessagePayload* data)
{
    static_cast<Collider*>(receiver)->TransformChanged(data != nullptr ? data->intValue : 0);
}

physx::PxTransform ColliderPoseOf(const Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    return physx::PxTransform(physx::PxVec3(position.x, position.y, position.z),
                              physx::PxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
}

} // namespace

Collider::Collider(MemoryLabel label, CreationMode mode) : Component(label, mode), m_IgnoredColliders(label) {}

Collider::~Collider()
{
    ReleaseShape();
}

void Collider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnLayersChanged, &OnLayersChanged, kOnLayersChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kForceRecreateCollider, &OnForceRecreate, kForceRecreateCollider.parameterClassID);
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChanged, kMessageParameterInt);
}

Collider* Collider::FromFilterData(const physx::PxFilterData& data)
{
    const uintptr_t address = static_cast<uintptr_t>((static_cast<uint64_t>(data.word3) << 32) | data.word1);
    return reinterpret_cast<Collider*>(address);
}

uint32_t Collider::AddressLow() const
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu);
}

uint32_t Collider::AddressHigh() const
{
    return static_cast<uint32_t>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)) >> 32);
}

bool Collider::IsIgnoring(const Collider* other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
}

void Collider::SetIgnoring(Collider* other, bool ignore)
{
    auto position = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
    const bool present = position != m_IgnoredColliders.end() && *position == other;
    if (ignore && !present)
        m_IgnoredColliders.insert(position, other);
    else if (!ignore && present)
        m_IgnoredColliders.erase(position);
}

Rigidbody* Collider::GetRigidbody() const
{
    for (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransform() : nullptr;
         transform != nullptr; transform = transform->GetParent()) {
        GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        if (Component* body = gameObject->FindComponentOfType(Rigidbody::kClassID))
            return static_cast<Rigidbody*>(body);
    }
    return nullptr;
}

void Collider::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    if (enabled && GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive())
        Create(GetRigidbody());
    else
        ReleaseShape();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape != nullptr)
        Create(GetRigidbody());
}

void Collider::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && m_Enabled)
        Create(GetRigidbody());
}

void Collider::Deactivate(int mode)
{
    ReleaseShape();
    Component::Deactivate(mode);
}

void Collider::ReleaseShape()
{
    if (m_Shape == nullptr && m_StaticActor == nullptr)
        return;
    Rigidbody* body = m_StaticActor == nullptr && m_Shape != nullptr && m_Shape->getActor() != nullptr
                          ? static_cast<Rigidbody*>(m_Shape->getActor()->userData)
                          : nullptr;
    if (GetKitPhysics() != nullptr) {
        // Touching trigger pairs report their exit while both colliders still exist.
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->ShapeRemoved(m_Shape);
        if (m_Shape != nullptr)
            m_Shape->release();
        if (m_StaticActor != nullptr)
            m_StaticActor->release();
    }
    m_Shape = nullptr;
    m_StaticActor = nullptr;
    if (body != nullptr)
        body->UpdateMassDistribution();
}

void Collider::Create(Rigidbody* body)
{
    ReleaseShape();
    physx::PxPhysics* physics = GetKitPhysics();
    physx::PxScene* scene = GetPhysicsScene();
    GameObject* gameObject = GetGameObjectPtr();
    if (physics == nullptr || scene == nullptr || gameObject == nullptr || !m_Enabled)
        return;
    if (body == nullptr)
        body = GetRigidbody();
    physx::PxMaterial* material = nullptr;
    if (physics->getMaterials(&material, 1, 0) == 0)
        return;
    if (body != nullptr && body->GetActor() == nullptr)
        body = nullptr;
    m_Shape = CreateKitShape(*physics, *material);
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    if (m_IsTrigger) {
        m_Shape->setFlag(physx::PxShapeFlag::eSIMULATION_SHAPE, false);
        m_Shape->setFlag(physx::PxShapeFlag::eTRIGGER_SHAPE, true);
    }
    const uint32_t word0 = (gameObject->GetLayer() & 0xFF) | (body != nullptr ? body->GetExtraPairFlags() << 8 : 0u);
    const uint32_t word2 = body != nullptr ? body->GetFilterWord2() : 0u;
    const physx::PxFilterData data(word0, AddressLow(), word2, AddressHigh());
    m_Shape->setSimulationFilterData(data);
    m_Shape->setQueryFilterData(data);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        m_Shape->setContactOffset(manager->GetDefaultContactOffset());
    Transform* transform = gameObject->GetTransform();
    if (body != nullptr) {
        // The shape sits in the body's frame.
        const physx::PxTransform bodyPose = ColliderPoseOf(*body->GetGameObjectPtr()->GetTransform());
        m_Shape->setLocalPose(
            bodyPose.getInverse().transform(ColliderPoseOf(*transform)).transform(m_Shape->getLocalPose()));
        body->GetActor()->attachShape(*m_Shape);
        body->UpdateMassDistribution();
    } else {
        m_StaticActor = physics->createRigidStatic(ColliderPoseOf(*transform));
        m_StaticActor->userData = nullptr;
        m_StaticActor->attachShape(*m_Shape);
        scene->addActor(*m_StaticActor);
    }
}

void Collider::TransformChanged(int)
{
    if (m_StaticActor != nullptr && GetGameObjectPtr() != nullptr) {
        m_StaticActor->setGlobalPose(ColliderPoseOf(*GetGameObjectPtr()->GetTransform()));
        return;
    }
    if (m_Shape != nullptr)
        Create(GetRigidbody());
}

void Collider::ApplyLayerToFilterData()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
    const physx::PxFilterData query = m_Shape->getQueryFilterData();
    const uint32_t word0 = (simulation.word0 & ~0xFFu) | (GetGameObjectPtr()->GetLayer() & 0xFF);
    m_Shape->setSimulationFilterData(physx::PxFilterData(word0, AddressLow(), simulation.word2, AddressHigh()));
    m_Shape->setQueryFilterData(physx::PxFilterData(word0, AddressLow(), query.word2, AddressHigh()));
}

void Collider::UpdateBodyMass()
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    if (Rigidbody* body = static_cast<Rigidbody*>(m_Shape->getActor()->userData))
        body->UpdateMassDistribution();
}
