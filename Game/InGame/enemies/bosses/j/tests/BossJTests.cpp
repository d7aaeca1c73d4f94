// Boss J from the enemy pool, ticked in the player loop at the fixed step: the entry's hold
// before the battle, the afterimage trail, the cycle driver, the dive's carried rest, the
// closing attack after time-up, the defeat with and without the dialogue option and the
// particle systems the entry and the defeat play and stop (through the boot's hooks).
#include <cmath>

#include "Game/InGame/effects/AfterimageTrail.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/base/ILaunchedEnemy.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour112.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour114.h"
#include "Game/InGame/enemies/behaviours/EnemyBehaviour115.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/enemies/bosses/j/BossJ.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour109.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour110.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour111.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113B.h"
#include "Game/InGame/enemies/bosses/j/EnemyBehaviour114B.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace BossJTests {

// The enemy of row 64: notes the pattern and step it is launched with and lives on until
// it is destroyed.
class LaunchedEnemy final : public Game::InGame::PartsEnemy, public virtual Game::InGame::ILaunchedEnemy
{
    TARNIC_CLASS_WITH_CTORS(LaunchedEnemy, Game::InGame::PartsEnemy)
    LaunchedEnemy() : m_Pattern(-1), m_Dt(-1), m_Launches(0) {}
    void OnInit() override { SetupParts(); }
    void OnRelease() override {}
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return !HasFlag(kDestroyed); }
    void OnDestroyed(int32_t) override {}
    bool Launch(int32_t pattern, float dt) override
    {
        m_Pattern = pattern;
        m_Dt = dt;
        ++m_Launches;
        return true;
    }
    int32_t m_Pattern;
    float m_Dt;
    int32_t m_Launches;
};

} // namespace BossJTests

TARNIC_DEFINE_CLASS(BossJTests::LaunchedEnemy, "GameTests", "LaunchedEnemy", [](TarnicClassBuilder& b) {
    TarnicAddConstructor<BossJTests::LaunchedEnemy>(b);
    TARNIC_IMPLEMENTS(b, BossJTests::LaunchedEnemy, Game::InGame::ILaunchedEnemy);
})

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

namespace {

using namespace Game::InGame;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class BossJFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        VorlaEngine::Random::InitState(4711);
        BossTests::WorldDriver::g_BeforeTick = [this] { m_Gauge->Update(1.0f / 60); };
        BossTests::WorldDriver::g_Hook = [this] {
            if (m_Effects)
                m_Effects->TickAll(1.0f / 60);
        };
        m_Texture = TarnicNew<VorlaEngine::Texture2D>(64, 64);
        for (int i = 0; i < 6; ++i)
            m_Sprites.push_back(VorlaEngine::Sprite::Create(m_Texture, VorlaEngine::Rect(0, 0, 64, 64),
                                                            VorlaEngine::Vector2(0.5f, 0.5f)));
        MakeEffects();
        HxLib::HxUtility::BindParticleHooks();
    }
    void TearDown() override
    {
        HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
        hooks.PlayParticle = hooks.StopParticle = hooks.IsParticleAlive = hooks.ClearParticle = nullptr;
        BossTests::WorldDriver::g_Hook = nullptr;
        DestroyPool(m_Effects);
        m_Effects = nullptr;
        for (const Ref<VorlaEngine::Sprite>& sprite : m_Sprites)
            VorlaEngine::Object::DestroyImmediate(sprite);
        m_Sprites.clear();
        VorlaEngine::Object::DestroyImmediate(m_Texture);
        m_Texture = nullptr;
        BossTest::TearDown();
    }
    void MakeEffects()
    {
        Ref<Game::DataAsset> list = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(24);
        for (int32_t i = 0; i < 24; ++i) {
            Ref<GameObject> prefab = Object("Effect", nullptr);
            prefab->AddComponent<VorlaEngine::SpriteRenderer>();
            prefab->AddComponent<SpritePart>();
            prefab->SetActive(false);
            list->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab, i == 19 ? 120 : 2);
        }
        m_Effects = TarnicNew<EffectPool>();
        m_Effects->Create(10, list);
        InGameSystem::GetStatics().effectPool = m_Effects;
    }
    int32_t Afterimages()
    {
        int32_t n = 0;
        Array<Ref<Game::Actor>>* slots = m_Effects->GetRowInstances(19).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            n += slots->Data()[j] && slots->Data()[j]->IsActive() ? 1 : 0;
        return n;
    }
    Ref<Game::SpriteAnimator> Animator(const char* name, Ref<GameObject> parent)
    {
        Ref<GameObject> object = Object(name, parent);
        object->AddComponent<VorlaEngine::SpriteRenderer>();
        return object->AddComponent<Game::SpriteAnimator>();
    }
    // Six clips of one picture each (clip c shows sprite c), set on the live animator.
    void FillClips(Game::SpriteAnimator* a)
    {
        a->m_Clips = Array<Game::ANIM_PARAM>::New(6);
        for (int32_t c = 0; c < 6; ++c) {
            a->m_Clips[c].loop = true;
            a->m_Clips[c].interval = 4;
            a->m_Clips[c].frameCount = 1;
            a->m_Clips[c].sprites = Array<Ref<VorlaEngine::Sprite>>::New(1);
            a->m_Clips[c].sprites[0] = m_Sprites[c];
        }
    }
    template <class T> void Gun(Ref<GameObject> core, const char* name)
    {
        Ref<T> b = Object(name, core)->AddComponent<T>();
        b->m_GunPortOffsets = Array<Vector3>::New(1);
        b->m_GunPortOffsets[0] = Vector3(0, 0, -5);
        b->m_GunPortCount = 1;
    }
    // A looping particle system with its renderer, not playing; it emits nothing, so a stop
    // ends its play at once.
    Ref<VorlaEngine::ParticleSystem> System(Ref<GameObject> parent, const char* name)
    {
        Ref<GameObject> object = Object(name, parent);
        Ref<VorlaEngine::ParticleSystem> system = object->AddComponent<VorlaEngine::ParticleSystem>();
        AddComponent(*static_cast<::GameObject*>(object->GetNativeObjectPtr()), ::ParticleSystemRenderer::kClassID);
        system->set_playOnAwake(false);
        system->set_loop(true);
        system->set_emissionRate(0);
        return system;
    }
    // Boss J with both animators, a wreck renderer, two satellites and (unless `bare`) its
    // nine behaviours on the core part.
    Ref<BossJ> MakeBoss(bool bare = false, float timeLimit = 150, bool withLaunched = false)
    {
        Ref<GameObject> prefab = Object("Boss J", nullptr);
        Ref<BossJ> boss = prefab->AddComponent<BossJ>();
        Ref<GameObject> core = Part("Core", prefab, Vector3(0, 0, 0), 40)->get_gameObject();
        if (!bare) {
            Gun<EnemyBehaviour113>(core, "Spiral");
            Gun<EnemyBehaviour111>(core, "Drones");
            Gun<EnemyBehaviour114>(core, "Edge Run");
            Gun<EnemyBehaviour114B>(core, "Side Wall");
            Gun<EnemyBehaviour115>(core, "Barrel");
            Gun<EnemyBehaviour113B>(core, "Edge Wall");
            Gun<EnemyBehaviour109>(core, "Rings");
            Gun<EnemyBehaviour110>(core, "Fan");
            Gun<EnemyBehaviour112>(core, "Split");
        }
        boss->arrivalAnimator = Animator("Arrival", prefab);
        boss->battleAnimator = Animator("Battle", prefab);
        Ref<GameObject> wreck = Object("Wreck", prefab);
        boss->wreckRenderer = wreck->AddComponent<VorlaEngine::SpriteRenderer>();
        Ref<GameObject> particles = Object("Particles", prefab);
        boss->particleRoot = particles->get_transform();
        System(particles, "Exhaust");
        boss->particleA = System(prefab, "Wreck Smoke");
        boss->particleB = System(prefab, "Glow");
        boss->particleB->GetComponent<VorlaEngine::Renderer>()->set_enabled(false);
        boss->satellites = Array<Ref<VorlaEngine::Transform>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            Ref<GameObject> s = Object("Satellite", prefab);
            s->AddComponent<VorlaEngine::SpriteRenderer>();
            boss->satellites[i] = s->get_transform();
        }
        boss->StageHitPoints = Array<int32_t>::New(1);
        boss->StageHitPoints[0] = 1000;
        boss->StageScores = Array<int32_t>::New(1);
        boss->TimeLimit = timeLimit;
        if (withLaunched)
            MakePoolWithLaunched(prefab);
        else
            MakeEnemyPool(prefab);
        Ref<BossJ> live = SpawnBoss<BossJ>();
        if (live) {
            FillClips(live->arrivalAnimator.Get());
            FillClips(live->battleAnimator.Get());
        }
        return live;
    }
    // The enemy pool with the boss at row 0 and one launched enemy at row 64 (rows between
    // hold none).
    void MakePoolWithLaunched(Ref<GameObject> prefab)
    {
        prefab->SetActive(false);
        Ref<GameObject> launched = Object("Launched", nullptr);
        launched->AddComponent<BossJTests::LaunchedEnemy>();
        launched->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(BossJ::kSpawnedRow + 1);
        for (int32_t r = 0; r <= BossJ::kSpawnedRow; ++r)
            definition->m_Entries[r] = TarnicNew<Game::DataAsset::Entry>(
                tarnic_string_new(r == 0 ? "boss" : "launched"), r == 0 ? prefab : launched,
                r == 0 || r == BossJ::kSpawnedRow ? 1 : 0);
        m_Enemies = TarnicNew<EnemyPool>();
        m_Enemies->Create(EnemyPool::kKind, definition);
        InGameSystem::GetStatics().enemyPool = m_Enemies;
    }
    BossJTests::LaunchedEnemy* ActiveLaunched()
    {
        Array<Ref<Game::Actor>>* slots = m_Enemies->GetRowInstances(BossJ::kSpawnedRow).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                return static_cast<BossJTests::LaunchedEnemy*>(slots->Data()[j].Get());
        return nullptr;
    }
    static int32_t Running(const BossJ& boss)
    {
        const Game::ActionQueue& q = *boss.machine->Queue.Get();
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < BossJ::kStepCount; ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == boss.machine->Steps[i].Get())
                return i;
        return -2;
    }
    bool RunUntil(int limit, const std::function<bool()>& done)
    {
        for (int i = 0; i < limit && !done(); ++i)
            Frames(1);
        return done();
    }

    Ref<EffectPool> m_Effects;
    std::vector<Ref<VorlaEngine::Sprite>> m_Sprites;
    Ref<VorlaEngine::Texture2D> m_Texture;
};

TEST_F(BossJFight, TheEntryLeavesAfterimagesOnItsSecondLegAndHoldsStillBeforeTheBattle)
{
    Ref<BossJ> boss = MakeBoss();
    ASSERT_TRUE(boss);
    EXPECT_EQ(BossJ::kEntry, Running(*boss));
    Frames(300);
    EXPECT_TRUE(boss->HasFlag(BossJ::kArrivalForm));
    EXPECT_EQ(0, Afterimages()) << "no afterimages on the first leg";
    ASSERT_TRUE(RunUntil(400, [&] { return boss->machine->State == 2; })) << boss->machine->State;
    Frames(60);
    EXPECT_GT(Afterimages(), 2) << "the second leg leaves afterimages";
    ASSERT_TRUE(RunUntil(100, [&] { return boss->machine->State == 3; }));
    EXPECT_FALSE(boss->HasFlag(BossJ::kArrivalForm)) << "the battle form";
    EXPECT_EQ(boss->battleAnimator->GetRenderer().Get(), boss->mainRenderer.Get());
    const Vector3 hold = boss->basePosition;
    int still = 0;
    while (still < 200 && boss->basePosition.x == hold.x && boss->basePosition.z == hold.z) {
        Frames(1);
        ++still;
    }
    EXPECT_NEAR(1.3, still / 60.0, 0.05) << "about 1.3 s still before the first battle move";
    ASSERT_TRUE(RunUntil(200, [&] { return m_Control->get_ClockRunning(); }));
    EXPECT_TRUE(boss->Parts[0]->IsCollisionEnabled());
    EXPECT_NEAR(20, boss->basePosition.z, 1e-3f);
}

TEST_F(BossJFight, AFrameOfSeveralSpacingsLeavesOneAfterimagePerSpacingAndCarriesTheRest)
{
    Ref<BossJ> boss = MakeBoss(true);
    Ref<AfterimageTrail> trail = boss->trail;
    trail->Restart(Vector3(0, 0, 0));
    EXPECT_EQ(3, trail->Advance(Vector3(17.5f, 0, 0), 5, false, m_Sprites[0], 0));
    EXPECT_NEAR(15, trail->point.x, 1e-4f) << "each afterimage at the exact spacing";
    EXPECT_NEAR(2.5f, trail->distance, 1e-4f);
    EXPECT_EQ(1, trail->Advance(Vector3(0, 0, 2.6f), 5, false, m_Sprites[0], 0)) << "the rest carries";
    EXPECT_NEAR(5, trail->point.z, 1e-4f);
    EXPECT_EQ(0, trail->Advance(Vector3(12, 0, 0), 5, true, m_Sprites[0], 0)) << "held: no copy";
    EXPECT_EQ(0, trail->Advance(Vector3(0, 0, 0), 5, false, m_Sprites[0], 0));
    EXPECT_TRUE(std::isfinite(trail->point.x)) << "no movement, no NaN";
}

TEST_F(BossJFight, TheCycleDriverNeverStacksACopyOfItself)
{
    LogCapture log; // the bare boss lacks its behaviours
    Ref<BossJ> boss = MakeBoss(true);
    ASSERT_TRUE(RunUntil(1200, [&] { return Running(*boss) == BossJ::kVolley; }));
    const int32_t depth = boss->machine->Queue->m_Count;
    EXPECT_EQ(6, depth) << "the driver beneath the five attacks it pushed";
    int cycles = 1;
    int32_t deepest = depth;
    bool wasVolley = true;
    for (int i = 0; i < 12000 && cycles < 10; ++i) {
        Frames(1);
        deepest = std::max(deepest, boss->machine->Queue->m_Count);
        const bool volley = Running(*boss) == BossJ::kVolley;
        if (volley && !wasVolley)
            ++cycles;
        wasVolley = volley;
    }
    EXPECT_EQ(10, cycles);
    EXPECT_EQ(depth, boss->machine->Queue->m_Count) << "after ten cycles as after one";
    EXPECT_EQ(depth, deepest);
}

TEST_F(BossJFight, ALongDiveFrameStartsTheDronesAndRunsTheRestOfTheReturn)
{
    Ref<BossJ> boss = MakeBoss();
    ASSERT_TRUE(RunUntil(1200, [&] { return m_Control->get_ClockRunning(); }));
    boss->machine->State = 0;
    EXPECT_TRUE(boss->StepDive(0));
    EXPECT_EQ(1, boss->machine->State);
    EXPECT_FALSE(boss->HasFlag(BossJ::kNoTrail)) << "the dive shows afterimages";
    EXPECT_TRUE(boss->StepDive(1.3f));
    EXPECT_EQ(2, boss->machine->State);
    EXPECT_NEAR(0.3f, boss->machine->Timer, 1e-4f) << "0.3 s of the return in the same frame";
    EXPECT_TRUE(boss->Child(BossJ::kDrones)->get_IsBusy()) << "behaviour 2 begun";
    EXPECT_GT(boss->basePosition.z, 0.0f);
    EXPECT_LT(boss->basePosition.z, 20.0f);
}

TEST_F(BossJFight, TheCloneStrikeAddsTheSplitAndEndlessRingsOnlyAfterTimeUp)
{
    Ref<BossJ> boss = MakeBoss();
    ASSERT_TRUE(RunUntil(1200, [&] { return m_Control->get_ClockRunning(); }));
    for (bool up : {false, true}) {
        auto* rings = static_cast<EnemyBehaviour109*>(boss->Child(BossJ::kRings));
        boss->Child(BossJ::kSplit)->Stop();
        boss->timeUp = up;
        boss->machine->State = 0;
        boss->StepCloneStrike(0);
        EXPECT_TRUE(rings->get_IsBusy()) << up;
        EXPECT_TRUE(boss->Child(BossJ::kFan)->get_IsBusy()) << up;
        EXPECT_EQ(up, rings->endless) << up;
        EXPECT_EQ(up, boss->Child(BossJ::kSplit)->get_IsBusy()) << up;
    }
    EXPECT_FALSE(boss->OnTimeLimit(200, 150)) << "the clock keeps running after time-up";
    EXPECT_TRUE(boss->timeUp);
}

TEST_F(BossJFight, HitsLowerTheBossGaugeByTheHitPointsTaken)
{
    Ref<BossJ> boss = MakeBoss();
    ASSERT_TRUE(RunUntil(1200, [&] { return m_Control->get_ClockRunning(); }));
    const int32_t total = boss->HitPoints;
    ASSERT_GT(total, 4);
    boss->ApplyDamage(0, total / 4, false, 1.0f);
    EXPECT_NEAR(0.75f, m_Gauge->GetValue(), 1.0f / total);
    boss->ApplyDamage(0, total / 4, false, 1.0f);
    EXPECT_NEAR(0.5f, m_Gauge->GetValue(), 1.0f / total);
}

TEST_F(BossJFight, DefeatWithoutTheDialogueOptionRemovesTheBossAtOnceAndTheWreckDriftsAway)
{
    Save()->gameOption = false;
    Ref<BossJ> boss = MakeBoss();
    ASSERT_TRUE(RunUntil(1200, [&] { return m_Control->get_ClockRunning(); }));
    boss->basePosition = Vector3(12, 0, 20);
    Frames(1);
    ASSERT_GT(boss->m_LocalPosition.x, 0.0f);
    boss->ApplyDamage(-1, 100000, false, 1.0f);
    EXPECT_EQ(boss->wreckRenderer.Get(), boss->mainRenderer.Get());
    EXPECT_EQ(m_Sprites[4].Get(), boss->wreckRenderer->get_sprite().Get()) << "x > 0: clip 4";
    EXPECT_EQ(-3.0f, boss->driftVelocity.x) << "drifting toward -x";
    EXPECT_FALSE(boss->IsActive()) << "removed at once";
    EXPECT_FALSE(m_Control->get_ClockRunning());
}

TEST_F(BossJFight, DefeatWithTheDialogueOptionPulsesElevenTimesAndGoesOnWithoutTheLaunchedEnemy)
{
    Save()->gameOption = true;
    Ref<BossJ> boss = MakeBoss();
    ASSERT_TRUE(RunUntil(1200, [&] { return m_Control->get_ClockRunning(); }));
    boss->basePosition = Vector3(-12, 0, 20);
    Frames(1);
    boss->ApplyDamage(-1, 100000, false, 1.0f);
    EXPECT_EQ(m_Sprites[5].Get(), boss->wreckRenderer->get_sprite().Get()) << "x <= 0: clip 5";
    EXPECT_EQ(3.0f, boss->driftVelocity.x);
    EXPECT_TRUE(boss->IsActive());
    EXPECT_EQ(BossJ::kDefeat, Running(*boss));
    ASSERT_TRUE(RunUntil(1500, [&] { return boss->machine->State == 5 || !boss->IsActive(); }))
        << "the enemy pool has no row 64: the sequence goes on";
    EXPECT_EQ(11, boss->flashCount);
    EXPECT_NEAR(4.9f, boss->satelliteScale.x, 1e-4f);
    EXPECT_NEAR(4.9f, boss->satelliteScale.y, 1e-4f);
    EXPECT_NEAR(1.6f, boss->satelliteScale.z, 1e-4f);
    ASSERT_TRUE(RunUntil(600, [&] { return !boss->IsActive(); })) << "it leaves to the left";
    EXPECT_LE(boss->basePosition.x, -40.0f);
}

TEST_F(BossJFight, TheDefeatLaunchesTheEnemyOfRow64OnPattern3AndWaitsUntilItIsGone)
{
    Save()->gameOption = true;
    Ref<BossJ> boss = MakeBoss(false, 150, true);
    ASSERT_TRUE(RunUntil(1200, [&] { return m_Control->get_ClockRunning(); }));
    EXPECT_EQ(nullptr, ActiveLaunched()) << "nothing is launched before the defeat";
    boss->ApplyDamage(-1, 100000, false, 1.0f);
    ASSERT_TRUE(RunUntil(1500, [&] { return boss->machine->State == 5; }));
    BossJTests::LaunchedEnemy* launched = ActiveLaunched();
    ASSERT_NE(nullptr, launched) << "state 4 spawns row 64";
    EXPECT_EQ(3, launched->m_Pattern);
    EXPECT_EQ(0.0f, launched->m_Dt) << "launched in place, no tick of its own yet";
    EXPECT_EQ(1, launched->m_Launches);
    Frames(120);
    EXPECT_EQ(5, boss->machine->State) << "the boss waits while the launched enemy lives";
    EXPECT_TRUE(boss->IsActive());
    launched->Kill();
    ASSERT_TRUE(RunUntil(900, [&] { return !boss->IsActive(); })) << "then it goes on and leaves";
    EXPECT_EQ(1, launched->m_Launches);
}

TEST_F(BossJFight, TheEntryPlaysItsParticlesTheWreckSmokesUntilTheChargeAndTheGlowLastsUntilTheLaunchedEnemyIsGone)
{
    Save()->gameOption = true;
    Ref<BossJ> boss = MakeBoss(false, 150, true);
    ASSERT_TRUE(boss);
    ASSERT_EQ(1, boss->particleSystems->GetLength()) << "the systems under the particle root";
    Ref<VorlaEngine::ParticleSystem> exhaust = boss->particleSystems[0];
    ASSERT_TRUE(boss->particleRendererB);
    struct Expect
    {
        bool exhaust, smoke, glow;
    };
    auto check = [&](const char* when, Expect e) {
        SCOPED_TRACE(when);
        EXPECT_EQ(e.exhaust, exhaust->get_isPlaying());
        EXPECT_EQ(e.smoke, boss->particleA->get_isPlaying());
        EXPECT_EQ(e.glow, boss->particleB->get_isPlaying());
        EXPECT_EQ(e.glow, boss->particleRendererB->get_enabled());
    };
    Frames(1);
    check("entry", {true, false, false});
    ASSERT_TRUE(RunUntil(1200, [&] { return m_Control->get_ClockRunning(); }));
    check("battle", {true, false, false});
    boss->ApplyDamage(-1, 100000, false, 1.0f);
    check("defeated", {false, true, false});
    ASSERT_TRUE(RunUntil(600, [&] { return boss->machine->State == 2; }));
    check("charged after the drift", {false, false, false});
    ASSERT_TRUE(RunUntil(30, [&] { return boss->machine->State == 3; }));
    check("retreating", {false, false, true});
    ASSERT_TRUE(RunUntil(1500, [&] { return boss->machine->State == 5; }));
    check("waiting for the launched enemy", {false, false, true});
    ASSERT_NE(nullptr, ActiveLaunched());
    ActiveLaunched()->Kill();
    ASSERT_TRUE(RunUntil(30, [&] { return boss->machine->State == 6; }));
    check("leaving", {false, false, false});
}

} // namespace
