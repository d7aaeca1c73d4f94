// The kit's vehicle support: wheeled rigid bodies whose suspensions are probed by batched
// raycasts and then advanced by the vehicle update before each scene step (a raycast
// suspension: spring and damper along the suspension line, tyre friction across the wheel
// from a surface-to-tyre friction table), and the sprung masses of a vehicle's wheels.
#pragma once

#include <cstdint>

#include "Platform/physx/PxMath.h"
#include "Platform/physx/PxScene.h"

namespace physx {

class PxBatchQuery;
class PxMaterial;
class PxPhysics;
class PxRigidDynamic;
class PxShape;
struct PxRaycastQueryResult;

// One mass per wheel so that they add up to totalMass and balance about the centre of
// mass in the plane across gravityDirection (0 x, 1 y, 2 z). Masses come out negative
// when the centre lies outside the wheels' support.
void PxVehicleComputeSprungMasses(uint32_t wheelCount, const PxVec3* offsets, const PxVec3& centreOfMass,
                                  float totalMass, uint32_t gravityDirection, float* sprungMasses);

const uint32_t kPxMaxNbWheels = 20;

struct PxVehicleWheelData
{
    float mRadius = 0.5f;
};

struct PxVehicleSuspensionData
{
    float mSpringStrength = 35000.0f;
    float mSpringDamperRate = 4500.0f;
    float mMaxCompression = 0.3f;
    float mMaxDroop = 0.1f;
    float mSprungMass = 0.0f;
};

struct PxVehicleTireData
{
    uint32_t mType = 0;
};

// The set-up of a vehicle's wheels: per wheel its geometry, suspension, tyre type, centre
// offset from the actor's centre of mass, suspension travel direction (down) and the filter
// data of its suspension raycast.
class PxVehicleWheelsSimData
{
public:
    explicit PxVehicleWheelsSimData(uint32_t nbWheels = 0);
    uint32_t getNbWheels() const { return m_NbWheels; }
    void setWheelData(uint32_t id, const PxVehicleWheelData& data) { m_Wheels[id] = data; }
    const PxVehicleWheelData& getWheelData(uint32_t id) const { return m_Wheels[id]; }
    void setSuspensionData(uint32_t id, const PxVehicleSuspensionData& data) { m_Suspensions[id] = data; }
    const PxVehicleSuspensionData& getSuspensionData(uint32_t id) const { return m_Suspensions[id]; }
    void setTireData(uint32_t id, const PxVehicleTireData& data) { m_Tires[id] = data; }
    const PxVehicleTireData& getTireData(uint32_t id) const { return m_Tires[id]; }
    void setSuspTravelDirection(uint32_t id, const PxVec3& direction) { m_TravelDirections[id] = direction; }
    const PxVec3& getSuspTravelDirection(uint32_t id) const { return m_TravelDirections[id]; }
    void setWheelCentreOffset(uint32_t id, const PxVec3& offset) { m_CentreOffsets[id] = offset; }
    const PxVec3& getWheelCentreOffset(uint32_t id) const { return m_CentreOffsets[id]; }
    void setSceneQueryFilterData(uint32_t id, const PxFilterData& data) { m_QueryFilters[id] = data; }
    const PxFilterData& getSceneQueryFilterData(uint32_t id) const { return m_QueryFilters[id]; }
    void disableWheel(uint32_t id) { m_Disabled[id] = true; }
    void enableWheel(uint32_t id) { m_Disabled[id] = false; }
    bool getIsWheelDisabled(uint32_t id) const { return m_Disabled[id]; }

private:
    uint32_t m_NbWheels;
    PxVehicleWheelData m_Wheels[kPxMaxNbWheels];
    PxVehicleSuspensionData m_Suspensions[kPxMaxNbWheels];
    PxVehicleTireData m_Tires[kPxMaxNbWheels];
    PxVec3 m_TravelDirections[kPxMaxNbWheels];
    PxVec3 m_CentreOffsets[kPxMaxNbWheels];
    PxFilterData m_QueryFilters[kPxMaxNbWheels];
    bool m_Disabled[kPxMaxNbWheels] = {};
};

// What the vehicle update found for one wheel.
struct PxWheelQueryResult
{
    PxVec3 suspLineStart;
    PxVec3 suspLineDir;
    float suspLineLength = 0.0f;
    bool isInAir = true;
    PxRigidActor* tireContactActor = nullptr;
    PxShape* tireContactShape = nullptr;
    PxVec3 tireContactPoint;
    PxVec3 tireContactNormal;
    float tireFriction = 0.0f;
    float suspJounce = 0.0f;
    float suspSpringForce = 0.0f;
};

// The caller's storage for one vehicle's wheel results (nbWheelQueryResults entries).
struct PxVehicleWheelQueryResult
{
    PxWheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

// A vehicle without a drive: its wheels roll freely.
class PxVehicleWheels
{
public:
    // Null without an actor or with more than kPxMaxNbWheels wheels.
    static PxVehicleWheels* create(PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheels);
    PxRigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    uint32_t getNbWheels() const { return mWheelsSimData.getNbWheels(); }
    // Frees the vehicle (its actor stays).
    void release();

    PxVehicleWheelsSimData mWheelsSimData;

    // Kit-internal: the start, direction and length of a wheel's suspension line in the
    // world, and the raycast result of the last suspension raycasts (null: none).
    void suspensionLine(uint32_t wheel, PxVec3& start, PxVec3& direction, float& length) const;
    const PxRaycastQueryResult* m_RaycastResults[kPxMaxNbWheels] = {};
    float m_Jounces[kPxMaxNbWheels] = {};

private:
    PxVehicleWheels(PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheels)
        : mWheelsSimData(wheels), m_Actor(actor)
    {
    }
    PxRigidDynamic* m_Actor;
};

struct PxVehicleDrivableSurfaceType
{
    uint32_t mType = 0;
};

// Friction per tyre type and surface type (1 until set); a surface's type comes from its
// material's entry in the set-up list, type 0 for any other material.
class PxVehicleDrivableSurfaceToTireFrictionPairs
{
public:
    static PxVehicleDrivableSurfaceToTireFrictionPairs* allocate(uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes);
    void setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const PxMaterial** drivableSurfaceMaterials,
               const PxVehicleDrivableSurfaceType* drivableSurfaceTypes);
    void setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float value);
    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const;
    uint32_t getNbTireTypes() const { return m_NbTireTypes; }
    uint32_t getNbSurfaceTypes() const { return m_NbSurfaceTypes; }
    uint32_t surfaceTypeOf(const PxMaterial* material) const;
    void release();

private:
    PxVehicleDrivableSurfaceToTireFrictionPairs() = default;
    uint32_t m_MaxTireTypes = 0;
    uint32_t m_MaxSurfaceTypes = 0;
    uint32_t m_NbTireTypes = 0;
    uint32_t m_NbSurfaceTypes = 0;
    float* m_Friction = nullptr;
    const PxMaterial** m_Materials = nullptr;
    uint32_t* m_SurfaceTypes = nullptr;
};

// Queues one raycast per enabled wheel of the vehicles (those whose vehiclesToRaycast entry
// is true, all without the list) on the batch query and runs them into results. Wheels past
// nbSceneQueryResults (or past the batch's capacity) get no raycast and are reported once.
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, uint32_t nbVehicles, PxVehicleWheels** vehicles,
                                 uint32_t nbSceneQueryResults, PxRaycastQueryResult* sceneQueryResults,
                                 const bool* vehiclesToRaycast = nullptr);
// Advances the suspensions and tyres of the vehicles for dt from their last raycasts and
// writes the wheel results (when given: one record per vehicle).
void PxVehicleUpdates(float timestep, const PxVec3& gravity,
                      const PxVehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, uint32_t nbVehicles,
                      PxVehicleWheels** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults);

} // namespace physx
