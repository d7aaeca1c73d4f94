#include "Runtime/physics/PhysicsModule.h"

#include <new>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/Cloth.h"
#include "Runtime/physics/CollisionMeshCooking.h"
#include "Runtime/physics/MemoryStream.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"

namespace {

void DoNothing() {}

} // namespace

void PhysicsModule::SetRigidbodyState(Rigidbody& body, const RigidbodyState& state)
{
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(Rigidbody& body, RigidbodyState& out)
{
    out.position = body.GetPosition();
    out.rotation = body.GetRotation();
    out.velocity = body.GetVelocity();
    out.angularVelocity = body.GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Rigidbody& body)
{
    return body.GetVelocity();
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : Vector3f();
}

void PhysicsModule::SetCapsuleHeight(CapsuleCollider& collider, float height)
{
    collider.SetHeight(height);
}

int32_t PhysicsModule::GetColliderLeadingValue(Collider& collider)
{
    return collider.GetLeadingValue();
}

int32_t PhysicsModule::GetMeshColliderMesh(Collider& meshCollider)
{
    return meshCollider.GetMeshID();
}

PhysicsMeshHandle PhysicsModule::CreateKitMeshFromMesh(Mesh& mesh, int kind, const Matrix4x4f& transform, int option)
{
    return CreateCollisionMesh(mesh, kind == kConvexMesh, transform, option);
}

void PhysicsModule::CookMeshToBytes(Mesh& mesh, bool convex, int targetPlatform, dynamic_array<uint8_t>& out)
{
    CookMeshForPlatform(mesh, convex, targetPlatform, out);
}

void PhysicsModule::SetClothSkinnedVertices(Cloth& cloth, Vector3f* positions, Vector3f* normals, const void* tangents,
                                            int stride, bool finish)
{
    cloth.SetUpSkinnedBuffers(positions, normals, tangents, stride);
    if (finish)
        cloth.ReadBack();
}

void PhysicsModule::ReleaseHeightField(PhysicsHeightFieldHandle field)
{
    if (field != nullptr)
        static_cast<physx::PxHeightField*>(field)->release();
}

PhysicsHeightFieldHandle PhysicsModule::CreateHeightField(const PhysicsHeightFieldDesc& description)
{
    physx::PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr)
        return nullptr;
    physx::PxHeightFieldDesc kit;
    kit.nbRows = description.rows;
    kit.nbColumns = description.columns;
    kit.samples = description.samples;
    return physics->createHeightField(kit);
}

void PhysicsModule::ReleaseTriangleMesh(PhysicsMeshHandle mesh)
{
    if (mesh != nullptr)
        static_cast<physx::PxTriangleMesh*>(mesh)->release();
}

void PhysicsModule::ReleaseConvexMesh(PhysicsMeshHandle mesh)
{
    if (mesh != nullptr)
        static_cast<physx::PxConvexMesh*>(mesh)->release();
}

PhysicsMeshHandle PhysicsModule::CreateKitMeshFromCookedBytes(bool convex, const void* data, int length)
{
    physx::PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr || data == nullptr || length <= 0)
        return nullptr;
    MemoryStream stream(data, static_cast<uint32_t>(length));
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}

void PhysicsModule::FreeMemory(void* block)
{
    ::operator delete(block);
}

void PhysicsModule::Create()
{
    void* memory = LabelledMalloc(sizeof(PhysicsModule), kMemLabelPhysics, 16, "", __LINE__);
    SetPhysicsInterface(new (memory) PhysicsModule());
}

void PhysicsModule::Destroy()
{
    IPhysics* module = GetPhysicsInterface();
    if (module == nullptr)
        return;
    static_cast<PhysicsModule*>(module)->~PhysicsModule();
    LabelledFree(module, kMemLabelPhysics);
    SetPhysicsInterface(nullptr);
}

void RegisterPhysicsModule(GlobalCallbacks& callbacks)
{
    callbacks.unused.Register(&DoNothing);
    callbacks.onModulesInitialize.Register(&PhysicsModule::Create);
    callbacks.onModulesCleanup.Register(&PhysicsModule::Destroy);
}
