// Boss I from the enemy pool, ticked in the player loop at the fixed step: the entry flight and
// the view roll, the five-step attack cycle and its driver, the watched guns, and the two ends
// (defeat and time-up) with the roll back to level.
#include <cmath>
#include <vector>

#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/enemies/bosses/i/BossI.h"
#include "Game/InGame/enemies/bosses/i/BossIBehaviours.h"
#include "Game/InGame/stage/MovePathPoint.h"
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

namespace {

using namespace Game::InGame;
using VorlaEngine::GameObject;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

class BossIFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        VorlaEngine::Random::InitState(4711);
        InGameSystem::GetStatics().playerManager = nullptr;
        BossTests::WorldDriver::g_BeforeTick = [this] { m_Gauge->Update(1.0f / 60); };
    }
    template <class T> void AddGun(Ref<GameObject> mount, Vector3 at)
    {
        Ref<T> b = Object("Gun", mount)->AddComponent<T>();
        b->m_GunPortOffsets = Array<Vector3>::New(1);
        b->m_GunPortOffsets[0] = Vector3(0, 0, -10);
        b->m_GunPortCount = 1;
        b->get_transform()->set_localPosition(at);
    }
    // Boss I: a model with the core (part 0) and two arm parts, the float transforms and arm
    // pivots, an entry path of four points 100 apart (points 1 and 2 marked), and, when `guns`,
    // the seven gun groups: two aiming guns and two partners on the core, the alternating
    // pairs on arm 1 (part 1), the arm, dive and last guns on arm 2 (part 2).
    Ref<BossI> MakeBoss(bool guns, float timeLimit = 1000)
    {
        Ref<GameObject> prefab = Object("Boss I", nullptr);
        Ref<BossI> boss = prefab->AddComponent<BossI>();
        Ref<GameObject> model = Object("Model", prefab);
        Ref<GameObject> floatB = Object("Float B", model);
        Ref<GameObject> floatC = Object("Float C", floatB);
        Ref<EnemyPart> core = Part("Core", floatC, Vector3(0, 0, 0), 40);
        Ref<GameObject> pivot1 = Object("Pivot 1", floatC, Vector3(-40, 0, 0));
        Ref<GameObject> pivot2 = Object("Pivot 2", floatC, Vector3(40, 0, 0));
        Ref<EnemyPart> arm1 = Part("Arm 1", pivot1, Vector3(-20, 0, 0), 20);
        Ref<EnemyPart> arm2 = Part("Arm 2", pivot2, Vector3(20, 0, 0), 20);
        if (guns) {
            for (float x : {-10.0f, 10.0f}) {
                AddGun<EnemyBehaviour102>(core->get_gameObject(), Vector3(x, 0, -10));
                AddGun<EnemyBehaviour105>(core->get_gameObject(), Vector3(x, 0, 10));
                AddGun<EnemyBehaviour103>(arm1->get_gameObject(), Vector3(x, 0, 0));
                AddGun<EnemyBehaviour104>(arm1->get_gameObject(), Vector3(x, 0, 5));
            }
            AddGun<EnemyBehaviour107>(arm2->get_gameObject(), Vector3(0, 0, 0));
            AddGun<EnemyBehaviour108>(arm2->get_gameObject(), Vector3(0, 0, 5));
            AddGun<EnemyBehaviour106>(arm2->get_gameObject(), Vector3(0, 0, 10));
        }
        boss->Model = model->get_transform();
        boss->CoreTransform = core->get_transform();
        boss->FloatTransformB = floatB->get_transform();
        boss->FloatTransformC = floatC->get_transform();
        boss->ArmPivot1 = pivot1->get_transform();
        boss->ArmPivot2 = pivot2->get_transform();
        boss->EntryPath = Object("Entry Path", prefab)->AddComponent<MovePath>();
        StageTests::FillStraightPath(*boss->EntryPath.Get(), 4, 100);
        boss->EntryPoints = Array<Ref<MovePathPoint>>::New(3);
        for (int32_t i = 0; i < 3; ++i) {
            boss->EntryPoints[i] = TarnicNew<MovePathPoint>();
            boss->EntryPoints[i]->active = i > 0;
        }
        boss->StageHitPoints = Array<int32_t>::New(1);
        boss->StageHitPoints[0] = 100000;
        boss->StageScores = Array<int32_t>::New(1);
        boss->TimeLimit = timeLimit;
        MakeEnemyPool(prefab);
        return SpawnBoss<BossI>();
    }
    static int32_t Running(const BossI& boss)
    {
        const Game::ActionQueue& q = *boss.Queue.Get();
        if (q.m_Count < 1)
            return -1;
        for (int32_t i = 0; i < BossI::kStepCount; ++i)
            if (q.m_Steps[q.m_Count - 1].Get() == boss.Steps[i].Get())
                return i;
        return -2;
    }
    // Frames until step `step` is on top (at most `limit`); the frames run.
    int RunUntil(const BossI& boss, int32_t step, int limit)
    {
        int frames = 0;
        while (Running(boss) != step && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    // The frames a step stays on top, from the frame it is first on top.
    int StepLength(const BossI& boss, int32_t step, int limit)
    {
        RunUntil(boss, step, limit);
        int frames = 0;
        while (Running(boss) == step && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    // The turn about the stage root's vertical, the background camera's view axis.
    static float RollOf(Quaternion q) { return static_cast<float>(2.0 * std::atan2(q.y, q.w) * 180.0 / M_PI); }
};

TEST_F(BossIFight, TheEntryFliesTwoSecondsWhileTheViewRollsOverFromPointOne)
{
    Ref<BossI> boss = MakeBoss(true);
    ASSERT_TRUE(boss);
    EXPECT_EQ(BossI::kEntry, Running(*boss));
    EXPECT_TRUE(m_Control->get_ClockRunning()) << "the clock runs from the reset, through the entry";
    EXPECT_EQ(m_Control->stageRoot.Get(), boss->m_CachedTransform->get_parent().Get());
    int frame = 0;
    while (!boss->RollActive && frame++ < 120)
        Frames(1);
    ASSERT_TRUE(boss->RollActive) << "point 1 starts the roll";
    const int point1 = frame;
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_FALSE(boss->Parts[i]->IsCollisionEnabled()) << "not hittable in the flight";
    Frames(60);
    EXPECT_GT(boss->RollAngle, 115.0f * 0.7f) << "eased out: most of the roll at half time";
    EXPECT_LT(boss->RollAngle, 115.0f);
    EXPECT_NEAR(RollOf(m_Control->stageRotationOffset), boss->ViewRoll(), 0.05f);
    const VorlaEngine::Vector3 up = m_Control->stageRotationOffset * VorlaEngine::Vector3(0, 1, 0);
    EXPECT_NEAR(1, up.y, 1e-5f) << "the view rolls in its plane and still looks down on the stage";
    m_Control->viewOffset.x = 69;
    EXPECT_NEAR(boss->RollAngle * 1.01f, boss->ViewRoll(), 1e-3f) << "roll x (1 + 69 / 6900)";
    Frames(61);
    EXPECT_FALSE(boss->RollActive);
    EXPECT_EQ(115.0f, boss->RollAngle) << "the roll ends 2 s after point 1, at frame " << point1 + 121;
    EXPECT_NEAR(300, boss->BasePosition.x, 1e-3f) << "the flight ends at the path's end after 2 s";
    RunUntil(*boss, BossI::kAttack1, 600);
    ASSERT_EQ(BossI::kAttack1, Running(*boss));
    EXPECT_TRUE(m_Hud->IsBossGaugeReady());
    for (int32_t i = 0; i < boss->PartCount; ++i)
        EXPECT_TRUE(boss->Parts[i]->IsCollisionEnabled());
}

// A camera-path loop jumps the stage back and shifts the enemies placed in the world by the
// jump; the boss hangs under the stage root and stays at its origin, in view.
TEST_F(BossIFight, TheStagesJumpBackOnALoopLeavesTheBossAtTheStageRootsOrigin)
{
    Ref<BossI> boss = MakeBoss(true);
    ASSERT_TRUE(boss);
    Frames(30);
    Ref<StageEnvironment> stage = TarnicNew<StageEnvironment>();
    stage->jumpShift = VorlaEngine::Vector3(89, 0, -1000);
    stage->ShiftEnemy(boss);
    ASSERT_NEAR(-1000, boss->get_transform()->get_localPosition().z, 1e-3f) << "shifted with the world";
    Frames(1);
    const VorlaEngine::Vector3 local = boss->get_transform()->get_localPosition();
    EXPECT_NEAR(0, local.x, 1e-4f);
    EXPECT_NEAR(0, local.z, 1e-4f) << "back at the root's origin";
    EXPECT_EQ(BossI::kEntry, Running(*boss)) << "the entry goes on";
}

TEST_F(BossIFight, TheCycleRunsItsFiveStepsInOrderAndItsDriverStaysAlone)
{
    Ref<BossI> boss = MakeBoss(true);
    ASSERT_TRUE(boss);
    RunUntil(*boss, BossI::kAttack1, 600);
    ASSERT_EQ(1, boss->Queue->m_Count - 5) << "driver plus five steps";
    std::vector<int32_t> order;
    std::vector<int32_t> queued;
    for (int i = 0; i < 12000 && order.size() < 13; ++i) {
        Frames(1);
        const int32_t top = Running(*boss);
        if (order.empty() || order.back() != top) {
            order.push_back(top);
            if (top == BossI::kAttack1)
                queued.push_back(boss->Queue->m_Count);
        }
    }
    const std::vector<int32_t> expected = {3, 4, 5, 6, 7, 0, 3, 4, 5, 6, 7, 0, 3};
    EXPECT_EQ(expected, order);
    EXPECT_EQ(2, boss->CycleCount) << "two more cycles pushed after the reset's (counted 0)";
    for (int32_t n : queued)
        EXPECT_EQ(6, n) << "the stack does not grow by a driver a cycle";
}

TEST_F(BossIFight, TenCyclesLeaveTheQueueAsOneDoesAndThePairsAlternate)
{
    // Without guns every step is its pose, wind-up and settle: about 10 s a cycle.
    Ref<BossI> boss = MakeBoss(false);
    ASSERT_TRUE(boss);
    RunUntil(*boss, BossI::kAttack1, 600);
    const int32_t first = boss->Queue->m_Count;
    for (int cycle = 1; cycle < 10; ++cycle) {
        RunUntil(*boss, BossI::kDriver, 1200);
        ASSERT_EQ(BossI::kDriver, Running(*boss)) << cycle;
        RunUntil(*boss, BossI::kAttack1, 10);
        EXPECT_EQ(cycle, boss->CycleCount) << "the reset's cycle counts 0";
    }
    EXPECT_EQ(first, boss->Queue->m_Count) << "the tenth cycle's stack is the first's";
    EXPECT_EQ(9, boss->CycleCount);
}

TEST_F(BossIFight, AWatchedGunOnADestroyedPartDoesNotStallItsStep)
{
    Ref<BossI> boss = MakeBoss(true);
    ASSERT_TRUE(boss);
    RunUntil(*boss, BossI::kAttack1, 600);
    boss->Parts[1]->Disable(); // the arm with the alternating pairs
    // Step 2: 1 s wind-up, the pair B gun ignores its Begin, then the 0.5 s settle.
    const int frames = StepLength(*boss, BossI::kAttack1 + 1, 2000);
    EXPECT_NEAR(90, frames, 2);
    EXPECT_FALSE(boss->PairBGuns[1]->get_IsBusy());
}

TEST_F(BossIFight, ALongFrameStartsTheGunsWithItsLeftoverElapsed)
{
    Ref<BossI> boss = MakeBoss(true);
    ASSERT_TRUE(boss);
    RunUntil(*boss, BossI::kAttack1, 600);
    // Step 5 wound up to 0.9 s; a frame of 0.3 s leaves 0.2 s past the wind-up.
    boss->StepState = 1;
    boss->StepTimer = 0.9f;
    EXPECT_TRUE(boss->StepAttack5(0.3f));
    EXPECT_EQ(2, boss->StepState);
    EnemyBehaviour106& gun = *boss->LastGuns[0].Get();
    EXPECT_TRUE(gun.get_IsBusy());
    // 0.2 s of a 0.133336 s interval begun with no delay: volleys at 0 and 0.133336 s.
    EXPECT_EQ(2, gun.m_VolleyCount);
    EXPECT_NEAR(0.2f - gun.m_Interval, gun.m_Accumulator, 1e-4f);
}

TEST_F(BossIFight, DefeatBlowsOffTheArmsBurstsWhileRollingBackAndRisesThenGoes)
{
    Ref<BossI> boss = MakeBoss(true);
    ASSERT_TRUE(boss);
    RunUntil(*boss, BossI::kAttack1, 600);
    Frames(30);
    boss->HitPoints = 1;
    boss->ApplyDamage(-1, 100, false, 1.0f);
    ASSERT_EQ(BossI::kDestroy, Running(*boss));
    EXPECT_EQ(1, boss->Queue->m_Count);
    EXPECT_FALSE(boss->Parts[1]->get_gameObject()->get_activeSelf() && boss->Parts[1]->IsCollisionEnabled());
    const float low = boss->EntryPath->get_EndPoint().y;
    std::vector<int> bursts;
    int frame = 0;
    int exploded = -1;
    BossTests::WorldDriver::g_Hook = [&] {
        ++frame;
        if (static_cast<int>(bursts.size()) < boss->ExplosionCount)
            bursts.push_back(frame);
        if (exploded < 0 && boss->HasFlag(BossI::kFinalExploded))
            exploded = frame;
    };
    for (int i = 0; i < 300 && boss->IsActive(); ++i)
        Frames(1);
    BossTests::WorldDriver::g_Hook = nullptr;
    EXPECT_FALSE(boss->IsActive());
    EXPECT_NEAR(116, exploded, 2) << "the rise ends at 1.93 s";
    EXPECT_NEAR(120, frame, 2) << "removed 2 s after the roll back began";
    ASSERT_GE(bursts.size(), 14u);
    EXPECT_LE(bursts.size(), 17u) << "the long interval never comes";
    for (size_t i = 1; i < bursts.size(); ++i)
        EXPECT_NEAR(8, bursts[i] - bursts[i - 1], 1) << i;
    EXPECT_EQ(0.0f, boss->RollAngle) << "rolled back to level";
    EXPECT_NEAR(low + 80, boss->BasePosition.y, 1e-3f);
}

// A time-up (limit `limit` on the clock that runs from the reset): the escape replaces the
// whole stack, climbs 900 units in 1.5 s, then the view rolls back from where it was and the
// boss goes 2 s later.
class BossITimeUp : public BossIFight
{
protected:
    void Check(float limit, bool duringEntry)
    {
        Ref<BossI> boss = MakeBoss(false, limit);
        ASSERT_TRUE(boss);
        RunUntil(*boss, BossI::kEscape, 600);
        ASSERT_EQ(BossI::kEscape, Running(*boss));
        EXPECT_EQ(1, boss->Queue->m_Count) << "the escape replaces the whole stack";
        for (int32_t i = 0; i < boss->PartCount; ++i)
            EXPECT_FALSE(boss->Parts[i]->IsCollisionEnabled());
        const float start = boss->EscapeStartHeight;
        if (duringEntry) {
            EXPECT_LT(boss->RollAngle, 115.0f) << "the roll was still easing in";
        }
        int frames = StepLength(*boss, BossI::kEscape, 200);
        EXPECT_NEAR(91, frames, 2) << "the climb takes 1.5 s";
        EXPECT_NEAR(start + 900, boss->BasePosition.z, 1e-3f);
        EXPECT_TRUE(boss->RollActive);
        EXPECT_GT(boss->RollStart, 0.0f) << "the roll back eases from where the roll was";
        EXPECT_EQ(-1, Running(*boss)) << "nothing left queued";
        frames = 0;
        while (boss->IsActive() && frames++ < 300)
            Frames(1);
        EXPECT_NEAR(120, frames, 2);
        EXPECT_EQ(0.0f, boss->RollAngle);
    }
};

TEST_F(BossITimeUp, InTheCycleTheBossClimbsNineHundredThenRollsBackAndGoes)
{
    Check(4.0f, false);
}

TEST_F(BossITimeUp, DuringTheEntryTheEscapeTakesItsPlace)
{
    Check(0.5f, true);
}

} // namespace
