// Field and trail items through the hub's item pool and frame, with the craft placed by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/items/DynamicMesh.h"
#include "Game/InGame/items/tests/ItemFixture.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using ItemTests::kStep;
using ItemTests::Pickup;
using ItemTests::Pickups;

class Items : public ItemTests::ItemFixture
{
};

bool Finite(VorlaEngine::Vector3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(Items, FieldItemFarFromThePlayerRisesFallsAtMost50ASecondAndEndsPastTheField)
{
    Ref<FieldItem> item = SpawnField(0, 0);
    item->Setup(0, Vector3(0, 0, 40));
    EXPECT_EQ(100, item->value);
    float last = 0;
    float top = 0;
    int frames = 0;
    bool rose = false;
    while (item->IsActive() && frames < 600) {
        Step();
        ++frames;
        if (!item->IsActive())
            break;
        const float z = item->m_LocalPosition.z;
        rose = rose || z > last;
        top = std::max(top, z);
        EXPECT_GE(z - last, -50 * kStep - 1e-4f) << "frame " << frames;
        EXPECT_EQ(-1, item->targetSlot);
        last = z;
    }
    EXPECT_TRUE(rose);
    EXPECT_NEAR(4.0f, top, 0.5f) << "40 up against 200 a second squared";
    EXPECT_FALSE(item->IsActive());
    EXPECT_LT(last, -56.8f) << "ended on the first update past the field";
    EXPECT_GT(last, -56.8f - 50 * kStep - 1e-3f);
    EXPECT_EQ(0, m_Pool->GetActiveCount());
    EXPECT_TRUE(Pickups().empty());
}

TEST_F(Items, PoppedItemWaitsOutItsFirstPhaseThenHomesAndGivesItsMultipliedValue)
{
    // The player is within the attract radius (28) from the start, but not within 5.
    PlacePlayer(0, -20);
    Ref<FieldItem> item = SpawnField(0, 0);
    item->Setup(1, Vector3(0, 0, 1));
    item->StartPop();
    EXPECT_FLOAT_EQ(0.5f, item->GetLocalScale().x);
    int popFrames = 0;
    while (item->popState == 1 && popFrames < 60) {
        Step();
        ++popFrames;
        if (item->popState == 1) {
            EXPECT_EQ(-1, item->targetSlot) << "frame " << popFrames;
        }
    }
    EXPECT_EQ(9, popFrames) << "0.15 s";
    EXPECT_EQ(0, item->pendingSlot) << "noted while rising";
    int frames = 0;
    while (item->IsActive() && frames < 300) {
        Step();
        ++frames;
        if (item->IsActive()) {
            EXPECT_EQ(0, item->targetSlot);
            EXPECT_TRUE(Finite(item->m_LocalPosition));
        }
    }
    ASSERT_EQ(1u, Pickups().size());
    const Pickup got = Pickups()[0];
    EXPECT_EQ(0, got.kind);
    EXPECT_EQ(1, got.row);
    EXPECT_GT(got.value, 500) << "collected before the multiplier eased down to 1";
    EXPECT_LE(got.value, 30 * 500);
    EXPECT_LT(frames, 60);
}

TEST_F(Items, CollectionGivesKindRowAndValueTimesTheMultiplierWithinFive)
{
    struct Case
    {
        const char* name;
        int32_t row;
        bool pop;
        float waitSeconds; // before the player comes near
        Pickup expect;
    };
    const Case cases[] = {
        {"a plain drop of row 0", 0, false, 0, {0, 0, 100}},
        {"a popped row 1 after its value fell", 1, true, 1.3f, {0, 1, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pickups().clear();
        PlacePlayer(0, -200);
        Ref<FieldItem> item = SpawnField(0, 50);
        item->Setup(c.row, Vector3(0, 0, 1));
        if (c.pop)
            item->StartPop();
        Step(static_cast<int>(c.waitSeconds * 60));
        ASSERT_TRUE(item->IsActive());
        // Falling at 50 a second: the player waits just below.
        PlacePlayer(0, item->m_LocalPosition.z - 10);
        Step(2);
        EXPECT_EQ(0, item->targetSlot);
        const float gap = VorlaEngine::Vector3::Magnitude(item->m_LocalPosition - m_Player->m_Position);
        EXPECT_GE(gap, 5.0f);
        Step(60);
        EXPECT_FALSE(item->IsActive());
        ASSERT_EQ(1u, Pickups().size());
        EXPECT_EQ(c.expect, Pickups()[0]);
    }
}

TEST_F(Items, HomingItemWhosePlayerDisappearsFallsStraightAt50)
{
    PlacePlayer(20, -30);
    Ref<FieldItem> item = SpawnField(0, 0);
    item->Setup(0, Vector3(0, 0, -1));
    Step();
    item->Attract(0);
    Step(3);
    ASSERT_EQ(0, item->targetSlot);
    ASSERT_TRUE(item->IsActive());
    m_Player->flags = Game::InGame::Player::kOutOfPlay;
    for (int i = 0; i < 4; ++i) {
        const Vector3 before = item->m_LocalPosition;
        Step();
        const Vector3 moved = item->m_LocalPosition - before;
        EXPECT_EQ(-1, item->targetSlot);
        EXPECT_NEAR(0, moved.x, 1e-5f) << i;
        EXPECT_NEAR(0, moved.y, 1e-5f) << i;
        EXPECT_NEAR(-50 * kStep, moved.z, 1e-4f) << i;
    }
    EXPECT_TRUE(Pickups().empty());
}

TEST_F(Items, OppositeTargetTurnsAboutUpOrDownByTheTurnRate)
{
    Ref<FieldItem> item = SpawnField(0, 0);
    struct Case
    {
        Vector3 direction;
        Vector3 targetOffset;
        Vector3 axis;
    };
    const Case cases[] = {
        {Vector3(1, 0, 0), Vector3(-10, 0, 0), Vector3(0, 1, 0)},
        {Vector3(-1, 0, 0), Vector3(10, 0, 0), Vector3(0, -1, 0)},
        {Vector3(0, 0, 1), Vector3(0, 0, -10), Vector3(0, -1, 0)},
    };
    for (const Case& c : cases) {
        item->SetupHoming(100, 120, 50, 1080);
        Vector3 direction = c.direction;
        Vector3 position(0, 0, 0);
        Vector3 toTarget;
        item->Home(position + c.targetOffset, direction, position, toTarget, kStep);
        EXPECT_EQ(c.axis, item->turnAxis) << c.direction.x << "," << c.direction.z;
        EXPECT_TRUE(Finite(direction));
        EXPECT_NEAR(1, VorlaEngine::Vector3::Magnitude(direction), 1e-5f);
        EXPECT_EQ(0, direction.y);
        // Turned by 1080 x dt = 18 degrees, speeding towards the turning speed.
        const float turned =
            std::acos(std::max(-1.0f, std::min(1.0f, VorlaEngine::Vector3::Dot(direction, c.direction))));
        EXPECT_NEAR(18, turned * 57.29578f, 1e-2f);
        EXPECT_EQ(Item::kTurning, item->phase);
    }
    // Aligned: snaps onto the target and speeds to the aligned speed in 0.08 s.
    item->SetupHoming(0, 120, 50, 1080);
    Vector3 direction(0, 0, 1);
    Vector3 position(0, 0, 0);
    Vector3 toTarget;
    item->Home(Vector3(3, 0, 30), direction, position, toTarget, 0.08f);
    EXPECT_FLOAT_EQ(120, item->speed);
    EXPECT_NEAR(0, VorlaEngine::Vector3::Magnitude(VorlaEngine::Vector3::Cross(direction, Vector3(3, 0, 30))), 1e-3f);
}

TEST_F(Items, TrailItemHomesGivesItsValueWithinFourAndFadesOverATenthOfASecond)
{
    PlacePlayer(10, -30);
    Ref<TrailItem> item = SpawnTrail(0, 0);
    EXPECT_EQ(VorlaEngine::Vector3(0, 0, 0), item->get_transform()->get_localPosition())
        << "the ribbon is drawn in field coordinates";
    item->Setup(0, Vector3(0, 0, 1));
    item->Launch(0);
    EXPECT_FLOAT_EQ(350, item->speed);
    EXPECT_FLOAT_EQ(200, item->alignedSpeed);
    EXPECT_FLOAT_EQ(50, item->turningSpeed);
    EXPECT_FLOAT_EQ(900, item->turnRate);
    EXPECT_EQ(Item::kAligned, item->phase);
    int frames = 0;
    while (Pickups().empty() && frames < 120) {
        Step();
        ++frames;
    }
    ASSERT_EQ(1u, Pickups().size());
    EXPECT_EQ((Pickup{2, 0, 1}), Pickups()[0]);
    EXPECT_LT(VorlaEngine::Vector3::Magnitude(item->offset), 4.0f);
    EXPECT_TRUE(item->collecting);
    // The fade: the trail's alpha falls each frame and the item ends at 0.1 s, riding along.
    PlacePlayer(12, -30);
    float alpha = 1;
    int fade = 0;
    while (item->IsActive() && fade < 20) {
        Step();
        ++fade;
        if (!item->IsActive())
            break;
        EXPECT_LT(item->trailColor.a, alpha);
        alpha = item->trailColor.a;
        EXPECT_FLOAT_EQ(alpha, item->trail->colors[0].a);
        EXPECT_NEAR(0, VorlaEngine::Vector3::Magnitude(item->position - m_Player->m_Position - item->offset), 1e-4f);
    }
    EXPECT_GE(fade, 6);
    EXPECT_LE(fade, 7);
    EXPECT_EQ(1u, Pickups().size()) << "given once";
}

TEST_F(Items, TrailItemWithoutItsPlayerFliesStraightOutOfTheField)
{
    m_Players->m_SlotActive[0] = false;
    struct Case
    {
        Vector3 direction;
        bool offScreen; // the screen test reads x and y: up the field never counts as off screen
        float lastX, lastZ;
    };
    const Case cases[] = {{Vector3(0, 0, 1), false, 0, 56.8f}, {Vector3(1, 0, 0), true, 332, 0}};
    for (const Case& c : cases) {
        Ref<TrailItem> item = SpawnTrail(0, 0);
        item->Setup(0, c.direction);
        item->Launch(0);
        int frames = 0;
        while (item->IsActive() && frames < 600) {
            Step();
            ++frames;
        }
        EXPECT_FALSE(item->IsActive()) << c.direction.x;
        EXPECT_EQ(c.offScreen, item->offScreen) << c.direction.x;
        EXPECT_GE(std::fabs(item->position.x), c.lastX) << c.direction.x;
        EXPECT_GE(std::fabs(item->position.z), c.lastZ) << c.direction.x;
    }
    EXPECT_TRUE(Pickups().empty());
}

TEST_F(Items, PoolSumsOnlyTrailValuesAndAttractsEveryItemOfAVisiblePlayer)
{
    struct Case
    {
        int fields;
        int trails;
        int32_t sum;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 0}, Case{2, 4, 4}, Case{0, 6, 6}}) {
        m_Pool->DeactivateAll();
        for (int i = 0; i < c.fields; ++i)
            SpawnField(static_cast<float>(i), 10)->Setup(0, Vector3(0, 0, 1));
        for (int i = 0; i < c.trails; ++i)
            SpawnTrail(static_cast<float>(i), 10)->Setup(0, Vector3(0, 0, 1));
        EXPECT_EQ(c.sum, m_Pool->SumTrailItemValue()) << c.fields << " + " << c.trails;
    }

    m_Pool->DeactivateAll();
    Ref<FieldItem> a = SpawnField(0, 10);
    Ref<FieldItem> b = SpawnField(5, 20);
    Ref<FieldItem> still = SpawnField(-5, 0);
    a->Setup(0, Vector3(0, 0, 1));
    b->Setup(1, Vector3(0, 0, 1));
    still->Setup(0, Vector3(0, 0, 0));
    m_Player->flags = Game::InGame::Player::kHidden;
    m_Pool->AttractAll();
    EXPECT_EQ(-1, a->targetSlot) << "a hidden player attracts nothing";
    EXPECT_EQ(-1, b->targetSlot);
    m_Player->flags = 0;
    m_Pool->AttractAll();
    EXPECT_EQ(0, a->targetSlot);
    EXPECT_EQ(0, b->targetSlot);
    EXPECT_FALSE(a->rising);
    EXPECT_EQ(0, still->targetSlot) << "an item at rest homes too";
    Step(3);
    EXPECT_TRUE(Finite(still->m_LocalPosition));
    EXPECT_TRUE(Finite(still->velocity));
}

TEST_F(Items, GroundItemLiesUntilThePlayerComesNearThenJumpsIntoTheFieldAndGivesItsFullValue)
{
    using Game::InGame::GroundItem;
    Ref<GroundItem> item = SpawnGround(0, 20);
    item->Setup(1);
    EXPECT_EQ(500, item->value);
    EXPECT_EQ(GroundItem::kWorldLayer, item->GetLayer());
    Step(5);
    EXPECT_EQ(-1, item->targetSlot) << "the player is far";
    EXPECT_EQ(Vector3(0, 0, 20), item->m_LocalPosition) << "it lies still";

    PlacePlayer(10, 0);
    Step();
    ASSERT_EQ(0, item->targetSlot);
    EXPECT_EQ(GroundItem::kFieldLayer, item->GetLayer());
    EXPECT_FLOAT_EQ(0.1f, item->GetLocalScale().x);
    int frames = 0;
    while (item->IsActive() && frames < 120) {
        Step();
        ++frames;
        EXPECT_TRUE(Finite(item->m_LocalPosition));
    }
    EXPECT_FALSE(item->IsActive());
    ASSERT_EQ(1u, Pickups().size());
    EXPECT_EQ((Pickup{1, 1, 500}), Pickups()[0]) << "no multiplier on the ground";
    EXPECT_EQ(nullptr, item->get_transform()->get_parent().Get());
}

TEST_F(Items, AttractedItemsGlowUnlessTheControllerTurnedEffectsOff)
{
    Statics().control = TarnicNew<Game::InGame::InGameControl>();
    for (bool off : {false, true}) {
        Statics().control->effectsOff = off;
        Ref<FieldItem> item = SpawnField(0, 0);
        Ref<VorlaEngine::GameObject> glow = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Glow"));
        m_Roots.push_back(glow->GetInstanceID());
        item->glowRenderer = glow->AddComponent<VorlaEngine::SpriteRenderer>();
        item->OnActivate(0);
        EXPECT_FALSE(item->glowRenderer->get_enabled()) << "hidden at activation";
        item->Setup(1, Vector3(0, 0, -1));
        PlacePlayer(0, -10);
        item->Attract(0);
        EXPECT_EQ(!off, item->glowRenderer->get_enabled()) << off;
        item->glowRenderer = nullptr;
        m_Pool->DeactivateAll();
    }
}

TEST_F(Items, EnergyAnEnemyDropsFansOutStreamsToTheCraftAndTheScoreItemPops)
{
    Statics().settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
    PlacePlayer(0, -40);
    // Spread: three trail items from the point, 15 degrees apart, each launched to the craft.
    Game::InGame::PartsEnemy::DropEnergyItems(0, 3, true, 0, 0, 20);
    ASSERT_EQ(3, m_Pool->ActiveCountInRow(2));
    std::vector<Vector3> headings;
    for (int32_t i = 0; i < 6; ++i) {
        Ref<TrailItem> trail = TarnicCast<TrailItem>(m_Pool->GetRowInstances(2)[i].Get());
        if (trail->IsActive()) {
            EXPECT_FLOAT_EQ(350, trail->speed) << "launched";
            headings.push_back(trail->direction);
        }
    }
    ASSERT_EQ(3u, headings.size());
    EXPECT_NEAR(15, std::acos(std::min(1.0f, Vector3::Dot(headings[0], headings[1]))) * 57.29578f, 1e-2f);
    EXPECT_NEAR(15, std::acos(std::min(1.0f, Vector3::Dot(headings[1], headings[2]))) * 57.29578f, 1e-2f);
    Step(60);
    EXPECT_EQ(0, m_Pool->ActiveCountInRow(2));
    EXPECT_EQ((std::vector<Pickup>{{2, 0, 1}, {2, 0, 1}, {2, 0, 1}}), Pickups());

    // The score item a hit on a part drops: set up, then started, it pops.
    Ref<FieldItem> score = SpawnField(0, 20);
    Game::InGame::IItemStart* start = score.Get();
    start->Setup(1, Vector3(0, 0, 1));
    start->Start();
    EXPECT_EQ(1, score->popState);
    EXPECT_EQ(500, score->value);
}

TEST_F(Items, ItemsMadeBeforeTheStageTakeTheStageRowsAtSetUp)
{
    // The pool makes its items at boot, before any stage scene's resources exist.
    Game::InGame::ItemResources::GetStatics().Instance = nullptr;
    Ref<FieldItem> early = SpawnField(0, 0);
    early->Setup(1, Vector3(0, 0, 1));
    EXPECT_EQ(0, early->value) << "no resources: no value, no frames";
    EXPECT_EQ(0, early->frameCount);
    Step();
    Game::InGame::ItemResources::GetStatics().Instance = m_Resources;
    Ref<FieldItem> later = SpawnField(0, 0);
    later->Setup(1, Vector3(0, 0, 1));
    EXPECT_EQ(500, later->value);
    EXPECT_EQ(4, later->frameCount);
    // A second stage's resources while these are published go at once.
    Add(Game::InGame::ItemResources::StaticClass());
    EXPECT_EQ(m_Resources.Get(), Game::InGame::ItemResources::GetStatics().Instance.Get());
    ::GameObject* holder = dynamic_cast<::GameObject*>(Object::IDToPointer(m_Roots.back()));
    ASSERT_NE(nullptr, holder);
    for (size_t i = 0; i < holder->GetComponentCount(); ++i)
        EXPECT_NE(::ScriptBehaviour::kClassID, holder->GetComponentAtIndex(i)->GetClassID());
    // Rows outside the table are empty items, not faults.
    later->Setup(7, Vector3(0, 0, 1));
    EXPECT_EQ(0, later->value);
    Step(3);
}

} // namespace
