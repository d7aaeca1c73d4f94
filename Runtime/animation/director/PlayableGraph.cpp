#include "Runtime/animation/director/PlayableGraph.h"

#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/Playable.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

// One node of a root's prepare plan, in the order the prepare pass reaches the nodes.
struct PlayablePreparePlanEntry
{
    Playable* node;
    // The weight of the input leading here, in the consumer's port record (null at the root).
    const float* portWeight;
    // The hash terms of the node's inputs, and those of the consumer's inputs up to and with
    // the one leading here.
    uint64_t inputsHash;
    uint64_t prefixHash;
    uint32_t inputsVersion;
    int32_t parent;
    int32_t inputIndex;
    // The entry after the node's subtree.
    int32_t end;
    // 0: the node was not reached when the plan was made, and its inputs are not in it.
    uint8_t expanded;
    // 1: the hash terms of the subtree as the last pass that found the node's inputs idle
    // went through them (kept while they stay idle, which means reached as then).
    uint8_t subtreeMeasured;
    uint64_t subtreeHash;
};

struct PlayablePreparePlan
{
    PlayablePreparePlan() : entries(kMemLabelDirector), weights(kMemLabelDirector) {}

    dynamic_array<PlayablePreparePlanEntry> entries;
    // The weight each reached node had in the current pass.
    dynamic_array<float> weights;
    bool valid = false;
    // Passes left before a plan that could not be made is tried again.
    int32_t retryIn = 0;
};

PlayableGraph::PlayableGraph()
    : m_Players(kMemLabelDynamicArray), m_Roots(kMemLabelDynamicArray), m_RootHashes(kMemLabelDynamicArray),
      m_RootPorts(kMemLabelDynamicArray), m_RootPlans(kMemLabelDynamicArray)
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
    for (PlayablePreparePlan* plan : graph->m_RootPlans)
        VorlaDelete(plan, kMemLabelDirector);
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
    graph.m_RootPlans.push_back(VorlaNew<PlayablePreparePlan>(kMemLabelDirector));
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

uint64_t HashTerm(const Playable* source, size_t index)
{
    return RotateLeft(reinterpret_cast<uintptr_t>(source) * 0x106689D45497FDB5ull, static_cast<unsigned>(index + 1));
}

template <bool kPrepare> void VisitInputs(const VisitPass& pass, Playable* node, float weight, size_t first);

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
    VisitInputs<kPrepare>(pass, node, weight, 0);
}

// The node's inputs from first on: hashed, and the reached ones visited.
template <bool kPrepare> void VisitInputs(const VisitPass& pass, Playable* node, float weight, size_t first)
{
    PlayableVisitor& visitor = pass.visitor;
    const PlayableNode& ports = node->GetNode();
    for (size_t i = first; i < ports.m_Inputs.size(); ++i) {
        const PlayablePort& input = ports.m_Inputs[i];
        Playable* source = input.peer;
        visitor.hash ^= HashTerm(source, i);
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

namespace {

// Past this many nodes (or a chain this deep) a root is prepared without a plan.
constexpr size_t kMaxPlanEntries = 4096;
constexpr int32_t kMaxPlanDepth = 128;
constexpr int32_t kPlanRetryPasses = 64;

// Appends node and, when it is reached, its inputs; false when the plan grows too large.
bool AddPlanNode(PlayablePreparePlan& plan, Playable* node, int32_t parent, int32_t inputIndex, const float* portWeight,
                 uint64_t prefixHash, bool expand, int32_t depth)
{
    if (plan.entries.size() >= kMaxPlanEntries || depth > kMaxPlanDepth)
        return false;
    const int32_t index = static_cast<int32_t>(plan.entries.size());
    plan.entries.push_back(PlayablePreparePlanEntry{node, portWeight, 0, prefixHash, node->GetInputsVersion(), parent,
                                                    inputIndex, 0, static_cast<uint8_t>(expand ? 1 : 0), 0, 0});
    if (expand) {
        const PlayableNode& ports = node->GetNode();
        uint64_t hash = 0;
        for (size_t i = 0; i < ports.m_Inputs.size(); ++i) {
            const PlayablePort& input = ports.m_Inputs[i];
            hash ^= HashTerm(input.peer, i);
            if (input.peer == nullptr)
                continue;
            const bool reached = input.peer->GetPlayState() == kPlayStatePlaying || input.weight > 0.0f;
            if (!AddPlanNode(plan, input.peer, index, static_cast<int32_t>(i), &input.weight, hash, reached, depth + 1))
                return false;
        }
        plan.entries[static_cast<size_t>(index)].inputsHash = hash;
    }
    plan.entries[static_cast<size_t>(index)].end = static_cast<int32_t>(plan.entries.size());
    return true;
}

void BuildPlan(PlayablePreparePlan& plan, Playable* root)
{
    plan.entries.clear();
    plan.valid = root != nullptr && AddPlanNode(plan, root, -1, 0, nullptr, 0, true, 0);
    if (!plan.valid) {
        plan.entries.clear();
        plan.retryIn = kPlanRetryPasses;
    }
    plan.weights.resize_uninitialized(plan.entries.size());
}

// The plan stopped holding at entry at (its node's inputs changed, or a PrepareFrame changed
// some node's inputs after the node was prepared): the rest of the pass walks the tree as it
// is now, the way RunPreparePass would have gone on from there.
uint64_t ResumeWithoutPlan(PlayablePreparePlan& plan, const VisitPass& pass, int32_t at, float weight, uint64_t hash,
                           bool prepared)
{
    plan.valid = false;
    const PlayablePreparePlanEntry* entries = plan.entries.data();
    // The consumers above have hashed their inputs up to the one leading here.
    for (int32_t child = at, parent = entries[at].parent; parent >= 0; child = parent, parent = entries[parent].parent)
        hash ^= entries[parent].inputsHash ^ entries[child].prefixHash;
    pass.visitor.hash = hash;
    const PlayablePreparePlanEntry& entry = entries[at];
    if (prepared)
        VisitInputs<true>(pass, entry.node, weight, 0);
    else
        VisitNode<true>(pass, entry.node, entry.parent >= 0 ? entries[entry.parent].node : nullptr, weight);
    for (int32_t child = at, parent = entries[at].parent; parent >= 0; child = parent, parent = entries[parent].parent)
        VisitInputs<true>(pass, entries[parent].node, plan.weights[static_cast<size_t>(parent)],
                          static_cast<size_t>(entries[child].inputIndex) + 1);
    return pass.visitor.hash;
}

PlayablePreparePlan* FindPlan(PlayableGraph& graph, const Playable* root, const DirectorPlayer* player, int32_t port)
{
    for (size_t j = 0; j < graph.m_RootPlans.size() && j < graph.m_Roots.size(); ++j)
        if (graph.m_Roots[j] == root && graph.m_Players[j] == player && graph.m_RootPorts[j] == port)
            return graph.m_RootPlans[j];
    return nullptr;
}

} // namespace

uint64_t RunPlannedPreparePass(PlayableGraph& graph, Playable* root, DirectorPlayer* player, int32_t port)
{
    const DirectorFrameData& frame = graph.m_FrameData;
    PlayablePreparePlan* plan = root != nullptr ? FindPlan(graph, root, player, port) : nullptr;
    if (plan == nullptr)
        return RunPreparePass(frame, root, player, port, nullptr);
    if (!plan->valid) {
        const uint64_t hash = RunPreparePass(frame, root, player, port, nullptr);
        if (plan->retryIn > 0)
            --plan->retryIn;
        else
            BuildPlan(*plan, root);
        return hash;
    }

    PlayableVisitor visitor;
    visitor.visitEveryPlayingInput = true;
    const VisitPass pass{visitor, frame, player, port};
    const uint64_t epoch = GetPlayableTopologyEpoch();
    float* weights = plan->weights.data();
    const int32_t count = static_cast<int32_t>(plan->entries.size());
    uint64_t hash = 0;
    // The entry whose idle subtree is being measured (-1: none), and the hash before it.
    int32_t measuring = -1;
    uint64_t measureFrom = 0;
    for (int32_t i = 0; i < count;) {
        if (measuring >= 0 && i == plan->entries[static_cast<size_t>(measuring)].end) {
            plan->entries[static_cast<size_t>(measuring)].subtreeHash = hash ^ measureFrom;
            plan->entries[static_cast<size_t>(measuring)].subtreeMeasured = 1;
            measuring = -1;
        }
        PlayablePreparePlanEntry& entry = plan->entries[static_cast<size_t>(i)];
        Playable* node = entry.node;
        float weight = 1.0f;
        if (entry.parent >= 0) {
            const float portWeight = *entry.portWeight;
            if (node->GetPlayState() != kPlayStatePlaying && !(portWeight > 0.0f)) {
                i = entry.end;
                continue;
            }
            weight = weights[entry.parent] * portWeight;
        }
        if (entry.expanded == 0 || node->GetInputsVersion() != entry.inputsVersion)
            return ResumeWithoutPlan(*plan, pass, i, weight, hash, false);
        weights[i] = weight;
        bool idle = false;
        if (weight > 0.0f) {
            node->PrepareFrame(frame);
            if (GetPlayableTopologyEpoch() != epoch)
                return ResumeWithoutPlan(*plan, pass, i, weight, hash, true);
            idle = node->AreInputsIdle();
        }
        hash ^= entry.inputsHash;
        if (!idle) {
            entry.subtreeMeasured = 0;
        } else if (entry.subtreeMeasured != 0) {
            // Reached as when measured: the same terms, and nothing to prepare.
            hash ^= entry.subtreeHash;
            i = entry.end;
            continue;
        } else if (measuring < 0) {
            measuring = i;
            measureFrom = hash;
        }
        ++i;
    }
    if (measuring >= 0) {
        plan->entries[static_cast<size_t>(measuring)].subtreeHash = hash ^ measureFrom;
        plan->entries[static_cast<size_t>(measuring)].subtreeMeasured = 1;
    }
    return hash;
}
