// The per-frame update through player-loop frames: sub-steps, zero-delta frames, catching
// up, stopping at the duration, the world-collision budget and the bounds.
#include <gtest/gtest.h>

#include "Runtime/camera/QualitySettings.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemRegistry.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/tests/ParticleTestFrames.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {

class ParticleUpdateTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        GetTimeManager().SetTimeScale(1.0f);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }

    // A playing system made by code, without particles.
    ParticleSystem& MakeSystem()
    {
        ParticleSystem& system = MakeStoppedSystem(m_Objects, 1234);
        system.Play(false);
        return system;
    }

    static void AddParticle(ParticleSystem& system, const Vector3f& position, float lifetime)
    {
        ScriptingParticle record = {};
        record.position = position;
        record.size = Vector3f(1.0f, 1.0f, 1.0f);
        record.startLifetime = record.remainingLifetime = lifetime;
        system.GetParticles().AppendFromEmitRecords(&record, 1, Vector3f(0.0f, 0.0f, 0.0f));
        system.GetState().manuallyModified = true; // bounds from the particles
    }

    static void RunFrame(float dt) { RunParticleFrame(dt); }

    std::vector<GameObject*> m_Objects;
};

} // namespace

TEST_F(ParticleUpdateTest, SubStepsOfAFrame)
{
    struct Case
    {
        float dt;
        float speed;
        int steps;
        float step;
    };
    const Case cases[] = {{0.1f, 1.0f, 4, 0.025f}, {0.03f, 1.0f, 1, 0.03f}, {0.02f, 2.0f, 2, 0.02f}};
    for (const Case& c : cases) {
        ParticleSystem& system = MakeSystem();
        system.GetSettings().speed = c.speed;
        RunFrame(c.dt);
        EXPECT_EQ(system.GetState().stepsLastUpdate, c.steps) << c.dt;
        EXPECT_NEAR(system.GetState().lastStepLength, c.step, 1e-6f) << c.dt;
    }

    // Speed 0 simulates nothing and keeps the previous bounds.
    ParticleSystem& still = MakeSystem();
    AddParticle(still, Vector3f(1.0f, 2.0f, 3.0f), 10.0f);
    RunFrame(0.02f);
    still.GetSettings().speed = 0.0f;
    still.GetState().boundsMax = Vector3f(42.0f, 42.0f, 42.0f);
    RunFrame(0.02f);
    EXPECT_EQ(still.GetState().stepsLastUpdate, 0);
    EXPECT_EQ(still.GetState().boundsMax.x, 42.0f);
}

TEST_F(ParticleUpdateTest, AZeroDeltaFrameRunsNoUpdate)
{
    ParticleSystem& system = MakeSystem();
    RunFrame(0.02f);
    system.GetState().stepsLastUpdate = -1;
    system.GetParticles().triggerEvents[0].push_back(7); // FinishUpdate clears the lists
    TimeManager& time = GetTimeManager();
    time.SetTimeScale(0.0f);
    time.DidChangePauseState();
    PlayerLoop();
    ASSERT_EQ(time.GetDeltaTime(), 0.0f);
    EXPECT_EQ(system.GetState().stepsLastUpdate, -1);
    EXPECT_EQ(system.GetParticles().triggerEvents[0].size(), 1u);

    RunFrame(0.02f);
    EXPECT_EQ(system.GetState().stepsLastUpdate, 1);
    EXPECT_TRUE(system.GetParticles().triggerEvents[0].empty());
}

TEST_F(ParticleUpdateTest, CatchingUpTakesLongStepsFirst)
{
    ASSERT_NEAR(GetTimeManager().GetFixedDeltaTime(), 0.02f, 1e-7f);
    struct Case
    {
        float duration;
        int longSteps; // while more than 5 s remain
    };
    // 12 s: steps of 1 s (or of the duration when shorter) down to 5 s, then 0.02 s steps.
    for (const Case& c : {Case{100.0f, 7}, Case{0.5f, 14}}) {
        ParticleSystem& system = MakeSystem();
        system.GetSettings().lengthInSec = c.duration;
        system.UpdateFull(12.0f, true, false);
        const int fixedSteps = system.GetState().stepsLastUpdate - c.longSteps;
        EXPECT_NEAR(fixedSteps, 250, 1) << c.duration;
        EXPECT_NEAR(system.GetState().lastStepLength, 0.02f, 1e-7f) << c.duration;
    }
}

TEST_F(ParticleUpdateTest, ANonLoopingSystemStopsAtItsDurationAndLeavesWhenEmpty)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.GetSettings().lengthInSec = 0.1f;
    AddParticle(system, Vector3f(0.0f, 0.0f, 0.0f), 0.5f);
    // Sub-steps that do not fit the frame carry over: the duration is reached in the
    // second frame at the latest.
    for (int frame = 0; frame < 3 && !system.GetState().stopped; ++frame)
        RunFrame(0.06f);
    EXPECT_TRUE(system.GetState().stopped);
    EXPECT_TRUE(system.GetState().stopEmitting);
    EXPECT_EQ(system.GetState().time, 0.1f);
    EXPECT_TRUE(IsListed(system)); // its particle still lives
    for (int frame = 0; frame < 4 && system.GetParticles().GetParticleCount() > 0; ++frame)
        RunFrame(0.1f);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 0u);
    EXPECT_FALSE(IsListed(system));
    EXPECT_FALSE(system.Internal_IsAlive());
}

TEST_F(ParticleUpdateTest, WorldCollisionBudget)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    ParticleSystem& system = MakeSystem();
    for (int i = 0; i < 10; ++i)
        AddParticle(system, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
    CollisionModule& collision = system.GetCollisionModule();
    collision.enabled = true;
    collision.type = 1;

    // Quality 0: the particle count, every frame.
    ParticleSystem::DistributeRaycastBudget();
    EXPECT_EQ(system.GetRaycastBudget(), 10u);

    if (quality == nullptr)
        GTEST_SKIP() << "no quality settings in this start";
    const int32_t shared = quality->GetCurrent().particleRaycastBudget;
    ASSERT_GT(shared, 0);
    // Quality 2: one frame with budget, then four without, repeating.
    collision.quality = 2;
    std::vector<bool> given;
    for (int frame = 0; frame < 10; ++frame) {
        ParticleSystem::DistributeRaycastBudget();
        given.push_back(system.GetRaycastBudget() > 0);
    }
    EXPECT_EQ(given, (std::vector<bool>{false, false, false, false, true, false, false, false, false, true}));
    // A change of quality restarts the countdown.
    ParticleSystem::DistributeRaycastBudget();
    collision.quality = 1;
    ParticleSystem::DistributeRaycastBudget();
    EXPECT_EQ(system.GetRaycastBudget(), std::min<uint32_t>(10u, static_cast<uint32_t>(shared)));
    collision.quality = 2;
    ParticleSystem::DistributeRaycastBudget();
    EXPECT_EQ(system.GetRaycastBudget(), 0u);

    // Quality 1 systems share the level's budget in equal integer shares capped by their
    // particle counts, the remainder in list order.
    ParticleSystem& second = MakeSystem();
    for (int i = 0; i < 3; ++i)
        AddParticle(second, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
    second.GetCollisionModule().enabled = true;
    second.GetCollisionModule().type = 1;
    second.GetCollisionModule().quality = 1;
    collision.quality = 1;
    ParticleSystem::DistributeRaycastBudget();
    // The built-in levels give 4, 16, 64 ... raycasts: 4 is shared 2 and 2; from 16 on
    // the shares are capped by the counts (16: 8 and 3, then 2 of the remainder).
    const uint32_t expectedFirst = shared == 4 ? 2u : 10u;
    const uint32_t expectedSecond = shared == 4 ? 2u : 3u;
    EXPECT_EQ(system.GetRaycastBudget(), expectedFirst) << shared;
    EXPECT_EQ(second.GetRaycastBudget(), expectedSecond) << shared;
}

TEST_F(ParticleUpdateTest, BoundsWithoutARenderer)
{
    ParticleSystem& system = MakeSystem();
    AddParticle(system, Vector3f(1.0f, 2.0f, 3.0f), 10.0f);
    AddParticle(system, Vector3f(-1.0f, 0.0f, 3.0f), 10.0f);
    RunFrame(0.02f);
    const ParticleRuntimeState& state = system.GetState();
    // The size margin is the start size times 0.71.
    EXPECT_NEAR(state.boundsMin.x, -1.0f - 0.71f, 1e-5f);
    EXPECT_NEAR(state.boundsMax.y, 2.0f + 0.71f, 1e-5f);

    // Local simulation: the world bounds follow the transform.
    system.GetTransformPtr()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    RunFrame(0.02f);
    const AABB world = system.GetWorldBounds();
    EXPECT_NEAR(world.m_Center.x, 10.0f, 1e-4f);
    EXPECT_NEAR(world.m_Center.y, 1.0f, 1e-4f);
}

TEST_F(ParticleUpdateTest, AnInactiveObjectsSystemIsNotUpdated)
{
    ParticleSystem& system = MakeSystem();
    RunFrame(0.02f);
    system.GetState().stepsLastUpdate = -1;
    system.GetGameObject().SetActive(false);
    RunFrame(0.02f);
    EXPECT_FALSE(IsListed(system));
    EXPECT_EQ(system.GetState().stepsLastUpdate, -1);
}

TEST_F(ParticleUpdateTest, EightSystemsOnWorkers)
{
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobQueue("Vorla Job System", "Worker Thread", 3);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i) {
        ParticleSystem& system = MakeSystem();
        for (int k = 0; k <= i * 10; ++k)
            AddParticle(system, Vector3f(static_cast<float>(k), 0.0f, 0.0f), 100.0f);
        if (i % 3 == 0)
            system.GetCollisionModule().enabled = true; // planes: no physics needed
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 5; ++frame)
        RunFrame(0.05f);

    // Within a frame: the collision group is complete when the update step returns, the
    // others once SyncJobs has run (which also finishes every listed system).
    RunFrame(0.05f);
    for (ParticleSystem* system : systems) {
        system->GetState().stepsLastUpdate = -1;
        system->GetParticles().triggerEvents[0].push_back(1);
    }
    ParticleSystem::UpdateAll();
    for (ParticleSystem* system : systems)
        if (system->GetCollisionModule().enabled) {
            EXPECT_EQ(system->GetState().stepsLastUpdate, 2);
        }
    ParticleSystem::SyncJobs(true);
    for (ParticleSystem* system : systems) {
        EXPECT_EQ(system->GetState().stepsLastUpdate, 2);
        EXPECT_TRUE(system->GetParticles().triggerEvents[0].empty());
        EXPECT_NEAR(system->GetParticles().agePercent[0], 6 * 0.05f + 0.05f, 1e-3f);
    }
    if (ownQueue)
        DestroyJobQueue();
}

TEST_F(ParticleUpdateTest, JobGroupsOfUpTo64RunLargestFirst)
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 65; ++i) {
        ParticleSystem& system = MakeSystem();
        for (int k = 0; k < i % 7; ++k)
            AddParticle(system, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
        systems.push_back(&system);
    }
    for (int32_t count : {64, 65}) {
        std::vector<JobArrayEntry> jobs;
        for (int32_t i = 0; i < count; ++i)
            jobs.push_back(JobArrayEntry{nullptr, systems[static_cast<size_t>(i)]});
        ParticleSystem::SortUpdateJobs(jobs.data(), count);
        for (int32_t i = 0; i + 1 < count; ++i) {
            const ParticleSystem* a = static_cast<ParticleSystem*>(jobs[static_cast<size_t>(i)].m_UserData);
            const ParticleSystem* b = static_cast<ParticleSystem*>(jobs[static_cast<size_t>(i + 1)].m_UserData);
            if (count == 64) {
                EXPECT_GE(a->GetParticles().GetParticleCount(), b->GetParticles().GetParticleCount()) << i;
            } else {
                EXPECT_EQ(a, systems[static_cast<size_t>(i)]) << i;
            }
        }
    }
}
