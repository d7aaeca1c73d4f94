// Skeletons: flat node lists in parent-before-child order with an id per node and, for the
// bones of a humanoid, muscle axes mapping a local rotation to up to three muscle values and
// back; skeleton poses with one transform (or affine matrix) per node; and the conversions
// between local and global poses and index maps between skeletons.
#pragma once

#include <cstdint>

#include "Runtime/animation/runtime/OffsetPtr.h"
#include "Runtime/animation/runtime/Xform.h"

namespace velmora::memory {
class Allocator;
}

namespace velmora::skeleton {

using math::float4;
using math::xform;

struct SkeletonNode
{
    int32_t m_ParentIndex;
    int32_t m_AxesIndex;
};

struct MuscleAxes
{
    float4 m_PreRotation;
    float4 m_PostRotation;
    float4 m_Signs;
    float4 m_MinAngles;
    float4 m_MaxAngles;
    float m_AxisLength;
    int32_t m_Representation;
};

struct Skeleton
{
    uint32_t m_Count;
    OffsetPtr<SkeletonNode> m_Nodes;
    OffsetPtr<uint32_t> m_NodeIds;
    uint32_t m_AxesCount;
    OffsetPtr<MuscleAxes> m_Axes;
};

struct SkeletonPose
{
    uint32_t m_Count;
    OffsetPtr<xform> m_X;
};

// Four columns: x, y and z axes, then the translation.
struct float4x4
{
    float4 m_Col[4];
};

struct SkeletonAffinePose
{
    uint32_t m_Count;
    OffsetPtr<float4x4> m_X;
};

// Nodes with parent -1, no axes and id 0; axes identity with no limits and type 0.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& alloc);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& alloc);

int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);
void BuildSkeletonIndexMap(int32_t* out, const Skeleton& source, const Skeleton& destination);
// A later source node mapped to the same destination node wins.
void InvertSkeletonIndexMap(int32_t* out, const int32_t* map, const Skeleton& source, const Skeleton& destination);

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& alloc);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& alloc);
SkeletonAffinePose* CreateSkeletonAffinePose(const Skeleton& skeleton, memory::Allocator& alloc);
void DestroySkeletonAffinePose(SkeletonAffinePose* pose, memory::Allocator& alloc);

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination);
// destination[map[i]] = source[i] for i < count; entries of -1 or beyond the destination
// (a bone the skeleton lacks) are skipped.
void SkeletonPoseCopyMapped(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map);
void SkeletonPoseToAffine(const SkeletonPose& pose, SkeletonAffinePose& affine);
void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void SkeletonAffinePoseComputeGlobal(const Skeleton& skeleton, const SkeletonAffinePose& local,
                                     SkeletonAffinePose& global);
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t node, int32_t stop);
void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t node, int32_t stop);
void SkeletonPoseComputeGlobalQChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                     int32_t node, int32_t stop);
void SkeletonPoseComputeLocalQChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                    int32_t node, int32_t stop);
// The node's muscle axes, null for a node without (or outside the skeleton).
const MuscleAxes* GetNodeAxes(const Skeleton& skeleton, int32_t node);
float4 SkeletonNodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);

// Muscle values (x, y, z) of the node's local rotation; a node without axes gives the raw
// rotation components.
float4 AxesRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
void AxesMusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& values, int32_t node);

// The single-precision approximations the conversions use.
void ApproxSinCos(float angle, float& sine, float& cosine);
float ApproxAtan2(float n, float d);
float ApproxAsin(float s);

} // namespace velmora::skeleton
