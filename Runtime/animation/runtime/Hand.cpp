#include "Runtime/animation/runtime/Hand.h"

#include "Runtime/animation/runtime/Skeleton.h"

namespace velmora::hand {

void InitHandPose(HandPose& pose)
{
    pose.m_GrabX = math::xformIdentity();
    for (float& value : pose.m_FingerValues)
        value = 0.0f;
    for (float& value : pose.m_Extra)
        value = 0.0f;
}

void CopyHandPoseDoF(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < kHandDoFCount; ++i)
        destination.m_FingerValues[i] = source.m_FingerValues[i];
}

void HandPoseToSkeletonPose(const HandConstant& hand, const skeleton::Skeleton& skeleton, const HandPose& pose,
                            skeleton::SkeletonPose& skeletonPose)
{
    for (int f = 0; f < kFingerCount; ++f) {
        const float* values = &pose.m_FingerValues[kFingerDoFCount * f];
        // Proximal: spread on y, first stretch on z; the others their own stretch on z.
        const math::float4 muscles[kPhalangeCount] = {
            {0.0f, values[1], values[0], 0.0f}, {0.0f, 0.0f, values[2], 0.0f}, {0.0f, 0.0f, values[3], 0.0f}};
        for (int p = 0; p < kPhalangeCount; ++p) {
            const int32_t node = hand.m_PhalangeToNode[kPhalangeCount * f + p];
            if (node >= 0)
                skeleton::AxesMusclesToRotation(skeleton, skeletonPose, muscles[p], node);
        }
    }
}

} // namespace velmora::hand
