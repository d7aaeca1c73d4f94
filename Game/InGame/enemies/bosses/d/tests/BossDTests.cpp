// Boss D from the hub's enemy pool (row 58) with stand-in satellites at row 59, ticked by the
// player loop at the fixed step: the opening's phases, the formation patterns of each stage
// and the final gun, a stage falling while the player is dead, the satellites kept by id,
// what deactivation gives back, and the stage's numbered events its defeat runs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/d/BossD.h"
#include "Game/InGame/enemies/bosses/d/EnemyBehaviour046.h"
#include "Game/InGame/stage/PathPointEvent.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace BossDTests {

// A satellite that notes its orders and is idle once its step has had `busyFrames` frames.
class StandIn final : public Game::InGame::PartsEnemy, public virtual Game::InGame::ISatellite
{
    TARNIC_CLASS(StandIn, Game::InGame::PartsEnemy)

public:
    void OnInit() override { SetupParts(); }
    void OnRelease() override {}
    void OnActivate(int32_t) override
    {
        Reset();
        m_Steps.clear();
        m_Left = 0;
    }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override
    {
        if (m_Left > 0)
            --m_Left;
        return true;
    }
    void SetHost(Ref<Game::InGame::PartsEnemy> host, int32_t slot) override
    {
        m_Host = host.Get();
        m_Slot = slot;
    }
    void StartStep(int32_t index, int32_t) override
    {
        m_Steps.push_back(index);
        m_Left = 3;
    }
    bool IsIdle() override { return m_Left == 0; }

    Game::InGame::PartsEnemy* m_Host = nullptr;
    int32_t m_Slot = -1;
    int32_t m_Left = 0;
    // The orders given, in a plain array: a managed object's heap members are never freed
    // (the collector runs no destructors).
    struct StepLog
    {
        int32_t values[256];
        size_t count = 0;
        void clear() { count = 0; }
        void push_back(int32_t v)
        {
            if (count < 256)
                values[count++] = v;
        }
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        operator std::vector<int32_t>() const { return std::vector<int32_t>(values, values + count); }
    };
    StepLog m_Steps;
};

void AddParticleRenderer(Ref<VorlaEngine::GameObject> object);

// An explosion of the effect pool that notes where it was placed, in the order taken.
std::vector<VorlaEngine::Vector3>* g_Blasts = nullptr;
class Blast final : public Game::Actor
{
    TARNIC_CLASS(Blast, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override
    {
        if (g_Blasts != nullptr)
            g_Blasts->push_back(m_LocalPosition);
    }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

} // namespace BossDTests

TARNIC_DEFINE_CLASS(BossDTests::Blast, "GameTests", "Blast", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(BossDTests::StandIn, "GameTests", "StandIn",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, BossDTests::StandIn, Game::InGame::ISatellite); })

namespace {

using namespace Game::InGame;
using BossDTests::StandIn;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class BossDFight : public FireIntervalTests::FireIntervalTest
{
protected:
    // Boss D at row 58 and `satellites` stand-ins at row 59 of the hub's enemy pool; the boss
    // spawned at `at`.
    void MakeBoss(int32_t satellites, Vector3 at = Vector3(0, 0, 0))
    {
        Ref<GameObject> boss = Object("Boss D", nullptr);
        Ref<GameObject> body = Object("Body", boss);
        Ref<GameObject> frame = Object("Frame", body);
        Ref<GameObject> model = Object("Model", frame);
        Ref<GameObject> core = Object("Core", model);
        core->AddComponent<VorlaEngine::SpriteRenderer>();
        core->AddComponent<EnemyPart>();
        Ref<GameObject> mount = Object("Mount", core);
        Ref<EnemyBehaviour046> gun = Object("Gun", mount)->AddComponent<EnemyBehaviour046>();
        gun->m_GunPortCount = 1;
        gun->m_GunPortOffsets = Array<Vector3>::New(1);
        Ref<BossD> d = boss->AddComponent<BossD>();
        d->StageHitPoints = Array<int32_t>::New(3);
        d->StageScores = Array<int32_t>::New(3);
        for (int32_t i = 0; i < 3; ++i) {
            d->StageHitPoints[i] = 100;
            d->StageScores[i] = 1000;
        }
        d->TimeLimit = 200;
        d->Body = body->get_transform();
        d->Frame = frame->get_transform();
        d->Model = model->get_transform();
        boss->SetActive(false);

        Ref<GameObject> satellite = Object("Satellite", nullptr);
        satellite->AddComponent<StandIn>();
        satellite->SetActive(false);

        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(60);
        for (int32_t i = 0; i < 60; ++i)
            definition->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(
                tarnic_string_new("row"), i == 58 ? boss : (i == 59 ? satellite : nullptr),
                i == 58 ? 1 : (i == 59 ? satellites : 0));
        m_Enemies = TarnicNew<EnemyPool>();
        m_Enemies->Create(EnemyPool::kKind, definition);
        Statics().enemyPool = m_Enemies;
        PatternTests::g_FrameHook = [this](float dt) {
            m_Pool->MarkTick();
            m_Enemies->TickAll(dt);
            m_Pool->TickAll(dt);
        };
        Ref<Game::Actor> actor;
        ASSERT_TRUE(m_Enemies->Spawn(58, actor, at.x, at.y, at.z));
        m_Boss = Ref<BossD>(static_cast<BossD*>(actor.Get()));
    }
    std::vector<StandIn*> Satellites()
    {
        std::vector<StandIn*> out;
        Array<Ref<Game::Actor>>* slots = m_Enemies->GetRowInstances(59).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                out.push_back(static_cast<StandIn*>(slots->Data()[j].Get()));
        return out;
    }
    // The patterns ordered after the entry, until `count` are seen or 30 s have passed.
    std::vector<int32_t> Patterns(size_t count)
    {
        Run(1);
        if (Satellites().empty()) {
            ADD_FAILURE() << "no satellite launched";
            return {};
        }
        StandIn* first = Satellites()[0];
        for (int i = 0; i < 1800 && first->m_Steps.size() < count + 1; ++i)
            Run(1);
        std::vector<int32_t> steps = first->m_Steps;
        if (steps.empty())
            return {};
        EXPECT_EQ(0, steps[0]) << "the entry first";
        return std::vector<int32_t>(steps.begin() + 1, steps.end());
    }

    Ref<BossD> m_Boss;
};

TEST_F(BossDFight, OpeningPassesTheTimeLeftOverToItsNextPhase)
{
    MakePool(50, 10);
    MakeBoss(6);
    Run(1);
    ASSERT_EQ(1, m_Boss->Phase);
    EXPECT_EQ(6u, Satellites().size());
    for (StandIn* s : Satellites())
        EXPECT_EQ(m_Boss.Get(), s->m_Host);
    Frame(0.25);
    EXPECT_EQ(2, m_Boss->Phase);
    EXPECT_NEAR(0.05f, m_Boss->StepTime, 1e-4f);
}

// The kept effect the opening waits on may stand active for ever (the stage's sprite pair
// fader, idle until commanded): the opening gives it up to 3 s, then orders the satellites in
// and, once they are idle, starts the fight (parts hittable, the clock running).
TEST_F(BossDFight, AnIntroEffectThatNeverEndsHoldsTheOpeningAtMostThreeSeconds)
{
    MakePool(50, 10);
    MakeBoss(6);
    Statics().effectPool = TarnicNew<EffectPool>();
    Statics().control->keptEffects = Array<Ref<Game::Actor>>::New(5);
    Statics().control->keptEffects[4] = m_Boss; // an actor that stays active
    Run(1);
    StandIn* first = Satellites().at(0);
    Frame(0.2);
    Frame(0.3);
    Frame(1.5); // phase 3: the intro effect taken
    ASSERT_EQ(3, m_Boss->Phase);
    for (int i = 0; i < 170; ++i)
        Run(1);
    EXPECT_EQ(3, m_Boss->Phase) << "still within its 3 s";
    EXPECT_TRUE(first->m_Steps.empty());
    for (int i = 0; i < 20; ++i)
        Run(1);
    ASSERT_FALSE(first->m_Steps.empty()) << "the satellites ordered in after 3 s";
    EXPECT_EQ(0, first->m_Steps.values[0]);
    for (int i = 0; i < 10; ++i)
        Run(1);
    EXPECT_TRUE(Statics().control->get_ClockRunning()) << "the fight on once they are idle";
}

TEST_F(BossDFight, EachStageHasItsPatternsAndTheLastFiresTheFinalGun)
{
    struct Case
    {
        int32_t stage;
        std::vector<int32_t> patterns;
    };
    MakePool(400, 40);
    for (const Case& c : {Case{0, {1, 2, 3, 4, 1}}, Case{1, {5, 6, 7, 8, 5}}}) {
        MakeBoss(6);
        m_Boss->StageIndex = c.stage;
        EXPECT_EQ(c.patterns, Patterns(c.patterns.size())) << c.stage;
        Clear();
    }
    // The last stage: pattern 9, and the final gun begun to fire 1.5000299 s on.
    MakeBoss(6);
    m_Boss->StageIndex = 2;
    EXPECT_EQ((std::vector<int32_t>{9}), Patterns(1));
    Ref<EnemyBehaviour046> gun = m_Boss->FinalGun;
    ASSERT_TRUE(gun);
    EXPECT_TRUE(gun->get_IsBusy());
    // Commanded in the frame the pattern was ordered, it fires its first volley 1.5000299 s on.
    Run(89);
    EXPECT_EQ(0, gun->m_VolleyCount) << "nothing before 1.5 s";
    Run(4);
    EXPECT_EQ(1, gun->m_VolleyCount) << "the first volley at 1.5 s";
    Run(107);
    EXPECT_EQ((std::vector<int32_t>{0, 9}), std::vector<int32_t>(Satellites()[0]->m_Steps))
        << "the last stage stays on it";
    EXPECT_GT(gun->m_VolleyCount, 0);
}

TEST_F(BossDFight, AStageFallingWhileThePlayerIsDeadChangesNothing)
{
    MakePool(50, 10);
    MakeBoss(6);
    Statics().playerManager = TarnicNew<PlayerManager>();
    Run(5);
    const int32_t phase = m_Boss->Phase;
    m_Boss->ApplyDamage(0, 100, false, 1.0f);
    EXPECT_EQ(0, m_Boss->StageIndex);
    EXPECT_EQ(phase, m_Boss->Phase);
    for (StandIn* s : Satellites())
        EXPECT_FALSE(s->HasFlag(PartsEnemy::kDestroyed));
}

TEST_F(BossDFight, MissingOrDeadSatellitesCountAsIdleAndGetNoOrders)
{
    MakePool(50, 10);
    MakeBoss(4); // the pool gives only four of the six
    Run(1);
    std::vector<StandIn*> four = Satellites();
    ASSERT_EQ(4u, four.size());
    four[1]->Deactivate(); // one dies before the entry
    Patterns(1);
    for (size_t i = 0; i < four.size(); ++i) {
        if (i == 1) {
            EXPECT_TRUE(four[i]->m_Steps.empty()) << "no order for a dead satellite";
        } else {
            ASSERT_GE(four[i]->m_Steps.size(), 2u) << i;
        }
    }
}

// The last stage falls: the defeat's twenty bursts each place two explosions (effect rows 4
// and 5) at the core plus one of the five star offsets and a random jitter; the debris burst
// (row 8) goes with the first explosion of the even bursts and the second of the odd ones.
TEST_F(BossDFight, TheDefeatsDebrisGoesWithTheFirstBlastOfEvenBurstsAndTheSecondOfOdd)
{
    MakePool(50, 10);
    Ref<GameObject> background = Object("Background", nullptr);
    Statics().control->backgroundCamera = background->AddComponent<VorlaEngine::Camera>();
    background->get_transform()->set_position(Vector3(0, 1000, 0));
    background->get_transform()->set_localEulerAngles(Vector3(90, 0, 0));
    Ref<GameObject> blast = Object("Blast", nullptr);
    blast->AddComponent<BossDTests::Blast>();
    blast->SetActive(false);
    Ref<GameObject> debris = Object("Debris", nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        Ref<GameObject> child = Object("System", debris);
        Ref<VorlaEngine::ParticleSystem> system = child->AddComponent<VorlaEngine::ParticleSystem>();
        BossDTests::AddParticleRenderer(child);
        system->set_playOnAwake(false);
        system->set_emissionRate(0);
    }
    debris->AddComponent<ParticleBurst>();
    debris->SetActive(false);
    Ref<Game::DataAsset> rows = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
    rows->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(9);
    for (int32_t i = 0; i < 9; ++i)
        rows->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"),
                                                               i == 4 || i == 5 ? blast : (i == 8 ? debris : nullptr),
                                                               i == 4 || i == 5 ? 64 : (i == 8 ? 96 : 0));
    HxLib::HxUtility::BindParticleHooks();
    Ref<EffectPool> effects = TarnicNew<EffectPool>();
    effects->Create(10, rows);
    Statics().effectPool = effects;

    MakeBoss(6);
    Run(5);
    m_Boss->StageIndex = 2;
    m_Boss->SetHitPoints(10);
    m_Boss->ApplyDamage(0, 100, false, 1.0f);
    ASSERT_EQ(3, m_Boss->StageIndex) << "the last stage fell";
    std::vector<Vector3> blasts;
    BossDTests::g_Blasts = &blasts;
    std::vector<Vector3> pieces;
    std::vector<uint64_t> seen;
    // The debris bursts taken since the last look (none is given back: the effects are not ticked).
    auto newDebris = [&](bool note) {
        Array<Ref<Game::Actor>>* slots = effects->GetRowInstances(8).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j) {
            Game::Actor* a = slots->Data()[j].Get();
            if (a == nullptr || !a->IsActive() || std::find(seen.begin(), seen.end(), a->m_Id.GetRaw()) != seen.end())
                continue;
            seen.push_back(a->m_Id.GetRaw());
            if (note)
                pieces.push_back(a->m_LocalPosition);
        }
    };
    for (int f = 0; f < 400 && m_Boss->BurstCount < 20; ++f) {
        const int32_t before = m_Boss->BurstCount;
        Run(1);
        // The wreck's own explosions (a debris burst a frame) come first, before any burst.
        newDebris(m_Boss->BurstCount > before);
    }
    BossDTests::g_Blasts = nullptr;
    ASSERT_EQ(20, m_Boss->BurstCount);
    ASSERT_EQ(40u, blasts.size());
    ASSERT_EQ(20u, pieces.size());
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Vector3 with = blasts[2 * k + k % 2];
        const Vector3 other = blasts[2 * k + 1 - k % 2];
        EXPECT_NEAR(0, Vector3::Distance(with, pieces[k]), 1e-3f) << k;
        EXPECT_GT(Vector3::Distance(other, pieces[k]), 1e-3f) << k << ": the two blasts apart";
    }
    Statics().effectPool = nullptr;
    HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    hooks.PlayParticle = hooks.StopParticle = hooks.IsParticleAlive = hooks.ClearParticle = nullptr;
    for (int32_t r = 0; r < 9; ++r) {
        Array<Ref<Game::Actor>>* slots = effects->GetRowInstances(r).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->m_NativeObject != nullptr)
                DestroyObjectImmediate(
                    static_cast<::Object*>(ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
    }
}

// The last stage falls: the stage environment runs its event 1 as the defeat begins (the
// sinking's first frame) and its event 3 with the boss gone, after the twenty bursts and the
// first screen effect; each numbered event here sets the ground depth to its own value.
TEST_F(BossDFight, TheDefeatRunsTheStagesEventOneAsItBeginsAndThreeOnceTheBossIsGone)
{
    MakePool(50, 10);
    Ref<GameObject> background = Object("Background", nullptr);
    Statics().control->backgroundCamera = background->AddComponent<VorlaEngine::Camera>();
    Ref<StageEnvironment> stage = TarnicNew<StageEnvironment>();
    stage->mainLightTransform = Object("Light", nullptr)->get_transform();
    stage->scenery = Object("Scenery", nullptr)->AddComponent<StageScenery>();
    const float depths[4] = {100, 11, 200, 33};
    stage->scenery->events = Array<Ref<PathPointEvent>>::New(4);
    for (int32_t i = 0; i < 4; ++i) {
        Ref<PathPointEvent> e = TarnicNew<PathPointEvent>();
        e->enabled = e->depthSwitch = true;
        e->depthValue = depths[i];
        stage->scenery->events[i] = e;
    }
    stage->depthValue = -1;
    Statics().stageEnvironment = stage;

    MakeBoss(6);
    Run(5);
    m_Boss->StageIndex = 2;
    m_Boss->SetHitPoints(10);
    LogCapture log;
    m_Boss->ApplyDamage(0, 100, false, 1.0f);
    ASSERT_EQ(3, m_Boss->StageIndex) << "the last stage fell";
    EXPECT_FLOAT_EQ(-1, stage->depthValue) << "nothing before the defeat's first frame";
    // The depth seen as each phase of the defeat is entered.
    std::vector<std::pair<int32_t, float>> entered;
    int32_t phase = m_Boss->Phase;
    for (int f = 0; f < 600 && phase != 4; ++f) {
        Run(1);
        if (m_Boss->Phase != phase) {
            phase = m_Boss->Phase;
            entered.emplace_back(phase, stage->depthValue);
        }
    }
    const std::vector<std::pair<int32_t, float>> expected = {{1, 11}, {2, 11}, {3, 11}, {4, 33}};
    EXPECT_EQ(expected, entered);
    EXPECT_FALSE(m_Boss->get_gameObject()->get_activeSelf()) << "event 3 comes with the boss gone";
    EXPECT_EQ(0, log.Count("Stage event")) << "both events are in the list";
}

TEST_F(BossDFight, DeactivationGivesBackTheLightAndTheSkyboxClear)
{
    MakePool(50, 10);
    Ref<GameObject> light = Object("Light", nullptr);
    light->get_transform()->set_localEulerAngles(Vector3(50, 30, 0));
    const VorlaEngine::Quaternion before = light->get_transform()->get_localRotation();
    Statics().stageEnvironment = TarnicNew<StageEnvironment>();
    Statics().stageEnvironment->mainLightTransform = light->get_transform();
    Ref<GameObject> background = Object("Background", nullptr);
    Statics().control->backgroundCamera = background->AddComponent<VorlaEngine::Camera>();
    MakeBoss(6);
    Run(2);
    EXPECT_EQ(2, Statics().control->backgroundCamera->get_clearFlags());
    EXPECT_NEAR(1,
                std::fabs(VorlaEngine::Quaternion::Dot(VorlaEngine::Quaternion::Euler(120, 0, 0),
                                                       light->get_transform()->get_localRotation())),
                1e-5f);
    const std::vector<StandIn*> six = Satellites();
    m_Boss->Deactivate();
    EXPECT_EQ(1, Statics().control->backgroundCamera->get_clearFlags());
    EXPECT_NEAR(1, std::fabs(VorlaEngine::Quaternion::Dot(before, light->get_transform()->get_localRotation())), 1e-5f);
    EXPECT_TRUE(Satellites().empty()) << "the satellites go with it";
}

} // namespace

namespace {

// The boss comes in at its stage's entry position (0, 803.048, -480): it and its satellites
// stand in one scaled frame under the stage root and go back to the pool on deactivation. The
// background camera stands 235.5589 over the root, looks down with 60 degrees of the
// screen's height (375:667), and the ground is 983.8 under it: the boss and the formations'
// outermost points (the circuit's outer shooters and corners, the first formation's top,
// the regroup's sides, the entry, the swing's hop) must lie inside that view.
TEST_F(BossDFight, TheBossAndItsSatellitesStandInAScaledFrameInsideTheView)
{
    MakePool(50, 10);
    Ref<GameObject> root = Object("Stage Root", nullptr);
    root->get_transform()->set_position(Vector3(40, 748.246f, 4500));
    Statics().control->stageRoot = root->get_transform();
    const Vector3 entry(0, 803.048f, -480);
    MakeBoss(6, entry);
    Run(2);
    Ref<VorlaEngine::Transform> frame = m_Boss->get_transform()->get_parent();
    ASSERT_TRUE(frame);
    EXPECT_EQ(root->get_transform().Get(), frame->get_parent().Get());
    EXPECT_NEAR(BossD::kFrameScale, m_Boss->get_transform()->get_lossyScale().x, 1e-5f);
    ASSERT_EQ(6u, Satellites().size());
    for (StandIn* satellite : Satellites()) {
        EXPECT_EQ(frame.Get(), satellite->get_transform()->get_parent().Get());
        EXPECT_EQ(m_Boss.Get(), satellite->m_Host);
    }

    const float tanHalf = std::tan(30 * 3.14159265f / 180);
    const float aspect = 375.0f / 667.0f;
    struct Case
    {
        const char* what;
        Vector3 local;    // in the frame
        float widthShare; // of the half-width the point may reach
    };
    const Case cases[] = {
        {"the boss", entry, 0.2f},
        {"circuit A's outer shooter", Vector3(370, 1063.048f, -310), 0.9f},
        {"circuit A's other shooter", Vector3(-370, 1063.048f, -310), 0.9f},
        {"the circuits' far corner", Vector3(300, 1063.048f, -1150), 0.8f},
        {"the circuits' near corner", Vector3(-300, 1063.048f, -350), 0.8f},
        {"the first formation's top", Vector3(-280, 1041.835f, -361.213f), 0.8f},
        {"the regroup's side", Vector3(294.64f, 1041.835f, -651.213f), 0.8f},
        {"the entry's end", Vector3(220, 1063.048f, -580), 0.7f},
        {"the swing's hop", Vector3(-219.64f, 1091.835f, -501.213f), 0.7f},
    };
    StandIn* probe = Satellites()[0];
    for (const Case& c : cases) {
        probe->SetPosition(c.local.x, c.local.y, c.local.z);
        const Vector3 at = root->get_transform()->InverseTransformPoint(probe->get_transform()->get_position());
        const float depth = 235.5589f - at.y;
        EXPECT_GT(depth, 0) << c.what;
        EXPECT_LT(depth, 983.8f - 30) << c.what << ": over the ground";
        const float halfHeight = depth * tanHalf;
        EXPECT_LT(std::fabs(at.x), c.widthShare * halfHeight * aspect) << c.what;
        // Over the craft's part of the screen (its lower third) and under the score line.
        EXPECT_GT(at.z, -0.4f * halfHeight) << c.what;
        EXPECT_LT(at.z, 0.85f * halfHeight) << c.what;
    }
    const Vector3 boss = root->get_transform()->InverseTransformPoint(m_Boss->get_transform()->get_position());
    EXPECT_GT(boss.z, 0) << "the boss in the upper half";
    m_Boss->Deactivate();
    EXPECT_NE(frame.Get(), m_Boss->get_transform()->get_parent().Get()) << "back with the pool";
}

} // namespace
