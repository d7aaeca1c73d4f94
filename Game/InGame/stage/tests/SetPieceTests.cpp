// The stage set piece below its load area, driven by the area's update in the player loop at
// the fixed step: the rise and its effect, the line-up fought through the stage's waits and
// path points, the escorts in their rows of the hub's enemy pool, and the low-quality path; and
// a course of the stage environment's own camera path whose points hold the scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/StageEnemy.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/PathPointEvent.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/StageSetPiece.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Platform/cueaudio/CueAudioFiles.h"
#include "Platform/system/ApplicationFolders.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/CueAudio/CueAudioPlugin.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace StageTests {

// A line-up enemy that counts what the set piece asks of it; like the game's kinds, its defeat
// may resume the stage scroll.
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
    void OnDefeated(int32_t) override
    {
        ++defeats;
        if (resumesScroll)
            if (Ref<Game::InGame::StageEnvironment> env = Game::InGame::InGameSystem::GetStatics().stageEnvironment)
                env->Apply();
    }
    bool resumesScroll;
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
        // Enemy pool rows 0-70: the escorts in rows 69 and 70, another enemy in row 60.
        std::vector<GameTests::RowSpec> rows(kRows, GameTests::RowSpec{0});
        rows[60].count = rows[kEscortA].count = rows[kEscortB].count = 1;
        const std::string path = m_Folder / "setpiece-enemies.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, rows, CueEnemy::StaticClass()));
        m_Paths.push_back(path);
        s.enemyPool = TarnicNew<Game::InGame::EnemyPool>();
        s.enemyPool->Create(Game::InGame::EnemyPool::kKind, GameTests::ReadPoolDefinitionFile(path));

        // The scroll's jumps move the effect pool's ground effects.
        const std::string effects = m_Folder / "setpiece-effects.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(effects, {{0}}, CueEnemy::StaticClass()));
        m_Paths.push_back(effects);
        s.effectPool = TarnicNew<Game::InGame::EffectPool>();
        s.effectPool->Create(InGameSystem::kEffectKind, GameTests::ReadPoolDefinitionFile(effects));
        m_Env = TarnicNew<StageEnvironment>();
        s.stageEnvironment = m_Env;
        Ref<GameObject> sceneryObject = MakeObject("Scenery", nullptr);
        Ref<StageScenery> scenery = sceneryObject->AddComponent<StageScenery>();
        scenery->areas = Array<Ref<StageArea>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            scenery->areas[i] = MakeObject("Area", sceneryObject)->AddComponent<StageArea>();
        scenery->areaCount = 3;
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
        m_Piece->escortRows = Array<int32_t>::New(2);
        m_Piece->escortRows[0] = kEscortA;
        m_Piece->escortRows[1] = kEscortB;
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

    Ref<Game::Actor> Escort(int32_t row)
    {
        Ref<Game::Actor> escort;
        EXPECT_TRUE(InGameSystem::GetStatics().enemyPool->Spawn(row, escort, 0, 0, 0));
        return escort;
    }

    static constexpr int32_t kRows = 71;
    static constexpr int32_t kEscortA = 69;
    static constexpr int32_t kEscortB = 70;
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

    // Enemy 4 falls during a wait only once no escort is active in either escort row; an
    // enemy of another row (60) does not hold it.
    Ref<Game::Actor> other = Escort(60);
    Ref<Game::Actor> left = Escort(kEscortA);
    Ref<Game::Actor> right = Escort(kEscortB);
    StartWait();
    Run(10);
    EXPECT_EQ(0, m_Enemies[4]->defeats);
    EXPECT_EQ(0, m_Enemies[4]->engages);
    left->Kill();
    Run(10);
    EXPECT_EQ(0, m_Enemies[4]->defeats) << "the second escort still flies";
    right->Kill();
    Run(2);
    EXPECT_EQ(1, m_Enemies[4]->defeats);
    EXPECT_TRUE(other->IsActive());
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

// The set piece on a course of the stage environment: a straight camera path of 34 points 100
// apart whose points 2, 20, 28, 30 and 32 hold the scroll (the waits the line-up's kinds end
// at their defeat), the environment's Update scrolling it and updating the areas at the fixed
// step.
class SetPieceCourse : public SetPiece
{
protected:
    static constexpr int32_t kPoints = 34;
    static constexpr float kSpeed = 600; // 10 a frame: a point every ten frames

    void SetUp() override
    {
        SetPiece::SetUp();
        m_Control->stageRoot = MakeObject("Stage Root", nullptr)->get_transform();
        m_Path = MakeObject("Camera Path", nullptr)->AddComponent<Game::InGame::MovePath>();
        StageTests::FillStraightPath(*m_Path, kPoints, 100);
        m_Path->pointTags = Array<Ref<System::Object>>::New(kPoints);
        for (int32_t point : {2, 20, 28, 30, 32}) {
            Ref<Game::InGame::PathPointEvent> hold = TarnicNew<Game::InGame::PathPointEvent>();
            hold->enabled = true;
            hold->waitSwitch = true;
            hold->waitMode = 2;
            m_Path->pointTags[point] = hold;
        }
        m_Path->pointReached =
            TarnicNewDelegate<Game::InGame::MovePath::PointReached, &StageEnvironment::ApplySettings>(m_Env);
        m_Path->callbacksEnabled = true;
        m_Env->scenery->speed = kSpeed;
        m_Env->scenery->cameraPath = m_Path;
        m_Env->cameraPath = m_Path;
        m_Env->speedTween = Game::InGame::TimedTween(0, 0, 1.0f, 0, 0);
        m_Env->speedMultiplier = 1.0f;
        m_Env->playerBurst = Array<Ref<System::Object>>::New(1);
        // The jumps' movers of ground objects, which the environment's set-up makes.
        m_Env->enemyShiftAction =
            TarnicNewDelegate<Game::ItemAction<Ref<Game::Actor>>, &StageEnvironment::ShiftEnemy>(m_Env);
        m_Env->effectShiftAction =
            TarnicNewDelegate<Game::ItemAction<Ref<Game::Actor>>, &StageEnvironment::ShiftEffect>(m_Env);
    }
    void TearDown() override
    {
        m_Path = nullptr;
        SetPiece::TearDown();
    }
    // The line-up below area 2, shown at the start; the environment drives the frames.
    void Begin()
    {
        Build(5);
        for (const Ref<CueEnemy>& e : m_Enemies)
            e->resumesScroll = true;
        ShooterTests::g_FrameHook = [this](float dt) {
            InGameSystem::GetStatics().enemyPool->TickAll(dt);
            m_Env->Update(dt);
        };
        Show();
        m_Env->active = true;
        m_Env->scrolling = true;
    }
    // Frames until the scroll holds at the point (at most limit); false when it does not.
    bool RunToWait(int32_t point, int limit = 400)
    {
        for (int n = 0; n < limit; ++n) {
            Run(1);
            if (m_Env->waiting)
                return m_Env->get_PointIndex() == point;
        }
        return false;
    }
    // The scroll holds: the camera stays on its point frame after frame.
    void ExpectHeld(int32_t point, int frames)
    {
        Run(1); // the wait's first frame puts the camera back onto the point
        const float at = m_Env->progress;
        Run(frames);
        EXPECT_TRUE(m_Env->waiting);
        EXPECT_EQ(point, m_Env->get_PointIndex());
        EXPECT_EQ(at, m_Env->progress);
    }

    Ref<Game::InGame::MovePath> m_Path;
};

TEST_F(SetPieceCourse, TheCoursesWaitsHoldTheScrollUntilTheirEnemyFallsAndItsPointsSwitchForms)
{
    Begin();
    LogCapture log;
    // Point 2: the gunship at the head of the line-up is engaged; the scroll holds until it falls.
    ASSERT_TRUE(RunToWait(2));
    ExpectHeld(2, 30);
    EXPECT_EQ(1, m_Enemies[0]->engages);
    m_Enemies[0]->Destroy(0, 1.0f);
    Run(1);
    EXPECT_FALSE(m_Env->waiting);
    EXPECT_EQ(1, m_Piece->get_CurrentEnemy());

    // Point 20: enemy 1 is fought there; its fall resumes the scroll and, in that first
    // frame, switches enemy 2 (current now, at point 20) to its second form.
    ASSERT_TRUE(RunToWait(20));
    ExpectHeld(20, 30);
    EXPECT_EQ(1, m_Enemies[1]->engages);
    EXPECT_EQ(0, m_Enemies[2]->switches);
    m_Enemies[1]->Destroy(0, 1.0f);
    Run(1);
    EXPECT_EQ(2, m_Piece->get_CurrentEnemy());
    EXPECT_EQ(1, m_Enemies[2]->switches);
    EXPECT_EQ(0, m_Enemies[3]->switches);

    // Point 28: enemy 2 is fought; its fall switches enemy 3.
    ASSERT_TRUE(RunToWait(28));
    EXPECT_EQ(1, m_Enemies[2]->switches) << "points 21-27 switch nothing";
    ExpectHeld(28, 30);
    EXPECT_EQ(1, m_Enemies[2]->engages);
    m_Enemies[2]->Destroy(0, 1.0f);
    Run(1);
    EXPECT_EQ(3, m_Piece->get_CurrentEnemy());
    EXPECT_EQ(1, m_Enemies[3]->switches);

    // Point 30 with enemy 3 current: the set piece defeats it and resumes the scroll in the
    // frame the wait begins (enemy 3's own defeat leaves the scroll alone here).
    m_Enemies[3]->resumesScroll = false;
    for (int n = 0; n < 400 && m_Env->get_PointIndex() < 30; ++n)
        Run(1);
    ASSERT_EQ(30, m_Env->get_PointIndex());
    EXPECT_FALSE(m_Env->waiting);
    EXPECT_EQ(1, m_Enemies[3]->defeats);
    EXPECT_EQ(0, m_Enemies[3]->engages);
    const float at = m_Env->progress;
    Run(1);
    EXPECT_GT(m_Env->progress, at);
    EXPECT_EQ(4, m_Piece->get_CurrentEnemy());

    // Point 32: enemy 4 falls once both escorts have left; its fall resumes the scroll.
    Ref<Game::Actor> left = Escort(kEscortA);
    Ref<Game::Actor> right = Escort(kEscortB);
    ASSERT_TRUE(RunToWait(32));
    ExpectHeld(32, 20);
    left->Kill();
    ExpectHeld(32, 20);
    EXPECT_EQ(0, m_Enemies[4]->defeats);
    right->Kill();
    Run(2);
    EXPECT_EQ(1, m_Enemies[4]->defeats);
    EXPECT_FALSE(m_Env->waiting);
    Run(30);
    EXPECT_EQ(1.0f, m_Env->progress) << "the scroll runs on to the course's end";
    for (const Ref<CueEnemy>& e : m_Enemies)
        EXPECT_EQ(1, e->defeats);
    EXPECT_TRUE(log.Problems().empty()) << log.Problems()[0];
}

// The course with the game's sound service over the audio kit's null sink: slot 0 holds a
// sheet whose cue 246 is a tone, so that the form switches' sound is heard in the mix.
class SetPieceCourseSound : public SetPieceCourse
{
protected:
    void SetUp() override
    {
        SetPieceCourse::SetUp();
        const std::string raw = m_Folder / "Raw";
        std::filesystem::create_directories(raw);
        CueAudioCueRecord cue;
        cue.id = StageSetPiece::kFormCue;
        cue.name = "form";
        ASSERT_TRUE(CueAudioWriteFile(raw + "/Sound.acf", CueAudioWriteProject(48000)));
        ASSERT_TRUE(CueAudioWriteFile(raw + "/SetPiece.cue", CueAudioWriteSheet({cue})));
        ASSERT_TRUE(CueAudioWriteFile(raw + "/SetPiece.bank",
                                      CueAudioWriteWaveBank({CueAudioMakeTone(48000, 480.0f, 0.5f, 0.5f, false)})));
        m_SavedStreamingAssets = GetApplicationFolder(kApplicationFolderStreamingAssets).c_str();
        SetApplicationFolder(kApplicationFolderStreamingAssets, raw.c_str());
        Ref<GameObject> project = MakeObject("Sound Project", nullptr);
        project->AddComponent<CueAudio::CueAudioProject>()->acfFile = tarnic_string_new("Sound.acf");
        m_Sound = TarnicNew<Game::SoundService>();
        m_Sound->Init(2, 4, 2);
        ASSERT_TRUE(m_Sound->LoadCueSheet(0, tarnic_string_new("SetPiece.cue"), tarnic_string_new("SetPiece.bank")));
        Game::FrameworkServices::GetStatics().sound = m_Sound;
    }
    void TearDown() override
    {
        Game::FrameworkServices::GetStatics().sound = nullptr;
        if (m_Sound)
            m_Sound->Finalize();
        m_Sound = nullptr;
        SetPieceCourse::TearDown();
        SetApplicationFolder(kApplicationFolderStreamingAssets, m_SavedStreamingAssets.c_str());
    }
    // The loudest sample of the next 50 ms of the mix.
    float Peak()
    {
        std::vector<float> block(2 * 480);
        float peak = 0;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(480u, CueAudioNullSink_Read(block.data(), 480));
            for (float v : block)
                peak = std::max(peak, std::abs(v));
        }
        return peak;
    }

    Ref<Game::SoundService> m_Sound;
    std::string m_SavedStreamingAssets;
};

TEST_F(SetPieceCourseSound, OnlyPoint28sFormSwitchPlaysItsCue)
{
    Begin();
    EXPECT_LT(Peak(), 1e-4f) << "nothing plays before the line-up is fought";
    ASSERT_TRUE(RunToWait(2));
    m_Enemies[0]->Destroy(0, 1.0f);
    // Point 20: enemy 2 switches without a sound.
    ASSERT_TRUE(RunToWait(20));
    m_Enemies[1]->Destroy(0, 1.0f);
    Run(1);
    ASSERT_EQ(1, m_Enemies[2]->switches);
    EXPECT_LT(Peak(), 1e-4f) << "point 20's switch is silent";
    // Point 28: enemy 3 switches and cue 246 plays.
    ASSERT_TRUE(RunToWait(28));
    EXPECT_LT(Peak(), 1e-4f);
    m_Enemies[2]->Destroy(0, 1.0f);
    Run(1);
    ASSERT_EQ(1, m_Enemies[3]->switches);
    EXPECT_GT(Peak(), 0.2f) << "point 28's switch plays the form cue";
}

} // namespace
