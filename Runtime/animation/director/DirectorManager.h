// The director manager: drives every started playable graph. It advances their time once
// per frame or fixed step, prepares each graph's roots in the graph's phase (on job workers
// when the tree is all native), calls the players' output passes of each of seven phases,
// and carries out the requests queued from any thread at the start of every phase step.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/animation/director/PlayableScripting.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class AtomicStack;
class DirectorPlayer;
class Playable;
struct DirectorFrameData;
struct PlayableGraph;

enum
{
    kDirectorPhaseCount = 7,
};

struct DirectorPrepareEntry
{
    PlayableGraph* graph;
    DirectorPlayer* player;
    int32_t port;
    Playable* root;
    uint64_t lastHash;
    // Set by a worker whose prepare pass saw the topology change; the player hears of it on
    // the main thread once the phase's jobs are done.
    uint8_t topologyChanged;
};

typedef void (*DirectorOutputCallback)(const dynamic_array<DirectorPrepareEntry>& entries);

struct DirectorOutputRecord
{
    DirectorOutputCallback callback;
    uint32_t phase;
};

struct DirectorOutputGroup
{
    DirectorOutputCallback callback;
    dynamic_array<DirectorPrepareEntry> entries;
};

class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // While a phase step runs: queued; otherwise registered at once.
    void AddGraph(PlayableGraph* graph);
    // Always queued; carried out (and a stop-requested graph deleted) at the next phase step.
    void QueueGraphRemoval(PlayableGraph* graph);
    // Deleted at the next phase step, the last queued first.
    void QueuePlayableDeletion(Playable* playable);
    // Unregisters the frame-time graphs played by this player alone.
    void PlayerRemoved(DirectorPlayer* player);
    void UnregisterGraph(PlayableGraph* graph);

    int16_t ResolvePlayableCallbacks(ScriptingClassPtr klass);
    const PlayableCallbackRecord* GetCallbackRecord(int16_t index) const;

    // The hooks' work.
    void AdvanceFrameTimeGraphs();
    void AdvanceFixedTimeGraphs();
    void RunPhase(int32_t phase);
    // The scripts' class tables are about to go: pending requests are carried out and the
    // callback cache is emptied.
    void OnScriptCachesCleared();

    bool IsPhaseRunning() const { return m_PhaseRunning; }
    size_t GetFrameTimeGraphCount() const { return m_FrameTimeGraphs.size(); }
    size_t GetFixedTimeGraphCount() const { return m_FixedTimeGraphs.size(); }
    const dynamic_array<DirectorPrepareEntry>& GetPrepareList(int32_t phase, bool worker) const
    {
        return worker ? m_WorkerPrepare[phase] : m_MainPrepare[phase];
    }
    const std::vector<DirectorOutputGroup>& GetOutputGroups(int32_t phase) const { return m_OutputGroups[phase]; }
    size_t GetCallbackTableSize() const { return m_CallbackTable.size(); }

private:
    void RegisterGraph(PlayableGraph* graph);
    void DrainAddQueue();
    void DrainRemoveQueue();
    void DrainDestroyQueue(bool runOnDestroy);
    void AdvanceGraphs(dynamic_array<PlayableGraph*>& graphs, bool fixed, float delta, float unscaledDelta);
    static void PrepareEntryJob(void* userData, uint32_t index);
    static void AdvanceGraphJob(void* userData, uint32_t index);
    static void PrepareEntry(DirectorPrepareEntry& entry, bool onWorker);

    dynamic_array<DirectorPrepareEntry> m_WorkerPrepare[kDirectorPhaseCount];
    dynamic_array<DirectorPrepareEntry> m_MainPrepare[kDirectorPhaseCount];
    std::vector<DirectorOutputGroup> m_OutputGroups[kDirectorPhaseCount];
    dynamic_array<PlayableGraph*> m_FrameTimeGraphs;
    dynamic_array<PlayableGraph*> m_FixedTimeGraphs;
    std::map<ScriptingClassPtr, int16_t> m_CallbackMap;
    dynamic_array<PlayableCallbackRecord> m_CallbackTable;
    bool m_PhaseRunning = false;

    AtomicStack* m_AddQueue = nullptr;
    AtomicStack* m_RemoveQueue = nullptr;
    AtomicStack* m_DestroyQueue = nullptr;

    // What the time advance of the current hook hands its jobs.
    dynamic_array<PlayableGraph*>* m_AdvancingGraphs = nullptr;
    bool m_AdvancingFixed = false;
    float m_Delta = 0.0f;
    float m_UnscaledDelta = 0.0f;
    float m_TimeScale = 1.0f;
};

// Null before engine start-up and after shut-down.
DirectorManager* GetDirectorManager();
