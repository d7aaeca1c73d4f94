#include "Runtime/animation/Animator.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationModule.h"
#include "Runtime/animation/Avatar.h"
#include "Runtime/animation/HumanNameLists.h"
#include "Runtime/animation/RuntimeAnimatorController.h"
#include "Runtime/animation/bindings/AnimationWriteBack.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/HumanCurveNames.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

using namespace velmora::animation;

VORLA_IMPLEMENT_OBJECT_CLASS(Animator)
VORLA_REGISTER_ENGINE_CLASS(Animator, &Animator::InitializeClass, nullptr, &Animator::CleanupClass);

namespace {

constexpr int32_t kRendererClassID = 25;
constexpr int32_t kClearedBindingsEvent = 3;
// A parameter operation on an Animator without a root playable or controller playable under it.
constexpr int32_t kAnimatorNoControllerPlayable = 64;
constexpr int32_t kRendererMaterialBindingType = 22;

const char kAvatarTypeName[] = "PPtr<Avatar>";
const char kControllerTypeName[] = "PPtr<RuntimeAnimatorController>";

// An instance id stored as a typed object reference ("m_FileID", "m_PathID").
template <const char* kTypeName> struct StoredAssetReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return kTypeName; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

void OnTransformChangedHandler(Object* receiver, int, MessagePayload* data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(data != nullptr ? data->intValue : 0);
}

void ClearBindingsHandler(Object* receiver, int, MessagePayload*)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

void DidAddComponentHandler(Object* receiver, int, MessagePayload* data)
{
    const Object* added = data != nullptr ? static_cast<const Object*>(data->pointerValue) : nullptr;
    if (added != nullptr && IsDerivedFrom(added, kRendererClassID))
        static_cast<Animator*>(receiver)->InitializeVisibilityCulling();
}

velmora::math::float4 ToFloat4(const Vector3f& v, float w)
{
    return velmora::math::float4{v.x, v.y, v.z, w};
}

velmora::math::float4 ToFloat4(const Quaternionf& q)
{
    return velmora::math::float4{q.x, q.y, q.z, q.w};
}

// Depth first from t: the first renderer of every GameObject of the hierarchy.
void CollectRenderers(Transform& t, dynamic_array<int32_t>& out)
{
    if (GameObject* go = t.GetGameObjectPtr())
        if (Component* renderer = go->FindComponentOfType(kRendererClassID))
            out.push_back(renderer->GetInstanceID());
    for (size_t i = 0; i < t.GetChildCount(); ++i)
        CollectRenderers(*t.GetChild(i), out);
}

} // namespace

Animator::Animator(MemoryLabel label, CreationMode mode)
    : DirectorPlayer(label, mode), m_Allocator(kMemLabelAnimation), m_AvatarAllocator(kMemLabelAnimation),
      m_BindingsAllocator(kMemLabelAnimation), m_DeltaPosition(0, 0, 0), m_Velocity(0, 0, 0),
      m_AngularVelocity(0, 0, 0), m_PivotPosition(0, 0, 0), m_TargetPosition(0, 0, 0), m_MatchPosition(0, 0, 0),
      m_CullingRenderers(kMemLabelAnimation), m_MaterialBindingRenderers(kMemLabelAnimation),
      m_AssetDependencies(this, &Animator::OnDependencyChanged), m_CollectedEvents(kMemLabelTempJobAlloc),
      m_ControllerPlayables(kMemLabelAnimation), m_Clips(kMemLabelAnimation)
{
    m_AvatarDependency.owner = this;
    m_AvatarDependency.callback = &Animator::OnDependencyChanged;
}

Animator::~Animator()
{
    // Normally all gone in CleanupOnMainThread; storage freed without it lets go here.
    UnregisterDependencies();
    ReleaseCullingRenderers();
    ReleaseAvatarBinding();
    ClearControllerBindings();
    if (GetGraph() == nullptr)
        DestroyOwnControllerPlayable();
}

void Animator::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnDidModifyAnimatorController, &ClearBindingsHandler, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyMotion, &ClearBindingsHandler, 0);
    RegisterMessageHandler(kClassID, kOnDidDeleteMotion, &ClearBindingsHandler, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyAvatar, &ClearBindingsHandler, 0);
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &DidAddComponentHandler, kOnDidAddComponent.parameterClassID);
    ControllerConstantRenames();
    AvatarConstantRenames();
    StateConstantRenames();
    velmora::human::BuildHumanCurveNameTable();
    BuildHumanNameLists();
    // The state-machine behaviour messages are registered with the controller class.
    GetEngineCallbacks().onScriptCachesCleared.Register(&Animator::OnScriptCachesCleared);
}

void Animator::CleanupClass()
{
    ReleaseHumanNameLists();
    GetEngineCallbacks().onScriptCachesCleared.Unregister(&Animator::OnScriptCachesCleared);
}

void Animator::OnScriptCachesCleared()
{
    dynamic_array<Object*> animators(kMemLabelTempAlloc);
    Object::FindObjectsOfType(kClassID, animators, false);
    for (Object* object : animators)
        static_cast<Animator*>(object)->ClearControllerBindings();
}

// Serialization.

template <class TransferFunction> void Animator::TransferFields(TransferFunction& transfer)
{
    Behaviour::TransferFields(transfer);
    transfer.SetVersion(3);
    StoredAssetReference<kAvatarTypeName> avatar{m_Avatar};
    StoredAssetReference<kControllerTypeName> controller{m_Controller};
    if constexpr (TransferFunction::IsRemapping()) {
        avatar.Transfer(transfer);
        controller.Transfer(transfer);
    } else {
        transfer.Transfer(avatar, "m_Avatar");
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(m_CullingMode, "m_CullingMode");
        transfer.Transfer(m_UpdateMode, "m_UpdateMode");
        transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", 0x800000);
        transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", 0x800000);
        transfer.Align();
        transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", 0x800000);
        transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", 0x800000);
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            // Older data said whether the Animator moves with physics.
            if (transfer.IsVersionAtMost(2)) {
                bool animatePhysics = false;
                transfer.Transfer(animatePhysics, "m_AnimatePhysics");
                m_UpdateMode = animatePhysics ? kAnimatorUpdatePhysics : kAnimatorUpdateNormal;
            }
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Animator)

// Object and Behaviour.

void Animator::CleanupOnMainThread()
{
    UnregisterDependencies();
    ClearBindings();
    ReleaseCullingRenderers();
    // The graph goes first: its roots must not outlive it in the manager's lists.
    DirectorPlayer::Stop();
    DestroyOwnControllerPlayable();
    m_RootPlayable = nullptr;
    DirectorPlayer::CleanupOnMainThread();
}

void Animator::AwakeAfterLoad(int mode)
{
    DirectorPlayer::AwakeAfterLoad(mode);
    ClearBindings();
    m_RootPlayable = nullptr;
    Rebind();
    InitializeVisibilityCulling();
}

void Animator::Reset()
{
    DirectorPlayer::Reset();
    m_CullingMode = kAnimatorAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kAnimatorUpdateNormal;
    m_HasTransformHierarchy = true;
}

void Animator::Deactivate(int mode)
{
    DirectorPlayer::Deactivate(mode);
    ClearMaterialPropertyBlocks();
    ClearBindings();
    ReleaseCullingRenderers();
}

void Animator::JoinUpdateManager()
{
    DirectorPlayer::JoinUpdateManager();
    if (IsAddedToManager() && m_OwnControllerPlayable != nullptr)
        DirectorPlayer::Play(m_OwnControllerPlayable, nullptr);
    HandEvaluationConstant();
}

void Animator::LeaveUpdateManager()
{
    DirectorPlayer::LeaveUpdateManager();
    if (!IsAddedToManager())
        DirectorPlayer::Stop();
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    InitializeVisibilityCulling();
}

void Animator::SetUpdateMode(int32_t mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    // The phases are chosen when the graph is played.
    if (IsAddedToManager() && m_RootPlayable != nullptr)
        DirectorPlayer::Play(m_RootPlayable, nullptr);
}

void Animator::SetController(int32_t instanceID)
{
    if (instanceID == m_Controller)
        return;
    m_Controller = instanceID;
    ClearBindings();
    if (m_OwnControllerPlayable != nullptr && m_RootPlayable == m_OwnControllerPlayable)
        m_RootPlayable = nullptr;
    Rebind();
}

void Animator::SetAvatar(int32_t instanceID)
{
    if (instanceID == m_Avatar)
        return;
    m_Avatar = instanceID;
    Rebind();
}

// DirectorPlayer.

void Animator::RegisterOutputs(dynamic_array<DirectorOutputRecord>& outputs)
{
    const bool physics = m_UpdateMode == kAnimatorUpdatePhysics;
    outputs.push_back(DirectorOutputRecord{&Animator::PrepareOutput, physics ? 0u : 3u});
    outputs.push_back(DirectorOutputRecord{&Animator::EvaluateOutput, physics ? 1u : 4u});
}

int32_t Animator::GetUpdateMode() const
{
    return m_UpdateMode == kAnimatorUpdateUnscaledTime ? kDirectorUpdateUnscaled : kDirectorUpdateScaledToo;
}

void Animator::SetGraphPhase()
{
    if (GetGraph() != nullptr)
        PlayableGraphSetPhase(*GetGraph(), m_UpdateMode == kAnimatorUpdatePhysics ? 0 : 3);
}

void Animator::Play(Playable* root, ScriptingObjectPtr playerData)
{
    DirectorPlayer::Play(root, playerData);
    Playable* node = root;
    while (node != nullptr && node->GetKind() != 0) {
        if (node->GetInputCount() < 1 || node->GetInput(0) == nullptr) {
            node = nullptr;
            break;
        }
        node = node->GetInput(0);
    }
    SetRootPlayable(static_cast<AnimationPlayable*>(node));
}

void Animator::OnGraphTopologyChanged(const DirectorFrameData&, Playable*, int32_t)
{
    if ((m_OwnControllerPlayable != nullptr && m_Controller == 0) || m_RootPlayable == nullptr)
        return;
    if (!IsBound()) {
        WriteBackBindingValues();
        Rebind();
    }
    if (m_RootPlayable != nullptr && m_RootPlayable->NeedsRebinding()) {
        WriteBackBindingValues();
        ClearControllerBindings();
        ReleaseControllerPlayables();
        BindController();
        SetupControllerPlayable();
    }
    HandEvaluationConstant();
}

void Animator::OnTransformChanged(int mask)
{
    if (!m_AvatarBinding.bound || m_AvatarBinding.avatarMemory == nullptr)
        return;
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    AvatarMemory& memory = *m_AvatarBinding.avatarMemory;
    if ((mask & 3) == 3) {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        memory.m_AvatarX.t = ToFloat4(position, 0.0f);
        memory.m_AvatarX.q = ToFloat4(rotation);
    } else if (mask & 1) {
        memory.m_AvatarX.t = ToFloat4(transform->GetPosition(), 0.0f);
    } else if (mask & 2) {
        memory.m_AvatarX.q = ToFloat4(transform->GetRotation());
    }
    if (mask & 8)
        memory.m_AvatarX.s = ToFloat4(transform->GetLossyWorldScale(), 1.0f);
}

const StateMachineBehaviourSenderRecord* Animator::GetControllerPlayableSenderData() const
{
    if (m_Controller != 0 && m_OwnControllerPlayable != nullptr)
        return &m_OwnControllerPlayable->GetSenderRecord();
    return nullptr;
}

// Binding.

Avatar* Animator::GetAvatar() const
{
    return dynamic_cast<Avatar*>(ResolvePPtr(m_Avatar));
}

RuntimeAnimatorController* Animator::GetController() const
{
    // By the C++ class: controller classes may be registered after the class table was built.
    return dynamic_cast<RuntimeAnimatorController*>(ResolvePPtr(m_Controller));
}

const AvatarConstant* Animator::GetAvatarConstant()
{
    if (!m_AvatarBinding.bound)
        InitializeAvatarBinding();
    return m_AvatarBinding.avatarConstant;
}

bool Animator::IsHuman() const
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr && Avatar::IsHuman(avatar);
}

void Animator::Rebind()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    ClearBindings();
    InitializeAvatarBinding();
    BindController();
    SetupControllerPlayable();
    CollectMaterialBindingRenderers();
}

bool Animator::EnsureBound()
{
    if (!IsBound())
        Rebind();
    if (m_Controller != 0 && m_OwnControllerPlayable != nullptr && m_OwnControllerPlayable->IsValid()) {
        if (AnimatorControllerPlayable::Memory const& records = m_OwnControllerPlayable->GetControllerRecords();
            records.input != nullptr)
            records.input->m_Speed = m_Speed;
    }
    return IsBound();
}

void Animator::SetRootPlayable(AnimationPlayable* playable)
{
    if (playable == m_RootPlayable)
        return;
    ClearBindings();
    if (m_OwnControllerPlayable != nullptr && m_RootPlayable == m_OwnControllerPlayable) {
        m_Controller = 0;
        DestroyOwnControllerPlayable();
    }
    m_RootPlayable = playable;
}

void Animator::ClearBindings()
{
    // Listeners (skinned renderers using the pose) drop what they hold of it first, then no
    // job may still read what goes.
    InvokeEvent(kClearedBindingsEvent);
    if (!m_Fence.IsEmpty())
        WaitForJobGroup(m_Fence);
    ReleaseAvatarBinding();
    ClearControllerBindings();
    ReleaseControllerPlayables();
    if (m_RootPlayable != nullptr)
        m_RootPlayable->DestroyStateMachineBehaviours();
    if (!IsAddedToManager())
        DirectorPlayer::Stop();
    UnregisterDependencies();
}

void Animator::UnregisterDependencies()
{
    ClearDependencies(m_AssetDependencies);
    RemoveDependencyNode(m_AvatarDependency);
}

void Animator::OnDependencyChanged(void* owner)
{
    Animator& animator = *static_cast<Animator*>(owner);
    animator.ClearBindings();
    animator.Rebind();
}

void Animator::ReleaseAvatarBinding()
{
    AnimatorAvatarBinding& b = m_AvatarBinding;
    b.bound = false;
    if (b.ownsAvatarConstant && b.avatarConstant != nullptr)
        DestroyAvatarConstant(b.avatarConstant, m_AvatarAllocator);
    DestroyAvatarInput(b.avatarInput, m_AvatarAllocator);
    if (b.avatarOutput != nullptr) {
        ClearAvatarOutput(*b.avatarOutput, m_BindingsAllocator);
        DestroyAvatarOutput(b.avatarOutput, m_AvatarAllocator);
    }
    if (b.ownedMemorySize != 0)
        VORLA_FREE(kMemLabelAnimation, b.avatarMemory);
    else
        DestroyAvatarMemory(b.avatarMemory, m_AvatarAllocator);
    DestroyAvatarWorkspace(b.avatarWorkspace, m_AvatarAllocator);
    DestroySkeletonTransformBindings(b.skeletonBindings, m_AvatarAllocator);
    b = AnimatorAvatarBinding();
}

void Animator::InitializeAvatarBinding()
{
    AnimatorAvatarBinding& b = m_AvatarBinding;
    Avatar* avatar = GetAvatar();
    b.avatarConstant = Avatar::GetConstant(avatar);
    if (b.avatarConstant == nullptr) {
        b.ownsAvatarConstant = true;
        b.avatarConstant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1,
                                                velmora::math::xformIdentity(), m_AvatarAllocator);
    }
    b.ownedMemorySize = 0;
    b.avatarMemory = CreateAvatarMemory(b.avatarConstant, m_AvatarAllocator);
    b.avatarInput = CreateAvatarInput(b.avatarConstant, m_AvatarAllocator);
    b.avatarWorkspace = CreateAvatarWorkspace(b.avatarConstant, m_AvatarAllocator);
    b.avatarOutput = CreateAvatarOutput(b.avatarConstant, m_HasTransformHierarchy, m_AvatarAllocator);
    if (GetTransformPtr() != nullptr) {
        Transform& root = GetAvatarRoot();
        b.skeletonBindings = m_HasTransformHierarchy
                                 ? BindSkeletonToHierarchy(root, *b.avatarConstant, m_AvatarAllocator)
                                 : BindExposedTransforms(root, *b.avatarConstant, m_AvatarAllocator);
        Transform& own = *GetTransformPtr();
        Vector3f position;
        Quaternionf rotation;
        own.GetPositionAndRotation(position, rotation);
        b.avatarMemory->m_AvatarX.t = ToFloat4(position, 0.0f);
        b.avatarMemory->m_AvatarX.q = ToFloat4(rotation);
        b.avatarMemory->m_AvatarX.s = ToFloat4(own.GetLossyWorldScale(), 1.0f);
    }
    b.bound = true;
    if (avatar != nullptr)
        AddDependencyNode(avatar->GetDependencies(), m_AvatarDependency);
}

void Animator::CollectClips()
{
    m_Clips.clear();
    if (m_RootPlayable != nullptr) {
        m_RootPlayable->CollectClips(m_Clips);
        return;
    }
    if (RuntimeAnimatorController* controller = GetController()) {
        const ControllerClipList list = controller->GetClipList();
        for (uint32_t i = 0; list.m_Clips != nullptr && i < list.m_Count; ++i)
            m_Clips.push_back(list.m_Clips[i]);
    }
}

void Animator::BindController()
{
    RuntimeAnimatorController* controller = GetController();
    CollectClips();
    const ControllerConstant* constant = nullptr;
    const ClipSetBindings* source = nullptr;
    if (controller != nullptr) {
        constant = controller->GetControllerConstant(true);
        AddDependency(m_AssetDependencies, controller->GetDependencies());
        source = controller->GetClipSetBindings();
    } else if (m_RootPlayable != nullptr) {
        if (m_Clips.empty())
            CollectClips();
        if (m_OwnedClipSetBindings != nullptr)
            DestroyClipSetBindings(m_OwnedClipSetBindings, m_Allocator);
        // Also without clips: the Animator binds to no values and plays nothing, rather than
        // stay unbound and clear its bindings again in every pass.
        m_OwnedClipSetBindings = CreateClipSetBindings(m_Clips.data(), m_Clips.size(), m_Allocator);
        // A changed or destroyed clip tells the Animator, which rebinds.
        m_RootPlayable->LinkControllerUsers(&m_AssetDependencies);
        for (const AnimationClip* clip : m_Clips)
            if (clip != nullptr)
                AddDependency(m_AssetDependencies, clip->GetDependencies());
        source = m_OwnedClipSetBindings;
    } else {
        return;
    }
    if (source == nullptr)
        return;
    if (m_SceneBindings != nullptr)
        DestroySceneBindings(m_SceneBindings, m_BindingsAllocator);
    m_SceneBindings = nullptr;
    if (m_AvatarBinding.avatarOutput != nullptr)
        ClearAvatarOutput(*m_AvatarBinding.avatarOutput, m_BindingsAllocator);
    CreateControllerBindings(constant, source);
    UpdateEvaluationConstant();
}

void Animator::CreateControllerBindings(const ControllerConstant* constant, const ClipSetBindings* source)
{
    m_ClipSetBindings = source;
    const AvatarConstant* avatar = m_AvatarBinding.avatarConstant;
    if (GetTransformPtr() == nullptr || avatar == nullptr)
        return;
    Transform& root = GetAvatarRoot();
    if (m_HasTransformHierarchy || m_AvatarBinding.skeletonBindings == nullptr)
        m_SceneBindings = BindClipSetToHierarchy(*source, root, avatar, constant,
                                                 m_AllowConstantClipSamplingOptimization, m_BindingsAllocator);
    else
        m_SceneBindings = BindClipSetToSkeleton(*source, root, *avatar, constant, *m_AvatarBinding.skeletonBindings,
                                                m_AllowConstantClipSamplingOptimization, m_BindingsAllocator);
    if (m_SceneBindings == nullptr || m_AvatarBinding.avatarOutput == nullptr)
        return;
    const bool rootCurves = source->animationSet != nullptr && source->animationSet->hasRootMotionCurves != 0;
    const bool motion = m_ApplyRootMotion || IsHuman() || avatar->m_RootMotionNodeIndex != -1 || rootCurves;
    FillAvatarOutput(*m_AvatarBinding.avatarOutput, motion, m_SceneBindings->values.valuesConstant,
                     m_BindingsAllocator);
    if (m_SceneBindings->values.defaultValues != nullptr && m_AvatarBinding.avatarOutput->m_Values != nullptr)
        ValueArrayCopy(*m_SceneBindings->values.defaultValues, *m_AvatarBinding.avatarOutput->m_Values);
}

void Animator::SetupControllerPlayable()
{
    RuntimeAnimatorController* controller = GetController();
    if (controller != nullptr) {
        if (m_OwnControllerPlayable == nullptr) {
            void* storage = m_Allocator.Allocate(sizeof(AnimatorControllerPlayable), 8);
            m_OwnControllerPlayable = new (storage) AnimatorControllerPlayable();
            // Allocated and freed here: a script handed it (a state-machine message's
            // argument) may not destroy it, nor a destroyed graph it was connected into.
            m_OwnControllerPlayable->SetFlags(m_OwnControllerPlayable->GetFlags() | kPlayableCannotDestroy);
            m_OwnControllerPlayable->SetDeletedByOwner();
        }
        m_OwnControllerPlayable->SetController(controller);
        m_RootPlayable = m_OwnControllerPlayable;
        m_OwnControllerPlayable->CreateStateMachineBehaviours(this);
        if (IsAddedToManager() && (GetGraph() == nullptr || GetGraph()->m_Roots.empty() ||
                                   GetGraph()->m_Roots[0] != static_cast<Playable*>(m_OwnControllerPlayable)))
            DirectorPlayer::Play(m_OwnControllerPlayable, nullptr);
        AnimationLayerMixerPlayable* layers = m_OwnControllerPlayable->GetLayerMixer();
        if (layers != nullptr && m_SceneBindings != nullptr) {
            const BoundValueSet& values = m_SceneBindings->values;
            const AnimationSet* set = m_ClipSetBindings != nullptr ? m_ClipSetBindings->animationSet : nullptr;
            for (int32_t i = 0; i < layers->GetInputCount() && static_cast<size_t>(i) < layers->GetLayerRecordCount();
                 ++i) {
                AnimationLayerRecord& record = layers->GetLayerRecord(i);
                if (values.layerRootFlags != nullptr && static_cast<uint32_t>(i) < values.layerCount)
                    record.body = values.layerRootFlags[i];
                if (set != nullptr && set->layerMasks != nullptr && static_cast<uint32_t>(i) < set->layerCount)
                    record.valueMask = set->layerMasks[i];
            }
        }
    } else if (m_RootPlayable != nullptr) {
        m_RootPlayable->CreateStateMachineBehaviours(this);
    }
    UpdateEvaluationConstant();
    if (m_RootPlayable != nullptr) {
        HandEvaluationConstant();
        if (m_ControllerPlayables.empty())
            m_RootPlayable->CollectControllerPlayables(m_ControllerPlayables);
    }
}

AnimatorControllerPlayable* Animator::FirstControllerPlayable()
{
    if (m_RootPlayable == nullptr)
        return nullptr;
    if (m_ControllerPlayables.empty())
        m_RootPlayable->CollectControllerPlayables(m_ControllerPlayables);
    return m_ControllerPlayables.empty() ? nullptr : m_ControllerPlayables[0];
}

int32_t Animator::SetTriggerString(uint32_t id)
{
    AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr ? playable->SetTrigger(id) : kAnimatorNoControllerPlayable;
}

int32_t Animator::ResetTriggerString(uint32_t id)
{
    AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr ? playable->ResetTrigger(id) : kAnimatorNoControllerPlayable;
}

void Animator::HandEvaluationConstant()
{
    // Only with bindings: the playables bind their clips to the evaluation's value layout.
    if (m_RootPlayable != nullptr && m_SceneBindings != nullptr)
        AnimationPlayable::AllocateTree(m_RootPlayable, m_EvaluationConstant);
}

void Animator::UpdateEvaluationConstant()
{
    AnimatorEvaluationConstant& c = m_EvaluationConstant;
    if (m_SceneBindings == nullptr) {
        c.valuesConstant = nullptr;
        c.defaultValues = nullptr;
        c.avatarConstant = nullptr;
        c.nodeSlots = nullptr;
        c.clips = nullptr;
        c.clipCount = 0;
        return;
    }
    c.valuesConstant = m_SceneBindings->values.valuesConstant;
    c.defaultValues = m_SceneBindings->values.defaultValues;
    c.avatarConstant = m_AvatarBinding.avatarConstant;
    c.nodeSlots = m_SceneBindings->values.nodeSlots;
    const AnimationSet* set = m_ClipSetBindings != nullptr ? m_ClipSetBindings->animationSet : nullptr;
    c.clips = set != nullptr ? set->clips : nullptr;
    c.clipCount = set != nullptr ? set->clipCount : 0;
    c.gravityWeightIndex = set != nullptr ? set->gravityWeightIndex : -1;
    c.keyStride = sizeof(PPtrKeyframe);
    c.allConstantsMatch = m_SceneBindings->allConstantsMatch;
    const bool human = IsHuman();
    const AvatarOutput* output = m_AvatarBinding.avatarOutput;
    c.genericWithRootMotion = !human && output != nullptr && output->m_MotionOutput != nullptr;
    c.human = human;
    c.skipSecondPose = m_AvatarBinding.avatarInput != nullptr && m_AvatarBinding.avatarInput->m_SkipSecondPose;
}

void Animator::ClearControllerBindings()
{
    if (!m_Fence.IsEmpty())
        WaitForJobGroup(m_Fence);
    m_Clips.clear();
    if (m_SceneBindings != nullptr)
        DestroySceneBindings(m_SceneBindings, m_BindingsAllocator);
    m_SceneBindings = nullptr;
    m_ClipSetBindings = nullptr;
    if (m_OwnedClipSetBindings != nullptr)
        DestroyClipSetBindings(m_OwnedClipSetBindings, m_Allocator);
    m_OwnedClipSetBindings = nullptr;
    UpdateEvaluationConstant();
}

void Animator::ReleaseControllerPlayables()
{
    if (m_OwnControllerPlayable != nullptr) {
        m_OwnControllerPlayable->OnDestroy();
        m_OwnControllerPlayable->SetController(nullptr);
    }
    if (m_RootPlayable != nullptr)
        m_RootPlayable->ReleaseBindings();
    m_ControllerPlayables.clear();
}

void Animator::DestroyOwnControllerPlayable()
{
    if (m_OwnControllerPlayable == nullptr)
        return;
    AnimatorControllerPlayable* playable = m_OwnControllerPlayable;
    m_OwnControllerPlayable = nullptr;
    if (m_RootPlayable == playable)
        m_RootPlayable = nullptr;
    for (int32_t i = playable->GetOutputCount() - 1; i >= 0; --i)
        if (Playable* consumer = playable->GetOutput(i))
            for (int32_t j = 0; j < consumer->GetInputCount(); ++j)
                if (consumer->GetInput(j) == playable)
                    Playable::Disconnect(consumer, j);
    playable->DestroyWithAllocator(m_Allocator);
}

void Animator::WriteBackBindingValues()
{
    if (m_SceneBindings == nullptr)
        return;
    const AvatarOutput* output = m_AvatarBinding.avatarOutput;
    if (output != nullptr && output->m_Values != nullptr) {
        WriteFloatValues(*m_SceneBindings, *output->m_Values);
        WritePPtrValues(*m_SceneBindings, *output->m_Values);
    }
    if (IsHuman() && m_AvatarBinding.skeletonBindings != nullptr &&
        m_AvatarBinding.skeletonBindings->defaultPose != nullptr)
        WriteSkeletonPose(*m_AvatarBinding.skeletonBindings, *m_AvatarBinding.skeletonBindings->defaultPose, 0);
    if (m_SceneBindings->values.defaultValues != nullptr)
        WriteTransformValues(*m_SceneBindings, *m_SceneBindings->values.defaultValues, nullptr);
}

// The avatar root: the transform below the own one matching the avatar skeleton best.
namespace {

struct RootSearch
{
    const velmora::skeleton::Skeleton& skeleton;
    const uint32_t* ids;
};

// The path hash of name below a transform of path hash `hash` (the empty path: name alone).
uint32_t ContinueHash(uint32_t hash, const char* name, bool fromEmpty)
{
    uint32_t state = fromEmpty ? CRC32Begin() : CRC32Update(~hash, "/", 1);
    state = CRC32Update(state, name, std::strlen(name));
    return CRC32Finish(state);
}

int MatchBelow(const RootSearch& search, uint32_t node, Transform& t, uint32_t hash, bool emptyPath)
{
    int score = 0;
    int found = 0;
    const velmora::skeleton::SkeletonNode* nodes = search.skeleton.m_Nodes.Get();
    const size_t childCount = t.GetChildCount();
    for (uint32_t j = node + 1; j < search.skeleton.m_Count; ++j) {
        if (nodes[j].m_ParentIndex != static_cast<int32_t>(node) || childCount == 0)
            continue;
        for (size_t k = 0; k < childCount; ++k) {
            Transform& child = *t.GetChild((static_cast<size_t>(found) + k) % childCount);
            const char* name = child.GetGameObjectPtr() != nullptr ? child.GetGameObject().GetName() : "";
            const uint32_t childHash = ContinueHash(hash, name, emptyPath);
            if (childHash == search.ids[j]) {
                ++found;
                score += 1 + MatchBelow(search, j, child, childHash, false);
                break;
            }
        }
    }
    return score;
}

void ListPreOrder(Transform& t, dynamic_array<Transform*>& out)
{
    out.push_back(&t);
    for (size_t i = 0; i < t.GetChildCount(); ++i)
        ListPreOrder(*t.GetChild(i), out);
}

} // namespace

Transform& Animator::GetAvatarRoot() const
{
    Transform& own = *GetTransformPtr();
    const AvatarConstant* constant = Avatar::GetConstant(GetAvatar());
    const velmora::skeleton::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr || skeleton->m_Count == 0 || skeleton->m_NodeIds.IsNull() || skeleton->m_Nodes.IsNull())
        return own;
    RootSearch search{*skeleton, skeleton->m_NodeIds.Get()};
    dynamic_array<Transform*> list(kMemLabelTempAlloc);
    list.Reserve(skeleton->m_Count * 2);
    ListPreOrder(own, list);
    Transform* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Transform& t = *list[i];
        int score = 0;
        if (m_HasTransformHierarchy) {
            score = MatchBelow(search, 0, t, 0, true);
        } else {
            for (size_t c = 0; c < t.GetChildCount(); ++c) {
                const Transform& child = *t.GetChild(c);
                const char* name = child.GetGameObjectPtr() != nullptr ? child.GetGameObject().GetName() : "";
                const uint32_t hash = ContinueHash(0, name, true);
                for (uint32_t n = 0; n < skeleton->m_Count; ++n)
                    if (search.ids[n] == hash)
                        ++score;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = &t;
        }
        if (best != nullptr && static_cast<size_t>(bestScore) >= list.size() - i - 1)
            break;
    }
    return best != nullptr ? *best : own;
}

// Culling.

void Animator::OnRendererEventCallback(void* userData, Object* sender, int eventType)
{
    static_cast<Animator*>(userData)->OnRendererEvent(sender, eventType);
}

bool Animator::AnyCullingRendererVisible() const
{
    for (int32_t id : m_CullingRenderers) {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && IsDerivedFrom(object, kRendererClassID) && static_cast<Renderer*>(object)->IsVisible())
            return true;
    }
    return false;
}

void Animator::InitializeVisibilityCulling()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    ReleaseCullingRenderers();
    if (m_CullingMode == kAnimatorAlwaysAnimate) {
        m_Visible = true;
        return;
    }
    if (Transform* t = GetTransformPtr())
        CollectRenderers(*t, m_CullingRenderers);
    for (int32_t id : m_CullingRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            renderer->AddEvent(&Animator::OnRendererEventCallback, this);
    m_Visible = AnyCullingRendererVisible();
}

void Animator::ReleaseCullingRenderers()
{
    for (int32_t id : m_CullingRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            renderer->RemoveEvent(&Animator::OnRendererEventCallback, this);
    m_CullingRenderers.clear();
}

void Animator::OnRendererEvent(Object* renderer, int eventType)
{
    switch (eventType) {
    case 0:
        OnVisibilityChanged(true);
        break;
    case 1:
        OnVisibilityChanged(AnyCullingRendererVisible());
        break;
    case kObjectEventBeingDestroyed: {
        const int32_t id = renderer != nullptr ? renderer->GetInstanceID() : 0;
        for (size_t i = 0; i < m_CullingRenderers.size(); ++i) {
            if (m_CullingRenderers[i] == id) {
                m_CullingRenderers[i] = m_CullingRenderers.back();
                m_CullingRenderers.pop_back();
                break;
            }
        }
        OnVisibilityChanged(AnyCullingRendererVisible());
        break;
    }
    default:
        break;
    }
}

void Animator::OnVisibilityChanged(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (!IsPlayerRunning())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (becameVisible && delta != 0.0f && GetGraph() != nullptr) {
        CatchUpOnVisible();
        if (m_RootPlayable != nullptr)
            m_RootPlayable->SetPlayState(kPlayStatePlaying);
        return;
    }
    if (m_RootPlayable != nullptr)
        m_RootPlayable->SetPlayState(!m_Visible && m_CullingMode == kAnimatorCullCompletely ? kPlayStatePaused
                                                                                            : kPlayStatePlaying);
}

void Animator::ClearMaterialPropertyBlocks()
{
    for (int32_t id : m_MaterialBindingRenderers) {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && IsDerivedFrom(object, kRendererClassID))
            static_cast<Renderer*>(object)->ClearPropertyBlock();
    }
    m_MaterialBindingRenderers.clear();
}

void Animator::CollectMaterialBindingRenderers()
{
    if (m_SceneBindings == nullptr)
        return;
    bool any = false;
    const Object* previous = nullptr;
    for (uint64_t i = 0; i < m_SceneBindings->floatBindingCount; ++i) {
        const BoundCurve& curve = m_SceneBindings->floatBindings[i];
        if (curve.targetType != kRendererMaterialBindingType)
            continue;
        if (any && curve.targetObject == previous)
            continue;
        any = true;
        previous = curve.targetObject;
        m_MaterialBindingRenderers.push_back(previous != nullptr ? previous->GetInstanceID() : 0);
    }
}
