#include "Scripting/VorlaEngine/animation/AnimationRecords.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/animation/Animator.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/director/DirectorTexts.h"

namespace VorlaEngine {

bool AnimatorStateInfo::IsName(Ref<System::String> name)
{
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

bool AnimatorStateInfo::IsTag(Ref<System::String> tag)
{
    return Animator::StringToHash(tag) == m_Tag;
}

bool AnimatorTransitionInfo::IsName(Ref<System::String> name)
{
    return Animator::StringToHash(name) == m_Name || Animator::StringToHash(name) == m_FullPath;
}

bool AnimatorTransitionInfo::IsUserName(Ref<System::String> name)
{
    return Animator::StringToHash(name) == m_UserName;
}

AnimationEvent::AnimationEvent()
{
    m_Time = 0.0f;
    m_FunctionName = System::String::get_Empty();
    m_StringParameter = System::String::get_Empty();
    m_ObjectReferenceParameter = nullptr;
    m_FloatParameter = 0.0f;
    m_IntParameter = 0;
    m_MessageOptions = 0;
    m_Source = kSourceNone;
    m_StateSender = nullptr;
}

Ref<AnimationState> AnimationEvent::get_animationState()
{
    if (m_Source != kSourceLegacy)
        Debug::LogError(tarnic_string_new(DirectorTexts::kAnimationStateNotLegacy));
    return m_StateSender;
}

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::AnimatorStateInfo, "VorlaEngine", "AnimatorStateInfo", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::AnimatorStateInfo V;
    TARNIC_STRUCT_FIELD(b, V, m_Name);
    TARNIC_STRUCT_FIELD(b, V, m_Path);
    TARNIC_STRUCT_FIELD(b, V, m_FullPath);
    TARNIC_STRUCT_FIELD(b, V, m_NormalizedTime);
    TARNIC_STRUCT_FIELD(b, V, m_Length);
    TARNIC_STRUCT_FIELD(b, V, m_Speed);
    TARNIC_STRUCT_FIELD(b, V, m_SpeedMultiplier);
    TARNIC_STRUCT_FIELD(b, V, m_Tag);
    TARNIC_STRUCT_FIELD(b, V, m_Loop);
    TARNIC_METHOD(b, V, IsName);
    TARNIC_METHOD(b, V, IsTag);
    TARNIC_METHOD(b, V, get_fullPathHash);
    TARNIC_METHOD(b, V, get_pathHash);
    TARNIC_METHOD(b, V, get_shortNameHash);
    TARNIC_METHOD(b, V, get_normalizedTime);
    TARNIC_METHOD(b, V, get_length);
    TARNIC_METHOD(b, V, get_speed);
    TARNIC_METHOD(b, V, get_speedMultiplier);
    TARNIC_METHOD(b, V, get_tagHash);
    TARNIC_METHOD(b, V, get_loop);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::AnimatorClipInfo, "VorlaEngine", "AnimatorClipInfo", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::AnimatorClipInfo V;
    TARNIC_STRUCT_FIELD(b, V, m_ClipInstanceID);
    TARNIC_STRUCT_FIELD(b, V, m_Weight);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::AnimatorTransitionInfo, "VorlaEngine", "AnimatorTransitionInfo",
                     [](TarnicClassBuilder& b) {
                         typedef VorlaEngine::AnimatorTransitionInfo V;
                         TARNIC_STRUCT_FIELD(b, V, m_FullPath);
                         TARNIC_STRUCT_FIELD(b, V, m_UserName);
                         TARNIC_STRUCT_FIELD(b, V, m_Name);
                         TARNIC_STRUCT_FIELD(b, V, m_NormalizedTime);
                         TARNIC_STRUCT_FIELD(b, V, m_AnyState);
                         TARNIC_STRUCT_FIELD(b, V, m_TransitionType);
                         TARNIC_METHOD(b, V, IsName);
                         TARNIC_METHOD(b, V, IsUserName);
                         TARNIC_METHOD(b, V, get_fullPathHash);
                         TARNIC_METHOD(b, V, get_nameHash);
                         TARNIC_METHOD(b, V, get_userNameHash);
                         TARNIC_METHOD(b, V, get_normalizedTime);
                         TARNIC_METHOD(b, V, get_anyState);
                         TARNIC_METHOD(b, V, get_entry);
                         TARNIC_METHOD(b, V, get_exit);
                     })
TARNIC_DEFINE_CLASS(VorlaEngine::AnimationState, "VorlaEngine", "AnimationState", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::AnimationEvent, "VorlaEngine", "AnimationEvent", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::AnimationEvent E;
    TARNIC_FIELD(b, E, m_Time);
    TARNIC_FIELD(b, E, m_FunctionName);
    TARNIC_FIELD(b, E, m_StringParameter);
    TARNIC_FIELD(b, E, m_ObjectReferenceParameter);
    TARNIC_FIELD(b, E, m_FloatParameter);
    TARNIC_FIELD(b, E, m_IntParameter);
    TARNIC_FIELD(b, E, m_MessageOptions);
    TARNIC_FIELD(b, E, m_Source);
    TARNIC_FIELD(b, E, m_StateSender);
    TARNIC_FIELD(b, E, m_AnimatorStateInfo);
    TARNIC_FIELD(b, E, m_AnimatorClipInfo);
    TARNIC_METHOD(b, E, get_time);
    TARNIC_METHOD(b, E, set_time);
    TARNIC_METHOD(b, E, get_functionName);
    TARNIC_METHOD(b, E, set_functionName);
    TARNIC_METHOD(b, E, get_stringParameter);
    TARNIC_METHOD(b, E, set_stringParameter);
    TARNIC_METHOD(b, E, get_data);
    TARNIC_METHOD(b, E, set_data);
    TARNIC_METHOD(b, E, get_floatParameter);
    TARNIC_METHOD(b, E, set_floatParameter);
    TARNIC_METHOD(b, E, get_intParameter);
    TARNIC_METHOD(b, E, set_intParameter);
    TARNIC_METHOD(b, E, get_objectReferenceParameter);
    TARNIC_METHOD(b, E, set_objectReferenceParameter);
    TARNIC_METHOD(b, E, get_messageOptions);
    TARNIC_METHOD(b, E, set_messageOptions);
    TARNIC_METHOD(b, E, get_isFiredByLegacy);
    TARNIC_METHOD(b, E, get_isFiredByAnimator);
    TARNIC_METHOD(b, E, get_animationState);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::HumanBone, "VorlaEngine", "HumanBone", TarnicNoMembers)
TARNIC_DEFINE_STRUCT(VorlaEngine::SkeletonBone, "VorlaEngine", "SkeletonBone", TarnicNoMembers)
