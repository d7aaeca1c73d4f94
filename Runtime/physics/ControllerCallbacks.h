// The engine's callbacks for the kit's character controllers: the filter that tells the kit
// whether two controllers collide (layer matrix, ignored layers and ignored collider pairs)
// and the hit report that collects the shapes and controllers a moving controller touched,
// for "OnControllerColliderHit". A kit controller carries its engine component as user
// data; every kit shape carries its Collider.
#pragma once

#include "Platform/physx/PxController.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector3.h"

class Component;

class ControllerFilterCallback : public physx::PxControllerFilterCallback
{
public:
    bool filter(const physx::PxController& a, const physx::PxController& b) override;
};

// One touch of a move: the Collider of the hit shape or the other controller's component.
struct ControllerHitRecord
{
    Component* hit;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

class ControllerHitReport : public physx::PxUserControllerHitReport
{
public:
    void onShapeHit(const physx::PxControllerShapeHit& hit) override;
    void onControllerHit(const physx::PxControllersHit& hit) override;
    void onObstacleHit(const physx::PxControllerObstacleHit&) override {}
    ~ControllerHitReport() override = default;

    // The touches since the controller component last emptied the list.
    dynamic_array<ControllerHitRecord>& GetHits() { return m_Hits; }

private:
    // Appended only when the moving controller's GameObject handles "OnControllerColliderHit".
    void Record(const physx::PxControllerHit& hit, Component* touched);

    dynamic_array<ControllerHitRecord> m_Hits{kMemLabelPhysics};
};

// The module's two callback objects.
ControllerFilterCallback& GetControllerFilterCallback();
ControllerHitReport& GetControllerHitReport();
