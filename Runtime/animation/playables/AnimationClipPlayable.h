// Plays one animation clip: keeps its local time and advances it from the graph's frame
// data, binds itself to the clip's entry of the evaluation constant's clip set, samples the
// clip into a node state and reports the window of the clip played this frame for its
// events. Inputs cannot be changed from script.
#pragma once

#include "Runtime/animation/playables/AnimationPlayable.h"

namespace velmora::animation {
struct ClipBindingMaps;
struct ClipMemory;
struct ClipValueBuffer;
struct ClipRuntimeConstant;
struct StateMachineMemory;
} // namespace velmora::animation

enum ClipEventFlags : int32_t
{
    // The window includes its start edge (first evaluation of a state).
    kClipEventIncludeStart = 1 << 0,
    // The window ends where the transition the state is leaving ends.
    kClipEventEndAtTransition = 1 << 1,
    kClipEventUndecided = 128,
};

class AnimationClipPlayable final : public AnimationPlayable
{
public:
    AnimationClipPlayable();
    ~AnimationClipPlayable() override;
    AnimationClipPlayable* AsClipPlayable() override { return this; }
    // AnimationPlayable::CastClip without the call, for the per-frame paths.
    static AnimationClipPlayable* FromPlayable(Playable* playable)
    {
        return playable != nullptr && playable->GetAnimationKind() == kClipNode
                   ? static_cast<AnimationClipPlayable*>(playable)
                   : nullptr;
    }

    ScriptingClassPtr GetManagedClass() const override;
    void PrepareFrame(const DirectorFrameData& frame) override;
    // The duration follows the clip: only warns.
    void SetDuration(double duration) override;
    void SetTime(double time) override;
    double GetTime() const override { return m_Time; }
    void OnDestroy() override;

    void AllocateEvaluationMemory(const EvaluationConstant& constant) override;
    void Evaluate(const EvaluationConstant& constant, const EvaluationInput& input, EvaluationOutput& output) override;
    // A clip being destroyed is let go of here (the Animators it tells collect their clips
    // again while it goes) and not listed.
    void CollectClips(dynamic_array<const AnimationClip*>& clips) override;
    // Links the clip's dependency list with users, then the base.
    void LinkControllerUsers(DependencyList* users) override;
    void CollectEvents(dynamic_array<EventWindow>& events, float weight) override;
    void ReleaseBindings() override;
    const void* GetAnimationSource() const override { return m_Clip; }
    void SetEventFlags(int32_t flags) override { m_EventFlags = flags; }

    void SetClip(const AnimationClip* clip);
    const AnimationClip* GetClip() const { return m_Clip; }
    float GetPreviousTime() const { return m_PreviousTime; }
    int32_t GetEventFlags() const { return m_EventFlags; }
    int32_t GetFirstEvaluationState() const { return m_FirstEvaluation; }
    void SetFirstEvaluationState(int32_t state) { m_FirstEvaluation = state; }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeedFactor(float factor) { m_SpeedFactor = factor; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    float GetCycleOffset() const { return m_CycleOffset; }
    void SetMirror(bool mirror) { m_Mirror = mirror; }
    bool GetMirror() const { return m_Mirror; }
    // Set: the playable writes no default values.
    void SetNoDefaultValues(bool value) { m_NoDefaultValues = value; }
    void SetFootIK(bool footIK) { m_FootIK = footIK; }
    void SetStateMachineMemory(const velmora::animation::StateMachineMemory* memory) { m_StateMachineMemory = memory; }
    void SetStateInfo(const AnimatorStateInfo& info) { m_StateInfo = info; }
    const AnimatorStateInfo& GetStateInfo() const { return m_StateInfo; }
    const velmora::animation::ClipRuntimeConstant* GetHeldConstant() const { return m_Memory.constant; }

private:
    struct Memory
    {
        const velmora::animation::ClipRuntimeConstant* constant = nullptr;
        const velmora::animation::ClipBindingMaps* maps = nullptr;
        velmora::animation::ClipMemory* clipMemory = nullptr;
        // The clip's sampled curve values, written anew by every evaluation.
        velmora::animation::ClipValueBuffer* sampled = nullptr;
    };

    void EvaluateValues(const EvaluationConstant& constant, const EvaluationInput& input, EvaluationOutput& output);
    // Takes the records of clipConstant (the current clip's) when the constant's clip set has
    // the clip; none otherwise. Either way the clip counts as bound.
    void BindClip(const EvaluationConstant& constant, const velmora::animation::ClipRuntimeConstant* clipConstant);
    void FreeClipRecords();

    Memory m_Memory;
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;
    bool m_NoDefaultValues = true;
    int32_t m_FirstEvaluation = 0;
    int32_t m_EventFlags = kClipEventUndecided;
    const velmora::animation::StateMachineMemory* m_StateMachineMemory = nullptr;
    AnimatorStateInfo m_StateInfo{};
    const AnimationClip* m_Clip = nullptr;
    // The clip the records were taken for.
    const AnimationClip* m_BoundClip = nullptr;
    float m_SpeedFactor = 1.0f;
    bool m_FootIK = true;
    int32_t m_LastFrame = 0;
};
