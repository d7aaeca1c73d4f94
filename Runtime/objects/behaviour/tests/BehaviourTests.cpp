#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/objects/behaviour/tests/TestBehaviour.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"

namespace {

typedef std::vector<std::string> Calls;

class UpdateListTest : public ::testing::Test
{
protected:
    void SetUp() override { TestBehaviour::s_Calls.clear(); }
    void TearDown() override
    {
        for (TestBehaviour* behaviour : m_Behaviours)
            DestroySingleObject(behaviour);
    }

    // A detached behaviour, enabled and joined as if its GameObject were active.
    TestBehaviour& Add(const char* label, int key, BaseBehaviourManager* list = nullptr)
    {
        TestBehaviour& behaviour = Make(label, key, list);
        behaviour.SetEnabled(true);
        behaviour.UpdateEnabledState(true);
        return behaviour;
    }
    TestBehaviour& Make(const char* label, int key, BaseBehaviourManager* list = nullptr)
    {
        TestBehaviour* behaviour = static_cast<TestBehaviour*>(
            CreateObjectByClassID(TestBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        behaviour->label = label;
        behaviour->key = key;
        behaviour->list = list;
        m_Behaviours.push_back(behaviour);
        return *behaviour;
    }
    Calls Walk()
    {
        TestBehaviour::s_Calls.clear();
        GetBehaviourManager().Update();
        return TestBehaviour::s_Calls;
    }
    static void Disable(TestBehaviour& behaviour) { behaviour.SetEnabled(false); }

    std::vector<TestBehaviour*> m_Behaviours;
};

} // namespace

TEST_F(UpdateListTest, KeysRunInAscendingOrderAndJoinOrderWithinAKey)
{
    Add("a5", 5);
    Add("b0", 0);
    Add("c-10", -10);
    Add("d0", 0);
    Add("e5", 5);
    Add("f-10", -10);
    const Calls expected = {"c-10.Update", "f-10.Update", "b0.Update", "d0.Update", "a5.Update", "e5.Update"};
    EXPECT_EQ(Walk(), expected);
    EXPECT_EQ(Walk(), expected); // the live order after a walk equals the order before it
}

TEST_F(UpdateListTest, BehavioursJoinedDuringAWalkRunFromTheNextWalk)
{
    TestBehaviour& later = Make("later", 5);
    TestBehaviour& earlier = Make("earlier", -10);
    TestBehaviour& same = Make("same", 0);
    Add("first", 0).onUpdate = [&](TestBehaviour& self) {
        for (TestBehaviour* b : {&later, &earlier, &same}) {
            b->SetEnabled(true);
            b->UpdateEnabledState(true);
        }
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(Walk(), Calls({"first.Update"}));
    EXPECT_EQ(Walk(), Calls({"earlier.Update", "first.Update", "same.Update", "later.Update"}));
}

TEST_F(UpdateListTest, LeavingDuringAWalk)
{
    // The first disables itself and the third; the second still runs, the third does not.
    TestBehaviour& third = Make("third", 0);
    Add("first", 0).onUpdate = [&](TestBehaviour& self) {
        Disable(self);
        Disable(third);
    };
    Add("second", 0);
    third.SetEnabled(true);
    third.UpdateEnabledState(true);
    Add("other", 5);
    EXPECT_EQ(Walk(), Calls({"first.Update", "second.Update", "other.Update"}));
    EXPECT_EQ(Walk(), Calls({"second.Update", "other.Update"}));
}

TEST_F(UpdateListTest, RejoiningDuringAWalkMovesToThePendingList)
{
    // The first makes the second leave and join again, and itself as well: both wait for the
    // next walk, where they run after the behaviours that stayed.
    TestBehaviour& second = Make("second", 0);
    Add("first", 0).onUpdate = [&](TestBehaviour& self) {
        for (TestBehaviour* b : {&second, &self}) {
            Disable(*b);
            b->SetEnabled(true);
            b->UpdateEnabledState(true);
        }
        self.onUpdate = nullptr;
    };
    second.SetEnabled(true);
    second.UpdateEnabledState(true);
    Add("third", 0);
    EXPECT_EQ(Walk(), Calls({"first.Update", "third.Update"}));
    EXPECT_EQ(Walk(), Calls({"third.Update", "second.Update", "first.Update"}));
}

TEST_F(UpdateListTest, EnabledStateChangesJoinAndLeaveOnce)
{
    TestBehaviour& behaviour = Make("b", 0);
    behaviour.SetEnabled(true); // detached: not active, nothing joins
    EXPECT_EQ(behaviour.joins, 0);
    behaviour.UpdateEnabledState(true);
    behaviour.UpdateEnabledState(true);
    behaviour.SetEnabled(true);
    EXPECT_EQ(behaviour.joins, 1);
    EXPECT_TRUE(behaviour.IsAddedToManager());

    behaviour.Deactivate(0);
    behaviour.Deactivate(2);
    EXPECT_EQ(behaviour.leaves, 1);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_FALSE(behaviour.GetNode().IsInList());

    behaviour.SetEnabled(false); // not added: nothing to leave
    behaviour.UpdateEnabledState(false);
    EXPECT_EQ(behaviour.leaves, 1);
    EXPECT_EQ(Walk(), Calls());
}

TEST_F(UpdateListTest, EachListCallsItsOwnSlot)
{
    struct Case
    {
        BaseBehaviourManager* list;
        const char* expected;
    };
    const Case cases[] = {{&GetBehaviourManager(), "b.Update"},
                          {&GetFixedBehaviourManager(), "b.FixedUpdate"},
                          {&GetLateBehaviourManager(), "b.LateUpdate"},
                          {&GetUpdateManager(), "b.Update"}};
    for (const Case& c : cases) {
        TestBehaviour& behaviour = Add("b", 3, c.list);
        TestBehaviour::s_Calls.clear();
        c.list->Update();
        EXPECT_EQ(TestBehaviour::s_Calls, Calls({c.expected}));
        Disable(behaviour);
    }
}

TEST_F(UpdateListTest, DestroyingAListUnlinksItsNodes)
{
    std::unique_ptr<LateBehaviourManager> list(new LateBehaviourManager);
    TestBehaviour& live = Add("live", 1, list.get());
    list->MergePendingBehaviours();
    TestBehaviour& pending = Add("pending", 2, list.get());
    EXPECT_EQ(list->CountBehaviours(1, false), 1);
    EXPECT_EQ(list->CountBehaviours(2, true), 1);
    list.reset();
    EXPECT_FALSE(live.GetNode().IsInList());
    EXPECT_FALSE(pending.GetNode().IsInList());
    Disable(live); // leaving after the list is gone touches nothing
    Disable(pending);
}

TEST_F(UpdateListTest, StoredFormIsTheComponentThenOneAlignedByte)
{
    TestBehaviour& behaviour = Make("b", 0);
    behaviour.SetEnabled(true);
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer;
    transfer.GetCacheWriter().InitWrite(sink);
    behaviour.Transfer(transfer);
    transfer.GetCacheWriter().CompleteWriting();
    // Component part: file id (int32) and path id (int64) of the GameObject reference.
    ASSERT_EQ(data.size(), 16u);
    EXPECT_EQ(data[12], 1);
    EXPECT_EQ(data[13] | data[14] | data[15], 0);
}
