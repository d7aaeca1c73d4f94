// Actors and pools as the game runs them: pool definitions stored by the engine's writer and
// loaded through the persistent manager, objects instantiated from the stored prefab, and a
// level script that marks and ticks the pool in the player loop.
#include <gtest/gtest.h>

#include <gc.h>

#include <string>
#include <vector>

#include "Game/framework/actors/PoolHolder.h"
#include "Game/framework/actors/tests/PoolLevelTest.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace {

using namespace ActorTests;
using Game::ObjectId;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

class ActorPools : public PoolLevelTest
{
protected:
    // Indices of the active list in order.
    std::vector<int> ActiveIndices(Ref<ProbePool> pool)
    {
        std::vector<int> indices;
        for (auto* node = pool->m_ActiveList->m_Head.Get(); node != nullptr; node = node->m_Next.Get())
            indices.push_back(node->m_Value->m_Id.GetIndex() + 100 * node->m_Value->m_Id.GetSubKind());
        return indices;
    }
    static void ExpectVector(Vector3 expected, Vector3 actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f);
        EXPECT_NEAR(expected.y, actual.y, 1e-5f);
        EXPECT_NEAR(expected.z, actual.z, 1e-5f);
    }
};

} // namespace

TEST_F(ActorPools, AnActorsLifeThroughThePoolAndThePlayerLoop)
{
    Ref<ProbePool> pool = MakePool(2, LoadDefinition({{4}}));
    Ref<PoolDriver> driver = LoadDriver(pool);
    ASSERT_TRUE(driver);
    Frame(); // the level's first frame, whose dt follows the load

    // Freshly made: inactive, released, its GameObject off; a tick is dead without the hook.
    pool->Prewarm(1);
    Ref<ProbeActor> actor = pool->GetRowInstances(0)[0];
    ASSERT_TRUE(actor);
    EXPECT_EQ(1, actor->m_Inits);
    EXPECT_FALSE(actor->IsActive());
    EXPECT_EQ(1, actor->m_State);
    EXPECT_FALSE(actor->m_CachedGameObject->get_activeSelf());
    EXPECT_FALSE(actor->get_useGUILayout());
    EXPECT_FALSE(actor->Tick(0, 0.1f));
    EXPECT_EQ(0, actor->m_Updates);

    // Spawned: live at its position with age 0; the next frame ticks it with the frame's dt.
    ASSERT_EQ(actor.Get(), Spawn(pool, 0, 1, 2, 3).Get());
    EXPECT_TRUE(actor->IsActive());
    EXPECT_EQ(0, actor->m_State);
    EXPECT_TRUE(actor->m_CachedGameObject->get_activeSelf());
    EXPECT_EQ(0, actor->m_Order);
    ExpectVector(Vector3(1, 2, 3), actor->m_Position);
    ExpectVector(Vector3(1, 2, 3), actor->m_CachedTransform->get_position());
    Frame();
    EXPECT_EQ(2, driver->m_Frames);
    EXPECT_EQ(1, actor->m_Updates);
    EXPECT_FLOAT_EQ(0.1f, actor->m_LastDt);
    EXPECT_FLOAT_EQ(0.1f, actor->m_Age);

    // The caches follow what the hook moves.
    actor->m_Step = 0.5f;
    Frame();
    ExpectVector(Vector3(1.5f, 2, 3), actor->m_Position);
    ExpectVector(Vector3(1.5f, 2, 3), actor->m_LocalPosition);
    actor->m_Step = 0;

    // A disabled component stays alive and frozen.
    actor->set_enabled(false);
    Frame();
    EXPECT_EQ(2, actor->m_Updates);
    EXPECT_FLOAT_EQ(0.2f, actor->m_Age);
    EXPECT_EQ(1, pool->GetActiveCount());
    actor->set_enabled(true);

    // Kill: inactive at once, the GameObject still on; the next tick returns it unhooked.
    actor->Kill();
    EXPECT_FALSE(actor->IsActive());
    EXPECT_TRUE(actor->m_CachedGameObject->get_activeSelf());
    EXPECT_EQ(1, pool->GetActiveCount());
    Frame();
    EXPECT_EQ(2, actor->m_Updates);
    EXPECT_EQ(0, pool->GetActiveCount());
    EXPECT_FALSE(actor->m_CachedGameObject->get_activeSelf());
    EXPECT_EQ(1, actor->m_Deactivations);
    EXPECT_EQ(1, actor->m_StateInDeactivate);

    // OnUpdate's false: inactive before the pool deactivates it, State still 0 until then.
    const ObjectId firstLife = actor->m_Id;
    ASSERT_EQ(actor.Get(), Spawn(pool, 0).Get());
    EXPECT_NE(firstLife, actor->m_Id) << "a new serial for each life";
    EXPECT_EQ(firstLife.GetIndex(), actor->m_Id.GetIndex());
    EXPECT_FALSE(pool->IsAlive(firstLife));
    EXPECT_TRUE(pool->IsAlive(actor->m_Id));
    actor->m_Keep = false;
    Frame();
    EXPECT_EQ(3, actor->m_Updates);
    EXPECT_EQ(2, actor->m_Deactivations);
    EXPECT_FALSE(actor->m_ActiveInDeactivate);
    EXPECT_EQ(0, actor->m_StateInDeactivate);
    EXPECT_EQ(1, actor->m_State);

    // Under a carrier: local to it while attached; back under its home parent on return,
    // keeping its world position; a second Deactivate leaves the parent alone.
    Ref<VorlaEngine::GameObject> carrier = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Carrier"));
    m_Roots.push_back(carrier->GetInstanceID());
    carrier->get_transform()->set_position(Vector3(10, 0, 0));
    Ref<ProbeActor> carried;
    ASSERT_TRUE(pool->SpawnWithParent(0, carrier->get_transform(), carried, 1, 0, 0));
    EXPECT_TRUE(carried->IsAttached());
    EXPECT_TRUE(carried->m_CurrentParent == carrier->get_transform());
    ExpectVector(Vector3(11, 0, 0), carried->m_Position);
    ExpectVector(Vector3(1, 0, 0), carried->m_LocalPosition);
    // A move under the carrier: the world position comes back with the write.
    carried->SetPosition(2, 0, 0);
    ExpectVector(Vector3(12, 0, 0), carried->m_Position);
    carried->SetPosition(1, 0, 0);
    carried->SetLocalScale(2, 3, 4);
    carried->SetLocalEulerAngles(0, 0, 45);
    pool->DeactivateRow(0);
    EXPECT_FALSE(carried->IsAttached());
    EXPECT_FALSE(static_cast<bool>(carried->m_CachedTransform->get_parent()));
    EXPECT_TRUE(carried->m_CurrentParent == carried->m_HomeParent);
    ExpectVector(Vector3(11, 0, 0), carried->m_CachedTransform->get_position());
    carried->m_CachedTransform->SetParent(carrier->get_transform(), true);
    carried->Deactivate();
    EXPECT_TRUE(carried->m_CachedTransform->get_parent() == carrier->get_transform());
    carried->m_CachedTransform->SetParent(nullptr, true);

    // Every activation resets rotation and scale.
    ASSERT_EQ(carried.Get(), Spawn(pool, 0, 0, 0, 0).Get());
    ExpectVector(Vector3(1, 1, 1), carried->GetLocalScale());
    const Quaternion rotation = carried->GetLocalRotation();
    EXPECT_FLOAT_EQ(1.0f, rotation.w);
    EXPECT_FLOAT_EQ(0.0f, rotation.z);
}

TEST_F(ActorPools, RowsSpawnReturnAndResolveIds)
{
    LogCapture log;
    Ref<ProbePool> pool =
        MakePool(4, LoadDefinition({{3}, {0}, {2, RowObject::kNone}, {2, RowObject::kTransform}, {2}, {-5}}));
    ASSERT_EQ(6, pool->m_RowCount);
    const int32_t capacities[] = {3, 0, 0, 0, 2, 0};
    for (int32_t r = 0; r < 6; ++r) {
        EXPECT_EQ(capacities[r], pool->m_Rows[r].Capacity) << r;
        EXPECT_EQ(0, pool->ActiveCountInRow(r)) << r;
    }
    EXPECT_EQ(5, pool->m_ActiveList->m_Capacity);
    EXPECT_TRUE(log.Contains("Object pool 4: row 5 with count -5 cannot be used")) << "a bad stored count is reported";
    Ref<PoolDriver> driver = LoadDriver(pool);

    // Capacity 3: indices 0, 1, 2, then nothing; unusable rows refuse.
    std::vector<Ref<ProbeActor>, TarnicScannedAllocator<Ref<ProbeActor>>> made;
    for (int i = 0; i < 3; ++i) {
        made.push_back(Spawn(pool, 0));
        ASSERT_TRUE(made.back());
        EXPECT_EQ(i, made.back()->m_Id.GetIndex());
        EXPECT_EQ(4, made.back()->m_Id.GetKind());
        EXPECT_EQ(0, made.back()->m_Id.GetSubKind());
        EXPECT_EQ(i, made.back()->m_Order);
    }
    Ref<ProbeActor> none = made[0];
    EXPECT_FALSE(pool->Spawn(0, none, 0, 0, 0));
    EXPECT_EQ(nullptr, none.Get());
    for (int32_t r : {1, 2, 3, 5})
        EXPECT_FALSE(pool->SpawnAt(r, 0, 0, 0)) << r;
    EXPECT_EQ(3, pool->ActiveCountInRow(0));
    // A row the definition lacks spawns nothing and says so (content naming a missing prefab).
    for (int32_t r : {-1, 6, 300})
        EXPECT_FALSE(pool->SpawnAt(r, 0, 0, 0)) << r;
    EXPECT_TRUE(log.Contains("Object pool 4: no row 6 to spawn from (its definition has 6)"));
    EXPECT_EQ(3, pool->GetActiveCount());

    // Returned A then B come back B then A, with new serials.
    const ObjectId savedA = made[0]->m_Id;
    made[0]->m_Keep = false;
    made[2]->m_Keep = false;
    Frame();
    EXPECT_EQ((std::vector<int>{1}), ActiveIndices(pool));
    EXPECT_EQ(2, pool->m_Rows[0].FreeTop + 1);
    EXPECT_EQ(made[2].Get(), Spawn(pool, 0).Get());
    EXPECT_EQ(made[0].Get(), Spawn(pool, 0).Get());
    EXPECT_NE(savedA, made[0]->m_Id);

    // Ids: the stale one, another kind, and sub-kinds or indices outside the arrays fail.
    Ref<ProbeActor> got;
    EXPECT_TRUE(pool->TryGet(made[0]->m_Id, got));
    EXPECT_EQ(made[0].Get(), got.Get());
    EXPECT_FALSE(pool->TryGet(savedA, got));
    const uint64_t lower = made[0]->m_Id.GetRaw() & 0x00FFFFFFFFFFFFFFull;
    const uint64_t subKindAndIndex = 0x0000FFFF00000000ull;
    const ObjectId refused[] = {ObjectId::FromRaw(ObjectId::MakeKind(5) | lower),
                                ObjectId::FromRaw(ObjectId::MakeKind(4) | ObjectId::MakeSubKind(200)),
                                ObjectId::FromRaw(ObjectId::MakeKind(4) | ObjectId::MakeIndex(999)),
                                ObjectId::FromRaw(ObjectId::MakeKind(4) | ObjectId::MakeSubKind(1)),
                                ObjectId::FromRaw(ObjectId::MakeKind(4) | ObjectId::MakeSubKind(4)),
                                ObjectId::FromRaw(ObjectId::MakeKind(4) | subKindAndIndex)};
    for (const ObjectId& id : refused) {
        got = made[1];
        EXPECT_FALSE(pool->TryGet(id, got)) << tarnic_string_to_utf8(id.ToString().Get());
        EXPECT_EQ(nullptr, got.Get()) << tarnic_string_to_utf8(id.ToString().Get());
    }

    // Spawned after the frame's mark: dt 0 on its first tick, the frame's dt on the next.
    driver->m_SpawnRow = 4;
    driver->m_SpawnCount = 1;
    Frame();
    Ref<ProbeActor> late = pool->GetRowInstances(4)[0];
    ASSERT_TRUE(late);
    EXPECT_EQ(1, late->m_Updates);
    EXPECT_FLOAT_EQ(0.0f, late->m_LastDt);
    EXPECT_EQ(3, late->m_LastIndex);
    EXPECT_FLOAT_EQ(0.1f, made[1]->m_LastDt);
    Frame();
    EXPECT_FLOAT_EQ(0.1f, late->m_LastDt);

    // KillRow: still counted until the tick pass returns them; DeactivateRow: at once, the
    // others keeping their order.
    EXPECT_TRUE(Spawn(pool, 4));
    EXPECT_EQ((std::vector<int>{1, 2, 0, 400, 401}), ActiveIndices(pool));
    pool->KillRow(0);
    EXPECT_EQ(5, pool->GetActiveCount());
    EXPECT_FALSE(made[1]->IsActive());
    EXPECT_TRUE(pool->AnyActive(0)) << "killed objects are still listed";
    Frame();
    EXPECT_EQ((std::vector<int>{400, 401}), ActiveIndices(pool));
    EXPECT_FALSE(pool->AnyActive(0));
    EXPECT_TRUE(pool->AnyActive(4));
    EXPECT_TRUE(pool->AnyActive(-1));
    for (int i = 0; i < 2; ++i)
        Spawn(pool, 0);
    EXPECT_EQ((std::vector<int>{400, 401, 0, 2}), ActiveIndices(pool));
    Ref<ProbeActor> first;
    EXPECT_TRUE(pool->TryFindActive(0, first));
    EXPECT_EQ(0, first->m_Id.GetIndex());
    pool->DeactivateRow(4);
    EXPECT_EQ((std::vector<int>{0, 2}), ActiveIndices(pool));
    EXPECT_EQ(0, pool->ActiveCountInRow(4));
    EXPECT_EQ(2, pool->ActiveCountInRow(0));
    Frame();
    EXPECT_EQ(0, made[0]->m_LastIndex);
    EXPECT_EQ(1, made[2]->m_LastIndex);

    // Best keys: a tie goes to the first spawned, both ways.
    made[0]->m_Key = 1;
    made[2]->m_Key = 1;
    Ref<ProbeActor> best;
    auto key = TarnicNewStaticDelegate<Game::ItemKey<Ref<ProbeActor>>, &ProbeActor::KeyOf>();
    auto intKey = TarnicNewStaticDelegate<Game::ItemIntKey<Ref<ProbeActor>>, &ProbeActor::IntKeyOf>();
    for (bool smallest : {true, false}) {
        EXPECT_TRUE(pool->FindBest(key, smallest, best));
        EXPECT_EQ(made[0].Get(), best.Get());
        EXPECT_TRUE(pool->FindBestInt(intKey, smallest, best));
        EXPECT_EQ(made[0].Get(), best.Get());
    }
    made[2]->m_Key = 0.5f;
    EXPECT_TRUE(pool->FindBest(key, true, best));
    EXPECT_EQ(made[2].Get(), best.Get());

    pool->DeactivateAll();
    EXPECT_EQ(0, pool->GetActiveCount());
    EXPECT_FALSE(pool->FindBest(key, true, best));
    EXPECT_EQ(nullptr, best.Get());
    EXPECT_FALSE(pool->TryFindActive(-1, best));
}

TEST_F(ActorPools, PrewarmDestroyAndEmptyDefinitions)
{
    // Prewarm beyond the capacity: three objects, inactive, the last made taken first.
    Ref<ProbePool> pool = MakePool(1, LoadDefinition({{3}, {2}}));
    pool->Prewarm(5);
    EXPECT_EQ(3, pool->m_Rows[0].Created);
    EXPECT_EQ(2, pool->m_Rows[0].FreeTop);
    EXPECT_EQ(2, pool->m_Rows[1].Created);
    for (int32_t j = 0; j < 3; ++j) {
        Ref<ProbeActor> made = pool->GetRowInstances(0)[j];
        EXPECT_FALSE(made->IsActive());
        EXPECT_FALSE(made->m_CachedGameObject->get_activeSelf());
        EXPECT_EQ(j, made->m_Id.GetIndex());
    }
    Ref<ProbeActor> taken = Spawn(pool, 0);
    EXPECT_EQ(2, taken->m_Id.GetIndex());
    pool->Prewarm(5);
    EXPECT_EQ(3, pool->m_Rows[0].Created) << "never beyond the capacity";

    // DestroyRows: the row's objects released and destroyed, the row made anew on demand.
    Ref<ProbeActor> second = pool->GetRowInstances(1)[0];
    const int32_t secondObject = second->get_gameObject()->GetInstanceID();
    Ref<Array<int32_t>> rows = Array<int32_t>::New(1);
    rows[0] = 1;
    pool->DestroyRows(rows);
    EXPECT_EQ(1, second->m_Releases);
    EXPECT_EQ(0, pool->m_Rows[1].Created);
    EXPECT_EQ(nullptr, pool->GetRowInstances(1)[0].Get());
    Frame();
    EXPECT_EQ(nullptr, ::Object::IDToPointer(secondObject));
    EXPECT_TRUE(Spawn(pool, 1));
    EXPECT_EQ(1, pool->m_Rows[1].Created);

    // Destroy releases every object (deactivating the active one) and forgets the rows.
    std::vector<int32_t> objects;
    std::vector<Ref<ProbeActor>, TarnicScannedAllocator<Ref<ProbeActor>>> all;
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t j = 0; j < pool->m_Rows[r].Created; ++j) {
            all.push_back(pool->GetRowInstances(r)[j]);
            objects.push_back(all.back()->get_gameObject()->GetInstanceID());
        }
    }
    pool->Destroy();
    EXPECT_EQ(0, pool->m_RowCount);
    EXPECT_FALSE(static_cast<bool>(pool->m_ActiveList));
    for (Ref<ProbeActor>& actor : all)
        EXPECT_EQ(1, actor->m_Releases);
    EXPECT_EQ(1, taken->m_Deactivations);
    Frame();
    for (int32_t id : objects)
        EXPECT_EQ(nullptr, ::Object::IDToPointer(id));

    // No definition: nothing; an empty one: length 0 and a pool without rows.
    Ref<ProbePool> missing = MakePool(3, nullptr);
    EXPECT_FALSE(static_cast<bool>(missing->m_Rows));
    Ref<Game::DataAsset> empty = LoadDefinition({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(0, empty->GetLength());
    Ref<ProbePool> bare = MakePool(3, empty);
    EXPECT_EQ(0, bare->m_RowCount);
    bare->MarkTick();
    bare->TickAll(0.1f);
    EXPECT_EQ(0, bare->GetActiveCount());
    bool raised = false;
    try {
        empty->GetCount(0);
    } catch (const TarnicExceptionWrapper& wrapper) {
        raised = tarnic_class_get_full_name(wrapper.GetException()->GetClass()) == "System.IndexOutOfRangeException";
    }
    EXPECT_TRUE(raised);

    // The holder forwards to its pool.
    Ref<Game::PoolHolder<ProbeActor>> holder = TarnicNew<Game::PoolHolder<ProbeActor>>();
    holder->Create(6, LoadDefinition({{2}}));
    m_Pools.push_back(holder->GetPool());
    Ref<ProbeActor> held;
    EXPECT_TRUE(holder->Spawn(0, held, 0, 0, 0));
    EXPECT_EQ(6, held->m_Id.GetKind());
    EXPECT_EQ(1, holder->ActiveCountInRow(0));
    holder->KillRow(0);
    holder->MarkTick();
    holder->TickAll(0.1f);
    EXPECT_EQ(0, holder->GetActiveCount());
}

TEST_F(ActorPools, RowPrewarmsMatchesWalksAndParentedSpawnsWithoutTheItem)
{
    Ref<ProbePool> pool = MakePool(2, LoadDefinition({{2}, {3}, {1}}));
    // Only the listed rows are prewarmed, each up to the count.
    Ref<Array<int32_t>> rows = Array<int32_t>::New(2);
    rows[0] = 2;
    rows[1] = 0;
    pool->PrewarmRows(rows, 1);
    const int32_t created[] = {1, 0, 1};
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_EQ(created[r], pool->m_Rows[r].Created) << r;

    Ref<ProbeActor> found = TarnicNew<ProbeActor>();
    auto aboveOne = TarnicNewStaticDelegate<Game::ItemMatch<Ref<ProbeActor>>, &ProbeActor::KeyAboveOne>();
    EXPECT_FALSE(pool->FindFirst(aboveOne, found));
    EXPECT_EQ(nullptr, found.Get());

    // The first match in spawn order; a walk visits every active object in that order.
    Ref<ProbeActor> a = Spawn(pool, 1);
    Ref<ProbeActor> b = Spawn(pool, 0);
    Ref<ProbeActor> c = Spawn(pool, 1);
    ASSERT_TRUE(a && b && c);
    a->m_Key = 0.5f;
    b->m_Key = 2.0f;
    c->m_Key = 3.0f;
    EXPECT_TRUE(pool->FindFirst(aboveOne, found));
    EXPECT_EQ(b.Get(), found.Get());
    ProbeActor::s_Touches = 0;
    pool->ForEachActive(TarnicNewStaticDelegate<Game::ItemAction<Ref<ProbeActor>>, &ProbeActor::Touch>());
    EXPECT_EQ(1, a->m_Touched);
    EXPECT_EQ(2, b->m_Touched);
    EXPECT_EQ(3, c->m_Touched);

    // A parented spawn without the item: attached under the parent, then the row is spent.
    Ref<VorlaEngine::GameObject> carrier = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Carrier"));
    m_Roots.push_back(carrier->GetInstanceID());
    EXPECT_TRUE(pool->SpawnWithParentAt(2, carrier->get_transform(), 1, 2, 3));
    Ref<ProbeActor> carried = pool->GetRowInstances(2)[0];
    EXPECT_TRUE(carried->IsAttached());
    EXPECT_EQ(3, carried->m_Order);
    ExpectVector(Vector3(1, 2, 3), carried->m_LocalPosition);
    EXPECT_FALSE(pool->SpawnWithParentAt(2, carrier->get_transform(), 0, 0, 0));
    pool->DeactivateAll();
    EXPECT_FALSE(carried->IsAttached());
}

TEST_F(ActorPools, SpawningReturningAndTickingAfterAPrewarmAllocateNothing)
{
    Ref<ProbePool> pool = MakePool(5, LoadDefinition({{8}, {8}}));
    pool->Prewarm(0x7FFFFFFF);
    Ref<ProbeActor> item;
    // Warm every path once (internal calls resolve and cache on first use).
    for (int i = 0; i < 2; ++i) {
        pool->Spawn(0, item, 1, 2, 3);
        pool->SpawnAt(1, 0, 0, 0);
        pool->MarkTick();
        pool->TickAll(0.016f);
        pool->KillRow(1);
        pool->TickAll(0.016f);
        pool->DeactivateAll();
    }
    GC_gcollect();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 10000; ++i) {
        pool->Spawn(i & 1, item, 1, 2, 3);
        if ((i & 3) == 0)
            pool->TickAll(0.016f);
        if ((i & 7) == 7)
            pool->DeactivateAll();
        else if ((i & 7) == 5)
            pool->DeactivateRow(i & 1);
    }
    pool->DeactivateAll();
    EXPECT_EQ(before, GC_get_total_bytes()) << GC_get_total_bytes() - before << " bytes";
}

// An actor's update destroys its own GameObject, the pool's next actor in the walk and the
// GameObject it is carried by, at once and at the frame's end: the walk goes on without them,
// no report is logged, and the frames after leave the two actors' slots behind.
TEST_F(ActorPools, AnActorDestroyingItselfItsPoolsNextActorAndItsParentFromItsUpdate)
{
    for (const bool immediately : {true, false}) {
        SCOPED_TRACE(immediately ? "immediately" : "at the frame's end");
        LogCapture log;
        Ref<ProbePool> pool = MakePool(2, LoadDefinition({{3}}));
        Ref<PoolDriver> driver = LoadDriver(pool);
        ASSERT_TRUE(driver);
        Frame();
        Ref<VorlaEngine::GameObject> carrier = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Carrier"));
        m_Roots.push_back(carrier->GetInstanceID());
        Ref<ProbeActor> first;
        ASSERT_TRUE(pool->SpawnWithParent(0, carrier->get_transform(), first, 1, 0, 0));
        Ref<ProbeActor> second = Spawn(pool, 0, 2, 0, 0);
        Ref<ProbeActor> third = Spawn(pool, 0, 3, 0, 0);
        ASSERT_TRUE(second && third);
        Frame();
        ASSERT_EQ(3, pool->GetActiveCount());
        auto* head = pool->m_ActiveList->m_Head.Get();
        ASSERT_TRUE(head != nullptr && head->m_Value == first && head->m_Next.Get() != nullptr);
        ASSERT_TRUE(head->m_Next.Get()->m_Value == second) << "the second spawn is walked after the first";

        first->m_DestroyImmediately = immediately;
        first->m_DestroyFirst = first->get_gameObject();
        first->m_DestroySecond = second->get_gameObject();
        first->m_DestroyThird = carrier;
        const int32_t firstObject = first->get_gameObject()->GetInstanceID();
        const int32_t secondObject = second->get_gameObject()->GetInstanceID();
        const int32_t carrierObject = carrier->GetInstanceID();
        const Game::ObjectId firstId = first->m_Id;
        const Game::ObjectId secondId = second->m_Id;
        const int32_t secondUpdates = second->m_Updates;
        const int32_t thirdUpdates = third->m_Updates;
        Frame();
        EXPECT_EQ(thirdUpdates + 1, third->m_Updates) << "the walk reached the actor after the destroyed ones";
        if (immediately) {
            EXPECT_EQ(secondUpdates, second->m_Updates) << "a destroyed actor is not updated";
        }
        Frame();
        Frame();
        EXPECT_EQ(nullptr, ::Object::IDToPointer(carrierObject)) << "the parent is gone";
        EXPECT_EQ(nullptr, ::Object::IDToPointer(firstObject)) << "the actor's GameObject is gone";
        EXPECT_EQ(nullptr, ::Object::IDToPointer(secondObject)) << "the next actor's GameObject is gone";
        EXPECT_EQ(thirdUpdates + 3, third->m_Updates);
        EXPECT_TRUE(third->IsActive());
        // The destroyed actors are never handed out again and their ids stay stale.
        EXPECT_FALSE(pool->IsAlive(firstId));
        EXPECT_FALSE(pool->IsAlive(secondId));
        EXPECT_EQ(1, pool->ActiveCountInRow(0));
        EXPECT_FALSE(pool->SpawnAt(0, 0, 0, 0)) << "the row's other two slots are lost";
        pool->DeactivateAll();
        Ref<ProbeActor> again = Spawn(pool, 0, 4, 0, 0);
        EXPECT_EQ(third.Get(), again.Get()) << "only the living actor comes back";
        // Destroyed while returned: dropped from the free stack, not handed out.
        pool->DeactivateAll();
        VorlaEngine::Object::DestroyImmediate(third->get_gameObject());
        EXPECT_FALSE(pool->SpawnAt(0, 0, 0, 0));
        EXPECT_EQ(0, pool->ActiveCountInRow(0));
        EXPECT_EQ(std::vector<std::string>(), log.Problems());
    }
}
