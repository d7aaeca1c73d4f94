// The base of the playables that produce animation poses: evaluation memory, evaluation into
// a node state, the clips and event windows of a subtree, and the hooks of the controller
// playable. Every operation passes through nodes that are not animation playables (kind not
// 0) by their first input, so a script's generic mixer between two animation nodes is
// transparent.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/animation/AnimationEvents.h"
#include "Runtime/animation/director/Playable.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class AnimationClip;
class DependencyList;

namespace velmora::human {
struct HumanPoseMask;
}

namespace velmora::animation {

struct AnimatorEvaluationConstant;
struct AnimationNodeState;
struct AvatarInput;
struct ValueArray;

struct AnimationEvaluationInput
{
    const AvatarInput* avatarInput = nullptr;
    // The result is made relative to the reference pose.
    uint8_t additive = 0;
    const human::HumanPoseMask* humanPoseMask = nullptr;
    // Null: the evaluation constant's defaults.
    const ValueArray* defaultValues = nullptr;
};

struct AnimationEvaluationOutput
{
    AnimationNodeState* state = nullptr;
    // Foot IK, OR-ed upward.
    uint8_t footIK = 0;
};

// The window of one clip played in this frame, for its animation events.
struct AnimationClipEventWindow
{
    const AnimationClip* clip = nullptr;
    float endTime = 0.0f;
    float startTime = 0.0f;
    AnimatorStateInfo stateInfo{};
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
    float speed = 0.0f;
};

} // namespace velmora::animation

class AnimatorControllerPlayable;
class AnimationClipPlayable;
class AnimationPosePlayable;
class AnimationLayerMixerPlayable;

class AnimationPlayable : public Playable
{
public:
    using EvaluationConstant = velmora::animation::AnimatorEvaluationConstant;
    using EvaluationInput = velmora::animation::AnimationEvaluationInput;
    using EvaluationOutput = velmora::animation::AnimationEvaluationOutput;
    using NodeState = velmora::animation::AnimationNodeState;
    using EventWindow = velmora::animation::AnimationClipEventWindow;

    AnimationPlayable();
    // Tells the owner of a sub-graph this node belongs to that the node goes.
    ~AnimationPlayable() override;

    AnimationPlayable* AsAnimationPlayable() override { return this; }
    // The node as a clip or a pose playable, null for other kinds.
    virtual AnimationClipPlayable* AsClipPlayable() { return nullptr; }
    virtual AnimationPosePlayable* AsPosePlayable() { return nullptr; }
    virtual AnimationLayerMixerPlayable* AsLayerMixerPlayable() { return nullptr; }
    // The kinds the constructors record (Playable::GetAnimationKind).
    enum Kind : uint8_t
    {
        kAnimationNode = 1,
        kClipNode = 2,
        kPoseNode = 3,
    };
    static AnimationPlayable* Cast(Playable* playable)
    {
        return playable != nullptr && playable->GetAnimationKind() != 0 ? static_cast<AnimationPlayable*>(playable)
                                                                        : nullptr;
    }
    static AnimationClipPlayable* CastClip(Playable* playable);
    static AnimationPosePlayable* CastPose(Playable* playable);

    // The module's managed class of the node's own name ("AnimationPlayable" here).
    ScriptingClassPtr GetManagedClass() const override;
    // The node's own class and "AnimationPlayable", the class of every animation node.
    bool IsOfManagedClass(ScriptingClassPtr klass) const override;
    void OnDestroy() override;
    // Every call marks the topology dirty, accepted or not.
    bool SetInput(Playable* source, int32_t index) override;

    virtual void AllocateEvaluationMemory(const EvaluationConstant& constant);
    // Evaluates each animation input, in input order, into the same output.
    virtual void Evaluate(const EvaluationConstant& constant, const EvaluationInput& input, EvaluationOutput& output);
    virtual const char* GetTypeName() const { return "AnimationPlayable"; }
    virtual void CollectClips(dynamic_array<const AnimationClip*>& clips);
    virtual void PreEvaluate(const EvaluationConstant& constant, const NodeState& state);
    virtual void CollectEvents(dynamic_array<EventWindow>& events, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list);
    virtual void CreateStateMachineBehaviours(void* context);
    virtual void DestroyStateMachineBehaviours();
    virtual void ReleaseBindings();
    // users: the dependency list of what plays the subtree (an Animator).
    virtual void LinkControllerUsers(DependencyList* users);
    virtual bool NeedsRebinding();
    virtual const void* GetAnimationSource() const { return nullptr; }
    virtual void SetEventFlags(int32_t) {}
    virtual void DestroyTree(velmora::memory::Allocator& alloc);
    virtual void DestroyWithAllocator(velmora::memory::Allocator& alloc);

    bool IsBound() const { return m_Bound.load(std::memory_order_acquire); }
    bool IsTopologyDirty() const { return m_TopologyDirty != 0; }
    void ClearTopologyDirty() { SetTopologyDirty(0); }
    velmora::memory::VelmoraAllocator& GetAllocator() { return m_Allocator; }
    // The playable that built this node into a sub-graph it keeps lists of (null: none); it
    // is told when the node is deleted, and counts its nodes whose topology is dirty.
    void SetSubGraphOwner(AnimationPlayable* owner)
    {
        if (m_TopologyDirty != 0 && m_SubGraphOwner != nullptr)
            --m_SubGraphOwner->m_DirtySubGraphNodes;
        m_SubGraphOwner = owner;
        if (m_TopologyDirty != 0 && owner != nullptr)
            ++owner->m_DirtySubGraphNodes;
    }
    // How many nodes of the sub-graph this playable owns have their topology dirty.
    int32_t GetDirtySubGraphNodeCount() const { return m_DirtySubGraphNodes; }

    // The animation playable fed through input index, walking through other nodes by their
    // input 0; null when a source is missing on the way.
    static AnimationPlayable* FindAnimationInput(const Playable* node, int32_t index)
    {
        while (node != nullptr) {
            if (index >= node->GetInputCount())
                return nullptr;
            Playable* source = node->GetInput(index);
            if (source == nullptr)
                return nullptr;
            if (source->GetKind() == 0)
                return static_cast<AnimationPlayable*>(source);
            node = source;
            index = 0;
        }
        return nullptr;
    }
    // Pre-order over the animation nodes of the subtree.
    static void AllocateTree(AnimationPlayable* root, const EvaluationConstant& constant);
    // Wiring that does not count as a topology change.
    static bool ConnectSilently(AnimationPlayable* source, AnimationPlayable* target, int32_t sourcePort,
                                int32_t targetPort);
    static void DisconnectSilently(AnimationPlayable* playable, int32_t index);
    // Around the root's Evaluate: clears the output mask and resets the poses; afterwards
    // fills every value no playable wrote with its default and turns the motion into
    // velocities.
    static void BeginEvaluation(const EvaluationConstant& constant, const EvaluationInput& input, NodeState& output);
    static void EndEvaluation(const EvaluationConstant& constant, const EvaluationInput& input, NodeState& output);

protected:
    void SetBound(bool bound) { m_Bound.store(bound, std::memory_order_release); }
    // A node of the sub-graph this playable owns is being deleted.
    virtual void OnSubGraphNodeDeleted() {}
    // Every flag cleared or set; without a pose flag the poses stay as they are.
    static void ResetNodeState(const EvaluationConstant& constant, NodeState& state);

private:
    void SetTopologyDirty(uint8_t dirty)
    {
        if (dirty == m_TopologyDirty)
            return;
        m_TopologyDirty = dirty;
        if (m_SubGraphOwner != nullptr)
            m_SubGraphOwner->m_DirtySubGraphNodes += dirty != 0 ? 1 : -1;
    }

    uint8_t m_TopologyDirty = 0;
    int32_t m_DirtySubGraphNodes = 0;
    AnimationPlayable* m_SubGraphOwner = nullptr;
    velmora::memory::VelmoraAllocator m_Allocator;
    std::atomic<bool> m_Bound{false};
};

// Values, mask, motion and human poses (masked) of source into destination.
void CopyAnimationNodeState(const velmora::animation::AnimationNodeState& source,
                            velmora::animation::AnimationNodeState& destination, bool rootMotion, bool human,
                            const velmora::human::HumanPoseMask& mask);
