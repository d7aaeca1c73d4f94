#include "Runtime/animation/testing/AnimationFixtures.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Runtime/animation/runtime/Float4Math.h"
#include "Runtime/animation/runtime/Hand.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Quaternion.h"

namespace velmora::animation::testing {

using math::float4;
using namespace velmora::human;

namespace {

// Axes frames: columns (twist axis x, y, bend axis z) of each kind of bone.
enum Frame
{
    kNoAxes,
    kLegFrame,   // x down the leg, z toward the right (+x)
    kSpineFrame, // x up the spine, z toward the right
    kLeftArm,    // x along -x, z up
    kRightArm,   // x along +x, z up
};

float4 FrameRotation(Frame frame)
{
    Vector3f x, y, z;
    switch (frame) {
    case kLegFrame:
        x = Vector3f(0, -1, 0), z = Vector3f(1, 0, 0);
        break;
    case kSpineFrame:
        x = Vector3f(0, 1, 0), z = Vector3f(1, 0, 0);
        break;
    case kLeftArm:
        x = Vector3f(-1, 0, 0), z = Vector3f(0, 1, 0);
        break;
    default:
        x = Vector3f(1, 0, 0), z = Vector3f(0, 1, 0);
        break;
    }
    y = Cross(z, x);
    Matrix3x3f m;
    m.SetAxes(x, y, z);
    Quaternionf q;
    QuaternionFromMatrix(m, q);
    return float4{q.x, q.y, q.z, q.w};
}

struct NodeSpec
{
    std::string name;
    int32_t parent;
    int32_t bone;
    float4 t;
    Frame frame;
    float length;
};

struct Builder
{
    std::vector<NodeSpec> nodes;

    int32_t Add(const std::string& name, int32_t parent, int32_t bone, float4 t, Frame frame, float length)
    {
        nodes.push_back(NodeSpec{name, parent, bone, t, frame, length});
        return static_cast<int32_t>(nodes.size()) - 1;
    }

    std::string Path(int32_t node) const
    {
        if (node <= 0)
            return std::string();
        const std::string above = Path(nodes[node].parent);
        return above.empty() ? nodes[node].name : above + "/" + nodes[node].name;
    }
};

// The fingers of one hand below its hand node; fills the phalange map.
void AddFingers(Builder& b, int32_t handNode, float side, const char* prefix, hand::HandConstant* map)
{
    static const char* kFingers[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
    static const char* kPhalanges[3] = {"Proximal", "Intermediate", "Distal"};
    const float spread[5] = {0.03f, 0.02f, 0.007f, -0.007f, -0.02f};
    const Frame frame = side < 0.0f ? kLeftArm : kRightArm;
    for (int f = 0; f < 5; ++f) {
        int32_t parent = handNode;
        for (int p = 0; p < 3; ++p) {
            const float4 t = p == 0 ? float4{side * (f == 0 ? 0.02f : 0.08f), 0.0f, spread[f], 0.0f}
                                    : float4{side * 0.025f, 0.0f, 0.0f, 0.0f};
            parent = b.Add(std::string(prefix) + kFingers[f] + kPhalanges[p], parent, -1, t, frame, 0.025f);
            if (map != nullptr)
                map->m_PhalangeToNode[3 * f + p] = parent;
        }
    }
}

template <class T> T* NewZeroed(memory::Allocator& alloc, size_t align)
{
    return new (alloc.Allocate(sizeof(T), align)) T();
}

} // namespace

uint32_t FixtureNodeId(const char* path)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

HumanFixture CreateHumanFixture(memory::Allocator& alloc, const HumanFixtureOptions& options)
{
    HumanFixture fixture;
    fixture.leftHand = NewZeroed<hand::HandConstant>(alloc, 4);
    fixture.rightHand = NewZeroed<hand::HandConstant>(alloc, 4);
    for (int i = 0; i < hand::kHandBoneCount; ++i)
        fixture.leftHand->m_PhalangeToNode[i] = fixture.rightHand->m_PhalangeToNode[i] = -1;

    Builder b;
    const int32_t root = b.Add("", -1, -1, float4{0, 0, 0, 0}, kNoAxes, 0.0f);
    const int32_t hips = b.Add("Hips", root, kHips, float4{0, 1.0f, 0, 0}, kNoAxes, 0.0f);
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? -1.0f : 1.0f;
        const std::string prefix = side == 0 ? "Left" : "Right";
        const int32_t upper =
            b.Add(prefix + "UpperLeg", hips, kLeftUpperLeg + side, float4{sx * 0.1f, -0.05f, 0, 0}, kLegFrame, 0.42f);
        // The knee slightly forward, so that the leg has a bending plane.
        const int32_t lower =
            b.Add(prefix + "LowerLeg", upper, kLeftLowerLeg + side, float4{0, -0.42f, 0.02f, 0}, kLegFrame, 0.42f);
        const int32_t foot =
            b.Add(prefix + "Foot", lower, kLeftFoot + side, float4{0, -0.42f, -0.02f, 0}, kLegFrame, 0.05f);
        b.Add(prefix + "Toes", foot, kLeftToes + side, float4{0, -0.08f, 0.12f, 0}, kLegFrame, 0.04f);
    }
    const int32_t spine = b.Add("Spine", hips, kSpine, float4{0, 0.1f, 0, 0}, kSpineFrame, 0.15f);
    int32_t upperBody = spine;
    float chestOffset = 0.0f;
    if (options.withChest)
        upperBody = b.Add("Chest", spine, kChest, float4{0, 0.15f, 0, 0}, kSpineFrame, 0.25f);
    else
        chestOffset = 0.15f;
    const int32_t neck = b.Add("Neck", upperBody, kNeck, float4{0, 0.25f + chestOffset, 0, 0}, kSpineFrame, 0.1f);
    const int32_t head = b.Add("Head", neck, kHead, float4{0, 0.1f, 0, 0}, kSpineFrame, 0.1f);
    b.Add("LeftEye", head, kLeftEye, float4{-0.03f, 0.08f, 0.08f, 0}, kSpineFrame, 0.02f);
    b.Add("RightEye", head, kRightEye, float4{0.03f, 0.08f, 0.08f, 0}, kSpineFrame, 0.02f);
    b.Add("Jaw", head, kJaw, float4{0, 0.02f, 0.05f, 0}, kSpineFrame, 0.05f);
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? -1.0f : 1.0f;
        const Frame frame = side == 0 ? kLeftArm : kRightArm;
        const std::string prefix = side == 0 ? "Left" : "Right";
        const int32_t shoulder = b.Add(prefix + "Shoulder", upperBody, kLeftShoulder + side,
                                       float4{sx * 0.05f, 0.2f + chestOffset, 0, 0}, frame, 0.12f);
        const int32_t upper =
            b.Add(prefix + "UpperArm", shoulder, kLeftUpperArm + side, float4{sx * 0.12f, 0, 0, 0}, frame, 0.28f);
        // The elbow slightly back, so that the arm has a bending plane.
        const int32_t lower =
            b.Add(prefix + "LowerArm", upper, kLeftLowerArm + side, float4{sx * 0.28f, 0, -0.02f, 0}, frame, 0.25f);
        const int32_t handNode =
            b.Add(prefix + "Hand", lower, kLeftHand + side, float4{sx * 0.25f, 0, 0.02f, 0}, frame, 0.08f);
        if (options.withHands)
            AddFingers(b, handNode, sx, side == 0 ? "Left" : "Right", side == 0 ? fixture.leftHand : fixture.rightHand);
    }

    uint32_t axesCount = 0;
    for (const NodeSpec& n : b.nodes)
        axesCount += n.frame != kNoAxes ? 1u : 0u;
    const uint32_t count = static_cast<uint32_t>(b.nodes.size());
    skeleton::Skeleton* s = skeleton::CreateSkeleton(count, axesCount, alloc);
    fixture.skeleton = s;
    fixture.pose = skeleton::CreateSkeletonPose(*s, alloc);

    fixture.human = NewZeroed<HumanConstant>(alloc, 16);
    HumanConstant& h = *fixture.human;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        h.m_BoneToNode[bone] = -1;
    uint32_t axesIndex = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const NodeSpec& n = b.nodes[i];
        s->m_Nodes[i].m_ParentIndex = n.parent;
        s->m_NodeIds[i] = FixtureNodeId(b.Path(static_cast<int32_t>(i)).c_str());
        fixture.pose->m_X[i].t = n.t;
        if (n.bone >= 0)
            h.m_BoneToNode[n.bone] = static_cast<int32_t>(i);
        if (n.frame == kNoAxes)
            continue;
        skeleton::MuscleAxes& axes = s->m_Axes[axesIndex];
        const float4 frame = FrameRotation(n.frame);
        axes.m_PreRotation = frame;
        axes.m_PostRotation = frame;
        axes.m_Signs = float4{1, 1, 1, 1};
        axes.m_MinAngles = float4{-1.0f, -1.0f, -1.0f, 0};
        axes.m_MaxAngles = float4{1.0f, 1.0f, 1.0f, 0};
        axes.m_AxisLength = n.length;
        axes.m_Representation = 0;
        s->m_Nodes[i].m_AxesIndex = static_cast<int32_t>(axesIndex++);
    }

    // Mass shares by bone.
    const float masses[kHumanBoneCount] = {0.15f, 0.1f,  0.1f,  0.05f,  0.05f,  0.015f, 0.015f, 0.1f,
                                           0.1f,  0.02f, 0.07f, 0.015f, 0.015f, 0.03f,  0.03f,  0.02f,
                                           0.02f, 0.01f, 0.01f, 0.0f,   0.0f,   0.0f,   0.0f,   0.0f};
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        h.m_BoneMass[bone] = masses[bone];
    h.m_BodyReference = float4{0, 0, 0, 1};
    h.m_HumanSkeleton.Set(s);
    h.m_HumanSkeletonPose.Set(fixture.pose);
    h.m_LeftHand.Set(fixture.leftHand);
    h.m_RightHand.Set(fixture.rightHand);
    h.m_BodyScale = 1.0f;
    h.m_UpperArmTwistShare = h.m_ForearmTwistShare = h.m_UpperLegTwistShare = h.m_LowerLegTwistShare = 0.5f;
    h.m_ArmStretch = h.m_LegStretch = 0.05f;
    h.m_FootOffset = 0.0f;
    h.m_LeftHandPresent = h.m_RightHandPresent = options.withHands ? 1 : 0;
    h.m_TDoFPresent = options.withTDoF ? 1 : 0;
    return fixture;
}

void DestroyHumanFixture(HumanFixture& fixture, memory::Allocator& alloc)
{
    if (fixture.human != nullptr)
        alloc.Deallocate(fixture.human);
    if (fixture.leftHand != nullptr)
        alloc.Deallocate(fixture.leftHand);
    if (fixture.rightHand != nullptr)
        alloc.Deallocate(fixture.rightHand);
    skeleton::DestroySkeletonPose(fixture.pose, alloc);
    skeleton::DestroySkeleton(fixture.skeleton, alloc);
    fixture = HumanFixture();
}

GenericFixture CreateGenericFixture(memory::Allocator& alloc)
{
    GenericFixture fixture;
    fixture.skeleton = skeleton::CreateSkeleton(3, 0, alloc);
    const char* paths[3] = {"", "Body", "Body/Tip"};
    for (uint32_t i = 0; i < 3; ++i) {
        fixture.skeleton->m_Nodes[i].m_ParentIndex = static_cast<int32_t>(i) - 1;
        fixture.skeleton->m_NodeIds[i] = FixtureNodeId(paths[i]);
    }
    fixture.pose = skeleton::CreateSkeletonPose(*fixture.skeleton, alloc);
    fixture.pose->m_X[1].t = float4{0, 1, 0, 0};
    fixture.pose->m_X[2].t = float4{0, 1, 0, 0};
    return fixture;
}

void DestroyGenericFixture(GenericFixture& fixture, memory::Allocator& alloc)
{
    skeleton::DestroySkeletonPose(fixture.pose, alloc);
    skeleton::DestroySkeleton(fixture.skeleton, alloc);
    fixture = GenericFixture();
}

} // namespace velmora::animation::testing
