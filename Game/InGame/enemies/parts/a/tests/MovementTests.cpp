// Movement of the stage's general enemy through the enemy pool and the player loop: the
// approach's brake, frame lengths carried through several steps, the carrier's children.
#include <algorithm>
#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/parts/a/tests/TypeAFixture.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/tests/PathFixture.h"

namespace {

using Game::InGame::PartsEnemyTypeA;
using TypeATests::Record;
using VorlaEngine::Vector3;

class TypeAMovement : public TypeATests::TypeA
{
};

// Record fields: 44 facing, 48 run distance (a tenth for field enemies), 52 speed factor,
// 56 pace (1 / time), 60 start delay (frames), 72 anchor mode, 136 movement type.
Record Approach(float distance, float speedFactor, int32_t delayFrames = 0)
{
    Record r;
    r.Put(120, 16).Put(136, PartsEnemyTypeA::kApproach).Put(48, distance).Put(52, speedFactor).Put(56, 1.0f);
    r.Put(60, delayFrames).Put(72, 1).Put(44, 4);
    return r;
}

TEST_F(TypeAMovement, ApproachRunsAndBrakesAndLongFramesLandWhereShortOnesDo)
{
    // Run of 1 unit against a brake of about 10 (speed 50, ease 0.8 s): no cruise at all, the
    // out-quart brake starts at the spawn point.
    Ref<PartsEnemyTypeA> shortRun = Spawn(Approach(10, 1));
    const Vector3 start = shortRun->waypoints[0];
    EXPECT_FLOAT_EQ(0, shortRun->segmentParams[1]);
    EXPECT_EQ(2, shortRun->step) << "straight into the brake";
    Run(25); // the spawn frame, then 0.4 s: half the ease, out-quart 0.9375
    const Vector3 moved = shortRun->position - start;
    const float along = moved.x * shortRun->facing.x + moved.z * shortRun->facing.z;
    EXPECT_NEAR(0.9375f, along, 2e-3f);
    Run(40);
    EXPECT_EQ(4, shortRun->step) << "finished its run";
    EXPECT_EQ(PartsEnemyTypeA::kLeaving, shortRun->state);
    shortRun->Kill();
    Run(1);

    // A start delay, a cruise and part of the brake in one 0.5 s frame land where 30 short
    // frames do.
    struct Case
    {
        float distance, speedFactor;
        int32_t delayFrames;
    };
    for (const Case& c : {Case{600, 4, 6}, Case{600, 4, 0}, Case{2000, 1, 3}}) {
        // The player loop caps a frame's time, so the long step goes to the enemy's own step.
        Ref<PartsEnemyTypeA> one = Spawn(Approach(c.distance, c.speedFactor, c.delayFrames));
        one->StepMovement(0.5f);
        const Vector3 longFrame = one->position;
        const int32_t longStep = one->step;
        one->Kill();
        Run(1);
        Ref<PartsEnemyTypeA> many = Spawn(Approach(c.distance, c.speedFactor, c.delayFrames));
        for (int32_t i = 0; i < 30; ++i)
            many->StepMovement(0.5f / 30);
        EXPECT_NEAR(longFrame.x, many->position.x, 1e-4f) << c.distance << " " << c.speedFactor;
        EXPECT_NEAR(longFrame.z, many->position.z, 1e-4f) << c.distance << " " << c.speedFactor;
        EXPECT_EQ(longStep, many->step);
        EXPECT_GT(std::fabs(longFrame.x - many->waypoints[0].x) + std::fabs(longFrame.z - many->waypoints[0].z), 1)
            << "it moved";
        many->Kill();
        Run(1);
    }
}

TEST_F(TypeAMovement, AZeroSpeedLeavesTheEnemyInPlace)
{
    for (int32_t type : {PartsEnemyTypeA::kApproach, PartsEnemyTypeA::kAdvance, PartsEnemyTypeA::kApproachPause}) {
        Ref<PartsEnemyTypeA> enemy = Spawn(Approach(300, 0).Put(136, type));
        const Vector3 start = enemy->position;
        Run(60);
        EXPECT_TRUE(std::isfinite(enemy->position.x) && std::isfinite(enemy->position.z)) << type;
        EXPECT_NEAR(start.x, enemy->position.x, 1e-4f) << type;
        EXPECT_NEAR(start.z, enemy->position.z, 1e-4f) << type;
        enemy->Kill();
        Run(1);
    }
}

TEST_F(TypeAMovement, ApproachAndPauseHoldsHalfASecondThenHomesOn)
{
    Ref<PartsEnemyTypeA> enemy = Spawn(Approach(10, 1).Put(136, PartsEnemyTypeA::kApproachPause));
    Run(50); // the spawn frame and the 0.8 s brake
    EXPECT_EQ(PartsEnemyTypeA::kHolding, enemy->state);
    EXPECT_TRUE(enemy->aimAtPlayer);
    const Vector3 held = enemy->position;
    Run(20);
    EXPECT_EQ(PartsEnemyTypeA::kHolding, enemy->state) << "still pausing";
    EXPECT_NEAR(held.z, enemy->position.z, 1e-5f);
    Run(12);
    EXPECT_EQ(PartsEnemyTypeA::kHoming, enemy->movementType);
    Run(10);
    EXPECT_GT(std::fabs(enemy->position.z - held.z) + std::fabs(enemy->position.x - held.x), 5) << "moving on";
}

TEST_F(TypeAMovement, AfterTheirPauseRetreatersLeaveUpTheScreenAndTurnersSwingForward)
{
    // Spawn frame, 0.8 s brake, 0.5 s pause, 1.2 s retreat: finished on about frame 151.
    Ref<PartsEnemyTypeA> retreater = Spawn(Approach(10, 1).Put(136, PartsEnemyTypeA::kApproachRetreat));
    Run(79);
    const Vector3 held = retreater->position;
    Run(60);
    EXPECT_TRUE(retreater->IsActive());
    EXPECT_GT(retreater->position.z, held.z + 0.5f) << "up the screen by its run distance";
    Run(15);
    EXPECT_FALSE(retreater->IsActive()) << "finished after its retreat";

    Ref<PartsEnemyTypeA> turner = Spawn(Approach(10, 1).Put(136, PartsEnemyTypeA::kApproachTurn).Put(44, 12));
    turner->SetFlag(Game::InGame::PartsEnemy::kKeepOnScreen); // the fixture's camera sees a small field
    Run(200);
    EXPECT_NEAR(0, turner->facing.x, 1e-4f);
    EXPECT_NEAR(1, turner->facing.z, 1e-4f);
    const float z = turner->position.z;
    Run(1);
    EXPECT_NEAR(60 * PartsEnemyTypeA::kFrame, turner->position.z - z, 1e-3f) << "straight on at 60 units a second";
}

// Carrier record: 80 child count, 84 interval (frames), 88 delay (frames), 116 child prefab.
TEST_F(TypeAMovement, ACarrierLaunchesItsChildrenOnTheIntervalAndThenFinishes)
{
    for (bool clock : {false, true}) {
        m_Control->SetClockRunning(clock);
        Record r;
        r.Put(120, 16).Put(136, PartsEnemyTypeA::kStay).Put(80, 3).Put(84, 60).Put(88, 0).Put(116, 0);
        Ref<PartsEnemyTypeA> carrier = Spawn(r);
        std::vector<int32_t> launches;
        int32_t finished = -1;
        for (int32_t frame = 1; frame <= 200 && finished < 0; ++frame) {
            const int32_t before = carrier->childrenLaunched;
            Run(1);
            if (carrier->childrenLaunched > before)
                launches.push_back(frame);
            if (!carrier->IsActive())
                finished = frame;
        }
        if (clock) {
            EXPECT_TRUE(launches.empty()) << "the fight clock holds the children back";
        } else {
            ASSERT_EQ(3u, launches.size());
            // The pool's tick skips an enemy on the frame that spawns it; the carrier's first
            // run after its set-up is the next frame.
            EXPECT_EQ(2, launches[0]) << "on the frame after its set-up";
            EXPECT_NEAR(60, launches[1] - launches[0], 1);
            EXPECT_NEAR(120, launches[2] - launches[0], 1);
        }
        EXPECT_EQ(0, carrier->childrenLeft);
        EXPECT_GT(finished, 119) << "finishes once its children are spent";
        EXPECT_LT(finished, 125);
        m_Control->SetClockRunning(false);
        Run(1);
    }
}

} // namespace

namespace {

using Game::InGame::MovePath;

class TypeAPath : public TypeATests::TypeA
{
protected:
    Ref<MovePath> MakePath()
    {
        Ref<VorlaEngine::GameObject> object = Object("Path", nullptr);
        Ref<MovePath> path = object->AddComponent<MovePath>();
        StageTests::FillPath(*path, StageTests::MakeTables({}));
        return path;
    }
    // A field enemy on the path (record 20-28 the path parameters) at the origin.
    Ref<PartsEnemyTypeA> OnPath(Ref<MovePath> path, float a, float b, float c)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
        Ref<PartsEnemyTypeA> enemy(static_cast<PartsEnemyTypeA*>(actor.Get()));
        Record r;
        r.Put(120, 16).Put(136, PartsEnemyTypeA::kPath).Put(52, 4.0f).Put(56, 1.0f).Put(72, 1);
        r.Put(20, a).Put(24, b).Put(28, c);
        Ref<Array<uint8_t>> data = r.Data();
        EXPECT_TRUE(enemy->ApplyEntry(data, 0));
        EXPECT_TRUE(enemy->StartMovement(data, 0, path));
        // The fixture's camera sees a small field; the run is about the path, not the leaving.
        enemy->SetFlag(Game::InGame::PartsEnemy::kKeepOnScreen);
        return enemy;
    }
};

TEST_F(TypeAPath, IncreasingParametersHoldBetweenTwoSegmentsOthersRunOneArriveSegment)
{
    Ref<MovePath> path = MakePath();
    struct Case
    {
        float a, b, c;
        bool holds;
        float endX;
    };
    for (const Case& k :
         {Case{0, 0.5f, 1, true, 400}, Case{0, 1, 0.5f, false, 200}, Case{0.25f, 0.25f, 0.75f, false, 300}}) {
        Ref<PartsEnemyTypeA> enemy = OnPath(path, k.a, k.b, k.c);
        // The entry segment (step 1) comes only with a hold; the enemy brakes to a stop at the
        // hold point and sets off again from it.
        bool entry = false;
        float slowestMid = 1e9f;
        float lastStepLength = 1e9f;
        float x = enemy->position.x;
        for (int32_t frames = 0; frames < 600 && enemy->step != 5; ++frames) {
            Run(1);
            entry |= enemy->step == 1;
            const float moved = enemy->position.x - x;
            if (std::fabs(enemy->position.x - 400 * k.b) < 20)
                slowestMid = std::min(slowestMid, moved);
            if (enemy->step == 3)
                lastStepLength = moved;
            x = enemy->position.x;
        }
        ASSERT_EQ(5, enemy->step) << k.b;
        EXPECT_EQ(k.holds, entry) << k.b;
        if (k.holds) {
            EXPECT_LT(slowestMid, 0.5f) << "stops at the hold point";
        }
        EXPECT_NEAR(k.endX, enemy->position.x, 0.05f) << k.b;
        if (!k.holds) {
            EXPECT_LT(lastStepLength, 0.5f) << "it brakes into its end";
        }
        enemy->Kill();
        Run(1);
    }
}

} // namespace
