// The playables that combine or hold poses: a mixer blending its inputs by weight, a layer
// mixer stacking its inputs as override or additive layers (each with its masks, keeping each
// layer's last output), and a pose playable playing back a pose it captured.
#pragma once

#include "Runtime/animation/playables/AnimationPlayable.h"

namespace velmora::animation {
struct ValueArrayConstant;
struct ValueArrayMask;
struct ValueArrayWeight;
} // namespace velmora::animation

class AnimationMixerPlayable final : public AnimationPlayable
{
public:
    ~AnimationMixerPlayable() override;
    ScriptingClassPtr GetManagedClass() const override;
    void Evaluate(const EvaluationConstant& constant, const EvaluationInput& input, EvaluationOutput& output) override;
    void AllocateEvaluationMemory(const EvaluationConstant& constant) override;
    void OnDestroy() override;

private:
    void ReleaseScratch();

    // What a blend of several inputs works in (each input's state, the accumulated
    // weights), kept between evaluations while the constant stays.
    velmora::animation::AnimationNodeState* m_ChildState = nullptr;
    velmora::animation::ValueArrayWeight* m_Weights = nullptr;
    const velmora::animation::ValueArrayConstant* m_ScratchValues = nullptr;
    uint32_t m_ScratchFlags = 0;
};

struct AnimationLayerRecord
{
    // The layer also blends the generic root motion.
    uint8_t body = 0;
    // 0: override layer.
    uint8_t additive = 0;
    // Only the flagged values take part; null: all.
    const velmora::animation::ValueArrayMask* valueMask = nullptr;
    // Null: the evaluation input's mask.
    const velmora::human::HumanPoseMask* humanPoseMask = nullptr;
};

class AnimationLayerMixerPlayable final : public AnimationPlayable
{
public:
    AnimationLayerMixerPlayable();
    ~AnimationLayerMixerPlayable() override;
    AnimationLayerMixerPlayable* AsLayerMixerPlayable() override { return this; }

    ScriptingClassPtr GetManagedClass() const override;

    // Accepted inputs resize the layer records (new ones zero).
    bool SetInput(Playable* source, int32_t index) override;
    void AllocateEvaluationMemory(const EvaluationConstant& constant) override;
    void OnDestroy() override;
    void Evaluate(const EvaluationConstant& constant, const EvaluationInput& input, EvaluationOutput& output) override;
    void CollectEvents(dynamic_array<EventWindow>& events, float weight) override;

    virtual const AnimationLayerRecord& GetLayerRecord(int32_t index) const { return m_Layers[index]; }
    virtual AnimationLayerRecord& GetLayerRecord(int32_t index) { return m_Layers[index]; }

    size_t GetLayerRecordCount() const { return m_Layers.size(); }
    // Null when the layer's output is not kept or not made yet.
    NodeState* GetLayerOutput(int32_t index) const
    {
        return static_cast<size_t>(index) < m_Outputs.size() ? m_Outputs[index] : nullptr;
    }
    size_t GetLayerOutputCount() const { return m_Outputs.size(); }
    void SetRetainLayerOutputs(bool retain) { m_RetainOutputs = retain; }
    bool RetainsLayerOutputs() const { return m_RetainOutputs; }

private:
    void DestroyLayerOutputs();

    dynamic_array<NodeState*> m_Outputs;
    dynamic_array<AnimationLayerRecord> m_Layers;
    bool m_RetainOutputs = true;
};

class AnimationPosePlayable final : public AnimationPlayable
{
public:
    AnimationPosePlayable();
    ~AnimationPosePlayable() override;
    AnimationPosePlayable* AsPosePlayable() override { return this; }

    void AllocateEvaluationMemory(const EvaluationConstant& constant) override;
    void OnDestroy() override;
    void PreEvaluate(const EvaluationConstant& constant, const NodeState& state) override;
    void Evaluate(const EvaluationConstant& constant, const EvaluationInput& input, EvaluationOutput& output) override;

    // Captured at the next PreEvaluate.
    void RequestCapture() { m_CaptureRequested = true; }
    // The capture of PreEvaluate alone: state copied in when a capture was requested.
    void CaptureIfRequested(const EvaluationConstant& constant, const NodeState& state);
    bool IsCaptureRequested() const { return m_CaptureRequested; }
    void SetStoredFootIK(bool footIK) { m_StoredFootIK = footIK; }
    NodeState* GetStoredState() const { return m_Stored; }

private:
    bool m_CaptureRequested = false;
    NodeState* m_Stored = nullptr;
    bool m_StoredFootIK = false;
};
