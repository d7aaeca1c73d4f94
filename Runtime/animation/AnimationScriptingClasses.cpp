#include "Runtime/animation/AnimationScriptingClasses.h"

#include <new>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ScriptingClassLookup.h"

namespace {

AnimationScriptingClasses* gAnimationScriptingClasses = nullptr;
const char kEngineAssembly[] = "VorlaEngine.dll";
const char kEngine[] = "VorlaEngine";
const char kDirector[] = "VorlaEngine.Experimental.Director";

void FillAnimationScriptingClasses()
{
    if (gAnimationScriptingClasses == nullptr)
        return;
    AnimationScriptingClasses& t = *gAnimationScriptingClasses;
    t.animationEvent = RequireManagedClassByName(kEngineAssembly, kEngine, "AnimationEvent");
    t.animationState = FindManagedClassByName(kEngineAssembly, kEngine, "AnimationState");
    t.animator = FindManagedClassByName(kEngineAssembly, kEngine, "Animator");
    t.animatorClipInfo = FindManagedClassByName(kEngineAssembly, kEngine, "AnimatorClipInfo");
    t.animatorStateInfo = RequireManagedClassByName(kEngineAssembly, kEngine, "AnimatorStateInfo");
    t.animatorTransitionInfo = RequireManagedClassByName(kEngineAssembly, kEngine, "AnimatorTransitionInfo");
    t.animationClipPlayable = FindManagedClassByName(kEngineAssembly, kDirector, "AnimationClipPlayable");
    t.animationLayerMixerPlayable = FindManagedClassByName(kEngineAssembly, kDirector, "AnimationLayerMixerPlayable");
    t.animationMixerPlayable = FindManagedClassByName(kEngineAssembly, kDirector, "AnimationMixerPlayable");
    t.animationPlayable = FindManagedClassByName(kEngineAssembly, kDirector, "AnimationPlayable");
    t.animatorControllerPlayable = FindManagedClassByName(kEngineAssembly, kDirector, "AnimatorControllerPlayable");
    t.customAnimationPlayable = RequireManagedClassByName(kEngineAssembly, kDirector, "CustomAnimationPlayable");
    t.humanBone = RequireManagedClassByName(kEngineAssembly, kEngine, "HumanBone");
    t.skeletonBone = RequireManagedClassByName(kEngineAssembly, kEngine, "SkeletonBone");
}

void ReleaseAnimationScriptingClasses()
{
    if (gAnimationScriptingClasses == nullptr)
        return;
    gAnimationScriptingClasses->~AnimationScriptingClasses();
    VORLA_FREE(kMemLabelScriptManager, gAnimationScriptingClasses);
    gAnimationScriptingClasses = nullptr;
}

} // namespace

const AnimationScriptingClasses& GetAnimationModuleScriptingClasses()
{
    if (gAnimationScriptingClasses == nullptr) {
        void* memory = VORLA_MALLOC(kMemLabelScriptManager, sizeof(AnimationScriptingClasses));
        gAnimationScriptingClasses = new (memory) AnimationScriptingClasses();
        FillAnimationScriptingClasses();
        static const bool registered = [] {
            RegisterScriptingClassTableCallbacks(&FillAnimationScriptingClasses, &ReleaseAnimationScriptingClasses);
            GetEngineCallbacks().onScriptCachesCleared.Register(&ReleaseAnimationScriptingClasses);
            return true;
        }();
        (void)registered;
    }
    return *gAnimationScriptingClasses;
}
