// The 3D nearest-hit raycast: 10,000 rays through IRaycast::Raycast (the engine filter with
// layer mask, trigger rule and distance-0 test, the kit's per-shape walk and the conversion
// into RaycastHit) against Bullet's rayTest with a closest-hit callback on the same world,
// interleaved per iteration. The ratio is the interface's time over the bare rayTest's
// (goal: at most 1.3).
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/geometry/Ray.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/RaycastInterface.h"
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
#include "bench/Interleaved.h"

#include <btBulletDynamicsCommon.h>

// A unit box collider scaled by its Transform.
class BenchRayBoxCollider : public Collider
{
    VORLA_OBJECT_CLASS(BenchRayBoxCollider, Collider, 65)

public:
    BenchRayBoxCollider(MemoryLabel label, CreationMode mode) : Collider(label, mode) {}

protected:
    physx::PxShape* CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material) override
    {
        const Vector3f s = GetGameObjectPtr()->GetTransform()->GetLossyWorldScale();
        return physics.createShape(physx::PxBoxGeometry(physx::PxVec3(s.x * 0.5f, s.y * 0.5f, s.z * 0.5f)), material);
    }
};
VORLA_IMPLEMENT_OBJECT_CLASS(BenchRayBoxCollider)

namespace {

const int kRays = 10000;

void EnsurePhysics()
{
    static const bool started = [] {
        ExecuteInitCallbacks();
        InitializeMemory();
        RegisterClassID(BenchRayBoxCollider::kClassID, &BenchRayBoxCollider::RegisterTypeOnce, nullptr, nullptr,
                        nullptr);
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

void NearestHits(benchmark::State& state)
{
    EnsurePhysics();
    // A 20 x 20 field of boxes of mixed sizes on a ground, rays cast down and sideways.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 400; ++i) {
        GameObject* object = CreateGameObject("Box", "Transform", nullptr);
        const float size = 0.5f + static_cast<float>(i % 3) * 0.5f;
        object->GetTransform()->SetPosition(Vector3f(static_cast<float>(i % 20) * 3.0f - 30.0f, size * 0.5f,
                                                     static_cast<float>(i / 20) * 3.0f - 30.0f));
        object->GetTransform()->SetLocalScale(Vector3f(size, size, size));
        AddComponent(*object, BenchRayBoxCollider::kClassID);
        objects.push_back(object);
    }
    std::vector<Ray> rays;
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < kRays; ++i) {
        Vector3f direction(next() - 0.5f, -next(), next() - 0.5f);
        direction = direction / Magnitude(direction);
        rays.emplace_back(Vector3f(next() * 60.0f - 30.0f, 10.0f, next() * 60.0f - 30.0f), direction);
    }
    IRaycast* raycast = GetRaycastInterface();
    btCollisionWorld* world = static_cast<btCollisionWorld*>(GetPhysicsScene()->getBulletWorld());
    const float distance = 50.0f;
    int engineHits = 0, bulletHits = 0;
    BenchInterleaved::Run(
        state, "IRaycast::Raycast vs btCollisionWorld::rayTest, 10000 rays",
        [&] {
            for (const Ray& ray : rays) {
                RaycastHit hit;
                engineHits += raycast->Raycast(ray, -1, 0, hit, distance) ? 1 : 0;
                benchmark::DoNotOptimize(hit);
            }
        },
        [&] {
            for (const Ray& ray : rays) {
                const btVector3 from(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
                const btVector3 to =
                    from + btVector3(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z) * distance;
                btCollisionWorld::ClosestRayResultCallback callback(from, to);
                world->rayTest(from, to, callback);
                bulletHits += callback.hasHit() ? 1 : 0;
                benchmark::DoNotOptimize(callback.m_hitPointWorld);
            }
        });
    state.counters["engineHits"] = engineHits;
    state.counters["bulletHits"] = bulletHits;
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(NearestHits)->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace
