// The particle system component through the engine: its module registration, the play
// states driven by player-loop frames, prewarm failure and the shared arrays' lifetime.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <thread>

#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/IParticleSystem.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemRegistry.h"
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/modules/ColorBySpeedModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/ExternalForcesModule.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationBySpeedModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/SubModule.h"
#include "Runtime/particles/modules/TriggerModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/tests/ParticleTestFrames.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/testing/LogCapture.h"

namespace {

class ParticleSystemTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_GameObject != nullptr)
            DestroyObjectImmediate(m_GameObject);
        if (m_Second != nullptr)
            DestroyObjectImmediate(m_Second);
    }

    // A system made by code on an active GameObject, stopped and cleared.
    ParticleSystem& MakeSystem()
    {
        m_GameObject = CreateGameObject("Effect", "Transform", "ParticleSystem", nullptr);
        ParticleSystem* system =
            static_cast<ParticleSystem*>(m_GameObject->FindComponentExact(ParticleSystem::kClassID));
        system->Stop();
        system->Clear(ParticleSystem::kClearRecomputeBounds);
        return *system;
    }

    ParticleSystem& MakeSecondSystem()
    {
        m_Second = CreateGameObject("Second", "Transform", "ParticleSystem", nullptr);
        return *static_cast<ParticleSystem*>(m_Second->FindComponentExact(ParticleSystem::kClassID));
    }

    GameObject* m_GameObject = nullptr;
    GameObject* m_Second = nullptr;
};

int32_t s_LoggedInstanceID = 0;
bool CaptureInstanceID(const EngineString&, EngineString&, EngineString&, int32_t, EngineString&, int32_t&, int32_t,
                       int32_t instanceID)
{
    s_LoggedInstanceID = instanceID;
    return true;
}

} // namespace

TEST(ParticlesModule, RegistersThroughTheEngineModuleLists)
{
    EXPECT_NE(GetParticleSystemInterface(), nullptr);
    EXPECT_EQ(GetPlayerLoopCallbacks().slots[28], &ParticleSystem::UpdateAll);
    EXPECT_EQ(GetPlayerLoopCallbacks().slots[35], &ParticleSystem::FinishFrame);
    ASSERT_NE(GetParticleSystemRegistry(), nullptr);
    GetParticleSystemInterface()->SyncJobs();

    // A registry's generator starts from seed 0 before the class set-up seeds it.
    ParticleSystemRegistry fresh;
    EXPECT_EQ(fresh.random.m_State[0], 0u);
    EXPECT_EQ(fresh.random.m_State[1], 1u);
    EXPECT_EQ(fresh.random.m_State[2], 1812433254u);
    EXPECT_EQ(fresh.random.m_State[3], 1900727103u);
    EXPECT_EQ(fresh.activeSystems.capacity(), 32u);
    EXPECT_NE(GetParticleSystemRegistry()->random.m_State[0], 0u); // seeded from the clock
}

TEST_F(ParticleSystemTest, PlayStates)
{
    ParticleSystem& system = MakeSystem();
    ParticleMainSettings& settings = system.GetSettings();
    ParticleRuntimeState& state = system.GetState();

    // The time earlier tests took goes into a frame of its own, not into the first step.
    PlayerLoop();
    // Stop without particles: dead at once.
    system.Play(true);
    PlayerLoop();
    EXPECT_TRUE(IsListed(system));
    system.Stop();
    PlayerLoop();
    EXPECT_FALSE(system.Internal_IsAlive());

    // Pause keeps it alive without particles, unlisted.
    system.Play(true);
    system.Internal_Pause();
    PlayerLoop();
    EXPECT_TRUE(system.Internal_IsAlive());
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 0u);
    EXPECT_FALSE(IsListed(system));

    // Play on a paused system resumes: time and seed kept.
    state.time = 1.5f;
    const uint32_t seed = settings.randomSeed;
    system.Play(true);
    EXPECT_EQ(state.time, 1.5f);
    EXPECT_EQ(settings.randomSeed, seed);
    PlayerLoop();
    EXPECT_GE(state.time, 1.5f);
    EXPECT_EQ(settings.randomSeed, seed);
    EXPECT_TRUE(state.playing);

    // Play on a stopped system with auto seeding draws a new seed each time.
    system.Stop();
    system.Play(true);
    const uint32_t first = settings.randomSeed;
    EXPECT_EQ(state.time, 0.0f);
    system.Stop();
    system.Play(true);
    EXPECT_NE(settings.randomSeed, first);
    EXPECT_NE(first, seed);

    // Play on an inactive object does nothing.
    system.Stop();
    m_GameObject->SetActive(false);
    EXPECT_FALSE(IsListed(system));
    system.Play(true);
    PlayerLoop();
    EXPECT_FALSE(state.playing);
    EXPECT_FALSE(IsListed(system));
}

TEST_F(ParticleSystemTest, ListingReservesTheEstimatedCapacity)
{
    ParticleSystem& system = MakeSystem();
    // Lifetime 5 at rate 10: 50 particles, rounded up to 64.
    EXPECT_EQ(system.EstimateCapacity(), 64u);
    system.GetInitialModule().maxNumParticles = 20000;
    system.GetEmissionModule().rate.SetConstant(1000.0f);
    EXPECT_EQ(system.EstimateCapacity(), 5056u); // 5000
    system.GetInitialModule().startLifetime.SetConstant(1e9f);
    EXPECT_EQ(system.EstimateCapacity(), 20032u); // capped by maxNumParticles
    system.GetInitialModule().maxNumParticles = 100000;
    EXPECT_EQ(system.EstimateCapacity(), 50048u); // capped at 50000
    system.RemoveFromActiveList();
    system.Play(true);
    EXPECT_TRUE(IsListed(system));
    EXPECT_EQ(system.GetParticles().GetCapacity(), 50048u);

    // Bursts: the largest sum of burst maxima within one lifetime of a burst, in order.
    ParticleSystem& bursts = MakeSecondSystem();
    EmissionModule& emission = bursts.GetEmissionModule();
    emission.rate.SetConstant(0.0f);
    emission.m_BurstCount = 3;
    const float times[3] = {0.0f, 1.0f, 10.0f};
    const int32_t counts[3] = {30, 40, 50};
    for (int i = 0; i < 3; ++i) {
        emission.burstTime[i] = times[i];
        emission.burstMax[i] = counts[i];
    }
    EXPECT_EQ(bursts.EstimateCapacity(), 128u); // 30 + 40 within 5 s of the first
}

TEST_F(ParticleSystemTest, PrewarmPastFloatPrecisionLogsAndStaysStopped)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = true;
    system.GetSettings().prewarm = true;
    system.GetInitialModule().startLifetime.SetConstant(1e9f); // set values are not clamped

    SetStackTraceLogType(kLogTypeError, kStackTraceLogScriptOnly);
    SetScriptingStacktraceProvider(&CaptureInstanceID);
    s_LoggedInstanceID = 0;
    LogCapture log;
    system.Play(true);
    PlayerLoop();
    SetScriptingStacktraceProvider(nullptr);
    SetStackTraceLogType(kLogTypeError, kStackTraceLogNone);

    const char* expected = "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                           "likely a too large value.";
    int count = 0;
    for (const std::string& message : log.messages)
        count += message == expected;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(s_LoggedInstanceID, system.GetInstanceID());
    EXPECT_FALSE(system.Internal_IsAlive());
    EXPECT_FALSE(system.GetState().playing);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 0u);

    // A start lifetime curve without keys (stored empty) is a lifetime of 0, not a precision
    // failure: the prewarmed system plays.
    ParticleSystem& empty = MakeSecondSystem();
    empty.Stop();
    empty.GetSettings().prewarm = true;
    MinMaxCurve& lifetime = empty.GetInitialModule().startLifetime;
    lifetime.minMaxState = kMinMaxCurve;
    lifetime.maxCurve = AnimationCurve();
    lifetime.BuildOptimized();
    LogCapture quiet;
    empty.Play(true);
    PlayerLoop();
    EXPECT_FALSE(quiet.Contains("Precision issue"));
    EXPECT_TRUE(empty.GetState().playing);
    EXPECT_EQ(empty.EstimateCapacity(), 0u);
}

TEST_F(ParticleSystemTest, ADestroyedSystemLeavesItsArraysToTheLastJob)
{
    ParticleSystem& system = MakeSystem();
    system.Play(true);
    ScriptingParticle record = {};
    record.startLifetime = record.remainingLifetime = 1.0f;
    system.GetParticles().AppendFromEmitRecords(&record, 1, Vector3f(0.0f, 0.0f, 0.0f));

    // A worker that holds a reference, as the renderer's geometry job does.
    ParticleArrays* arrays = system.RetainParticles();
    ColorModule* colors = &system.GetColorModule();
    std::atomic<bool> destroyed{false};
    uint64_t count = 0;
    bool colorEnabled = true;
    std::thread worker([&] {
        while (!destroyed.load())
            std::this_thread::yield();
        // The system is gone by now: the arrays and the shared modules are still there.
        count = arrays->GetParticleCount();
        colorEnabled = colors->enabled;
        arrays->Release();
    });

    DestroyObjectImmediate(m_GameObject);
    m_GameObject = nullptr;
    // Destructors run on the deletion thread: wait (bounded) until the system let go.
    for (int i = 0; i < 2000 && arrays->GetReferenceCount() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(arrays->GetReferenceCount(), 1);
    destroyed = true;
    worker.join();
    EXPECT_EQ(count, 0u); // the destruction cleared the particles
    EXPECT_FALSE(colorEnabled);
}

TEST_F(ParticleSystemTest, PlayOnAwakeGoesToTheTopmostSystemAndEverySystemBelowIt)
{
    auto make = [](const char* name, bool withSystem) {
        return withSystem ? CreateGameObject(name, "Transform", "ParticleSystem", nullptr)
                          : CreateGameObject(name, "Transform", nullptr);
    };
    auto systemOf = [](GameObject* object) {
        return static_cast<ParticleSystem*>(object->FindComponentExact(ParticleSystem::kClassID));
    };
    GameObject* top = make("Top", true);
    GameObject* middle = make("Middle", false); // no system between the two
    GameObject* bottom = make("Bottom", true);
    GameObject* other = make("Other", true);
    middle->GetTransform()->SetParent(top->GetTransform());
    bottom->GetTransform()->SetParent(middle->GetTransform());

    systemOf(bottom)->SetPlayOnAwake(false);
    EXPECT_FALSE(systemOf(top)->GetSettings().playOnAwake);
    EXPECT_FALSE(systemOf(bottom)->GetSettings().playOnAwake);
    EXPECT_TRUE(systemOf(other)->GetSettings().playOnAwake);

    // Moved below another system: that system's value reaches the moved one.
    bottom->GetTransform()->SetParent(other->GetTransform());
    EXPECT_TRUE(systemOf(bottom)->GetSettings().playOnAwake);
    EXPECT_FALSE(systemOf(top)->GetSettings().playOnAwake);
    // A change inherited from an ancestor re-applies nothing.
    systemOf(bottom)->GetSettings().playOnAwake = false;
    systemOf(bottom)->OnTransformChanged(0x80 | 0x10);
    EXPECT_FALSE(systemOf(bottom)->GetSettings().playOnAwake);

    DestroyObjectImmediate(top);
    DestroyObjectImmediate(other);
}

TEST_F(ParticleSystemTest, RestoreDefaultsResetsSettingsAndModulesButNotTheParticles)
{
    ParticleSystem& system = MakeSystem();
    system.Play(true);
    system.GetSettings().lengthInSec = 9.0f;
    system.GetSettings().looping = false;
    system.GetInitialModule().maxNumParticles = 3;
    system.GetInitialModule().startLifetime.SetConstant(7.0f);
    system.GetColorModule().enabled = true;
    system.GetEmissionModule().rate.SetConstant(50.0f);
    system.GetState().time = 0.5f;
    ScriptingParticle record = {};
    record.startLifetime = record.remainingLifetime = 1.0f;
    system.GetParticles().AppendFromEmitRecords(&record, 1, Vector3f(0.0f, 0.0f, 0.0f));
    ColorModule* sharedColors = &system.GetColorModule();

    LogCapture log;
    system.PostAddReset();
    EXPECT_EQ(system.GetSettings().lengthInSec, 5.0f);
    EXPECT_TRUE(system.GetSettings().looping);
    EXPECT_EQ(system.GetInitialModule().maxNumParticles, 1000);
    EXPECT_EQ(system.GetInitialModule().startLifetime.scalar, InitialModule().startLifetime.scalar);
    EXPECT_FALSE(system.GetColorModule().enabled);
    EXPECT_EQ(system.GetEmissionModule().rate.scalar, EmissionModule().rate.scalar);
    // The records are reset in place: the arrays keep sharing the same modules.
    EXPECT_EQ(&system.GetColorModule(), sharedColors);
    EXPECT_EQ(system.GetState().time, 0.5f);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 1u);
    // The reset adds the renderer once; a second reset keeps that one.
    Component* renderer = m_GameObject->FindComponentOfType(199);
    EXPECT_NE(renderer, nullptr);
    system.PostAddReset();
    EXPECT_EQ(m_GameObject->FindComponentOfType(199), renderer);
    EXPECT_FALSE(log.Contains("ParticleSystemRenderer"));
}

TEST_F(ParticleSystemTest, ModulesStartWithTheirDefaults)
{
    ParticleSystem& system = MakeSystem();
    struct Case
    {
        const char* name;
        const ParticleSystemModule& module;
        bool enabled;
    };
    const Case modules[] = {
        {"initial", system.GetInitialModule(), true},
        {"shape", system.GetShapeModule(), true},
        {"emission", system.GetEmissionModule(), true},
        {"size", system.GetSizeModule(), false},
        {"rotation", system.GetRotationModule(), false},
        {"colour", system.GetColorModule(), false},
        {"texture sheet", system.GetUVModule(), false},
        {"velocity", system.GetVelocityModule(), false},
        {"inherit velocity", system.GetInheritVelocityModule(), false},
        {"force", system.GetForceModule(), false},
        {"external forces", system.GetExternalForcesModule(), false},
        {"clamp velocity", system.GetClampVelocityModule(), false},
        {"size by speed", system.GetSizeBySpeedModule(), false},
        {"rotation by speed", system.GetRotationBySpeedModule(), false},
        {"colour by speed", system.GetColorBySpeedModule(), false},
        {"collision", system.GetCollisionModule(), false},
        {"trigger", system.GetTriggerModule(), false},
        {"sub-emitters", system.GetSubModule(), false},
    };
    for (const Case& c : modules)
        EXPECT_EQ(c.module.enabled, c.enabled) << c.name;

    // Curves whose constructors rebuild the optimized forms, and those left to the first load.
    struct CurveCase
    {
        const char* name;
        const MinMaxCurve& curve;
        bool optimized;
        float atEnd; // the value at t = 1 for r = 0.5
    };
    const CurveCase curves[] = {
        {"start lifetime", system.GetInitialModule().startLifetime, true, 5.0f},
        {"start rotation", system.GetInitialModule().startRotation, true, 0.0f},
        {"start size", system.GetInitialModule().startSize, false, 1.0f},
        {"frame over time", system.GetUVModule().frameOverTime, true, 0.9999f},
        {"start frame", system.GetUVModule().startFrame, true, 0.0f},
        {"velocity z", system.GetVelocityModule().z, true, 0.0f},
        {"force x", system.GetForceModule().x, true, 0.0f},
        {"inherit velocity", system.GetInheritVelocityModule().m_Curve, true, 0.0f},
        {"collision bounce", system.GetCollisionModule().m_Bounce, true, 1.0f},
        {"rotation about z", system.GetRotationModule().curve, true, std::bit_cast<float>(0x3F490FDBu)},
        {"size over lifetime", system.GetSizeModule().curve, false, 1.0f},
        {"size by speed y", system.GetSizeBySpeedModule().y, false, 1.0f},
        {"clamp magnitude", system.GetClampVelocityModule().magnitude, false, 1.0f},
        {"emission rate", system.GetEmissionModule().rate, true, 10.0f},
    };
    for (const CurveCase& c : curves) {
        EXPECT_EQ(c.curve.isOptimized, c.optimized) << c.name;
        EXPECT_FLOAT_EQ(c.curve.Evaluate(1.0f, 0.5f), c.atEnd) << c.name;
        if (c.optimized) {
            EXPECT_FLOAT_EQ(c.curve.maxForm.Evaluate(1.0f), c.atEnd) << c.name; // the scalar is folded in
        }
    }
    EXPECT_EQ(system.GetUVModule().frameOverTime.minMaxState, kMinMaxCurve);
    EXPECT_EQ(system.GetSizeModule().z.minMaxState, kMinMaxCurve);
    EXPECT_EQ(system.GetColorModule().gradient.minMaxState, kMinMaxCurve);
    EXPECT_EQ(system.GetColorBySpeedModule().gradient.minMaxState, kMinMaxCurve);
    EXPECT_EQ(system.GetInitialModule().startColor.minMaxState, kMinMaxConstant);
    EXPECT_EQ(system.GetCollisionModule().maxCollisionShapes, 256);
    EXPECT_EQ(system.GetTriggerModule().inside, 1);
    EXPECT_EQ(system.GetUVModule().uvChannelMask, -1);
}
