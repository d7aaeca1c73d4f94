// Clip samples into value arrays (Euler rotations converted to quaternions), a clip's start,
// stop and reference values as value arrays, and xforms moved between value arrays and
// skeleton poses through each bound transform's slots.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/Float4.h"

namespace velmora::skeleton {
struct Skeleton;
struct SkeletonPose;
} // namespace velmora::skeleton

namespace velmora::animation {

struct ClipBindingMaps;
struct ClipRuntimeConstant;
struct NodeSlots;
struct ValueArray;
struct ValueArrayMask;

// Angles in degrees; order 0-5 (0: z, y, x applied as qZ * qY * qX). Not normalised.
math::float4 QuaternionFromEulerDegrees(float x, float y, float z, int32_t order);

// Every slot of output from the samples (one float per curve) or, where the clip has no
// curve, from defaults; mask records 1 for driven slots and defaultFlag for the others.
// An int slot takes the instance id of the object-reference key its sample selects, keys
// read stride bytes apart; a sample at or beyond the key count gives 0, a negative one the
// first key's.
void ClipValuesToValueArray(const ValueArray& defaults, const float* samples, const ClipBindingMaps& maps,
                            uint32_t stride, ValueArray& output, ValueArrayMask& mask, bool defaultFlag);

// The clip's start, stop and reference values of every driven slot set in mask (ints
// excepted); a clip without reference values uses its start values.
void ClipStartStopToValueArrays(const ClipRuntimeConstant& constant, const ClipBindingMaps& maps,
                                const ValueArrayMask& mask, ValueArray& start, ValueArray& stop, ValueArray& reference);

void DefaultPoseToValueArray(uint32_t count, const skeleton::SkeletonPose& pose, const NodeSlots* slots,
                             ValueArray& values);

// Nodes firstNode .. count-1; skipMap (or null) leaves nodes whose entry is not -1 alone.
void ValueArrayToSkeletonPose(uint32_t count, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
                              const NodeSlots* slots, skeleton::SkeletonPose& output, const int32_t* skipMap,
                              uint32_t firstNode);

// The node's parent chain from the top down, the stop node excluded; nodeMap maps a
// skeleton node to its bound transform.
void ValueArrayToPoseChain(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                           const ValueArray& values, const NodeSlots* slots, const int32_t* nodeMap,
                           skeleton::SkeletonPose& output, int32_t node, int32_t stopNode);
void PoseChainToValueArray(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                           const NodeSlots* slots, const int32_t* nodeMap, ValueArray& values, int32_t node,
                           int32_t stopNode);

} // namespace velmora::animation
