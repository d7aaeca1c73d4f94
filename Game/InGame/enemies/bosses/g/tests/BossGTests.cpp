// Boss G from the enemy pool (row 50), ticked in the player loop at the fixed step with the
// stage's point events: the travel along its path, point 11 and the gauge, the escort from
// row 51 (a stand-in escort answering the interface), phase 1's alternation, phase 2, the
// destroy step, the escape at point 15 and the removal at point 16.
#include <cmath>
#include <vector>

#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/base/IEscortEnemy.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/enemies/bosses/g/BossG.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour097.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour098.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour099.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour100.h"
#include "Game/InGame/enemies/bosses/g/EnemyBehaviour101.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace ControlTests {
std::function<void()> gTouch;
int32_t FixedSeed()
{
    return 0;
}
} // namespace ControlTests

TARNIC_DEFINE_CLASS(ControlTests::ControlDriver, "GameTests", "ControlDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ControlTests::ControlDriver, Update);
    TARNIC_METHOD(b, ControlTests::ControlDriver, LateUpdate);
})
TARNIC_DEFINE_CLASS(BossTests::WorldDriver, "GameTests", "WorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BossTests::WorldDriver, Update); })

namespace BossGTests {

// The escort of row 51: counts its Leave calls, lives until killed.
class Escort final : public Game::Actor, public virtual Game::InGame::IEscortEnemy
{
    TARNIC_CLASS(Escort, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override { leaves = 0; }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
    void Leave() override { ++leaves; }
    int32_t leaves = 0;
};

// An effect that stays out until torn down.
class Stub final : public Game::Actor
{
    TARNIC_CLASS(Stub, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

} // namespace BossGTests

TARNIC_DEFINE_CLASS(BossGTests::Escort, "GameTests", "BossGEscort",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, BossGTests::Escort, Game::InGame::IEscortEnemy); })
TARNIC_DEFINE_CLASS(BossGTests::Stub, "GameTests", "BossGEffectStub", [](TarnicClassBuilder&) {})

namespace {

using namespace Game::InGame;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

constexpr int32_t kBossRow = 50;
constexpr int32_t kEscortRow = 51;
constexpr float kStep = 0.016667f;

class BossGFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        VorlaEngine::Random::InitState(260);
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.playerManager = nullptr;
        m_Stage = TarnicNew<StageEnvironment>();
        s.stageEnvironment = m_Stage;
        BossTests::WorldDriver::g_BeforeTick = [this] { m_Gauge->Update(1.0f / 60); };
        // The wreck's effects as stand-ins; no debris bursts (rows 7 and 8 empty).
        const std::string effects = m_Folder / "boss-g-effects.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(effects, {{8}, {32}, {32}, {32}, {32}, {32}, {8}, {0}, {0}},
                                                       BossGTests::Stub::StaticClass()));
        m_Paths.push_back(effects);
        m_Effects = TarnicNew<EffectPool>();
        m_Effects->Create(10, GameTests::ReadPoolDefinitionFile(effects));
        s.effectPool = m_Effects;
    }
    void TearDown() override
    {
        DestroyPool(m_Effects);
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.effectPool = nullptr;
        s.stageEnvironment = nullptr;
        m_Effects = nullptr;
        m_Stage = nullptr;
        BossTest::TearDown();
    }
    template <class T> Ref<T> Gun(Ref<EnemyPart> part, Vector3 port = Vector3(0, 0, 0))
    {
        Ref<T> gun = Object("Gun", part->get_gameObject())->AddComponent<T>();
        gun->m_GunPortCount = 1;
        gun->m_GunPortOffsets = Array<Vector3>::New(1);
        gun->m_GunPortOffsets[0] = port;
        return gun;
    }
    // Boss G: model -> parts 0-10 with their guns; a straight path of 1000 along x; two
    // hit-point stages. Row 51 holds the stand-in escort, or nothing.
    Ref<BossG> MakeBoss(int32_t first, int32_t second, bool withEscort = true)
    {
        Ref<GameObject> prefab = Object("Boss G", nullptr);
        Ref<BossG> boss = prefab->AddComponent<BossG>();
        Ref<GameObject> model = Object("Model", prefab);
        std::vector<Ref<EnemyPart>> parts;
        for (int32_t i = 0; i < 11; ++i)
            parts.push_back(Part("Part", model, Vector3(20.0f * (i - 5), 0, 0), 20));
        Gun<EnemyBehaviour098>(parts[0]);
        Gun<EnemyBehaviour100>(parts[1]);
        Gun<EnemyBehaviour100>(parts[2]);
        Gun<EnemyBehaviour099>(parts[3]);
        Gun<EnemyBehaviour099>(parts[4]);
        Gun<EnemyBehaviour101>(parts[6]);
        Gun<EnemyBehaviour097>(parts[9]);
        Gun<EnemyBehaviour097>(parts[10]);
        boss->model = model->get_transform();
        boss->particleRoot = Object("Particles", prefab)->get_transform();
        Ref<MovePath> path = Object("Path", nullptr)->AddComponent<MovePath>();
        StageTests::FillStraightPath(*path, 11, 100);
        boss->path = path;
        boss->StageHitPoints = Array<int32_t>::New(second > 0 ? 2 : 1);
        boss->StageHitPoints[0] = first;
        if (second > 0)
            boss->StageHitPoints[1] = second;
        boss->StageScores = Array<int32_t>::New(boss->StageHitPoints->GetLength());
        boss->TimeLimit = 150;
        prefab->SetActive(false);
        Ref<GameObject> escort = Object("Escort", nullptr);
        escort->AddComponent<BossGTests::Escort>();
        escort->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(kEscortRow + 1);
        for (int32_t i = 0; i < kBossRow; ++i)
            definition->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
        definition->m_Entries[kBossRow] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("g"), prefab, 1);
        definition->m_Entries[kEscortRow] =
            withEscort ? TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("f"), escort, 1)
                       : TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
        m_Enemies = TarnicNew<EnemyPool>();
        m_Enemies->Create(EnemyPool::kKind, definition);
        InGameSystem::GetStatics().enemyPool = m_Enemies;
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(kBossRow, actor, 0, 0, 0));
        return Ref<BossG>(dynamic_cast<BossG*>(actor.Get()));
    }
    int32_t Running(const BossG& boss) const
    {
        const Game::ActionQueue& q = *boss.machine->Queue.Get();
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < BossStepMachine::kStepCount; ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == boss.machine->Steps[i].Get())
                return i;
        return -2;
    }
    void Point(int32_t point, float elapsed)
    {
        if (m_Stage->pointListener)
            m_Stage->pointListener->Invoke(point, elapsed);
    }
    // Point 11 and the frames until the gauge is open and the clock runs.
    bool StartFight(int limit = 600)
    {
        Frames(2); // travelling
        Point(11, 0);
        for (int i = 0; i < limit && !m_Control->get_ClockRunning(); ++i)
            Frames(1);
        return m_Control->get_ClockRunning();
    }
    BossGTests::Escort* ActiveEscort()
    {
        Array<Ref<Game::Actor>>* slots = m_Enemies->GetRowInstances(kEscortRow).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                return dynamic_cast<BossGTests::Escort*>(slots->Data()[j].Get());
        return nullptr;
    }

    Ref<StageEnvironment> m_Stage;
    Ref<EffectPool> m_Effects;
};

TEST_F(BossGFight, ItTravelsItsPathAndPointElevenShowsTheGaugeThenOpensTheFightWithItsEscort)
{
    Ref<BossG> boss = MakeBoss(1000, 1000);
    ASSERT_TRUE(boss);
    EXPECT_EQ(m_Stage->pointListener.Get(), boss->stageCallback.Get()) << "listening to the camera path";
    Frames(1);
    EXPECT_EQ(BossStepMachine::kEntry, Running(*boss));
    const float start = boss->pathProgress;
    EXPECT_NEAR(1000 * 0.059f, start, 1e-3f) << "from 5.9 % of the path (the spawn frame places it)";
    Frames(30);
    EXPECT_NEAR(start + 30 * 105 * kStep, boss->pathProgress, 1e-2f) << "at 105 a second";
    EXPECT_NEAR(boss->pathProgress, boss->m_LocalPosition.x, 1e-2f) << "placed on its path";
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_FALSE(boss->Parts[i]->IsCollisionEnabled()) << i;
    // Point 11 0.1 s late: 10.5 units back, the gauge opening; the fight waits for it.
    const float before = boss->pathProgress;
    Point(11, 0.1f);
    EXPECT_NEAR(before - 10.5f, boss->pathProgress, 1e-3f);
    EXPECT_FALSE(m_Control->get_ClockRunning());
    for (int i = 0; i < 600 && !m_Control->get_ClockRunning(); ++i)
        Frames(1);
    ASSERT_TRUE(m_Control->get_ClockRunning()) << "the clock starts when the gauge is open";
    EXPECT_TRUE(m_Hud->IsBossGaugeReady());
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_EQ(i >= 3, boss->Parts[i]->IsCollisionEnabled()) << i;
    ASSERT_NE(nullptr, ActiveEscort()) << "the escort spawned from row 51";
    EXPECT_EQ(boss->companion.Get(), static_cast<Game::Actor*>(ActiveEscort()));
    Frames(1);
    EXPECT_EQ(BossStepMachine::kMain, Running(*boss));
}

TEST_F(BossGFight, WithoutAnEscortInRowFiftyOneItFightsAlone)
{
    Ref<BossG> boss = MakeBoss(1000, 1000, false);
    ASSERT_TRUE(boss && StartFight());
    EXPECT_FALSE(boss->companion);
    Point(15, 0);
    EXPECT_EQ(BossStepMachine::kEscape, Running(*boss)) << "the escape skips the missing escort";
}

class BossGPhaseOne : public BossGFight, public ::testing::WithParamInterface<bool>
{
};

TEST_P(BossGPhaseOne, VolleysAndTheSpreadGunAlternateHalfASecondApartUnlessPartSixIsSilenced)
{
    const bool silenced = GetParam();
    {
        Ref<BossG> boss = MakeBoss(100000, 1000);
        ASSERT_TRUE(boss && StartFight());
        // Part 6 touched every frame (the state its own update clears again).
        if (silenced)
            BossTests::WorldDriver::g_BeforeTick = [this, boss] {
                m_Gauge->Update(1.0f / 60);
                boss->Parts[6]->AddState(BossG::kSilenced);
            };
        std::vector<int> volleyIdle, spreadStart, spreadIdle, volleyStart;
        bool volleyBusy = true, spreadBusy = false;
        int frame = 0;
        BossTests::WorldDriver::g_Hook = [&] {
            ++frame;
            const bool v = boss->volleyGuns[0]->get_IsBusy() || boss->volleyGuns[1]->get_IsBusy();
            const bool s = boss->spreadGun->get_IsBusy();
            if (volleyBusy && !v)
                volleyIdle.push_back(frame);
            if (!volleyBusy && v)
                volleyStart.push_back(frame);
            if (!spreadBusy && s)
                spreadStart.push_back(frame);
            if (spreadBusy && !s)
                spreadIdle.push_back(frame);
            volleyBusy = v;
            spreadBusy = s;
        };
        Frames(600);
        BossTests::WorldDriver::g_Hook = nullptr;
        if (silenced) {
            EXPECT_TRUE(spreadStart.empty()) << "a silenced part 6 never fires the spread gun";
            ASSERT_GE(volleyStart.size(), 2u);
            for (size_t i = 0; i < volleyStart.size() && i < volleyIdle.size(); ++i)
                EXPECT_NEAR(30, volleyStart[i] - volleyIdle[i], 1) << i;
        } else {
            ASSERT_GE(spreadStart.size(), 2u);
            ASSERT_GE(volleyStart.size(), 1u);
            EXPECT_NEAR(30, spreadStart[0] - volleyIdle[0], 1) << "the spread 0.5 s after the volleys";
            EXPECT_NEAR(30, volleyStart[0] - spreadIdle[0], 1) << "the volleys 0.5 s after the spread";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Silenced, BossGPhaseOne, ::testing::Bool());

TEST_F(BossGFight, TheFirstStageEndsInPhaseTwoAndTheLastInTheDestroyStep)
{
    Ref<BossG> boss = MakeBoss(50, 50);
    ASSERT_TRUE(boss && StartFight());
    boss->ApplyDamage(-1, 100, false, 1.0f);
    EXPECT_TRUE(boss->phaseTwo);
    EXPECT_EQ(BossStepMachine::kMain, Running(*boss)) << "the attack step stays on top";
    for (int32_t i = 0; i < boss->PartCount; ++i) {
        EXPECT_EQ(i < 3, boss->Parts[i]->IsCollisionEnabled()) << i;
        EXPECT_EQ(i >= 3, boss->Parts[i]->HasState(PartsEnemy::kDestroyed)) << i;
    }
    EXPECT_TRUE(boss->coreGun->get_IsBusy()) << "the core gun runs on its own";
    const float yaw = boss->coreTransform->get_localEulerAngles().y;
    Frames(30);
    EXPECT_NEAR(30, std::remainder(boss->coreTransform->get_localEulerAngles().y - yaw, 360.0f), 0.1f)
        << "60 degrees a second";
    // The paired rings after 2 s (and 0.016667 s more once idle).
    Frames(89);
    EXPECT_FALSE(boss->twinGuns[0]->get_IsBusy());
    Frames(3);
    EXPECT_TRUE(boss->twinGuns[0]->get_IsBusy());
    EXPECT_TRUE(boss->twinGuns[1]->get_IsBusy());
    // The path offset eases toward -345, or -415 once the stage is past point 12.
    Frames(600);
    EXPECT_NEAR(-345, boss->pathOffset, 5);
    m_Stage->cursor.segment = 13;
    Frames(600);
    EXPECT_NEAR(-415, boss->pathOffset, 5);
    // The escort leaves once the stage reaches point 14.
    BossGTests::Escort* escort = ActiveEscort();
    ASSERT_NE(nullptr, escort);
    m_Stage->cursor.segment = 14;
    Frames(1);
    EXPECT_EQ(1, escort->leaves);
    EXPECT_FALSE(boss->companion);
    // The last stage: the destroy step; point 15 then does nothing.
    boss->ApplyDamage(-1, 100, false, 1.0f);
    EXPECT_EQ(BossStepMachine::kDestroy, Running(*boss));
    Point(15, 0);
    EXPECT_EQ(BossStepMachine::kDestroy, Running(*boss)) << "a destroyed boss does not escape";
    for (int i = 0; i < 600 && boss->IsActive(); ++i)
        Frames(1);
    EXPECT_FALSE(boss->IsActive()) << "removed once its particles are done";
    EXPECT_EQ(18, boss->machine->BurstCount) << "ten bursts and eight debris bursts";
    EXPECT_EQ(nullptr, m_Stage->pointListener.Get());
}

TEST_F(BossGFight, ASingleStageGoesStraightToTheDestroyStep)
{
    Ref<BossG> boss = MakeBoss(50, 0);
    ASSERT_TRUE(boss && StartFight());
    BossGTests::Escort* escort = ActiveEscort();
    ASSERT_NE(nullptr, escort);
    boss->ApplyDamage(-1, 100, false, 1.0f);
    EXPECT_FALSE(boss->phaseTwo);
    EXPECT_EQ(BossStepMachine::kDestroy, Running(*boss));
    EXPECT_EQ(1, escort->leaves) << "the escort is sent away";
}

TEST_F(BossGFight, PointFifteenSendsItAwayAndPointSixteenRemovesItForGood)
{
    Ref<BossG> boss = MakeBoss(1000, 1000);
    ASSERT_TRUE(boss && StartFight());
    BossGTests::Escort* escort = ActiveEscort();
    ASSERT_NE(nullptr, escort);
    Frames(10);
    const float z = boss->m_LocalPosition.z;
    Point(15, 0);
    EXPECT_EQ(BossStepMachine::kEscape, Running(*boss));
    EXPECT_FALSE(m_Control->get_ClockRunning()) << "the clock stops";
    EXPECT_EQ(1, escort->leaves);
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_FALSE(boss->Parts[i]->IsCollisionEnabled()) << i;
    Frames(60);
    EXPECT_GT(boss->m_LocalPosition.z, z + 20) << "coasting on while it slows";
    EXPECT_LT(boss->travelSpeed, 105);
    EXPECT_TRUE(boss->IsActive());
    Point(16, 0);
    EXPECT_FALSE(boss->IsActive());
    EXPECT_EQ(nullptr, m_Stage->pointListener.Get()) << "removed, it stops listening at once";
    Point(16, 0); // reaches nobody
    Frames(2);
}

TEST_F(BossGFight, APoolClearStopsTheListening)
{
    Ref<BossG> boss = MakeBoss(1000, 1000);
    ASSERT_TRUE(boss && StartFight());
    m_Enemies->DeactivateAll();
    EXPECT_FALSE(boss->IsActive());
    EXPECT_EQ(nullptr, m_Stage->pointListener.Get());
}

} // namespace
