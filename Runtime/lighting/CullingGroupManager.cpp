#include "Runtime/lighting/CullingGroupManager.h"

#include <algorithm>

#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/lighting/CullingGroup.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

CullingGroupManager* gManager = nullptr;

enum
{
    kQueryNone = 0,       // visibility dropped: another camera's group without bands
    kQueryVisibility = 1, // the target camera, no bands
    kQueryDistance = 2,   // another camera's group with bands
    kQueryBoth = 3,
};

struct GroupJob
{
    const Vector4f* spheres;
    uint8_t* states;
    int32_t mode;
    Vector3f reference;
    const float* bands;
    int32_t bandCount;
    bool allowBeyondLastBand;
};

struct SphereRange
{
    int32_t group;
    int32_t begin;
    int32_t end;
};

struct CullJobData
{
    const Plane* planes;
    int32_t planeCount;
    dynamic_array<GroupJob> groups{kMemLabelTempJobAlloc};
    dynamic_array<SphereRange> ranges{kMemLabelTempJobAlloc};
    dynamic_array<int32_t> jobFirstRange{kMemLabelTempJobAlloc}; // job j: [first[j], first[j + 1])
};

bool SphereVisible(const Vector4f& sphere, const Plane* planes, int32_t planeCount)
{
    for (int32_t p = 0; p < planeCount; ++p) {
        const Vector3f& n = planes[p].m_Normal;
        if (n.x * sphere.x + n.y * sphere.y + n.z * sphere.z + planes[p].m_Distance < -sphere.w)
            return false;
    }
    return true;
}

uint8_t DistanceBand(const Vector4f& sphere, const Vector3f& reference, const float* bands, int32_t bandCount)
{
    const float dx = sphere.x - reference.x, dy = sphere.y - reference.y, dz = sphere.z - reference.z;
    const float value = dx * dx + dy * dy + dz * dz - sphere.w * sphere.w;
    uint8_t band = 0;
    for (int32_t b = 0; b < bandCount; ++b)
        band += value > bands[b] ? 1 : 0;
    return band;
}

void CullRange(const CullJobData& data, const SphereRange& range)
{
    const GroupJob& group = data.groups[range.group];
    for (int32_t i = range.begin; i < range.end; ++i) {
        uint8_t& state = group.states[i];
        if (group.mode == kQueryDistance || group.mode == kQueryBoth)
            state = DistanceBand(group.spheres[i], group.reference, group.bands, group.bandCount);
        if (group.mode == kQueryVisibility || group.mode == kQueryBoth) {
            if (SphereVisible(group.spheres[i], data.planes, data.planeCount))
                state = static_cast<uint8_t>(state | kCullingGroupVisible);
            else
                state = static_cast<uint8_t>(state & kCullingGroupBandMask);
        } else {
            state = static_cast<uint8_t>(state & kCullingGroupBandMask);
        }
        // A group without bands is all one band: its spheres keep their visibility.
        if (!group.allowBeyondLastBand && group.bandCount > 0 && (state & kCullingGroupBandMask) >= group.bandCount)
            state = static_cast<uint8_t>(state & kCullingGroupBandMask);
    }
}

void CullJob(void* userData, uint32_t index)
{
    const CullJobData& data = *static_cast<const CullJobData*>(userData);
    for (int32_t r = data.jobFirstRange[index]; r < data.jobFirstRange[index + 1]; ++r)
        CullRange(data, data.ranges[r]);
}

// One batch of events for every sphere that passes the filter, the previous states updated.
template <class Filter> void SendBatch(CullingGroup& group, uint8_t* states, uint8_t* previous, Filter filter)
{
    dynamic_array<CullingGroupEvent> events(kMemLabelTempAlloc);
    for (int32_t i = 0; i < group.GetSphereCount(); ++i) {
        if (states[i] == previous[i] || !filter(states[i]))
            continue;
        events.push_back(CullingGroupEvent{i, previous[i], states[i], {0, 0}});
        previous[i] = states[i];
    }
    group.SendEvents(events.data(), static_cast<int32_t>(events.size()));
}

void CreateManager(void*)
{
    if (gManager == nullptr)
        gManager = VorlaNew<CullingGroupManager>(kMemLabelCulling);
}

void DestroyManager(void*)
{
    VorlaDelete(gManager, kMemLabelCulling);
    gManager = nullptr;
}

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(0, &CreateManager, &DestroyManager, 0, nullptr);

} // namespace

CullingGroupManager::CullingGroupManager() : m_Groups(kMemLabelCulling), m_QueuedDisposes(kMemLabelCulling) {}

CullingGroupManager::~CullingGroupManager()
{
    ApplyQueuedDisposes();
    // Groups still registered belong to their managed objects: they only leave the list.
    for (CullingGroup* group : m_Groups)
        group->m_ManagerIndex = -1;
}

void CullingGroupManager::Add(CullingGroup& group)
{
    if (group.m_ManagerIndex >= 0)
        return;
    group.m_ManagerIndex = static_cast<int32_t>(m_Groups.size());
    m_Groups.push_back(&group);
}

void CullingGroupManager::Remove(CullingGroup& group)
{
    const int32_t index = group.m_ManagerIndex;
    if (index < 0 || static_cast<size_t>(index) >= m_Groups.size() || m_Groups[index] != &group)
        return;
    CullingGroup* last = m_Groups.back();
    m_Groups[index] = last;
    last->m_ManagerIndex = index;
    m_Groups.pop_back();
    group.m_ManagerIndex = -1;
}

void CullingGroupManager::QueueDispose(CullingGroup* group)
{
    if (group == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_QueueLock);
    m_QueuedDisposes.push_back(group);
}

size_t CullingGroupManager::GetQueuedDisposeCount()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_QueuedDisposes.size();
}

void CullingGroupManager::ApplyQueuedDisposes()
{
    dynamic_array<CullingGroup*> queued(kMemLabelCulling);
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        queued.swap(m_QueuedDisposes);
    }
    for (CullingGroup* group : queued) {
        group->Dispose();
        VorlaDelete(group, kMemLabelCulling);
    }
}

void CullingGroupManager::CullAndSendEvents(const CullingParameters& parameters, int32_t cameraInstanceID,
                                            const JobGroupHandle& dependency)
{
    ApplyQueuedDisposes();
    if (m_Groups.empty())
        return;
    CullJobData data;
    data.planes = parameters.cullingPlanes;
    data.planeCount = parameters.cullingPlaneCount;
    int32_t total = 0;
    for (CullingGroup* group : m_Groups) {
        GroupJob job;
        job.spheres = group->m_Spheres;
        job.states = group->m_States.data();
        job.bands = group->m_Bands.data();
        job.bandCount = static_cast<int32_t>(group->m_Bands.size());
        job.mode = (job.bandCount > 0 ? kQueryBoth : kQueryVisibility) &
                   (group->m_TargetCamera == cameraInstanceID ? kQueryBoth : kQueryDistance);
        job.allowBeyondLastBand = group->m_AllowBeyondLastBand;
        Transform* reference = group->m_ReferenceTransform.Get();
        job.reference = reference != nullptr ? reference->GetPosition() : group->m_ReferencePoint;
        data.groups.push_back(job);
        total += group->m_SphereCount;
    }
    if (total > 0) {
        // Pack the spheres group after group into jobs of at most ceil(total / jobs) each.
        const int32_t jobCount = CalculateJobCount(total, 256);
        const int32_t perJob = (total + jobCount - 1) / jobCount;
        int32_t inJob = 0;
        data.jobFirstRange.push_back(0);
        for (int32_t g = 0; g < static_cast<int32_t>(m_Groups.size()); ++g) {
            int32_t begin = 0;
            const int32_t count = m_Groups[g]->m_SphereCount;
            while (begin < count) {
                const int32_t take = std::min(count - begin, perJob - inJob);
                data.ranges.push_back(SphereRange{g, begin, begin + take});
                begin += take;
                inJob += take;
                if (inJob == perJob) {
                    data.jobFirstRange.push_back(static_cast<int32_t>(data.ranges.size()));
                    inJob = 0;
                }
            }
        }
        if (inJob > 0)
            data.jobFirstRange.push_back(static_cast<int32_t>(data.ranges.size()));
        JobGroupHandle jobs;
        ScheduleJobForEach(jobs, &CullJob, &data, static_cast<int32_t>(data.jobFirstRange.size() - 1), nullptr,
                           dependency, 0);
        WaitForJobGroup(jobs);
    }
    // Events only for the groups that target this camera; a handler may dispose groups, so
    // walk a copy of the list and skip those that left it.
    dynamic_array<CullingGroup*> targets(kMemLabelTempAlloc);
    for (CullingGroup* group : m_Groups)
        if (group->m_TargetCamera == cameraInstanceID)
            targets.push_back(group);
    // Looked up by pointer, never read through: a disposed group may already be freed.
    const auto registered = [this](CullingGroup* group) {
        return std::find(m_Groups.begin(), m_Groups.end(), group) != m_Groups.end();
    };
    for (CullingGroup* group : targets) {
        if (!registered(group))
            continue;
        SendBatch(*group, group->m_States.data(), group->m_PreviousStates.data(),
                  [](uint8_t state) { return (state & kCullingGroupVisible) != 0; });
        if (!registered(group))
            continue;
        SendBatch(*group, group->m_States.data(), group->m_PreviousStates.data(), [](uint8_t) { return true; });
    }
}

CullingGroupManager* GetCullingGroupManagerPtr()
{
    return gManager;
}
