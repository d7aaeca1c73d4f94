// The Animator's update passes: every Animator of a phase is prepared (bound, timed and its
// graph evaluated) and evaluated (human pose, IK, pose write-back) in job waves, a few
// Animators per job and one group per wave, with the script-visible steps on the main thread
// between the waves. Also the per-Animator steps: graph evaluation with the root-motion
// results, root motion applied to the transform, and the pose written to the hierarchy.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/animation/AnimationEvents.h"
#include "Runtime/animation/Animator.h"
#include "Runtime/animation/bindings/AnimationWriteBack.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/director/DirectorJobs.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/playables/StateMachineBehaviourMessages.h"
#include "Runtime/animation/runtime/AnimationMemoryBlob.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/AvatarSteps.h"
#include "Runtime/animation/runtime/ClipValues.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/RootMotion.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"

using namespace velmora::animation;
using velmora::math::float4;

namespace {

// Job arrays of up to this many entries live on the stack (n * 16 + 15 <= 1999 bytes).
constexpr size_t kStackJobEntries = 124;

uint32_t s_JobArrayAllocations = 0;

// The fewest Animators one job of a wave takes: a job costs about as much as the write step of
// an Animator with a few bound values.
constexpr int32_t kMinimumAnimatorsPerJob = 4;

constexpr float kTinyLengthSquared = 1e-30f;

float4 NormalizedOrIdentity(const float4& q)
{
    if (!(velmora::math::dot(q, q) > kTinyLengthSquared))
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    return velmora::math::quatNormalize(q);
}

Vector3f ToVector(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const float4& q)
{
    Quaternionf r;
    r.x = q.x;
    r.y = q.y;
    r.z = q.z;
    r.w = q.w;
    return r;
}

bool HasHumanSkeleton(const AvatarConstant* constant)
{
    if (constant == nullptr || constant->m_Human.IsNull())
        return false;
    const velmora::skeleton::Skeleton* skeleton = constant->m_Human->m_HumanSkeleton.Get();
    return skeleton != nullptr && skeleton->m_Count > 0;
}

} // namespace

// The waves of one batch: the job array (on the stack when small) and the lists.
struct AnimatorUpdatePass
{
    explicit AnimatorUpdatePass(size_t n)
        : prepareList(kMemLabelTempAlloc), evaluateList(kMemLabelTempAlloc), humanList(kMemLabelTempAlloc)
    {
        jobs = reinterpret_cast<JobArrayEntry*>(stackJobs);
        if (n > kStackJobEntries) {
            heapJobs =
                static_cast<JobArrayEntry*>(VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, n * sizeof(JobArrayEntry), 16));
            jobs = heapJobs;
            ++s_JobArrayAllocations;
        }
        prepareList.Reserve(n);
        evaluateList.Reserve(n);
        humanList.Reserve(n);
    }
    ~AnimatorUpdatePass()
    {
        if (heapJobs != nullptr)
            VORLA_FREE(kMemLabelTempAlloc, heapJobs);
    }
    AnimatorUpdatePass(const AnimatorUpdatePass&) = delete;
    AnimatorUpdatePass& operator=(const AnimatorUpdatePass&) = delete;

    static void RunListedJob(void* userData, uint32_t index)
    {
        const JobArrayEntry& job = static_cast<const JobArrayEntry*>(userData)[index];
        job.m_Function(job.m_UserData);
    }

    // The step for every Animator of the list that is bound and passes the test, in jobs of
    // a few Animators each; waits for them.
    template <class Test> void RunWave(const dynamic_array<Animator*>& list, JobFunction function, Test test)
    {
        int32_t count = 0;
        for (Animator* animator : list)
            if (animator->IsBound() && test(*animator))
                jobs[count++] = JobArrayEntry{function, animator};
        if (count == 0)
            return;
        JobGroupHandle fence;
        DirectorJobBlocks blocks;
        blocks.Schedule(fence, &RunListedJob, jobs, count, kMinimumAnimatorsPerJob);
        for (int32_t i = 0; i < count; ++i)
            static_cast<Animator*>(jobs[i].m_UserData)->m_Fence = fence;
        WaitForJobGroup(fence);
        for (int32_t i = 0; i < count; ++i)
            static_cast<Animator*>(jobs[i].m_UserData)->m_Fence.Clear();
    }

    static void EvaluateJob(void* userData)
    {
        Animator& animator = *static_cast<Animator*>(userData);
        animator.EvaluateGraph();
        if ((animator.m_CallbackState & kAnimatorFiringEvents) == 0 && animator.m_RootPlayable != nullptr) {
            animator.m_CollectedEvents.clear();
            animator.m_RootPlayable->CollectEvents(animator.m_CollectedEvents, 1.0f);
        }
    }
    static void HumanPoseJob(void* userData)
    {
        Animator& animator = *static_cast<Animator*>(userData);
        AnimatorAvatarBinding& b = animator.m_AvatarBinding;
        bool singlePose = b.avatarInput->m_SkipSecondPose;
        if (!singlePose) {
            singlePose = true;
            for (AnimatorControllerPlayable* playable : animator.m_ControllerPlayables)
                if (playable->IsValid() && playable->GetLayerCount() > 1)
                    singlePose = false;
        }
        AvatarHumanToSkeleton(*b.avatarConstant, *b.avatarInput, *b.avatarOutput, *b.avatarMemory, *b.avatarWorkspace,
                              singlePose);
    }
    static void IKJob(void* userData)
    {
        Animator& animator = *static_cast<Animator*>(userData);
        AnimatorAvatarBinding& b = animator.m_AvatarBinding;
        if (!b.avatarWorkspace->m_IKPassRequested)
            return;
        AvatarGoalPass(*b.avatarConstant, *b.avatarOutput, *b.avatarMemory, *b.avatarWorkspace,
                       b.avatarWorkspace->m_GoalsFromPose);
        AvatarSkeletonFromHuman(*b.avatarConstant, *b.avatarOutput, b.avatarMemory->m_AvatarX, *b.avatarWorkspace);
    }
    static void WriteJob(void* userData)
    {
        Animator& animator = *static_cast<Animator*>(userData);
        if (!animator.m_PoseWritePending)
            return;
        animator.m_PoseWritePending = false;
        animator.WritePose();
    }

    alignas(16) unsigned char stackJobs[kStackJobEntries * sizeof(JobArrayEntry)];
    JobArrayEntry* jobs = nullptr;
    JobArrayEntry* heapJobs = nullptr;
    dynamic_array<Animator*> prepareList;
    dynamic_array<Animator*> evaluateList;
    dynamic_array<Animator*> humanList;
};

uint32_t Animator::GetJobArrayAllocationCount()
{
    return s_JobArrayAllocations;
}

void Animator::PrepareOutput(const dynamic_array<DirectorPrepareEntry>& entries)
{
    UpdateAnimators(entries, true, false, false);
}

void Animator::EvaluateOutput(const dynamic_array<DirectorPrepareEntry>& entries)
{
    UpdateAnimators(entries, false, true, false);
}

namespace {

// The first animation playable from root down input port (then input 0) through other nodes.
AnimationPlayable* FindEntryPlayable(Playable* root, int32_t port)
{
    Playable* node = root;
    int32_t index = port < 0 ? 0 : port;
    while (node != nullptr && node->GetKind() != 0) {
        if (index >= node->GetInputCount())
            return nullptr;
        node = node->GetInput(index);
        index = 0;
    }
    return static_cast<AnimationPlayable*>(node);
}

} // namespace

void Animator::UpdateAnimators(const dynamic_array<DirectorPrepareEntry>& entries, bool prepare, bool evaluate,
                               bool force)
{
    const size_t n = entries.size();
    if (n == 0)
        return;
    const PlayableGraph& firstGraph = *entries[0].graph;
    const float batchDelta = static_cast<float>(firstGraph.m_FrameData.time - firstGraph.m_FrameData.previousTime);
    const TimeManager* time = GetTimeManagerPtr();
    const float realDelta = time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
    const bool running = IsPlayerRunning();
    auto deltaOf = [&](const Animator& a) {
        return a.m_UpdateMode == kAnimatorUpdateUnscaledTime && running ? realDelta : batchDelta;
    };

    AnimatorUpdatePass pass(n);
    if (prepare) {
        for (const DirectorPrepareEntry& entry : entries) {
            // A graph stopped in this phase is still listed; its roots may be gone.
            if (entry.root == nullptr || entry.player == nullptr || entry.graph != entry.player->GetGraph())
                continue;
            AnimationPlayable* playable = FindEntryPlayable(entry.root, entry.port);
            if (playable == nullptr)
                continue;
            auto* animator = static_cast<Animator*>(entry.player);
            animator->SetRootPlayable(playable);
            if (!(animator->GetEnabled() || force) || !animator->EnsureBound())
                continue;
            const bool firstEval = animator->m_AvatarBinding.avatarMemory->m_FirstEval;
            if (firstEval || animator->m_Visible || animator->m_CullingMode != kAnimatorCullCompletely)
                pass.prepareList.push_back(animator);
        }
        for (Animator* animator : pass.prepareList) {
            // Its jobs still running read the avatar records that the delta (or a restored
            // recorded frame, which replaces the avatar memory) changes: they end first.
            if (!animator->m_Fence.IsEmpty())
                WaitForJobGroup(animator->m_Fence);
            animator->SetAvatarDeltaTime(deltaOf(*animator));
            animator->m_AvatarBinding.avatarMemory->m_SkeletonPoseOutputReady = false;
            const bool playback =
                animator->m_RecorderMode == 1 || (animator->m_RecorderMode == 2 && animator->m_Speed < 0);
            if (force || playback)
                animator->PrepareControllerDirect(animator->m_AvatarBinding.avatarInput->m_DeltaTime);
        }
        pass.RunWave(pass.prepareList, &AnimatorUpdatePass::EvaluateJob, [](Animator&) { return true; });

        // The script steps below may destroy any Animator of the list (the move callback
        // immediately): each is resolved by its id before it is used (see
        // ScriptingInvocation.h).
        dynamic_array<int32_t> prepareIDs(kMemLabelTempAlloc);
        prepareIDs.Reserve(pass.prepareList.size());
        for (Animator* animator : pass.prepareList)
            prepareIDs.push_back(animator->GetInstanceID());
        auto live = [&](size_t k) -> Animator* {
            Animator* animator = pass.prepareList[k];
            return Object::IDToPointer(prepareIDs[k]) == animator && animator->IsBound() ? animator : nullptr;
        };
        const bool disabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        for (size_t k = 0; k < pass.prepareList.size(); ++k) {
            if (Animator* animator = live(k))
                animator->FireCollectedEvents();
            if (Animator* animator = live(k))
                animator->SendStateMachineMessages(kStateEnterMessage | kStateExitMessage | kStateUpdateMessage);
        }
        SetDisableImmediateDestruction(disabled);
        for (size_t k = 0; k < pass.prepareList.size(); ++k) {
            if (Animator* animator = live(k))
                animator->ApplyRootMotion();
            if (Animator* animator = live(k)) {
                for (AnimatorControllerPlayable* playable : animator->m_ControllerPlayables)
                    playable->MarkEvaluated();
            }
        }
    }

    if (evaluate) {
        int32_t maxLayers = 0;
        for (const DirectorPrepareEntry& entry : entries) {
            if (entry.player == nullptr || entry.graph != entry.player->GetGraph())
                continue;
            auto* animator = static_cast<Animator*>(entry.player);
            if (!(animator->GetEnabled() || force) || !animator->EnsureBound() || !animator->m_Visible)
                continue;
            pass.evaluateList.push_back(animator);
            if (animator->IsHuman()) {
                // Only the human Animators walk the layers' IK callbacks: layers beyond theirs
                // would send nothing and write nothing.
                for (AnimatorControllerPlayable* playable : animator->m_ControllerPlayables) {
                    const int32_t layers = playable->IsValid() ? playable->GetLayerCount() : 0;
                    maxLayers = layers > maxLayers ? layers : maxLayers;
                }
                pass.humanList.push_back(animator);
                animator->m_AvatarBinding.avatarWorkspace->m_GoalsFromPose = true;
                animator->m_AvatarBinding.avatarWorkspace->m_IKPassRequested = true;
            }
            animator->m_PoseWritePending = true;
        }
        auto always = [](Animator&) { return true; };
        if (!pass.humanList.empty()) {
            pass.RunWave(pass.humanList, &AnimatorUpdatePass::HumanPoseJob, always);
            pass.RunWave(pass.humanList, &AnimatorUpdatePass::IKJob, always);
            pass.RunWave(pass.humanList, &AnimatorUpdatePass::WriteJob, always);
            for (int32_t layer = 0; layer < maxLayers; ++layer) {
                for (Animator* animator : pass.humanList) {
                    bool needsIK = false;
                    for (AnimatorControllerPlayable* playable : animator->m_ControllerPlayables) {
                        if (!animator->IsBound() || !playable->IsValid() || playable->GetLayerCount() <= layer)
                            continue;
                        const ControllerConstant* constant = playable->GetControllerRecords().constant;
                        if (constant != nullptr && constant->m_LayerArray[layer]->m_IKPass)
                            needsIK = true;
                    }
                    if (needsIK)
                        animator->SendIKCallbacks(layer);
                    if (animator->IsBound()) {
                        animator->m_AvatarBinding.avatarWorkspace->m_GoalsFromPose = false;
                        animator->m_AvatarBinding.avatarWorkspace->m_IKPassRequested = needsIK;
                        animator->m_PoseWritePending = needsIK;
                    }
                }
                pass.RunWave(pass.humanList, &AnimatorUpdatePass::IKJob, always);
                pass.RunWave(pass.humanList, &AnimatorUpdatePass::WriteJob, always);
            }
        }
        pass.RunWave(pass.evaluateList, &AnimatorUpdatePass::WriteJob, always);

        const bool disabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        for (Animator* animator : pass.evaluateList) {
            GameObject* go = animator->GetGameObjectPtr();
            if (go == nullptr || !go->IsActive() || !animator->IsBound())
                continue;
            const AvatarOutput& output = *animator->m_AvatarBinding.avatarOutput;
            if (output.m_Values != nullptr) {
                WriteFloatValues(*animator->m_SceneBindings, *output.m_Values);
                WritePPtrValues(*animator->m_SceneBindings, *output.m_Values);
            }
            if (!animator->IsBound())
                continue;
            if (animator->m_HasTransformHierarchy || animator->m_AvatarBinding.avatarConstant != nullptr)
                if (Transform* transform = animator->GetTransformPtr())
                    FlushTransformChanges(*transform);
            // Recorded before the first evaluation's mark is cleared: a recording played back
            // from its first frame starts as a first evaluation. Only a recording Animator
            // records (the test RecordFrame starts with).
            if (animator->m_RecorderMode == 2)
                animator->RecordFrame(deltaOf(*animator));
            if (batchDelta != 0.0f)
                animator->m_AvatarBinding.avatarMemory->m_FirstEval = false;
        }
        SetDisableImmediateDestruction(disabled);
    }
}

void Animator::SetAvatarDeltaTime(float deltaTime)
{
    if (m_RecorderMode == 2 && m_Speed < 0.0f)
        PlayRecordedFrame(m_Recorder.GetCurrentFrameTime() + deltaTime);
    else
        m_AvatarBinding.avatarInput->m_DeltaTime = deltaTime;
    AvatarInput& input = *m_AvatarBinding.avatarInput;
    if (m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f)) {
        input.m_DeltaTime = m_RecorderTimeOffset;
        m_RecorderTimeOffset = 0.0f;
    }
    input.m_VelocityBlending = m_LinearVelocityBlending;
}

void Animator::PrepareControllerDirect(float deltaTime)
{
    if (m_OwnControllerPlayable == nullptr)
        return;
    const AnimatorControllerPlayable::Memory& records = m_OwnControllerPlayable->GetControllerRecords();
    if (records.memory != nullptr && records.memory->m_FirstEval == 0 && (deltaTime != 0.0f || !GetEnabled()))
        records.memory->m_FirstEval = 1;
    DirectorFrameData frame;
    frame.previousTime = 0.0;
    frame.time = deltaTime;
    m_OwnControllerPlayable->UpdateController(frame, true);
    HandEvaluationConstant();
}

void Animator::CatchUpOnVisible()
{
    if (!EnsureBound())
        return;
    AvatarMemory& memory = *m_AvatarBinding.avatarMemory;
    const bool prepare = m_CullingMode == kAnimatorCullCompletely || memory.m_FirstEval;
    memory.m_FirstEval = true;
    memory.m_SkeletonPoseOutputReady = false;
    if (m_OwnControllerPlayable == nullptr || GetGraph() == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    PlayableGraphAdvanceTime(*GetGraph(), delta, time != nullptr ? time->GetTimeScale() : 1.0f);
    dynamic_array<DirectorPrepareEntry> one(kMemLabelTempAlloc);
    one.push_back(DirectorPrepareEntry{GetGraph(), this, 0, m_OwnControllerPlayable, 0, 0});
    UpdateAnimators(one, prepare, true, true);
}

// Evaluation and root motion.

void Animator::EvaluateGraph()
{
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_DeltaRotation = Quaternionf();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_AngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    AnimationPlayable* playable = m_OwnControllerPlayable != nullptr ? m_OwnControllerPlayable : m_RootPlayable;
    if (playable == nullptr || !IsBound())
        return;
    AnimatorAvatarBinding& b = m_AvatarBinding;
    AvatarOutput& avatarOutput = *b.avatarOutput;
    AnimationNodeState state{avatarOutput.m_Values, avatarOutput.m_ValuesMask, avatarOutput.m_MotionOutput,
                             avatarOutput.m_HumanPoseOutput,
                             b.avatarInput->m_SkipSecondPose ? nullptr : avatarOutput.m_HumanPoseBaseOutput};
    if (state.m_Values == nullptr || state.m_Mask == nullptr)
        return;
    const velmora::human::HumanPoseMask mask = velmora::human::FullHumanPoseMask();
    AnimationEvaluationInput input;
    input.avatarInput = b.avatarInput;
    input.additive = 0;
    input.humanPoseMask = &mask;
    input.defaultValues = nullptr;
    AnimationEvaluationOutput output;
    output.state = &state;
    output.footIK = 0;

    // The tree got the constant when it was bound (main thread); a root that lost its
    // evaluation memory since takes it again.
    if (!playable->IsBound())
        AnimationPlayable::AllocateTree(playable, m_EvaluationConstant);
    playable->PreEvaluate(m_EvaluationConstant, state);
    AnimationPlayable::BeginEvaluation(m_EvaluationConstant, input, state);
    playable->Evaluate(m_EvaluationConstant, input, output);
    AnimationPlayable::EndEvaluation(m_EvaluationConstant, input, state);
    b.avatarInput->m_FeetPassRequested = output.footIK != 0;

    const AvatarConstant& constant = *b.avatarConstant;
    AvatarComputePivot(constant, *b.avatarInput, *b.avatarMemory, *b.avatarWorkspace, avatarOutput);
    const bool humanSkeleton = HasHumanSkeleton(&constant);
    MotionOutput* motion = avatarOutput.m_MotionOutput;
    const float humanScale = humanSkeleton ? constant.m_Human->m_BodyScale : 1.0f;
    if (humanSkeleton && motion != nullptr)
        motion->m_TargetX.t = humanScale * motion->m_TargetX.t;
    // Target matching stays inactive: its start time is below 0.
    if (m_MatchStartTime >= 0.0f) {
    }
    const bool human = m_EvaluationConstant.human;
    if ((!human && !m_EvaluationConstant.genericWithRootMotion) || motion == nullptr)
        return;
    const float k = human ? humanScale : 1.0f;
    AvatarMemory& memory = *b.avatarMemory;
    float4 q = NormalizedOrIdentity(memory.m_AvatarX.q);
    float4 s = memory.m_AvatarX.s;
    const velmora::math::xform delta = MotionDeltaFromVelocity(*motion);
    using velmora::math::mul;
    using velmora::math::quatMulVec;
    m_DeltaPosition = ToVector(quatMulVec(q, k * mul(delta.t, s)));
    m_DeltaRotation = ToQuaternion(NormalizedOrIdentity(delta.q));
    m_Velocity = ToVector(quatMulVec(q, k * mul(motion->m_Velocity, s)));
    m_AngularVelocity = ToVector(quatMulVec(q, motion->m_AngularVelocity));
    AvatarApplyBodyDelta(constant, *b.avatarInput, avatarOutput, memory, *b.avatarWorkspace);
    const float4 t = memory.m_AvatarX.t;
    q = NormalizedOrIdentity(memory.m_AvatarX.q);
    s = memory.m_AvatarX.s;
    m_TargetPosition = ToVector(t + quatMulVec(q, mul(motion->m_TargetX.t, s)));
    m_TargetRotation = ToQuaternion(NormalizedOrIdentity(velmora::math::quatMul(q, motion->m_TargetX.q)));
    m_PivotPosition = ToVector(t + quatMulVec(q, k * mul(memory.m_Pivot, s)));
}

void Animator::ApplyRootMotion()
{
    Transform* transform = GetTransformPtr();
    GameObject* go = GetGameObjectPtr();
    if (transform == nullptr || go == nullptr)
        return;
    m_CallbackState |= kAnimatorApplyingRootMotion;
    const bool playback = m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f);
    if (playback) {
        if (m_ApplyRootMotion) {
            const AvatarMemory* memory = IsBound() ? m_AvatarBinding.avatarMemory : nullptr;
            transform->SetPositionAndRotation(
                memory != nullptr ? ToVector(memory->m_AvatarX.t) : Vector3f(0, 0, 0),
                memory != nullptr ? ToQuaternion(NormalizedOrIdentity(memory->m_AvatarX.q)) : Quaternionf());
        }
        if (IsBound() && RootHasAnimatedTransform(*m_SceneBindings, m_ApplyRootMotion))
            WriteRootTransform(*m_SceneBindings, *m_AvatarBinding.avatarOutput->m_Values, *transform,
                               m_ApplyRootMotion);
        m_CallbackState &= ~kAnimatorApplyingRootMotion;
        return;
    }
    bool handled = false;
    if (go->HasMessageReceiver(kOnAnimatorMove)) {
        // The receiver may destroy this Animator's GameObject at once (see
        // ScriptingInvocation.h): it is asked for by its id after the call.
        const int32_t selfID = GetInstanceID();
        go->SendMessage(kOnAnimatorMove, nullptr);
        if (Object::IDToPointer(selfID) != this)
            return;
        handled = true;
    }
    bool moved = false;
    if (HasStateMachineBehaviours()) {
        const bool disabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        moved = SendStateMachineMessages(kStateMoveMessage);
        SetDisableImmediateDestruction(disabled);
    }
    if (!handled && !moved) {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        if (IsBound() && RootHasAnimatedTransform(*m_SceneBindings, m_ApplyRootMotion))
            WriteRootTransform(*m_SceneBindings, *m_AvatarBinding.avatarOutput->m_Values, *transform,
                               m_ApplyRootMotion);
    }
    if (IsBound()) {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        m_AvatarBinding.avatarMemory->m_AvatarX.t = float4{position.x, position.y, position.z, 0.0f};
        m_AvatarBinding.avatarMemory->m_AvatarX.q = float4{rotation.x, rotation.y, rotation.z, rotation.w};
    }
    m_CallbackState &= ~kAnimatorApplyingRootMotion;
}

bool Animator::HasStateMachineBehaviours() const
{
    for (const AnimatorControllerPlayable* playable : m_ControllerPlayables)
        if (playable->HasStateMachineBehaviours())
            return true;
    return false;
}

bool Animator::SendStateMachineMessages(int32_t mask)
{
    if (m_RootPlayable == nullptr)
        return false;
    // Without behaviours there is nobody to call (and no list to copy).
    if (!HasStateMachineBehaviours())
        return false;
    // A callback may change the list.
    dynamic_array<AnimatorControllerPlayable*> playables(m_ControllerPlayables);
    bool sent = false;
    // After a call out (see ScriptingInvocation.h): whether the Animator is still bound, the
    // playable still its own and still running the constant read before the call (a behaviour
    // may have destroyed the controller, and the constant with it).
    auto unchanged = [this](const AnimatorControllerPlayable* playable, const ControllerConstant* constant) {
        return IsBound() &&
               std::find(m_ControllerPlayables.begin(), m_ControllerPlayables.end(), playable) !=
                   m_ControllerPlayables.end() &&
               playable->GetControllerRecords().constant == constant;
    };
    // Each message bit of b in order, to the behaviours of the state.
    auto sendBits = [&](AnimatorControllerPlayable& playable, const ControllerConstant* constant, int32_t layer,
                        int32_t state, int32_t b) {
        if (b == 0)
            return;
        AnimatorStateInfo info{};
        if (!playable.GetStateInfo(layer, state, info))
            return;
        for (int32_t bit = 1; bit <= kStateMachineExitMessage && unchanged(&playable, constant); bit <<= 1)
            if ((b & bit) != 0 && SendStateMessage(playable.GetSenderRecord(), info, layer, bit))
                sent = true;
    };
    for (AnimatorControllerPlayable* playable : playables) {
        const AnimatorControllerPlayable::Memory& records = playable->GetControllerRecords();
        if (records.constant == nullptr || records.memory == nullptr || records.workspace == nullptr ||
            !playable->HasStateMachineBehaviours() || records.memory->m_FirstEval == 0 || !IsBound())
            continue;
        const ControllerConstant& constant = *records.constant;
        for (uint32_t i = 0; i < constant.m_StateMachineCount && i < records.workspace->m_StateMachineCount; ++i) {
            const StateMachineOutput* output = records.workspace->m_StateMachineOutput[i];
            const StateMachineMemory* machine = records.memory->m_StateMachineMemory[i].Get();
            if (output == nullptr || machine == nullptr)
                continue;
            const int32_t currentBits = output->m_CurrentStateMessageMask;
            const int32_t nextBits = output->m_NextStateMessageMask;
            const bool exiting = (currentBits & kStateExitMessage) != 0;
            const int32_t first = exiting ? machine->m_ExitStateIndex : machine->m_CurrentStateIndex;
            const int32_t second = exiting ? machine->m_CurrentStateIndex : machine->m_NextStateIndex;
            for (uint32_t j = 0; j < constant.m_LayerCount; ++j) {
                if (constant.m_LayerArray[j]->m_StateMachineIndex != i)
                    continue;
                sendBits(*playable, &constant, static_cast<int32_t>(j), first, currentBits & mask);
                if (!unchanged(playable, &constant))
                    return sent;
                sendBits(*playable, &constant, static_cast<int32_t>(j), second, nextBits & mask);
                if (!unchanged(playable, &constant))
                    return sent;
            }
        }
    }
    return sent;
}

void Animator::FireCollectedEvents()
{
    // Nothing collected: the guard below would only clear an empty list.
    if ((m_CallbackState & kAnimatorFiringEvents) != 0 || m_CollectedEvents.empty())
        return;
    m_CallbackState |= kAnimatorFiringEvents;
    // Cleared and emptied on every exit, also when a script throws (managed exceptions come
    // back as values, but a native one must not leave the guard set).
    struct Guard
    {
        Animator& animator;
        ~Guard()
        {
            animator.m_CollectedEvents.clear();
            animator.m_CallbackState &= ~kAnimatorFiringEvents;
        }
    } guard{*this};
    if (!m_FireEvents || m_RootPlayable == nullptr)
        return;
    // A callback may update this Animator again; the nested pass collects nothing while the
    // guard is set, so the list stays as it is while it is walked by index.
    for (size_t i = 0; i < m_CollectedEvents.size(); ++i) {
        if (!IsBound())
            continue;
        AnimationClipEventWindow record = m_CollectedEvents[i];
        // An earlier event's script may have destroyed the clip: it is resolved by its id.
        if (record.clip == nullptr || Object::IDToPointer(record.clipInstanceID) != record.clip)
            continue;
        AnimatorClipInfo clipInfo{record.clipInstanceID, record.weight};
        FireAnimationEvents(*record.clip, *this, &record.stateInfo, &clipInfo, record.speed < 0.0f, record.startTime,
                            record.endTime);
    }
}

void Animator::RecordFrame(float deltaTime)
{
    if (m_Controller == 0 || m_OwnControllerPlayable == nullptr || m_RecorderMode != 2 || m_Speed < 0.0f || !IsBound())
        return;
    m_Recorder.AddFrame(*m_AvatarBinding.avatarMemory, m_OwnControllerPlayable->GetControllerRecords().memory,
                        m_Speed * deltaTime);
}

void Animator::PlayRecordedFrame(float time)
{
    AvatarPlaybackFrame frame;
    if (!m_Recorder.FindFrame(time, frame) || frame.avatarMemory == nullptr || !IsBound()) {
        m_RecorderTimeOffset = 0.0f;
        return;
    }
    AnimatorAvatarBinding& b = m_AvatarBinding;
    velmora::memory::VelmoraAllocator plain(kMemLabelAnimation);
    const bool controller = m_Controller != 0 && m_OwnControllerPlayable != nullptr;
    if (controller) {
        // Frames are restored as blobs: the avatar records become one plain block first.
        if (b.ownedMemorySize == 0) {
            size_t size = 0;
            if (AvatarMemory* block = CopyAvatarMemoryBlob(*b.avatarMemory, plain, &size)) {
                DestroyAvatarMemory(b.avatarMemory, m_AvatarAllocator);
                b.avatarMemory = block;
                b.ownedMemorySize = size;
            }
        }
        m_OwnControllerPlayable->CompactMemory();
    }
    m_RecorderLastTime = time;
    // In place when the block holds the frame; else a block of the frame's length (the
    // labelled allocation does not return null).
    if (b.ownedMemorySize < frame.avatarSize) {
        void* block = plain.Allocate(frame.avatarSize, 16);
        if (b.ownedMemorySize != 0)
            plain.Deallocate(b.avatarMemory);
        else
            DestroyAvatarMemory(b.avatarMemory, m_AvatarAllocator);
        b.avatarMemory = static_cast<AvatarMemory*>(block);
        b.ownedMemorySize = frame.avatarSize;
    }
    std::memcpy(static_cast<void*>(b.avatarMemory), frame.avatarMemory, frame.avatarSize);
    m_RecorderTimeOffset = time - frame.time;
    if (controller && frame.controllerMemory != nullptr)
        m_OwnControllerPlayable->RestoreMemory(*frame.controllerMemory);
}

void Animator::SendIKCallbacks(int32_t layer)
{
    m_CallbackState |= kAnimatorInIKCallbacks;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->HasMessageReceiver(kOnAnimatorIK)) {
        MessagePayload payload = {};
        payload.type = kMessageParameterInt;
        payload.intValue = layer;
        SendMessage(kOnAnimatorIK, &payload);
    }
    const bool disabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    SendStateMachineMessages(kStateIKMessage);
    SetDisableImmediateDestruction(disabled);
    m_CallbackState &= ~kAnimatorInIKCallbacks;
}

void Animator::ApplyBuiltinRootMotion()
{
    const bool playback = m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f);
    GameObject* go = GetGameObjectPtr();
    Transform* transform = GetTransformPtr();
    if ((m_CallbackState & kAnimatorApplyingRootMotion) == 0 || playback || go == nullptr || transform == nullptr)
        return;
    const AvatarMemory* memory = IsBound() ? m_AvatarBinding.avatarMemory : nullptr;
    const float4 q = memory != nullptr ? NormalizedOrIdentity(memory->m_AvatarX.q) : float4{0.0f, 0.0f, 0.0f, 1.0f};
    const MotionOutput* motion =
        m_AvatarBinding.avatarOutput != nullptr ? m_AvatarBinding.avatarOutput->m_MotionOutput : nullptr;
    AnimatorMoveData data{m_DeltaPosition, ToQuaternion(q), motion != nullptr ? motion->m_GravityWeight : 0.0f, false};
    MessagePayload payload;
    payload.type = kMessageParameterAnimatorMove;
    payload.pointerValue = &data;
    go->SendMessage(kOnAnimatorMoveBuiltin, &payload);
    const bool moving = m_Velocity.x != 0.0f || m_Velocity.y != 0.0f || m_Velocity.z != 0.0f ||
                        m_AngularVelocity.x != 0.0f || m_AngularVelocity.y != 0.0f || m_AngularVelocity.z != 0.0f;
    if (data.handled || !IsBound() || !moving)
        return;
    transform->SetPositionAndRotation(ToVector(memory->m_AvatarX.t), ToQuaternion(q));
    ++m_BuiltinMoves;
}

void Animator::WritePose()
{
    if (!IsBound())
        return;
    AnimatorAvatarBinding& b = m_AvatarBinding;
    const AvatarConstant& constant = *b.avatarConstant;
    AvatarOutput& output = *b.avatarOutput;
    const bool humanSkeleton = HasHumanSkeleton(&constant);
    if (m_HasTransformHierarchy) {
        if (humanSkeleton && b.skeletonBindings != nullptr && output.m_SkeletonPoseOutput != nullptr)
            WriteSkeletonPose(*b.skeletonBindings, *output.m_SkeletonPoseOutput, 1);
        if (output.m_Values != nullptr)
            WriteTransformValues(*m_SceneBindings, *output.m_Values, GetTransformPtr());
        return;
    }
    const velmora::skeleton::Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    if (skeleton == nullptr || skeleton->m_Count == 0 || output.m_SkeletonPoseOutput == nullptr ||
        output.m_SkeletonAffinePoseOutput == nullptr || output.m_Values == nullptr ||
        constant.m_AvatarSkeletonPose.IsNull())
        return;
    const int32_t* skip = humanSkeleton ? constant.m_HumanSkeletonReverseIndexArray.Get() : nullptr;
    ValueArrayToSkeletonPose(skeleton->m_Count, *constant.m_AvatarSkeletonPose.Get(), *output.m_Values,
                             m_SceneBindings->values.nodeSlots, *output.m_SkeletonPoseOutput, skip, 1);
    if (constant.m_Human.IsNull())
        output.m_SkeletonPoseOutput->m_X[0] = b.avatarMemory->m_AvatarX;
    velmora::skeleton::SkeletonPoseToAffine(*output.m_SkeletonPoseOutput, *output.m_SkeletonAffinePoseOutput);
    velmora::skeleton::SkeletonAffinePoseComputeGlobal(*skeleton, *output.m_SkeletonAffinePoseOutput,
                                                       *output.m_SkeletonAffinePoseOutput);
    const SkeletonTransformBindings* bindings = b.skeletonBindings;
    const velmora::skeleton::float4x4* global = output.m_SkeletonAffinePoseOutput->m_X.Get();
    for (uint64_t i = 0; bindings != nullptr && i < bindings->exposedCount; ++i) {
        const ExposedTransform& exposed = bindings->exposed[i];
        if (exposed.transform == nullptr || exposed.skeletonIndex < 0 ||
            static_cast<uint32_t>(exposed.skeletonIndex) >= skeleton->m_Count)
            continue;
        Vector3f position, scale;
        Quaternionf rotation;
        ExposedTransformLocal(&global[0].m_Col[0].x, &global[exposed.skeletonIndex].m_Col[0].x, position, rotation,
                              scale);
        exposed.transform->SetLocalPositionNoNotify(position);
        exposed.transform->SetLocalRotationNoNotify(rotation);
        if (m_SceneBindings->scaleFlags != nullptr && m_SceneBindings->scaleFlags[i] != 0)
            exposed.transform->SetLocalScaleNoNotify(scale);
    }
    b.avatarMemory->m_SkeletonPoseOutputReady = true;
}

void ExposedTransformLocal(const float* root, const float* node, Vector3f& position, Quaternionf& rotation,
                           Vector3f& scale)
{
    // Columns of four floats: x, y, z axes, translation.
    auto at = [](const float* m, int column, int row) { return m[column * 4 + row]; };
    float inv[3][3];
    const float a = at(root, 0, 0), b = at(root, 1, 0), c = at(root, 2, 0);
    const float d = at(root, 0, 1), e = at(root, 1, 1), f = at(root, 2, 1);
    const float g = at(root, 0, 2), h = at(root, 1, 2), k = at(root, 2, 2);
    const float cofactor00 = e * k - f * h, cofactor01 = f * g - d * k, cofactor02 = d * h - e * g;
    const float determinant = a * cofactor00 + b * cofactor01 + c * cofactor02;
    if (std::fabs(determinant) < 1e-30f) {
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                inv[r][col] = r == col ? 1.0f : 0.0f;
    } else {
        const float s = 1.0f / determinant;
        inv[0][0] = cofactor00 * s;
        inv[0][1] = (c * h - b * k) * s;
        inv[0][2] = (b * f - c * e) * s;
        inv[1][0] = cofactor01 * s;
        inv[1][1] = (a * k - c * g) * s;
        inv[1][2] = (c * d - a * f) * s;
        inv[2][0] = cofactor02 * s;
        inv[2][1] = (b * g - a * h) * s;
        inv[2][2] = (a * e - b * d) * s;
    }
    auto apply = [&inv](float x, float y, float z) {
        return Vector3f(inv[0][0] * x + inv[0][1] * y + inv[0][2] * z, inv[1][0] * x + inv[1][1] * y + inv[1][2] * z,
                        inv[2][0] * x + inv[2][1] * y + inv[2][2] * z);
    };
    const Vector3f x = apply(at(node, 0, 0), at(node, 0, 1), at(node, 0, 2));
    const Vector3f y = apply(at(node, 1, 0), at(node, 1, 1), at(node, 1, 2));
    const Vector3f z = apply(at(node, 2, 0), at(node, 2, 1), at(node, 2, 2));
    position = apply(at(node, 3, 0) - at(root, 3, 0), at(node, 3, 1) - at(root, 3, 1), at(node, 3, 2) - at(root, 3, 2));

    auto dot = [](const Vector3f& u, const Vector3f& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    auto cross = [](const Vector3f& u, const Vector3f& v) {
        return Vector3f(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    };
    const float xLength = std::sqrt(dot(x, x));
    Vector3f xHat(1, 0, 0), yHat(0, 1, 0), zHat(0, 0, 1);
    bool identity = !(xLength > 1e-30f);
    if (!identity) {
        xHat = Vector3f(x.x / xLength, x.y / xLength, x.z / xLength);
        const float along = dot(xHat, y);
        const Vector3f yOrtho(y.x - along * xHat.x, y.y - along * xHat.y, y.z - along * xHat.z);
        const float yLength = std::sqrt(dot(yOrtho, yOrtho));
        identity = !(yLength > 1e-30f);
        if (!identity) {
            yHat = Vector3f(yOrtho.x / yLength, yOrtho.y / yLength, yOrtho.z / yLength);
            zHat = cross(xHat, yHat);
        }
    }
    if (identity) {
        xHat = Vector3f(1, 0, 0);
        yHat = Vector3f(0, 1, 0);
        zHat = Vector3f(0, 0, 1);
    }
    // The quaternion of the basis (columns xHat, yHat, zHat).
    const float m00 = xHat.x, m11 = yHat.y, m22 = zHat.z;
    const float trace = m00 + m11 + m22;
    Quaternionf q;
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q.w = 0.25f / s;
        q.x = (yHat.z - zHat.y) * s;
        q.y = (zHat.x - xHat.z) * s;
        q.z = (xHat.y - yHat.x) * s;
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q.w = (yHat.z - zHat.y) / s;
        q.x = 0.25f * s;
        q.y = (yHat.x + xHat.y) / s;
        q.z = (zHat.x + xHat.z) / s;
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q.w = (zHat.x - xHat.z) / s;
        q.x = (yHat.x + xHat.y) / s;
        q.y = 0.25f * s;
        q.z = (zHat.y + yHat.z) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q.w = (xHat.y - yHat.x) / s;
        q.x = (zHat.x + xHat.z) / s;
        q.y = (zHat.y + yHat.z) / s;
        q.z = 0.25f * s;
    }
    rotation = q;
    scale = Vector3f(xLength, dot(yHat, y), dot(zHat, z));
}
