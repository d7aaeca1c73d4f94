// Graphs played by DirectorPlayers through the player loop: time advance per update mode
// and phase, the prepare passes (on workers for all-native trees), topology changes, output
// groups, deferred requests, and the player's saved form.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/animation/director/tests/DirectorTestSupport.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {

class DirectorLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTimeManager();
        manager = GetDirectorManager();
        ASSERT_NE(manager, nullptr);
        holder = CreateGameObjectWithTransform("Director");
    }
    void TearDown() override
    {
        GetPlayerLoopCallbacks().skipTimeUpdate = nullptr;
        for (TestDirectorPlayer* player : players)
            DestroyObjectImmediate(player);
        DestroyObjectImmediate(holder);
        // Deferred removals and deletions are carried out.
        manager->RunPhase(0);
        for (Playable* playable : playables)
            DestroyPlayable(playable);
        manager->RunPhase(0);
        EXPECT_EQ(manager->GetFrameTimeGraphCount() + manager->GetFixedTimeGraphCount(), 0u);
    }

    TestDirectorPlayer* AddPlayer(int32_t updateMode = 1, int32_t phase = 2)
    {
        auto* player = static_cast<TestDirectorPlayer*>(
            CreateObjectByClassID(TestDirectorPlayer::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        player->Reset();
        player->updateMode = updateMode;
        player->phase = phase;
        players.push_back(player);
        return player;
    }
    CountingPlayable* Node()
    {
        CountingPlayable* node = NewCountingPlayable();
        playables.push_back(node);
        return node;
    }
    static void Frame()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        PlayerLoop();
    }

    DirectorManager* manager = nullptr;
    GameObject* holder = nullptr;
    std::vector<TestDirectorPlayer*> players;
    std::vector<Playable*> playables;
};

} // namespace

TEST_F(DirectorLoop, FrameTimeGraphsAdvanceByTheirModeAndManualOnesNever)
{
    TestDirectorPlayer* scaled = AddPlayer(1);
    TestDirectorPlayer* manual = AddPlayer(3);
    CountingPlayable* a = Node();
    CountingPlayable* b = Node();
    scaled->Play(a, nullptr);
    manual->Play(b, nullptr);
    EXPECT_EQ(a->prepares.load(), 1); // the bind's prepare pass
    EXPECT_EQ(manager->GetFrameTimeGraphCount(), 1u);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_GT(scaled->GetTime(), 0.0);
    EXPECT_EQ(scaled->GetGraph()->m_FrameData.frameCounter, 3);
    EXPECT_EQ(a->prepares.load(), 4);
    EXPECT_EQ(a->processes.load(), 3);
    EXPECT_DOUBLE_EQ(scaled->GetTime() - scaled->GetGraph()->m_FrameData.previousTime,
                     static_cast<double>(GetTimeManager().GetDeltaTime()));
    EXPECT_EQ(manual->GetTime(), 0.0);
    EXPECT_EQ(b->prepares.load(), 1);
    manual->SetTime(1.5);
    Frame();
    EXPECT_EQ(manual->GetTime(), 1.5);
}

TEST_F(DirectorLoop, APhaseZeroGraphAdvancesOncePerFixedStepAndNotWithoutOne)
{
    TestDirectorPlayer* player = AddPlayer(1, 0);
    CountingPlayable* root = Node();
    player->Play(root, nullptr);
    EXPECT_EQ(manager->GetFixedTimeGraphCount(), 1u);
    const double fixedDelta = GetTimeManager().GetFixedDeltaTime();
    for (int i = 0; i < 4; ++i)
        Frame();
    const int steps = root->prepares.load() - 1;
    ASSERT_GT(steps, 0);
    EXPECT_EQ(player->GetGraph()->m_FrameData.frameCounter, steps);
    EXPECT_NEAR(player->GetTime(), steps * fixedDelta, 1e-9);

    // With the frame clock held, the fixed clock catches up and then no step is due.
    GetPlayerLoopCallbacks().skipTimeUpdate = [] { return true; };
    for (int i = 0; i < 3; ++i)
        Frame();
    const int prepared = root->prepares.load();
    const double time = player->GetTime();
    Frame();
    EXPECT_EQ(root->prepares.load(), prepared);
    EXPECT_EQ(player->GetTime(), time);
    // Phase 0 is not the ProcessFrame output's phase, which the player declares for phase 2.
    EXPECT_GT(root->processes.load(), 0);
}

TEST_F(DirectorLoop, TopologyChangesSeenOnAWorkerReachThePlayerOnTheMainThread)
{
    TestDirectorPlayer* player = AddPlayer();
    CountingPlayable* root = Node();
    CountingPlayable* first = Node();
    CountingPlayable* second = Node();
    ASSERT_TRUE(Playable::Connect(first, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(second, root, -1, -1));
    player->Play(root, nullptr);
    ASSERT_EQ(manager->GetPrepareList(2, true).size(), 1u); // all native: a worker entry
    const uint64_t bound = player->GetGraph()->m_RootHashes[0];

    // A weight change leaves the topology as it was.
    root->SetInputWeight(1, 0.5f);
    Frame();
    EXPECT_EQ(player->topologyChanges, 0);
    EXPECT_EQ(manager->GetPrepareList(2, true)[0].lastHash, bound);

    // Swapping inputs 0 and 1 during the prepare pass changes the hash.
    root->onPrepare = [first, second](CountingPlayable& self) {
        self.SetInput(second, 0);
        self.SetInput(first, 1);
        self.onPrepare = nullptr;
    };
    Frame();
    EXPECT_EQ(player->topologyChanges, 1);
    EXPECT_EQ(player->topologyChangesOffMainThread, 0);
    EXPECT_NE(manager->GetPrepareList(2, true)[0].lastHash, bound);
    EXPECT_NE(player->GetGraph()->m_FrameData.flags & kDirectorFrameTopologyChanged, 0);
    Frame();
    EXPECT_EQ(player->topologyChanges, 1);
    EXPECT_EQ(player->GetGraph()->m_FrameData.flags & kDirectorFrameTopologyChanged, 0);
}

TEST_F(DirectorLoop, TraversalHashesEveryInputAndVisitsPlayingOnesOfWeightZero)
{
    CountingPlayable* root = Node();
    CountingPlayable* input = Node();
    ASSERT_TRUE(Playable::Connect(input, root, -1, -1));
    root->SetInputWeight(0, 0.0f);
    DirectorFrameData frame;
    bool allNative = false;
    input->SetPlayState(kPlayStatePaused);
    const uint64_t paused = RunPreparePass(frame, root, nullptr, 0, &allNative);
    EXPECT_TRUE(allNative);
    EXPECT_EQ(root->prepares.load(), 1);
    input->SetPlayState(kPlayStatePlaying);
    const uint64_t playing = RunPreparePass(frame, root, nullptr, 0, &allNative);
    EXPECT_EQ(input->prepares.load(), 0); // reached with weight 0: not prepared
    EXPECT_EQ(paused, playing);           // the hash covers the input either way
    Playable::Disconnect(root, 0);
    EXPECT_NE(RunPreparePass(frame, root, nullptr, 0, &allNative), playing);
}

TEST_F(DirectorLoop, APlayableDestroyedInPhaseTwoIsDeletedAtTheStartOfPhaseThree)
{
    TestDirectorPlayer* player = AddPlayer();
    CountingPlayable* root = Node();
    CountingPlayable* doomed = NewCountingPlayable();
    player->Play(root, nullptr);
    CountingPlayable::s_Deleted.clear();
    bool aliveInOutputs = false;
    root->onPrepare = [doomed](CountingPlayable& self) {
        DestroyPlayable(doomed);
        self.onPrepare = nullptr;
    };
    // The player's ProcessFrame output runs at the end of phase 2: the playable still lives.
    root->onProcess = [&aliveInOutputs](CountingPlayable&) { aliveInOutputs = CountingPlayable::s_Deleted.empty(); };
    Frame();
    EXPECT_TRUE(aliveInOutputs);
    ASSERT_EQ(CountingPlayable::s_Deleted.size(), 1u);
    EXPECT_EQ(CountingPlayable::s_Deleted[0], doomed);
    root->onProcess = nullptr;
}

TEST_F(DirectorLoop, TwoPlayersShareTheOutputGroupOfTheirPhase)
{
    TestDirectorPlayer* one = AddPlayer();
    TestDirectorPlayer* two = AddPlayer();
    CountingPlayable* a = Node();
    CountingPlayable* b = Node();
    one->Play(a, nullptr);
    two->Play(b, nullptr);
    const std::vector<DirectorOutputGroup>& groups = manager->GetOutputGroups(2);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].entries.size(), 2u);
    Frame();
    EXPECT_EQ(a->processes.load(), 1);
    EXPECT_EQ(b->processes.load(), 1);
    two->Stop();
    Frame();
    EXPECT_EQ(groups[0].entries.size(), 1u);
    EXPECT_EQ(b->processes.load(), 1);
}

TEST_F(DirectorLoop, PlayReplacesTheGraphAndAPlayerWithoutOneHasTimeZero)
{
    TestDirectorPlayer* player = AddPlayer();
    EXPECT_EQ(player->GetTime(), 0.0);
    player->SetTime(2.0);
    EXPECT_EQ(player->GetTime(), 0.0);
    EXPECT_EQ(player->GetGraph(), nullptr);
    EXPECT_TRUE(player->GetEnabled());

    CountingPlayable* first = Node();
    CountingPlayable* second = Node();
    player->Play(first, nullptr);
    PlayableGraph* old = player->GetGraph();
    player->SetTime(2.0);
    EXPECT_EQ(player->GetTime(), 2.0);
    player->Play(second, nullptr);
    EXPECT_NE(player->GetGraph(), nullptr);
    EXPECT_TRUE(old->m_StopRequested);
    // The old graph is registered until the next phase step removes and deletes it.
    EXPECT_EQ(manager->GetFrameTimeGraphCount(), 2u);
    Frame();
    EXPECT_EQ(manager->GetFrameTimeGraphCount(), 1u);
    EXPECT_EQ(first->processes.load(), 0);
    EXPECT_EQ(second->processes.load(), 1);
    EXPECT_EQ(player->GetTime(), static_cast<double>(GetTimeManager().GetDeltaTime()));

    // Destroying the player forgets its graph at once.
    DestroyObjectImmediate(player);
    players.pop_back();
    EXPECT_EQ(manager->GetFrameTimeGraphCount(), 0u);
}

class StoredDirectorPlayer : public StoredObjectTest
{
};

TEST_F(StoredDirectorPlayer, ASavedPlayerRestoresOnlyTheBehaviourFields)
{
    for (bool typeTrees : {false, true}) {
        auto* player = static_cast<TestDirectorPlayer*>(
            CreateObjectByClassID(TestDirectorPlayer::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        player->Reset();
        player->SetEnabled(false);
        CountingPlayable root;
        player->Play(&root, nullptr);
        Object* loaded = WriteAndReload(player, typeTrees);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetClassIDVirtual(), TestDirectorPlayer::kClassID);
        auto* copy = static_cast<TestDirectorPlayer*>(loaded);
        EXPECT_FALSE(copy->GetEnabled());
        EXPECT_EQ(copy->GetGraph(), nullptr);
        GetDirectorManager()->RunPhase(2);
    }
}

TEST_F(DirectorLoop, GraphsStartedDuringAPhaseStepJoinAtTheNextStepUnlessStoppedFirst)
{
    TestDirectorPlayer* player = AddPlayer();
    TestDirectorPlayer* late = AddPlayer();
    TestDirectorPlayer* brief = AddPlayer();
    CountingPlayable* root = Node();
    CountingPlayable* lateRoot = Node();
    CountingPlayable* briefRoot = Node();
    player->Play(root, nullptr);
    size_t countInPhase = 0;
    root->onProcess = [&](CountingPlayable& self) {
        late->Play(lateRoot, nullptr);
        brief->Play(briefRoot, nullptr);
        brief->Stop();
        countInPhase = manager->GetFrameTimeGraphCount();
        self.onProcess = nullptr;
    };
    manager->RunPhase(2);
    EXPECT_EQ(countInPhase, 1u);
    manager->RunPhase(3);
    EXPECT_EQ(manager->GetFrameTimeGraphCount(), 2u);
    EXPECT_EQ(manager->GetPrepareList(2, true).size(), 2u);
    manager->RunPhase(2);
    EXPECT_EQ(lateRoot->processes.load(), 1);
    EXPECT_EQ(briefRoot->processes.load(), 0);
}

// From the second frame on the manager's prepare pass follows the tree it stored: every
// change (weights, play states, inputs changed between frames or by a PrepareFrame) must act
// on the same frame as a walk of the whole tree would, with the same hash.
TEST_F(DirectorLoop, StoredPreparePlansFollowEveryChangeOnTheSameFrame)
{
    TestDirectorPlayer* player = AddPlayer();
    CountingPlayable* root = Node();
    CountingPlayable* left = Node();
    CountingPlayable* right = Node();
    CountingPlayable* leaf = Node();
    CountingPlayable* added = Node();
    CountingPlayable* late = Node();
    ASSERT_TRUE(Playable::Connect(left, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(right, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(leaf, left, -1, -1));
    player->Play(root, nullptr);
    const auto hashNow = [&] {
        DirectorFrameData frame;
        return RunPreparePass(frame, root, nullptr, 0, nullptr);
    };
    const auto counts = [](std::initializer_list<CountingPlayable*> nodes) {
        std::vector<int> out;
        for (CountingPlayable* node : nodes)
            out.push_back(node->prepares.load());
        return out;
    };
    Frame();
    Frame();
    EXPECT_EQ(counts({root, left, right, leaf}), (std::vector<int>{3, 3, 3, 3}));

    // A weight of 0 stops the prepare calls below it; a paused input of weight 0 is not reached.
    root->SetInputWeight(0, 0.0f);
    right->SetPlayState(kPlayStatePaused);
    root->SetInputWeight(1, 0.0f);
    Frame();
    EXPECT_EQ(counts({root, left, right, leaf}), (std::vector<int>{4, 3, 3, 3}));
    EXPECT_EQ(player->topologyChanges, 0);
    right->SetPlayState(kPlayStatePlaying);
    root->SetInputWeight(0, 1.0f);
    root->SetInputWeight(1, 1.0f);
    Frame();
    EXPECT_EQ(counts({root, left, right, leaf}), (std::vector<int>{5, 4, 4, 4}));

    // Inputs changed between frames: the new node is prepared in the next frame, which
    // reports the change once.
    ASSERT_TRUE(Playable::Connect(added, right, -1, -1));
    Frame();
    EXPECT_EQ(added->prepares.load(), 1);
    EXPECT_EQ(player->topologyChanges, 1);
    Frame();
    EXPECT_EQ(added->prepares.load(), 2);
    EXPECT_EQ(player->topologyChanges, 1);

    // Inputs changed by a PrepareFrame: what the walk meets after it is the new tree.
    left->onPrepare = [late](CountingPlayable& self) {
        Playable::Connect(late, &self, -1, -1);
        self.onPrepare = nullptr;
    };
    Frame();
    EXPECT_EQ(late->prepares.load(), 1);
    EXPECT_EQ(counts({root, left, right, leaf, added}), (std::vector<int>{8, 7, 7, 7, 3}));
    EXPECT_EQ(player->topologyChanges, 2);
    const int before = root->prepares.load();
    EXPECT_EQ(manager->GetPrepareList(2, true)[0].lastHash, hashNow());
    root->prepares = before;
    Frame();
    EXPECT_EQ(player->topologyChanges, 2);
    EXPECT_EQ(late->prepares.load(), 3); // the check above prepared it once more

    // A node taken out during the pass is not visited after it, and a disconnect is a change.
    right->onPrepare = [](CountingPlayable& self) {
        Playable::Disconnect(&self, 0);
        self.onPrepare = nullptr;
    };
    const int addedBefore = added->prepares.load();
    Frame();
    EXPECT_EQ(added->prepares.load(), addedBefore);
    EXPECT_EQ(player->topologyChanges, 3);
    EXPECT_EQ(manager->GetPrepareList(2, true)[0].lastHash, hashNow());

    // A subtree not reached when the plan was made (paused, weight 0) is walked on the frame
    // it is reached again, down to the input it got meanwhile.
    CountingPlayable* below = Node();
    leaf->SetPlayState(kPlayStatePaused);
    left->SetInputWeight(0, 0.0f);
    ASSERT_TRUE(Playable::Connect(below, leaf, -1, -1));
    Frame();
    Frame();
    const int leafBefore = leaf->prepares.load();
    EXPECT_EQ(below->prepares.load(), 0);
    left->SetInputWeight(0, 1.0f);
    leaf->SetPlayState(kPlayStatePlaying);
    Frame();
    EXPECT_EQ(leaf->prepares.load(), leafBefore + 1);
    EXPECT_EQ(below->prepares.load(), 1);
    // Unreached, the new input was no change; reached, it is one.
    EXPECT_EQ(player->topologyChanges, 4);
    EXPECT_EQ(manager->GetPrepareList(2, true)[0].lastHash, hashNow());
}

// A node whose frame step says its inputs are idle has them walked once more (their hash
// terms measured), then passed over with the same hash; once it no longer says so they are
// walked again.
TEST_F(DirectorLoop, IdleInputsArePassedOverWithTheSameHash)
{
    TestDirectorPlayer* player = AddPlayer();
    CountingPlayable* root = Node();
    CountingPlayable* owner = Node();
    CountingPlayable* leaf = Node();
    CountingPlayable* paused = Node();
    CountingPlayable* after = Node();
    CountingPlayable* below = Node();
    ASSERT_TRUE(Playable::Connect(owner, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(below, leaf, -1, -1));
    ASSERT_TRUE(Playable::Connect(after, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(leaf, owner, -1, -1));
    ASSERT_TRUE(Playable::Connect(paused, owner, -1, -1));
    paused->SetPlayState(kPlayStatePaused);
    owner->SetInputWeight(1, 0.0f);
    player->Play(root, nullptr);
    const auto hashNow = [&] {
        DirectorFrameData frame;
        return RunPreparePass(frame, root, nullptr, 0, nullptr);
    };
    Frame();
    Frame();
    owner->SetIdle(true);
    Frame();
    const int leafBefore = leaf->prepares.load();
    const int afterBefore = after->prepares.load();
    Frame();
    Frame();
    EXPECT_EQ(leaf->prepares.load(), leafBefore);
    EXPECT_EQ(below->prepares.load(), leafBefore);
    EXPECT_EQ(after->prepares.load(), afterBefore + 2);
    EXPECT_EQ(paused->prepares.load(), 0);
    EXPECT_EQ(player->topologyChanges, 0);
    EXPECT_EQ(manager->GetPrepareList(2, true)[0].lastHash, hashNow());
    owner->SetIdle(false);
    const int walked = leaf->prepares.load();
    Frame();
    EXPECT_EQ(leaf->prepares.load(), walked + 1);
    EXPECT_EQ(player->topologyChanges, 0);
}
