// The graph record of a played tree: its roots with their players and ports, the frame data
// passed down every pass, the update mode and the phase in which it is prepared; and the
// weighted traversal every pass uses.
#pragma once

#include <cstdint>

#include "Runtime/animation/director/DirectorFrameData.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/scripting/ScriptingTypes.h"

class DirectorPlayer;
class Playable;
struct PlayablePreparePlan;

enum DirectorUpdateMode : int32_t
{
    kDirectorUpdateScaled = 0,
    kDirectorUpdateScaledToo = 1,
    kDirectorUpdateUnscaled = 2,
    kDirectorUpdateManual = 3,
};

struct PlayableGraph
{
    PlayableGraph();

    int32_t m_UpdateMode = kDirectorUpdateScaled;
    dynamic_array<DirectorPlayer*> m_Players;
    dynamic_array<Playable*> m_Roots;
    dynamic_array<uint64_t> m_RootHashes;
    dynamic_array<int32_t> m_RootPorts;
    // One per root: the tree as the last prepare pass found it, which the next passes follow
    // while no node's inputs changed.
    dynamic_array<PlayablePreparePlan*> m_RootPlans;
    DirectorFrameData m_FrameData;
    ScriptingObjectPtr m_PlayerData = nullptr;
    int32_t m_Phase = 2;
    bool m_Started = false;
    bool m_StopRequested = false;
    ScriptingGCHandle m_PlayerDataHandle = 0;
};

PlayableGraph* CreatePlayableGraph();
void DeletePlayableGraph(PlayableGraph* graph);

// Marks the graph stopped, lets go of its player data and, when started, queues its removal
// with the director manager, which then deletes it.
void PlayableGraphRequestStop(PlayableGraph& graph);
// Adds a root played by player (logged and refused for a null root or player) and runs the
// prepare pass over it.
void PlayableGraphBind(PlayableGraph& graph, Playable* root, DirectorPlayer* player, int32_t port,
                       ScriptingObjectPtr playerData);
// Registers the graph with the director manager (not in manual mode).
void PlayableGraphStart(PlayableGraph& graph);
// Manual mode unregisters the graph at once.
void PlayableGraphSetUpdateMode(PlayableGraph& graph, int32_t mode);
// Only before the start, and only phases 0-6.
void PlayableGraphSetPhase(PlayableGraph& graph, int32_t phase);
// One update of the graph's time.
void PlayableGraphAdvanceTime(PlayableGraph& graph, float deltaTime, float timeScale);

struct PlayableVisitor
{
    typedef void (*Callback)(PlayableVisitor& visitor, const DirectorFrameData& frame, Playable* node, Playable* parent,
                             DirectorPlayer* player, int32_t port);
    Callback callback = nullptr;
    bool allNative = true;
    uint64_t hash = 0;
    bool visitEveryPlayingInput = false;
    void* userData = nullptr;
};

// Visits node (null: nothing) and its inputs, calling the callback for nodes of weight > 0
// and hashing the input topology.
void VisitPlayable(PlayableVisitor& visitor, const DirectorFrameData& frame, Playable* node, Playable* parent,
                   DirectorPlayer* player, int32_t port, float weight);
// The prepare pass from a root: PrepareFrame of every reached node; the topology hash.
uint64_t RunPreparePass(const DirectorFrameData& frame, Playable* root, DirectorPlayer* player, int32_t port,
                        bool* allNative);
// The same pass for a bound root of a started graph, following the root's stored plan while
// it holds (the nodes reached, their PrepareFrame calls in the same order and the hash are
// those of RunPreparePass) and storing a new plan when it did not.
uint64_t RunPlannedPreparePass(PlayableGraph& graph, Playable* root, DirectorPlayer* player, int32_t port);
