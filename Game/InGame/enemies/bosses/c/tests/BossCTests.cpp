// Boss C from the enemy pool, ticked in the player loop at the fixed step: the entry and its
// carried time, the glides and the bank they give, the stage steps reading the stage index,
// the defeat's sinking units, and the side units' groups: opening and loops, breaking and
// falling, the B collapse, and the A groups' drones kept by pool id.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/InGame/enemies/base/IPatternEnemy.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/enemies/bosses/c/BossC.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour035.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour038.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour039.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour040.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour041.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour042.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour043.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour044.h"
#include "Game/InGame/enemies/bosses/c/EnemyBehaviour045.h"
#include "Game/InGame/enemies/bosses/c/EnemyGroups.h"
#include "Game/InGame/stage/EnemyBehaviour030.h"
#include "Game/InGame/stage/EnemyBehaviour031.h"
#include "Game/InGame/stage/EnemyBehaviour032.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace BossCTests {

// The B group's glow: only its enabled flag matters.
class Glow final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Glow, VorlaEngine::ScriptBehaviour)
};

// A drone of the enemy pool's drone row: notes the patterns it is started on and how often
// it is destroyed.
class Drone final : public Game::InGame::PartsEnemy, public virtual Game::InGame::IPatternEnemy
{
    TARNIC_CLASS_WITH_CTORS(Drone, Game::InGame::PartsEnemy)
    Drone() : m_Pattern(-1), m_Destroyed(0) {}
    void OnInit() override { SetupParts(); }
    void OnRelease() override {}
    void OnActivate(int32_t) override
    {
        Reset();
        m_Pattern = -1;
    }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return !HasFlag(kDestroyed); }
    void OnDestroyed(int32_t) override { ++m_Destroyed; }
    void StartPattern(Ref<Game::InGame::PartsEnemy>, int32_t pattern) override { m_Pattern = pattern; }
    int32_t m_Pattern;
    int32_t m_Destroyed;
};

} // namespace BossCTests

TARNIC_DEFINE_CLASS(BossCTests::Glow, "GameTests", "Glow", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(BossCTests::Drone, "GameTests", "Drone", [](TarnicClassBuilder& b) {
    TarnicAddConstructor<BossCTests::Drone>(b);
    TARNIC_IMPLEMENTS(b, BossCTests::Drone, Game::InGame::IPatternEnemy);
})

namespace {

using namespace Game::InGame;
using BossCTests::Drone;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

constexpr float kFrame = 1.0f / 60;

class BossCFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        // The craft is alive for the boss while the hub has no player manager.
        InGameSystem::GetStatics().playerManager = nullptr;
    }

    template <class T> Ref<T> Gun(Ref<GameObject> mount)
    {
        Ref<T> b = Object("Gun", mount)->template AddComponent<T>();
        b->m_GunPortOffsets = Array<Vector3>::New(1);
        b->m_GunPortOffsets[0] = Vector3(0, 0, -10);
        b->m_GunPortCount = 1;
        return b;
    }
    Ref<GameObject> PartObject(const char* name, Ref<GameObject> parent, Vector3 at)
    {
        return Part(name, parent, at, 20)->get_gameObject();
    }
    // One side unit: an A group (parts 0 and 1 of the unit), a B group (part 2) and a C group
    // (parts 3 and 4), each with the behaviours its steps command.
    Ref<GameObject> Unit(const char* name, Ref<GameObject> boss, bool right)
    {
        Ref<GameObject> unit = Object(name, boss);
        Ref<GameObject> a = Object("Group A", unit, Vector3(0, 0, 40));
        Ref<EnemyGroupA> groupA = a->AddComponent<EnemyGroupA>();
        groupA->ArmA = Object("Arm A", a)->get_transform();
        groupA->ArmB = Object("Arm B", a)->get_transform();
        groupA->ArmC = Object("Arm C", a)->get_transform();
        groupA->BlastCore = Object("Core", a)->get_transform();
        groupA->BlastPoints = Array<Ref<VorlaEngine::Transform>>::New(2);
        groupA->BlastPoints[0] = Object("Blast", a, Vector3(10, 0, 0))->get_transform();
        groupA->BlastPoints[1] = Object("Blast", a, Vector3(-10, 0, 0))->get_transform();
        groupA->Mirrored = right;
        Ref<GameObject> a0 = PartObject("A0", a, Vector3(0, 0, 0));
        PartObject("A1", a, Vector3(0, 0, 20));
        for (int i = 0; i < 3; ++i) {
            Gun<EnemyBehaviour030>(a0);
            Gun<EnemyBehaviour031>(a0);
        }
        Gun<EnemyBehaviour032>(a0);
        Gun<EnemyBehaviour032>(a0);

        Ref<GameObject> b = Object("Group B", unit, Vector3(0, 0, 0));
        Ref<EnemyGroupB> groupB = b->AddComponent<EnemyGroupB>();
        Ref<GameObject> slider = Object("Slider", b);
        groupB->Slider = slider->get_transform();
        groupB->Mirrored = right;
        groupB->Effect = b->AddComponent<BossCTests::Glow>();
        Gun<EnemyBehaviour035>(PartObject("B", slider, Vector3(0, 0, 0)));

        Ref<GameObject> c = Object("Group C", unit, Vector3(0, 0, -40));
        Ref<EnemyGroupC> groupC = c->AddComponent<EnemyGroupC>();
        groupC->FlapA = Object("Flap A", c, Vector3(-10, 0, 0))->get_transform();
        groupC->FlapB = Object("Flap B", c, Vector3(10, 0, 0))->get_transform();
        Ref<GameObject> c0 = PartObject("C0", c, Vector3(0, 0, 0));
        Ref<GameObject> c1 = PartObject("C1", c, Vector3(0, 0, 20));
        Gun<EnemyBehaviour041>(c0);
        for (int i = 0; i < 4; ++i)
            Gun<EnemyBehaviour039>(c0);
        Gun<EnemyBehaviour045>(c0);
        Gun<EnemyBehaviour044>(c0);
        Gun<EnemyBehaviour042>(c0);
        Gun<EnemyBehaviour042>(c0);
        Gun<EnemyBehaviour043>(c0);
        Ref<GameObject> sub = Object("Sub", c1);
        groupC->SubRoot = sub->get_transform();
        for (int i = 0; i < 3; ++i)
            Gun<EnemyBehaviour040>(sub);
        Gun<EnemyBehaviour038>(sub);
        return unit;
    }
    // Boss C (hit points per stage `hp`) at row 0 and, with `drones`, fixture drones at row 55.
    Ref<BossC> MakeBoss(int32_t hp = 100000, int32_t drones = 6)
    {
        Ref<GameObject> prefab = Object("Boss C", nullptr);
        Ref<BossC> boss = prefab->AddComponent<BossC>();
        boss->LeftUnit = Unit("Left", prefab, false)->get_transform();
        boss->RightUnit = Unit("Right", prefab, true)->get_transform();
        boss->StageHitPoints = Array<int32_t>::New(5);
        boss->StageScores = Array<int32_t>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            boss->StageHitPoints[i] = hp;
        boss->TimeLimit = 240;
        prefab->SetActive(false);
        Ref<GameObject> drone = Object("Drone", nullptr);
        drone->AddComponent<Drone>();
        drone->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(EnemyGroupA::kDroneRow + 1);
        for (int32_t r = 0; r <= EnemyGroupA::kDroneRow; ++r) {
            const bool last = r == EnemyGroupA::kDroneRow;
            definition->m_Entries[r] =
                TarnicNew<Game::DataAsset::Entry>(tarnic_string_new(r == 0 ? "boss" : "drone"), r == 0 ? prefab : drone,
                                                  r == 0 ? 1 : (last ? drones : 0));
        }
        m_Enemies = TarnicNew<EnemyPool>();
        m_Enemies->Create(EnemyPool::kKind, definition);
        InGameSystem::GetStatics().enemyPool = m_Enemies;
        return SpawnBoss<BossC>();
    }
    static int32_t Running(const BossC& boss)
    {
        const Game::ActionQueue& q = *boss.Actions.Get();
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < BossC::kStepCount; ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == boss.Steps[i].Get())
                return i;
        return -2;
    }
    static int32_t RunningOf(const Game::ActionQueue& q, const Ref<Array<Ref<Game::ActionQueue::Step>>>& steps)
    {
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < steps->GetLength(); ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == steps[i].Get())
                return i;
        return -2;
    }
    // Runs frames until the boss's script reaches `step` (at most `limit` frames).
    void RunTo(const BossC& boss, int32_t step, int limit = 2000)
    {
        for (int i = 0; i < limit && Running(boss) != step; ++i)
            Frames(1);
        ASSERT_EQ(step, Running(boss));
    }
    // Wins the boss's current stage.
    static void WinStage(BossC& boss) { boss.ApplyDamage(-1, 1000000, false, 1.0f); }
    std::vector<Drone*> ActiveDrones()
    {
        std::vector<Drone*> out;
        Array<Ref<Game::Actor>>* slots = m_Enemies->GetRowInstances(EnemyGroupA::kDroneRow).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                out.push_back(static_cast<Drone*>(slots->Data()[j].Get()));
        return out;
    }
};

TEST_F(BossCFight, EntryFlyInAndCarriedTime)
{
    Ref<BossC> boss = MakeBoss();
    ASSERT_TRUE(boss);
    EXPECT_EQ(BossC::kEntry, Running(*boss));
    EXPECT_EQ(6, boss->Actions->m_Count); // the entry and five stage steps; no defeat yet
    // The first frame that ticks the boss: z grows by 3000 x dt, the right unit by 500 x dt.
    for (int i = 0; i < 3 && boss->StepTimer == 0; ++i)
        Frames(1);
    const float dt = boss->StepTimer;
    EXPECT_NEAR(kFrame, dt, 1e-5f);
    EXPECT_NEAR(3000 * dt, boss->m_LocalPosition.z, 1e-3f);
    EXPECT_NEAR(-400 + 500 * dt, boss->RightUnitBase.z, 1e-3f);

    // A long frame at 3.8 s leaves the fly-in and runs the glide with the 0.3 s past 4 s.
    boss->StepTimer = 3.8f;
    m_Enemies->TickAll(0.5f);
    EXPECT_EQ(2, boss->StepPhase);
    EXPECT_NEAR(0.3f, boss->StepTimer, 1e-5f);
    EXPECT_NEAR(153.5f * Game::Easing::OutQuad(0, 1, 0.3f / 1.5f), boss->m_LocalPosition.x, 1e-3f);
    EXPECT_NEAR(-748.246f, boss->m_LocalPosition.y, 1e-3f);
    EXPECT_TRUE(boss->StageParented);
    EXPECT_TRUE(m_Control->get_ClockRunning());
    // While bound to the stage the camera moves against the boss's sideways motion.
    EXPECT_FLOAT_EQ(-boss->m_LocalPosition.x, m_Control->stagePositionOffset.x);
    RunTo(*boss, BossC::kStage1);
    EXPECT_FLOAT_EQ(153.5f, boss->m_LocalPosition.x);
    EXPECT_FLOAT_EQ(1200, boss->LeftUnitBase.z);
}

TEST_F(BossCFight, GlidesBankTheCraftAndKeepTheFirstTenth)
{
    Ref<BossC> boss = MakeBoss();
    RunTo(*boss, BossC::kStage1);
    // Lead -10: bank 1; through the first tenth of the curve the bank holds whichever way x
    // moves (here it already falls).
    boss->StartSlide(-56, -10, 1, 20, 1);
    EXPECT_EQ(1, boss->BankState);
    struct Point
    {
        float param;
        int32_t bank;
    } points[] = {{0.05f, 1}, {0.1f, 1}, {0.2f, 2}, {0.6f, 2}, {0.9f, 1}, {1.0f, 1}};
    float last = boss->m_LocalPosition.x;
    for (const Point& p : points) {
        boss->SlideParam = p.param;
        Frames(1);
        if (p.param <= 0.1f) {
            EXPECT_LT(boss->m_LocalPosition.x, last) << p.param;
        }
        last = boss->m_LocalPosition.x;
        EXPECT_EQ(p.bank, boss->BankState) << p.param;
    }
    EXPECT_FLOAT_EQ(-56, boss->m_LocalPosition.x);
    boss->EndSlide();
    EXPECT_FALSE(boss->Sliding);
    EXPECT_FLOAT_EQ(-56, boss->m_LocalPosition.x);
    // Lead +95 banks the other way, 0 levels.
    boss->StartSlide(47, 95, -1, 8, 1);
    EXPECT_EQ(2, boss->BankState);
    boss->StartSlide(0, 0, 1, 8, 1);
    EXPECT_EQ(0, boss->BankState);
}

TEST_F(BossCFight, StagesAdvanceTheScriptAndBreakTheirGroups)
{
    Ref<BossC> boss = MakeBoss(100);
    RunTo(*boss, BossC::kStage1);
    Frames(2);
    // Stage 1 won within 1.4 s: the left sway calms at once and the glide starts that frame.
    EXPECT_EQ(1, boss->StepPhase);
    WinStage(*boss);
    EXPECT_EQ(1, boss->GetStageIndex());
    EXPECT_EQ(3, RunningOf(*boss->LeftGroupC->Actions.Get(), boss->LeftGroupC->Steps)) << "left C falls";
    Frames(1);
    EXPECT_FLOAT_EQ(15, boss->LeftWobble->m_Scale.z);
    EXPECT_EQ(3, boss->StepPhase);
    EXPECT_FLOAT_EQ(15, boss->RightWobble->m_Scale.z);

    // Each further stage: its wait passes, the glide runs, the next step takes over.
    RunTo(*boss, BossC::kStage2);
    Frames(90);
    WinStage(*boss);
    RunTo(*boss, BossC::kStage3);
    EXPECT_TRUE(boss->LeftGroupA->IsStarted());
    EXPECT_FLOAT_EQ(-56, boss->m_LocalPosition.x);
    Frames(90);
    WinStage(*boss);
    RunTo(*boss, BossC::kStage4);
    EXPECT_TRUE(boss->RightGroupA->IsStarted());
    EXPECT_FLOAT_EQ(47, boss->m_LocalPosition.x);
    WinStage(*boss);
    RunTo(*boss, BossC::kStage5);
    Frames(80);
    EXPECT_EQ(1, boss->StepPhase);
    EXPECT_FLOAT_EQ(0, boss->m_LocalPosition.x);
    EXPECT_EQ(0, boss->BankState);
    EXPECT_EQ(1, RunningOf(*boss->LeftGroupB->Actions.Get(), boss->LeftGroupB->Steps));

    // The last stage: both B collapse, the defeat replaces the holding step; the units' ease
    // is not clamped, so they keep moving after 5 s (here with the defeat held in its wait).
    WinStage(*boss);
    EXPECT_EQ(BossC::kDefeat, Running(*boss));
    EXPECT_EQ(5, boss->GetStageIndex());
    Frames(1);
    boss->StepPhase = 3;
    boss->DefeatEffect = boss; // active: the wait holds
    int guard = 0;
    while (boss->m_Age <= 5.5f && guard++ < 1000)
        Frames(1);
    EXPECT_NE(0, boss->LeftUnitBase.z);
    EXPECT_FLOAT_EQ(boss->LeftUnitBase.z, boss->RightUnitBase.z);
    EXPECT_NEAR(Game::Easing::OutQuad(400, 0, boss->m_Age / 5), boss->LeftUnitBase.z, 1e-3f);
}

TEST_F(BossCFight, NoPlayerNoStage)
{
    Ref<BossC> boss = MakeBoss(100);
    RunTo(*boss, BossC::kStage1);
    // A player manager without a craft: no player alive, the stage stays unresolved.
    Ref<PlayerManager> players = TarnicNew<PlayerManager>();
    InGameSystem::GetStatics().playerManager = players;
    boss->OnDestroyed(-1);
    EXPECT_EQ(0, boss->GetStageIndex());
    EXPECT_NE(3, RunningOf(*boss->LeftGroupC->Actions.Get(), boss->LeftGroupC->Steps)) << "left C still fights";
    InGameSystem::GetStatics().playerManager = nullptr;
}

TEST_F(BossCFight, GroupCOpensLoopsBreaksAndFalls)
{
    Ref<BossC> boss = MakeBoss();
    EnemyGroupC& c = *boss->LeftGroupC.Get();
    const Vector3 restA = c.FlapA->get_localPosition();
    // Both loops run after the opening; a second call starts again from the opening.
    for (bool right : {false, true, true}) {
        right ? c.BeginRight() : c.BeginLeft();
        EXPECT_EQ(0, RunningOf(*c.Actions.Get(), c.Steps));
        EXPECT_EQ(2, c.Actions->m_Count);
        for (int i = 0; i < 20; ++i)
            c.UpdateActions(kFrame);
        EXPECT_EQ(0, RunningOf(*c.Actions.Get(), c.Steps)) << "still opening after 20 frames";
        for (int i = 0; i < 20; ++i)
            c.UpdateActions(kFrame);
        EXPECT_EQ(right ? 2 : 1, RunningOf(*c.Actions.Get(), c.Steps));
        EXPECT_NEAR(110, c.FlapA->get_localEulerAngles().z, 1e-3f);
    }

    // Broken mid-opening: the flaps stay put; phase 0 takes one update, the blasts start on
    // the next; exactly four big blasts, at most one per 0.4 s, the first at once.
    c.Reset();
    c.BeginLeft();
    for (int i = 0; i < 3; ++i)
        c.UpdateActions(kFrame);
    const Vector3 mid = c.FlapA->get_localPosition();
    EXPECT_GT(mid.x, restA.x);
    c.Break();
    c.UpdateActions(kFrame);
    EXPECT_EQ(1, c.StepPhase);
    EXPECT_EQ(0, c.BigBlastCount);
    EXPECT_EQ(mid.x, c.FlapA->get_localPosition().x);
    std::vector<int> bigAt;
    for (int f = 0; f < 200 && c.Actions->m_Count > 0; ++f) {
        const int before = c.BigBlastCount;
        c.UpdateActions(kFrame);
        if (c.BigBlastCount > before)
            bigAt.push_back(f);
    }
    ASSERT_EQ(4u, bigAt.size());
    EXPECT_EQ(0, bigAt[0]);
    for (size_t i = 1; i < bigAt.size(); ++i)
        EXPECT_GE((bigAt[i] - bigAt[i - 1]) * kFrame, 0.4f - 1e-4f);
    EXPECT_LT(c.CurrentPosition.z, c.Rest.z) << "the piece dropped";
    // With long frames too: still exactly four.
    c.Break();
    c.UpdateActions(0.5f);
    for (int f = 0; f < 20 && c.Actions->m_Count > 0; ++f)
        c.UpdateActions(0.5f);
    EXPECT_EQ(4, c.BigBlastCount);
}

TEST_F(BossCFight, GroupBCollapsesBothWays)
{
    Ref<BossC> boss = MakeBoss();
    for (EnemyGroupB* b : {boss->LeftGroupB.Get(), boss->RightGroupB.Get()}) {
        const float angle = b == boss->LeftGroupB.Get() ? 28.0f : -28.0f;
        b->Begin();
        for (int i = 0; i < 15; ++i)
            b->UpdateActions(kFrame);
        EXPECT_TRUE(b->Effect->get_enabled());
        EXPECT_EQ(1, RunningOf(*b->Actions.Get(), b->Steps));
        b->Collapse(angle, 0.4f);
        for (int i = 0; i < 12; ++i)
            b->UpdateActions(kFrame);
        const float z = b->PartTransform->get_localEulerAngles().z;
        const float signedZ = z > 180 ? z - 360 : z;
        EXPECT_GT(signedZ * angle, 0) << angle;
        EXPECT_LT(std::fabs(signedZ), 28);
        for (int i = 0; i < 20; ++i)
            b->UpdateActions(kFrame);
        const float end = b->PartTransform->get_localEulerAngles().z;
        EXPECT_NEAR(angle, end > 180 ? end - 360 : end, 1e-3f);
        EXPECT_FALSE(b->Effect->get_enabled());
    }
}

TEST_F(BossCFight, GroupADronesByPoolId)
{
    Ref<BossC> boss = MakeBoss(100000, 6);
    EnemyGroupA& left = *boss->LeftGroupA.Get();
    left.BeginLeft();
    EXPECT_TRUE(left.IsStarted());
    for (int i = 0; i < 120; ++i)
        left.UpdateActions(kFrame);
    std::vector<Drone*> drones = ActiveDrones();
    ASSERT_EQ(4u, drones.size());
    std::vector<int32_t> patterns;
    for (Drone* d : drones)
        patterns.push_back(d->m_Pattern);
    std::sort(patterns.begin(), patterns.end());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), patterns);

    // The player destroys one drone (it is still in play, wrecked); another leaves and its
    // slot goes to a new owner. Break destroys only the two still this group's, once each.
    Drone* shot = drones[0];
    shot->Destroy(0, 1.0f);
    Drone* gone = drones[1];
    gone->Deactivate();
    Ref<Game::Actor> other;
    ASSERT_TRUE(m_Enemies->Spawn(EnemyGroupA::kDroneRow, other, 0, 0, 0));
    left.Break(0);
    EXPECT_EQ(1, shot->m_Destroyed);
    EXPECT_EQ(0, static_cast<Drone*>(other.Get())->m_Destroyed);
    EXPECT_EQ(1, drones[2]->m_Destroyed);
    EXPECT_EQ(1, drones[3]->m_Destroyed);
}

// The right A's round: with one drone in the pool its second slot is never filled, the wait
// passes at once and only the 3.2 s remain; with enough drones it holds until that drone is gone.
class RightGroupA : public BossCFight, public ::testing::WithParamInterface<int32_t>
{
};

TEST_P(RightGroupA, WaitsOnItsSecondDrone)
{
    {
        const int32_t count = GetParam();
        Ref<BossC> boss = MakeBoss(100000, count);
        EnemyGroupA& right = *boss->RightGroupA.Get();
        right.BeginRight();
        // The boss's frames update the group and, through its parts, the guns.
        int frames = 0;
        while (!(RunningOf(*right.Actions.Get(), right.Steps) == 2 && right.StepPhase == 3) && frames < 3000) {
            Frames(1);
            ++frames;
        }
        ASSERT_EQ(3, right.StepPhase) << count;
        EXPECT_EQ(count > 1, right.IsDroneActive(1)) << count;
        if (count > 1) {
            Frames(300);
            EXPECT_EQ(3, right.StepPhase) << "held by the active drone";
            std::vector<Drone*> drones = ActiveDrones();
            for (Drone* d : drones)
                if (d->m_Pattern == 5)
                    d->Deactivate();
            EXPECT_FALSE(right.IsDroneActive(1));
        }
        const int start = frames;
        while (right.StepPhase == 3 && frames < start + 400) {
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(1, right.StepPhase) << count;
        EXPECT_NEAR(3.2f, (frames - start) * kFrame, 2 * kFrame) << count;
    }
}

INSTANTIATE_TEST_SUITE_P(Drones, RightGroupA, ::testing::Values(1, 6));

} // namespace
