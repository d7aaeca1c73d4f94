// Records of the animation runtime built in memory for tests: a humanoid skeleton with
// muscle axes, its reference pose, hands and human description, and a generic skeleton of
// three nodes. The humanoid faces +z with its right side at +x and y up; every bone's
// reference local rotation is the identity, so muscle values 0 give the reference pose.
#pragma once

#include <cstdint>

namespace velmora::memory {
class Allocator;
}
namespace velmora::skeleton {
struct Skeleton;
struct SkeletonPose;
} // namespace velmora::skeleton
namespace velmora::hand {
struct HandConstant;
}
namespace velmora::human {
struct HumanConstant;
}

namespace velmora::animation::testing {

struct HumanFixtureOptions
{
    // Without a chest the neck and shoulders hang from the spine.
    bool withChest = true;
    bool withHands = true;
    bool withTDoF = false;
};

struct HumanFixture
{
    skeleton::Skeleton* skeleton = nullptr;
    // The reference pose (local transforms).
    skeleton::SkeletonPose* pose = nullptr;
    hand::HandConstant* leftHand = nullptr;
    hand::HandConstant* rightHand = nullptr;
    human::HumanConstant* human = nullptr;
};

HumanFixture CreateHumanFixture(memory::Allocator& alloc, const HumanFixtureOptions& options = {});
void DestroyHumanFixture(HumanFixture& fixture, memory::Allocator& alloc);

// Root, "Body" and "Body/Tip", one unit apart along y.
struct GenericFixture
{
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* pose = nullptr;
};

GenericFixture CreateGenericFixture(memory::Allocator& alloc);
void DestroyGenericFixture(GenericFixture& fixture, memory::Allocator& alloc);

// A node's id: the CRC-32 of its path below the root ("Hips/Spine"); the root's is 0.
uint32_t FixtureNodeId(const char* path);

} // namespace velmora::animation::testing
