// Clip evaluation: a clip at its previous and current times turned into a human pose in
// motion space and the frame's root motion (delta as velocities, the current motion, the
// previous root and feet, a target, the horizontal-motion weight and foot speeds), or the
// root motion alone. Reads only its inputs and writes only its outputs (and the clip
// memory's cache), so playables may be evaluated on job workers.
#pragma once

namespace velmora::human {
struct HumanPose;
}

namespace velmora::animation {

struct ClipRuntimeConstant;
struct ClipInput;
struct ClipMemory;
struct ClipValueBuffer;
struct MotionOutput;

// After EvaluatePreviousTransforms and with the values sampled at the current time.
void EvaluateClip(const ClipRuntimeConstant& constant, const ClipInput& input, const ClipValueBuffer& values,
                  MotionOutput& output, human::HumanPose& pose, ClipMemory& memory);
// Also writes the start and stop motion; a clip with neither motion nor root curves gives
// zero velocities and the identity motion.
void EvaluateClipRootMotion(const ClipRuntimeConstant& constant, const ClipInput& input, MotionOutput& output,
                            ClipMemory& memory);

} // namespace velmora::animation
