// The satellite drone from the hub's enemy pool (a prefab carrying its thirteen attack
// patterns), commanded as its host boss commands it and ticked by the player loop at the
// fixed step: damage passed to the host, orders, the entry flight, formation waits, the
// paired shot and the circuits.
#include <cmath>
#include <vector>

#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour047.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour048.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour049.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour050.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour051.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour052.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour054.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour055.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour056.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour057.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour058.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour059.h"
#include "Game/InGame/enemies/parts/j/EnemyBehaviour060.h"
#include "Game/InGame/enemies/parts/j/PartsEnemyTypeJ.h"
#include "Game/InGame/enemies/parts/j/tests/SatelliteFixture.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace SatelliteTests {

// The host: a plain parts enemy at a place of the test's choosing, on a stage of its choosing.
class TestHost final : public Game::InGame::PartsEnemy, public virtual Game::InGame::ISatelliteHost
{
    TARNIC_CLASS(TestHost, Game::InGame::PartsEnemy)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
    int32_t GetHostStageIndex() override { return m_Stage; }
    int32_t m_Stage = 0;
};

} // namespace SatelliteTests

TARNIC_DEFINE_CLASS(SatelliteTests::TestHost, "GameTests", "TestHost", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, SatelliteTests::TestHost, Game::InGame::ISatelliteHost);
})

namespace {

using namespace Game::InGame;
using SatelliteTests::TestHost;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class Satellites : public SatelliteTests::SatelliteTest
{
protected:
    template <class T> void AddPattern(Ref<GameObject> part, const char* name)
    {
        Ref<T> b = Object(name, part)->AddComponent<T>();
        b->m_GunPortCount = 2;
        b->m_GunPortOffsets = Array<Vector3>::New(2);
        b->m_GunPortOffsets[0] = Vector3(0, 0, 0);
        b->m_GunPortOffsets[1] = Vector3(0.3f, 0, 0);
    }
    void AddPatterns(Ref<GameObject> part)
    {
        AddPattern<EnemyBehaviour058>(part, "058");
        AddPattern<EnemyBehaviour047>(part, "047");
        AddPattern<EnemyBehaviour048>(part, "048");
        AddPattern<EnemyBehaviour051>(part, "051");
        AddPattern<EnemyBehaviour050>(part, "050");
        AddPattern<EnemyBehaviour054>(part, "054");
        AddPattern<EnemyBehaviour052>(part, "052");
        AddPattern<EnemyBehaviour055>(part, "055");
        AddPattern<EnemyBehaviour049>(part, "049");
        AddPattern<EnemyBehaviour059>(part, "059");
        AddPattern<EnemyBehaviour057>(part, "057");
        AddPattern<EnemyBehaviour060>(part, "060");
        AddPattern<EnemyBehaviour056>(part, "056");
    }
    // The enemy pool with `count` satellites of one prefab (carrying every attack pattern
    // unless `withPatterns` is false), and the host.
    void MakeSatellites(int32_t count, int32_t stage = 0, bool withPatterns = true)
    {
        Ref<GameObject> prefab = Object("Satellite", nullptr);
        Ref<GameObject> part = Object("Part", prefab);
        part->AddComponent<VorlaEngine::SpriteRenderer>();
        part->AddComponent<EnemyPart>();
        if (withPatterns)
            AddPatterns(part);
        prefab->AddComponent<PartsEnemyTypeJ>();
        prefab->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
        definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("satellite"), prefab, count);
        m_Enemies = TarnicNew<EnemyPool>();
        m_Enemies->Create(EnemyPool::kKind, definition);
        Statics().enemyPool = m_Enemies;

        Ref<GameObject> hostObject = Object("Host", nullptr);
        m_Host = hostObject->AddComponent<TestHost>();
        m_Host->m_CachedGameObject = hostObject;
        m_Host->m_CachedTransform = hostObject->get_transform();
        m_Host->m_Stage = stage;
        m_Host->SetHitPoints(1000);
        m_Seen.assign(2, std::vector<uint64_t>());
        PatternTests::g_FrameHook = [this](float dt) {
            m_Pool->MarkTick();
            m_Enemies->TickAll(dt);
            m_Pool->TickAll(dt);
            Note();
            if (m_AfterTick)
                m_AfterTick();
        };
    }
    Ref<PartsEnemyTypeJ> Launch(int32_t slot)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
        Ref<PartsEnemyTypeJ> s(static_cast<PartsEnemyTypeJ*>(actor.Get()));
        TarnicIsInst<ISatellite>(s.Get())->SetHost(m_Host, slot);
        return s;
    }
    static float Distance(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

    Ref<TestHost> m_Host;
};

TEST_F(Satellites, HalfTheDamageGoesToTheHostWithTheRestCarried)
{
    MakePool(10, 0);
    MakeSatellites(1);
    Statics().score = TarnicNew<ScoreCounter>();
    Ref<PartsEnemyTypeJ> s = Launch(0);
    s->SetHitPoints(100);
    struct Case
    {
        int32_t damage, passed, carried;
    };
    for (const Case& c : {Case{3, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}}) {
        const int32_t before = m_Host->HitPoints;
        s->ApplyDamage(0, c.damage, false, 1.0f);
        EXPECT_EQ(c.passed, before - m_Host->HitPoints) << c.damage;
        EXPECT_EQ(c.carried, s->DamageCarry) << c.damage;
    }
    // Shot down: its own score on top of the parts enemy's; nothing more for the host.
    const double score = Statics().score->get_Score();
    const int32_t host = m_Host->HitPoints;
    s->ApplyDamage(0, 200, false, 1.0f);
    EXPECT_TRUE(s->HasFlag(PartsEnemy::kDestroyed));
    EXPECT_EQ(s->KillScore + s->Score, Statics().score->get_Score() - score);
    const int32_t afterKill = m_Host->HitPoints;
    s->ApplyDamage(0, 50, false, 1.0f);
    EXPECT_EQ(afterKill, m_Host->HitPoints) << "a destroyed satellite passes nothing on";
    EXPECT_LT(afterKill, host) << "the killing hit itself still passes its share";
}

TEST_F(Satellites, AnOrderDropsTheStepUnderWayAndIdleFollowsTheStep)
{
    MakePool(10, 0);
    MakeSatellites(1);
    Ref<PartsEnemyTypeJ> s = Launch(5);
    ISatellite* order = TarnicIsInst<ISatellite>(s.Get());
    EXPECT_TRUE(order->IsIdle());
    order->StartStep(0, 0);
    EXPECT_FALSE(order->IsIdle());
    Run(1);
    // Slot 5 waits 0.5 s at four times its offset plus 1000 up, then flies in for 0.6 s.
    const Vector3 from = s->EntrySlots[5] * 4 + Vector3(0, 1000, 0);
    EXPECT_NEAR(0, Distance(from, s->m_LocalPosition), 1e-3f);
    int arrived = -1;
    for (int f = 1; f < 120 && arrived < 0; ++f) {
        Run(1);
        if (f < 30) {
            EXPECT_NEAR(0, Distance(from, s->m_LocalPosition), 1e-3f) << f;
        }
        if (order->IsIdle())
            arrived = f;
    }
    EXPECT_NEAR(1 + 30 + 36, arrived, 1) << "0.5 s waiting and 0.6 s flying";
    EXPECT_NEAR(0, Distance(s->EntrySlots[5], s->m_LocalPosition), 1e-3f);

    // A new order mid-step: phase 0 at once, the old step gone, the new one runs next frame.
    order->StartStep(7, 0);
    Run(60);
    EXPECT_EQ(2, s->StepPhase);
    const Vector3 onTheEllipse = s->m_LocalPosition;
    order->StartStep(1, 0);
    EXPECT_EQ(0, s->StepPhase);
    EXPECT_FALSE(order->IsIdle());
    EXPECT_NEAR(0, Distance(onTheEllipse, s->m_LocalPosition), 1e-3f);
    Run(1);
    EXPECT_EQ(1, s->StepPhase);
    EXPECT_NEAR(0, Distance(onTheEllipse, s->MoveFrom), 1e-3f) << "the move starts where it was";
}

// A prefab without the attack patterns its manoeuvres begin: the satellite says so once, by
// name, and flies its steps without them (no null reference at each order).
TEST_F(Satellites, AMissingAttackPatternIsReportedOnceAndSkipped)
{
    MakePool(10, 0);
    MakeSatellites(1, 0, false);
    Ref<PartsEnemyTypeJ> s = Launch(4);
    ISatellite* order = TarnicIsInst<ISatellite>(s.Get());
    LogCapture log;
    for (const int32_t step : {1, 3, 1}) {
        order->StartStep(step, 0);
        for (int f = 0; f < 600 && !order->IsIdle(); ++f)
            Run(1);
        EXPECT_TRUE(order->IsIdle()) << step;
    }
    EXPECT_EQ(1, log.Count("lacks an attack pattern"));
    EXPECT_FALSE(log.Contains("NullReference"));
    EXPECT_NEAR(0, Distance(m_Host->m_LocalPosition + PartsEnemyTypeJ::GetStatics().Step1Slots[4], s->m_LocalPosition),
                1e-3f)
        << "the last formation flown to its place";
}

TEST_F(Satellites, FormationTwoWaitsLongerOnLaterStages)
{
    MakePool(400, 120);
    MakeSatellites(1, 2);
    Ref<PartsEnemyTypeJ> s = Launch(3);
    TarnicIsInst<ISatellite>(s.Get())->StartStep(2, 0);
    int entered = -1, left = -1;
    for (int f = 0; f < 400 && left < 0; ++f) {
        Run(1);
        if (s->StepPhase == 2 && entered < 0)
            entered = f;
        if (s->StepPhase == 3 || (entered >= 0 && s->StepPhase != 2))
            left = f;
    }
    ASSERT_GE(entered, 0);
    EXPECT_NEAR(3.3 / PatternTests::kStep, left - entered, 1.5);
}

TEST_F(Satellites, PairedShotFiresTheOddArgumentsSlotFirstAndItsPartnerLater)
{
    struct Case
    {
        int32_t arg;
        bool partner;
    };
    MakePool(900, 40);
    // A field camera that sees the formation (its places are hundreds of units out).
    Statics().control->fieldCamera->set_orthographicSize(1500);
    for (const Case& c : {Case{7, true}, Case{-1, false}}) {
        MakeSatellites(2);
        Ref<PartsEnemyTypeJ> four = Launch(4);
        Ref<PartsEnemyTypeJ> five = Launch(5);
        TarnicIsInst<ISatellite>(four.Get())->StartStep(3, c.arg);
        TarnicIsInst<ISatellite>(five.Get())->StartStep(3, c.arg);
        std::vector<int> fiveShots, fourShots;
        const int start = PatternTests::g_Frame;
        const Ref<EnemyBehaviour> fourGun = four->Behaviours[4], fiveGun = five->Behaviours[4];
        m_AfterTick = [&] {
            for (const PatternTests::Fired& f : ShotsAt(PatternTests::g_Frame)) {
                const Vector3 p = f.position;
                const bool nearFive = Distance(p, fiveGun->m_GunPortScreenPositions[0]) <
                                      Distance(p, fourGun->m_GunPortScreenPositions[0]);
                (nearFive ? fiveShots : fourShots).push_back(PatternTests::g_Frame);
            }
        };
        Run(320);
        m_AfterTick = nullptr;
        ASSERT_EQ(2u, fiveShots.size()) << c.arg;
        EXPECT_NEAR(48, fiveShots[0] - start, 1) << c.arg << ": on arrival";
        if (c.partner) {
            ASSERT_EQ(2u, fourShots.size()) << c.arg;
            EXPECT_NEAR(1.9 / PatternTests::kStep, fourShots[0] - fiveShots[0], 1) << c.arg;
        } else {
            EXPECT_TRUE(fourShots.empty()) << c.arg;
        }
        EXPECT_TRUE(TarnicIsInst<ISatellite>(five.Get())->IsIdle()) << c.arg;
        Clear();
        m_Fired.clear();
    }
}

// The partner's 1.9 s count only the time in which none of its behaviours is busy: slot 4,
// entered (its parts begun) and kept busy by a ring stream begun 12 frames after its arrival,
// shoots 1.9 s plus the stream's busy time after slot 5.
TEST_F(Satellites, PairedShotsPartnerCountsOnlyTimeWithNoBehaviourBusy)
{
    MakePool(2000, 80);
    Statics().control->fieldCamera->set_orthographicSize(1500);
    MakeSatellites(2);
    Ref<PartsEnemyTypeJ> four = Launch(4);
    Ref<PartsEnemyTypeJ> five = Launch(5);
    for (const Ref<PartsEnemyTypeJ>& s : {four, five})
        TarnicIsInst<ISatellite>(s.Get())->StartStep(0, 0);
    Run(80);
    // The entry begins every behaviour of the parts: all of them stopped, the sky cleared.
    for (const Ref<PartsEnemyTypeJ>& s : {four, five})
        for (int32_t i = 0; i < s->Behaviours->GetLength(); ++i)
            if (s->Behaviours[i])
                s->Behaviours[i]->Stop();
    Run(200);
    m_Pool->DeactivateAll();
    for (const Ref<PartsEnemyTypeJ>& s : {four, five})
        TarnicIsInst<ISatellite>(s.Get())->StartStep(3, 7);
    const int start = PatternTests::g_Frame;
    const Ref<EnemyBehaviour> fourGun = four->Behaviours[4], fiveGun = five->Behaviours[4];
    std::vector<int> fiveShots, fourShots;
    int busyFrames = 0;
    m_AfterTick = [&] {
        if (PatternTests::g_Frame - start == 60)
            four->Behaviours[0]->Begin(0, 0); // the ring stream
        if (fourShots.empty() && four->HasFlag(PartsEnemy::kAnyBusy))
            ++busyFrames;
        for (const PatternTests::Fired& f : ShotsAt(PatternTests::g_Frame)) {
            const bool nearFive = Distance(f.position, fiveGun->m_GunPortScreenPositions[0]) <
                                  Distance(f.position, fourGun->m_GunPortScreenPositions[0]);
            (nearFive ? fiveShots : fourShots).push_back(PatternTests::g_Frame);
        }
    };
    Run(420);
    m_AfterTick = nullptr;
    ASSERT_FALSE(fiveShots.empty());
    ASSERT_FALSE(fourShots.empty());
    EXPECT_NEAR(48, fiveShots[0] - start, 1) << "on arrival";
    EXPECT_GT(busyFrames, 60) << "the stream kept slot 4 busy";
    EXPECT_NEAR(1.9 / PatternTests::kStep + busyFrames, fourShots[0] - fiveShots[0], 2);
}

TEST_F(Satellites, CircuitARunsRoundTheRectangleAndSnapsHome)
{
    MakePool(900, 40);
    MakeSatellites(1);
    Ref<PartsEnemyTypeJ> s = Launch(0);
    s->m_LocalPosition = Vector3(-300, 260, -350);
    TarnicIsInst<ISatellite>(s.Get())->StartStep(5, 0);
    std::vector<Vector3> turns;
    Vector3 heading(0, 0, 0);
    bool ended = false;
    for (int f = 0; f < 900 && !ended; ++f) {
        Run(1);
        if (s->StepPhase == 2 && Distance(heading, s->MoveTo) > 1e-3f) {
            heading = s->MoveTo;
            turns.push_back(s->m_LocalPosition);
        }
        ended = TarnicIsInst<ISatellite>(s.Get())->IsIdle();
    }
    ASSERT_TRUE(ended);
    // The start heading right, then the turns at x 300, z -1150 and z -350.
    ASSERT_EQ(4u, turns.size());
    EXPECT_NEAR(300, turns[1].x, 1e-3f);
    EXPECT_NEAR(-1150, turns[2].z, 1e-3f);
    EXPECT_NEAR(-350, turns[3].z, 1e-3f);
    EXPECT_EQ(4, s->TurnCount) << "x -300 crossed without a turn";
    EXPECT_NEAR(0, Distance(Vector3(-300, 260, -350), s->m_LocalPosition), 1e-3f);
}

TEST_F(Satellites, CircuitBEndsAMovingSlotAfterItsSixthCorner)
{
    MakePool(900, 40);
    MakeSatellites(1);
    Ref<PartsEnemyTypeJ> s = Launch(4);
    TarnicIsInst<ISatellite>(s.Get())->StartStep(6, 0);
    int phase3 = -1;
    for (int f = 0; f < 1200 && phase3 < 0; ++f) {
        Run(1);
        if (s->StepPhase == 3)
            phase3 = f;
    }
    ASSERT_GE(phase3, 0);
    EXPECT_EQ(6, s->TurnCount);
    Run(62);
    EXPECT_TRUE(TarnicIsInst<ISatellite>(s.Get())->IsIdle());
}

} // namespace
