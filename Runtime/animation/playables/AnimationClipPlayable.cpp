#include "Runtime/animation/playables/AnimationClipPlayable.h"

#include <atomic>
#include <cmath>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationScriptingClasses.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/director/DirectorFrameData.h"
#include "Runtime/animation/playables/AnimatorEvaluationConstant.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/ClipEvaluation.h"
#include "Runtime/animation/runtime/ClipValues.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/MotionOutputBlend.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/ValueArrayBlend.h"
#include "Runtime/animation/runtime/XformMath.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/DependencyList.h"

using namespace velmora::animation;
namespace human = velmora::human;

namespace {

// Puts the motion transform on the avatar's root-motion node in values: the chain down to
// that node is read from the values, the node's global transform becomes motion, its local
// one follows from its parent's global, the skeleton's first node becomes the identity, and
// the chain is written back.
void WriteRootMotionNode(const AnimatorEvaluationConstant& constant, const velmora::math::xform& motion,
                         ValueArray& values, velmora::memory::Allocator& alloc)
{
    namespace skeleton = velmora::skeleton;
    const AvatarConstant& avatar = *constant.avatarConstant;
    const skeleton::Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();
    const skeleton::SkeletonPose* defaults = avatar.m_DefaultPose.Get();
    if (chain == nullptr || chain->m_Count == 0 || map == nullptr || defaults == nullptr ||
        constant.nodeSlots == nullptr)
        return;
    // The chain's node standing for the avatar's root-motion node (its last one when the chain
    // was cut at it).
    int32_t node = static_cast<int32_t>(chain->m_Count) - 1;
    for (uint32_t i = 0; i < chain->m_Count && i < avatar.m_RootMotionSkeletonIndexCount; ++i) {
        if (map[i] == avatar.m_RootMotionNodeIndex) {
            node = static_cast<int32_t>(i);
            break;
        }
    }
    skeleton::SkeletonPose* local = skeleton::CreateSkeletonPose(*chain, alloc);
    skeleton::SkeletonPose* global = skeleton::CreateSkeletonPose(*chain, alloc);
    ValueArrayToPoseChain(*chain, *defaults, values, constant.nodeSlots, map, *local, node, -1);
    skeleton::SkeletonPoseComputeGlobal(*chain, *local, *global);
    velmora::math::xform* g = global->m_X.Get();
    velmora::math::xform* l = local->m_X.Get();
    g[node] = motion;
    const int32_t parent = chain->m_Nodes[node].m_ParentIndex;
    l[node] = parent >= 0 ? velmora::math::xformMul(velmora::math::xformInv(g[parent]), g[node]) : g[node];
    l[0] = velmora::math::xformIdentity();
    PoseChainToValueArray(*chain, *local, constant.nodeSlots, map, values, node, -1);
    skeleton::DestroySkeletonPose(global, alloc);
    skeleton::DestroySkeletonPose(local, alloc);
}

} // namespace

AnimationClipPlayable::AnimationClipPlayable()
{
    SetFlags(kPlayableCannotChangeInputs);
    SetAnimationKind(kClipNode);
    // Until a state playback says otherwise the clip plays at its own speed.
    m_StateInfo.m_Speed = 1.0f;
    m_StateInfo.m_SpeedMultiplier = 1.0f;
}

AnimationClipPlayable::~AnimationClipPlayable()
{
    // A node deleted without its OnDestroy still gives its clip memory back.
    if (m_Memory.clipMemory != nullptr)
        DestroyClipMemory(m_Memory.clipMemory, GetAllocator());
    DestroyClipValueBuffer(m_Memory.sampled, GetAllocator());
    SetAnimationKind(kAnimationNode);
}

ScriptingClassPtr AnimationClipPlayable::GetManagedClass() const
{
    return GetAnimationModuleScriptingClasses().animationClipPlayable;
}

void AnimationClipPlayable::PrepareFrame(const DirectorFrameData& frame)
{
    if (GetPlayState() == kPlayStatePaused || frame.frameCounter == m_LastFrame)
        return;
    const float step = static_cast<float>(frame.time - frame.previousTime);
    m_PreviousTime = m_Time;
    m_Time += m_SpeedFactor * step;
    m_LastFrame = frame.frameCounter;
    m_EventFlags = kClipEventUndecided;
    if (m_FirstEvaluation == 1) {
        m_FirstEvaluation = 2;
    } else if (m_FirstEvaluation == 0 && step != 0.0f) {
        m_EventFlags = kClipEventIncludeStart;
        m_FirstEvaluation = 1;
    }
}

void AnimationClipPlayable::SetDuration(double)
{
    WarningString("Cannot set duration on AnimationClipPlayable, the duration is inherited from its AnimationClip");
}

void AnimationClipPlayable::SetTime(double time)
{
    m_PreviousTime = m_Time;
    m_Time = static_cast<float>(time);
}

void AnimationClipPlayable::OnDestroy()
{
    if (IsBound())
        FreeClipRecords();
    AnimationPlayable::OnDestroy();
}

void AnimationClipPlayable::ReleaseBindings()
{
    AnimationClipPlayable::OnDestroy();
}

void AnimationClipPlayable::SetClip(const AnimationClip* clip)
{
    if (m_Clip != clip)
        AnimationClip::BumpEventsEpoch();
    m_Clip = clip;
    Playable::SetDuration(clip != nullptr ? static_cast<double>(GetClipLength(*clip)) : 0.0);
}

void AnimationClipPlayable::AllocateEvaluationMemory(const EvaluationConstant& constant)
{
    // The clip may have been set from another thread than the one binding.
    std::atomic_thread_fence(std::memory_order_acquire);
    const ClipRuntimeConstant* clipConstant = m_Clip != nullptr ? m_Clip->GetRuntimeConstant() : nullptr;
    std::atomic_thread_fence(std::memory_order_acquire);
    if ((m_Clip == nullptr && m_Memory.clipMemory != nullptr) || clipConstant != m_Memory.constant)
        ReleaseBindings();
    if (IsBound())
        return;
    BindClip(constant, clipConstant);
    SetBound(true);
}

void AnimationClipPlayable::BindClip(const EvaluationConstant& constant, const ClipRuntimeConstant* clipConstant)
{
    m_BoundClip = m_Clip;
    const ClipBindingMaps* entry = nullptr;
    for (uint32_t i = 0; m_Clip != nullptr && i < constant.clipCount; ++i) {
        if (constant.clips[i].clip == m_Clip) {
            entry = &constant.clips[i];
            break;
        }
    }
    // A clip outside the clip set has nothing to bind its values to.
    if (clipConstant != nullptr && entry != nullptr && clipConstant->m_Clip.Get() != nullptr) {
        m_Memory.maps = entry;
        const uint32_t curves =
            constant.allConstantsMatch != 0 ? entry->curveCount : ClipRuntimeConstantCurveCount(*clipConstant);
        m_Memory.constant = clipConstant;
        m_Memory.clipMemory = CreateClipMemory(*clipConstant->m_Clip.Get(), curves, GetAllocator());
        m_Memory.sampled = CreateClipValueBuffer(*clipConstant->m_Clip.Get(), GetAllocator());
    }
}

void AnimationClipPlayable::FreeClipRecords()
{
    if (m_Memory.clipMemory != nullptr)
        DestroyClipMemory(m_Memory.clipMemory, GetAllocator());
    DestroyClipValueBuffer(m_Memory.sampled, GetAllocator());
    m_Memory = Memory{};
    m_BoundClip = nullptr;
}

void AnimationClipPlayable::Evaluate(const EvaluationConstant& constant, const EvaluationInput& input,
                                     EvaluationOutput& output)
{
    output.footIK |= m_FootIK ? 1 : 0;
    NodeState& state = *output.state;
    // The state machine hands a bound node another clip when a state starts (a transition's
    // destination): the node takes the new clip's records at its first evaluation instead of
    // playing the default pose until the tree is bound again.
    if (IsBound() && m_Clip != nullptr && m_Clip != m_BoundClip) {
        FreeClipRecords();
        BindClip(constant, m_Clip->GetRuntimeConstant());
    }
    if (m_Memory.constant == nullptr) {
        if (m_NoDefaultValues) {
            ValueArrayMaskFill(*state.m_Mask, false);
        } else {
            ValueArrayMaskFill(*state.m_Mask, true);
            if (constant.defaultValues != nullptr)
                ValueArrayCopyMasked(*constant.defaultValues, *state.m_Values, *state.m_Mask);
        }
        ResetNodeState(constant, state);
        return;
    }
    EvaluateValues(constant, input, output);
}

void AnimationClipPlayable::EvaluateValues(const EvaluationConstant& constant, const EvaluationInput& input,
                                           EvaluationOutput& output)
{
    const ClipRuntimeConstant& clip = *m_Memory.constant;
    NodeState& state = *output.state;
    const bool poses = constant.human || constant.genericWithRootMotion;
    const float length = m_Clip != nullptr ? GetClipLength(*m_Clip) : 0.0f;

    // Values only (no pose, no additive reference, no loop pose, defaults given): the clip's
    // time mapped, its curves sampled and written out, as the full path below does.
    const ValueArray* givenDefaults =
        input.defaultValues != nullptr && !m_NoDefaultValues ? input.defaultValues : constant.defaultValues;
    if (!poses && input.additive == 0 && !(clip.m_Loop && clip.m_LoopBlend) && givenDefaults != nullptr) {
        const float u = length != 0.0f ? m_Time / length : 0.0f;
        float position = 0.0f;
        float cycles = 0.0f;
        const float sampleTime = MapClipTime(clip.m_Loop, position, cycles, u < 0.0f, u, clip.m_StartTime,
                                             clip.m_StopTime, clip.m_CycleOffset + m_CycleOffset, m_Speed);
        ClipValueBuffer& buffer = *m_Memory.sampled;
        EvaluateClipData(*clip.m_Clip.Get(), sampleTime, *m_Memory.clipMemory, buffer);
        ClipValuesToValueArray(*givenDefaults, buffer.m_Values, *m_Memory.maps, constant.keyStride, *state.m_Values,
                               *state.m_Mask, !m_NoDefaultValues);
        return;
    }

    velmora::memory::Allocator& alloc = GetAllocator();
    ClipInput clipInput{};
    clipInput.m_Time = length != 0.0f ? m_Time / length : 0.0f;
    clipInput.m_PreviousTime = length != 0.0f ? m_PreviousTime / length : 0.0f;
    if (input.avatarInput != nullptr) {
        const int32_t target = input.avatarInput->m_TargetIndex;
        clipInput.m_TargetIndex = target < 0 ? 0 : (target > 5 ? 5 : target);
        clipInput.m_TargetTime = input.avatarInput->m_TargetTime;
    }
    clipInput.m_Speed = m_Speed;
    clipInput.m_Mirror = m_Mirror;
    clipInput.m_CycleOffset = m_CycleOffset;

    float position = 0.0f;
    float cycles = 0.0f;
    const float sampleTime =
        MapClipTime(clip.m_Loop, position, cycles, clipInput.m_Time < 0.0f, clipInput.m_Time, clip.m_StartTime,
                    clip.m_StopTime, clip.m_CycleOffset + m_CycleOffset, m_Speed);

    if (constant.human && state.m_MotionOutput != nullptr)
        EvaluatePreviousTransforms(clip, clipInput, *state.m_MotionOutput, *m_Memory.clipMemory);
    else if (constant.genericWithRootMotion && state.m_MotionOutput != nullptr)
        EvaluateClipRootMotion(clip, clipInput, *state.m_MotionOutput, *m_Memory.clipMemory);

    const ClipData& data = *clip.m_Clip.Get();
    ClipValueBuffer* buffer = m_Memory.sampled;
    EvaluateClipData(data, sampleTime, *m_Memory.clipMemory, *buffer);

    const ValueArray* defaults = givenDefaults;
    ValueArray* fallback = nullptr;
    if (defaults == nullptr)
        defaults = fallback = CreateValueArray(constant.valuesConstant, alloc);
    ClipValuesToValueArray(*defaults, buffer->m_Values, *m_Memory.maps, constant.keyStride, *state.m_Values,
                           *state.m_Mask, !m_NoDefaultValues);

    const bool loopPose = clip.m_Loop && clip.m_LoopBlend;
    ValueArray* start = nullptr;
    ValueArray* stop = nullptr;
    ValueArray* reference = nullptr;
    if (input.additive != 0 || loopPose) {
        start = CreateValueArray(constant.valuesConstant, alloc);
        stop = CreateValueArray(constant.valuesConstant, alloc);
        reference = CreateValueArray(constant.valuesConstant, alloc);
        ClipStartStopToValueArrays(clip, *m_Memory.maps, *state.m_Mask, *start, *stop, *reference);
    }

    if (poses && state.m_MotionOutput != nullptr) {
        MotionOutput& motion = *state.m_MotionOutput;
        if (constant.human && state.m_HumanPose != nullptr) {
            EvaluateClip(clip, clipInput, *buffer, motion, *state.m_HumanPose, *m_Memory.clipMemory);
            if (input.additive != 0) {
                human::HumanPose referencePose;
                human::HumanPoseInit(referencePose);
                if (clip.m_ReferenceValues.Get() != nullptr)
                    HumanPoseFromValues(clip, clip.m_ReferenceValues.Get(), referencePose);
                else
                    HumanPoseFromStartValues(clip, clip.m_StartStopValues.Get(), referencePose);
                if (clip.m_Mirror)
                    human::HumanPoseMirror(referencePose);
                velmora::math::xform& root = state.m_HumanPose->m_BodyX;
                root = velmora::math::xformMul(motion.m_MotionX, root);
                human::HumanPoseSub(*state.m_HumanPose, *state.m_HumanPose, referencePose);
                for (human::HumanGoal& goal : state.m_HumanPose->m_GoalList)
                    goal.m_X = velmora::math::xformIdentity();
                MotionOutputReset(motion);
            }
            if (state.m_HumanPoseBase != nullptr)
                human::HumanPoseCopy(*state.m_HumanPoseBase, *state.m_HumanPose, false);
        } else if (constant.avatarConstant != nullptr && constant.avatarConstant->m_RootMotionNodeIndex >= 0) {
            if (input.additive != 0) {
                MotionOutputReset(motion);
            } else {
                WriteRootMotionNode(constant, motion.m_MotionX, *state.m_Values, alloc);
                if (loopPose) {
                    WriteRootMotionNode(constant, motion.m_MotionStartX, *start, alloc);
                    WriteRootMotionNode(constant, motion.m_MotionStopX, *stop, alloc);
                }
            }
        }
        const int32_t gravity = constant.gravityWeightIndex;
        if (gravity >= 0 && static_cast<uint32_t>(gravity) < state.m_Mask->m_FloatCount &&
            state.m_Mask->m_FloatValues[gravity] != 0)
            motion.m_GravityWeight = state.m_Values->m_FloatValues[gravity];
        else if (constant.human ||
                 (constant.avatarConstant != nullptr && constant.avatarConstant->m_RootMotionNodeIndex >= 0))
            motion.m_GravityWeight = clip.m_KeepHeight ? 1.0f : 0.0f;
        else
            motion.m_GravityWeight = 1.0f;
        if (input.avatarInput == nullptr || !input.avatarInput->m_VelocityBlending) {
            const float d = motion.m_DeltaTime;
            for (velmora::math::float4* v : {&motion.m_Velocity, &motion.m_AngularVelocity})
                *v = velmora::math::float4{v->x * d, v->y * d, v->z * d, v->w * d};
        }
    }

    if (input.additive != 0)
        ValueArraySubtract(*reference, *state.m_Values, *state.m_Mask);
    else if (loopPose)
        ValueArrayAddWeightedDifference(*stop, *start, *state.m_Values, *state.m_Mask, cycles);

    for (ValueArray* values : {start, stop, reference, fallback})
        if (values != nullptr)
            DestroyValueArray(values, alloc);
}

void AnimationClipPlayable::CollectClips(dynamic_array<const AnimationClip*>& clips)
{
    if (m_Clip != nullptr && m_Clip->IsBeingDestroyed())
        SetClip(nullptr);
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectClips(clips);
}

void AnimationClipPlayable::LinkControllerUsers(DependencyList* users)
{
    if (users != nullptr && m_Clip != nullptr && !m_Clip->IsBeingDestroyed())
        AddDependency(*users, m_Clip->GetDependencies());
    AnimationPlayable::LinkControllerUsers(users);
}

void AnimationClipPlayable::CollectEvents(dynamic_array<EventWindow>& events, float weight)
{
    const ClipRuntimeConstant* clip = m_Memory.constant;
    const bool edges = (m_EventFlags & (kClipEventIncludeStart | kClipEventEndAtTransition)) != 0;
    if (m_FirstEvaluation != 0 && m_Clip != nullptr && clip != nullptr && !m_Clip->GetEvents().empty() &&
        (weight > 0.0f || edges)) {
        const float lengthOrZero = GetClipLength(*m_Clip);
        const float length = lengthOrZero != 0.0f ? lengthOrZero : 1.0f;
        const float speed = m_Speed * m_StateInfo.m_SpeedMultiplier;
        const float offset = clip->m_CycleOffset + m_CycleOffset;
        const float startNormalised = m_PreviousTime / length;
        const float endNormalised = m_Time / length;
        float position = 0.0f;
        float startCycles = 0.0f;
        float endCycles = 0.0f;
        float start = MapClipTime(clip->m_Loop, position, startCycles, startNormalised < 0.0f, startNormalised,
                                  clip->m_StartTime, clip->m_StopTime, offset, m_Speed);
        float end = MapClipTime(clip->m_Loop, position, endCycles, endNormalised < 0.0f, endNormalised,
                                clip->m_StartTime, clip->m_StopTime, offset, m_Speed);
        if (endCycles > startCycles && speed > 0.0f)
            end += length * (endCycles - startCycles);
        else if (endCycles < startCycles && speed < 0.0f)
            end -= length * (startCycles - endCycles);
        if ((m_EventFlags & kClipEventIncludeStart) != 0) {
            start += speed > 0.0f ? -1e-6f : 1e-6f;
        } else if ((m_EventFlags & kClipEventEndAtTransition) != 0 && clip->m_Loop && m_StateMachineMemory != nullptr) {
            const StateMachineMemory& machine = *m_StateMachineMemory;
            float wholeCycles = 0.0f;
            const float transitionStart = machine.m_TransitionStartTime;
            const float t = MapClipTime(true, position, wholeCycles, transitionStart < 0.0f, transitionStart,
                                        clip->m_StartTime, clip->m_StopTime, offset, m_Speed);
            const float k = wholeCycles != 0.0f && t == 0.0f ? 1.0f : 0.0f;
            const float limit =
                t + length * k +
                (machine.m_FixedTransition ? machine.m_TransitionDuration : length * machine.m_TransitionDuration);
            if (limit <= end) {
                end = limit;
                if (start > limit)
                    start = limit;
            }
        }
        EventWindow window;
        window.clip = m_Clip;
        window.endTime = end;
        window.startTime = start;
        window.stateInfo = m_StateInfo;
        window.clipInstanceID = m_Clip->GetInstanceID();
        window.weight = weight;
        window.speed = speed;
        events.push_back(window);
    }
    AnimationPlayable::CollectEvents(events, weight);
}
