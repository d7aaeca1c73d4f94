// The kit's scene queries: rays, box overlaps and single-shape sweeps, with an application
// filter that decides per shape (before the test) and per hit (after it) whether a shape
// blocks, touches or is ignored. Touches go to the caller's buffer; a full buffer is handed
// to the callback's processTouches and reused, and what is left is handed over at the end.
#pragma once

#include <cstdint>

#include "Platform/physx/PxRigidActor.h"

namespace physx {

struct PxHitFlag
{
    enum Enum : uint16_t
    {
        ePOSITION = 1 << 0,
        eNORMAL = 1 << 1,
        eDISTANCE = 1 << 2,
        eUV = 1 << 3,
        eMTD = 1 << 9,
        eDEFAULT = ePOSITION | eNORMAL | eDISTANCE
    };
};

struct PxQueryFlag
{
    enum Enum : uint16_t
    {
        eSTATIC = 1 << 0,
        eDYNAMIC = 1 << 1,
        ePREFILTER = 1 << 2,
        ePOSTFILTER = 1 << 3
    };
};

struct PxQueryHitType
{
    enum Enum
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2
    };
};

struct PxQueryFilterData
{
    PxQueryFilterData() = default;
    PxQueryFilterData(const PxFilterData& d, uint16_t f) : data(d), flags(f) {}
    PxFilterData data;
    uint16_t flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
};

struct PxQueryHit
{
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    uint32_t faceIndex = 0xFFFFFFFFu;
};

struct PxLocationHit : PxQueryHit
{
    uint16_t flags = 0;
    PxVec3 position;
    PxVec3 normal;
    float distance = 3.4028235e38f;
};

struct PxRaycastHit : PxLocationHit
{
    float u = 0.0f;
    float v = 0.0f;
};

struct PxSweepHit : PxLocationHit
{
};

struct PxOverlapHit : PxQueryHit
{
};

class PxQueryFilterCallback
{
public:
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, uint16_t& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
    virtual ~PxQueryFilterCallback() = default;
};

template <class HitType> class PxHitCallback
{
public:
    PxHitCallback(HitType* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}
    virtual ~PxHitCallback() = default;
    // The touches found so far; false ends the query.
    virtual bool processTouches(const HitType* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock = false;
    HitType* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
};

// A callback that keeps its hits in place (no touch storage: the nearest blocking hit).
template <class HitType> class PxHitBuffer : public PxHitCallback<HitType>
{
public:
    explicit PxHitBuffer(HitType* touchBuffer = nullptr, uint32_t touchCapacity = 0)
        : PxHitCallback<HitType>(touchBuffer, touchCapacity)
    {
    }
    bool processTouches(const HitType*, uint32_t) override { return false; }
};

typedef PxHitCallback<PxRaycastHit> PxRaycastCallback;
typedef PxHitCallback<PxOverlapHit> PxOverlapCallback;
typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
typedef PxHitBuffer<PxOverlapHit> PxOverlapBuffer;

// One shape's geometry tests at given poses, outside any scene.
struct PxGeometryQuery
{
    // Sweeps a sphere from pose0 along the unit direction over distance against the shape's
    // geometry at pose1; false when it meets nothing. With eMTD an initial overlap is a hit
    // at distance 0.
    static bool sweep(const PxVec3& unitDirection, float distance, const PxSphereGeometry& sphere,
                      const PxTransform& pose0, const PxShape& shape, const PxTransform& pose1, PxSweepHit& hit,
                      uint16_t hitFlags, float inflation = 0.0f);
    // The shape's world bounds at the pose (its actor's pose times its local pose), grown by
    // the inflation factor about the centre.
    static void getWorldBounds(const PxShape& shape, const PxTransform& pose, PxVec3& minimum, PxVec3& maximum,
                               float inflation = 1.0f);
};

} // namespace physx
