#include "Platform/physx/PxBatchQuery.h"

#include "Platform/physx/PxKitInternal.h"

namespace physx {

namespace {

// Hands the shader the shape's query filter data; without a shader every shape blocks.
struct ShaderFilter : PxQueryFilterCallback
{
    const PxBatchQueryDesc* desc = nullptr;
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor*,
                                   uint16_t& queryFlags) override
    {
        if (desc->preFilterShader == nullptr)
            return PxQueryHitType::eBLOCK;
        const PxQueryHitType::Enum type = desc->preFilterShader(
            filterData, shape->getQueryFilterData(), desc->filterShaderData, desc->filterShaderDataSize, queryFlags);
        // The batch keeps the nearest hit only: touches count as blocks.
        return type == PxQueryHitType::eNONE ? PxQueryHitType::eNONE : PxQueryHitType::eBLOCK;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) override
    {
        if (desc->postFilterShader == nullptr || hit.shape == nullptr)
            return PxQueryHitType::eBLOCK;
        return desc->postFilterShader(filterData, hit.shape->getQueryFilterData(), desc->filterShaderData,
                                      desc->filterShaderDataSize, hit) == PxQueryHitType::eNONE
                   ? PxQueryHitType::eNONE
                   : PxQueryHitType::eBLOCK;
    }
};

} // namespace

PxBatchQuery* PxScene::createBatchQuery(const PxBatchQueryDesc& description)
{
    if (!description.isValid())
        return nullptr;
    return PxKitNew<PxBatchQuery>(*this, description);
}

PxBatchQuery::PxBatchQuery(const PxScene& scene, const PxBatchQueryDesc& description)
    : m_Scene(&scene), m_Desc(description)
{
    if (m_Desc.maxRaycastsPerExecute > 0)
        m_Pending = static_cast<Pending*>(PxKitAllocate(sizeof(Pending) * m_Desc.maxRaycastsPerExecute));
}

void PxBatchQuery::raycast(const PxVec3& origin, const PxVec3& unitDirection, float distance, uint16_t, uint16_t,
                           const PxQueryFilterData& filterData, void* userData)
{
    if (m_Count >= m_Desc.maxRaycastsPerExecute) {
        if (PxFoundation* foundation = PxGetFoundation())
            foundation->error(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                              "PxBatchQuery::raycast: the number of raycasts exceeds maxRaycastsPerExecute");
        return;
    }
    m_Pending[m_Count++] = Pending{origin, unitDirection, distance, filterData, userData};
}

void PxBatchQuery::execute()
{
    ShaderFilter filter;
    filter.desc = &m_Desc;
    for (uint32_t i = 0; i < m_Count; ++i) {
        const Pending& query = m_Pending[i];
        PxRaycastQueryResult& result = m_Desc.userRaycastResultBuffer[i];
        result = PxRaycastQueryResult();
        result.userData = query.userData;
        PxQueryFilterData data = query.filterData;
        data.flags |= PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER;
        PxRaycastBuffer hits;
        m_Scene->raycast(query.origin, query.direction, query.distance, hits, PxHitFlag::eDEFAULT, data, &filter);
        result.hasBlock = hits.hasBlock;
        if (hits.hasBlock)
            result.block = hits.block;
        result.queryStatus = PxBatchQueryStatus::eSUCCESS;
    }
    m_Count = 0;
}

void PxBatchQuery::release()
{
    PxKitFree(m_Pending);
    PxKitDelete(this);
}

} // namespace physx
