#include "Runtime/animation/director/DirectorManager.h"

#include <new>

#include "Runtime/animation/director/DirectorJobs.h"
#include "Runtime/animation/director/DirectorPlayer.h"
#include "Runtime/animation/director/Playable.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

DirectorManager* s_Manager = nullptr;

const char* const kCallbackNames[kPlayableCallbackCount] = {"PrepareFrame", "ProcessFrame", "OnSetTime",
                                                            "OnSetPlayState", "OnDestroy"};

// The player-loop slot of each phase (phase 6 runs only in frames that render).
const int kPhaseSlots[kDirectorPhaseCount] = {11, 16, 22, 24, 26, 32, kPlayerLoopRenderingFrameSlot};

template <int kPhase> void RunPhaseHook()
{
    if (s_Manager != nullptr)
        s_Manager->RunPhase(kPhase);
}

void AdvanceFrameTimeHook()
{
    if (s_Manager != nullptr)
        s_Manager->AdvanceFrameTimeGraphs();
}

void AdvanceFixedTimeHook()
{
    if (s_Manager != nullptr)
        s_Manager->AdvanceFixedTimeGraphs();
}

// The fewest graphs and prepare entries one job takes: a graph's time advance and the
// prepare walk of a small tree take well under the microsecond a job of their own costs.
constexpr int32_t kMinimumGraphsPerJob = 16;
constexpr int32_t kMinimumEntriesPerJob = 8;

const PlayerLoopHook kPhaseHooks[kDirectorPhaseCount] = {&RunPhaseHook<0>, &RunPhaseHook<1>, &RunPhaseHook<2>,
                                                         &RunPhaseHook<3>, &RunPhaseHook<4>, &RunPhaseHook<5>,
                                                         &RunPhaseHook<6>};

void ScriptCachesCleared()
{
    if (s_Manager != nullptr)
        s_Manager->OnScriptCachesCleared();
}

void Push(AtomicStack* queue, void* target)
{
    AtomicNode* request = static_cast<AtomicNode*>(VORLA_MALLOC_ALIGNED(kMemLabelDirector, sizeof(AtomicNode), 16));
    request->m_Next = nullptr;
    request->m_Data[0] = target;
    request->m_Data[1] = request->m_Data[2] = nullptr;
    queue->Push(request);
}

// The queue's requests in the order they were pushed (firstPushedFirst) or the reverse; the
// records are freed.
template <class T> void Drain(AtomicStack* queue, bool firstPushedFirst, dynamic_array<T*>& out)
{
    out.clear();
    for (AtomicNode* node = queue->PopAll(); node != nullptr;) {
        AtomicNode* next = node->m_Next;
        out.push_back(static_cast<T*>(node->m_Data[0]));
        VORLA_FREE(kMemLabelDirector, node);
        node = next;
    }
    if (firstPushedFirst)
        for (size_t i = 0, j = out.size(); i + 1 < j; ++i, --j)
            std::swap(out[i], out[j - 1]);
}

template <class T> bool SwapRemove(dynamic_array<T>& list, const T& value)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) {
            list[i] = list.back();
            list.pop_back();
            return true;
        }
    return false;
}

void RemoveEntriesOf(dynamic_array<DirectorPrepareEntry>& entries, const PlayableGraph* graph)
{
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].graph == graph) {
            entries[i] = entries.back();
            entries.pop_back();
        } else {
            ++i;
        }
    }
}

void CreateManager(void*)
{
    if (s_Manager == nullptr)
        s_Manager = new (VORLA_MALLOC_ALIGNED(kMemLabelDirector, sizeof(DirectorManager), 16)) DirectorManager();
}

void DestroyManager(void*)
{
    if (s_Manager == nullptr)
        return;
    DirectorManager* manager = s_Manager;
    s_Manager = nullptr;
    manager->~DirectorManager();
    VORLA_FREE(kMemLabelDirector, manager);
}

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(0, &CreateManager, &DestroyManager, 0, nullptr);

} // namespace

DirectorManager* GetDirectorManager()
{
    return s_Manager;
}

DirectorManager::DirectorManager()
    : m_FrameTimeGraphs(kMemLabelDynamicArray), m_FixedTimeGraphs(kMemLabelDynamicArray),
      m_CallbackTable(kMemLabelDynamicArray)
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.slots[8] = &AdvanceFrameTimeHook;
    loop.slots[kPlayerLoopFirstFixedSlot] = &AdvanceFixedTimeHook;
    for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
        loop.slots[kPhaseSlots[phase]] = kPhaseHooks[phase];
    GetEngineCallbacks().onScriptCachesCleared.Register(&ScriptCachesCleared);
    CreatePlayablePools();
    m_AddQueue = CreateAtomicStack(kMemLabelThread);
    m_RemoveQueue = CreateAtomicStack(kMemLabelThread);
    m_DestroyQueue = CreateAtomicStack(kMemLabelThread);
    m_PhaseRunning = false;
}

DirectorManager::~DirectorManager()
{
    DrainRemoveQueue();
    // The scripts are gone by now: what is still queued is deleted without its callback.
    DrainDestroyQueue(false);
    DrainAddQueue();
    GetEngineCallbacks().onScriptCachesCleared.Unregister(&ScriptCachesCleared);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    if (loop.slots[8] == &AdvanceFrameTimeHook)
        loop.slots[8] = nullptr;
    if (loop.slots[kPlayerLoopFirstFixedSlot] == &AdvanceFixedTimeHook)
        loop.slots[kPlayerLoopFirstFixedSlot] = nullptr;
    for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
        if (loop.slots[kPhaseSlots[phase]] == kPhaseHooks[phase])
            loop.slots[kPhaseSlots[phase]] = nullptr;
    DestroyPlayablePools();
    DestroyAtomicStack(m_AddQueue, kMemLabelThread);
    DestroyAtomicStack(m_RemoveQueue, kMemLabelThread);
    DestroyAtomicStack(m_DestroyQueue, kMemLabelThread);
}

void DirectorManager::AddGraph(PlayableGraph* graph)
{
    if (m_PhaseRunning)
        Push(m_AddQueue, graph);
    else
        RegisterGraph(graph);
}

void DirectorManager::QueueGraphRemoval(PlayableGraph* graph)
{
    Push(m_RemoveQueue, graph);
}

void DirectorManager::QueuePlayableDeletion(Playable* playable)
{
    Push(m_DestroyQueue, playable);
}

void DirectorManager::RegisterGraph(PlayableGraph* graph)
{
    (graph->m_Phase != 0 ? m_FrameTimeGraphs : m_FixedTimeGraphs).push_back(graph);
    const int32_t phase = graph->m_Phase;
    dynamic_array<DirectorOutputRecord> outputs(kMemLabelTempAlloc);
    for (size_t j = 0; j < graph->m_Roots.size(); ++j) {
        DirectorPlayer* player = graph->m_Players[j];
        const DirectorPrepareEntry entry{
            graph, player, graph->m_RootPorts[j], graph->m_Roots[j], graph->m_RootHashes[j], 0};
        (graph->m_FrameData.allNative ? m_WorkerPrepare : m_MainPrepare)[phase].push_back(entry);
        outputs.clear();
        player->RegisterOutputs(outputs);
        for (const DirectorOutputRecord& record : outputs) {
            if (record.phase >= kDirectorPhaseCount)
                continue;
            std::vector<DirectorOutputGroup>& groups = m_OutputGroups[record.phase];
            DirectorOutputGroup* group = nullptr;
            for (size_t g = groups.size(); g-- > 0;)
                if (groups[g].callback == record.callback) {
                    group = &groups[g];
                    break;
                }
            if (group == nullptr) {
                groups.push_back(DirectorOutputGroup{record.callback, dynamic_array<DirectorPrepareEntry>()});
                group = &groups.back();
            }
            group->entries.push_back(entry);
        }
    }
}

void DirectorManager::UnregisterGraph(PlayableGraph* graph)
{
    if (!SwapRemove(m_FrameTimeGraphs, graph) && !SwapRemove(m_FixedTimeGraphs, graph))
        return;
    const int32_t phase = graph->m_Phase;
    if (phase >= 0 && phase < kDirectorPhaseCount) {
        RemoveEntriesOf(m_MainPrepare[phase], graph);
        RemoveEntriesOf(m_WorkerPrepare[phase], graph);
    }
    for (std::vector<DirectorOutputGroup>& groups : m_OutputGroups)
        for (DirectorOutputGroup& group : groups)
            RemoveEntriesOf(group.entries, graph);
}

void DirectorManager::PlayerRemoved(DirectorPlayer* player)
{
    for (size_t i = 0; i < m_FrameTimeGraphs.size();) {
        PlayableGraph* graph = m_FrameTimeGraphs[i];
        bool played = false;
        bool others = false;
        for (DirectorPlayer* p : graph->m_Players)
            (p == player ? played : others) = true;
        if (played && !others)
            UnregisterGraph(graph); // swaps the last graph into position i
        else
            ++i;
    }
}

int16_t DirectorManager::ResolvePlayableCallbacks(ScriptingClassPtr klass)
{
    auto found = m_CallbackMap.find(klass);
    if (found != m_CallbackMap.end())
        return found->second;
    ScriptingClassPtr root = klass;
    while (ManagedClassGetParent(root) != nullptr)
        root = ManagedClassGetParent(root);
    ScriptingClassPtr key = klass;
    while (key != nullptr && ManagedClassIsGenericInstance(key))
        key = ManagedClassGetParent(key);
    if (key == nullptr)
        key = klass;
    found = m_CallbackMap.find(key);
    if (found != m_CallbackMap.end())
        return found->second;

    PlayableCallbackRecord record{};
    bool any = false;
    for (int which = 0; which < kPlayableCallbackCount; ++which) {
        for (ScriptingClassPtr c = key; c != nullptr && c != root; c = ManagedClassGetParent(c)) {
            ScriptingMethodPtr method =
                ManagedClassFindMethodByNameAndCount(c, kCallbackNames[which], -1, kManagedSearchThisClassOnly);
            if (method != nullptr) {
                record.entries[which] = PlayableCallbackRecord::Entry{method, 1};
                any = true;
                break;
            }
        }
    }
    if (!any) {
        m_CallbackMap[key] = -1;
        return -1;
    }
    m_CallbackTable.push_back(record);
    const int16_t index = static_cast<int16_t>(m_CallbackTable.size());
    m_CallbackMap[key] = index;
    return index;
}

const PlayableCallbackRecord* DirectorManager::GetCallbackRecord(int16_t index) const
{
    if (index < 1 || static_cast<size_t>(index) > m_CallbackTable.size())
        return nullptr;
    return &m_CallbackTable[static_cast<size_t>(index - 1)];
}

void DirectorManager::AdvanceGraphJob(void* userData, uint32_t index)
{
    DirectorManager& manager = *static_cast<DirectorManager*>(userData);
    PlayableGraph& graph = *(*manager.m_AdvancingGraphs)[index];
    float delta = 0.0f;
    if (manager.m_AdvancingFixed || graph.m_UpdateMode == kDirectorUpdateScaled ||
        graph.m_UpdateMode == kDirectorUpdateScaledToo)
        delta = manager.m_Delta;
    else if (graph.m_UpdateMode == kDirectorUpdateUnscaled)
        delta = manager.m_UnscaledDelta;
    PlayableGraphAdvanceTime(graph, delta, manager.m_TimeScale);
}

void DirectorManager::AdvanceGraphs(dynamic_array<PlayableGraph*>& graphs, bool fixed, float delta, float unscaledDelta)
{
    if (graphs.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    m_TimeScale = time != nullptr ? time->GetTimeScale() : 1.0f;
    m_AdvancingGraphs = &graphs;
    m_AdvancingFixed = fixed;
    m_Delta = delta;
    m_UnscaledDelta = unscaledDelta;
    JobGroupHandle fence;
    DirectorJobBlocks blocks;
    blocks.Schedule(fence, &AdvanceGraphJob, this, static_cast<int32_t>(graphs.size()), kMinimumGraphsPerJob);
    WaitForJobGroup(fence);
    m_AdvancingGraphs = nullptr;
}

void DirectorManager::AdvanceFrameTimeGraphs()
{
    WarmPlayableNodePool();
    const TimeManager* time = GetTimeManagerPtr();
    AdvanceGraphs(m_FrameTimeGraphs, false, time != nullptr ? time->GetDeltaTime() : 0.0f,
                  time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f);
}

void DirectorManager::AdvanceFixedTimeGraphs()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float fixedDelta = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    AdvanceGraphs(m_FixedTimeGraphs, true, fixedDelta, fixedDelta);
}

void DirectorManager::PrepareEntry(DirectorPrepareEntry& entry, bool onWorker)
{
    PlayableGraph& graph = *entry.graph;
    const uint64_t hash = RunPlannedPreparePass(graph, entry.root, entry.player, entry.port);
    if (hash == entry.lastHash)
        return;
    __atomic_fetch_or(&graph.m_FrameData.flags, kDirectorFrameTopologyChanged, __ATOMIC_RELAXED);
    entry.lastHash = hash;
    if (onWorker)
        entry.topologyChanged = 1;
    else
        entry.player->OnGraphTopologyChanged(graph.m_FrameData, entry.root, entry.port);
}

void DirectorManager::PrepareEntryJob(void* userData, uint32_t index)
{
    PrepareEntry((*static_cast<dynamic_array<DirectorPrepareEntry>*>(userData))[index], true);
}

void DirectorManager::DrainAddQueue()
{
    dynamic_array<PlayableGraph*> graphs(kMemLabelTempAlloc);
    Drain(m_AddQueue, true, graphs);
    // A graph stopped before its registration came is only waiting for its removal (its
    // player may be gone already).
    for (PlayableGraph* graph : graphs)
        if (!graph->m_StopRequested)
            RegisterGraph(graph);
}

void DirectorManager::DrainRemoveQueue()
{
    dynamic_array<PlayableGraph*> graphs(kMemLabelTempAlloc);
    Drain(m_RemoveQueue, true, graphs);
    for (PlayableGraph* graph : graphs) {
        UnregisterGraph(graph);
        if (graph->m_StopRequested)
            DeletePlayableGraph(graph);
    }
}

void DirectorManager::DrainDestroyQueue(bool runOnDestroy)
{
    dynamic_array<Playable*> playables(kMemLabelTempAlloc);
    Drain(m_DestroyQueue, false, playables);
    for (Playable* playable : playables) {
        if (runOnDestroy)
            playable->OnDestroy();
        playable->DetachForDeletion();
        VorlaDelete(playable, kMemLabelDirector);
    }
}

void DirectorManager::RunPhase(int32_t phase)
{
    if (phase < 0 || phase >= kDirectorPhaseCount)
        return;
    DrainAddQueue();
    DrainRemoveQueue();
    DrainDestroyQueue(true);
    m_PhaseRunning = true;

    dynamic_array<DirectorPrepareEntry>& workerList = m_WorkerPrepare[phase];
    JobGroupHandle fence;
    DirectorJobBlocks blocks;
    blocks.Schedule(fence, &PrepareEntryJob, &workerList, static_cast<int32_t>(workerList.size()),
                    kMinimumEntriesPerJob);
    dynamic_array<DirectorPrepareEntry>& mainList = m_MainPrepare[phase];
    for (size_t i = 0; i < mainList.size(); ++i)
        PrepareEntry(mainList[i], false);
    WaitForJobGroup(fence);
    for (DirectorPrepareEntry& entry : workerList)
        if (entry.topologyChanged) {
            entry.topologyChanged = 0;
            entry.player->OnGraphTopologyChanged(entry.graph->m_FrameData, entry.root, entry.port);
        }

    for (size_t g = 0; g < m_OutputGroups[phase].size(); ++g) {
        DirectorOutputGroup& group = m_OutputGroups[phase][g];
        if (group.callback != nullptr)
            group.callback(group.entries);
    }
    m_PhaseRunning = false;
}

void DirectorManager::OnScriptCachesCleared()
{
    DrainRemoveQueue();
    DrainDestroyQueue(true);
    m_CallbackMap.clear();
    m_CallbackTable.clear();
}
