// Root-motion maths shared by clip evaluation and the avatar's root motion: a transform
// composed over whole loop cycles, the delta between two moments of a looping clip, and
// the conversions between a delta over a time step and velocities, with the polynomial
// sine, cosine and arcsine used on the per-frame path.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/Xform.h"

namespace velmora::animation {

struct MotionOutput;

// count < 1: identity; 1: x; k > 1: x composed k times at unit scale.
math::xform TransformPower(const math::xform& x, int32_t count);
// From previous p to current c across n loop boundaries of a clip whose cycle runs from
// start s to stop e: inverse(p) ∘ c for n < 1, else inverse(p) ∘ e ∘ W ∘ inverse(s) ∘ c
// with W the n - 1 whole cycles inverse(s) ∘ e in between.
math::xform CycleDelta(const math::xform& c, const math::xform& p, const math::xform& s, const math::xform& e,
                       int32_t n);

// From the output's elapsed time (0 gives zero velocities).
void MotionVelocityFromDelta(MotionOutput& output, const math::xform& delta);
void MotionVelocitiesFromDelta(MotionOutput& output, const math::xform& delta);
// q with w >= 0; axis times angle over the elapsed time.
void AngularVelocityFromDelta(MotionOutput& output, const math::float4& q);
math::xform MotionDeltaFromVelocity(const MotionOutput& output);
math::float4 MotionTranslationFromVelocity(const MotionOutput& output);
math::float4 MotionRotationFromVelocity(const MotionOutput& output);

// Polynomial sine and cosine (error below 4e-4) and arcsine (error below 1e-3).
float PolySin(float angle);
float PolyCos(float angle);
float PolyAsin(float value);

} // namespace velmora::animation
