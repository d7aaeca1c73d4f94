// The stage set piece below its load area, driven by the area's update in the player loop at
// the fixed step: the rise and its effect, the line-up fought through the stage's waits and
// path points, the escorts of sub-kind 60 in the hub's enemy pool, and the low-quality path.
#include <gtest/gtest.h>

#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/StageEnemy.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/StageSetPiece.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace StageTests {

// A line-up enemy that counts what the set piece asks of it.
class CueEnemy final : public Game::InGame::StageEnemy
{
    TARNIC_CLASS_WITH_CTORS(CueEnemy, Game::InGame::StageEnemy)

public:
    CueEnemy() = default;
    void OnActivate(int32_t) override { ++activations; }
    bool OnUpdate(int32_t, float) override
    {
        ++ticks;
        return true;
    }
    void Engage() override { ++engages; }
    void SwitchForm() override { ++switches; }
    void OnDefeated(int32_t) override { ++defeats; }
    int32_t activations;
    int32_t ticks;
    int32_t engages;
    int32_t switches;
    int32_t defeats;
};

} // namespace StageTests

TARNIC_DEFINE_CLASS(ShooterTests::FrameHookDriver, "GameTests", "FrameHookDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ShooterTests::FrameHookDriver, Update); })
TARNIC_DEFINE_CLASS(StageTests::CueEnemy, "GameTests", "CueEnemy",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<StageTests::CueEnemy>(b); })

namespace {

using Game::InGame::InGameSystem;
using Game::InGame::PartsEnemy;
using Game::InGame::StageArea;
using Game::InGame::StageEnvironment;
using Game::InGame::StageScenery;
using Game::InGame::StageSetPiece;
using StageTests::CueEnemy;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

// The particle hooks: they play and stop the system as the game's do, counting what reaches
// the set piece's effect.
VorlaEngine::Component* gEffect = nullptr;
int32_t gEffectPlays = 0;
int32_t gEffectStops = 0;
bool PlayEffect(Ref<VorlaEngine::Component> system)
{
    static_cast<VorlaEngine::ParticleSystem*>(system.Get())->Play(false);
    if (system.Get() == gEffect)
        ++gEffectPlays;
    return true;
}
bool StopEffect(Ref<VorlaEngine::Component> system)
{
    static_cast<VorlaEngine::ParticleSystem*>(system.Get())->Stop(false);
    if (system.Get() == gEffect)
        ++gEffectStops;
    return true;
}

class SetPiece : public ShooterTests::ShooterTest
{
protected:
    void SetUp() override
    {
        ShooterTest::SetUp();
        HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
        m_Saved = {hooks.PlayParticle, hooks.StopParticle};
        hooks.PlayParticle = TarnicNewStaticDelegate<Game::GameCallback, &PlayEffect>();
        hooks.StopParticle = TarnicNewStaticDelegate<Game::GameCallback, &StopEffect>();
        gEffectPlays = gEffectStops = 0;

        InGameSystem::Statics& s = InGameSystem::GetStatics();
        // Enemy pool rows 0-60, one escort in row 60.
        std::vector<GameTests::RowSpec> rows(61, GameTests::RowSpec{0});
        rows[60].count = 1;
        const std::string path = m_Folder / "setpiece-enemies.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, rows, CueEnemy::StaticClass()));
        m_Paths.push_back(path);
        s.enemyPool = TarnicNew<Game::InGame::EnemyPool>();
        s.enemyPool->Create(Game::InGame::EnemyPool::kKind, GameTests::ReadPoolDefinitionFile(path));

        m_Env = TarnicNew<StageEnvironment>();
        s.stageEnvironment = m_Env;
        Ref<GameObject> sceneryObject = MakeObject("Scenery", nullptr);
        Ref<StageScenery> scenery = sceneryObject->AddComponent<StageScenery>();
        scenery->areas = Array<Ref<StageArea>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            scenery->areas[i] = MakeObject("Area", sceneryObject)->AddComponent<StageArea>();
        m_Env->scenery = scenery;
        m_Area = scenery->areas[2];
    }
    void TearDown() override
    {
        HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
        gEffect = nullptr;
        hooks.PlayParticle = m_Saved[0];
        hooks.StopParticle = m_Saved[1];
        if (Ref<Game::InGame::EnemyPool> pool = InGameSystem::GetStatics().enemyPool)
            pool->DestroyAll();
        m_Piece = nullptr;
        m_Area = nullptr;
        m_Env = nullptr;
        m_Enemies.clear();
        ShooterTest::TearDown();
    }
    Ref<GameObject> MakeObject(const char* name, Ref<GameObject> parent)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        if (parent)
            object->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Roots.push_back(object->GetInstanceID());
        return object;
    }
    // The set piece in area 2 with `count` enemies and an effect; the areas set up and the
    // area's update run by the player loop.
    void Build(int32_t count)
    {
        Ref<GameObject> piece = MakeObject("Set Piece", m_Area->get_gameObject());
        m_Piece = piece->AddComponent<StageSetPiece>();
        m_Piece->effect = MakeObject("Effect", piece)->AddComponent<VorlaEngine::ParticleSystem>();
        gEffect = m_Piece->effect.Get();
        // The effect is the rise's own: the area does not start it when shown.
        m_Area->autoParticles = false;
        for (int32_t i = 0; i < count; ++i) {
            Ref<GameObject> e = MakeObject("Enemy", piece);
            e->get_transform()->set_localPosition(Vector3(10.0f * i, 5, 0));
            m_Enemies.push_back(e->AddComponent<CueEnemy>());
        }
        for (int32_t i = 0; i < 3; ++i)
            m_Env->scenery->areas[i]->Setup();
        gEffectPlays = gEffectStops = 0;
        ShooterTests::g_FrameHook = [this](float dt) {
            InGameSystem::GetStatics().enemyPool->TickAll(dt);
            for (int32_t i = 0; i < 3; ++i)
                m_Env->scenery->areas[i]->UpdateArea(dt);
        };
    }
    void Show() { m_Env->scenery->ShowArea(2); }
    void StartWait()
    {
        m_Env->waiting = true;
        Run(1);
    }
    void EndWait(int32_t point)
    {
        m_Env->waiting = false;
        m_Env->cursor.segment = point;
        Run(1);
    }
    Vector3 Position() { return m_Piece->get_transform()->get_localPosition(); }

    Ref<StageEnvironment> m_Env;
    Ref<StageArea> m_Area;
    Ref<StageSetPiece> m_Piece;
    std::vector<Ref<CueEnemy>> m_Enemies;
    std::vector<Ref<Game::GameCallback>> m_Saved;
};

TEST_F(SetPiece, ShowingTheAreaBeginsTheRiseWhichTakesEightSecondsAndStopsTheEffectOnce)
{
    Build(5);
    // Init: the effect beside the set piece at its world place, the enemies ready but idle.
    EXPECT_EQ(m_Area->get_transform(), m_Piece->effect->get_transform()->get_parent());
    EXPECT_NEAR(2300, m_Piece->effect->get_transform()->get_position().x, 1e-3f);
    EXPECT_FALSE(m_Piece->get_Running());
    for (const Ref<CueEnemy>& e : m_Enemies)
        EXPECT_FALSE(e->IsActive());

    Show();
    EXPECT_TRUE(m_Piece->get_Running());
    for (size_t i = 0; i < m_Enemies.size(); ++i) {
        EXPECT_TRUE(m_Enemies[i]->IsActive());
        EXPECT_TRUE(m_Enemies[i]->HasFlag(StageSetPiece::kActiveBits));
        EXPECT_NEAR(10.0f * i, m_Enemies[i]->get_transform()->get_localPosition().x, 1e-4f);
    }
    Run(1); // phase 0: the effect starts, the piece drops to its start
    EXPECT_EQ(1, gEffectPlays);
    EXPECT_NEAR(-800, Position().y, 1e-3f);
    // 4 s in: halfway up (the in-out ease is symmetric).
    Run(240);
    EXPECT_NEAR(300, Position().y, 2.0f);
    EXPECT_EQ(0, gEffectStops);
    int32_t stoppedAt = -1;
    for (int frame = 0; frame < 300 && m_Piece->risePhase == 1; ++frame) {
        Run(1);
        if (stoppedAt < 0 && gEffectStops > 0) {
            stoppedAt = frame;
            EXPECT_GT(Position().y, 1200);
        }
    }
    EXPECT_EQ(1, gEffectStops) << "stopped once, when the height first passed 1200";
    EXPECT_NEAR(8.0f, m_Piece->riseTimer, 0.0167f);
    EXPECT_GE(m_Piece->riseTimer, 8.0f);
    EXPECT_NEAR(1400, Position().y, 1e-3f);
    Run(60);
    EXPECT_NEAR(1400, Position().y, 1e-3f) << "the rise step ended";
    EXPECT_EQ(1, gEffectPlays);
    EXPECT_GT(m_Enemies[0]->ticks, 500);

    // Hiding the area stops the piece: the effect's stop runs and the enemies leave.
    m_Env->scenery->HideArea(2);
    EXPECT_FALSE(m_Piece->get_Running());
    for (const Ref<CueEnemy>& e : m_Enemies)
        EXPECT_FALSE(e->IsActive());
}

TEST_F(SetPiece, TheLineUpIsFoughtWaitByWaitAndByItsPathPoints)
{
    Build(5);
    Show();
    Run(2);
    // Wait 1: enemy 0 is engaged once, however long the wait.
    StartWait();
    Run(5);
    EXPECT_EQ(1, m_Enemies[0]->engages);
    m_Enemies[0]->Destroy(0, 1.0f);
    EndWait(5);
    EXPECT_EQ(1, m_Piece->get_CurrentEnemy());
    StartWait();
    EXPECT_EQ(1, m_Enemies[1]->engages);
    m_Enemies[1]->Destroy(0, 1.0f);
    EndWait(12);
    EXPECT_EQ(2, m_Piece->get_CurrentEnemy());

    // Point 20 with enemy 2 current switches its form (point 28 would not).
    EndWait(28);
    EXPECT_EQ(0, m_Enemies[2]->switches);
    EndWait(20);
    EXPECT_EQ(1, m_Enemies[2]->switches);
    Run(3); // the same point again: nothing more
    EXPECT_EQ(1, m_Enemies[2]->switches);
    StartWait();
    EXPECT_EQ(1, m_Enemies[2]->engages);
    m_Enemies[2]->Destroy(0, 1.0f);
    EndWait(21);
    EXPECT_EQ(3, m_Piece->get_CurrentEnemy());

    // Point 28 with enemy 3 current switches it; its wait defeats it and resumes the scroll
    // in that frame.
    EndWait(28);
    EXPECT_EQ(1, m_Enemies[3]->switches);
    EXPECT_EQ(0, m_Enemies[3]->engages);
    StartWait();
    EXPECT_EQ(1, m_Enemies[3]->defeats);
    EXPECT_TRUE(m_Enemies[3]->HasFlag(PartsEnemy::kDestroyed));
    EXPECT_FALSE(m_Env->waiting);
    EXPECT_EQ(0, m_Enemies[3]->engages);
    Run(1);
    EXPECT_EQ(4, m_Piece->get_CurrentEnemy());

    // Enemy 4 falls during a wait only once no escort of sub-kind 60 is active.
    Ref<Game::Actor> escort;
    ASSERT_TRUE(InGameSystem::GetStatics().enemyPool->Spawn(StageSetPiece::kEscortSubKind, escort, 0, 0, 0));
    StartWait();
    Run(10);
    EXPECT_EQ(0, m_Enemies[4]->defeats);
    EXPECT_EQ(0, m_Enemies[4]->engages);
    escort->Kill();
    Run(2);
    EXPECT_EQ(1, m_Enemies[4]->defeats);
    for (const Ref<CueEnemy>& e : m_Enemies)
        EXPECT_EQ(1, e->defeats);
}

TEST_F(SetPiece, AShortLineUpAllDefeatedRunsOnWithoutAnIndexError)
{
    Build(3);
    LogCapture log;
    Show();
    for (int32_t i = 0; i < 3; ++i) {
        StartWait();
        m_Enemies[i]->Destroy(0, 1.0f);
        EndWait(30 + i);
    }
    EXPECT_EQ(3, m_Piece->get_CurrentEnemy());
    // Waits and points past the last enemy: no index error, nothing more happens.
    StartWait();
    EndWait(40);
    Run(30);
    EXPECT_EQ(3, m_Piece->get_CurrentEnemy());
    for (const Ref<CueEnemy>& e : m_Enemies)
        EXPECT_EQ(1, e->engages);
    EXPECT_TRUE(log.Problems().empty()) << log.Problems()[0];
}

TEST_F(SetPiece, AtLowQualityTheRiseEffectNeverPlaysAndArea1IsHidden)
{
    Build(5);
    m_Env->scenery->ShowArea(1);
    m_Control->lowQuality = true;
    Show();
    EXPECT_FALSE(m_Env->scenery->areas[1]->get_Visible());
    Run(600);
    EXPECT_EQ(0, gEffectPlays);
    EXPECT_EQ(0, gEffectStops) << "nothing played, so the rise stops nothing";
    EXPECT_NEAR(1400, Position().y, 1e-3f);
}

} // namespace
