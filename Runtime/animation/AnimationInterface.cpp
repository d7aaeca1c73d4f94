#include "Runtime/animation/AnimationInterface.h"

#include <atomic>
#include <new>

#include "Runtime/animation/Animator.h"
#include "Runtime/animation/Avatar.h"
#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/SharedMeshData.h"
#include "Runtime/objects/TypeRegistry.h"

namespace {

std::atomic<SkeletonPoseJobFunction> s_SkinnedMeshPoseJobHook{nullptr};

// Installed before the classes initialise, so the renderers find the registry when they
// register their bindings; the module list runs after them.
void InstallAnimationInterface(void*)
{
    if (GetAnimationInterface() == nullptr)
        SetAnimationInterface(&GetVelmoraAnimation());
}

void RemoveAnimationInterface(void*)
{
    if (GetAnimationInterface() == &GetVelmoraAnimation())
        SetAnimationInterface(nullptr);
}

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &InstallAnimationInterface, &RemoveAnimationInterface, 0, nullptr);

} // namespace

SkeletonPoseJobFunction GetSkinnedMeshPoseJobHook()
{
    return s_SkinnedMeshPoseJobHook.load(std::memory_order_acquire);
}

void SetSkinnedMeshPoseJobHook(SkeletonPoseJobFunction function)
{
    s_SkinnedMeshPoseJobHook.store(function, std::memory_order_release);
}

VelmoraAnimation::VelmoraAnimation() = default;

// The registry is the binding cache's: registrations before the cache exists, or after it
// is gone, have nowhere to go.
void VelmoraAnimation::RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding)
{
    if (velmora::animation::AnimationBindingCache* cache = velmora::animation::GetAnimationBindingCache())
        velmora::animation::RegisterAnimationBinding(*cache, classID, kind, binding);
}

void VelmoraAnimation::UnregisterBinding(int32_t classID, int32_t kind)
{
    if (velmora::animation::AnimationBindingCache* cache = velmora::animation::GetAnimationBindingCache())
        velmora::animation::UnregisterAnimationBinding(*cache, classID, kind);
}

IAnimationBinding* VelmoraAnimation::FindBinding(int32_t classID, int32_t kind) const
{
    const velmora::animation::AnimationBindingCache* cache = velmora::animation::GetAnimationBindingCache();
    return cache != nullptr ? velmora::animation::FindAnimationBinding(*cache, classID, kind) : nullptr;
}

namespace {

Animator* AsAnimator(Object* object)
{
    return object != nullptr && IsDerivedFrom(object, Animator::kClassID) ? static_cast<Animator*>(object) : nullptr;
}

using velmora::skeleton::float4x4;

// The global pose the skin matrices come from, and the root bone's global rotation.
class PoseSource
{
public:
    PoseSource() = default;
    PoseSource(const PoseSource&) = delete;
    PoseSource& operator=(const PoseSource&) = delete;
    ~PoseSource()
    {
        if (m_Temporary != nullptr)
            velmora::skeleton::DestroySkeletonAffinePose(m_Temporary, m_Alloc);
    }

    // False without a pose: the Animator is not bound or keeps no global pose (a
    // transform hierarchy writes its transforms instead).
    bool Find(Animator& animator, int32_t rootNode)
    {
        if (!animator.IsBound())
            return false;
        const AnimatorAvatarBinding& b = animator.GetAvatarBinding();
        const velmora::animation::AvatarOutput* output = b.avatarOutput;
        const velmora::skeleton::Skeleton* skeleton = b.avatarConstant->m_AvatarSkeleton.Get();
        if (output == nullptr || output->m_SkeletonAffinePoseOutput == nullptr ||
            output->m_SkeletonPoseOutput == nullptr || skeleton == nullptr || skeleton->m_Count == 0)
            return false;
        m_Count = skeleton->m_Count;
        const int32_t root = rootNode >= 0 && static_cast<uint32_t>(rootNode) < m_Count ? rootNode : 0;
        if (b.avatarMemory->m_SkeletonPoseOutputReady) {
            m_Global = output->m_SkeletonAffinePoseOutput->m_X.Get();
            m_RootRotation =
                velmora::skeleton::SkeletonNodeGlobalRotation(*skeleton, *output->m_SkeletonPoseOutput, root);
            return true;
        }
        // Not evaluated this frame: the default pose at the body transform.
        const velmora::skeleton::SkeletonPose* defaultPose = b.avatarConstant->m_DefaultPose.Get();
        if (defaultPose == nullptr)
            defaultPose = b.avatarConstant->m_AvatarSkeletonPose.Get();
        if (defaultPose == nullptr || defaultPose->m_Count != m_Count)
            return false;
        velmora::skeleton::SkeletonPose* local = velmora::skeleton::CreateSkeletonPose(*skeleton, m_Alloc);
        velmora::skeleton::SkeletonPoseCopy(*defaultPose, *local);
        local->m_X[0] = b.avatarMemory->m_AvatarX;
        m_Temporary = velmora::skeleton::CreateSkeletonAffinePose(*skeleton, m_Alloc);
        velmora::skeleton::SkeletonPoseToAffine(*local, *m_Temporary);
        velmora::skeleton::SkeletonAffinePoseComputeGlobal(*skeleton, *m_Temporary, *m_Temporary);
        m_RootRotation = velmora::skeleton::SkeletonNodeGlobalRotation(*skeleton, *local, root);
        velmora::skeleton::DestroySkeletonPose(local, m_Alloc);
        m_Global = m_Temporary->m_X.Get();
        return true;
    }

    // The node's global matrix, identity for an index outside the skeleton.
    Matrix4x4f Global(uint32_t node) const
    {
        Matrix4x4f m;
        if (node >= m_Count)
            return m;
        const float4x4& g = m_Global[node];
        for (int c = 0; c < 4; ++c) {
            m.Get(0, c) = g.m_Col[c].x;
            m.Get(1, c) = g.m_Col[c].y;
            m.Get(2, c) = g.m_Col[c].z;
            m.Get(3, c) = c == 3 ? 1.0f : 0.0f;
        }
        return m;
    }
    const velmora::math::float4& RootRotation() const { return m_RootRotation; }

private:
    velmora::memory::VelmoraAllocator m_Alloc{kMemLabelTempJobAlloc};
    velmora::skeleton::SkeletonAffinePose* m_Temporary = nullptr;
    const float4x4* m_Global = nullptr;
    uint32_t m_Count = 0;
    velmora::math::float4 m_RootRotation{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace

bool VelmoraAnimation::MapBonesToSkeleton(Object* object, const uint32_t* hashes, int count, uint16_t* indices)
{
    Animator* animator = AsAnimator(object);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return false;
    const velmora::animation::AvatarConstant* constant = animator->GetAvatarConstant();
    const velmora::skeleton::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    for (int i = 0; i < count; ++i) {
        const int32_t node = velmora::skeleton::FindSkeletonNode(*skeleton, hashes[i]);
        indices[i] = static_cast<uint16_t>(node);
        if (node == -1) {
            const Avatar* avatar = animator->GetAvatar();
            ErrorFormatObject(avatar != nullptr ? avatar->GetInstanceID() : 0,
                              "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the "
                              "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                              "SkinnedMeshRenderer.",
                              avatar != nullptr ? avatar->GetName() : "NULL");
            return false;
        }
    }
    return true;
}

JobGroupHandle VelmoraAnimation::GetAnimatorJobFence(Object* object)
{
    Animator* animator = AsAnimator(object);
    return animator != nullptr ? *animator->GetFenceAddress() : JobGroupHandle();
}

void ComputeSkinPoseJob(SkeletonPoseJobRecord* record)
{
    if (record == nullptr || record->output == nullptr || record->count <= 0)
        return;
    Animator* animator = AsAnimator(record->animator);
    PoseSource source;
    if (animator == nullptr || record->skeletonIndices == nullptr || !source.Find(*animator, record->rootIndex)) {
        ErrorString("no animated pose. thread failure.");
        for (int32_t i = 0; i < record->count; ++i)
            record->output[i].SetIdentity();
        return;
    }
    if (record->flag) {
        for (int32_t i = 0; i < record->count; ++i)
            record->output[i] = source.Global(record->skeletonIndices[i]);
        return;
    }
    // The inverse of the root bone's rigid transform: its rotation's conjugate, and its
    // translation turned back by it and negated.
    const velmora::math::float4& q = source.RootRotation();
    Quaternionf inverse;
    inverse.x = -q.x;
    inverse.y = -q.y;
    inverse.z = -q.z;
    inverse.w = q.w;
    Matrix4x4f rootInverse;
    rootInverse.SetTranslationRotation(Vector3f(0.0f, 0.0f, 0.0f), inverse);
    rootInverse.SetPosition(-rootInverse.MultiplyVector3(source.Global(record->rootIndex).GetPosition()));
    const dynamic_array<Matrix4x4f>* bindPoses = record->meshData != nullptr ? &record->meshData->m_BindPose : nullptr;
    for (int32_t i = 0; i < record->count; ++i) {
        const Matrix4x4f bone = rootInverse * source.Global(record->skeletonIndices[i]);
        record->output[i] = bindPoses != nullptr && static_cast<size_t>(i) < bindPoses->size()
                                ? bone * (*bindPoses)[static_cast<size_t>(i)]
                                : bone;
    }
}

SkeletonPoseJobFunction VelmoraAnimation::GetSkeletonPoseJobFunction() const
{
    return GetSkinnedMeshPoseJobHook();
}

VelmoraAnimation& GetVelmoraAnimation()
{
    // Never freed: renderers unregister their bindings in class clean-up, after the
    // module's own clean-up has emptied the slot.
    static VelmoraAnimation* s_Animation =
        new (VORLA_MALLOC_ALIGNED(kMemLabelAnimation, sizeof(VelmoraAnimation), 16)) VelmoraAnimation();
    return *s_Animation;
}
