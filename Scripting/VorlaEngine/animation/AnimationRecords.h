// The animation records the engine hands to scripts: AnimationEvent (its fields as the
// engine writes them after the object header), the layer state and clip information and the
// transition information, and AnimationState, which wraps a legacy playback state. Names
// are matched as Animator.StringToHash gives them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicRef.h"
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

    // The full path, the short name or the path, hashed.
    bool IsName(Ref<System::String> name);
    bool IsTag(Ref<System::String> tag);
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_pathHash() const { return m_Path; }
    int32_t get_shortNameHash() const { return m_Name; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    float get_speed() const { return m_Speed; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }
    int32_t get_tagHash() const { return m_Tag; }
    bool get_loop() const { return m_Loop != 0; }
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
    // Bit 1: from the entry node; bit 2: to the exit node.
    int32_t m_TransitionType;

    // The name, or the full path, hashed.
    bool IsName(Ref<System::String> name);
    bool IsUserName(Ref<System::String> name);
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return m_AnyState != 0; }
    bool get_entry() const { return (m_TransitionType & 2) != 0; }
    bool get_exit() const { return (m_TransitionType & 4) != 0; }
};

class AnimationState : public System::Object
{
    TARNIC_CLASS(AnimationState, System::Object)
};

class AnimationEvent : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(AnimationEvent, System::Object)
    // Time 0, empty (not null) function name and string parameter, fired by nothing.
    AnimationEvent();

    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    Ref<System::String> get_functionName() const { return m_FunctionName; }
    void set_functionName(Ref<System::String> value) { m_FunctionName = value; }
    Ref<System::String> get_stringParameter() const { return m_StringParameter; }
    void set_stringParameter(Ref<System::String> value) { m_StringParameter = value; }
    // The older name of the string parameter.
    Ref<System::String> get_data() const { return m_StringParameter; }
    void set_data(Ref<System::String> value) { m_StringParameter = value; }
    float get_floatParameter() const { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t get_intParameter() const { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    Ref<System::Object> get_objectReferenceParameter() const { return m_ObjectReferenceParameter; }
    void set_objectReferenceParameter(Ref<System::Object> value) { m_ObjectReferenceParameter = value; }
    int32_t get_messageOptions() const { return m_MessageOptions; }
    void set_messageOptions(int32_t value) { m_MessageOptions = value; }
    bool get_isFiredByLegacy() const { return m_Source == kSourceLegacy; }
    bool get_isFiredByAnimator() const { return m_Source == kSourceAnimator; }
    // The legacy state that fired the event; logs an error first when the legacy animation
    // component did not fire it (and gives the state sender all the same).
    Ref<AnimationState> get_animationState();

    enum
    {
        kSourceNone = 0,
        kSourceLegacy = 1,
        kSourceAnimator = 2,
    };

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
