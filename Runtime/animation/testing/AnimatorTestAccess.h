// Reaches what no engine operation sets or shows on an Animator (its collected events, its
// recorder mode and recorder, its root-motion results), for the Animator tests.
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
    // Root-motion results as an earlier evaluation could have left them.
    static void SetRootMotionResults(Animator& animator, const Vector3f& deltaPosition,
                                     const Quaternionf& deltaRotation, const Vector3f& velocity,
                                     const Vector3f& angularVelocity)
    {
        animator.m_DeltaPosition = deltaPosition;
        animator.m_DeltaRotation = deltaRotation;
        animator.m_Velocity = velocity;
        animator.m_AngularVelocity = angularVelocity;
    }
};
