// CullingGroupManager: the engine-wide list of culling groups, made and destroyed by start-up
// callbacks. Each camera's cull evaluates every group on job threads (visibility for the
// groups that target the camera, distance bands for all) and then sends the events of the
// groups that target it. Used on the main thread only, except QueueDispose.
#pragma once

#include <cstdint>
#include <mutex>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"

class CullingGroup;
struct CullingParameters;

class CullingGroupManager
{
public:
    CullingGroupManager();
    ~CullingGroupManager();

    void Add(CullingGroup& group);
    // Moves the last group into the freed place; the group's index becomes -1.
    void Remove(CullingGroup& group);
    size_t GetGroupCount() const { return m_Groups.size(); }
    CullingGroup* GetGroup(size_t i) const { return m_Groups[i]; }

    // Evaluates every group for the camera once the dependency is done, waits, and sends the
    // events of the groups whose target is the camera. Queued disposes run first.
    void CullAndSendEvents(const CullingParameters& parameters, int32_t cameraInstanceID,
                           const JobGroupHandle& dependency);
    // Any thread: the group is disposed and freed by the main thread's next CullAndSendEvents.
    void QueueDispose(CullingGroup* group);
    // Main thread: disposes and frees the queued groups.
    void ApplyQueuedDisposes();
    size_t GetQueuedDisposeCount();

private:
    dynamic_array<CullingGroup*> m_Groups;
    // Guards m_QueuedDisposes, filled from the finaliser's thread.
    std::mutex m_QueueLock;
    dynamic_array<CullingGroup*> m_QueuedDisposes;
};

CullingGroupManager* GetCullingGroupManagerPtr();
