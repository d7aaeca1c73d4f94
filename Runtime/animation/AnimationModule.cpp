#include "Runtime/animation/AnimationModule.h"

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/animation/runtime/HumanCurveNames.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/objects/references/PPtrToObject.h"

namespace {

// The pose an animator gives a bone-less skinned renderer; without an animator kind every
// bone stands at the identity.
void AnimatorSkeletonPoseJob(SkeletonPoseJobRecord* record)
{
    if (record == nullptr || record->output == nullptr)
        return;
    for (int32_t i = 0; i < record->count; ++i)
        record->output[i].SetIdentity();
}

void NoModuleWork() {}

struct ModuleRegistration
{
    ModuleRegistration() { SetEngineModuleRegistration(kEngineModuleAnimation, &RegisterAnimationModule); }
};
[[maybe_unused]] const ModuleRegistration s_ModuleRegistration;

} // namespace

void RegisterAnimationModule(GlobalCallbacks& block)
{
    block.unused.Register(&NoModuleWork);
    block.onModulesInitialize.Register(&InitializeAnimationModule);
    block.onModulesCleanup.Register(&CleanupAnimationModule);
}

void InitializeAnimationModule()
{
    SetSkinnedMeshPoseJobHook(&AnimatorSkeletonPoseJob);
    // The Animator's class set-up: the human curve names clips are bound by. Built once;
    // the table stays for the life of the process.
    velmora::human::BuildHumanCurveNameTable();
    if (GetAnimationInterface() == nullptr)
        SetAnimationInterface(&GetVelmoraAnimation());
}

void CleanupAnimationModule()
{
    SetSkinnedMeshPoseJobHook(nullptr);
    SetAnimationInterface(nullptr);
}

Object* ResolvePPtr(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return PPtrToObject(instanceID);
}
