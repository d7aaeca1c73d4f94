// The 3D physics step: 1,000 boxes falling onto a ground, stepped through the physics
// manager's fixed step (the kit step with the main thread helping, the write-back of every
// awake body's pose into its Transform and the message dispatch) against Bullet's
// stepSimulation alone on the same world, interleaved per iteration. The ratio is the
// manager's time over the bare step's (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"
#include "bench/Interleaved.h"

#include <btBulletDynamicsCommon.h>

// A box collider of half extents (0.5 x scale) for the bench's bodies and ground.
class BenchBoxCollider : public Collider
{
    VORLA_OBJECT_CLASS(BenchBoxCollider, Collider, 65)

public:
    BenchBoxCollider(MemoryLabel label, CreationMode mode) : Collider(label, mode) {}

protected:
    physx::PxShape* CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material) override
    {
        const Vector3f s = GetGameObjectPtr()->GetTransform()->GetLossyWorldScale();
        return physics.createShape(physx::PxBoxGeometry(physx::PxVec3(s.x * 0.5f, s.y * 0.5f, s.z * 0.5f)), material);
    }
};
VORLA_IMPLEMENT_OBJECT_CLASS(BenchBoxCollider)

namespace {

const float kStep = 0.02f;

void EnsurePhysics()
{
    static const bool started = [] {
        ExecuteInitCallbacks();
        InitializeMemory();
        RegisterClassID(Rigidbody::kClassID, &Rigidbody::RegisterTypeOnce, nullptr, nullptr, nullptr);
        RegisterClassID(BenchBoxCollider::kClassID, &BenchBoxCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
        RegisterEngineClasses();
        InitializeClassRegistry();
        InitializeMessageRegistry();
        InitializeManagerContext();
        CallClassInitializeCallbacks();
        FinishMessageRegistration();
        Object* manager = CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        manager->Reset();
        SetManagerInContext(ManagerContext::kPhysicsManager, manager);
        manager->AwakeAfterLoad(0);
        return true;
    }();
    (void)started;
}

GameObject& MakeBox(const Vector3f& position, const Vector3f& scale, bool dynamic)
{
    GameObject* object = CreateGameObject("Box", "Transform", nullptr);
    object->GetTransform()->SetPosition(position);
    object->GetTransform()->SetLocalScale(scale);
    AddComponent(*object, BenchBoxCollider::kClassID);
    if (dynamic)
        AddComponent(*object, Rigidbody::kClassID);
    return *object;
}

void FallingBoxes(benchmark::State& state)
{
    EnsurePhysics();
    std::vector<GameObject*> objects;
    objects.push_back(&MakeBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(200.0f, 1.0f, 200.0f), false));
    // 10 x 10 columns of 10 boxes, spaced so that they land and settle over the run.
    for (int i = 0; i < 1000; ++i) {
        const float x = static_cast<float>(i % 10) * 1.5f - 7.0f;
        const float z = static_cast<float>((i / 10) % 10) * 1.5f - 7.0f;
        const float y = 2.0f + static_cast<float>(i / 100) * 1.2f;
        objects.push_back(&MakeBox(Vector3f(x, y, z), Vector3f(1.0f, 1.0f, 1.0f), true));
    }
    PhysicsManager& manager = GetPhysicsManager();
    btDiscreteDynamicsWorld* world = static_cast<btDiscreteDynamicsWorld*>(GetPhysicsScene()->getBulletWorld());
    BenchInterleaved::Run(
        state, "physics fixed step vs Bullet's step, 1000 boxes", [&] { manager.FixedUpdate(); },
        [&] { world->stepSimulation(kStep, 0, kStep); });
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(FallingBoxes)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
