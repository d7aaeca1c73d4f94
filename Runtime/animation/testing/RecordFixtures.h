// Avatar and controller constants built in memory for tests, with everything they point to.
#pragma once

#include <cstdint>

#include "Runtime/animation/testing/AnimationFixtures.h"

namespace velmora::animation {
struct AvatarConstant;
struct BlendTreeConstant;
struct ControllerConstant;
} // namespace velmora::animation

namespace velmora::animation::testing {

// A humanoid avatar (the human fixture's skeleton as avatar and human skeleton) or a
// generic one (the three-node skeleton, root motion on node 1).
struct AvatarFixture
{
    HumanFixture human;
    GenericFixture generic;
    AvatarConstant* constant = nullptr;
};

AvatarFixture CreateAvatarFixture(bool human, memory::Allocator& alloc);
void DestroyAvatarFixture(AvatarFixture& fixture, memory::Allocator& alloc);

struct ControllerFixtureOptions
{
    // Without, the controller has one layer and no state machine.
    bool stateMachines = true;
    // Without, the parameters are a float and an int only.
    bool boolsAndTriggers = true;
};

// Parameters, in order: float "Speed" (default 1.5), int "Mode" (default 3), and with the
// options bool "Grounded" (default true) and trigger "Jump". Two layers: layer 0 owns state
// machine 0 (weight 1), layer 1 is its motion set 1 (weight 0.25). The machine starts in
// state 1; state 0 plays trees of 1 and 3 nodes in motion sets 0 and 1, state 1 nothing in
// motion set 0 and a tree of 5 nodes in motion set 1.
ControllerConstant* CreateControllerFixture(memory::Allocator& alloc, const ControllerFixtureOptions& options = {});
void DestroyControllerFixture(ControllerConstant* constant, memory::Allocator& alloc);

// A one-dimensional tree of nodeCount nodes: a root over nodeCount - 1 leaves (or a single
// leaf for one node).
BlendTreeConstant* CreateBlendTreeFixture(uint32_t nodeCount, memory::Allocator& alloc);

} // namespace velmora::animation::testing
