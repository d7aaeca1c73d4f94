// Native playables and a concrete player for the director tests.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "Runtime/animation/director/DirectorPlayer.h"
#include "Runtime/animation/director/Playable.h"

// Counts its PrepareFrame and ProcessFrame calls; optionally runs a step in PrepareFrame.
class CountingPlayable : public Playable
{
public:
    CountingPlayable() : Playable(nullptr, nullptr, 0) { ++s_Alive; }
    ~CountingPlayable() override
    {
        --s_Alive;
        s_Deleted.push_back(this);
    }
    void PrepareFrame(const DirectorFrameData& frame) override;
    void ProcessFrame(int32_t port, const DirectorFrameData& frame, DirectorPlayer* player,
                      ScriptingObjectPtr playerData) override;

    std::atomic<int> prepares{0};
    std::atomic<int> processes{0};
    std::atomic<int> preparedOnMainThread{0};
    std::function<void(CountingPlayable&)> onPrepare;
    std::function<void(CountingPlayable&)> onProcess;
    // What the node's frame step says of its inputs from now on.
    void SetIdle(bool idle) { SetInputsIdle(idle); }

    static inline int s_Alive = 0;
    static inline std::vector<Playable*> s_Deleted;
};

// A concrete DirectorPlayer standing in for the Animator's class id.
class TestDirectorPlayer : public DirectorPlayer
{
    VORLA_OBJECT_CLASS(TestDirectorPlayer, DirectorPlayer, 95)

public:
    TestDirectorPlayer(MemoryLabel label, CreationMode mode) : DirectorPlayer(label, mode) {}

    int32_t GetUpdateMode() const override { return updateMode; }
    void SetGraphPhase() override;
    void OnGraphTopologyChanged(const DirectorFrameData& frame, Playable* root, int32_t port) override;

    int32_t updateMode = 1;
    int32_t phase = 2;
    int topologyChanges = 0;
    int topologyChangesOffMainThread = 0;
};

// Under the director label, as the manager deletes destroyed playables.
CountingPlayable* NewCountingPlayable();

void RegisterDirectorTestClasses();

// The time manager the player loop advances, made on first use.
void EnsureTimeManager();
