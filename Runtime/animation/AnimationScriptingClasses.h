// The animation module's managed classes, resolved from the engine assembly on first use and
// again whenever the class tables are refilled; released when the script caches are cleared.
// Absent optional classes stay null silently, absent required ones are logged.
#pragma once

#include "Runtime/scripting/managed/ManagedTypes.h"

struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingClassPtr animatorClipInfo = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animationClipPlayable = nullptr;
    ScriptingClassPtr animationLayerMixerPlayable = nullptr;
    ScriptingClassPtr animationMixerPlayable = nullptr;
    ScriptingClassPtr animationPlayable = nullptr;
    ScriptingClassPtr animatorControllerPlayable = nullptr;
    ScriptingClassPtr customAnimationPlayable = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr skeletonBone = nullptr;
};

const AnimationScriptingClasses& GetAnimationModuleScriptingClasses();
