#include "Runtime/animation/runtime/Human.h"

#include <algorithm>
#include <cmath>

#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/Hand.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Quaternion.h"

namespace velmora::human {

using namespace velmora::math;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

namespace {

const float4 kIdentityQ{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kHalfPi = 1.5707964f;

// Body muscles per human bone and axis (x, y, z); -1 = no muscle on that axis.
const int8_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23}, {-1, 32, 31}, {2, 1, 0},
    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36}, {47, 46, 45}, {40, -1, 39},
    {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16},
};

// The four limbs by goal: end, top, middle bone.
const int32_t kGoalChains[kGoalCount][3] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm},
    {kRightHand, kRightUpperArm, kRightLowerArm},
};

// The human bone whose frame carries each TDoF.
const int32_t kTDoFParents[kTDoFCount] = {kHips, kSpine, kChest, kHips, kHips, kChest, kChest};

inline float4 Vec(const float4& v)
{
    return float4{v.x, v.y, v.z, 0.0f};
}

inline float Length(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Unit vector, or the zero vector unchanged.
inline float4 NormalizeVec(const float4& v)
{
    const float d = v.x * v.x + v.y * v.y + v.z * v.z;
    return d > 0.0f ? rsqrt(d) * Vec(v) : Vec(v);
}

// q, or -q when it lies in the other hemisphere from reference.
inline float4 SameHemisphere(const float4& q, const float4& reference)
{
    return dot(q, reference) < 0.0f ? -1.0f * q : q;
}

inline float4 Nlerp(const float4& a, const float4& b, float w)
{
    const float4 c = SameHemisphere(b, a);
    return quatNormalize(a + w * (c - a));
}

// The shortest rotation from u to v, its vector part scaled by strength; identity for a
// zero or opposite pair.
float4 ShortestRotation(const float4& u, const float4& v, float strength = 1.0f)
{
    const float4 c = cross(u, v);
    const float4 q{strength * c.x, strength * c.y, strength * c.z,
                   u.x * v.x + u.y * v.y + u.z * v.z + Length(u) * Length(v)};
    return quatNormalize(q);
}

// Rotation by angle about a unit axis, with the runtime's sine and cosine.
float4 AxisAngle(const float4& axis, float angle)
{
    float s, c;
    skeleton::ApproxSinCos(0.5f * angle, s, c);
    return float4{axis.x * s, axis.y * s, axis.z * s, c};
}

// Arccosine as pi/2 minus the runtime's arcsine.
inline float ApproxAcos(float c)
{
    return kHalfPi - skeleton::ApproxAsin(std::clamp(c, -1.0f, 1.0f));
}

int32_t NodeOf(const HumanConstant& human, int32_t bone)
{
    return bone >= 0 && bone < kHumanBoneCount ? human.m_BoneToNode[bone] : -1;
}

bool Has(const HumanConstant& human, int32_t bone)
{
    return NodeOf(human, bone) >= 0;
}

bool InPose(const SkeletonPose& pose, int32_t node)
{
    return node >= 0 && static_cast<uint32_t>(node) < pose.m_Count;
}

// Global position of a bone, zero when the bone is absent.
float4 BonePosition(const HumanConstant& human, const SkeletonPose& global, int32_t bone)
{
    const int32_t node = NodeOf(human, bone);
    return InPose(global, node) ? Vec(global.m_X[node].t) : float4{0, 0, 0, 0};
}

float4 PostRotationOf(const Skeleton& skeleton, int32_t node)
{
    const skeleton::MuscleAxes* axes = skeleton::GetNodeAxes(skeleton, node);
    return axes != nullptr ? axes->m_PostRotation : kIdentityQ;
}

float4 PreRotationOf(const Skeleton& skeleton, int32_t node)
{
    const skeleton::MuscleAxes* axes = skeleton::GetNodeAxes(skeleton, node);
    return axes != nullptr ? axes->m_PreRotation : kIdentityQ;
}

int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return node >= 0 && static_cast<uint32_t>(node) < skeleton.m_Count ? skeleton.m_Nodes[node].m_ParentIndex : -1;
}

// The ancestor of node (or node itself) whose parent is top; -1 when top is not above node.
int32_t ChildOnPath(const Skeleton& skeleton, int32_t node, int32_t top)
{
    for (int32_t i = node; i >= 0; i = ParentOf(skeleton, i))
        if (ParentOf(skeleton, i) == top)
            return i;
    return -1;
}

// Globals of the nodes below top down to node, top's own global left as it is.
void GlobalBelow(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t top,
                 bool rotationsOnly)
{
    const int32_t first = ChildOnPath(skeleton, node, top);
    if (first < 0)
        return;
    if (rotationsOnly)
        skeleton::SkeletonPoseComputeGlobalQChain(skeleton, local, global, node, first);
    else
        skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, node, first);
}

xform Compose(const xform& x, const xform& y, float translationScale)
{
    xform out;
    out.t = Vec(x.t + quatMulVec(x.q, mul(x.s, translationScale * y.t)));
    out.q = quatMul(x.q, y.q);
    out.s = mul(x.s, y.s);
    return out;
}

// The twist of a rotation about the x axis (swing-twist split, r = swing x twist).
float4 TwistAboutX(const float4& r)
{
    const float4 t{r.x, 0.0f, 0.0f, r.w};
    return dot(t, t) > 0.0f ? quatNormalize(t) : kIdentityQ;
}

} // namespace

int32_t HumanBoneMuscle(int32_t bone, int32_t axis)
{
    if (bone < 0 || bone >= kHumanBoneCount || axis < 0 || axis > 2)
        return -1;
    return kBoneMuscles[bone][axis];
}

void HumanFoldMissingBones(const HumanConstant& human, HumanPose& pose)
{
    float* m = pose.m_BodyMuscles;
    auto fold = [m](int32_t from, int32_t to) {
        m[to] += m[from];
        m[from] = 0.0f;
    };
    if (!Has(human, kNeck))
        for (int32_t i = 0; i < 3; ++i)
            fold(6 + i, 9 + i);
    if (!Has(human, kChest))
        for (int32_t i = 0; i < 3; ++i)
            fold(3 + i, 0 + i);
    if (!Has(human, kLeftShoulder))
        for (int32_t i = 0; i < 2; ++i)
            fold(34 + i, 36 + i);
    if (!Has(human, kRightShoulder))
        for (int32_t i = 0; i < 2; ++i)
            fold(43 + i, 45 + i);
}

void HumanMusclesToSkeleton(const HumanConstant& human, const HumanPose& pose, SkeletonPose& local)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr)
        return;
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone) {
        const int32_t node = NodeOf(human, bone);
        if (!InPose(local, node))
            continue;
        float v[3];
        for (int32_t a = 0; a < 3; ++a)
            v[a] = kBoneMuscles[bone][a] >= 0 ? pose.m_BodyMuscles[kBoneMuscles[bone][a]] : 0.0f;
        skeleton::AxesMusclesToRotation(*skeleton, local, float4{v[0], v[1], v[2], 0.0f}, node);
    }
    if (human.m_LeftHandPresent && human.m_LeftHand.Get() != nullptr)
        hand::HandPoseToSkeletonPose(*human.m_LeftHand.Get(), *skeleton, pose.m_LeftHandPose, local);
    if (human.m_RightHandPresent && human.m_RightHand.Get() != nullptr)
        hand::HandPoseToSkeletonPose(*human.m_RightHand.Get(), *skeleton, pose.m_RightHandPose, local);
}

float4 HumanBodyPartCentre(const HumanConstant& human, const SkeletonPose& global, int32_t bone)
{
    auto p = [&](int32_t b) { return BonePosition(human, global, b); };
    auto mean2 = [&](int32_t a, int32_t b) { return 0.5f * (p(a) + p(b)); };
    constexpr float kThird = 0.33333334f;
    switch (bone) {
    case kHips:
        return kThird * (p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine));
    case kLeftUpperLeg:
    case kRightUpperLeg:
        return mean2(bone, bone + 2);
    case kLeftLowerLeg:
    case kRightLowerLeg:
        return mean2(bone, bone + 2);
    case kSpine:
        if (Has(human, kChest))
            return mean2(kSpine, kChest);
        return 0.1f * p(kSpine) + 0.45f * (p(kLeftUpperArm) + p(kRightUpperArm));
    case kChest:
        if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
            return 0.25f * (p(kChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder));
        return kThird * (p(kChest) + p(kLeftUpperArm) + p(kRightUpperArm));
    case kNeck:
        return mean2(kNeck, kHead);
    case kLeftShoulder:
    case kRightShoulder:
    case kLeftUpperArm:
    case kRightUpperArm:
    case kLeftLowerArm:
    case kRightLowerArm:
        return mean2(bone, bone + 2);
    default:
        return p(bone);
    }
}

float4 HumanBodyOrientation(const HumanConstant& human, const SkeletonPose& global)
{
    auto p = [&](int32_t b) { return BonePosition(human, global, b); };
    const float4 up =
        NormalizeVec(0.5f * (p(kLeftUpperArm) + p(kRightUpperArm)) - 0.5f * (p(kLeftUpperLeg) + p(kRightUpperLeg)));
    const float4 side = NormalizeVec((p(kRightUpperLeg) - p(kLeftUpperLeg)) + (p(kRightUpperArm) - p(kLeftUpperArm)));
    const float4 z = NormalizeVec(cross(side, up));
    float4 q = kIdentityQ;
    // Without an up and a side direction (all bones at one point) the frame is the identity.
    if (Length(z) > 0.0f && Length(up) > 0.0f) {
        const float4 x = cross(up, z);
        Matrix3x3f m;
        m.SetAxes(Vector3f(x.x, x.y, x.z), Vector3f(up.x, up.y, up.z), Vector3f(z.x, z.y, z.z));
        Quaternionf r;
        QuaternionFromMatrix(m, r);
        q = quatNormalize(float4{r.x, r.y, r.z, r.w});
    }
    return quatNormalize(quatMul(q, quatConj(human.m_BodyReference)));
}

xform HumanBodyTransform(const HumanConstant& human, const SkeletonPose& global)
{
    float4 sum{0, 0, 0, 0};
    float mass = 0.0f;
    float4 plain{0, 0, 0, 0};
    int32_t present = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone) {
        if (!InPose(global, NodeOf(human, bone)))
            continue;
        const float4 c = HumanBodyPartCentre(human, global, bone);
        sum = sum + human.m_BoneMass[bone] * c;
        mass += human.m_BoneMass[bone];
        plain = plain + c;
        ++present;
    }
    xform out = xformIdentity();
    // Without masses the centres count alike.
    if (mass > 0.0f)
        out.t = Vec((1.0f / mass) * sum);
    else if (present > 0)
        out.t = Vec((1.0f / static_cast<float>(present)) * plain);
    out.q = HumanBodyOrientation(human, global);
    return out;
}

float4 HumanGoalHint(const HumanConstant& human, const SkeletonPose& global, int32_t goal)
{
    if (goal < 0 || goal >= kGoalCount)
        return float4{0, 0, 0, 0};
    const int32_t middle = kGoalChains[goal][2];
    const float4 knee = BonePosition(human, global, middle);
    if (goal >= 2)
        return knee;
    const int32_t foot = NodeOf(human, kGoalChains[goal][0]);
    if (!InPose(global, foot) || human.m_HumanSkeleton.Get() == nullptr)
        return knee;
    const float4 r = quatNormalize(quatMul(global.m_X[foot].q, PostRotationOf(*human.m_HumanSkeleton.Get(), foot)));
    const float4 v = quatMulVec(r, float4{0.0f, 1.0f, 0.0f, 0.0f});
    return Vec(knee - (0.25f * human.m_BodyScale) * v);
}

void HumanApplyTDoF(const HumanConstant& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr)
        return;
    for (int32_t i = 0; i < kTDoFCount; ++i) {
        const int32_t node = NodeOf(human, TDoFBone(i));
        const int32_t parent = NodeOf(human, kTDoFParents[i]);
        if (!InPose(local, node) || !InPose(local, parent) || !InPose(global, node) || !InPose(global, parent))
            continue;
        // The parent's frame with an identity above it, then the chain down to the bone.
        global.m_X[parent] = local.m_X[parent];
        GlobalBelow(*skeleton, local, global, node, parent, false);
        const xform& p = global.m_X[parent];
        const float4 frame = quatNormalize(quatMul(p.q, PostRotationOf(*skeleton, parent)));
        const float4 offset = quatMulVec(frame, mul(p.s, human.m_BodyScale * Vec(pose.m_TDoFVectors[i])));
        global.m_X[node].t = Vec(global.m_X[node].t + offset);
        skeleton::SkeletonPoseComputeLocalChain(*skeleton, global, local, node, node);
    }
}

void HumanPoseToSkeleton(const HumanConstant& human, const HumanPose& pose, const HumanPose* second, const xform& x,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    const SkeletonPose* reference = human.m_HumanSkeletonPose.Get();
    if (skeleton == nullptr || reference == nullptr)
        return;
    if (&work != &pose)
        HumanPoseCopy(work, pose, false);
    work.m_BodyX = Compose(x, pose.m_BodyX, human.m_BodyScale);
    const HumanPose& goals = second != nullptr ? *second : pose;
    for (int32_t g = 0; g < kGoalCount; ++g) {
        xform gx = Compose(x, goals.m_GoalList[g].m_X, human.m_BodyScale);
        if (g < 2) {
            const skeleton::MuscleAxes* axes = skeleton::GetNodeAxes(*skeleton, NodeOf(human, kGoalChains[g][0]));
            const float length = axes != nullptr ? axes->m_AxisLength : 0.0f;
            gx.t = Vec(gx.t + quatMulVec(gx.q, float4{-length * x.s.x * gx.s.x, 0.0f, 0.0f, 0.0f}));
        }
        work.m_GoalList[g].m_X = gx;
    }

    skeleton::SkeletonPoseCopy(*reference, local);
    HumanFoldMissingBones(human, work);
    HumanMusclesToSkeleton(human, work, local);
    skeleton::SkeletonPoseComputeGlobal(*skeleton, local, global);
    const xform body = HumanBodyTransform(human, global);

    const int32_t hips = NodeOf(human, kHips);
    if (InPose(local, hips) && InPose(global, hips)) {
        const float4 conj = quatConj(body.q);
        xform& h = local.m_X[hips];
        h.t = Vec(quatMulVec(conj, global.m_X[hips].t - body.t));
        h.q = quatMul(conj, global.m_X[hips].q);
    }

    if (second != nullptr) {
        HumanPoseCopy(work, *second, true);
        HumanFoldMissingBones(human, work);
        HumanMusclesToSkeleton(human, work, local);
    }
    if (human.m_TDoFPresent)
        HumanApplyTDoF(human, work, local, global);
    if (local.m_Count > 0)
        local.m_X[0] = work.m_BodyX;
}

void HumanTwistDistribution(const HumanConstant& human, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr)
        return;
    const struct
    {
        int32_t parent, child;
        float share;
    } pairs[8] = {
        {kLeftLowerArm, kLeftHand, human.m_ForearmTwistShare},
        {kLeftUpperArm, kLeftLowerArm, human.m_UpperArmTwistShare},
        {kRightLowerArm, kRightHand, human.m_ForearmTwistShare},
        {kRightUpperArm, kRightLowerArm, human.m_UpperArmTwistShare},
        {kLeftLowerLeg, kLeftFoot, human.m_LowerLegTwistShare},
        {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwistShare},
        {kRightLowerLeg, kRightFoot, human.m_LowerLegTwistShare},
        {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwistShare},
    };
    for (const auto& pair : pairs) {
        const int32_t p = NodeOf(human, pair.parent);
        const int32_t c = NodeOf(human, pair.child);
        if (!InPose(local, p) || !InPose(local, c) || !InPose(global, p) || !InPose(global, c) ||
            skeleton::GetNodeAxes(*skeleton, p) == nullptr)
            continue;
        // Rotations from the parent down, the parent's parent taken as identity.
        global.m_X[p].q = local.m_X[p].q;
        GlobalBelow(*skeleton, local, global, c, p, true);
        const float4 childGlobal = global.m_X[c].q;

        const float4 before = local.m_X[p].q;
        float4 muscles = skeleton::AxesRotationToMuscles(*skeleton, local, p);
        muscles.x *= pair.share;
        skeleton::AxesMusclesToRotation(*skeleton, local, muscles, p);
        const float4 scaled = local.m_X[p].q;
        // Keep the previous swing, take the scaled twist (both in the axes' space).
        const float4 pre = PreRotationOf(*skeleton, p);
        const float4 post = PostRotationOf(*skeleton, p);
        const float4 rOld = quatMul(quatMul(quatConj(pre), before), post);
        const float4 rNew = quatMul(quatMul(quatConj(pre), scaled), post);
        const float4 swing = quatMul(rOld, quatConj(TwistAboutX(rOld)));
        const float4 r = quatMul(swing, TwistAboutX(SameHemisphere(rNew, rOld)));
        local.m_X[p].q = quatNormalize(quatMul(quatMul(pre, r), quatConj(post)));

        global.m_X[p].q = local.m_X[p].q;
        GlobalBelow(*skeleton, local, global, c, p, true);
        global.m_X[c].q = childGlobal;
        skeleton::SkeletonPoseComputeLocalQChain(*skeleton, global, local, c, c);
    }
}

void LimbStretch(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t a, int32_t b, int32_t c,
                 const float4& goal, float stretch)
{
    if (!(stretch > 0.0f) || !InPose(global, a) || !InPose(global, b) || !InPose(global, c))
        return;
    const float4 pa = global.m_X[a].t, pb = global.m_X[b].t, pc = global.m_X[c].t;
    const float length = Length(pb - pa) + Length(pc - pb);
    if (!(length > 0.0f))
        return;
    const float r = Length(goal - pa) / length;
    if (!(r > 1.0f - stretch))
        return;
    const float u = std::clamp((r - (1.0f - stretch)) / (2.0f * stretch), 0.0f, 1.0f);
    const float f = 1.0f + stretch * u * u;
    local.m_X[b].t = Vec(f * local.m_X[b].t);
    local.m_X[c].t = Vec(f * local.m_X[c].t);
    skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, c, a);
}

void LimbSolve(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t a, int32_t b, int32_t c,
               const float4& target, float weight)
{
    if (!InPose(global, a) || !InPose(global, b) || !InPose(global, c) || !InPose(local, b))
        return;
    const float lu = Length(global.m_X[b].t - global.m_X[a].t), ll = Length(global.m_X[c].t - global.m_X[b].t);
    // A limb of no length stays as it is.
    if (!(lu > 0.0f) || !(ll > 0.0f))
        return;
    const float4 before = local.m_X[b].q;
    // The middle joint as a hinge.
    const float4 m = skeleton::AxesRotationToMuscles(skeleton, local, b);
    skeleton::AxesMusclesToRotation(skeleton, local, float4{m.x, 0.0f, 0.9f * m.z, 0.0f}, b);
    skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, c, a);

    // Bend the hinge to the target's distance; the second round takes up the error of the
    // approximated arccosine.
    for (int round = 0; round < 2; ++round) {
        const float4 pa = global.m_X[a].t, pb = global.m_X[b].t, pc = global.m_X[c].t;
        const float4 axis = NormalizeVec(cross(pb - pa, pc - pb));
        if (!(Length(axis) > 0.0f))
            break;
        const float d = Length(pc - pa), g = Length(target - pa);
        const float k = ApproxAcos((lu * lu + ll * ll - d * d) / (2.0f * lu * ll)) -
                        ApproxAcos((lu * lu + ll * ll - g * g) / (2.0f * lu * ll));
        global.m_X[b].q = quatNormalize(quatMul(AxisAngle(axis, k), global.m_X[b].q));
        skeleton::SkeletonPoseComputeLocalQChain(skeleton, global, local, b, b);
        skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, c, b);
    }
    local.m_X[b].q = Nlerp(before, local.m_X[b].q, weight);
    skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, c, a);

    // Aim the limb at the target.
    const float4 pa = global.m_X[a].t;
    const float4 turn = ShortestRotation(global.m_X[c].t - pa, target - pa);
    global.m_X[a].q = quatNormalize(quatMul(turn, global.m_X[a].q));
    skeleton::SkeletonPoseComputeLocalQChain(skeleton, global, local, a, a);
    skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, c, a);
}

void LimbHintAlign(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t a, int32_t b, int32_t c,
                   const float4& hint, float weight, float tolerance)
{
    if (!InPose(global, a) || !InPose(global, b) || !InPose(global, c))
        return;
    const float4 pa = global.m_X[a].t, pb = global.m_X[b].t, pc = global.m_X[c].t;
    if (!(Length(pc - pa) > 0.0f))
        return;
    const float4 w = NormalizeVec(pc - pa);
    auto perpendicular = [&w](const float4& v) {
        const float4 u = Vec(v);
        return u - (u.x * w.x + u.y * w.y + u.z * w.z) * w;
    };
    const float4 d = perpendicular(pb - pa), h = perpendicular(hint - pa);
    const float dl = Length(d);
    if (!(dl > 0.0f) || !(Length(h) > 0.0f))
        return;
    const float l = (Length(pb - pa) + Length(pc - pb)) * tolerance;
    if (!(dl > l))
        return;
    const float strength = dl > 2.0f * l ? weight : weight * (1.0f - (2.0f * l - dl) / l);
    global.m_X[a].q = quatNormalize(quatMul(ShortestRotation(d, h, strength), global.m_X[a].q));
    skeleton::SkeletonPoseComputeLocalQChain(skeleton, global, local, a, a);
    skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, c, a);
}

void EndBoneRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t b, int32_t c,
                     const float4& goalRotation, float weight, float tolerance)
{
    if (!InPose(global, b) || !InPose(global, c) || !InPose(local, c) || ParentOf(skeleton, c) != b)
        return;
    const float4 r = Nlerp(global.m_X[c].q, goalRotation, std::clamp(weight, 0.0f, 1.0f));
    global.m_X[c].q = r;
    local.m_X[c].q = quatNormalize(quatMul(quatConj(global.m_X[b].q), r));

    // Move the end bone's twist to the middle bone, about the middle bone's direction so
    // that the end stays where it is; a twist below the tolerance stays.
    const float4 pre = PreRotationOf(skeleton, c), post = PostRotationOf(skeleton, c);
    const float4 twist = TwistAboutX(quatMul(quatMul(quatConj(pre), local.m_X[c].q), post));
    const float angle = 2.0f * skeleton::ApproxAtan2(twist.x, twist.w);
    const float4 bone = NormalizeVec(global.m_X[c].t - global.m_X[b].t);
    if (!(std::fabs(angle) >= tolerance) || !(Length(bone) > 0.0f))
        return;
    const float4 endAxis = quatMulVec(quatMul(r, post), float4{1.0f, 0.0f, 0.0f, 0.0f});
    const float sign = dot(Vec(endAxis), bone) < 0.0f ? -1.0f : 1.0f;
    global.m_X[b].q = quatNormalize(quatMul(AxisAngle(bone, sign * angle), global.m_X[b].q));
    skeleton::SkeletonPoseComputeLocalQChain(skeleton, global, local, b, b);
    global.m_X[c].q = r;
    skeleton::SkeletonPoseComputeLocalQChain(skeleton, global, local, c, c);
}

namespace {

float4 EyeOrigin(const HumanConstant& human, const SkeletonPose& global)
{
    if (Has(human, kLeftEye) && Has(human, kRightEye))
        return 0.5f * (BonePosition(human, global, kLeftEye) + BonePosition(human, global, kRightEye));
    return BonePosition(human, global, kHead);
}

// Turns bone toward the target by weight: the shortest rotation from the current look
// direction (origin + forward) to the target, applied on the left in global space.
void TurnToward(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node,
                const float4& forward, const float4& origin, const float4& target, float weight)
{
    if (!InPose(global, node) || !(weight > 0.0f))
        return;
    const float4 turn = ShortestRotation(forward, Vec(target - origin), weight);
    global.m_X[node].q = quatNormalize(quatMul(turn, global.m_X[node].q));
    skeleton::SkeletonPoseComputeLocalQChain(skeleton, global, local, node, node);
    skeleton::SkeletonPoseComputeGlobal(skeleton, local, global);
}

void LookAt(const HumanConstant& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
            SkeletonPose& scratch)
{
    const Skeleton& skeleton = *human.m_HumanSkeleton.Get();
    const int32_t head = NodeOf(human, kHead);
    const SkeletonPose* reference = human.m_HumanSkeletonPose.Get();
    if (!InPose(global, head) || reference == nullptr || scratch.m_Count < global.m_Count)
        return;
    // Forward of the head and of each eye in their own frames, from the reference pose.
    skeleton::SkeletonPoseCopy(*reference, scratch);
    skeleton::SkeletonPoseComputeGlobal(skeleton, scratch, scratch);
    const float4 refBody = quatMul(HumanBodyOrientation(human, scratch), human.m_BodyReference);
    const float4 refForward = quatMulVec(refBody, float4{0, 0, 1, 0});
    auto forwardIn = [&](int32_t node) { return quatMulVec(quatConj(scratch.m_X[node].q), refForward); };
    const float4 headForward = forwardIn(head);
    const int32_t eyes[2] = {NodeOf(human, kLeftEye), NodeOf(human, kRightEye)};
    float4 eyeForward[2] = {};
    for (int i = 0; i < 2; ++i)
        if (InPose(scratch, eyes[i]))
            eyeForward[i] = forwardIn(eyes[i]);

    const float4 w = pose.m_LookAtWeights;
    const float clampWeight = std::clamp(w.x, 0.0f, 1.0f), bodyWeight = std::clamp(w.y, 0.0f, 1.0f);
    const float headWeight = std::clamp(w.z, 0.0f, 1.0f), eyesWeight = std::clamp(w.w, 0.0f, 1.0f);
    auto look = [&]() { return quatMulVec(global.m_X[head].q, headForward); };

    float4 target = Vec(pose.m_LookAtTarget);
    if (clampWeight > 0.0f) {
        // Pull the target into the cone of full angle (1 - clamp) x 180 degrees.
        const float4 origin = EyeOrigin(human, global);
        const float4 toTarget = Vec(target - origin);
        const float4 r = ShortestRotation(look(), toTarget);
        float coneSin, coneCos;
        skeleton::ApproxSinCos(0.25f * (1.0f - clampWeight) * 3.1415927f, coneSin, coneCos);
        if (r.w < coneCos) {
            const float4 axis = NormalizeVec(r);
            const float4 limited{axis.x * coneSin, axis.y * coneSin, axis.z * coneSin, coneCos};
            target = origin + Length(toTarget) * NormalizeVec(quatMulVec(limited, look()));
        }
    }
    // Parent first; each bone by half the weight when the optional one is there.
    auto stage = [&](int32_t first, int32_t second, int32_t optional, float weight) {
        if (!(weight > 0.0f))
            return;
        const bool both = Has(human, optional);
        for (int32_t bone : {first, second}) {
            if (!Has(human, bone))
                continue;
            TurnToward(skeleton, local, global, NodeOf(human, bone), look(), EyeOrigin(human, global), target,
                       both ? 0.5f * weight : weight);
        }
    };
    stage(kSpine, kChest, kChest, bodyWeight);
    stage(kNeck, kHead, kNeck, headWeight);
    if (eyesWeight > 0.0f)
        for (int i = 0; i < 2; ++i)
            if (InPose(global, eyes[i]))
                TurnToward(skeleton, local, global, eyes[i], quatMulVec(global.m_X[eyes[i]].q, eyeForward[i]),
                           Vec(global.m_X[eyes[i]].t), target, eyesWeight);
}

} // namespace

void HumanSolveIK(const HumanConstant& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr || local.m_Count < skeleton->m_Count || global.m_Count < skeleton->m_Count)
        return;
    const float4& lw = pose.m_LookAtWeights;
    if (lw.x > 0.0f || lw.y > 0.0f || lw.z > 0.0f || lw.w > 0.0f)
        LookAt(human, pose, local, global, scratch);

    for (int32_t g = 0; g < kGoalCount; ++g) {
        const HumanGoal& goal = pose.m_GoalList[g];
        const int32_t c = NodeOf(human, kGoalChains[g][0]);
        const int32_t a = NodeOf(human, kGoalChains[g][1]);
        const int32_t b = NodeOf(human, kGoalChains[g][2]);
        if (a < 0 || b < 0 || c < 0)
            continue;
        if (goal.m_PositionWeight > 0.0f) {
            const float w = std::min(goal.m_PositionWeight, 1.0f);
            LimbStretch(*skeleton, local, global, a, b, c, goal.m_X.t, g < 2 ? human.m_LegStretch : human.m_ArmStretch);
            const float4 end = global.m_X[c].t;
            LimbSolve(*skeleton, local, global, a, b, c, Vec(end + w * (goal.m_X.t - end)), w);
        }
        if (goal.m_HintWeight > 0.0f)
            LimbHintAlign(*skeleton, local, global, a, b, c, goal.m_HintPosition, std::min(goal.m_HintWeight, 1.0f),
                          0.05f);
    }
    for (int32_t g = 0; g < kGoalCount; ++g) {
        const HumanGoal& goal = pose.m_GoalList[g];
        const int32_t c = NodeOf(human, kGoalChains[g][0]);
        const int32_t b = NodeOf(human, kGoalChains[g][2]);
        if (b >= 0 && c >= 0 && goal.m_RotationWeight > 0.0f)
            EndBoneRotation(*skeleton, local, global, b, c, goal.m_X.q, goal.m_RotationWeight, 0.05f);
    }
    skeleton::SkeletonPoseComputeGlobal(*skeleton, local, global);
}

} // namespace velmora::human
