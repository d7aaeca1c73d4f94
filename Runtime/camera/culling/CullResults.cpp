#include "Runtime/camera/culling/CullResults.h"

#include <cstring>
#include <new>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/shadows/ShadowCullData.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"

namespace {

constexpr int32_t kMaxJobsPerList = 16;

// One culling range: positions [start, start + count) of a list, and how many survived.
struct CullRange
{
    int32_t list;
    int32_t start;
    int32_t count;
    int32_t kept;
};

// Shared by the culling jobs of all lists; freed by their combine step. Each job writes
// its survivors into its own range of the list's index array, which holds the whole list.
struct CullJobContext
{
    const CullingParameters* parameters;
    IndexList* visible;
    int32_t rangeCount;
    CullRange ranges[kCullListCount * kMaxJobsPerList];
};

void CullJob(void* userData, uint32_t index)
{
    CullJobContext& context = *static_cast<CullJobContext*>(userData);
    CullRange& range = context.ranges[index];
    range.kept = CullNodeList(*context.parameters, range.list, range.start, range.start + range.count,
                              context.visible[range.list].indices + range.start);
}

// Moves each list's survivors together, in range order.
void CombineCullJobs(void* userData)
{
    CullJobContext* context = static_cast<CullJobContext*>(userData);
    int32_t written[kCullListCount] = {};
    for (int32_t r = 0; r < context->rangeCount; ++r) {
        const CullRange& range = context->ranges[r];
        int32_t* indices = context->visible[range.list].indices;
        if (written[range.list] != range.start && range.kept > 0)
            std::memmove(indices + written[range.list], indices + range.start,
                         static_cast<size_t>(range.kept) * sizeof(int32_t));
        written[range.list] += range.kept;
    }
    for (int l = 0; l < kCullListCount; ++l)
        context->visible[l].count = written[l];
    VORLA_FREE(kMemLabelTempJobAlloc, context);
}

// One gathering sub-job: sub-range `block` of a list's visible entries.
struct GatherRange
{
    int32_t list;
    int32_t block;
    int32_t start;
    int32_t recorded;
};

// Shared by the gathering jobs; freed by their combine step. Each sub-job records the
// visible positions that want "OnWillRenderObject" or whose type has callbacks into its
// own range of the list's record array.
struct GatherJobContext
{
    const CullingParameters* parameters;
    const IndexList* visible;
    dynamic_array<BaseRenderer*>* willRender;
    dynamic_array<BaseRenderer*>* visibleByType;
    int32_t* records[kCullListCount];
    bool typeHasCallbacks[kVisibleByTypeCount];
    bool anyTypeHasCallbacks;
    int32_t jobCount;
    GatherRange jobs[kCullListCount * kMaxJobsPerList];
};

bool TypeHasCallbacks(const GatherJobContext& context, const BaseRenderer& renderer)
{
    if (!context.anyTypeHasCallbacks)
        return false;
    const uint32_t type = renderer.GetRendererType();
    return type < static_cast<uint32_t>(kVisibleByTypeCount) && context.typeHasCallbacks[type];
}

void GatherJob(void* userData, uint32_t index)
{
    GatherJobContext& context = *static_cast<GatherJobContext*>(userData);
    GatherRange& job = context.jobs[index];
    job.recorded = 0;
    // The visible count is known only now: split it as the schedule's upper bound did.
    const IndexList& visible = context.visible[job.list];
    IndexBlock blocks[kMaxJobsPerList];
    const int32_t blockCount = SplitIntoBlocksWithMinimum(blocks, visible.count, kMinimumGatherEntriesPerJob);
    if (job.block >= blockCount)
        return;
    const int32_t start = static_cast<int32_t>(blocks[job.block].m_StartIndex);
    const int32_t end = start + static_cast<int32_t>(blocks[job.block].m_Count);
    const SceneNode* nodes = context.parameters->input[job.list].nodes;
    int32_t* out = context.records[job.list] + start;
    job.start = start;
    for (int32_t e = start; e < end; ++e) {
        const int32_t position = visible.indices[e];
        const SceneNode& node = nodes[position];
        if (node.needsWillRenderCallback || TypeHasCallbacks(context, *node.renderer))
            out[job.recorded++] = position;
    }
}

void CombineGatherJobs(void* userData)
{
    GatherJobContext* context = static_cast<GatherJobContext*>(userData);
    for (int32_t j = 0; j < context->jobCount; ++j) {
        const GatherRange& job = context->jobs[j];
        const SceneNode* nodes = context->parameters->input[job.list].nodes;
        const int32_t* records = context->records[job.list] + job.start;
        for (int32_t r = 0; r < job.recorded; ++r) {
            const SceneNode& node = nodes[records[r]];
            if (node.needsWillRenderCallback)
                context->willRender->push_back(node.renderer);
            if (TypeHasCallbacks(*context, *node.renderer))
                context->visibleByType[node.renderer->GetRendererType()].push_back(node.renderer);
        }
    }
    for (int32_t* records : context->records)
        if (records != nullptr)
            VORLA_FREE(kMemLabelTempJobAlloc, records);
    VORLA_FREE(kMemLabelTempJobAlloc, context);
}

int32_t* AllocateIndices(int32_t count)
{
    if (count <= 0)
        return nullptr;
    return static_cast<int32_t*>(
        VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, static_cast<size_t>(count) * sizeof(int32_t), 16));
}

} // namespace

void AllocateIndexLists(const int32_t* counts, IndexList* out)
{
    for (int l = 0; l < kCullListCount; ++l) {
        out[l].indices = AllocateIndices(counts[l]);
        out[l].count = 0;
        out[l].capacity = counts[l] > 0 ? counts[l] : 0;
    }
}

void FreeIndexLists(IndexList* lists)
{
    for (int l = 0; l < kCullListCount; ++l) {
        if (lists[l].indices != nullptr)
            VORLA_FREE(kMemLabelTempJobAlloc, lists[l].indices);
        lists[l] = IndexList();
    }
}

CullResults::CullResults()
    : m_UseOcclusion(false), m_OcclusionQuery(nullptr), m_WillRenderRenderers(kMemLabelTempJobAlloc),
      m_ShadowedLights(kMemLabelTempJobAlloc), m_LODData(kMemLabelTempJobAlloc), m_ShadowCullingData(nullptr),
      m_CullDone(false), m_SharedRendererScene(nullptr)
{
    for (dynamic_array<BaseRenderer*>& list : m_VisibleByType)
        list.set_label(kMemLabelTempJobAlloc);
}

CullResults::~CullResults()
{
    WaitForJobGroup(m_CullJobs);
    WaitForJobGroup(m_GatherJobs);
    WaitForJobs();
    if (m_SharedRendererScene != nullptr)
        m_SharedRendererScene->Release();
    m_SharedRendererScene = nullptr;
    FreeShadowedLights(m_ShadowedLights);
    FreeIndexLists(m_Visible);
    FreeShadowCullingData();
}

ShadowCullData& CullResults::MakeShadowCullingData()
{
    FreeShadowCullingData();
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, sizeof(ShadowCullData), 16);
    m_ShadowCullingData = new (memory) ShadowCullData();
    return *m_ShadowCullingData;
}

void CullResults::FreeShadowCullingData()
{
    if (m_ShadowCullingData == nullptr)
        return;
    // The caster jobs of the shadowed lights read it.
    WaitForJobs();
    m_ShadowCullingData->~ShadowCullData();
    VORLA_FREE(kMemLabelTempJobAlloc, m_ShadowCullingData);
    m_ShadowCullingData = nullptr;
}

void CullResults::WaitForJobs()
{
    WaitForJobGroup(m_OcclusionJobs);
    WaitForJobGroup(m_ShadowCullingJobs);
    for (ShadowedLight& light : m_ShadowedLights)
        WaitForJobGroup(light.cullFence);
}

void CullResults::AllocateVisibleLists()
{
    FreeIndexLists(m_Visible);
    int32_t counts[kCullListCount];
    for (int l = 0; l < kCullListCount; ++l)
        counts[l] = m_CullingParameters.input[l].count;
    AllocateIndexLists(counts, m_Visible);
}

void CullResults::SetupOcclusion(const void* occlusionData)
{
    // No occlusion module is part of this player: a cull never keeps a query.
    (void)occlusionData;
    m_UseOcclusion = false;
    m_OcclusionQuery = nullptr;
}

void CullResults::ScheduleCullJobs(bool here)
{
    CullJobContext* context = static_cast<CullJobContext*>(VORLA_MALLOC(kMemLabelTempJobAlloc, sizeof(CullJobContext)));
    context->parameters = &m_CullingParameters;
    context->visible = m_Visible;
    context->rangeCount = 0;
    for (int l = 0; l < kCullListCount; ++l) {
        const int32_t count = std::min(m_CullingParameters.input[l].count, m_Visible[l].capacity);
        if (count <= 0)
            continue;
        IndexBlock blocks[kMaxJobsPerList];
        const int32_t blockCount = SplitIntoBlocksWithMinimum(blocks, count, kMinimumCullEntriesPerJob);
        for (int32_t b = 0; b < blockCount; ++b)
            context->ranges[context->rangeCount++] =
                CullRange{l, static_cast<int32_t>(blocks[b].m_StartIndex), static_cast<int32_t>(blocks[b].m_Count), 0};
    }
    if (context->rangeCount == 0) {
        VORLA_FREE(kMemLabelTempJobAlloc, context);
        return;
    }
    if (here)
        RunJobForEachHere(m_CullJobs, &CullJob, context, context->rangeCount, &CombineCullJobs);
    else
        ScheduleJobForEach(m_CullJobs, &CullJob, context, context->rangeCount, &CombineCullJobs, kJobScheduleDeferred);
}

void CullResults::ScheduleGatherJobs(bool here)
{
    GatherJobContext* context =
        static_cast<GatherJobContext*>(VORLA_MALLOC(kMemLabelTempJobAlloc, sizeof(GatherJobContext)));
    context->parameters = &m_CullingParameters;
    context->visible = m_Visible;
    context->willRender = &m_WillRenderRenderers;
    context->visibleByType = m_VisibleByType;
    EngineCallbacks& callbacks = GetEngineCallbacks();
    context->anyTypeHasCallbacks = false;
    for (int t = 0; t < kVisibleByTypeCount; ++t) {
        context->typeHasCallbacks[t] = callbacks.visibleRenderers[t].count > 0;
        context->anyTypeHasCallbacks = context->anyTypeHasCallbacks || context->typeHasCallbacks[t];
    }
    context->jobCount = 0;
    // Sub-jobs for as many ranges as the whole list would take; those beyond the ranges of
    // the visible entries find nothing to do.
    for (int l = 0; l < kCullListCount; ++l) {
        const int32_t capacity = m_Visible[l].capacity;
        context->records[l] = AllocateIndices(capacity);
        if (capacity <= 0)
            continue;
        const int32_t blocks = CalculateJobCount(capacity, kMinimumGatherEntriesPerJob);
        for (int32_t b = 0; b < blocks; ++b)
            context->jobs[context->jobCount++] = GatherRange{l, b, 0, 0};
    }
    if (context->jobCount == 0) {
        VORLA_FREE(kMemLabelTempJobAlloc, context);
        return;
    }
    if (here)
        RunJobForEachHere(m_GatherJobs, &GatherJob, context, context->jobCount, &CombineGatherJobs, m_CullJobs);
    else
        ScheduleJobForEach(m_GatherJobs, &GatherJob, context, context->jobCount, &CombineGatherJobs, m_CullJobs,
                           kJobScheduleDeferred);
}

void CullResults::RunLightStep(Camera* camera)
{
    LightCullingInput input;
    input.cullingMask = m_CullingParameters.cullingMask;
    input.renderingPath = m_CullingParameters.renderingPath;
    input.cullingPlanes = m_CullingParameters.cullingPlanes;
    input.cullingPlaneCount = m_CullingParameters.cullingPlaneCount;
    input.cameraPosition = m_CullingParameters.position;
    input.worldToClip[0] = input.worldToClip[1] = m_CullingParameters.cullingMatrix;
    input.eyeCount = m_CullingParameters.stereo ? 2 : 1;
    if (camera != nullptr) {
        // The camera looks along the negative z axis of its camera-to-world matrix.
        const Vector3f back = camera->GetCameraToWorldMatrix().GetAxisZ();
        const float length = Magnitude(back);
        if (length > 1e-5f)
            input.cameraForward = back * (-1.0f / length);
        input.projectionNear = camera->GetProjectionNear();
        input.nearClip = camera->GetNear();
        input.farClip = camera->GetFar();
        input.worldToClip[0] = input.worldToClip[1] = camera->GetWorldToClipMatrix();
        input.shadowDistance = camera->GetShadowDistance();
        const QualitySettings* quality = GetQualitySettingsPtr();
        input.shadowsEnabled = quality != nullptr && quality->GetCurrent().shadows != 0 && input.shadowDistance > 0.0f;
    }
    input.shadowCullData = m_ShadowCullingData;
    input.cullingParameters = &m_CullingParameters;
    CullLightsForCamera(input, m_ActiveLights, m_ShadowedLights);
}

void CullResults::FinishCull(Camera* camera)
{
    m_WillRenderRenderers.clear();
    for (dynamic_array<BaseRenderer*>& list : m_VisibleByType)
        list.clear();
    int32_t entries = 0;
    for (const CullingInputList& list : m_CullingParameters.input)
        entries += list.count;
    const bool here = entries < kCullEntriesWorthJobs;
    ScheduleCullJobs(here);
    ScheduleGatherJobs(here);
    if (m_CullingParameters.cullShadowCasters)
        RunLightStep(camera);
    else
        m_ActiveLights.Clear();
    WaitForJobGroup(m_CullJobs);
    // The gathering jobs read the renderers' flags, which the after-culling list changes
    // (visibility): wait for them first.
    WaitForJobGroup(m_GatherJobs);
    // The shadow caster jobs read the renderers too, and the scripts below may destroy them.
    for (ShadowedLight& light : m_ShadowedLights)
        WaitForJobFence(light.cullFence);
    // Scripts and callbacks below may add or remove renderers: the scene defers that.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(true);
    // "OnBecameVisible", "OnWillRenderObject" and the like may destroy the camera: the
    // callbacks after them then get none.
    const int32_t cameraID = camera != nullptr ? camera->GetInstanceID() : 0;
    dynamic_array<int32_t> willRender(kMemLabelTempAlloc);
    CollectWillRenderIDs(willRender);
    // The typed lists' renderers by instance id, taken before any script runs: one that a
    // will-render script destroys is not handed to the typed callbacks.
    dynamic_array<int32_t> typedIDs(kMemLabelTempAlloc);
    if (!willRender.empty()) {
        for (const dynamic_array<BaseRenderer*>& list : m_VisibleByType)
            for (BaseRenderer* renderer : list)
                typedIDs.push_back(renderer->GetRendererInstanceID());
    }
    GetEngineCallbacks().onCullingFinished.Invoke(m_Visible[kCullListStatic].indices, m_Visible[kCullListStatic].count,
                                                  m_Visible[kCullListDynamic].indices,
                                                  m_Visible[kCullListDynamic].count);
    SendWillRenderObject(willRender);
    if (!willRender.empty()) {
        size_t next = 0;
        for (dynamic_array<BaseRenderer*>& list : m_VisibleByType) {
            size_t kept = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                const int32_t id = typedIDs[next++];
                if (id == 0 || Object::IDToPointer(id) != nullptr)
                    list[kept++] = list[i];
            }
            list.resize_uninitialized(kept);
        }
    }
    if (camera != nullptr && !Camera::IsAlive(camera, cameraID))
        camera = nullptr;
    const Matrix4x4f identity;
    const Matrix4x4f& worldToCamera = camera != nullptr ? camera->GetWorldToCameraMatrix() : identity;
    for (int t = 0; t < kVisibleByTypeCount; ++t) {
        const dynamic_array<BaseRenderer*>& list = m_VisibleByType[t];
        if (!list.empty())
            GetEngineCallbacks().visibleRenderers[t].Invoke(list.data(), static_cast<int32_t>(list.size()), camera,
                                                            worldToCamera);
    }
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(false);
}

void CullResults::CollectWillRenderIDs(dynamic_array<int32_t>& ids) const
{
    for (BaseRenderer* renderer : m_WillRenderRenderers)
        ids.push_back(renderer->GetRendererInstanceID());
}

void CullResults::SendWillRenderObject()
{
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    CollectWillRenderIDs(ids);
    SendWillRenderObject(ids);
}

void CullResults::SendWillRenderObject(const dynamic_array<int32_t>& ids)
{
    if (ids.empty())
        return;
    // A script may destroy a renderer later in the list: sent by instance id (taken before
    // any script ran), so that a destroyed one is passed over.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(true);
    for (int32_t id : ids) {
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        if (object != nullptr && IsDerivedFrom(object, Renderer::kClassID))
            static_cast<Renderer*>(object)->SendMessage(kOnWillRenderObject, nullptr);
    }
    if (scene != nullptr)
        scene->SetPreventAddRemoveRenderer(false);
}

SharedRendererScene* CullResults::GetSharedRendererScene()
{
    if (m_SharedRendererScene != nullptr)
        return m_SharedRendererScene;
    SharedRendererScene* scene = new SharedRendererScene();
    m_SharedRendererScene = scene;
    RendererCullResults lists;
    for (int l = 0; l < kCullListCount; ++l) {
        lists.lists[l].nodes = m_CullingParameters.input[l].nodes;
        lists.lists[l].indices = m_Visible[l].indices;
        lists.lists[l].count = m_Visible[l].count;
    }
    // Under a replacement shader the projectors add no nodes.
    uint32_t options = kPrepareAddProviderNodes | kPrepareProbeData;
    if (m_CullingParameters.replacementShader != nullptr)
        options |= kPrepareReplacementShader;
    PrepareRenderNodes(lists, options, scene->m_RenderNodeQueue);
    scene->m_ActiveLights.CopyFrom(m_ActiveLights);
    ScheduleLightAssignment(scene->m_RenderNodeQueue, scene->m_ActiveLights, scene->m_LightAssignmentJobs,
                            scene->m_LightIndices, scene->m_ObjectLights, m_CullingParameters.renderingPath);
    scene->m_ReflectionProbes.CopyFrom(GetReflectionProbes().GetData());
    scene->m_LightProbes = MakeLightProbeContext();
    return scene;
}
