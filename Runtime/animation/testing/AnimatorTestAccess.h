// Reaches what no engine operation sets or shows on an Animator (its collected events, its
// recorder mode and recorder), for the Animator tests.
#pragma once

#include "Runtime/animation/Animator.h"
#include "Runtime/animation/playables/AnimationPlayable.h"

struct AnimatorTestAccess
{
    static dynamic_array<velmora::animation::AnimationClipEventWindow>& Collected(Animator& animator)
    {
        return animator.m_CollectedEvents;
    }
    static void SetRecorderMode(Animator& animator, int32_t mode) { animator.m_RecorderMode = mode; }
    static AvatarPlayback& Recorder(Animator& animator) { return animator.m_Recorder; }
};
