// The kit's batched scene queries: raycasts queued on a batch query of a scene and run
// together by execute into the caller's result and touch buffers. A pre-filter shader sees
// the query's and each shape's query filter data before the shape is tested. The batch
// never queues more raycasts than its result buffer holds.
#pragma once

#include <cstdint>

#include "Platform/physx/PxQuery.h"

namespace physx {

// Decides per shape from the two filter records; none skips the shape.
typedef PxQueryHitType::Enum (*PxBatchQueryPreFilterShader)(PxFilterData queryFilterData, PxFilterData objectFilterData,
                                                            const void* constantBlock, uint32_t constantBlockSize,
                                                            uint16_t& hitFlags);
typedef PxQueryHitType::Enum (*PxBatchQueryPostFilterShader)(PxFilterData queryFilterData,
                                                             PxFilterData objectFilterData, const void* constantBlock,
                                                             uint32_t constantBlockSize, const PxQueryHit& hit);

struct PxBatchQueryStatus
{
    enum Enum : uint8_t
    {
        ePENDING = 0,
        eSUCCESS = 1,
        eOVERFLOW = 2
    };
};

// The outcome of one raycast: its nearest blocking hit, if any.
struct PxRaycastQueryResult
{
    PxRaycastHit block;
    PxRaycastHit* touches = nullptr;
    uint32_t nbTouches = 0;
    void* userData = nullptr;
    uint8_t queryStatus = PxBatchQueryStatus::ePENDING;
    bool hasBlock = false;
};

struct PxBatchQueryDesc
{
    PxBatchQueryDesc(uint32_t maxRaycasts, uint32_t maxSweeps, uint32_t maxOverlaps)
        : maxRaycastsPerExecute(maxRaycasts), maxSweepsPerExecute(maxSweeps), maxOverlapsPerExecute(maxOverlaps)
    {
    }
    bool isValid() const { return maxRaycastsPerExecute == 0 || userRaycastResultBuffer != nullptr; }

    uint32_t maxRaycastsPerExecute;
    uint32_t maxSweepsPerExecute;
    uint32_t maxOverlapsPerExecute;
    PxRaycastQueryResult* userRaycastResultBuffer = nullptr;
    PxRaycastHit* userRaycastTouchBuffer = nullptr;
    uint32_t raycastTouchBufferSize = 0;
    PxBatchQueryPreFilterShader preFilterShader = nullptr;
    PxBatchQueryPostFilterShader postFilterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
};

class PxBatchQuery
{
public:
    PxBatchQuery(const PxScene& scene, const PxBatchQueryDesc& description);
    // Queues a raycast; a raycast past the result buffer's capacity is refused with an
    // invalid-operation error and its result is never written.
    void raycast(const PxVec3& origin, const PxVec3& unitDirection, float distance, uint16_t maxTouchHits,
                 uint16_t hitFlags, const PxQueryFilterData& filterData, void* userData = nullptr);
    // Runs the queued raycasts into the result buffer (in queue order) and empties the queue.
    void execute();
    const PxBatchQueryDesc& getDesc() const { return m_Desc; }
    uint32_t getNbQueued() const { return m_Count; }
    void release();

private:
    struct Pending
    {
        PxVec3 origin;
        PxVec3 direction;
        float distance;
        PxQueryFilterData filterData;
        void* userData;
    };
    const PxScene* m_Scene;
    PxBatchQueryDesc m_Desc;
    Pending* m_Pending = nullptr;
    uint32_t m_Count = 0;
};

} // namespace physx
