#include "Platform/physx/PxVehicle.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Platform/physx/PxBatchQuery.h"
#include "Platform/physx/PxKitInternal.h"

namespace physx {

void PxVehicleComputeSprungMasses(uint32_t wheelCount, const PxVec3* offsets, const PxVec3& centreOfMass,
                                  float totalMass, uint32_t gravityDirection, float* sprungMasses)
{
    if (wheelCount == 0)
        return;
    // The two plane axes across gravity.
    const int a = gravityDirection == 0 ? 1 : 0;
    const int b = gravityDirection == 2 ? 1 : 2;
    auto coordinate = [](const PxVec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
    // Least change from an even split m0 meeting A m = r: the total and the two moments.
    // m = m0 + A^T (A A^T)^-1 (r - A m0).
    const float even = totalMass / static_cast<float>(wheelCount);
    double rows[3][64];
    const uint32_t count = wheelCount < 64 ? wheelCount : 64;
    for (uint32_t i = 0; i < count; ++i) {
        rows[0][i] = 1.0;
        rows[1][i] = coordinate(offsets[i], a) - coordinate(centreOfMass, a);
        rows[2][i] = coordinate(offsets[i], b) - coordinate(centreOfMass, b);
    }
    double gram[3][3] = {};
    double residual[3] = {totalMass, 0.0, 0.0};
    for (int r = 0; r < 3; ++r) {
        for (uint32_t i = 0; i < count; ++i)
            residual[r] -= rows[r][i] * even;
        for (int c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < count; ++i)
                gram[r][c] += rows[r][i] * rows[c][i];
    }
    // Solves gram y = residual (Gauss-Jordan; degenerate rows are skipped).
    double y[3] = {0.0, 0.0, 0.0};
    double m[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m[r][c] = gram[r][c];
        m[r][3] = residual[r];
    }
    bool used[3] = {false, false, false};
    int pivotOf[3] = {-1, -1, -1};
    for (int col = 0; col < 3; ++col) {
        int pivot = -1;
        for (int r = 0; r < 3; ++r)
            if (!used[r] && (pivot < 0 || std::fabs(m[r][col]) > std::fabs(m[pivot][col])))
                pivot = r;
        if (pivot < 0 || std::fabs(m[pivot][col]) < 1e-9)
            continue;
        used[pivot] = true;
        pivotOf[col] = pivot;
        for (int r = 0; r < 3; ++r) {
            if (r == pivot)
                continue;
            const double f = m[r][col] / m[pivot][col];
            for (int c = 0; c < 4; ++c)
                m[r][c] -= f * m[pivot][c];
        }
    }
    for (int col = 0; col < 3; ++col)
        if (pivotOf[col] >= 0)
            y[col] = m[pivotOf[col]][3] / m[pivotOf[col]][col];
    for (uint32_t i = 0; i < wheelCount; ++i) {
        double value = even;
        if (i < count)
            for (int r = 0; r < 3; ++r)
                value += rows[r][i] * y[r];
        sprungMasses[i] = static_cast<float>(value);
    }
}

PxVehicleWheelsSimData::PxVehicleWheelsSimData(uint32_t nbWheels)
    : m_NbWheels(nbWheels < kPxMaxNbWheels ? nbWheels : kPxMaxNbWheels)
{
    for (PxVec3& direction : m_TravelDirections)
        direction = PxVec3(0.0f, -1.0f, 0.0f);
}

PxVehicleWheels* PxVehicleWheels::create(PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheels)
{
    if (actor == nullptr)
        return nullptr;
    return new (PxKitAllocate(sizeof(PxVehicleWheels))) PxVehicleWheels(actor, wheels);
}

void PxVehicleWheels::release()
{
    this->~PxVehicleWheels();
    PxKitFree(this);
}

void PxVehicleWheels::suspensionLine(uint32_t wheel, PxVec3& start, PxVec3& direction, float& length) const
{
    const PxTransform body = m_Actor->getGlobalPose().transform(m_Actor->getCMassLocalPose());
    const PxVehicleSuspensionData& suspension = mWheelsSimData.getSuspensionData(wheel);
    direction = body.q.rotate(mWheelsSimData.getSuspTravelDirection(wheel));
    const float magnitude = direction.magnitude();
    direction = magnitude > 0.0f ? direction * (1.0f / magnitude) : PxVec3(0.0f, -1.0f, 0.0f);
    // From the fully compressed wheel centre to the bottom of the fully drooped tyre.
    start = body.transform(mWheelsSimData.getWheelCentreOffset(wheel)) - direction * suspension.mMaxCompression;
    length = suspension.mMaxCompression + suspension.mMaxDroop + mWheelsSimData.getWheelData(wheel).mRadius;
}

PxVehicleDrivableSurfaceToTireFrictionPairs*
PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes)
{
    auto* pairs = new (PxKitAllocate(sizeof(PxVehicleDrivableSurfaceToTireFrictionPairs)))
        PxVehicleDrivableSurfaceToTireFrictionPairs();
    pairs->m_MaxTireTypes = maxNbTireTypes;
    pairs->m_MaxSurfaceTypes = maxNbSurfaceTypes;
    const size_t cells = static_cast<size_t>(maxNbTireTypes) * maxNbSurfaceTypes;
    pairs->m_Friction = static_cast<float*>(PxKitAllocate(sizeof(float) * (cells > 0 ? cells : 1)));
    std::fill(pairs->m_Friction, pairs->m_Friction + cells, 1.0f);
    const size_t surfaces = maxNbSurfaceTypes > 0 ? maxNbSurfaceTypes : 1;
    pairs->m_Materials = static_cast<const PxMaterial**>(PxKitAllocate(sizeof(PxMaterial*) * surfaces));
    pairs->m_SurfaceTypes = static_cast<uint32_t*>(PxKitAllocate(sizeof(uint32_t) * surfaces));
    return pairs;
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes,
                                                        const PxMaterial** materials,
                                                        const PxVehicleDrivableSurfaceType* types)
{
    m_NbTireTypes = std::min(nbTireTypes, m_MaxTireTypes);
    m_NbSurfaceTypes = std::min(nbSurfaceTypes, m_MaxSurfaceTypes);
    for (uint32_t i = 0; i < m_NbSurfaceTypes; ++i) {
        m_Materials[i] = materials != nullptr ? materials[i] : nullptr;
        m_SurfaceTypes[i] = types != nullptr ? types[i].mType : 0;
    }
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setTypePairFriction(uint32_t surfaceType, uint32_t tireType,
                                                                      float value)
{
    if (surfaceType < m_NbSurfaceTypes && tireType < m_NbTireTypes)
        m_Friction[surfaceType * m_MaxTireTypes + tireType] = value;
}

float PxVehicleDrivableSurfaceToTireFrictionPairs::getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const
{
    if (surfaceType >= m_NbSurfaceTypes || tireType >= m_NbTireTypes)
        return 1.0f;
    return m_Friction[surfaceType * m_MaxTireTypes + tireType];
}

uint32_t PxVehicleDrivableSurfaceToTireFrictionPairs::surfaceTypeOf(const PxMaterial* material) const
{
    for (uint32_t i = 0; i < m_NbSurfaceTypes; ++i)
        if (m_Materials[i] != nullptr && m_Materials[i] == material)
            return m_SurfaceTypes[i];
    return 0;
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::release()
{
    PxKitFree(m_Friction);
    PxKitFree(m_Materials);
    PxKitFree(m_SurfaceTypes);
    this->~PxVehicleDrivableSurfaceToTireFrictionPairs();
    PxKitFree(this);
}

void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, uint32_t nbVehicles, PxVehicleWheels** vehicles,
                                 uint32_t nbSceneQueryResults, PxRaycastQueryResult* sceneQueryResults,
                                 const bool* vehiclesToRaycast)
{
    if (batchQuery == nullptr || vehicles == nullptr)
        return;
    // Never more raycasts than the results hold or the batch takes.
    const uint32_t capacity =
        sceneQueryResults != nullptr ? std::min(nbSceneQueryResults, batchQuery->getDesc().maxRaycastsPerExecute) : 0;
    uint32_t queued = 0;
    bool overflow = false;
    for (uint32_t v = 0; v < nbVehicles; ++v) {
        PxVehicleWheels* vehicle = vehicles[v];
        if (vehicle == nullptr)
            continue;
        for (uint32_t w = 0; w < vehicle->getNbWheels(); ++w)
            vehicle->m_RaycastResults[w] = nullptr;
        if (vehiclesToRaycast != nullptr && !vehiclesToRaycast[v])
            continue;
        for (uint32_t w = 0; w < vehicle->getNbWheels(); ++w) {
            if (vehicle->mWheelsSimData.getIsWheelDisabled(w))
                continue;
            if (queued >= capacity) {
                overflow = true;
                continue;
            }
            PxVec3 start, direction;
            float length = 0.0f;
            vehicle->suspensionLine(w, start, direction, length);
            const PxQueryFilterData filter(vehicle->mWheelsSimData.getSceneQueryFilterData(w),
                                           PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER);
            batchQuery->raycast(start, direction, length, 0, PxHitFlag::eDEFAULT, filter, nullptr);
            vehicle->m_RaycastResults[w] = &sceneQueryResults[queued++];
        }
    }
    if (overflow)
        if (PxFoundation* foundation = PxGetFoundation())
            foundation->error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                              "PxVehicleSuspensionRaycasts: the scene query results hold fewer raycasts than "
                              "the vehicles have wheels");
    batchQuery->execute();
}

void PxVehicleUpdates(float timestep, const PxVec3& gravity,
                      const PxVehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, uint32_t nbVehicles,
                      PxVehicleWheels** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults)
{
    if (!(timestep > 0.0f) || vehicles == nullptr)
        return;
    const float g = gravity.magnitude();
    for (uint32_t v = 0; v < nbVehicles; ++v) {
        PxVehicleWheels* vehicle = vehicles[v];
        if (vehicle == nullptr)
            continue;
        PxRigidDynamic* actor = vehicle->getRigidDynamicActor();
        btRigidBody* body = actor->getBulletBody();
        const bool movable = body != nullptr && (actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) == 0;
        const PxVehicleWheelQueryResult* out =
            vehicleWheelQueryResults != nullptr ? &vehicleWheelQueryResults[v] : nullptr;
        for (uint32_t w = 0; w < vehicle->getNbWheels(); ++w) {
            PxWheelQueryResult result;
            vehicle->suspensionLine(w, result.suspLineStart, result.suspLineDir, result.suspLineLength);
            const PxRaycastQueryResult* ray = vehicle->m_RaycastResults[w];
            const PxVehicleSuspensionData& suspension = vehicle->mWheelsSimData.getSuspensionData(w);
            const float radius = vehicle->mWheelsSimData.getWheelData(w).mRadius;
            if (!vehicle->mWheelsSimData.getIsWheelDisabled(w) && ray != nullptr && ray->hasBlock &&
                ray->block.distance <= result.suspLineLength) {
                const float previous = vehicle->m_Jounces[w];
                const float jounce =
                    std::min(suspension.mMaxCompression, suspension.mMaxCompression - (ray->block.distance - radius));
                const float speed = (jounce - previous) / timestep;
                const float force = std::max(0.0f, suspension.mSprungMass * g + suspension.mSpringStrength * jounce +
                                                       suspension.mSpringDamperRate * speed);
                vehicle->m_Jounces[w] = jounce;
                result.isInAir = false;
                result.tireContactActor = ray->block.actor;
                result.tireContactShape = ray->block.shape;
                result.tireContactPoint = ray->block.position;
                result.tireContactNormal = ray->block.normal;
                const PxMaterial* material = ray->block.shape != nullptr ? ray->block.shape->getMaterial() : nullptr;
                result.tireFriction = frictionPairs.getTypePairFriction(frictionPairs.surfaceTypeOf(material),
                                                                        vehicle->mWheelsSimData.getTireData(w).mType);
                result.suspJounce = jounce;
                result.suspSpringForce = force;
                if (movable) {
                    const btVector3 at = ToBullet(result.tireContactPoint) - body->getCenterOfMassPosition();
                    body->activate(true);
                    body->applyImpulse(ToBullet(result.suspLineDir * (-force * timestep)), at);
                    // Sideways slip is taken out up to the friction limit of the load.
                    const PxTransform pose = actor->getGlobalPose();
                    PxVec3 side = pose.q.rotate(PxVec3(1.0f, 0.0f, 0.0f));
                    side = side - result.tireContactNormal * side.dot(result.tireContactNormal);
                    const float sideLength = side.magnitude();
                    if (sideLength > 1e-6f) {
                        side = side * (1.0f / sideLength);
                        const float slip = FromBullet(body->getVelocityInLocalPoint(at)).dot(side);
                        const float limit = result.tireFriction * force * timestep;
                        const float impulse =
                            std::max(-limit, std::min(limit, -slip * std::max(suspension.mSprungMass, 1e-5f)));
                        body->applyImpulse(ToBullet(side * impulse), at);
                    }
                }
            } else {
                vehicle->m_Jounces[w] = -suspension.mMaxDroop;
                result.suspJounce = -suspension.mMaxDroop;
            }
            if (out != nullptr && out->wheelQueryResults != nullptr && w < out->nbWheelQueryResults)
                out->wheelQueryResults[w] = result;
        }
    }
}

} // namespace physx
