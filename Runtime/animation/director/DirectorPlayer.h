// DirectorPlayer (class 320, abstract): the component that plays one playable tree through a
// graph registered with the director manager. The Animator derives from it and overrides
// its hooks. It stores nothing of its own: its saved form is the Behaviour's.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/scripting/ScriptingTypes.h"

class Playable;
struct DirectorFrameData;
struct DirectorOutputRecord;
struct DirectorPrepareEntry;
struct PlayableGraph;

class DirectorPlayer : public Behaviour
{
    VORLA_OBJECT_CLASS(DirectorPlayer, Behaviour, 320)

public:
    DirectorPlayer(MemoryLabel label, CreationMode mode);

    // The manager forgets the player, then its graph is stopped.
    void CleanupOnMainThread() override;

    // The outputs the manager calls for this player's roots: the ProcessFrame pass in phase 2.
    virtual void RegisterOutputs(dynamic_array<DirectorOutputRecord>& outputs);
    // A root's topology changed (called on the main thread).
    virtual void OnGraphTopologyChanged(const DirectorFrameData& frame, Playable* root, int32_t port);
    virtual void OnPlayerHook() {}
    virtual int32_t GetUpdateMode() const { return 1; }
    virtual void SetTime(double time);
    // 0 without a graph.
    virtual double GetTime() const;
    // Stops the current graph, then plays root in a new one.
    virtual void Play(Playable* root, ScriptingObjectPtr playerData);
    virtual void Stop();
    // The phase the graph is prepared in; only before the graph starts.
    virtual void SetGraphPhase();

    PlayableGraph* GetGraph() const { return m_Graph; }

    // The ProcessFrame pass over an output group's entries.
    static void ProcessFrameOutput(const dynamic_array<DirectorPrepareEntry>& entries);

protected:
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}

private:
    PlayableGraph* m_Graph;
};
