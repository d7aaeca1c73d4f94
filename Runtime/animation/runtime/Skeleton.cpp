#include "Runtime/animation/runtime/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"

namespace velmora::skeleton {

using namespace velmora::math;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfAngleLimit = 1.5707954f;

template <class T> T* AllocateArray(uint32_t count, size_t align, memory::Allocator& alloc)
{
    if (count == 0)
        return nullptr;
    void* block = alloc.Allocate(sizeof(T) * count, align);
    return static_cast<T*>(block);
}

// A scale component near zero divides as 1.
inline float SafeScale(float s)
{
    return std::fabs(s) < 1e-9f ? 1.0f : s;
}

xform ChildGlobal(const xform& parent, const xform& local)
{
    xform out;
    out.t = parent.t + quatMulVec(parent.q, mul(parent.s, local.t));
    out.t.w = 0.0f;
    out.q = quatMul(parent.q, local.q);
    out.s = mul(parent.s, local.s);
    return out;
}

xform ChildLocal(const xform& parent, const xform& global)
{
    const float4 s{SafeScale(parent.s.x), SafeScale(parent.s.y), SafeScale(parent.s.z), 1.0f};
    const float4 conj = quatConj(parent.q);
    const float4 d = quatMulVec(conj, global.t - parent.t);
    xform out;
    out.t = float4{d.x / s.x, d.y / s.y, d.z / s.z, 0.0f};
    out.q = quatMul(conj, global.q);
    out.s = float4{global.s.x / s.x, global.s.y / s.y, global.s.z / s.z, global.s.w};
    return out;
}

bool InPose(const SkeletonPose& pose, int32_t node)
{
    return node >= 0 && static_cast<uint32_t>(node) < pose.m_Count;
}

int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return node >= 0 && static_cast<uint32_t>(node) < skeleton.m_Count ? skeleton.m_Nodes[node].m_ParentIndex : -1;
}

const MuscleAxes* AxesOf(const Skeleton& skeleton, int32_t node)
{
    if (node < 0 || static_cast<uint32_t>(node) >= skeleton.m_Count)
        return nullptr;
    const int32_t index = skeleton.m_Nodes[node].m_AxesIndex;
    if (index < 0 || static_cast<uint32_t>(index) >= skeleton.m_AxesCount)
        return nullptr;
    return &skeleton.m_Axes[static_cast<uint32_t>(index)];
}

inline float Component(const float4& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

inline float WithSignOf(float value, float sign)
{
    return std::signbit(sign) ? -value : value;
}

// Value to angle by the limits (types 0-2).
float ValueToAngle(float v, float minLimit, float maxLimit)
{
    if (v < 0.0f)
        return minLimit < 0.0f ? -v * minLimit : (minLimit > 0.0f ? v : 0.0f);
    return maxLimit > 0.0f ? v * maxLimit : (maxLimit < 0.0f ? v : 0.0f);
}

float AngleToValue(float a, float minLimit, float maxLimit)
{
    if (a > 0.0f)
        return maxLimit > 0.0f ? a / maxLimit : (maxLimit < 0.0f ? a : 0.0f);
    if (a < 0.0f)
        return minLimit < 0.0f ? -a / minLimit : (minLimit > 0.0f ? a : 0.0f);
    return 0.0f;
}

float HalfAngle(float a)
{
    const float wrapped = std::fmod(std::fabs(a) + kPi, kTwoPi) - kPi;
    const float h = 0.5f * (std::signbit(a) ? -wrapped : wrapped);
    return std::clamp(h, -kHalfAngleLimit, kHalfAngleLimit);
}

} // namespace

void ApproxSinCos(float angle, float& sine, float& cosine)
{
    auto wave = [](float u) {
        const float big = std::copysign(8388608.0f, u);
        const float nearest = (u + big) - big;
        const float y = 0.25f - std::fabs(u - nearest);
        const float y2 = y * y;
        return y * (6.2831855f - 41.283184f * y2 + 76.03546f * y2 * y2);
    };
    const float u = angle / kTwoPi;
    cosine = wave(u);
    sine = wave(u - 0.25f);
}

float ApproxAtan2(float n, float d)
{
    const float an = std::fabs(n);
    const float ad = std::fabs(d);
    const float m = std::min(an, ad) / std::max(std::max(an, ad), 1.17549435e-38f);
    float t = m * (0.97056276f - 0.18951416f * m * m);
    if (an > ad)
        t = 1.5707964f - t;
    if (d < 0.0f)
        t = kPi - t;
    return std::signbit(n) ? -t : t;
}

float ApproxAsin(float s)
{
    const float a = std::min(std::fabs(s), 1.0f);
    const float r = 1.57046f + std::sqrt(1.0f - a) * (-1.57046f + 0.202755f * a - 0.0472596f * a * a);
    return std::signbit(s) ? -r : r;
}

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& alloc)
{
    Skeleton* skeleton = new (alloc.Allocate(sizeof(Skeleton), 8)) Skeleton();
    skeleton->m_Count = nodeCount;
    SkeletonNode* nodes = AllocateArray<SkeletonNode>(nodeCount, 4, alloc);
    uint32_t* ids = AllocateArray<uint32_t>(nodeCount, 4, alloc);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        nodes[i] = SkeletonNode{-1, -1};
        ids[i] = 0;
    }
    skeleton->m_Nodes.Set(nodes);
    skeleton->m_NodeIds.Set(ids);
    skeleton->m_AxesCount = axesCount;
    MuscleAxes* axes = AllocateArray<MuscleAxes>(axesCount, 16, alloc);
    for (uint32_t i = 0; i < axesCount; ++i) {
        const float4 identity{0.0f, 0.0f, 0.0f, 1.0f};
        axes[i] = MuscleAxes{identity, identity, float4{1, 1, 1, 1}, float4{}, float4{}, 1.0f, 0};
    }
    skeleton->m_Axes.Set(axes);
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& alloc)
{
    if (skeleton == nullptr)
        return;
    if (skeleton->m_Nodes.Get() != nullptr)
        alloc.Deallocate(skeleton->m_Nodes.Get());
    if (skeleton->m_NodeIds.Get() != nullptr)
        alloc.Deallocate(skeleton->m_NodeIds.Get());
    if (skeleton->m_Axes.Get() != nullptr)
        alloc.Deallocate(skeleton->m_Axes.Get());
    skeleton->~Skeleton();
    alloc.Deallocate(skeleton);
}

int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_NodeIds[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

void BuildSkeletonIndexMap(int32_t* out, const Skeleton& source, const Skeleton& destination)
{
    for (uint32_t i = 0; i < source.m_Count; ++i)
        out[i] = FindSkeletonNode(destination, source.m_NodeIds[i]);
}

void InvertSkeletonIndexMap(int32_t* out, const int32_t* map, const Skeleton& source, const Skeleton& destination)
{
    for (uint32_t i = 0; i < destination.m_Count; ++i)
        out[i] = -1;
    for (uint32_t i = 0; i < source.m_Count; ++i)
        if (map[i] >= 0 && static_cast<uint32_t>(map[i]) < destination.m_Count)
            out[map[i]] = static_cast<int32_t>(i);
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& alloc)
{
    SkeletonPose* pose = new (alloc.Allocate(sizeof(SkeletonPose), 8)) SkeletonPose();
    pose->m_Count = skeleton.m_Count;
    xform* transforms = AllocateArray<xform>(skeleton.m_Count, 16, alloc);
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        transforms[i] = xformIdentity();
    pose->m_X.Set(transforms);
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& alloc)
{
    if (pose == nullptr)
        return;
    if (pose->m_X.Get() != nullptr)
        alloc.Deallocate(pose->m_X.Get());
    pose->~SkeletonPose();
    alloc.Deallocate(pose);
}

SkeletonAffinePose* CreateSkeletonAffinePose(const Skeleton& skeleton, memory::Allocator& alloc)
{
    SkeletonAffinePose* pose = new (alloc.Allocate(sizeof(SkeletonAffinePose), 8)) SkeletonAffinePose();
    pose->m_Count = skeleton.m_Count;
    float4x4* matrices = AllocateArray<float4x4>(skeleton.m_Count, 16, alloc);
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        matrices[i] = float4x4{{float4{1, 0, 0, 0}, float4{0, 1, 0, 0}, float4{0, 0, 1, 0}, float4{0, 0, 0, 0}}};
    pose->m_X.Set(matrices);
    return pose;
}

void DestroySkeletonAffinePose(SkeletonAffinePose* pose, memory::Allocator& alloc)
{
    if (pose == nullptr)
        return;
    if (pose->m_X.Get() != nullptr)
        alloc.Deallocate(pose->m_X.Get());
    pose->~SkeletonAffinePose();
    alloc.Deallocate(pose);
}

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t n = std::min(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < n; ++i)
        destination.m_X[i] = source.m_X[i];
}

void SkeletonPoseCopyMapped(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map)
{
    const uint32_t n = std::min(count, source.m_Count);
    for (uint32_t i = 0; i < n; ++i)
        if (InPose(destination, map[i]))
            destination.m_X[static_cast<uint32_t>(map[i])] = source.m_X[i];
}

void SkeletonPoseToAffine(const SkeletonPose& pose, SkeletonAffinePose& affine)
{
    const uint32_t n = std::min(pose.m_Count, affine.m_Count);
    for (uint32_t i = 0; i < n; ++i) {
        const xform& x = pose.m_X[i];
        const float4& q = x.q;
        // Columns of q's rotation matrix.
        const float4 cx{1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z),
                        2.0f * (q.x * q.z - q.w * q.y), 0.0f};
        const float4 cy{2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                        2.0f * (q.y * q.z + q.w * q.x), 0.0f};
        const float4 cz{2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                        1.0f - 2.0f * (q.x * q.x + q.y * q.y), 0.0f};
        affine.m_X[i] = float4x4{{x.s.x * cx, x.s.y * cy, x.s.z * cz, x.t}};
    }
}

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const uint32_t n = std::min(skeleton.m_Count, std::min(local.m_Count, global.m_Count));
    if (n == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < n; ++i) {
        const int32_t p = skeleton.m_Nodes[i].m_ParentIndex;
        global.m_X[i] =
            p >= 0 && static_cast<uint32_t>(p) < i ? ChildGlobal(global.m_X[p], local.m_X[i]) : local.m_X[i];
    }
}

void SkeletonAffinePoseComputeGlobal(const Skeleton& skeleton, const SkeletonAffinePose& local,
                                     SkeletonAffinePose& global)
{
    const uint32_t n = std::min(skeleton.m_Count, std::min(local.m_Count, global.m_Count));
    if (n == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < n; ++i) {
        const int32_t p = skeleton.m_Nodes[i].m_ParentIndex;
        if (p < 0 || static_cast<uint32_t>(p) >= i) {
            global.m_X[i] = local.m_X[i];
            continue;
        }
        const float4x4& g = global.m_X[p];
        const float4x4& l = local.m_X[i];
        float4x4 out;
        for (int c = 0; c < 4; ++c) {
            const float4& v = l.m_Col[c];
            out.m_Col[c] = v.x * g.m_Col[0] + v.y * g.m_Col[1] + v.z * g.m_Col[2];
            out.m_Col[c].w = 0.0f;
        }
        out.m_Col[3] = out.m_Col[3] + g.m_Col[3];
        global.m_X[i] = out;
    }
}

namespace {

// The global walk from node up to stop: parents first, each node from its parent's result.
template <class Compose, class CopyRoot>
void GlobalChainWalk(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                     int32_t stop, Compose compose, CopyRoot copyRoot)
{
    if (!InPose(local, node) || !InPose(global, node))
        return;
    const int32_t p = ParentOf(skeleton, node);
    if (p < 0 || !InPose(global, p)) {
        copyRoot(global.m_X[node], local.m_X[node]);
        return;
    }
    if (node != stop)
        GlobalChainWalk(skeleton, local, global, p, stop, compose, copyRoot);
    compose(global.m_X[node], global.m_X[p], local.m_X[node]);
}

// The local walk from node up to and including stop.
template <class Compose, class CopyRoot>
void LocalChainWalk(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                    int32_t stop, Compose compose, CopyRoot copyRoot)
{
    for (int32_t i = node; InPose(global, i) && InPose(local, i);) {
        const int32_t p = ParentOf(skeleton, i);
        if (p < 0 || !InPose(global, p)) {
            copyRoot(local.m_X[i], global.m_X[i]);
            return;
        }
        compose(local.m_X[i], global.m_X[p], global.m_X[i]);
        if (i == stop)
            return;
        i = p;
    }
}

void CopyX(xform& out, const xform& in)
{
    out = in;
}

void CopyQ(xform& out, const xform& in)
{
    out.q = in.q;
}

} // namespace

void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t node, int32_t stop)
{
    GlobalChainWalk(
        skeleton, local, global, node, stop,
        [](xform& out, const xform& parent, const xform& in) { out = ChildGlobal(parent, in); }, &CopyX);
}

void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t node, int32_t stop)
{
    LocalChainWalk(
        skeleton, global, local, node, stop,
        [](xform& out, const xform& parent, const xform& in) { out = ChildLocal(parent, in); }, &CopyX);
}

void SkeletonPoseComputeGlobalQChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                     int32_t node, int32_t stop)
{
    GlobalChainWalk(
        skeleton, local, global, node, stop,
        [](xform& out, const xform& parent, const xform& in) { out.q = quatNormalize(quatMul(parent.q, in.q)); },
        &CopyQ);
}

void SkeletonPoseComputeLocalQChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                    int32_t node, int32_t stop)
{
    LocalChainWalk(
        skeleton, global, local, node, stop,
        [](xform& out, const xform& parent, const xform& in) {
            out.q = quatNormalize(quatMul(quatConj(parent.q), in.q));
        },
        &CopyQ);
}

const MuscleAxes* GetNodeAxes(const Skeleton& skeleton, int32_t node)
{
    return AxesOf(skeleton, node);
}

float4 SkeletonNodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    if (!InPose(pose, node))
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    float4 q = pose.m_X[node].q;
    for (int32_t a = ParentOf(skeleton, node); InPose(pose, a); a = ParentOf(skeleton, a)) {
        const float4& s = pose.m_X[a].s;
        const float sx = std::signbit(s.x) ? -1.0f : 1.0f;
        const float sy = std::signbit(s.y) ? -1.0f : 1.0f;
        const float sz = std::signbit(s.z) ? -1.0f : 1.0f;
        q = float4{q.x * (sy * sz), q.y * (sx * sz), q.z * (sx * sy), q.w};
        q = quatMul(pose.m_X[a].q, q);
    }
    return q;
}

void AxesMusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& values, int32_t node)
{
    if (!InPose(pose, node))
        return;
    const MuscleAxes* axes = AxesOf(skeleton, node);
    if (axes == nullptr) {
        pose.m_X[node].q = quatNormalize(float4{values.x, values.y, values.z, 1.0f});
        return;
    }
    float sines[3], cosines[3];
    for (int i = 0; i < 3; ++i) {
        const float v = Component(values, i);
        const float angle = axes->m_Representation == 3
                                ? v
                                : ValueToAngle(v, Component(axes->m_MinAngles, i), Component(axes->m_MaxAngles, i));
        ApproxSinCos(HalfAngle(angle), sines[i], cosines[i]);
    }
    float4 r;
    if (axes->m_Representation == 3) {
        const float sx = sines[0], sy = sines[1], sz = sines[2];
        const float cx = cosines[0], cy = cosines[1], cz = cosines[2];
        r = float4{sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                   cx * cy * cz + sx * sy * sz};
    } else {
        float tangent[3];
        for (int i = 0; i < 3; ++i)
            tangent[i] = WithSignOf(sines[i] / cosines[i], Component(axes->m_Signs, i));
        const float x = tangent[0], y = tangent[1], z = tangent[2];
        if (axes->m_Representation == 1)
            r = float4{x, y + x * z, z - x * y, 1.0f};
        else if (axes->m_Representation == 2)
            r = float4{x, y - x * z, z + x * y, 1.0f};
        else
            r = float4{x, y, z, 1.0f};
        r = quatNormalize(r);
    }
    pose.m_X[node].q = quatNormalize(quatMul(quatMul(axes->m_PreRotation, r), quatConj(axes->m_PostRotation)));
}

float4 AxesRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    if (!InPose(pose, node))
        return float4{0.0f, 0.0f, 0.0f, 0.0f};
    const float4& q = pose.m_X[node].q;
    const MuscleAxes* axes = AxesOf(skeleton, node);
    if (axes == nullptr)
        return q;
    const float4 r = quatNormalize(quatMul(quatMul(quatConj(axes->m_PreRotation), q), axes->m_PostRotation));
    float angles[3];
    if (axes->m_Representation == 3) {
        const float sinY = 2.0f * (r.w * r.y - r.z * r.x);
        if (sinY * sinY >= 0.99999595f) {
            angles[0] = 2.0f * ApproxAtan2(r.x, r.w);
            angles[1] = ApproxAsin(sinY);
            angles[2] = 0.0f;
        } else {
            angles[0] = ApproxAtan2(2.0f * (r.w * r.x + r.y * r.z), 1.0f - 2.0f * (r.x * r.x + r.y * r.y));
            angles[1] = ApproxAsin(sinY);
            angles[2] = ApproxAtan2(2.0f * (r.w * r.z + r.x * r.y), 1.0f - 2.0f * (r.y * r.y + r.z * r.z));
        }
    } else {
        const float w = std::fabs(r.w) < 1e-6f ? 1e-6f : r.w;
        float x = r.x / w, y = r.y / w, z = r.z / w;
        if (axes->m_Representation == 1) {
            const float d = 1.0f + x * x;
            const float ny = (y - x * z) / d, nz = (z + x * y) / d;
            y = ny;
            z = nz;
        } else if (axes->m_Representation == 2) {
            const float d = 1.0f + x * x;
            const float ny = (y + x * z) / d, nz = (z - x * y) / d;
            y = ny;
            z = nz;
        }
        const float tangents[3] = {x, y, z};
        for (int i = 0; i < 3; ++i)
            angles[i] = 2.0f * std::atan(WithSignOf(tangents[i], Component(axes->m_Signs, i)));
    }
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = AngleToValue(angles[i], Component(axes->m_MinAngles, i), Component(axes->m_MaxAngles, i));
    return float4{out[0], out[1], out[2], 0.0f};
}

} // namespace velmora::skeleton
