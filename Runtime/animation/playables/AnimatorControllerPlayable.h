// The playable through which an Animator plays a controller: it owns the controller's
// runtime records, builds the sub-graph of layer mixer, state mixers, state playables, clip
// and pose playables from the controller's layers, steps every state machine in PrepareFrame,
// answers the parameter and state queries with result codes, and owns the per-Animator
// instances of the controller's state-machine behaviours, to which it sends their messages.
#pragma once

#include "Runtime/animation/playables/AnimationPlayable.h"
#include "Runtime/animation/runtime/StatePlayback.h"

class Object;
class RuntimeAnimatorController;
class AnimationClipPlayable;
class AnimationLayerMixerPlayable;
class AnimationPosePlayable;
struct StateBehaviourTable;

namespace velmora::animation {
struct ControllerConstant;
struct ControllerInput;
struct ControllerMemory;
struct ControllerWorkspace;
struct StateMachineMemory;
struct ValueArray;
struct ValueArrayConstant;
} // namespace velmora::animation

// Result codes of the parameter calls, shared with the Animator.
enum AnimatorParameterResult : int32_t
{
    kParameterDone = 1,
    kParameterWrongType = 2,
    kParameterNotFound = 4,
    kParameterNoController = 8,
    kParameterDrivenByCurve = 16,
};

class AnimatorControllerPlayable;

// What one layer's mixer reaches in the steady case of the flat evaluation: nothing, one clip
// evaluated in place, or several clips blended by weight.
struct AnimatorFlatLayer
{
    static constexpr uint32_t kMaxClips = 16;
    AnimationClipPlayable* clips[kMaxClips];
    float weights[kMaxClips];
    uint32_t count;
    bool direct;
};

// What the state machines and the dispatch are handed: the context given to
// CreateStateMachineBehaviours (the Animator) and the playable.
struct StateMachineBehaviourSenderRecord
{
    Object* context = nullptr;
    AnimatorControllerPlayable* playable = nullptr;
};

class AnimatorControllerPlayable : public AnimationPlayable, public velmora::animation::IStateMachineBehaviourSender
{
public:
    struct Memory
    {
        const velmora::animation::ControllerConstant* constant = nullptr;
        velmora::animation::ControllerInput* input = nullptr;
        velmora::animation::ControllerMemory* memory = nullptr;
        velmora::animation::ControllerWorkspace* workspace = nullptr;
        // 0 while the memory is separate records; the size of the single block after
        // compaction.
        size_t blockSize = 0;
    };

    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    // IStateMachineBehaviourSender.
    bool IsValid() const override { return m_Memory.memory != nullptr; }
    bool HasStateMachineBehaviours() const override { return !m_Behaviours.empty(); }
    void SendStateMachineMessage(const char* message, uint32_t stateMachineId, int32_t layerIndex) override;
    const dynamic_array<int32_t>& GetBehaviourList() const { return m_Behaviours; }
    StateBehaviourTable GetStateBehaviours() const;

    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    void Rebuild();
    void MarkEvaluated();
    // The controller memory as one blob in one 16-aligned block.
    void CompactMemory();
    // The given memory's blob written over the held one (into its block when it fits); the
    // memory is then in playback: only forced updates step it.
    void RestoreMemory(const velmora::animation::ControllerMemory& memory);

    // Parameters, by id; result codes above, the out value 0 on failure.
    virtual int32_t GetFloat(uint32_t id, float& value) const;
    virtual int32_t SetFloat(uint32_t id, float value);
    virtual int32_t GetInteger(uint32_t id, int32_t& value) const;
    virtual int32_t SetInteger(uint32_t id, int32_t value);
    virtual int32_t GetBool(uint32_t id, bool& value) const;
    virtual int32_t SetBool(uint32_t id, bool value);
    virtual int32_t ResetTrigger(uint32_t id) { return SetBool(id, false); }
    virtual int32_t SetTrigger(uint32_t id) { return SetBool(id, true); }

    // Per controller value, the animated curve driving it or -1 (from the Animator's clip-set
    // bindings); count 0: none is driven. Kept by pointer.
    void SetParameterCurveMap(const int32_t* map, uint32_t count)
    {
        m_CurveMap = map;
        m_CurveMapCount = count;
    }
    // Per entry of the evaluation's values, the controller value copied there or -1.
    void SetParameterValueMap(const int32_t* map) { m_ValueMap = map; }

    bool CheckLayerIndex(int32_t layer) const;
    int32_t GetLayerCount() const;
    bool IsInTransition(int32_t layer) const;
    velmora::animation::StateMachineMemory* GetLayerStateMachineMemory(int32_t layer) const;
    bool GetStateInfo(int32_t layer, int32_t stateIndex, AnimatorStateInfo& info) const;
    // Slot 0 current, 1 next (only while in transition), 2 exit.
    bool GetStateInfoOfSlot(int32_t layer, int32_t slot, AnimatorStateInfo& info) const;

    const Memory& GetControllerRecords() const { return m_Memory; }
    AnimationLayerMixerPlayable* GetLayerMixer() const;
    bool IsSafeOffMainThread() const { return m_ThreadSafe != 0; }
    // The node counts as native while it is safe off the main thread.
    void SetThreadSafe(int32_t safe)
    {
        m_ThreadSafe = safe;
        SetNativeOverride(safe != 0 ? 1 : 0);
    }

    void UpdateController(const DirectorFrameData& frame, bool forced);
    void ControllerStep(float deltaTime);

    // AnimationPlayable / Playable.
    void SetPlayState(int32_t state) override;
    void PrepareFrame(const DirectorFrameData& frame) override;
    ScriptingClassPtr GetManagedClass() const override;
    void OnDestroy() override;
    void Evaluate(const EvaluationConstant& constant, const EvaluationInput& input, EvaluationOutput& output) override;
    const char* GetTypeName() const override { return "AnimatorControllerPlayable"; }
    void CollectClips(dynamic_array<const AnimationClip*>& clips) override;
    void PreEvaluate(const EvaluationConstant& constant, const NodeState& state) override;
    void CollectEvents(dynamic_array<EventWindow>& events, float weight) override;
    void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list) override;
    void CreateStateMachineBehaviours(void* context) override;
    void DestroyStateMachineBehaviours() override;
    void ReleaseBindings() override;
    // Links the controller's dependency list with users, then the base.
    void LinkControllerUsers(DependencyList* users) override;
    const void* GetAnimationSource() const override { return m_Controller; }
    void DestroyWithAllocator(velmora::memory::Allocator& alloc) override;

    const StateMachineBehaviourSenderRecord& GetSenderRecord() const { return m_SenderRecord; }

    // The flat evaluation and the steady state-machine step of the steady case (below) are on
    // unless switched off (tests compare them with the general path); the counts say how often
    // they ran for this playable (the steady step once per machine).
    void SetFlatEvaluationAllowed(bool allowed)
    {
        m_FlatAllowed = allowed;
        ForgetSteadyPlans();
    }
    uint64_t GetFlatEvaluationCount() const { return m_FlatEvaluations; }
    uint64_t GetSteadyStepCount() const { return m_SteadySteps; }

private:
    void DestroyRecords();
    void FreeMemory();
    void DestroySubGraph();
    void BuildSubGraph();
    void FreeStateMixers();
    void CheckControllerChanged();
    // Whether input 0 is still the layer mixer the sub-graph was built with, so that the
    // built-node lists below are what a walk of the tree would reach.
    bool HasBuiltSubGraph() const;
    // Drops the built-node lists, first unlinking their nodes from this owner.
    void ForgetBuiltNodes();
    // A script may destroy a node of the sub-graph or connect another node into it: the
    // lists then go, and the passes walk the tree.
    void OnSubGraphNodeDeleted() override { ForgetBuiltNodes(); }
    // The parameter's slot in its value part, or the failure code: no controller, not found,
    // driven by a curve (setting only), or of neither type.
    int32_t FindParameter(uint32_t id, bool setting, uint32_t type, uint32_t alsoType, uint32_t& slot) const;
    velmora::animation::ValueArray& Values() const;
    // The steady case, each layer playing one state (no transition) of clips only, override
    // layers without masks, no human or root motion: the built nodes' weights and clips are
    // read straight off the lists and blended with the same steps and order of terms as the
    // mixers would. False, nothing done, when the case does not hold.
    bool EvaluateFlat(const EvaluationConstant& constant, const EvaluationInput& input, EvaluationOutput& output);
    void ReleaseFlatScratch();
    // The parameters as the last step read them, compared with now: whether they are the same
    // (never at the first step after the plans were dropped); the copy is then brought up to date.
    bool ParametersUnchanged(const velmora::animation::ValueArray& values);
    void ForgetSteadyPlans()
    {
        m_SteadyPlans.clear();
        m_SteadyValues.clear();
        m_SteadyLayerWeights.clear();
        m_FlatPlanKept = false;
        SetInputsIdle(false);
    }

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Memory;
    dynamic_array<int32_t> m_Behaviours;
    StateMachineBehaviourSenderRecord m_SenderRecord;
    // The state mixers of every motion set of every state machine; machine m's start at
    // m_StateMixerStart[m].
    dynamic_array<Playable*> m_StateMixers;
    dynamic_array<uint32_t> m_StateMixerStart;
    // The nodes built under the layer mixer, layer l's from m_LayerNodeStart[l] (its state
    // machine's mixer first), and the pose playables among them, layer l's from
    // m_LayerPoseStart[l]; the clip playables of all layers. The sub-graph's nodes cannot be
    // rewired by the engine's own steps and only swap places among themselves, so the
    // per-frame passes that reach every node walk these lists instead of the tree; each node
    // links back here and its deletion drops the lists.
    AnimationLayerMixerPlayable* m_BuiltLayerMixer = nullptr;
    dynamic_array<AnimationPlayable*> m_LayerNodes;
    dynamic_array<uint32_t> m_LayerNodeStart;
    dynamic_array<AnimationPosePlayable*> m_LayerPoses;
    dynamic_array<uint32_t> m_LayerPoseStart;
    dynamic_array<AnimationClipPlayable*> m_SubGraphClips;
    // Whether a clip of m_SubGraphClips has events, as found at the clips' events epoch
    // m_SubGraphEventsEpoch; found again when the epoch moves or the sub-graph is rebuilt.
    uint32_t m_SubGraphEventsEpoch = 0;
    bool m_SubGraphEventsKnown = false;
    bool m_SubGraphHasEvents = false;
    // The flat evaluation's own: one state per blended clip, and the reset values a layer
    // blends over when the constant has no defaults; kept while the values constant stays.
    dynamic_array<velmora::animation::AnimationNodeState*> m_FlatStates;
    velmora::animation::ValueArray* m_FlatBase = nullptr;
    const velmora::animation::ValueArrayConstant* m_FlatValues = nullptr;
    // Per state machine, what its last step left for the steady step to repeat; the parameters
    // that step read (bool, int and float parts, bytewise).
    dynamic_array<velmora::animation::SteadyStatePlan> m_SteadyPlans;
    dynamic_array<uint8_t> m_SteadyValues;
    // The layer mixer's input weights after the last step.
    dynamic_array<float> m_SteadyLayerWeights;
    // The flat evaluation's plan per layer as the last evaluation read it off the nodes; kept
    // while every step since left the sub-graph idle (no weight or wiring changed).
    dynamic_array<AnimatorFlatLayer> m_FlatPlan;
    bool m_FlatPlanKept = false;
    uint64_t m_SteadySteps = 0;
    uint64_t m_FlatEvaluations = 0;
    bool m_FlatAllowed = true;
    int32_t m_ThreadSafe = 1;
    const int32_t* m_CurveMap = nullptr;
    uint32_t m_CurveMapCount = 0;
    const int32_t* m_ValueMap = nullptr;
};
