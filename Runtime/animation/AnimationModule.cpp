#include "Runtime/animation/AnimationModule.h"

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/animation/runtime/HumanCurveNames.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/objects/references/PPtrToObject.h"

namespace {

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
    SetSkinnedMeshPoseJobHook(&ComputeSkinPoseJob);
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
