#include "Runtime/physics/ControllerCallbacks.h"

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/physics/PhysicsManager.h"

namespace {

ControllerFilterCallback s_FilterCallback;
ControllerHitReport s_HitReport;

Component* ComponentOf(const physx::PxController& controller)
{
    return static_cast<Component*>(controller.getUserData());
}

int LayerOf(const Component* component)
{
    const GameObject* object = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return object != nullptr ? static_cast<int>(object->GetLayer()) : 0;
}

// The query filter data of the controller's first shape (none without a shape).
physx::PxFilterData FirstShapeFilter(const physx::PxController& controller)
{
    physx::PxShape* shape = nullptr;
    if (controller.getActor() == nullptr || controller.getActor()->getShapes(&shape, 1) == 0 || shape == nullptr)
        return physx::PxFilterData();
    return shape->getQueryFilterData();
}

} // namespace

bool ControllerFilterCallback::filter(const physx::PxController& a, const physx::PxController& b)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const int layerA = LayerOf(ComponentOf(a));
    const int layerB = LayerOf(ComponentOf(b));
    if (manager != nullptr) {
        const dynamic_array<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
        if (layerA < 32 && layerB < 32 && static_cast<size_t>(layerA) < matrix.size() &&
            (matrix[layerA] & (1u << layerB)) == 0)
            return false;
    }
    const physx::PxFilterData dataA = FirstShapeFilter(a);
    const physx::PxFilterData dataB = FirstShapeFilter(b);
    if (manager != nullptr &&
        manager->GetIgnoreCollision(static_cast<int>(dataA.word0 & 0xFF), static_cast<int>(dataB.word0 & 0xFF)))
        return false;
    return !PhysicsManager::IsIgnoredColliderPair(dataA, dataB);
}

void ControllerHitReport::onShapeHit(const physx::PxControllerShapeHit& hit)
{
    Record(hit, hit.shape != nullptr ? static_cast<Component*>(hit.shape->userData) : nullptr);
}

void ControllerHitReport::onControllerHit(const physx::PxControllersHit& hit)
{
    Record(hit, hit.other != nullptr ? ComponentOf(*hit.other) : nullptr);
}

void ControllerHitReport::Record(const physx::PxControllerHit& hit, Component* touched)
{
    const Component* mover = hit.controller != nullptr ? ComponentOf(*hit.controller) : nullptr;
    const GameObject* object = mover != nullptr ? mover->GetGameObjectPtr() : nullptr;
    if (object == nullptr || !object->HasMessageReceiver(kOnControllerColliderHit))
        return;
    ControllerHitRecord record;
    record.hit = touched;
    record.point = Vector3f(static_cast<float>(hit.worldPos.x), static_cast<float>(hit.worldPos.y),
                            static_cast<float>(hit.worldPos.z));
    record.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
    record.moveDirection = Vector3f(hit.dir.x, hit.dir.y, hit.dir.z);
    record.moveLength = hit.length;
    m_Hits.push_back(record);
}

ControllerFilterCallback& GetControllerFilterCallback()
{
    return s_FilterCallback;
}

ControllerHitReport& GetControllerHitReport()
{
    return s_HitReport;
}
