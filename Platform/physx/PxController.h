// The kit's character controllers: upright kinematic capsules of a scene's controller
// manager, moved by sweeps that slide along what they meet. While a controller moves, the
// kit asks the filter callback whether it may collide with another controller and reports
// every shape and controller it touched to the controller's hit report.
#pragma once

#include <cstdint>

#include "Platform/physx/PxMath.h"

namespace physx {

class PxController;
class PxControllerManager;
class PxMaterial;
class PxQueryFilterCallback;
class PxRigidActor;
class PxRigidDynamic;
class PxScene;
class PxShape;
struct PxFilterData;
struct PxControllerImpl;

// World positions of controllers are kept in double precision.
struct PxExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
    PxExtendedVec3() = default;
    PxExtendedVec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
};

struct PxControllerHit
{
    PxController* controller = nullptr; // the moving controller
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal;
    PxVec3 dir;          // the move's direction
    float length = 0.0f; // the move's length
};

struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    uint32_t triangleIndex = 0xFFFFFFFFu;
};

struct PxControllersHit : PxControllerHit
{
    PxController* other = nullptr;
};

struct PxControllerObstacleHit : PxControllerHit
{
    const void* userData = nullptr;
};

class PxUserControllerHitReport
{
public:
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const PxControllersHit& hit) = 0;
    virtual void onObstacleHit(const PxControllerObstacleHit& hit) = 0;

protected:
    virtual ~PxUserControllerHitReport() = default;
};

class PxControllerFilterCallback
{
public:
    virtual ~PxControllerFilterCallback() = default;
    // True when the two controllers collide.
    virtual bool filter(const PxController& a, const PxController& b) = 0;
};

struct PxControllerFilters
{
    explicit PxControllerFilters(const PxFilterData* filterData = nullptr, PxQueryFilterCallback* callback = nullptr,
                                 PxControllerFilterCallback* controllerFilter = nullptr)
        : mFilterData(filterData), mFilterCallback(callback), mCCTFilterCallback(controllerFilter)
    {
    }
    // Query data and pre-filter for the shapes met (none: every solid shape blocks).
    const PxFilterData* mFilterData;
    PxQueryFilterCallback* mFilterCallback;
    PxControllerFilterCallback* mCCTFilterCallback;
};

struct PxControllerCollisionFlag
{
    enum Enum : uint8_t
    {
        eCOLLISION_SIDES = 1 << 0,
        eCOLLISION_UP = 1 << 1,
        eCOLLISION_DOWN = 1 << 2
    };
};

// A capsule controller: a cylinder of height between two caps of radius, upright.
struct PxCapsuleControllerDesc
{
    PxExtendedVec3 position;
    float radius = 0.5f;
    float height = 1.0f;
    float contactOffset = 0.01f;
    PxMaterial* material = nullptr;
    PxUserControllerHitReport* reportCallback = nullptr;
    void* userData = nullptr;
    bool isValid() const { return radius > 0.0f && height >= 0.0f && contactOffset > 0.0f && material != nullptr; }
};

class PxController
{
public:
    // Moves by disp, sliding at most four times; a leg shorter than minDist ends the move.
    // The collision flags of the sides that touched.
    uint8_t move(const PxVec3& disp, float minDist, float elapsedTime, const PxControllerFilters& filters);
    PxExtendedVec3 getPosition() const;
    // Places the controller without a sweep.
    bool setPosition(const PxExtendedVec3& position);
    // The kinematic actor carrying the controller's capsule shape.
    PxRigidDynamic* getActor() const;
    PxControllerManager& getManager() const;
    void* getUserData() const { return userData; }
    void setUserData(void* data) { userData = data; }
    // Removes the controller from its manager and frees it.
    void release();

    void* userData = nullptr;
    explicit PxController(PxControllerImpl* impl) : m_Impl(impl) {}
    PxControllerImpl* impl() const { return m_Impl; }

private:
    PxControllerImpl* m_Impl;
};

} // namespace physx
