#include "Scripting/VorlaEngine/animation/AnimationRecords.h"

#include "Platform/tarnic/TarnicRegistration.h"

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
})
TARNIC_DEFINE_STRUCT(VorlaEngine::HumanBone, "VorlaEngine", "HumanBone", TarnicNoMembers)
TARNIC_DEFINE_STRUCT(VorlaEngine::SkeletonBone, "VorlaEngine", "SkeletonBone", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Experimental::Director::CustomAnimationPlayable, "VorlaEngine.Experimental.Director",
                    "CustomAnimationPlayable", TarnicNoMembers)
