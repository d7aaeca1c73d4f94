// Playable ports, weights and handles, and the destruction of subtrees through the
// director manager's phase step.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/tests/DirectorTestSupport.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// Connects sources to the target's appended inputs with the given weights.
void Feed(Playable& target, std::initializer_list<std::pair<Playable*, float>> inputs)
{
    for (const auto& [source, weight] : inputs) {
        ASSERT_TRUE(Playable::Connect(source, &target, -1, -1));
        target.SetInputWeight(target.GetInputCount() - 1, weight);
    }
}

} // namespace

TEST(Playable, InputsMoveUpTheNodeClassesKeepingSourcesAndWeights)
{
    CountingPlayable mixer;
    CountingPlayable a, b, c, d;
    Feed(mixer, {{&a, 0.1f}, {&b, 0.2f}, {&c, 0.3f}});
    EXPECT_EQ(mixer.GetNode().m_Class, 0);
    Feed(mixer, {{&d, 0.4f}});
    EXPECT_EQ(mixer.GetNode().m_Class, 1);
    EXPECT_EQ(mixer.GetNode().m_Inputs.capacity(), 8u);
    Playable* sources[] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mixer.GetInput(i), sources[i]);
        EXPECT_FLOAT_EQ(mixer.GetInputWeight(i), 0.1f * static_cast<float>(i + 1));
    }
    EXPECT_EQ(a.GetOutput(0), &mixer);

    // Null sources fill a wide node: it reaches class 4 and doubles there in place.
    CountingPlayable wide;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(Playable::Connect(nullptr, &wide, -1, -1));
    EXPECT_EQ(wide.GetNode().m_Class, 4);
    EXPECT_EQ(wide.GetNode().m_Inputs.capacity(), 128u);
    const PlayableNode* before = &wide.GetNode();
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(Playable::Connect(nullptr, &wide, -1, -1));
    EXPECT_EQ(&wide.GetNode(), before);
    EXPECT_EQ(wide.GetNode().m_Inputs.capacity(), 256u);
    EXPECT_EQ(wide.GetInputCount(), 128);
    EXPECT_FLOAT_EQ(wide.GetInputWeight(127), 1.0f);
}

TEST(Playable, PortErrorsAreLoggedAndLeaveThePortsAsTheyWere)
{
    CountingPlayable source, first, second;
    {
        LogCapture log;
        EXPECT_TRUE(source.SetOutput(&first, -1));
        EXPECT_FALSE(source.SetOutput(&second, -1));
        EXPECT_TRUE(log.Contains("Cannot connect output 0, it is already connected, the tree topology will be "
                                 "invalid. Disconnect it first"));
        EXPECT_FALSE(source.SetOutput(&second, 3));
        EXPECT_TRUE(log.Contains("attempting to explicitely set an output connection to a non-existing port"));
        EXPECT_EQ(source.GetOutput(0), &first);
    }

    // A target port beyond the inputs refuses the connection and frees the source again.
    CountingPlayable loose, target;
    EXPECT_FALSE(Playable::Connect(&loose, &target, -1, 4));
    EXPECT_EQ(loose.GetOutput(0), nullptr);
    EXPECT_EQ(target.GetInputCount(), 0);
    // A null source appends an empty input of weight 1.
    EXPECT_TRUE(Playable::Connect(nullptr, &target, -1, -1));
    ASSERT_EQ(target.GetInputCount(), 1);
    EXPECT_EQ(target.GetInput(0), nullptr);
    EXPECT_EQ(target.GetInputWeight(0), 1.0f);
    EXPECT_TRUE(Playable::Connect(nullptr, nullptr, -1, -1));

    CountingPlayable fed;
    EXPECT_TRUE(Playable::Connect(&loose, &target, -1, -1));
    {
        LogCapture log;
        Playable::Disconnect(&target, 5);
        EXPECT_EQ(log.messages.size(), 1u);
        EXPECT_TRUE(log.Contains("Attempt to disconnect invalid input (5)"));
        Playable::Disconnect(&target, 0); // empty: nothing, and no error
        target.SetInputWeight(1, 0.25f);
        Playable::Disconnect(&target, 1);
        EXPECT_EQ(log.messages.size(), 1u);
    }
    EXPECT_EQ(target.GetInput(1), nullptr);
    EXPECT_EQ(loose.GetOutput(0), nullptr);
    EXPECT_FLOAT_EQ(target.GetInputWeight(1), 0.25f); // the weight stays

    // Weights: negative ones are ignored, reads outside the inputs give -1.
    target.SetInputWeight(0, -0.5f);
    EXPECT_EQ(target.GetInputWeight(0), 1.0f);
    target.SetInputWeight(7, 0.5f);
    EXPECT_EQ(target.GetInputWeight(7), -1.0f);
    EXPECT_EQ(target.GetInputWeight(-1), -1.0f);
    (void)fed;
}

TEST(Playable, HandlesComeFromTheStartUpRecordsThenFromNewOnes)
{
    std::vector<CountingPlayable*> nodes;
    std::vector<int32_t> versions;
    for (int i = 0; i < kPlayableHandleStartupRecords + 2; ++i) {
        nodes.push_back(new CountingPlayable());
        const PlayableHandle handle = nodes.back()->GetHandle();
        versions.push_back(handle.m_Version);
        EXPECT_TRUE(PlayableHandle::IsValid(handle));
        EXPECT_EQ(handle.Resolve(), nodes.back());
        // Asking again gives the same record.
        EXPECT_EQ(nodes.back()->GetHandle().m_Record, handle.m_Record);
    }
    // Start-up records first (this program may have used some), then version 10 only.
    EXPECT_EQ(versions.front(), kPlayableHandleStartupVersion);
    EXPECT_EQ(versions.back(), kPlayableHandleLaterVersion);
    EXPECT_TRUE(std::is_sorted(versions.rbegin(), versions.rend()));
    PlayableHandle stale = nodes[0]->GetHandle();
    ++stale.m_Record->m_Version;
    EXPECT_FALSE(PlayableHandle::IsValid(stale));
    EXPECT_EQ(stale.Resolve(), nullptr);
    EXPECT_FALSE(PlayableHandle::IsValid(PlayableHandle()));
    for (CountingPlayable* node : nodes)
        delete node;
    CountingPlayable::s_Deleted.clear();
}

TEST(Playable, DestroyingARootDeletesItsSubtreeAtTheNextPhaseStepRootFirst)
{
    DirectorManager* manager = GetDirectorManager();
    ASSERT_NE(manager, nullptr);
    auto* root = NewCountingPlayable();
    auto* middle = NewCountingPlayable();
    auto* leaf = NewCountingPlayable();
    auto* consumer = NewCountingPlayable();
    ASSERT_TRUE(Playable::Connect(middle, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(leaf, middle, -1, -1));
    ASSERT_TRUE(Playable::Connect(root, consumer, -1, -1));
    const PlayableHandle handles[] = {root->GetHandle(), middle->GetHandle(), leaf->GetHandle()};
    CountingPlayable::s_Deleted.clear();
    const int alive = CountingPlayable::s_Alive;

    DestroyPlayable(root);
    DestroyPlayable(root); // already being destroyed: ignored
    EXPECT_TRUE(root->IsBeingDestroyed() && middle->IsBeingDestroyed() && leaf->IsBeingDestroyed());
    EXPECT_EQ(root->GetInput(0), nullptr);
    EXPECT_EQ(leaf->GetOutput(0), nullptr);
    EXPECT_EQ(CountingPlayable::s_Alive, alive);

    manager->RunPhase(2);
    EXPECT_EQ(CountingPlayable::s_Alive, alive - 3);
    const std::vector<Playable*> order = {root, middle, leaf};
    EXPECT_EQ(CountingPlayable::s_Deleted, order);
    for (const PlayableHandle& handle : handles)
        EXPECT_FALSE(PlayableHandle::IsValid(handle));
    // The consumer outside the subtree no longer points at the deleted root.
    ASSERT_EQ(consumer->GetInputCount(), 1);
    EXPECT_EQ(consumer->GetInput(0), nullptr);
    VorlaDelete(consumer, kMemLabelDirector);
    CountingPlayable::s_Deleted.clear();
}

TEST(Playable, WarmingRestocksAClassThatRanDry)
{
    WarmPlayableNodePool();
    EXPECT_FALSE(GetPlayableNodePoolCounts().grew);
    const int32_t inUseBefore = GetPlayableNodePoolCounts().inUse[3];
    std::vector<PlayableNode*> taken;
    while (!GetPlayableNodePoolCounts().grew && taken.size() < 10000)
        taken.push_back(TakePlayableNode(3));
    const PlayableNodePoolCounts dry = GetPlayableNodePoolCounts();
    ASSERT_TRUE(dry.grew);
    EXPECT_EQ(dry.inUse[3], dry.allocated[3]);
    EXPECT_EQ(taken.back()->m_Class, 3);
    EXPECT_EQ(taken.back()->m_Inputs.capacity(), 32u);
    WarmPlayableNodePool();
    const PlayableNodePoolCounts warmed = GetPlayableNodePoolCounts();
    EXPECT_FALSE(warmed.grew);
    EXPECT_EQ(warmed.allocated[3], 2 * dry.allocated[3]);
    // The stocked records serve the next takes without growing.
    PlayableNode* next = TakePlayableNode(3);
    EXPECT_FALSE(GetPlayableNodePoolCounts().grew);
    taken.push_back(next);
    for (PlayableNode* node : taken)
        ReleasePlayableNode(node);
    EXPECT_EQ(GetPlayableNodePoolCounts().inUse[3], inUseBefore);
}
