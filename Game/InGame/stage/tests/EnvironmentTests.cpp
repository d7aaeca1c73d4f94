// The stage environment on live scene objects: the scenery found by its tag, the camera
// path's points handled as the stage's point events steer the scroll (a stand-in handler
// does the waits and loops the events would), enemies and effects of the hub's pools made
// from stored definitions, and placement data spawned record by record into the enemy pool.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/stage/IPlacedEnemy.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/InGame/stage/tests/PlacementFile.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Light.h"

namespace EnvironmentTests {

// What a placement handed an enemy, in call order.
struct PlacedCalls
{
    std::vector<int32_t> records;
    std::vector<Game::InGame::MovePath*> paths;
    // part * 1000000 + behaviour entry offset, guns on as a negative value.
    std::vector<int64_t> guns;
};
PlacedCalls g_Calls;

class PlacedEnemy final : public Game::InGame::PartsEnemy, public virtual Game::InGame::IPlacedEnemy
{
    TARNIC_CLASS(PlacedEnemy, Game::InGame::PartsEnemy)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
    bool ApplyEntry(Ref<Array<uint8_t>>, int32_t record) override
    {
        g_Calls.records.push_back(record);
        return true;
    }
    bool StartMovement(Ref<Array<uint8_t>>, int32_t, Ref<System::Object> path) override
    {
        g_Calls.paths.push_back(dynamic_cast<Game::InGame::MovePath*>(path.Get()));
        return true;
    }
    int32_t SetupGun(int32_t part, bool gunsOn, Ref<Array<uint8_t>>, int32_t, int32_t behaviour) override
    {
        const int64_t v = static_cast<int64_t>(part) * 1000000 + behaviour;
        g_Calls.guns.push_back(gunsOn ? -v : v);
        return 0;
    }
};

// A pooled enemy that takes no placement.
class PlainEnemy final : public Game::InGame::PartsEnemy
{
    TARNIC_CLASS(PlainEnemy, Game::InGame::PartsEnemy)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

class GroundEffect final : public Game::Actor
{
    TARNIC_CLASS(GroundEffect, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

// The points the script was told of, with the scrolled distance then (outside the managed
// object, which holds no heap memory of its own).
std::vector<int32_t> g_Told;
std::vector<float> g_ToldAtDistance;

// The points' actions as the stage's events carry them out: a wait (snap back onto the
// point, then wait) or a loop back, keyed by point index.
class PointScript final : public System::Object
{
    TARNIC_CLASS(PointScript, System::Object)

public:
    float Reached(Ref<Game::InGame::MovePath> path, Ref<System::Object> tag, int32_t index, float at)
    {
        Game::InGame::StageEnvironment& env = *m_Env;
        at = env.ApplySettings(path, tag, index, at);
        g_Told.push_back(index);
        g_ToldAtDistance.push_back(env.scrolledDistance);
        if (index == waitPoint && !env.pendingPoint) {
            const float key = env.cameraPath->GetPointKey(index);
            env.progress = key;
            env.scrolledDistance = key * env.cameraPath->get_Length();
            env.scrollTime = env.scrolledDistance / env.scenery->speed + 1e-5f;
            env.waiting = true;
            env.waitMode = waitMode;
            env.waitRemaining = waitTime;
            env.pendingPoint = this;
            env.pendingPointIndex = index;
            return key;
        }
        if (index == loopPoint && loops > 0) {
            --loops;
            env.scrolledDistance = env.cameraPath->GetPointDistance(index - 1) +
                                   (env.scrolledDistance - env.cameraPath->GetPointDistance(index));
            env.scrollTime = env.scrolledDistance / env.scenery->speed;
            env.progress = env.scrolledDistance / env.cameraPath->get_Length();
            return env.progress;
        }
        return at;
    }
    Ref<Game::InGame::StageEnvironment> m_Env;
    int32_t waitPoint;
    int32_t waitMode;
    float waitTime;
    int32_t loopPoint;
    int32_t loops;
};

} // namespace EnvironmentTests

TARNIC_DEFINE_CLASS(EnvironmentTests::PlacedEnemy, "GameTests", "PlacedEnemy", [](TarnicClassBuilder& b) {
    TarnicAddConstructor<EnvironmentTests::PlacedEnemy>(b);
    TARNIC_IMPLEMENTS(b, EnvironmentTests::PlacedEnemy, Game::InGame::IPlacedEnemy);
})
TARNIC_DEFINE_CLASS(EnvironmentTests::PlainEnemy, "GameTests", "PlainEnemy",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<EnvironmentTests::PlainEnemy>(b); })
TARNIC_DEFINE_CLASS(EnvironmentTests::GroundEffect, "GameTests", "GroundEffect",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<EnvironmentTests::GroundEffect>(b); })
TARNIC_DEFINE_CLASS(EnvironmentTests::PointScript, "GameTests", "PointScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, EnvironmentTests::PointScript, Reached); })

namespace {

using EnvironmentTests::g_Calls;
using EnvironmentTests::PlacedEnemy;
using EnvironmentTests::PointScript;
using Game::InGame::EffectPool;
using Game::InGame::EnemyPool;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::MovePath;
using Game::InGame::StageEnvironment;
using Game::InGame::StageScenery;
using StageTests::PlacementRecord;
using VorlaEngine::Vector3;

constexpr int32_t kPlacedRow = 0;
constexpr int32_t kPlainRow = 1;

class Environment : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        TagManager& tags = GetTagManager();
        if (tags.StringToTag(StageScenery::kTag) == -1)
            tags.RegisterTag(kFirstUserTag + 60, StageScenery::kTag);
        g_Calls = EnvironmentTests::PlacedCalls();
        EnvironmentTests::g_Told.clear();
        EnvironmentTests::g_ToldAtDistance.clear();

        InGameSystem::Statics& s = InGameSystem::GetStatics();
        m_Control = TarnicNew<InGameControl>();
        m_Control->backgroundCamera = MakeObject("View")->AddComponent<VorlaEngine::Camera>();
        m_Control->backgroundCameraTransform = m_Control->backgroundCamera->get_transform();
        m_Control->stageRoot = MakeObject("Stage Root")->get_transform();
        m_Control->backgroundExtra = MakeObject("Extra")->AddComponent<VorlaEngine::Light>();
        s.control = m_Control;
        Ref<Game::SaveData> save = TarnicNew<Game::SaveData>();
        save->stage = 1;
        save->qualityLevel = 1;
        Game::FrameworkServices::GetStatics().saveData = save;

        s.enemyPool = TarnicNew<EnemyPool>();
        s.enemyPool->Create(EnemyPool::kKind, Definition("enemies", {{8}}, PlacedEnemy::StaticClass()));
        m_PlainPool = TarnicNew<EnemyPool>();
        m_PlainPool->Create(EnemyPool::kKind, Definition("plain", {{2}}, EnvironmentTests::PlainEnemy::StaticClass()));
        s.effectPool = TarnicNew<EffectPool>();
        s.effectPool->Create(2, Definition("effects", {{4}}, EnvironmentTests::GroundEffect::StaticClass()));

        Ref<VorlaEngine::GameObject> root = MakeObject("Scenery");
        root->set_tag(tarnic_string_new(StageScenery::kTag));
        m_Scenery = root->AddComponent<StageScenery>();
        m_Scenery->mainLight = MakeObject("Sun")->AddComponent<VorlaEngine::Light>();
        m_Scenery->areas = Array<Ref<Game::InGame::StageArea>>::New(0);
        m_Path = MakeObject("Camera Path")->AddComponent<MovePath>();
        StageTests::FillPath(*m_Path, StageTests::MakeTables({}));
        m_Path->callbacksEnabled = true;
        m_Scenery->cameraPath = m_Path;
        m_Air = MakeObject("Air Path")->AddComponent<MovePath>();
        m_Ground = MakeObject("Ground Path")->AddComponent<MovePath>();
        m_Scenery->airPaths = Array<Ref<MovePath>>::New(1);
        m_Scenery->airPaths[0] = m_Air;
        m_Scenery->groundPaths = Array<Ref<MovePath>>::New(1);
        m_Scenery->groundPaths[0] = m_Ground;

        m_Env = TarnicNew<StageEnvironment>();
        s.stageEnvironment = m_Env;
        m_Env->Initialize();
        m_Env->Setup();
        m_Script = TarnicNew<PointScript>();
        m_Script->m_Env = m_Env;
        m_Script->waitPoint = -1;
        m_Script->loopPoint = -1;
        m_Path->pointReached = TarnicNewDelegate<MovePath::PointReached, &PointScript::Reached>(m_Script);
        m_Env->Restart();
    }
    void TearDown() override
    {
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        if (m_Env)
            m_Env->Shutdown();
        for (Game::ObjectPool<Game::Actor>* pool : {static_cast<Game::ObjectPool<Game::Actor>*>(s.enemyPool.Get()),
                                                    static_cast<Game::ObjectPool<Game::Actor>*>(m_PlainPool.Get()),
                                                    static_cast<Game::ObjectPool<Game::Actor>*>(s.effectPool.Get())})
            DestroyPoolObjects(*pool);
        s.enemyPool = nullptr;
        s.effectPool = nullptr;
        s.stageEnvironment = nullptr;
        s.control = nullptr;
        Game::FrameworkServices::GetStatics().saveData = nullptr;
        m_Env = nullptr;
        m_Script = nullptr;
        for (int32_t id : m_Roots) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        LoadedLevelTest::TearDown();
    }
    Ref<Game::DataAsset> Definition(const std::string& name, const std::vector<GameTests::RowSpec>& rows,
                                    ScriptingClassPtr actorClass)
    {
        const std::string path = m_Folder / (name + ".assets");
        EXPECT_TRUE(GameTests::WritePoolDefinitionFile(path, rows, actorClass));
        return GameTests::ReadPoolDefinitionFile(path);
    }
    static void DestroyPoolObjects(Game::ObjectPool<Game::Actor>& pool)
    {
        for (int32_t r = 0; pool.m_Instances && r < pool.m_Instances->GetLength(); ++r) {
            Array<Ref<Game::Actor>>* slots = pool.GetRowInstances(r).Get();
            for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j) {
                if (slots->Data()[j] && slots->Data()[j]->m_NativeObject != nullptr)
                    DestroyObjectImmediate(
                        static_cast<::Object*>(ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
            }
        }
    }
    Ref<VorlaEngine::GameObject> MakeObject(const char* name)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        m_Roots.push_back(object->GetInstanceID());
        return object;
    }
    void UseData(const std::vector<uint8_t>& bytes)
    {
        Ref<Array<uint8_t>> data = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            data[static_cast<int32_t>(i)] = bytes[i];
        m_Env->SetStageData(data, tarnic_string_new("stage1_1"));
        m_Env->SeekStageData(false);
    }
    // The record indices the enemies were handed, from their byte offsets.
    std::vector<int32_t> SpawnedRecords(const std::vector<int32_t>& offsets)
    {
        std::vector<int32_t> out;
        for (int32_t record : g_Calls.records) {
            for (size_t i = 0; i < offsets.size(); ++i)
                if (offsets[i] == record)
                    out.push_back(static_cast<int32_t>(i));
        }
        return out;
    }
    // The frames the controller runs: the environment, then the pools' tick.
    void Frame(float dt)
    {
        m_Env->Update(dt);
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.enemyPool->MarkTick();
        s.enemyPool->TickAll(dt);
        s.effectPool->MarkTick();
        s.effectPool->TickAll(dt);
    }

    std::vector<int32_t> m_Roots;
    Ref<InGameControl> m_Control;
    Ref<EnemyPool> m_PlainPool;
    Ref<StageScenery> m_Scenery;
    Ref<MovePath> m_Path, m_Air, m_Ground;
    Ref<StageEnvironment> m_Env;
    Ref<PointScript> m_Script;
};

// Offsets of records written with the default layout.
std::vector<int32_t> Offsets(const std::vector<PlacementRecord>& records)
{
    std::vector<int32_t> out;
    int32_t at = 20;
    for (const PlacementRecord& r : records) {
        out.push_back(at);
        int32_t sum = 0;
        for (int32_t n : r.parts)
            sum += n;
        at += 184 + static_cast<int32_t>(r.parts.size()) * 16 + (r.behaviours >= 0 ? r.behaviours : sum) * 140;
    }
    return out;
}

} // namespace

TEST_F(Environment, SetupAppliesTheSceneryAndRestartPutsTheCameraAtThePathsStart)
{
    EXPECT_TRUE(m_Env->active);
    EXPECT_EQ(m_Scenery.Get(), m_Env->scenery.Get());
    EXPECT_EQ(m_Scenery->viewDistance, m_Control->backgroundCamera->get_farClipPlane());
    EXPECT_EQ(2, m_Control->backgroundCamera->get_clearFlags()) << "no skybox: a solid colour";
    EXPECT_FALSE(m_Env->scrolling);
    EXPECT_EQ(StageEnvironment::kRestartDepth, m_Env->depthValue);
    EXPECT_NEAR(m_Control->stagePosition.y - StageEnvironment::kRestartDepth, m_Env->GetGroundHeight(), 1e-3f);
    EXPECT_EQ(-1, m_Env->cursor.segment);
    EXPECT_EQ(1.0f, m_Env->speedMultiplier);
    const Vector3 start = m_Path->get_StartPoint();
    EXPECT_EQ(start.x, m_Control->stagePosition.x);
}

TEST_F(Environment, StartScrollTellsPointZeroBeforeAnyMovement)
{
    m_Env->StartScroll();
    ASSERT_EQ(1u, EnvironmentTests::g_Told.size());
    EXPECT_EQ(0, EnvironmentTests::g_Told[0]);
    EXPECT_EQ(0.0f, EnvironmentTests::g_ToldAtDistance[0]);
    EXPECT_EQ(0.0f, m_Env->scrolledDistance);
    EXPECT_TRUE(m_Env->scrolling);
    Frame(0.1f);
    EXPECT_NEAR(35.0f, m_Env->scrolledDistance, 1e-3f);
    EXPECT_NEAR(35.0f / 400.0f, m_Env->progress, 1e-6f);
    EXPECT_EQ(0, m_Env->get_PointIndex());
}

// Point 1 lies 100 units along; each wait mode from the frame the camera reaches it.
TEST_F(Environment, WaitsHoldTheCameraAsTheirModeSays)
{
    struct Case
    {
        int32_t mode;
        float time;
    };
    for (const Case c : {Case{0, 0.3f}, Case{1, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.mode);
        m_Env->Restart();
        m_Script->waitPoint = 1;
        m_Script->waitMode = c.mode;
        m_Script->waitTime = c.time;
        Ref<Game::Actor> blocker;
        if (c.mode == 1) {
            ASSERT_TRUE(InGameSystem::GetStatics().enemyPool->Spawn(kPlacedRow, blocker, 0, 0, 0));
        }
        m_Env->StartScroll();
        Frame(0.25f);
        Frame(0.25f); // passes point 1: snapped back onto it
        ASSERT_TRUE(m_Env->waiting);
        EXPECT_NEAR(100.0f, m_Env->scrolledDistance, 1e-2f);
        switch (c.mode) {
        case 0:
            // 0.3 s of the 0.5 s frame were left: the camera moves by that time's travel.
            Frame(0.5f);
            EXPECT_FALSE(m_Env->waiting);
            EXPECT_NEAR(100.0f + 105.0f, m_Env->scrolledDistance, 1e-2f);
            break;
        case 1:
            Frame(0.5f);
            Frame(0.5f);
            EXPECT_NEAR(100.0f, m_Env->scrolledDistance, 1e-2f) << "an enemy is active";
            blocker->Kill();
            Frame(0.0f); // the pool takes it back
            Frame(0.1f);
            EXPECT_FALSE(m_Env->waiting);
            EXPECT_NEAR(135.0f, m_Env->scrolledDistance, 1e-2f);
            break;
        default:
            Frame(1.0f);
            EXPECT_NEAR(100.0f, m_Env->scrolledDistance, 1e-2f) << "only Apply ends it";
            m_Env->Apply();
            Frame(0.1f);
            EXPECT_NEAR(135.0f, m_Env->scrolledDistance, 1e-2f);
            break;
        }
        EXPECT_FALSE(m_Env->pendingPoint);
        m_Script->waitPoint = -1;
    }
}

TEST_F(Environment, HoldWaitsUntilApplyAndLeavesAPendingPointAlone)
{
    m_Env->StartScroll();
    Frame(0.1f);
    m_Env->Hold();
    EXPECT_EQ(2, m_Env->waitMode);
    Frame(0.5f);
    EXPECT_NEAR(35.0f, m_Env->scrolledDistance, 1e-2f);
    m_Env->Apply();
    Frame(0.1f);
    EXPECT_NEAR(70.0f, m_Env->scrolledDistance, 1e-2f);
}

TEST_F(Environment, ALoopBackShiftsGroundObjectsByTheJump)
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    Ref<Game::Actor> grounded, flying, groundEffect, otherEffect;
    ASSERT_TRUE(s.enemyPool->Spawn(kPlacedRow, grounded, 10, 0, 0));
    ASSERT_TRUE(s.enemyPool->Spawn(kPlacedRow, flying, 20, 0, 0));
    static_cast<Game::InGame::PartsEnemy*>(grounded.Get())->SetFlag(StageEnvironment::kGroundAttached);
    ASSERT_TRUE(s.effectPool->Spawn(0, groundEffect, 30, 0, 0));
    ASSERT_TRUE(s.effectPool->Spawn(0, otherEffect, 40, 0, 0));
    groundEffect->get_gameObject()->set_layer(StageEnvironment::kGroundEffectLayer);
    otherEffect->get_gameObject()->set_layer(0);

    m_Script->loopPoint = 2; // at 200 units, sent back to point 1
    m_Script->loops = 1;
    m_Env->StartScroll();
    Frame(0.5f); // 175
    Frame(0.1f); // 210: loops back to 110
    EXPECT_NEAR(110.0f, m_Env->scrolledDistance, 1e-2f);
    // The jump: from where the frame's travel would have put the camera (210) to 110.
    const Vector3 shift = m_Env->jumpShift;
    EXPECT_NEAR(-100.0f, shift.x, 1e-3f);
    struct Case
    {
        Ref<Game::Actor> actor;
        float x;
        bool shifted;
    };
    for (const Case& c : {Case{grounded, 10, true}, Case{flying, 20, false}, Case{groundEffect, 30, true},
                          Case{otherEffect, 40, false}})
        EXPECT_NEAR(c.shifted ? c.x + shift.x : c.x, c.actor->get_transform()->get_localPosition().x, 1e-3f);
    Frame(0.5f);
    EXPECT_NEAR(285.0f, m_Env->scrolledDistance, 1e-2f) << "the second pass goes through";
}

TEST_F(Environment, PastThePathsEndTheScrollStopsAndRestartTwiceIsRestartOnce)
{
    m_Env->StartScroll();
    for (int i = 0; i < 12; ++i)
        Frame(0.1f); // 420 units: past the 400 of the path
    EXPECT_FALSE(m_Env->scrolling);
    EXPECT_EQ(1.0f, m_Env->progress);
    const size_t told = EnvironmentTests::g_Told.size();
    const float distance = m_Env->scrolledDistance;
    const float total = m_Env->totalScrollTime;
    Frame(0.5f);
    EXPECT_EQ(told, EnvironmentTests::g_Told.size()) << "no point handled";
    EXPECT_EQ(distance, m_Env->scrolledDistance);
    EXPECT_EQ(total, m_Env->totalScrollTime);

    auto state = [&] {
        const StageEnvironment& e = *m_Env;
        return std::vector<float>{float(e.scrolling),
                                  float(e.waiting),
                                  e.scrolledDistance,
                                  e.scrollTime,
                                  e.progress,
                                  float(e.readOffset),
                                  float(e.cursor.segment),
                                  e.depthValue,
                                  e.speedMultiplier,
                                  float(e.loopCounter),
                                  e.totalScrollTime,
                                  float(e.easedMove.running),
                                  m_Control->stagePosition.x,
                                  m_Control->stagePosition.y};
    };
    m_Env->Restart();
    const std::vector<float> once = state();
    m_Env->Restart();
    EXPECT_EQ(once, state());
    const StageEnvironment& twice = *m_Env;
    EXPECT_EQ(0.0f, twice.scrolledDistance);
    EXPECT_FALSE(m_Control->backgroundExtra->get_enabled());
}

TEST_F(Environment, PlacementsSpawnAsTheirTriggersPass)
{
    std::vector<PlacementRecord> records(7);
    records[0].trigger = 0.1f;
    records[0].x = 5;
    records[1].trigger = 0; // the same trigger
    records[1].path = 0;
    records[1].ground = 1;
    records[1].guns = 1;
    records[1].parts = {2, 1};
    records[2].trigger = 0.2f;
    records[2].spawn = 0;      // passed over
    records[3].trigger = 0.3f; // no children: passed for good while the clock runs
    records[4].trigger = 0;    // with children: spawns while the clock runs
    records[4].children = 2;
    records[4].path = 0;
    records[5].trigger = 0.5f;
    records[6].trigger = 0.9f;
    const std::vector<int32_t> at = Offsets(records);
    UseData(StageTests::WritePlacement(records));
    ASSERT_EQ(7, m_Env->checkedRecords);

    struct Step
    {
        float progress;
        bool clock;
        std::vector<int32_t> spawned; // all records spawned so far
    };
    const Step steps[] = {
        {0.05f, false, {}},
        {0.1f, false, {0, 1}},
        {0.25f, false, {0, 1}},
        {0.3f, true, {0, 1, 4}},
        {0.45f, false, {0, 1, 4}},
        {0.5f, false, {0, 1, 4, 5}},
        {0.15f, false, {0, 1, 4, 5}}, // looped back: the stretch spawns again
        {0.35f, false, {0, 1, 4, 5, 3, 4}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.progress);
        const bool back = step.progress < m_Env->progress;
        m_Env->progress = step.progress;
        if (back)
            m_Env->SeekStageData(false);
        m_Control->clockRunning = step.clock;
        m_Env->SpawnDue();
        EXPECT_EQ(step.spawned, SpawnedRecords(at));
    }
    m_Control->clockRunning = false;

    // Record 1: the ground path, turned to the stage root's heading, both parts' guns with
    // their first behaviour entries (part 0 owns entries 0-1, part 1 entry 2).
    ASSERT_GE(g_Calls.paths.size(), 3u);
    EXPECT_EQ(nullptr, g_Calls.paths[0]);
    EXPECT_EQ(m_Ground.Get(), g_Calls.paths[1]);
    EXPECT_EQ(m_Air.Get(), g_Calls.paths[2]);
    const int64_t firstBehaviour = at[1] + 184 + 2 * 16;
    EXPECT_EQ((std::vector<int64_t>{-firstBehaviour, -(1000000 + firstBehaviour + 2 * 140)}), g_Calls.guns);
}

TEST_F(Environment, DamagedPlacementDataLogsOnceAndSpawnsNothingPastTheFault)
{
    std::vector<PlacementRecord> good(3);
    good[0].trigger = 0.1f;
    good[1].trigger = 0.2f;
    good[1].parts = {1};
    good[2].trigger = 0.3f;
    const std::vector<uint8_t> clean = StageTests::WritePlacement(good);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* log;
        int32_t spawned;
    };
    std::vector<Case> cases;
    cases.push_back({"19 bytes", std::vector<uint8_t>(clean.begin(), clean.begin() + 19), "bad header", 0});
    {
        StageTests::PlacementLayout small;
        small.recordSize = 100;
        cases.push_back({"record size 100", StageTests::WritePlacement(good, small), "bad header", 0});
    }
    {
        std::vector<uint8_t> b = clean;
        StageTests::PutInt(b, 4, 50);
        cases.push_back({"count past the data", b, nullptr, 3});
    }
    for (int32_t parts : {-1, 0x7fffffff}) {
        std::vector<uint8_t> b = clean;
        StageTests::PutInt(b, Offsets(good)[1] + 176, parts);
        cases.push_back({parts < 0 ? "part count -1" : "part count 2^31-1", b, "record 1", 1});
    }
    {
        std::vector<uint8_t> b = clean;
        StageTests::PutInt(b, Offsets(good)[1] + 184 + 12, 5);
        cases.push_back({"behaviour sum over the stored", b, "record 1", 1});
    }
    {
        std::vector<uint8_t> b = clean;
        b.resize(b.size() - 10);
        cases.push_back({"cut in the last record", b, "record 2", 2});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Calls = EnvironmentTests::PlacedCalls();
        m_Env->progress = 0;
        LogCapture log(LogCapture::kConsoleSilenced);
        UseData(c.bytes);
        if (c.log != nullptr) {
            EXPECT_EQ(1u, log.Problems().size());
            EXPECT_TRUE(log.Contains(std::string("stage1_1")));
            EXPECT_TRUE(log.Contains(c.log));
        } else {
            EXPECT_TRUE(log.Problems().empty());
        }
        m_Env->progress = 1.0f;
        m_Env->SpawnDue();
        EXPECT_EQ(static_cast<size_t>(c.spawned), g_Calls.records.size());
        InGameSystem::GetStatics().enemyPool->DeactivateAll();
    }
}

TEST_F(Environment, ARecordOfAnotherEnemyOrAPathPastTheSceneryIsLoggedAndGoesOn)
{
    std::vector<PlacementRecord> records(2);
    records[0].trigger = 0.1f;
    records[0].path = 3; // the scenery has one air path
    records[1].trigger = 0.2f;
    UseData(StageTests::WritePlacement(records));
    LogCapture log(LogCapture::kConsoleSilenced);
    m_Env->progress = 0.15f;
    m_Env->SpawnDue();
    EXPECT_TRUE(log.Contains("stage1_1: record 0 names a path"));
    ASSERT_EQ(1u, g_Calls.paths.size());
    EXPECT_EQ(nullptr, g_Calls.paths[0]);

    Ref<EnemyPool> placed = InGameSystem::GetStatics().enemyPool;
    InGameSystem::GetStatics().enemyPool = m_PlainPool;
    log.Clear();
    m_Env->progress = 0.25f;
    m_Env->SpawnDue();
    EXPECT_TRUE(log.Contains("stage1_1: record 1 names no placement enemy"));
    m_PlainPool->MarkTick();
    m_PlainPool->TickAll(0);
    EXPECT_EQ(0, m_PlainPool->GetActiveCount());
    InGameSystem::GetStatics().enemyPool = placed;
}
