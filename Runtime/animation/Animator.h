// Animator (class 95): the component that animates its GameObject's hierarchy. It is a
// director player whose root playable is its own controller playable (for m_Controller) or
// any animation playable played on it; it binds avatar and animated values to its
// hierarchy, culls by the visibility of the renderers below it, and hands the director two
// callbacks through which all Animators of a phase are prepared and evaluated together in
// job waves (AnimatorUpdate.cpp), with root motion and pose write-back.
#pragma once

#include <cstdint>

#include "Runtime/animation/AvatarPlayback.h"
#include "Runtime/animation/director/DirectorPlayer.h"
#include "Runtime/animation/playables/AnimatorEvaluationConstant.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/DependencyList.h"

class AnimationClip;
class AnimationPlayable;
class AnimatorControllerPlayable;
class Avatar;
class RuntimeAnimatorController;
class Transform;
struct DirectorPrepareEntry;
struct StateMachineBehaviourSenderRecord;

namespace velmora::animation {
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ClipSetBindings;
struct ControllerConstant;
struct SceneBindings;
struct SkeletonTransformBindings;
struct AnimationClipEventWindow;
} // namespace velmora::animation

enum AnimatorCullingMode : int32_t
{
    kAnimatorAlwaysAnimate = 0,
    kAnimatorCullUpdateTransforms = 1,
    kAnimatorCullCompletely = 2,
};

enum AnimatorUpdateMode : int32_t
{
    kAnimatorUpdateNormal = 0,
    kAnimatorUpdatePhysics = 1,
    kAnimatorUpdateUnscaledTime = 2,
};

enum AnimatorCallbackBits : uint32_t
{
    kAnimatorApplyingRootMotion = 1u << 1,
    kAnimatorInIKCallbacks = 1u << 2,
    kAnimatorFiringEvents = 1u << 3,
};

// The avatar's runtime records bound to the hierarchy.
struct AnimatorAvatarBinding
{
    velmora::animation::AvatarConstant* avatarConstant = nullptr;
    velmora::animation::AvatarInput* avatarInput = nullptr;
    velmora::animation::AvatarOutput* avatarOutput = nullptr;
    velmora::animation::AvatarMemory* avatarMemory = nullptr;
    velmora::animation::AvatarWorkspace* avatarWorkspace = nullptr;
    velmora::animation::SkeletonTransformBindings* skeletonBindings = nullptr;
    // Not 0: the avatar memory is a plain labelled block (restored by the recorder).
    uint64_t ownedMemorySize = 0;
    bool ownsAvatarConstant = false;
    bool bound = false;
};

// The parameter of "OnAnimatorMoveBuiltin".
struct AnimatorMoveData
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    float gravityWeight;
    bool handled;
};

class Animator : public DirectorPlayer
{
    VORLA_OBJECT_CLASS(Animator, DirectorPlayer, 95)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Animator(MemoryLabel label, CreationMode mode);
    ~Animator() override;

    static void InitializeClass();
    static void CleanupClass();

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override {}
    void Reset() override;
    void Deactivate(int mode) override;
    void FixedUpdate() override {}

    // The prepare (phase 3, or 0 with physics updates) and evaluate (4, or 1) callbacks.
    void RegisterOutputs(dynamic_array<DirectorOutputRecord>& outputs) override;
    void OnGraphTopologyChanged(const DirectorFrameData& frame, Playable* root, int32_t port) override;
    int32_t GetUpdateMode() const override;
    // Plays root; the first animation playable down its input 0 becomes the root playable.
    void Play(Playable* root, ScriptingObjectPtr playerData) override;
    void SetGraphPhase() override;
    // Only while bound: bit 0 position, bit 1 rotation, bit 3 scale into the avatar memory.
    virtual void OnTransformChanged(int mask);
    // The own controller playable's sender record while a controller is played, else null.
    virtual const StateMachineBehaviourSenderRecord* GetControllerPlayableSenderData() const;

    // Binding.
    void Rebind();
    void ClearBindings();
    bool EnsureBound();
    void SetRootPlayable(AnimationPlayable* playable);
    bool IsBound() const { return m_AvatarBinding.bound && m_SceneBindings != nullptr; }
    void ClearControllerBindings();
    void ReleaseControllerPlayables();
    void WriteBackBindingValues();

    // Culling.
    void InitializeVisibilityCulling();
    void ReleaseCullingRenderers();
    void OnVisibilityChanged(bool visible);
    void OnRendererEvent(Object* renderer, int eventType);
    void ClearMaterialPropertyBlocks();
    void CollectMaterialBindingRenderers();

    Avatar* GetAvatar() const;
    const velmora::animation::AvatarConstant* GetAvatarConstant();
    bool IsHuman() const;
    void UpdateEvaluationConstant();
    // The avatar root: the own transform unless the avatar's skeleton matches a transform
    // below it better.
    Transform& GetAvatarRoot() const;

    // Settings.
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode);
    int32_t GetAnimatorUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool blending) { m_LinearVelocityBlending = blending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    int32_t GetControllerID() const { return m_Controller; }
    // Rebinds (the new controller is played).
    void SetController(int32_t instanceID);
    int32_t GetAvatarID() const { return m_Avatar; }
    void SetAvatar(int32_t instanceID);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool IsVisible() const { return m_Visible; }
    uint32_t GetCallbackState() const { return m_CallbackState; }

    const dynamic_array<int32_t>& GetCullingRenderers() const { return m_CullingRenderers; }
    const dynamic_array<int32_t>& GetMaterialBindingRenderers() const { return m_MaterialBindingRenderers; }
    const AnimatorAvatarBinding& GetAvatarBinding() const { return m_AvatarBinding; }
    const velmora::animation::SceneBindings* GetSceneBindings() const { return m_SceneBindings; }
    const velmora::animation::AnimatorEvaluationConstant& GetEvaluationConstant() const { return m_EvaluationConstant; }
    AnimatorControllerPlayable* GetOwnControllerPlayable() const { return m_OwnControllerPlayable; }
    AnimationPlayable* GetRootPlayable() const { return m_RootPlayable; }
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    // The trigger parameter of the first controller playable under the root set or reset; the
    // controller playable's result code, 64 without a root or controller playable.
    int32_t SetTriggerString(uint32_t id);
    int32_t ResetTriggerString(uint32_t id);
    // m_Controller resolved; null when the reference does not resolve.
    RuntimeAnimatorController* GetRuntimeAnimatorController() const { return GetController(); }
    JobGroupHandle* GetFenceAddress() { return &m_Fence; }

    // Root-motion results of the last evaluation (world space; the rotation relative to the body).
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Vector3f& GetAngularVelocity() const { return m_AngularVelocity; }
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    // Times the built-in root motion moved the transform (diagnostics).
    uint32_t GetBuiltinMoveCount() const { return m_BuiltinMoves; }

    // The update passes over one phase's entries (AnimatorUpdate.cpp).
    static void UpdateAnimators(const dynamic_array<DirectorPrepareEntry>& entries, bool prepare, bool evaluate,
                                bool force);
    static void PrepareOutput(const dynamic_array<DirectorPrepareEntry>& entries);
    static void EvaluateOutput(const dynamic_array<DirectorPrepareEntry>& entries);
    // Batches whose job array did not fit on the stack (diagnostics).
    static uint32_t GetJobArrayAllocationCount();

    // Per-Animator steps of the passes.
    void EvaluateGraph();
    void ApplyRootMotion();
    void ApplyBuiltinRootMotion();
    void WritePose();

    // Script callbacks of the passes. State-machine behaviour messages of the mask to the
    // current and next (or exit and current) states of every controller playable; whether a
    // behaviour method ran.
    bool SendStateMachineMessages(int32_t mask);
    // Whether any controller playable has state-machine behaviours (else no message is sent).
    bool HasStateMachineBehaviours() const;
    // The events collected by the last evaluation, fired once (no re-entry); the list is
    // emptied in every case.
    void FireCollectedEvents();
    // "OnAnimatorIK" with the layer, then the IK state-machine messages.
    void SendIKCallbacks(int32_t layer);
    // In recording mode (2, speed not negative) with a controller: the frame, speed x delta
    // after the last one.
    void RecordFrame(float deltaTime);
    // Restores the recorded frame at `time` (the last not later): avatar memory and, with a
    // controller, its memory; the time left over becomes the pending time offset.
    void PlayRecordedFrame(float time);
    void SetAvatarDeltaTime(float deltaTime);
    void PrepareControllerDirect(float deltaTime);

    // Scripts' class tables go: every Animator drops its controller bindings.
    static void OnScriptCachesCleared();

protected:
    void JoinUpdateManager() override;
    void LeaveUpdateManager() override;

private:
    friend struct AnimatorUpdatePass;
    friend struct AnimatorTestAccess;

    void InitializeAvatarBinding();
    void ReleaseAvatarBinding();
    void BindController();
    void CreateControllerBindings(const velmora::animation::ControllerConstant* constant,
                                  const velmora::animation::ClipSetBindings* source);
    void SetupControllerPlayable();
    void DestroyOwnControllerPlayable();
    void CollectClips();
    void HandEvaluationConstant();
    void UnregisterDependencies();
    bool AnyCullingRendererVisible() const;
    void CatchUpOnVisible();
    RuntimeAnimatorController* GetController() const;
    AnimatorControllerPlayable* FirstControllerPlayable();
    static void OnDependencyChanged(void* owner);
    static void OnRendererEventCallback(void* userData, Object* sender, int eventType);

    velmora::animation::AnimatorEvaluationConstant m_EvaluationConstant;
    bool m_Visible = false;
    int32_t m_CullingMode = kAnimatorAlwaysAnimate;
    int32_t m_UpdateMode = kAnimatorUpdateNormal;
    uint32_t m_CallbackState = 0;
    int32_t m_Avatar = 0;
    int32_t m_Controller = 0;
    velmora::memory::VelmoraAllocator m_Allocator;
    AnimatorAvatarBinding m_AvatarBinding;
    velmora::memory::VelmoraAllocator m_AvatarAllocator;
    velmora::animation::SceneBindings* m_SceneBindings = nullptr;
    const velmora::animation::ClipSetBindings* m_ClipSetBindings = nullptr;
    // Clip-set bindings built here from a played playable's clips (not a controller's).
    velmora::animation::ClipSetBindings* m_OwnedClipSetBindings = nullptr;
    velmora::memory::VelmoraAllocator m_BindingsAllocator;
    JobGroupHandle m_Fence;

    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_Velocity;
    Vector3f m_AngularVelocity;
    Vector3f m_PivotPosition;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    // Target matching: inactive while the start time is below 0 (nothing here starts it).
    float m_MatchStartTime = -1.0f;
    int32_t m_MatchTargetState = -1;
    Vector3f m_MatchPosition;
    Quaternionf m_MatchRotation;
    Vector3f m_MatchPositionWeights{1.0f, 1.0f, 1.0f};
    float m_MatchRotationWeight = 0.0f;

    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    float m_Speed = 1.0f;
    bool m_FireEvents = true;
    dynamic_array<int32_t> m_CullingRenderers;
    dynamic_array<int32_t> m_MaterialBindingRenderers;
    DependencyNode m_AvatarDependency;
    DependencyList m_AssetDependencies;
    int32_t m_RecorderMode = 0;
    float m_RecorderTimeOffset = 0.0f;
    float m_RecorderLastTime = 0.0f;
    AvatarPlayback m_Recorder{kMemLabelAnimation};
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;
    dynamic_array<velmora::animation::AnimationClipEventWindow> m_CollectedEvents;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables;
    dynamic_array<const AnimationClip*> m_Clips;
    AnimatorControllerPlayable* m_OwnControllerPlayable = nullptr;
    AnimationPlayable* m_RootPlayable = nullptr;
    // Set for every evaluated Animator, cleared by the write that consumes it.
    bool m_PoseWritePending = false;
    uint32_t m_BuiltinMoves = 0;
};

// The local position, rotation and scale of an exposed transform's skeleton node relative to
// the skeleton root, from their global matrices (16 floats each: x, y and z axes, then the
// translation, four floats a column). A root of |determinant| < 1e-30 counts as the identity;
// a degenerate basis gives the identity rotation.
void ExposedTransformLocal(const float* root, const float* node, Vector3f& position, Quaternionf& rotation,
                           Vector3f& scale);
