#include "Runtime/animation/director/PlayableGraph.h"

#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/Playable.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

PlayableGraph::PlayableGraph()
    : m_Players(kMemLabelDynamicArray), m_Roots(kMemLabelDynamicArray), m_RootHashes(kMemLabelDynamicArray),
      m_RootPorts(kMemLabelDynamicArray)
{
}

PlayableGraph* CreatePlayableGraph()
{
    return VorlaNew<PlayableGraph>(kMemLabelDirector);
}

void DeletePlayableGraph(PlayableGraph* graph)
{
    if (graph == nullptr)
        return;
    if (graph->m_PlayerDataHandle != 0)
        ManagedHandleFree(graph->m_PlayerDataHandle);
    VorlaDelete(graph, kMemLabelDirector);
}

void PlayableGraphRequestStop(PlayableGraph& graph)
{
    graph.m_StopRequested = true;
    if (graph.m_PlayerDataHandle != 0)
        ManagedHandleFree(graph.m_PlayerDataHandle);
    graph.m_PlayerDataHandle = 0;
    graph.m_PlayerData = nullptr;
    if (graph.m_Started) {
        if (DirectorManager* manager = GetDirectorManager())
            manager->QueueGraphRemoval(&graph);
        graph.m_Started = false;
    }
}

void PlayableGraphBind(PlayableGraph& graph, Playable* root, DirectorPlayer* player, int32_t port,
                       ScriptingObjectPtr playerData)
{
    if (root == nullptr) {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    if (player == nullptr) {
        ErrorString("The player you are trying to bind is null.");
        return;
    }
    graph.m_Players.push_back(player);
    graph.m_RootPorts.push_back(port < 0 ? root->GetOutputCount() - 1 : port);
    graph.m_Roots.push_back(root);
    graph.m_FrameData.frameCounter = 0;
    if (playerData != nullptr) {
        if (graph.m_PlayerDataHandle != 0)
            ManagedHandleFree(graph.m_PlayerDataHandle);
        graph.m_PlayerDataHandle = ManagedHandleNewPinned(playerData);
    }
    bool allNative = true;
    const uint64_t hash = RunPreparePass(graph.m_FrameData, root, player, graph.m_RootPorts.back(), &allNative);
    graph.m_FrameData.allNative = allNative ? 1 : 0;
    graph.m_RootHashes.push_back(hash);
}

void PlayableGraphStart(PlayableGraph& graph)
{
    if (graph.m_Started)
        return;
    graph.m_PlayerData = graph.m_PlayerDataHandle != 0 ? ManagedHandleGetTarget(graph.m_PlayerDataHandle) : nullptr;
    if (graph.m_UpdateMode != kDirectorUpdateManual)
        if (DirectorManager* manager = GetDirectorManager())
            manager->AddGraph(&graph);
    graph.m_Started = true;
}

void PlayableGraphSetUpdateMode(PlayableGraph& graph, int32_t mode)
{
    if (mode == kDirectorUpdateManual)
        if (DirectorManager* manager = GetDirectorManager())
            manager->UnregisterGraph(&graph);
    graph.m_UpdateMode = mode;
}

void PlayableGraphSetPhase(PlayableGraph& graph, int32_t phase)
{
    if (!graph.m_Started && phase >= 0 && phase < kDirectorPhaseCount)
        graph.m_Phase = phase;
}

void PlayableGraphAdvanceTime(PlayableGraph& graph, float deltaTime, float timeScale)
{
    DirectorFrameData& frame = graph.m_FrameData;
    frame.flags = 0;
    frame.timeScale = timeScale;
    ++frame.frameCounter;
    frame.previousTime = frame.time;
    frame.time = frame.time + static_cast<double>(deltaTime);
}

namespace {

inline uint64_t RotateLeft(uint64_t value, unsigned count)
{
    count &= 63;
    return count == 0 ? value : (value << count) | (value >> (64 - count));
}

// What every node of one traversal shares.
struct VisitPass
{
    PlayableVisitor& visitor;
    const DirectorFrameData& frame;
    DirectorPlayer* player;
    int32_t port;
};

// The traversal below a node whose native test is done. The prepare pass calls PrepareFrame
// directly instead of through the visitor's callback.
template <bool kPrepare> void VisitNode(const VisitPass& pass, Playable* node, Playable* parent, float weight)
{
    PlayableVisitor& visitor = pass.visitor;
    if (weight > 0.0f) {
        if constexpr (kPrepare)
            node->PrepareFrame(pass.frame);
        else
            visitor.callback(visitor, pass.frame, node, parent, pass.player, pass.port);
    }
    const PlayableNode& ports = node->GetNode();
    for (size_t i = 0; i < ports.m_Inputs.size(); ++i) {
        const PlayablePort& input = ports.m_Inputs[i];
        Playable* source = input.peer;
        visitor.hash ^=
            RotateLeft(reinterpret_cast<uintptr_t>(source) * 0x106689D45497FDB5ull, static_cast<unsigned>(i + 1));
        if (source == nullptr)
            continue;
        const bool playing = visitor.visitEveryPlayingInput && source->GetPlayState() == kPlayStatePlaying;
        if (!playing && !(input.weight > 0.0f))
            continue;
        if (visitor.allNative && !source->IsNative())
            visitor.allNative = false;
        VisitNode<kPrepare>(pass, source, node, weight * input.weight);
    }
}

// The native test of the node a traversal starts from.
void StartVisit(PlayableVisitor& visitor, Playable* node, Playable* parent)
{
    if (parent == nullptr) {
        visitor.hash = 0;
        visitor.allNative = node->IsNative();
    } else if (visitor.allNative && !node->IsNative()) {
        visitor.allNative = false;
    }
}

} // namespace

void VisitPlayable(PlayableVisitor& visitor, const DirectorFrameData& frame, Playable* node, Playable* parent,
                   DirectorPlayer* player, int32_t port, float weight)
{
    if (node == nullptr)
        return;
    StartVisit(visitor, node, parent);
    VisitNode<false>(VisitPass{visitor, frame, player, port}, node, parent, weight);
}

uint64_t RunPreparePass(const DirectorFrameData& frame, Playable* root, DirectorPlayer* player, int32_t port,
                        bool* allNative)
{
    PlayableVisitor visitor;
    visitor.visitEveryPlayingInput = true;
    if (root != nullptr) {
        StartVisit(visitor, root, nullptr);
        VisitNode<true>(VisitPass{visitor, frame, player, port}, root, nullptr, 1.0f);
    }
    if (allNative != nullptr)
        *allNative = visitor.allNative;
    return visitor.hash;
}
