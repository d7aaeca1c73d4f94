// CullResults: one camera's cull, from the culling parameters the camera sets up to the
// visible entries of the five renderer lists, the renderers that want
// "OnWillRenderObject", the visible renderers of the types that have callbacks, and the
// visible lights. FinishCull runs the culling and gathering jobs and, back on the main
// thread, the after-culling list, the messages and the type callbacks. The shared renderer
// scene is made from it on request and may outlive it. Main thread, except the jobs.
#pragma once

#include <cstdint>

#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/lighting/LightCulling.h"

class BaseRenderer;
class Camera;
class SharedRendererScene;
struct ShadowCullData;

constexpr int kVisibleByTypeCount = 10;
// Entries per culling job and per gathering job at least.
constexpr int32_t kMinimumCullEntriesPerJob = 256;
constexpr int32_t kMinimumGatherEntriesPerJob = 500;
// Below this many entries in all lists together the culling and gathering run on the
// culling thread at once: testing a few thousand boxes takes tens of microseconds, less
// than handing the ranges to sleeping workers costs (a system call to wake them, tens of
// microseconds until they run, and their processors kept busy a while after).
constexpr int32_t kCullEntriesWorthJobs = 2048;

// Five index lists of capacity counts[i] (label 2, 16-byte aligned), count 0.
void AllocateIndexLists(const int32_t* counts, IndexList* out);
void FreeIndexLists(IndexList* lists);

class CullResults
{
public:
    CullResults();
    // Waits for the jobs, releases the shared renderer scene and frees the lists.
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for the jobs left running after the cull (occlusion, shadow culling).
    void WaitForJobs();
    // Index lists sized to the counts of the culling input's lists.
    void AllocateVisibleLists();
    // Clears the occlusion state; no occlusion data exists in this player.
    void SetupOcclusion(const void* occlusionData);
    // Culls, gathers, runs the light step, then the main-thread callbacks.
    void FinishCull(Camera* camera);
    // "OnWillRenderObject" to every gathered renderer, with the scene's add/remove guard up.
    void SendWillRenderObject();
    // The same to the renderers of those instance ids.
    void SendWillRenderObject(const dynamic_array<int32_t>& ids);
    void CollectWillRenderIDs(dynamic_array<int32_t>& ids) const;
    // Made (and its nodes prepared) on the first request; the cull results keep one reference.
    SharedRendererScene* GetSharedRendererScene();

    CullingParameters& GetCullingParameters() { return m_CullingParameters; }
    const CullingParameters& GetCullingParameters() const { return m_CullingParameters; }
    const IndexList& GetVisible(int list) const { return m_Visible[list]; }
    const dynamic_array<BaseRenderer*>& GetWillRenderRenderers() const { return m_WillRenderRenderers; }
    const dynamic_array<BaseRenderer*>& GetVisibleByType(int type) const { return m_VisibleByType[type]; }
    const ActiveLights& GetActiveLights() const { return m_ActiveLights; }
    const dynamic_array<ShadowedLight>& GetShadowedLights() const { return m_ShadowedLights; }
    dynamic_array<LODDataEntry>& GetLODData() { return m_LODData; }
    // Null when this cull culls no shadow casters.
    const ShadowCullData* GetShadowCullingData() const { return m_ShadowCullingData; }
    // Frees the data of an earlier cull and makes room for this one's (label 2, 16-byte
    // aligned), held until the results are released.
    ShadowCullData& MakeShadowCullingData();
    void FreeShadowCullingData();
    bool IsCullDone() const { return m_CullDone; }
    void SetCullDone(bool done) { m_CullDone = done; }

private:
    // here: run on this thread at once instead of on the workers.
    void ScheduleCullJobs(bool here);
    void ScheduleGatherJobs(bool here);
    void RunLightStep(Camera* camera);

    JobGroupHandle m_OcclusionJobs;
    JobGroupHandle m_CullJobs;
    IndexList m_Visible[kCullListCount];
    bool m_UseOcclusion;
    void* m_OcclusionQuery;
    JobGroupHandle m_GatherJobs;
    dynamic_array<BaseRenderer*> m_WillRenderRenderers;
    dynamic_array<BaseRenderer*> m_VisibleByType[kVisibleByTypeCount];
    ActiveLights m_ActiveLights;
    dynamic_array<ShadowedLight> m_ShadowedLights;
    CullingParameters m_CullingParameters;
    dynamic_array<LODDataEntry> m_LODData;
    ShadowCullData* m_ShadowCullingData;
    JobGroupHandle m_ShadowCullingJobs;
    bool m_CullDone;
    SharedRendererScene* m_SharedRendererScene;
};
