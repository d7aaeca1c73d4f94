#include "Runtime/animation/director/DirectorPlayer.h"

#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/Playable.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(DirectorPlayer)
VORLA_REGISTER_ENGINE_CLASS(DirectorPlayer, nullptr, nullptr, nullptr);

namespace {

struct ProcessFrameContext
{
    ScriptingObjectPtr playerData;
};

void ProcessNode(PlayableVisitor& visitor, const DirectorFrameData& frame, Playable* node, Playable*,
                 DirectorPlayer* player, int32_t port)
{
    node->ProcessFrame(port, frame, player, static_cast<ProcessFrameContext*>(visitor.userData)->playerData);
}

} // namespace

DirectorPlayer::DirectorPlayer(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Graph(nullptr)
{
    SetEnabled(true);
}

void DirectorPlayer::CleanupOnMainThread()
{
    if (DirectorManager* manager = GetDirectorManager())
        manager->PlayerRemoved(this);
    Stop();
    Behaviour::CleanupOnMainThread();
}

void DirectorPlayer::RegisterOutputs(dynamic_array<DirectorOutputRecord>& outputs)
{
    outputs.push_back(DirectorOutputRecord{&DirectorPlayer::ProcessFrameOutput, 2});
}

void DirectorPlayer::OnGraphTopologyChanged(const DirectorFrameData&, Playable*, int32_t) {}

void DirectorPlayer::SetTime(double time)
{
    if (m_Graph != nullptr)
        m_Graph->m_FrameData.time = time;
}

double DirectorPlayer::GetTime() const
{
    return m_Graph != nullptr ? m_Graph->m_FrameData.time : 0.0;
}

void DirectorPlayer::Play(Playable* root, ScriptingObjectPtr playerData)
{
    Stop();
    m_Graph = CreatePlayableGraph();
    PlayableGraphSetUpdateMode(*m_Graph, GetUpdateMode());
    SetGraphPhase();
    PlayableGraphBind(*m_Graph, root, this, -1, playerData);
    PlayableGraphStart(*m_Graph);
}

void DirectorPlayer::Stop()
{
    if (m_Graph == nullptr)
        return;
    PlayableGraph* graph = m_Graph;
    m_Graph = nullptr;
    // A graph never started is not the manager's: it goes at once.
    const bool started = graph->m_Started;
    PlayableGraphRequestStop(*graph);
    if (!started)
        DeletePlayableGraph(graph);
}

void DirectorPlayer::SetGraphPhase()
{
    if (m_Graph != nullptr)
        PlayableGraphSetPhase(*m_Graph, 2);
}

void DirectorPlayer::ProcessFrameOutput(const dynamic_array<DirectorPrepareEntry>& entries)
{
    for (const DirectorPrepareEntry& entry : entries) {
        ProcessFrameContext context{entry.graph->m_PlayerData};
        PlayableVisitor visitor;
        visitor.callback = &ProcessNode;
        visitor.userData = &context;
        VisitPlayable(visitor, entry.graph->m_FrameData, entry.root, nullptr, entry.player, entry.port, 1.0f);
    }
}
