// The caster culling jobs: per shadowed light one job batch over the non-empty renderer
// lists, each list split in blocks that write their survivors into their own range of the
// light's index list, moved together in block order by the list's combine step.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/jobs/JobBatch.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/shadows/ShadowCullData.h"
#include "Runtime/lighting/shadows/ShadowCulling.h"
#include "Runtime/lighting/shadows/ShadowCullingPredicates.h"

namespace {

constexpr int kMaxCasterBlocks = 16;
constexpr int kMaxCasterPlaneGroups = (kMaxCullPlanes + 3) / 4;

// Four caster planes, lane by lane, with their normals' absolute values made once per light
// rather than per box; a group short of four repeats its last plane.
struct alignas(16) CasterPlaneGroup
{
    float nx[4], ny[4], nz[4], d[4];
    float ax[4], ay[4], az[4];
};

int MakeCasterPlaneGroups(const Plane* planes, int planeCount, CasterPlaneGroup* out)
{
    int groups = 0;
    for (int g = 0; g < planeCount; g += 4, ++groups) {
        CasterPlaneGroup& group = out[groups];
        for (int j = 0; j < 4; ++j) {
            const Plane& p = planes[std::min(g + j, planeCount - 1)];
            group.nx[j] = p.m_Normal.x;
            group.ny[j] = p.m_Normal.y;
            group.nz[j] = p.m_Normal.z;
            group.d[j] = p.m_Distance;
            group.ax[j] = std::fabs(p.m_Normal.x);
            group.ay[j] = std::fabs(p.m_Normal.y);
            group.az[j] = std::fabs(p.m_Normal.z);
        }
    }
    return groups;
}

// The box is outside none of the planes: per plane n.c + d + |n|.e >= 0, summed in the order
// of the scalar plane test (so the same answer for every box), four planes at a time.
inline bool IntersectAABBCasterPlanes(const AABB& box, const CasterPlaneGroup* groups, int groupCount)
{
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    const __m128 zero = _mm_setzero_ps();
    for (int g = 0; g < groupCount; ++g) {
        const CasterPlaneGroup& p = groups[g];
        __m128 d = _mm_add_ps(_mm_mul_ps(_mm_load_ps(p.nx), cx), _mm_mul_ps(_mm_load_ps(p.ny), cy));
        d = _mm_add_ps(d, _mm_mul_ps(_mm_load_ps(p.nz), cz));
        d = _mm_add_ps(d, _mm_load_ps(p.d));
        d = _mm_add_ps(d, _mm_mul_ps(_mm_load_ps(p.ax), ex));
        d = _mm_add_ps(d, _mm_mul_ps(_mm_load_ps(p.ay), ey));
        d = _mm_add_ps(d, _mm_mul_ps(_mm_load_ps(p.az), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(d, zero)) != 0)
            return false;
    }
    return true;
#else
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int g = 0; g < groupCount; ++g) {
        const CasterPlaneGroup& p = groups[g];
        for (int j = 0; j < 4; ++j)
            if (p.nx[j] * c.x + p.ny[j] * c.y + p.nz[j] * c.z + p.d[j] + p.ax[j] * e.x + p.ay[j] * e.y + p.az[j] * e.z <
                0.0f)
                return false;
    }
    return true;
#endif
}

// One light's culling of one renderer list; freed by the list's combine step.
struct CasterCullJobData
{
    ShadowedLight* record;
    int32_t list;
    int32_t lightType;
    bool local;
    ShadowCasterContext context;
    CasterPlaneGroup casterPlanes[kMaxCasterPlaneGroups];
    int32_t casterPlaneGroupCount;
    // Spot lights: the light's frustum and its planes.
    Matrix4x4f spotMatrix;
    Plane spotPlanes[6];
    // Point lights: the bounding sphere.
    Vector4f sphere;
    int32_t blockCount;
    IndexBlock blocks[kMaxCasterBlocks];
    int32_t kept[kMaxCasterBlocks];
};

void ExtractPlanes(const Matrix4x4f& matrix, Plane* out)
{
    float extracted[6][4];
    ExtractProjectionPlanes(matrix, extracted);
    for (int i = 0; i < 6; ++i)
        out[i] = Plane(extracted[i][0], extracted[i][1], extracted[i][2], extracted[i][3]);
}

bool PassesLocalLight(const CasterCullJobData& job, const SceneNode& node, const AABB& bounds)
{
    if (job.lightType == kLightSpot) {
        if (!IsShadowCasterCandidate(job.context, node, bounds) || !IntersectAABBPlanes(bounds, job.spotPlanes, 6))
            return false;
        const TransformInfo& transform = node.renderer->GetTransformInfo();
        Plane local[6];
        ExtractPlanes(job.spotMatrix * transform.worldMatrix, local);
        return IntersectAABBPlanes(transform.localAABB, local, 6);
    }
    if (job.lightType == kLightPoint) {
        const Vector3f center(job.sphere.x, job.sphere.y, job.sphere.z);
        return IsShadowCasterCandidate(job.context, node, bounds) &&
               SqrDistancePointAABB(center, bounds) < job.sphere.w * job.sphere.w;
    }
    return true;
}

void CullShadowCastersJob(void* userData, uint32_t blockIndex)
{
    CasterCullJobData& job = *static_cast<CasterCullJobData*>(userData);
    const CullingParameters& parameters = job.record->casterCullingParameters;
    const CullingInputList& input = parameters.input[job.list];
    const IndexBlock& block = job.blocks[blockIndex];
    const int32_t begin = static_cast<int32_t>(block.m_StartIndex);
    const int32_t end = begin + static_cast<int32_t>(block.m_Count);
    int32_t* out = job.record->casterIndices[job.list] + begin;
    int32_t kept = 0;
    for (int32_t i = begin; i < end; ++i) {
        const SceneNode& node = input.nodes[i];
        const AABB& bounds = input.bounds[i];
        if (!IsNodeInCullingMask(node, parameters) ||
            !IntersectAABBCasterPlanes(bounds, job.casterPlanes, job.casterPlaneGroupCount) ||
            !IsNodeInLayerCullDistance(node, bounds, parameters))
            continue;
        if (job.local ? !PassesLocalLight(job, node, bounds) : !IsShadowCasterCandidate(job.context, node, bounds))
            continue;
        out[kept++] = i;
    }
    if (!job.local && parameters.customCull != nullptr && kept > 0)
        kept =
            std::clamp(parameters.customCull(parameters.customCullUserData, parameters, job.list, out, kept), 0, kept);
    job.kept[blockIndex] = kept;
}

// Moves the blocks' survivors behind those of block 0, in block order.
void CombineShadowCasterCullingBlocks(void* userData)
{
    CasterCullJobData* job = static_cast<CasterCullJobData*>(userData);
    int32_t* indices = job->record->casterIndices[job->list];
    int32_t total = 0;
    for (int32_t b = 0; b < job->blockCount; ++b) {
        const int32_t start = static_cast<int32_t>(job->blocks[b].m_StartIndex);
        if (start != total && job->kept[b] > 0)
            std::memmove(indices + total, indices + start, static_cast<size_t>(job->kept[b]) * sizeof(int32_t));
        total += job->kept[b];
    }
    job->record->casterCounts[job->list] = total;
    VORLA_FREE(kMemLabelTempJobAlloc, job);
}

bool AnyListHasNodes(const CullingParameters& parameters)
{
    for (const CullingInputList& list : parameters.input)
        if (list.count > 0)
            return true;
    return false;
}

void CullCastersOfLight(const CullingParameters& cameraParameters, const ShadowCullData& data,
                        const ActiveLights& lights, ShadowedLight& record, bool local)
{
    const ActiveLight& active = lights.lights[static_cast<size_t>(record.activeLightIndex)];
    const SharedLightData& light = *active.light;
    record.casterCullingParameters = cameraParameters;
    PrepareLightShadowCulling(light, data, record.casterCullingParameters, record);
    const CullingParameters& parameters = record.casterCullingParameters;

    CasterCullJobData shared;
    shared.record = &record;
    shared.list = 0;
    shared.lightType = light.m_Type;
    shared.local = local;
    shared.context = MakeShadowCasterContext(data, light);
    shared.casterPlaneGroupCount =
        MakeCasterPlaneGroups(parameters.optimizedPlanes, parameters.cullingPlaneCount, shared.casterPlanes);
    if (local && light.m_Type == kLightSpot) {
        Matrix4x4f projection, flip;
        projection.SetPerspectiveFromCotangent(light.cotanHalfSpotAngle, 0.0001f, light.m_Range);
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        shared.spotMatrix = projection * flip * light.worldToLocal;
        ExtractPlanes(shared.spotMatrix, shared.spotPlanes);
    }
    if (local && active.lightIndex >= 0 && static_cast<size_t>(active.lightIndex) < lights.spheres.size())
        shared.sphere = lights.spheres[static_cast<size_t>(active.lightIndex)];
    else
        shared.sphere = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    shared.blockCount = 0;

    int32_t groups = 0;
    for (const CullingInputList& list : parameters.input)
        groups += list.count > 0 ? 1 : 0;
    if (groups == 0)
        return;
    JobBatch* batch = JobBatch::Create(record.cullFence, groups);
    for (int32_t l = 0; l < kCullListCount; ++l) {
        const int32_t count = parameters.input[l].count;
        if (count <= 0)
            continue;
        record.casterIndices[l] = static_cast<int32_t*>(
            VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, static_cast<size_t>(count) * sizeof(int32_t), 16));
        record.casterCounts[l] = 0;
        auto* job =
            new (VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, sizeof(CasterCullJobData), 16)) CasterCullJobData(shared);
        job->list = l;
        job->blockCount = SplitIntoBlocksWithMinimum(job->blocks, count, kMinimumShadowCasterNodesPerJob);
        for (int32_t b = 0; b < job->blockCount; ++b)
            job->kept[b] = 0;
        JobBatch::ScheduleForEach(batch, &CullShadowCastersJob, job, job->blockCount, JobGroupHandle(),
                                  &CombineShadowCasterCullingBlocks, kJobScheduleDeferred);
    }
    JobBatch::Kick(batch, record.cullFence, kJobScheduleDeferred);
}

} // namespace

void CullDirectionalShadowCasters(int32_t count, const CullingParameters& cameraParameters, const ShadowCullData& data,
                                  const ActiveLights& lights, dynamic_array<ShadowedLight>& shadowed)
{
    if (!cameraParameters.cullShadowCasters || !AnyListHasNodes(cameraParameters))
        return;
    const int32_t end = std::min<int32_t>(count, static_cast<int32_t>(shadowed.size()));
    for (int32_t i = 0; i < end; ++i)
        CullCastersOfLight(cameraParameters, data, lights, shadowed[static_cast<size_t>(i)], false);
}

void CullLocalShadowCasters(int32_t first, int32_t end, const CullingParameters& cameraParameters,
                            const ShadowCullData& data, const ActiveLights& lights,
                            dynamic_array<ShadowedLight>& shadowed)
{
    if (!cameraParameters.cullShadowCasters || !AnyListHasNodes(cameraParameters))
        return;
    end = std::min<int32_t>(end, static_cast<int32_t>(shadowed.size()));
    for (int32_t i = std::max(first, 0); i < end; ++i)
        CullCastersOfLight(cameraParameters, data, lights, shadowed[static_cast<size_t>(i)], true);
}
