#include "Runtime/animation/AnimationInterface.h"

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {

void InstallAnimationModule(void*)
{
    SetAnimationInterface(&GetAnimationModule());
}

void RemoveAnimationModule(void*)
{
    if (GetAnimationInterface() == &GetAnimationModule())
        SetAnimationInterface(nullptr);
}

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &InstallAnimationModule, &RemoveAnimationModule, 0, nullptr);

void IdentitySkeletonPose(SkeletonPoseJobRecord* record)
{
    if (record == nullptr || record->output == nullptr)
        return;
    for (int32_t i = 0; i < record->count; ++i)
        record->output[i].SetIdentity();
}

} // namespace

AnimationModule::AnimationModule() : m_Bindings(kMemLabelAnimation) {}

void AnimationModule::RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding)
{
    for (Entry& entry : m_Bindings)
        if (entry.classID == classID && entry.kind == kind) {
            entry.binding = binding;
            return;
        }
    m_Bindings.push_back(Entry{classID, kind, binding});
}

void AnimationModule::UnregisterBinding(int32_t classID, int32_t kind)
{
    for (size_t i = 0; i < m_Bindings.size(); ++i)
        if (m_Bindings[i].classID == classID && m_Bindings[i].kind == kind) {
            m_Bindings.erase(m_Bindings.begin() + i);
            return;
        }
}

IAnimationBinding* AnimationModule::FindBinding(int32_t classID, int32_t kind) const
{
    for (const Entry& entry : m_Bindings)
        if (entry.classID == classID && entry.kind == kind)
            return entry.binding;
    return nullptr;
}

bool AnimationModule::MapBonesToSkeleton(Object* animator, const uint32_t* hashes, int count, uint16_t* indices)
{
    (void)animator;
    (void)hashes;
    (void)indices;
    return count == 0;
}

JobGroupHandle AnimationModule::GetAnimatorJobFence(Object* animator)
{
    (void)animator;
    return JobGroupHandle();
}

SkeletonPoseJobFunction AnimationModule::GetSkeletonPoseJobFunction() const
{
    return &IdentitySkeletonPose;
}

AnimationModule& GetAnimationModule()
{
    static AnimationModule* module = new AnimationModule();
    return *module;
}
