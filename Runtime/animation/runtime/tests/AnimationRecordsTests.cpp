// Avatar and controller records made from the fixtures, and their blobs: sizes, null parts,
// and blobs used in place after a move.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "Runtime/animation/runtime/AnimationMemoryBlob.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/HumanPose.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/RecordFixtures.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/serialization/transfer/BlobWriter.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"
#include "Runtime/testing/LogCapture.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;
using velmora::math::xformIdentity;
using velmora::memory::VelmoraAllocator;

namespace {

VelmoraAllocator gAlloc(kMemLabelAnimation);

// The writer's bytes copied to a fresh 16-aligned block (the buffer itself is freed).
void* MoveBlob(const dynamic_array<uint8_t>& buffer)
{
    void* block = gAlloc.Allocate(buffer.size(), 16);
    std::memcpy(block, buffer.data(), buffer.size());
    return block;
}

} // namespace

TEST(AvatarRecords, ConstantsOutputsAndNodeStatesHoldWhatTheirFlagsAsk)
{
    // No skeleton, no human.
    AvatarConstant* empty =
        CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xformIdentity(), gAlloc);
    EXPECT_EQ(empty->m_HumanSkeletonIndexCount, 0u);
    EXPECT_TRUE(empty->m_HumanSkeletonIndexArray.IsNull());
    EXPECT_EQ(empty->m_HumanSkeletonReverseIndexCount, 0u);
    EXPECT_TRUE(empty->m_RootMotionSkeletonIndexArray.IsNull());
    EXPECT_EQ(empty->m_RootMotionNodeIndex, -1);
    DestroyAvatarConstant(empty, gAlloc);

    // A human without avatar skeleton.
    HumanFixture human = CreateHumanFixture(gAlloc);
    AvatarConstant* noSkeleton =
        CreateAvatarConstant(nullptr, nullptr, nullptr, human.human, nullptr, -1, xformIdentity(), gAlloc);
    EXPECT_EQ(noSkeleton->m_HumanSkeletonIndexCount, human.skeleton->m_Count);
    EXPECT_EQ(noSkeleton->m_HumanSkeletonIndexArray[3], -1);
    EXPECT_EQ(noSkeleton->m_HumanSkeletonReverseIndexCount, 0u);
    EXPECT_TRUE(noSkeleton->m_HumanSkeletonReverseIndexArray.IsNull());
    DestroyAvatarConstant(noSkeleton, gAlloc);
    DestroyHumanFixture(human, gAlloc);

    // The humanoid maps its skeleton onto itself; the generic one its root-motion chain.
    AvatarFixture humanoid = CreateAvatarFixture(true, gAlloc);
    AvatarFixture generic = CreateAvatarFixture(false, gAlloc);
    EXPECT_EQ(humanoid.constant->m_HumanSkeletonIndexArray[5], 5);
    EXPECT_EQ(humanoid.constant->m_HumanSkeletonReverseIndexArray[7], 7);
    EXPECT_EQ(generic.constant->m_RootMotionSkeletonIndexCount, 3u);
    EXPECT_EQ(generic.constant->m_RootMotionSkeletonIndexArray[2], 2);

    struct
    {
        const AvatarFixture& avatar;
        bool hierarchy;
        bool local, affine, humanPoses;
    } outputs[] = {
        {generic, true, false, false, false},
        {generic, false, true, true, false},
        {humanoid, true, true, false, true},
        {humanoid, false, true, true, true},
    };
    for (const auto& c : outputs) {
        AvatarOutput* output = CreateAvatarOutput(c.avatar.constant, c.hierarchy, gAlloc);
        EXPECT_EQ(output->m_SkeletonPoseOutput != nullptr, c.local);
        EXPECT_EQ(output->m_SkeletonAffinePoseOutput != nullptr, c.affine);
        EXPECT_EQ(output->m_HumanPoseOutput != nullptr, c.humanPoses);
        EXPECT_EQ(output->m_HumanPoseBaseOutput != nullptr, c.humanPoses);
        FillAvatarOutput(*output, true, nullptr, gAlloc);
        EXPECT_NE(output->m_MotionOutput, nullptr);
        ClearAvatarOutput(*output, gAlloc);
        EXPECT_EQ(output->m_MotionOutput, nullptr);
        EXPECT_EQ(output->m_SkeletonPoseOutput != nullptr, c.local);
        DestroyAvatarOutput(output, gAlloc);
    }

    AvatarWorkspace* withPoses = CreateAvatarWorkspace(humanoid.constant, gAlloc);
    AvatarWorkspace* without = CreateAvatarWorkspace(generic.constant, gAlloc);
    EXPECT_NE(withPoses->m_BodySkeletonPoseWsB, nullptr);
    EXPECT_EQ(without->m_BodySkeletonPoseWs, nullptr);
    DestroyAvatarWorkspace(withPoses, gAlloc);
    DestroyAvatarWorkspace(without, gAlloc);
    DestroyAvatarFixture(humanoid, gAlloc);
    DestroyAvatarFixture(generic, gAlloc);

    struct
    {
        bool rootMotion, human, noSecondPose;
        bool motion, pose, second;
    } states[] = {
        {false, false, false, false, false, false},
        {true, false, false, true, false, false},
        {false, true, true, true, true, false},
        {false, true, false, true, true, true},
    };
    for (const auto& c : states) {
        AnimationNodeState* state = CreateAnimationNodeState(nullptr, c.rootMotion, c.human, c.noSecondPose, gAlloc);
        EXPECT_EQ(state->m_MotionOutput != nullptr, c.motion);
        EXPECT_EQ(state->m_HumanPose != nullptr, c.pose);
        EXPECT_EQ(state->m_HumanPoseBase != nullptr, c.second);
        if (c.motion) {
            EXPECT_EQ(state->m_MotionOutput->m_TargetX.q.w, 1.0f);
        }
        DestroyAnimationNodeState(state, gAlloc);
    }

    AvatarMemory* memory = CreateAvatarMemory(nullptr, gAlloc);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    EXPECT_EQ(memory->m_AvatarX.s.y, 1.0f);
    DestroyAvatarMemory(memory, gAlloc);
    AvatarInput* input = CreateAvatarInput(nullptr, gAlloc);
    EXPECT_EQ(input->m_TargetIndex, -1);
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    DestroyAvatarInput(input, gAlloc);
}

TEST(ControllerRecords, MemoriesAndWorkspacesFollowTheConstant)
{
    // Without state machines, bools and triggers.
    ControllerConstant* bare = CreateControllerFixture(gAlloc, {.stateMachines = false, .boolsAndTriggers = false});
    ControllerMemory* bareMemory = CreateControllerMemory(*bare, gAlloc);
    ControllerWorkspace* bareWorkspace = CreateControllerWorkspace(*bare, gAlloc);
    EXPECT_EQ(bareMemory->m_StateMachineCount, 0u);
    EXPECT_TRUE(bareMemory->m_StateMachineMemory.IsNull());
    EXPECT_EQ(bareWorkspace->m_MotionSetWeights, nullptr);
    EXPECT_EQ(bareWorkspace->m_TriggerFlags, nullptr);
    DestroyControllerWorkspace(bareWorkspace, gAlloc);
    DestroyControllerMemory(bareMemory, gAlloc);
    DestroyControllerFixture(bare, gAlloc);

    ControllerConstant* constant = CreateControllerFixture(gAlloc);
    ControllerMemory* memory = CreateControllerMemory(*constant, gAlloc);
    // The defaults in every slot.
    const ValueArray& defaults = *constant->m_DefaultValues.Get();
    const ValueArray& values = *memory->m_Values.Get();
    ASSERT_EQ(values.m_FloatCount, defaults.m_FloatCount);
    EXPECT_EQ(values.m_FloatValues[0], 1.5f);
    EXPECT_EQ(values.m_IntValues[0], 3);
    EXPECT_EQ(values.m_BoolValues[0], 1);
    EXPECT_EQ(values.m_BoolValues[1], 0);
    EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.25f);
    EXPECT_EQ(memory->m_FirstEval, 0u);
    const StateMachineMemory& machine = *memory->m_StateMachineMemory[0].Get();
    EXPECT_EQ(machine.m_CurrentStateIndex, 1);
    EXPECT_EQ(machine.m_TransitionIndex, -1);
    EXPECT_EQ(machine.m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(machine.m_TransitionType, 1);
    EXPECT_EQ(machine.m_MotionSetCount, 2u);
    EXPECT_EQ(machine.m_MotionSetAutoWeightArray[1], 0.0f);

    // Sized by the largest tree over both states and motion sets: 5 nodes.
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, gAlloc);
    ASSERT_NE(workspace->m_MotionSetWeights, nullptr);
    ASSERT_NE(workspace->m_TriggerFlags, nullptr);
    const StateMachineWorkspace& sm = *workspace->m_StateMachineWorkspace[0];
    EXPECT_EQ(sm.m_LeafCapacity, 5u);
    ASSERT_EQ(sm.m_BlendTrees->m_MotionSetCount, 2u);
    EXPECT_EQ(sm.m_BlendTrees->m_Memories[1]->m_NodeCount, 5u);
    EXPECT_EQ(sm.m_BlendTrees->m_Outputs[0]->m_LeafCount, 5u);
    EXPECT_EQ(sm.m_BlendTrees->m_Outputs[0]->m_Leaves[4].m_TimeScale, 1.0f);
    EXPECT_EQ(workspace->m_StateMachineOutput[0]->m_NextStateMessageMask, kStateMessagesNone);
    const StateConstant& idle = *constant->m_StateMachineArray[0]->m_States[0].Get();
    const StateConstant& run = *constant->m_StateMachineArray[0]->m_States[1].Get();
    EXPECT_EQ(GetStateBlendTree(run, 0), nullptr);
    EXPECT_EQ(GetStateBlendTree(idle, 1)->m_NodeCount, 3u);

    ControllerInput* input = CreateControllerInput(*constant, gAlloc);
    EXPECT_EQ(input->m_Speed, 1.0f);
    EXPECT_EQ(input->m_GotoStateRequests[1].m_StateId, 0u);
    DestroyControllerInput(input, gAlloc);
    DestroyControllerWorkspace(workspace, gAlloc);
    DestroyControllerMemory(memory, gAlloc);
    DestroyControllerFixture(constant, gAlloc);
}

TEST(ControllerRecords, RenamesReachTheRenameTable)
{
    AvatarConstantRenames();
    ControllerConstantRenames();
    StateConstantRenames();
    const struct
    {
        const char *type, *oldName, *newName;
    } renames[] = {
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"StateConstant", "m_ID", "m_PathID"},
    };
    for (const auto& r : renames) {
        const RenamedFieldTable::NameSet* old = GetRenamedFieldTable()->Find(r.type, r.newName);
        ASSERT_NE(old, nullptr) << r.type << "." << r.newName;
        EXPECT_EQ(old->count(r.oldName), 1u) << r.oldName;
    }
}

TEST(AnimationBlobs, SizesAndNullParts)
{
    EXPECT_EQ(AvatarMemoryBlobSize(), 176u);
    EXPECT_EQ(ControllerMemoryBlobSize(), 48u);
    EXPECT_EQ(StateMachineMemoryBlobSize(), 104u);
    EXPECT_EQ(ValueArrayBlobSize(), 96u);

    // The avatar memory has no out-of-line parts.
    AvatarMemory* avatar = CreateAvatarMemory(nullptr, gAlloc);
    dynamic_array<uint8_t> avatarBlob(kMemLabelTempAlloc);
    BlobWriter avatarWriter(avatarBlob, 0);
    WriteAvatarMemoryBlob(avatarWriter, *avatar);
    EXPECT_EQ(avatarBlob.size(), 176u);
    EXPECT_EQ(std::memcmp(avatarBlob.data(), avatar, 166), 0);
    DestroyAvatarMemory(avatar, gAlloc);

    // Six empty parts: six null offsets.
    ValueArray* empty = CreateValueArray(nullptr, gAlloc);
    dynamic_array<uint8_t> valuesBlob(kMemLabelTempAlloc);
    BlobWriter valuesWriter(valuesBlob, 0);
    WriteValueArrayBlob(valuesWriter, *empty);
    ASSERT_EQ(valuesBlob.size(), 96u);
    for (size_t part = 0; part < 6; ++part) {
        int64_t offset = -1;
        std::memcpy(&offset, valuesBlob.data() + 16 * part + 8, 8);
        EXPECT_EQ(offset, 0) << "part " << part;
    }
    DestroyValueArray(empty, gAlloc);

    // No state machines: a null pointer and no array block.
    ControllerConstant* bare = CreateControllerFixture(gAlloc, {.stateMachines = false, .boolsAndTriggers = false});
    ControllerMemory* memory = CreateControllerMemory(*bare, gAlloc);
    dynamic_array<uint8_t> blob(kMemLabelTempAlloc);
    BlobWriter writer(blob, 0);
    WriteControllerMemoryBlob(writer, *memory);
    ASSERT_FALSE(writer.HasFailed());
    // Record 48, one layer weight (4, padded to 8), value array 96, its int and float (4 + 4).
    EXPECT_EQ(blob.size(), 48u + 8u + 96u + 8u);
    const ControllerMemory* view = reinterpret_cast<const ControllerMemory*>(blob.data());
    EXPECT_TRUE(view->m_StateMachineMemory.IsNull());
    DestroyControllerMemory(memory, gAlloc);
    DestroyControllerFixture(bare, gAlloc);
}

TEST(AnimationBlobs, AMovedBlobResolvesToTheSameValuesAndIsFreedWhole)
{
    ControllerConstant* constant = CreateControllerFixture(gAlloc);
    ControllerMemory* memory = CreateControllerMemory(*constant, gAlloc);
    StateMachineMemory& machine = *memory->m_StateMachineMemory[0].Get();
    machine.m_TransitionDuration = 0.75f;
    machine.m_InTransition = true;
    machine.m_MotionSetAutoWeightArray[1] = 0.5f;
    memory->m_Values->m_FloatValues[0] = -2.0f;
    memory->m_FirstEval = 1;

    dynamic_array<uint8_t> blob(kMemLabelTempAlloc);
    BlobWriter writer(blob, 0);
    writer.SetSharing(false);
    WriteControllerMemoryBlob(writer, *memory);
    ASSERT_FALSE(writer.HasFailed());
    EXPECT_EQ(writer.GetDepth(), 0u);
    void* moved = MoveBlob(blob);
    blob.clear();
    const ControllerMemory& copy = *static_cast<const ControllerMemory*>(moved);
    EXPECT_EQ(copy.m_StateMachineCount, 1u);
    EXPECT_EQ(copy.m_LayerCount, 2u);
    EXPECT_EQ(copy.m_LayerWeights[1], 0.25f);
    EXPECT_EQ(copy.m_FirstEval, 1u);
    const StateMachineMemory& m = *copy.m_StateMachineMemory[0].Get();
    EXPECT_EQ(m.m_CurrentStateIndex, 1);
    EXPECT_EQ(m.m_TransitionDuration, 0.75f);
    EXPECT_TRUE(m.m_InTransition);
    EXPECT_EQ(m.m_MotionSetAutoWeightArray[1], 0.5f);
    const ValueArray& values = *copy.m_Values.Get();
    EXPECT_EQ(values.m_FloatValues[0], -2.0f);
    EXPECT_EQ(values.m_IntValues[0], 3);
    EXPECT_EQ(values.m_BoolCount, 2u);
    EXPECT_EQ(values.m_BoolValues[0], 1);
    gAlloc.Deallocate(moved);

    // Compacted in place of the records: one block, one free.
    ControllerMemory* compact = CompactControllerMemory(memory, gAlloc);
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->m_StateMachineMemory[0]->m_TransitionDuration, 0.75f);
    EXPECT_EQ(compact->m_Values->m_FloatValues[0], -2.0f);
    gAlloc.Deallocate(compact);
    DestroyControllerFixture(constant, gAlloc);
}

TEST(AnimationBlobs, AWriterAskedToSwapOrShareWritesNothing)
{
    LogCapture log;
    AvatarMemory* avatar = CreateAvatarMemory(nullptr, gAlloc);
    dynamic_array<uint8_t> swapped(kMemLabelTempAlloc);
    BlobWriter swapping(swapped, BlobWriter::kSwapBytesFlag);
    WriteAvatarMemoryBlob(swapping, *avatar);
    EXPECT_TRUE(swapping.HasFailed());
    EXPECT_EQ(swapped.size(), 0u);

    dynamic_array<uint8_t> shared(kMemLabelTempAlloc);
    BlobWriter sharing(shared, 0);
    sharing.SetSharing(true);
    WriteAvatarMemoryBlob(sharing, *avatar);
    EXPECT_TRUE(sharing.HasFailed());
    EXPECT_EQ(shared.size(), 0u);

    // A record written past the block its size pass gave stops the writer.
    dynamic_array<uint8_t> small(kMemLabelTempAlloc);
    BlobWriter tooSmall(small, 0);
    tooSmall.ReserveBlock(4, 4);
    tooSmall.WriteScalar(uint32_t(1));
    tooSmall.WriteScalar(uint32_t(2));
    EXPECT_TRUE(tooSmall.HasFailed());
    EXPECT_TRUE(log.Contains("byte swapping is not supported"));
    EXPECT_TRUE(log.Contains("sharing identical blocks is not supported"));
    EXPECT_TRUE(log.Contains("a write beyond the block"));
    DestroyAvatarMemory(avatar, gAlloc);
}

TEST(BlendTreeRecords, DestroyingAConstantFreesEveryNodeAndItsData)
{
    // A freeform root over three leaves, with every array the 2D data can hold, and a
    // direct node: the leak check of the test program sees anything left.
    BlendTreeConstant* tree = CreateBlendTreeFixture(4, gAlloc);
    BlendTreeNodeConstant& root = *tree->m_NodeArray[0].Get();
    root.m_BlendType = kBlend2DFreeformCartesian;
    Blend2dDataConstant* data = static_cast<Blend2dDataConstant*>(gAlloc.Allocate(sizeof(Blend2dDataConstant), 8));
    new (data) Blend2dDataConstant();
    auto floats = [](uint32_t n) { return static_cast<float*>(gAlloc.Allocate(4 * n, 4)); };
    data->m_ChildCount = 3;
    data->m_ChildPositionArray.Set(static_cast<BlendVector2*>(gAlloc.Allocate(8 * 3, 4)));
    data->m_ChildMagnitudeCount = 3;
    data->m_ChildMagnitudeArray.Set(floats(3));
    data->m_ChildPairVectorCount = 9;
    data->m_ChildPairVectorArray.Set(static_cast<BlendVector2*>(gAlloc.Allocate(8 * 9, 4)));
    data->m_ChildPairAvgMagInvCount = 9;
    data->m_ChildPairAvgMagInvArray.Set(floats(9));
    data->m_ChildNeighborListCount = 3;
    MotionNeighborList* lists = static_cast<MotionNeighborList*>(gAlloc.Allocate(sizeof(MotionNeighborList) * 3, 8));
    for (int i = 0; i < 3; ++i) {
        new (&lists[i]) MotionNeighborList();
        lists[i].m_Count = i == 1 ? 0 : 2;
        if (i != 1)
            lists[i].m_NeighborArray.Set(static_cast<uint32_t*>(gAlloc.Allocate(8, 4)));
    }
    data->m_ChildNeighborListArray.Set(lists);
    root.m_Blend2dData.Set(data);
    BlendDirectDataConstant* direct =
        static_cast<BlendDirectDataConstant*>(gAlloc.Allocate(sizeof(BlendDirectDataConstant), 8));
    new (direct) BlendDirectDataConstant();
    direct->m_ChildCount = 3;
    direct->m_ChildBlendEventIDArray.Set(static_cast<uint32_t*>(gAlloc.Allocate(12, 4)));
    tree->m_NodeArray[1]->m_BlendDirectData.Set(direct);
    DestroyBlendTreeConstant(tree, gAlloc);
    DestroyBlendTreeConstant(nullptr, gAlloc);

    BlendTreeMemory* none = CreateBlendTreeMemory(0, gAlloc);
    EXPECT_EQ(none->m_NodeWeightArray, nullptr);
    DestroyBlendTreeMemory(none, gAlloc);
}
