// Boss H from the enemy pool, ticked in the player loop at the fixed step: the rise under the
// stage lift and the turn, the one hittable part, the counter-roll against the stage root, the
// escape at camera-path point 19 and the sinking wreck's explosion sequence.
#include <cmath>
#include <string>

#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/enemies/bosses/h/BossH.h"
#include "Game/InGame/stage/StageEnvironment.h"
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

namespace BossHTests {

// An effect that counts how often it was taken from its pool; it stays out until torn down.
int g_EffectsTaken = 0;
class WreckEffect final : public Game::Actor
{
    TARNIC_CLASS(WreckEffect, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override { ++g_EffectsTaken; }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

} // namespace BossHTests

TARNIC_DEFINE_CLASS(BossHTests::WreckEffect, "GameTests", "WreckEffect", [](TarnicClassBuilder&) {})

namespace {

using Game::InGame::BossH;
using Game::InGame::BossStepMachine;
using Game::InGame::InGameSystem;
using Game::InGame::StageEnvironment;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class BossHFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        VorlaEngine::Random::InitState(4711);
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.playerManager = nullptr;
        m_Stage = TarnicNew<StageEnvironment>();
        s.stageEnvironment = m_Stage;
        // The HUD's own update opens the gauge; this fixture's HUD is not in the world's update.
        BossTests::WorldDriver::g_BeforeTick = [this] { m_Gauge->Update(1.0f / 60); };
        // The effect pool of the wreck (rows 0 sprite, 2 and 3 explosions, 5 fragments, 6
        // flash, 7 debris).
        const std::string effects = m_Folder / "boss-h-effects.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(effects, {{4}, {0}, {32}, {32}, {0}, {8}, {4}, {32}},
                                                       BossHTests::WreckEffect::StaticClass()));
        m_Paths.push_back(effects);
        m_Effects = TarnicNew<Game::InGame::EffectPool>();
        m_Effects->Create(10, GameTests::ReadPoolDefinitionFile(effects));
        s.effectPool = m_Effects;
        BossHTests::g_EffectsTaken = 0;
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
    // Boss H: model -> turn root -> three parts, one hit-point stage of `hitPoints`.
    Ref<BossH> MakeBoss(int32_t hitPoints)
    {
        Ref<GameObject> prefab = Object("Boss H", nullptr);
        Ref<BossH> boss = prefab->AddComponent<BossH>();
        Ref<GameObject> model = Object("Model", prefab);
        Ref<GameObject> turn = Object("Turn", model);
        Part("Core", turn, Vector3(0, 0, 0), 40);
        Part("Left", turn, Vector3(-80, 0, 0), 20);
        Part("Right", turn, Vector3(80, 0, 0), 20);
        boss->Model = model->get_transform();
        boss->TurnRoot = turn->get_transform();
        boss->StageHitPoints = Array<int32_t>::New(1);
        boss->StageHitPoints[0] = hitPoints;
        boss->StageScores = Array<int32_t>::New(1);
        boss->TimeLimit = 150;
        MakeEnemyPool(prefab);
        return SpawnBoss<BossH>();
    }
    static int32_t Running(const BossH& boss)
    {
        const Game::ActionQueue& q = *boss.Machine->Queue.Get();
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < BossStepMachine::kStepCount; ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == boss.Machine->Steps[i].Get())
                return i;
        return -2;
    }
    bool RunUntilFight(int limit)
    {
        for (int i = 0; i < limit && !m_Control->get_ClockRunning(); ++i)
            Frames(1);
        return m_Control->get_ClockRunning();
    }
    static float Yaw(const BossH& boss) { return boss.TurnRoot->get_localEulerAngles().y; }

    Ref<StageEnvironment> m_Stage;
    Ref<Game::InGame::EffectPool> m_Effects;
};

TEST_F(BossHFight, ItRisesUnderTheStageLiftTurnsAroundAndOnlyItsFirstPartTakesHits)
{
    Ref<BossH> boss = MakeBoss(1000);
    ASSERT_TRUE(boss);
    EXPECT_EQ(BossStepMachine::kEntry, Running(*boss));
    EXPECT_EQ(m_Stage->pointListener.Get(), boss->StageCallback.Get()) << "listening to the camera path";
    Frames(30);
    EXPECT_EQ(m_Control->stageRoot.Get(), boss->m_CachedTransform->get_parent().Get());
    // Eased out over 1 s: three quarters of the way at half time.
    EXPECT_NEAR(-10, boss->BasePosition.z, 25);
    EXPECT_NEAR(112.5f, m_Control->stagePositionOffset.y, 4);
    Frames(31);
    EXPECT_NEAR(240, boss->BasePosition.z, 1e-3f);
    EXPECT_NEAR(150, m_Control->stagePositionOffset.y, 1e-3f);
    EXPECT_LT(Yaw(*boss), 30.0f) << "the turn starts after the rise";
    Frames(15);
    EXPECT_GT(Yaw(*boss), 60.0f);
    EXPECT_LT(Yaw(*boss), 120.0f);
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_FALSE(boss->Parts[i]->IsCollisionEnabled()) << i;
    ASSERT_TRUE(RunUntilFight(600));
    EXPECT_NEAR(180, Yaw(*boss), 1e-3f);
    EXPECT_EQ(BossStepMachine::kMain, Running(*boss));
    ASSERT_EQ(3, boss->PartCount);
    EXPECT_TRUE(boss->Parts[0]->IsCollisionEnabled());
    EXPECT_FALSE(boss->Parts[1]->IsCollisionEnabled());
    EXPECT_FALSE(boss->Parts[2]->IsCollisionEnabled());
    // The model follows the lift: held 598.246 + 150 below the lifted stage, 983.8 under the
    // background camera, inside its far clip.
    Frames(1);
    EXPECT_NEAR(-598.246f - 150, boss->Model->get_localPosition().y, 1e-2f);
}

TEST_F(BossHFight, TheModelCounterRollsAgainstTheStageRoot)
{
    Ref<BossH> boss = MakeBoss(1000);
    ASSERT_TRUE(boss && RunUntilFight(600));
    for (float r : {12.0f, -25.0f, 0.0f}) {
        m_Control->stageRoot->set_localEulerAngles(Vector3(0, 0, r));
        Frames(1);
        EXPECT_NEAR(0, std::remainder(boss->Model->get_localEulerAngles().z + r, 360.0f), 1e-2f) << r;
        // The world roll of the model cancels: it keeps its screen orientation.
        EXPECT_NEAR(0, std::remainder(boss->Model->get_eulerAngles().z, 360.0f), 1e-2f) << r;
    }
}

TEST_F(BossHFight, PointNineteenDropsItAwayInOneSecondAndOtherPointsAreIgnored)
{
    Ref<BossH> boss = MakeBoss(1000);
    ASSERT_TRUE(boss && RunUntilFight(600));
    Game::InGame::StageEnvironment::PointListener& listener = *m_Stage->pointListener.Get();
    for (int32_t point : {0, 18, 20})
        listener.Invoke(point, 0);
    Frames(1);
    EXPECT_EQ(BossStepMachine::kMain, Running(*boss)) << "other points leave it holding";
    listener.Invoke(19, 0);
    EXPECT_EQ(BossStepMachine::kEscape, Running(*boss));
    EXPECT_FALSE(boss->Parts[0]->IsCollisionEnabled());
    EXPECT_TRUE(m_Control->get_ClockRunning()) << "the fight clock keeps running";
    Frames(30);
    EXPECT_NEAR(240 - 850 * 0.25f, boss->BasePosition.z, 8) << "eased in: a quarter of the drop at half time";
    EXPECT_TRUE(boss->IsActive());
    for (int i = 0; i < 40 && boss->IsActive(); ++i)
        Frames(1);
    EXPECT_FALSE(boss->IsActive());
    // The last frame before the removal stands one frame short of the end: 59/60 of the way.
    EXPECT_NEAR(240 - 850 * (59.0f / 60) * (59.0f / 60), boss->BasePosition.z, 1.0f);
    EXPECT_EQ(nullptr, m_Stage->pointListener.Get()) << "removed, it stops listening";
    EXPECT_NEAR(150, m_Control->stagePositionOffset.y, 1e-3f) << "the lift is the stage reset's to clear";
}

TEST_F(BossHFight, DefeatedTheWreckSinksBurstsTwelveTimesAndIsRemoved)
{
    Ref<BossH> boss = MakeBoss(10);
    ASSERT_TRUE(boss && RunUntilFight(600));
    boss->ApplyDamage(-1, 100, false, 1.0f);
    EXPECT_EQ(BossStepMachine::kDestroy, Running(*boss));
    EXPECT_EQ(1, boss->Machine->Queue->m_Count);
    std::vector<int> bursts;
    int frame = 0;
    BossTests::WorldDriver::g_Hook = [&] {
        ++frame;
        if (static_cast<int>(bursts.size()) < boss->Machine->BurstCount)
            bursts.push_back(frame);
    };
    const float z0 = boss->BasePosition.z;
    for (int i = 0; i < 300 && boss->IsActive(); ++i)
        Frames(1);
    BossTests::WorldDriver::g_Hook = nullptr;
    EXPECT_FALSE(boss->IsActive()) << "killed after the final explosion";
    ASSERT_EQ(12u, bursts.size());
    for (size_t i = 1; i < bursts.size(); ++i)
        EXPECT_NEAR(8, bursts[i] - bursts[i - 1], 1) << i;
    EXPECT_NEAR(40, frame - bursts.back(), 1) << "0.66668 s to the final explosion";
    EXPECT_NEAR(z0 - 80 * frame / 60.0f, boss->BasePosition.z, 3) << "sinking at 80 a second";
    // Per burst an explosion and a debris burst at two points; then the final explosion's
    // sprite, flash and debris and five fragments.
    EXPECT_EQ(12 * 4 + 3 + 5, BossHTests::g_EffectsTaken);
}

} // namespace
