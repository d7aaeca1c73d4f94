#include "Runtime/animation/AnimationInterface.h"

#include <atomic>
#include <new>

#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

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

bool VelmoraAnimation::MapBonesToSkeleton(Object* animator, const uint32_t* hashes, int count, uint16_t* indices)
{
    (void)animator;
    (void)hashes;
    (void)indices;
    return count == 0;
}

JobGroupHandle VelmoraAnimation::GetAnimatorJobFence(Object* animator)
{
    (void)animator;
    return JobGroupHandle();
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
