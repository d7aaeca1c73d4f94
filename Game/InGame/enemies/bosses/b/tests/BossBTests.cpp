// Boss B from the enemy pool, ticked in the player loop: the landing entry and the fight
// start, the alternating stage-0 waves and the times its steps command the behaviours, the
// skipped behaviours a prefab lacks, and the defeat's two chains of explosions up to the
// stage clear.
#include <cmath>
#include <string>
#include <vector>

#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/enemies/bosses/b/BossB.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace BossTests {

// A behaviour that notes every Begin and Stop the boss gives it (its kind is the number its
// class name carries) and is busy for g_BusyTime seconds after a Begin.
class ProbeBehaviour;
struct Order
{
    int kind;
    const ProbeBehaviour* who;
    bool stop;
    int frame;
    float elapsed;
    float delay;
};

class ProbeBehaviour : public Game::InGame::EnemyBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ProbeBehaviour, Game::InGame::EnemyBehaviour)
    ProbeBehaviour() : m_Kind(0), m_BusyLeft(0) {}

    void Begin(float elapsed, float delay) override
    {
        if (g_Recording)
            g_Orders.push_back({m_Kind, this, false, g_Frame, elapsed, delay});
        m_BusyLeft = g_BusyTime;
        m_Busy = m_BusyLeft > 0;
    }
    void Stop() override
    {
        if (g_Recording)
            g_Orders.push_back({m_Kind, this, true, g_Frame, 0, 0});
        m_Busy = false;
    }
    void Update(float dt) override
    {
        m_BusyLeft -= dt;
        m_Busy = m_Busy && m_BusyLeft > 0;
    }
    int32_t m_Kind;
    float m_BusyLeft;

    static inline std::vector<Order> g_Orders;
    static inline bool g_Recording = false;
    static inline int g_Frame = 0;
    static inline float g_BusyTime = 0;
};

#define BOSS_B_PROBE(N)                                                                                                \
    class EnemyBehaviour0##N final : public ProbeBehaviour                                                             \
    {                                                                                                                  \
        TARNIC_CLASS_WITH_CTORS(EnemyBehaviour0##N, ProbeBehaviour)                                                    \
        EnemyBehaviour0##N() { m_Kind = 1##N - 100; }                                                                  \
    };
BOSS_B_PROBE(09)
BOSS_B_PROBE(10)
BOSS_B_PROBE(11)
BOSS_B_PROBE(16)
BOSS_B_PROBE(17)
BOSS_B_PROBE(18)
BOSS_B_PROBE(27)
#undef BOSS_B_PROBE

} // namespace BossTests

TARNIC_DEFINE_CLASS(BossTests::ProbeBehaviour, "GameTests", "ProbeBehaviour",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<BossTests::ProbeBehaviour>(b); })
#define BOSS_B_PROBE_CLASS(N)                                                                                          \
    TARNIC_DEFINE_CLASS(BossTests::EnemyBehaviour0##N, "GameTests", "EnemyBehaviour0" #N,                              \
                        [](TarnicClassBuilder& b) { TarnicAddConstructor<BossTests::EnemyBehaviour0##N>(b); })
BOSS_B_PROBE_CLASS(09)
BOSS_B_PROBE_CLASS(10)
BOSS_B_PROBE_CLASS(11)
BOSS_B_PROBE_CLASS(16)
BOSS_B_PROBE_CLASS(17)
BOSS_B_PROBE_CLASS(18)
BOSS_B_PROBE_CLASS(27)
#undef BOSS_B_PROBE_CLASS

namespace {

using BossTests::ProbeBehaviour;
using Game::InGame::BossB;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

constexpr float kFrame = 1.0f / 60;

// A two-point path from `from` to `to`.
void FillLine(Game::InGame::MovePath& path, Vector3 from, Vector3 to)
{
    using VorlaEngine::Quaternion;
    path.points = Array<Game::InGame::PathPoint>::New(2);
    path.sampleParams = Array<float>::New(2);
    path.samplePositions = Array<Vector3>::New(2);
    path.sampleDirections = Array<Vector3>::New(2);
    path.sampleRotations = Array<Quaternion>::New(2);
    path.points[0] = Game::InGame::PathPoint(from, 0.0f, Quaternion::get_identity(), 0);
    path.points[1] = Game::InGame::PathPoint(to, 0.0f, Quaternion::get_identity(), 1);
    const Vector3 d = to - from;
    for (int32_t k = 0; k < 2; ++k) {
        path.sampleParams[k] = static_cast<float>(k);
        path.samplePositions[k] = k == 0 ? from : to;
        path.sampleDirections[k] = d.get_normalized();
        path.sampleRotations[k] = Quaternion::get_identity();
    }
    path.pointCount = 2;
    path.subdivisions = 1;
    path.length = d.get_magnitude();
    path.callbacksEnabled = false;
}

class BossBFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        ProbeBehaviour::g_Orders.clear();
        ProbeBehaviour::g_Recording = false;
        ProbeBehaviour::g_Frame = 0;
        ProbeBehaviour::g_BusyTime = 0;
        // The craft is alive for the boss while the hub has no player manager.
        InGameSystem::GetStatics().playerManager = nullptr;
        BossTests::WorldDriver::g_BeforeTick = [] { ++ProbeBehaviour::g_Frame; };
    }
    void TearDown() override
    {
        ProbeBehaviour::g_Recording = false;
        BossTest::TearDown();
    }
    template <class T> void AddProbe(Ref<GameObject> mount)
    {
        Ref<T> b = Object("Gun", mount)->template AddComponent<T>();
        b->m_GunPortOffsets = Array<Vector3>::New(1);
        b->m_GunPortOffsets[0] = Vector3(0, 0, -10);
        b->m_GunPortCount = 1;
    }
    // Boss B with four parts, the entry path from height `top` to `bottom`, spray groups of 3
    // and 4 systems, and (when asked) two probes of each kind stage 0 commands, four of 009.
    Ref<BossB> MakeBoss(float top, float bottom, std::vector<int32_t> stages, bool probes = true)
    {
        Ref<GameObject> prefab = Object("Boss B", nullptr);
        Ref<BossB> boss = prefab->AddComponent<BossB>();
        Ref<GameObject> body = Object("Body", prefab);
        Ref<GameObject> parts[4];
        for (int i = 0; i < 4; ++i)
            parts[i] = Part("Part", body, Vector3(-90.0f + 60 * i, 0, 0), 40)->get_gameObject();
        if (probes) {
            for (int i = 0; i < 2; ++i) {
                Ref<GameObject> mount = Object("Mount", parts[i]);
                AddProbe<BossTests::EnemyBehaviour010>(mount);
                AddProbe<BossTests::EnemyBehaviour011>(mount);
                AddProbe<BossTests::EnemyBehaviour016>(mount);
                AddProbe<BossTests::EnemyBehaviour017>(mount);
                AddProbe<BossTests::EnemyBehaviour018>(mount);
                AddProbe<BossTests::EnemyBehaviour027>(mount);
            }
            for (int i = 0; i < 4; ++i)
                AddProbe<BossTests::EnemyBehaviour009>(Object("Mount", parts[i]));
        }
        boss->Body = body->get_transform();
        boss->CoverA = Object("Cover A", body)->get_transform();
        boss->CoverB = Object("Cover B", body)->get_transform();
        boss->PropellerA = Object("Propeller A", body)->get_transform();
        boss->PropellerB = Object("Propeller B", body)->get_transform();
        boss->Container = Object("Container", body);
        boss->SprayRootA = Object("Sprays A", body);
        boss->SprayRootB = Object("Sprays B", body);
        // Spray systems that emit only what the boss asks of them.
        for (int i = 0; i < 7; ++i)
            Object("Spray", i < 3 ? boss->SprayRootA : boss->SprayRootB)
                ->AddComponent<VorlaEngine::ParticleSystem>()
                ->set_emissionRate(0);
        boss->ObjectsA = Array<Ref<GameObject>>::New(2);
        boss->ObjectsB = Array<Ref<GameObject>>::New(2);
        for (int i = 0; i < 2; ++i) {
            boss->ObjectsA[i] = Object("Look A", body);
            boss->ObjectsB[i] = Object("Look B", body);
        }
        boss->EntryPath = Object("Entry Path", prefab)->AddComponent<Game::InGame::MovePath>();
        FillLine(*boss->EntryPath.Get(), Vector3(0, top, 0), Vector3(0, bottom, 0));
        boss->LandingSplash = Object("Splash", body)->AddComponent<VorlaEngine::ParticleSystem>();
        boss->StageHitPoints = Array<int32_t>::New(static_cast<int32_t>(stages.size()));
        boss->StageScores = Array<int32_t>::New(static_cast<int32_t>(stages.size()));
        for (size_t i = 0; i < stages.size(); ++i)
            boss->StageHitPoints[static_cast<int32_t>(i)] = stages[i];
        boss->TimeLimit = 180;
        MakeEnemyPool(prefab);
        return SpawnBoss<BossB>();
    }
    // The step on top of the boss's stack (-1 when the stack is empty).
    static int32_t Running(const BossB& boss)
    {
        const Game::ActionQueue& q = *boss.Actions.Get();
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < BossB::kStepCount; ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == boss.Steps[i].Get())
                return i;
        return -2;
    }
    // The attack steps the boss runs, in order, over `frames` frames (the plan left out).
    std::vector<int32_t> StepsRun(const BossB& boss, int frames)
    {
        std::vector<int32_t> steps;
        int32_t last = -1;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            const int32_t top = Running(boss);
            if (top != last && top != BossB::kPlan)
                steps.push_back(top);
            last = top;
        }
        return steps;
    }
    Ref<BossB> BossInTheFight(std::vector<int32_t> stages, bool probes = true)
    {
        Ref<BossB> boss = MakeBoss(300, -300, stages, probes);
        for (int i = 0; boss && i < 400 && Running(*boss) == BossB::kEntry; ++i)
            Frames(1);
        EXPECT_TRUE(boss && Running(*boss) != BossB::kEntry);
        return boss;
    }
};

struct EntryCase
{
    const char* name;
    float top, bottom;
    bool reduced;
    bool lands;
};

class BossBEntry : public BossBFight, public testing::WithParamInterface<EntryCase>
{
};

TEST_P(BossBEntry, LandsOnceAtHeightZeroAndTheClockStartsTheNextFrame)
{
    const EntryCase& c = GetParam();
    m_Control->lowQuality = c.reduced;
    Ref<BossB> boss = MakeBoss(c.top, c.bottom, {3000, 3000, 2500});
    ASSERT_TRUE(boss);
    int landing = -1;
    float before = 0;
    for (int f = 1; f <= 200 && Running(*boss) == BossB::kEntry; ++f) {
        before = boss->Offset.y;
        Frames(1);
        if (landing < 0 && !boss->Airborne && boss->StepPhase == 1) {
            landing = f;
            EXPECT_GT(before, 0.0f) << "the frame before was still above the ground";
            EXPECT_LE(boss->Offset.y, 0.0f);
            EXPECT_FALSE(m_Control->get_ClockRunning()) << "not in the landing frame";
            EXPECT_EQ(!c.reduced, boss->SprayOn);
            Frames(1);
            ++f;
            EXPECT_TRUE(m_Control->get_ClockRunning()) << "the frame after the landing";
            EXPECT_FALSE(boss->Parts[1]->IsCollisionEnabled()) << "part 1 waits for the transformation";
            EXPECT_TRUE(boss->Parts[0]->IsCollisionEnabled());
        }
    }
    EXPECT_NE(BossB::kEntry, Running(*boss)) << "the entry ends after 3 s";
    if (c.lands) {
        // OutCubic(t / 3) reaches half way (height 0) at 0.619 s.
        EXPECT_EQ(1 + 38, landing);
        EXPECT_TRUE(m_Gauge->IsVisible());
    } else {
        EXPECT_EQ(-1, landing);
        EXPECT_FALSE(boss->SprayOn);
        EXPECT_FALSE(m_Control->get_ClockRunning());
    }
    m_Control->lowQuality = false;
}

INSTANTIATE_TEST_SUITE_P(Paths, BossBEntry,
                         testing::Values(EntryCase{"ThroughZero", 300, -300, false, true},
                                         EntryCase{"ReducedEffects", 300, -300, true, true},
                                         EntryCase{"NeverDownToZero", 300, 10, false, false}),
                         [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(BossBFight, StageZeroWavesAlternateTheirMiddleSteps)
{
    for (bool probes : {true, false}) {
        SCOPED_TRACE(probes ? "with behaviours" : "a prefab without behaviours");
        DestroyPool(m_Enemies);
        LogCapture log(LogCapture::kConsoleSilenced);
        Ref<BossB> boss = BossInTheFight({100000, 100000, 100000}, probes);
        ASSERT_TRUE(boss);
        // Named once with the prefab, each lacking kind with what it has and what the steps use.
        EXPECT_TRUE(log.Contains("Boss B(Clone): the boss lacks attack behaviours"));
        EXPECT_TRUE(log.Contains(" 022 (0 of 4)"));
        EXPECT_EQ(!probes, log.Contains(" 009 (0 of 4)"));
        EXPECT_FALSE(log.Contains("Exception"));
        const std::vector<int32_t> steps = StepsRun(*boss, 60 * 70);
        const std::vector<int32_t> expected = {BossB::kSalvo, BossB::kVolleys,   BossB::kCrossfire, BossB::kCharge,
                                               BossB::kSalvo, BossB::kCrossfire, BossB::kVolleys,   BossB::kCharge,
                                               BossB::kSalvo, BossB::kVolleys,   BossB::kCrossfire, BossB::kCharge};
        ASSERT_GE(steps.size(), expected.size());
        EXPECT_EQ(expected, std::vector<int32_t>(steps.begin(), steps.begin() + expected.size()));
    }
}

TEST_F(BossBFight, TheStageZeroStepsCommandTheirBehavioursOnTime)
{
    Ref<BossB> boss = BossInTheFight({100000, 100000, 100000});
    ASSERT_TRUE(boss);
    ProbeBehaviour::g_Recording = true;
    StepsRun(*boss, 60 * 25);
    ProbeBehaviour::g_Recording = false;
    // The begins of one kind, with the index of the behaviour in the boss's list.
    struct Begun
    {
        int index;
        int frame;
        float elapsed;
        float delay;
    };
    auto begins = [&](int kind) {
        std::vector<Begun> v;
        Ref<BossB::BehaviourList> list = boss->Behaviours(kind);
        for (const BossTests::Order& o : ProbeBehaviour::g_Orders) {
            if (o.kind != kind || o.stop)
                continue;
            int index = -1;
            for (int32_t i = 0; i < list->GetLength(); ++i)
                if (list[i].Get() == o.who)
                    index = i;
            v.push_back({index, o.frame, o.elapsed, o.delay});
        }
        return v;
    };
    // Salvo: both 017 at 1 s (the second 0.4 s later), the first 018 shot in the same frame,
    // then one a second from guns 0, 1, 0, 1, 0; the 016 pair with the second and fourth.
    const std::vector<Begun> rings = begins(17), shots = begins(18), pairs = begins(16);
    ASSERT_GE(rings.size(), 2u);
    EXPECT_EQ(rings[0].frame, rings[1].frame);
    EXPECT_EQ(0, rings[0].index);
    EXPECT_FLOAT_EQ(0.0f, rings[0].delay);
    EXPECT_FLOAT_EQ(0.4f, rings[1].delay);
    ASSERT_GE(shots.size(), 5u);
    EXPECT_EQ(rings[0].frame, shots[0].frame) << "the first shot in the frame the rings begin";
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(k % 2, shots[k].index) << k;
        EXPECT_NEAR(rings[0].frame + 60 * k, shots[k].frame, 1) << k;
    }
    ASSERT_GE(pairs.size(), 4u);
    EXPECT_EQ(shots[1].frame, pairs[0].frame);
    EXPECT_EQ(shots[3].frame, pairs[2].frame);
    // Volleys: the 011 pair at 1.0, 1.5 and 2.0 s after the step's start (the first 010),
    // each handed the time past its threshold.
    const std::vector<Begun> volleys = begins(11), openers = begins(10);
    ASSERT_GE(openers.size(), 2u);
    ASSERT_GE(volleys.size(), 6u);
    const int from = openers[0].frame;
    const int at[3] = {60, 90, 120};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(from + at[k], volleys[2 * k].frame, 1);
        EXPECT_EQ(volleys[2 * k].frame, volleys[2 * k + 1].frame);
        EXPECT_GE(volleys[2 * k].elapsed, 0.0f);
        EXPECT_LT(volleys[2 * k].elapsed, kFrame);
    }
    // Crossfire: 009 [2] and [3] at once, [1] and [0] 1.4 s later.
    const std::vector<Begun> cross = begins(9);
    ASSERT_GE(cross.size(), 4u);
    EXPECT_EQ(2, cross[0].index);
    EXPECT_EQ(3, cross[1].index);
    EXPECT_EQ(1, cross[2].index);
    EXPECT_EQ(0, cross[3].index);
    EXPECT_NEAR(cross[0].frame + 84, cross[2].frame, 1);
    // Charge: 027 [1] at once, [0] 1.066688 s later, 1 s after the slide begins.
    const std::vector<Begun> charge = begins(27);
    ASSERT_GE(charge.size(), 2u);
    EXPECT_EQ(1, charge[0].index);
    EXPECT_FLOAT_EQ(0.0f, charge[0].delay);
    EXPECT_FLOAT_EQ(1.066688f, charge[1].delay);
}

TEST_F(BossBFight, TheSpraysRunGroupZeroInStageZeroAndAllOfGroupOneOnlyWithTheCoversWideOpen)
{
    Ref<BossB> boss = BossInTheFight({100, 100000, 100000}, false);
    ASSERT_TRUE(boss);
    ASSERT_TRUE(boss->SprayOn);
    // The particles each system of group g has emitted over `frames` frames.
    auto emitted = [&](int frames) {
        std::vector<std::vector<int32_t>> before(2), added(2);
        for (int g = 0; g < 2; ++g)
            for (int32_t i = 0; i < boss->SprayGroupCounts[g]; ++i)
                before[g].push_back(boss->SprayGroups[g][i]->get_particleCount());
        Frames(frames);
        for (int g = 0; g < 2; ++g)
            for (int32_t i = 0; i < boss->SprayGroupCounts[g]; ++i)
                added[g].push_back(boss->SprayGroups[g][i]->get_particleCount() - before[g][i]);
        return added;
    };
    ASSERT_EQ(3, boss->SprayGroupCounts[0]);
    ASSERT_EQ(4, boss->SprayGroupCounts[1]);
    // 0.4 s: five emissions of 3 from every system of group 0, none from group 1.
    std::vector<std::vector<int32_t>> added = emitted(24);
    EXPECT_EQ(std::vector<int32_t>(3, 15), added[0]);
    EXPECT_EQ(std::vector<int32_t>(4, 0), added[1]);
    // The first stage falls: the covers stay below 160 degrees for the first 0.9 s of the
    // transformation, so only the first system of group 1 emits (4 at a time).
    boss->ApplyDamage(-1, 100, false, 1.0f);
    ASSERT_EQ(1, boss->GetStageIndex());
    added = emitted(24);
    EXPECT_EQ(std::vector<int32_t>(3, 0), added[0]);
    EXPECT_EQ((std::vector<int32_t>{20, 0, 0, 0}), added[1]);
    // Past 0.9 s the covers swing to 182.5 degrees: once beyond 160, all of group 1.
    int frames = 0;
    while (boss->CoverAngle <= BossB::kCoverOpen && frames < 120) {
        Frames(1);
        ++frames;
    }
    ASSERT_GT(boss->CoverAngle, BossB::kCoverOpen);
    added = emitted(12);
    EXPECT_NEAR(8, added[1][0], 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(added[1][0], added[1][i]) << i;
}

TEST_F(BossBFight, TheDefeatBurstsTwentyFiveTimesThenTwentyPairsThenClearsTheStage)
{
    m_Control->lowQuality = true; // the screen wave is the cameras' effect, not bound here
    Ref<BossB> boss = BossInTheFight({1, 1, 1});
    ASSERT_TRUE(boss);
    boss->ApplyDamage(-1, 1, false, 1.0f);
    EXPECT_EQ(BossB::kTransform, Running(*boss)) << "the first stage's fall";
    Frames(120); // the 1.7 s transformation, then the stage-1 wave
    EXPECT_GE(Running(*boss), BossB::kHatch);
    EXPECT_LE(Running(*boss), BossB::kRain);
    EXPECT_FALSE(boss->Container->get_activeSelf()) << "dropped and hidden";
    EXPECT_TRUE(boss->ObjectsB[0]->get_activeSelf());
    EXPECT_FALSE(boss->ObjectsA[0]->get_activeSelf());
    boss->ApplyDamage(-1, 1, false, 1.0f);
    EXPECT_EQ(BossB::kPlan, Running(*boss)) << "no transformation after the second stage";
    Frames(1);
    EXPECT_EQ(BossB::kLastStand, Running(*boss));
    Frames(200);
    EXPECT_EQ(BossB::kLastStand, Running(*boss)) << "the last stand never ends";
    boss->ApplyDamage(-1, 1, false, 1.0f);
    InGameSystem::GetStatics().playerManager = m_Players;
    InGameSystem::GetStatics().hud = nullptr;
    EXPECT_EQ(BossB::kDefeat, Running(*boss));
    Frames(1); // the defeat's set-up
    EXPECT_EQ(0, boss->ExplosionCount);
    Frames(1);
    EXPECT_EQ(1, boss->ExplosionCount) << "the first burst after 0.016667 s";
    // 24 waits of 0.116669 s (7 frames each) for the other bursts.
    Frames(23 * 7 + 6);
    EXPECT_EQ(24, boss->ExplosionCount);
    Frames(1);
    EXPECT_EQ(25, boss->ExplosionCount);
    EXPECT_EQ(2, boss->StepPhase);
    // The 0.33334 s wait, then the flashes (none: the control gives no pooled object).
    int frames = 0;
    while (boss->StepPhase < 4 && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(4, boss->StepPhase);
    EXPECT_EQ(0, boss->ExplosionCount);
    // 1 s, then 19 waits of 0.048 s.
    Frames(60 + 19 * 3);
    EXPECT_EQ(20, boss->ExplosionCount);
    Frames(2);
    EXPECT_EQ(InGameControl::kCleared, m_Control->state);
    EXPECT_EQ(-1, Running(*boss)) << "the defeat has ended";
    m_Control->lowQuality = false;
}

} // namespace
