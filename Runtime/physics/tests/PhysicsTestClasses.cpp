#include "Runtime/physics/tests/PhysicsTestClasses.h"

#include <cmath>
#include <cstdio>

#include "Platform/physx/PxController.h"
#include "Platform/physx/PxMeshes.h"
#include "Platform/physx/PxRigidActor.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/ControllerCallbacks.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestBoxCollider)
VORLA_IMPLEMENT_OBJECT_CLASS(TestMeshCollider)
VORLA_IMPLEMENT_OBJECT_CLASS(TestHeightFieldCollider)
VORLA_IMPLEMENT_OBJECT_CLASS(TestFixedJoint)
VORLA_IMPLEMENT_OBJECT_CLASS(TestCharacterController)
VORLA_IMPLEMENT_OBJECT_CLASS(PhysicsListener)
VORLA_IMPLEMENT_OBJECT_CLASS(QuietPhysicsListener)

int TestBoxCollider::s_TransformChanges = 0;
std::vector<std::string> PhysicsListener::s_Messages;

namespace {

Vector3f Scale(const Collider& collider)
{
    const Vector3f s = collider.GetGameObjectPtr()->GetTransform()->GetLossyWorldScale();
    return Vector3f(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

std::string NameOf(const Object* object)
{
    return object != nullptr ? object->GetName() : "null";
}

template <const EngineMessage* kMessage> void Record(Object* receiver, int, MessagePayload* data)
{
    std::string text = std::string(kMessage->messageName) + "(" + NameOf(receiver) + "<-";
    if (data != nullptr && data->type == Collider::kClassID) {
        text += NameOf(static_cast<Collider*>(data->pointerValue));
    } else if (data != nullptr && data->type == kMessageParameterCollision) {
        const CollisionReport& report = *static_cast<CollisionReport*>(data->pointerValue);
        const Collider* other = report.recipientSide == 0 ? report.collider1 : report.collider0;
        text += NameOf(other) + " side " + std::to_string(report.recipientSide);
    } else if (data != nullptr && data->type == kMessageParameterFloat) {
        char force[32];
        std::snprintf(force, sizeof(force), "%.0f", data->floatValue);
        text += force;
    }
    PhysicsListener::s_Messages.push_back(text + ")");
}

template <const EngineMessage* kMessage> void Handle(int32_t classID)
{
    RegisterMessageHandler(classID, *kMessage, &Record<kMessage>, kMessage->parameterClassID);
}

void HandleAllButStay(int32_t classID)
{
    Handle<&kOnTriggerEnter>(classID);
    Handle<&kOnTriggerExit>(classID);
    Handle<&kOnCollisionEnter>(classID);
    Handle<&kOnCollisionStay>(classID);
    Handle<&kOnCollisionExit>(classID);
    Handle<&kOnJointBreak>(classID);
}

} // namespace

void TestBoxCollider::TransformChanged(int mask)
{
    ++s_TransformChanges;
    Collider::TransformChanged(mask);
}

physx::PxShape* TestBoxCollider::CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material)
{
    const Vector3f s = Scale(*this);
    physx::PxShape* shape = physics.createShape(
        physx::PxBoxGeometry(physx::PxVec3(size.x * s.x * 0.5f, size.y * s.y * 0.5f, size.z * s.z * 0.5f)), material);
    shape->setLocalPose(physx::PxTransform(physx::PxVec3(center.x * s.x, center.y * s.y, center.z * s.z)));
    return shape;
}

physx::PxShape* TestMeshCollider::CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material)
{
    if (cooked != nullptr) {
        const Vector3f s = Scale(*this);
        return physics.createShape(physx::PxTriangleMeshGeometry(cooked, physx::PxVec3(s.x, s.y, s.z)), material);
    }
    physx::PxTriangleMeshGeometry geometry;
    geometry.vertices = vertices.data();
    geometry.vertexCount = static_cast<uint32_t>(vertices.size());
    geometry.indices = indices.data();
    geometry.triangleCount = static_cast<uint32_t>(indices.size() / 3);
    const Vector3f s = Scale(*this);
    geometry.scale = physx::PxVec3(s.x, s.y, s.z);
    return physics.createShape(geometry, material);
}

TestHeightFieldCollider::~TestHeightFieldCollider()
{
    if (field != nullptr)
        field->release();
}

physx::PxShape* TestHeightFieldCollider::CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material)
{
    if (field == nullptr)
        return nullptr;
    return physics.createShape(physx::PxHeightFieldGeometry(field, heightScale, rowScale, columnScale), material);
}

void TestFixedJoint::AwakeAfterLoad(int mode)
{
    Joint::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (Component* body = gameObject->FindComponentOfType(Rigidbody::kClassID))
        CreateKitJoint(*static_cast<Rigidbody*>(body), nullptr);
}

TestCharacterController::~TestCharacterController()
{
    if (controller != nullptr && GetControllerManager() != nullptr)
        controller->release();
}

physx::PxController* TestCharacterController::MakeKitController()
{
    physx::PxControllerManager* manager = GetControllerManager();
    if (manager == nullptr)
        return nullptr;
    const Vector3f p = GetGameObjectPtr()->GetTransform()->GetPosition();
    physx::PxCapsuleControllerDesc description;
    description.position = physx::PxExtendedVec3(p.x, p.y, p.z);
    description.radius = 0.5f;
    description.height = 1.0f;
    description.material = GetModuleMaterial(0);
    description.reportCallback = &GetControllerHitReport();
    description.userData = static_cast<Component*>(this);
    controller = manager->createController(description);
    physx::PxShape* shape = nullptr;
    controller->getActor()->getShapes(&shape, 1);
    const physx::PxFilterData data(GetGameObjectPtr()->GetLayer(), AddressLow(), 0, AddressHigh());
    shape->setQueryFilterData(data);
    shape->setSimulationFilterData(data);
    shape->userData = static_cast<Collider*>(this);
    return controller;
}

void PhysicsListener::InitializeClass()
{
    Handle<&kOnControllerColliderHit>(kClassID);
    HandleAllButStay(kClassID);
    Handle<&kOnTriggerStay>(kClassID);
}

void QuietPhysicsListener::InitializeClass()
{
    HandleAllButStay(kClassID);
}

template <> const char* ClothTestRenderer::s_Name = "ClothTestRenderer";

void RegisterPhysicsTestClasses()
{
    ClothTestRenderer::Register();
    RegisterClassID(Rigidbody::kClassID, &Rigidbody::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(Joint::kClassID, &Joint::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(CapsuleCollider::kClassID, &CapsuleCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestBoxCollider::kClassID, &TestBoxCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestSphereCollider::kClassID, &TestSphereCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestMeshCollider::kClassID, &TestMeshCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestHeightFieldCollider::kClassID, &TestHeightFieldCollider::RegisterTypeOnce, nullptr, nullptr,
                    nullptr);
    RegisterClassID(TestFixedJoint::kClassID, &TestFixedJoint::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestCharacterController::kClassID, &TestCharacterController::RegisterTypeOnce, nullptr, nullptr,
                    nullptr);
    RegisterClassID(PhysicsListener::kClassID, &PhysicsListener::RegisterTypeOnce, &PhysicsListener::InitializeClass,
                    nullptr, nullptr);
    RegisterClassID(QuietPhysicsListener::kClassID, &QuietPhysicsListener::RegisterTypeOnce,
                    &QuietPhysicsListener::InitializeClass, nullptr, nullptr);
}
