// The steps a humanoid avatar runs after its graph was evaluated: the feet pivot and the
// predicted body transform, the body update by the frame's root motion, the human pose to
// the skeleton with the feet pass, the IK goal pass and the solved human skeleton written
// back into the avatar's local pose. All but the body update leave an avatar without a
// human (or with an empty human skeleton) alone.
#pragma once

#include "Runtime/animation/runtime/Xform.h"

namespace velmora::animation {

struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarWorkspace;
struct AvatarOutput;

enum AvatarFootSide
{
    kAvatarRightFoot = 0,
    kAvatarLeftFoot = 1,
};

void AvatarComputePivot(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                        AvatarWorkspace& workspace, AvatarOutput& output);
void AvatarApplyBodyDelta(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                          AvatarMemory& memory, AvatarWorkspace& workspace);
void AvatarHumanToSkeleton(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                           AvatarMemory& memory, AvatarWorkspace& workspace, bool singlePose);
void AvatarStabilizeFoot(int side, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                         AvatarWorkspace& workspace, AvatarOutput& output);
void AvatarGoalPass(const AvatarConstant& constant, AvatarOutput& output, AvatarMemory& memory,
                    AvatarWorkspace& workspace, bool goalsFromPose);
void AvatarSkeletonFromHuman(const AvatarConstant& constant, AvatarOutput& output, const math::xform& bodyX,
                             AvatarWorkspace& workspace);

} // namespace velmora::animation
