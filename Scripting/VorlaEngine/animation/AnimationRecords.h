// The animation records the engine hands to scripts: AnimationEvent (its fields as the
// engine writes them after the object header), the layer state and clip information and the
// transition information, and AnimationState, which wraps a legacy playback state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicString.h"

namespace VorlaEngine {

struct AnimatorStateInfo
{
    TARNIC_STRUCT(AnimatorStateInfo)

    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;
};
static_assert(sizeof(AnimatorStateInfo) == 36, "the engine copies 36 bytes");

struct AnimatorClipInfo
{
    TARNIC_STRUCT(AnimatorClipInfo)

    int32_t m_ClipInstanceID;
    float m_Weight;
};

struct AnimatorTransitionInfo
{
    TARNIC_STRUCT(AnimatorTransitionInfo)

    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    float m_NormalizedTime;
    int32_t m_AnyState;
    int32_t m_TransitionType;
};

class AnimationState : public System::Object
{
    TARNIC_CLASS(AnimationState, System::Object)
};

class AnimationEvent : public System::Object
{
    TARNIC_CLASS(AnimationEvent, System::Object)

public:
    float m_Time;
    Ref<System::String> m_FunctionName;
    Ref<System::String> m_StringParameter;
    Ref<System::Object> m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;
    Ref<AnimationState> m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
};

// Shells until their members come with the animation API.
struct HumanBone
{
    TARNIC_STRUCT(HumanBone)
    int32_t m_Reserved;
};

struct SkeletonBone
{
    TARNIC_STRUCT(SkeletonBone)
    int32_t m_Reserved;
};

} // namespace VorlaEngine

namespace VorlaEngine::Experimental::Director {

class CustomAnimationPlayable : public System::Object
{
    TARNIC_CLASS(CustomAnimationPlayable, System::Object)
};

} // namespace VorlaEngine::Experimental::Director
