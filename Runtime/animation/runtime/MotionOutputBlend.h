// The operations mixers, layers and pose copies do on root-motion records: reset, masked
// copy, weighted accumulation with its normalisation, and blending. rootMotion (R) gates
// the velocities, gravity weight and motion transforms; human (H) with the mask gates the
// previous root and target (bit 0), the feet (bits 53 and 54), the horizontal-motion weight
// and foot speeds; the velocities and gravity weight also follow H with mask bit 0.
#pragma once

namespace velmora::human {
struct HumanPoseMask;
}

namespace velmora::animation {

struct MotionOutput;

// Elapsed time, velocities and weights 0, the transforms from the current motion to the
// target identity; the previous motion and foot speeds stay.
void MotionOutputReset(MotionOutput& output);
void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool human,
                      const human::HumanPoseMask& mask);
// Velocities, weights and foot speeds 0; transform rotations (0, 0, 0, 0) to sum into.
void MotionOutputClearAccumulator(MotionOutput& output);
void MotionOutputAccumulate(MotionOutput& accumulator, const MotionOutput& source, bool rootMotion, bool human,
                            const human::HumanPoseMask& mask, float weight);
// Rotations take the identity's share of the missing weight and are normalised.
void MotionOutputNormalize(MotionOutput& accumulator, bool rootMotion, bool human, const human::HumanPoseMask& mask,
                           float totalWeight);
// Toward source by weight; 1 or more is a masked copy.
void MotionOutputBlend(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool human,
                       const human::HumanPoseMask& mask, float weight);

} // namespace velmora::animation
