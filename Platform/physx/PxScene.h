// The kit's simulation scene: made from a description, it holds actors, filters their
// pairs through the application's filter shader, steps on the CPU dispatcher as one task
// and reports trigger pairs, contact pairs and broken joints to the simulation-event
// callback inside fetchResults, on the calling thread.
#pragma once

#include <cstdint>

#include "Platform/physx/PxFoundation.h"
#include "Platform/physx/PxTask.h"

namespace physx {

class PxActor;
class PxRigidActor;
class PxShape;
class PxConstraint;
struct PxSceneImpl;
class PxGeometry;
struct PxQueryFilterData;
class PxQueryFilterCallback;
struct PxRaycastHit;
struct PxOverlapHit;
template <class HitType> class PxHitCallback;
class PxBatchQuery;
class PxCloth;
struct PxBatchQueryDesc;

struct PxFilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    PxFilterData() = default;
    PxFilterData(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
};

struct PxFilterObjectFlag
{
    enum Enum : uint32_t
    {
        eKINEMATIC = 1 << 4,
        eTRIGGER = 1 << 5
    };
};
typedef uint32_t PxFilterObjectAttributes;
inline bool PxFilterObjectIsTrigger(PxFilterObjectAttributes attributes)
{
    return (attributes & PxFilterObjectFlag::eTRIGGER) != 0;
}

struct PxFilterFlag
{
    enum Enum : uint16_t
    {
        eKILL = 1 << 0,
        eSUPPRESS = 1 << 1,
        eCALLBACK = 1 << 2,
        eNOTIFY = 1 << 3,
        eDEFAULT = 0
    };
};
typedef uint16_t PxFilterFlags;

struct PxPairFlag
{
    enum Enum : uint32_t
    {
        eSOLVE_CONTACT = 1 << 0,
        eMODIFY_CONTACTS = 1 << 1,
        eNOTIFY_TOUCH_FOUND = 1 << 2,
        eNOTIFY_TOUCH_PERSISTS = 1 << 3,
        eNOTIFY_TOUCH_LOST = 1 << 4,
        eNOTIFY_CONTACT_POINTS = 1 << 9,
        eDETECT_DISCRETE_CONTACT = 1 << 10,
        eDETECT_CCD_CONTACT = 1 << 11,
        eCONTACT_DEFAULT = eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
        eTRIGGER_DEFAULT = eNOTIFY_TOUCH_FOUND | eNOTIFY_TOUCH_LOST | eDETECT_DISCRETE_CONTACT
    };
};
typedef uint32_t PxPairFlags;

typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                  PxPairFlags& pairFlags, const void* constantBlock,
                                                  uint32_t constantBlockSize);

// The kit's default filter shader: triggers report touches, other pairs collide.
PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                              PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                              PxPairFlags& pairFlags, const void* constantBlock,
                                              uint32_t constantBlockSize);

struct PxTriggerPairFlag
{
    enum Enum : uint8_t
    {
        eREMOVED_SHAPE_TRIGGER = 1 << 0,
        eREMOVED_SHAPE_OTHER = 1 << 1
    };
};

struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    uint32_t status = 0; // PxPairFlag::eNOTIFY_TOUCH_FOUND or eNOTIFY_TOUCH_LOST
    uint8_t flags = 0;   // PxTriggerPairFlag
};

struct PxContactPairHeaderFlag
{
    enum Enum : uint16_t
    {
        eDELETED_ACTOR_0 = 1 << 2,
        eDELETED_ACTOR_1 = 1 << 3
    };
};

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    uint16_t flags = 0;
};

struct PxContactPairFlag
{
    enum Enum : uint16_t
    {
        eREMOVED_SHAPE_0 = 1 << 0,
        eREMOVED_SHAPE_1 = 1 << 1,
        eINTERNAL_HAS_IMPULSES = 1 << 4
    };
};

struct PxContactPairPoint
{
    PxVec3 position;
    float separation = 0.0f;
    PxVec3 normal; // from the second shape towards the first
    uint32_t internalFaceIndex0 = 0;
    PxVec3 impulse;
    uint32_t internalFaceIndex1 = 0;
};

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    // The stand-in's contact stream is an array of contactCount points.
    const PxContactPairPoint* contactStream = nullptr;
    uint16_t contactCount = 0;
    uint16_t flags = 0;  // PxContactPairFlag
    uint32_t events = 0; // PxPairFlag touch bits
    // Copies up to bufferSize points in stream order; the number copied.
    uint32_t extractContacts(PxContactPairPoint* buffer, uint32_t bufferSize) const;
};

struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    void* externalReference = nullptr;
    uint32_t type = 0;
};

class PxSimulationEventCallback
{
public:
    virtual void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(PxActor** actors, uint32_t count) = 0;
    virtual void onSleep(PxActor** actors, uint32_t count) = 0;
    virtual void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, uint32_t count) = 0;
    virtual ~PxSimulationEventCallback() = default;
};

struct PxSceneFlag
{
    enum Enum : uint32_t
    {
        eENABLE_ACTIVETRANSFORMS = 1 << 1,
        eENABLE_CCD = 1 << 2,
        eADAPTIVE_FORCE = 1 << 5
    };
};

struct PxFrictionType
{
    enum Enum
    {
        ePATCH = 0,
        eONE_DIRECTIONAL = 1,
        eTWO_DIRECTIONAL = 2
    };
};

class PxSceneDesc
{
public:
    // The kit's defaults for a tolerance scale.
    explicit PxSceneDesc(const PxTolerancesScale& scale)
        : meshContactMargin(0.01f * scale.length), contactCorrelationDistance(0.025f * scale.length),
          bounceThresholdVelocity(0.2f * scale.speed), frictionOffsetThreshold(0.04f * scale.length)
    {
    }
    bool isValid() const { return filterShader != nullptr && cpuDispatcher != nullptr; }

    PxVec3 gravity;
    PxSimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = PxSceneFlag::eENABLE_ACTIVETRANSFORMS;
    float meshContactMargin;
    PxFrictionType::Enum frictionType = PxFrictionType::ePATCH;
    float contactCorrelationDistance;
    float bounceThresholdVelocity;
    float frictionOffsetThreshold;
    uint32_t staticStructure = 1;  // dynamic AABB tree
    uint32_t dynamicStructure = 1; // dynamic AABB tree
    uint32_t dynamicTreeRebuildRateHint = 100;
    uint32_t solverBatchSize = 128;
    uint32_t nbContactDataBlocks = 0;
    uint32_t maxNbContactDataBlocks = 65536;
    uint32_t contactReportStreamBufferSize = 8192;
    uint32_t ccdMaxPasses = 1;
    float wakeCounterResetValue = 0.4f;
};

struct PxActorTypeSelectionFlag
{
    enum Enum : uint16_t
    {
        eRIGID_STATIC = 1 << 0,
        eRIGID_DYNAMIC = 1 << 1
    };
};

struct PxSimulationStatistics
{
    uint32_t nbActiveConstraints = 0;
    uint32_t nbActiveDynamicBodies = 0;
    uint32_t nbActiveKinematicBodies = 0;
    uint32_t nbStaticBodies = 0;
    uint32_t nbDynamicBodies = 0;
    uint32_t nbShapes = 0;
};

class PxScene
{
public:
    void setGravity(const PxVec3& gravity);
    PxVec3 getGravity() const;
    void setBounceThresholdVelocity(float velocity);
    float getBounceThresholdVelocity() const;
    uint32_t getFlags() const;
    void setSimulationEventCallback(PxSimulationEventCallback* callback, uint32_t client = 0);
    PxSimulationEventCallback* getSimulationEventCallback(uint32_t client = 0) const;
    void getSimulationStatistics(PxSimulationStatistics& statistics) const;
    uint32_t getNbActors(uint16_t types) const;
    uint32_t getActors(uint16_t types, PxActor** buffer, uint32_t size, uint32_t start = 0) const;
    void addActor(PxActor& actor);
    void removeActor(PxActor& actor, bool wakeOnLostTouch = true);
    void addJoint(PxJoint& joint);
    PxTaskManager* getTaskManager() const;
    PxCpuDispatcher* getCpuDispatcher() const;
    PxPhysics& getPhysics() const;
    // Starts one step of elapsedTime as one task on the dispatcher, after which the
    // completion task (when given) loses the reference the step holds on it.
    void simulate(float elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                  uint32_t scratchMemBlockSize = 0, bool controlSimulation = true);
    // Waits for the step (when block) and reports its events; false when not finished.
    bool fetchResults(bool block = false, uint32_t* errorState = nullptr);
    // The shapes along the ray (unit direction) within distance, each tested once (its
    // nearest hit); static and dynamic actors by the filter flags, shapes through the
    // filter callback's pre- and post-filter when those flags are set (else they block).
    // Touches beyond the blocking hit are dropped. True when anything was hit.
    bool raycast(const PxVec3& origin, const PxVec3& unitDirection, float distance, PxHitCallback<PxRaycastHit>& hits,
                 uint16_t hitFlags, const PxQueryFilterData& filterData,
                 PxQueryFilterCallback* filterCall = nullptr) const;
    // The shapes whose world bounds meet the box geometry's at the pose.
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxHitCallback<PxOverlapHit>& hits,
                 const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall = nullptr) const;
    // Cloths step after the rigid bodies, with the scene's gravity (see PxCloth.h). A cloth
    // in another scene moves here; the scene leaves its cloths unattached when released.
    void addCloth(PxCloth& cloth);
    void removeCloth(PxCloth& cloth);
    uint32_t getNbCloths() const;
    uint32_t getCloths(PxCloth** buffer, uint32_t size, uint32_t start = 0) const;
    // Null for an invalid description (see PxBatchQuery.h).
    PxBatchQuery* createBatchQuery(const PxBatchQueryDesc& description);
    // Stand-in: the filter shader's verdict on a shape pair, as the scene applies it.
    PxFilterFlags filterShapePair(const PxShape& shape0, const PxShape& shape1, PxPairFlags& pairFlags) const;
    // Stand-in: the number of steps simulated so far.
    uint32_t getStepCount() const;
    // Stand-in: the world under the scene (a btDiscreteDynamicsWorld), for measurements.
    void* getBulletWorld() const;
    void release();

    explicit PxScene(PxSceneImpl* impl) : m_Impl(impl) {}
    PxSceneImpl* impl() const { return m_Impl; }

private:
    PxSceneImpl* m_Impl;
};

} // namespace physx
