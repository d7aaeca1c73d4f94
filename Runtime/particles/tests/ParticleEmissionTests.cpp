// Emission, shapes and start values: the emission rule, spawning through player-loop
// frames and the script entry points, the shapes' offsets and directions, and gravity.
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemRegistry.h"
#include "Runtime/particles/SubEmitterParams.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/modules/SubModule.h"
#include "Runtime/particles/tests/ParticleTestFrames.h"
#include "Runtime/physics/tests/NullPhysics.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/testing/LogCapture.h"

namespace {

const float kPi = 3.14159265f;
const char kStrippedPhysics[] = "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped";

class ParticleEmissionTest : public ::testing::Test
{
protected:
    // The first frame of the process keeps the clock still: let it pass without systems.
    void SetUp() override { PlayerLoop(); }

    void TearDown() override
    {
        GetTimeManager().SetTimeScale(1.0f);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }

    // A stopped system made by code, without particles, its seed fixed.
    ParticleSystem& MakeSystem(uint32_t seed = 1234) { return MakeStoppedSystem(m_Objects, seed); }

    static void RunFrame(float dt) { RunParticleFrame(dt); }

    static std::vector<ScriptingParticle> Particles(ParticleSystem& system)
    {
        std::vector<ScriptingParticle> records(system.GetParticles().GetParticleCount());
        system.GetParticles(records.data(), static_cast<int32_t>(records.size()));
        return records;
    }

    std::vector<GameObject*> m_Objects;
};

Vector3f Normalized(const Vector3f& v)
{
    return v / Magnitude(v);
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float epsilon, const char* what)
{
    EXPECT_NEAR(a.x, b.x, epsilon) << what;
    EXPECT_NEAR(a.y, b.y, epsilon) << what;
    EXPECT_NEAR(a.z, b.z, epsilon) << what;
}

template <class T> void ReadLayout(T& value, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    value.Transfer(transfer);
    EXPECT_FALSE(transfer.GetCacheReader().HasFailed());
    transfer.GetCacheReader().EndRead();
}

AnimationCurve ConstantCurve(float value)
{
    const Keyframe key(0.0f, value);
    AnimationCurve curve;
    curve.Assign(&key, &key + 1);
    return curve;
}

struct StepCount
{
    int32_t total;
    int32_t rate;
};

StepCount Emission(EmissionData& data, XorshiftRandom& random, EmissionState& state, float t0, float t1, float dt,
                   float duration, const Vector3f& velocity = Vector3f(0.0f, 0.0f, 0.0f))
{
    StepCount c = {0, 0};
    CalculateEmission(state, c.total, c.rate, random, data, velocity, t0, t1, dt, duration);
    return c;
}

} // namespace

TEST(EmissionModule, TheRuleCountsRatesBurstsAndDistance)
{
    XorshiftRandom random(7);
    {
        // Rate 10 in 0.125 s steps: 1.25 a step, counts 1, 1, 1, 2 with spacing 0.8.
        EmissionData data;
        EmissionState state;
        std::vector<int32_t> counts;
        for (int i = 0; i < 8; ++i) {
            const float t0 = 0.125f * static_cast<float>(i % 8);
            counts.push_back(Emission(data, random, state, t0, t0 + 0.125f, 0.125f, 5.0f).total);
            EXPECT_FLOAT_EQ(state.spacing, 0.8f);
        }
        EXPECT_EQ(counts, (std::vector<int32_t>{1, 1, 1, 2, 1, 1, 1, 2}));
        // Rate 3 in 0.25 s steps: 0, 1, 1, 1.
        data.rate.SetConstant(3.0f);
        state = EmissionState();
        counts.clear();
        for (int i = 0; i < 4; ++i)
            counts.push_back(Emission(data, random, state, 0.25f * i, 0.25f * (i + 1), 0.25f, 5.0f).rate);
        EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 1, 1}));
        EXPECT_FLOAT_EQ(state.spacing, 1.0f / 0.75f);
    }
    {
        // A burst of 5 at time 0 of a looping 1 s cycle, steps of 0.3 s: once per cycle, also
        // in the step that wraps into the next cycle; a burst at the duration fires with the
        // tail of the wrapping step.
        EmissionData data;
        data.rate.SetConstant(0.0f);
        data.m_BurstCount = 2;
        data.burstMin[0] = data.burstMax[0] = 5;
        data.burstTime[1] = 1.0f;
        data.burstMin[1] = data.burstMax[1] = 100;
        EmissionState state;
        std::vector<int32_t> counts;
        float t = 0.0f;
        for (int i = 0; i < 7; ++i) {
            const float next = std::fmod(t + 0.3f, 1.0f);
            counts.push_back(Emission(data, random, state, t, next, 0.3f, 1.0f).total);
            t = next;
        }
        EXPECT_EQ(counts, (std::vector<int32_t>{5, 0, 0, 105, 0, 0, 105}));
        // The same interval twice (t0 = t1) fires nothing.
        EXPECT_EQ(Emission(data, random, state, 0.0f, 0.0f, 0.0f, 1.0f).total, 0);
    }
    {
        // A burst of 2..6 gives 2, 3, 4 or 5, never 6; a reversed range stays within it too.
        EmissionData data;
        data.rate.SetConstant(0.0f);
        data.m_BurstCount = 1;
        data.burstMin[0] = 2;
        data.burstMax[0] = 6;
        std::set<int32_t> seen;
        for (int i = 0; i < 400; ++i)
            seen.insert(CountBurstParticles(data, random, 0.0f, 1.0f));
        EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4, 5}));
        data.burstMin[0] = 6;
        data.burstMax[0] = 2;
        seen.clear();
        for (int i = 0; i < 400; ++i)
            seen.insert(CountBurstParticles(data, random, 0.0f, 1.0f));
        EXPECT_EQ(seen, (std::set<int32_t>{3, 4, 5, 6}));
    }
    {
        // Distance: 4 units/s for 0.5 s at rate 1.5 gives 3; at rest nothing, whatever the
        // rate; bursts are not used.
        EmissionData data;
        data.m_Type = 1;
        data.rate.SetConstant(1.5f);
        data.m_BurstCount = 1;
        EmissionState state;
        EXPECT_EQ(Emission(data, random, state, 0.0f, 0.5f, 0.5f, 5.0f, Vector3f(0.0f, 4.0f, 0.0f)).total, 3);
        data.rate.SetConstant(1e6f);
        EXPECT_EQ(Emission(data, random, state, 0.5f, 1.0f, 0.5f, 5.0f).total, 0);
        // A non-finite emitter velocity emits nothing rather than the largest count.
        EXPECT_EQ(Emission(data, random, state, 1.0f, 1.5f, 0.5f, 5.0f, Vector3f(NAN, 0.0f, 0.0f)).total, 0);
    }
}

TEST(EmissionModule, ConsistencyAndStoredForm)
{
    EmissionModule module;
    module.rate.SetConstant(-4.0f);
    module.m_BurstCount = 9;
    module.burstTime[0] = NAN;
    module.burstTime[1] = -2.0f;
    module.burstMin[2] = 7;
    module.burstMax[2] = 3;
    module.CheckConsistency();
    EXPECT_EQ(module.rate.scalar, 0.0f);
    EXPECT_EQ(module.m_BurstCount, 4);
    EXPECT_EQ(module.burstTime[0], 0.0f);
    EXPECT_EQ(module.burstTime[1], 0.0f);
    EXPECT_EQ(module.burstMax[2], 7);

    // Written and read back through the stream transfers.
    module.m_Type = 1;
    module.burstMin[3] = 11;
    module.burstMax[3] = 12;
    module.burstTime[3] = 0.5f;
    dynamic_array<uint8_t> bytes = WriteLayout(module);
    EmissionModule read;
    ReadLayout(read, bytes);
    EXPECT_EQ(read.m_Type, 1);
    EXPECT_EQ(read.m_BurstCount, 4);
    EXPECT_EQ(read.burstMin[3], 11);
    EXPECT_EQ(read.burstMax[3], 12);
    EXPECT_EQ(read.burstTime[3], 0.5f);
}

TEST(InitialModule, ConsistencyAndStoredForm)
{
    InitialModule module;
    module.startLifetime.SetConstant(0.0f);
    module.startSpeed.SetConstant(-1e9f);
    module.startSize.SetConstant(-1.0f);
    module.gravityModifier = 1e9f;
    module.maxNumParticles = -5;
    module.randomizeRotationDirection = 3.0f;
    module.startRotation.SetConstant(1e9f);
    module.CheckConsistency();
    EXPECT_EQ(module.startLifetime.scalar, 0.05f);
    EXPECT_EQ(module.startSpeed.scalar, -100000.0f);
    EXPECT_EQ(module.startSize.scalar, 0.0f);
    EXPECT_EQ(module.gravityModifier, 100000.0f);
    EXPECT_EQ(module.maxNumParticles, 0);
    EXPECT_EQ(module.randomizeRotationDirection, 1.0f);
    EXPECT_EQ(module.startRotation.scalar, 1e9f); // rotations are not clamped
    module.startLifetime.SetConstant(NAN);        // a stored NaN takes the lower bound
    module.CheckConsistency();
    EXPECT_EQ(module.startLifetime.scalar, 0.05f);

    // The module is always on: every transfer sets enabled before storing it.
    module.enabled = false;
    module.size3D = true;
    module.startColor.maxColor = ColorRGBA32(1, 2, 3, 4);
    dynamic_array<uint8_t> bytes = WriteLayout(module);
    EXPECT_TRUE(module.enabled);
    InitialModule read;
    read.enabled = false;
    ReadLayout(read, bytes);
    EXPECT_TRUE(read.enabled);
    EXPECT_TRUE(read.size3D);
    EXPECT_EQ(read.maxNumParticles, 0);
    EXPECT_EQ(read.startColor.maxColor, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(read.startLifetime.scalar, 0.05f);
}

TEST(ShapeModule, ConsistencyAndStoredForm)
{
    ShapeModule module;
    module.type = 20;
    module.radius = 0.0f;
    module.angle = 120.0f;
    module.length = -1.0f;
    module.arc = 400.0f;
    module.placementMode = 7;
    module.CheckConsistency();
    EXPECT_EQ(module.type, kShapeSkinnedMeshRenderer);
    EXPECT_EQ(module.radius, 0.01f);
    EXPECT_EQ(module.angle, 90.0f);
    EXPECT_EQ(module.length, 0.0f);
    EXPECT_EQ(module.arc, 360.0f);
    EXPECT_EQ(module.placementMode, 2);
    module.angle = NAN;
    module.CheckConsistency();
    EXPECT_EQ(module.angle, 0.0f);

    module.type = kShapeBoxVolume;
    module.boxY = 3.0f;
    module.randomDirection = true;
    module.m_UseMeshColors = false;
    dynamic_array<uint8_t> bytes = WriteLayout(module);
    ShapeModule read;
    ReadLayout(read, bytes);
    EXPECT_EQ(read.type, kShapeBoxVolume);
    EXPECT_EQ(read.boxY, 3.0f);
    EXPECT_TRUE(read.randomDirection);
    EXPECT_FALSE(read.m_UseMeshColors);

    // The reset's copy keeps the destination's enabled flag and generator.
    ShapeModule target;
    target.enabled = false;
    target.random.SetSeed(99);
    target = ShapeModule();
    EXPECT_FALSE(target.enabled);
    EXPECT_EQ(target.random.m_State[0], 99u);
    EXPECT_EQ(target.type, kShapeConeBase);
}

TEST_F(ParticleEmissionTest, DefaultStartValues)
{
    // A world-space emitter at p turned 90 degrees about x: its forward axis is world -y.
    ParticleSystem& system = MakeSystem();
    system.GetSettings().moveWithTransform = false;
    system.GetShapeModule().enabled = false;
    Transform& transform = *system.GetTransformPtr();
    const Vector3f p(1.0f, 2.0f, 3.0f);
    transform.SetPosition(p);
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), kPi / 2.0f));
    system.GetInitialModule().startSpeed.SetConstant(1.0f);
    system.Emit(1);
    ASSERT_EQ(system.GetParticles().GetParticleCount(), 1u);
    const ScriptingParticle r = Particles(system)[0];
    ExpectNear(r.position, p, 1e-5f, "position");
    ExpectNear(r.velocity, Vector3f(0.0f, -1.0f, 0.0f), 1e-5f, "velocity");
    EXPECT_FLOAT_EQ(r.startLifetime, 5.0f);
    EXPECT_FLOAT_EQ(r.remainingLifetime, 5.0f);
    EXPECT_FLOAT_EQ(system.GetParticles().inverseStartLifetime[0], 0.2f);
    ExpectNear(r.size, Vector3f(1.0f, 1.0f, 1.0f), 0.0f, "size");
    EXPECT_EQ(r.rotation.z, 0.0f);
    EXPECT_EQ(r.color, ColorRGBA32(255, 255, 255, 255));

    // The default start speed 5 scales it.
    system.GetInitialModule().startSpeed.SetConstant(5.0f);
    system.Emit(1);
    ExpectNear(Particles(system)[1].velocity, Vector3f(0.0f, -5.0f, 0.0f), 1e-5f, "speed 5");
}

TEST_F(ParticleEmissionTest, TheDefaultConeEmitsFromTheUnitDisc)
{
    ParticleSystem& system = MakeSystem();
    system.GetInitialModule().startSpeed.SetConstant(1.0f);
    system.Emit(200);
    const float alpha = 25.0f / 180.0f * kPi;
    for (const ScriptingParticle& r : Particles(system)) {
        EXPECT_EQ(r.position.z, 0.0f);
        EXPECT_LE(r.position.x * r.position.x + r.position.y * r.position.y, 1.0f + 1e-5f);
        // Direction (sin a * offset, cos a) before normalising, unit speed.
        const Vector3f expected =
            Normalized(Vector3f(std::sin(alpha) * r.position.x, std::sin(alpha) * r.position.y, std::cos(alpha)));
        ExpectNear(r.velocity, expected, 1e-5f, "cone direction");
    }
}

TEST_F(ParticleEmissionTest, ARestartWithTheSameSeedRepeatsTheParticles)
{
    ParticleSystem& system = MakeSystem(777);
    InitialModule& initial = system.GetInitialModule();
    initial.startLifetime.minMaxState = kMinMaxRandomBetweenConstants;
    initial.startLifetime.minCurve = ConstantCurve(0.8f); // 4..5 s
    initial.startLifetime.BuildOptimized();
    initial.startSize.SetConstant(2.0f);
    initial.startSize.minMaxState = kMinMaxRandomBetweenConstants;
    initial.startSize.BuildOptimized();
    initial.startColor.minMaxState = kMinMaxRandomBetweenCurves;
    initial.startColor.minColor = ColorRGBA32(0, 0, 0, 0);
    auto run = [&] {
        system.Stop();
        system.Clear(ParticleSystem::kClearRecomputeBounds);
        system.Play(false);
        for (int frame = 0; frame < 10; ++frame)
            RunFrame(0.05f);
        return Particles(system);
    };
    const std::vector<ScriptingParticle> first = run();
    const std::vector<ScriptingParticle> second = run();
    ASSERT_GE(first.size(), 4u); // rate 10 over 0.5 s
    ASSERT_EQ(second.size(), first.size());
    std::set<uint32_t> seeds;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].randomSeed, second[i].randomSeed);
        EXPECT_EQ(first[i].color, second[i].color);
        EXPECT_EQ(first[i].size.x, second[i].size.x);
        EXPECT_EQ(first[i].startLifetime, second[i].startLifetime);
        ExpectNear(first[i].position, second[i].position, 0.0f, "position");
        seeds.insert(first[i].randomSeed);
    }
    EXPECT_EQ(seeds.size(), first.size());
    // The random settings do vary between particles.
    EXPECT_NE(first[0].startLifetime, first[1].startLifetime);
    EXPECT_NE(first[0].color, first[1].color);
}

TEST_F(ParticleEmissionTest, RateTenAtSixtyFramesASecond)
{
    ParticleSystem& system = MakeSystem();
    system.Play(false);
    std::vector<int> emittingFrames;
    uint64_t previous = 0;
    for (int frame = 0; frame < 60; ++frame) {
        RunFrame(1.0f / 60.0f);
        const uint64_t count = system.GetParticles().GetParticleCount();
        ASSERT_LE(count - previous, 1u) << frame;
        if (count > previous)
            emittingFrames.push_back(frame);
        previous = count;
    }
    // The fraction carries over: one particle about every sixth frame.
    ASSERT_GE(emittingFrames.size(), 9u);
    ASSERT_LE(emittingFrames.size(), 10u);
    for (size_t i = 1; i < emittingFrames.size(); ++i) {
        EXPECT_GE(emittingFrames[i] - emittingFrames[i - 1], 5);
        EXPECT_LE(emittingFrames[i] - emittingFrames[i - 1], 7);
    }
}

TEST_F(ParticleEmissionTest, DistanceEmissionFollowsTheEmitter)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().moveWithTransform = false;
    EmissionModule& emission = system.GetEmissionModule();
    emission.m_Type = 1;
    emission.rate.SetConstant(1.5f);
    Transform& transform = *system.GetTransformPtr();
    system.Play(false);
    RunFrame(0.125f); // the first update only takes the emitter's position
    const uint64_t still = system.GetParticles().GetParticleCount();
    RunFrame(0.125f);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), still);
    // 4 units/s for 0.5 s at 1.5 particles per unit: 3.
    for (int frame = 0; frame < 4; ++frame) {
        transform.SetPosition(transform.GetPosition() + Vector3f(0.5f, 0.0f, 0.0f));
        RunFrame(0.125f);
    }
    EXPECT_EQ(system.GetParticles().GetParticleCount() - still, 3u);
}

TEST_F(ParticleEmissionTest, ParticlesBornInAStepAreAdvancedToItsEnd)
{
    // One 0.03 s step, speed 1 along +z: a rate particle from the start of the step ends
    // 0.03 along +z, a burst particle of the step is at the emitter.
    ParticleSystem& system = MakeSystem();
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().startSpeed.SetConstant(1.0f);
    EmissionModule& emission = system.GetEmissionModule();
    emission.rate.SetConstant(1.0f / 0.03f);
    emission.m_BurstCount = 1;
    emission.burstTime[0] = 0.0f;
    emission.burstMin[0] = emission.burstMax[0] = 1;
    system.Play(false);
    system.GetState().emission.fraction = 0.99999f; // the last frame left almost one particle
    RunFrame(0.03f);
    ASSERT_EQ(system.GetState().stepsLastUpdate, 1);
    const std::vector<ScriptingParticle> records = Particles(system);
    ASSERT_EQ(records.size(), 2u);
    ExpectNear(records[0].position, Vector3f(0.0f, 0.0f, 0.03f), 1e-6f, "rate particle");
    EXPECT_NEAR(records[0].remainingLifetime, 5.0f - 0.03f, 1e-5f);
    ExpectNear(records[1].position, Vector3f(0.0f, 0.0f, 0.0f), 0.0f, "burst particle");
    EXPECT_EQ(records[1].remainingLifetime, 5.0f);
}

TEST_F(ParticleEmissionTest, EmitRespectsTheLimitButEmitWithParametersDoesNot)
{
    ParticleSystem& system = MakeSystem();
    system.GetInitialModule().maxNumParticles = 10;
    system.Emit(25);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 10u);
    system.Emit(5);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 10u);

    EmitParams params = {};
    params.particle.position = Vector3f(9.0f, 0.0f, 0.0f);
    params.positionSupplied = 1;
    system.Internal_Emit(params, 5);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 15u);
    // Above the limit (lowered, or filled by script) nothing more comes and nothing is lost.
    system.GetInitialModule().maxNumParticles = 4;
    system.Emit(3);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 15u);
    // Counts of 0 or below do nothing.
    system.Emit(0);
    system.Emit(-3);
    system.Internal_Emit(params, -1);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 15u);

    // More than 16 copies at once; supplied values kept, the rest from the modules.
    params.particle.startLifetime = 2.0f;
    params.startLifetimeSupplied = 1;
    params.particle.velocity = Vector3f(0.0f, 3.0f, 0.0f);
    params.velocitySupplied = 1;
    system.Internal_Emit(params, 40);
    const std::vector<ScriptingParticle> records = Particles(system);
    ASSERT_EQ(records.size(), 55u);
    for (size_t i = 15; i < records.size(); ++i) {
        ExpectNear(records[i].position, Vector3f(9.0f, 0.0f, 0.0f), 0.0f, "supplied position");
        ExpectNear(records[i].velocity, Vector3f(0.0f, 3.0f, 0.0f), 0.0f, "supplied velocity");
        EXPECT_EQ(records[i].remainingLifetime, 2.0f);
        EXPECT_EQ(records[i].size.x, 1.0f);
    }
}

TEST_F(ParticleEmissionTest, EmitOnAStoppedSystemRunsItWithoutEmission)
{
    ParticleSystem& system = MakeSystem();
    system.GetInitialModule().startLifetime.SetConstant(0.1f);
    RunFrame(0.02f); // the stopped, empty system leaves the list
    ASSERT_FALSE(IsListed(system));
    system.Emit(3);
    EXPECT_TRUE(IsListed(system));
    EXPECT_TRUE(system.GetState().playing);
    EXPECT_TRUE(system.GetState().stopEmitting);
    RunFrame(0.05f);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 3u); // aged, none emitted
    RunFrame(0.06f);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 0u);
    EXPECT_FALSE(IsListed(system));
    EXPECT_FALSE(system.GetState().playing);
}

TEST_F(ParticleEmissionTest, ScriptParticlesInAndOut)
{
    ParticleSystem& system = MakeSystem();
    ScriptingParticle records[3] = {};
    for (int i = 0; i < 3; ++i) {
        records[i].position = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
        records[i].size = Vector3f(1.0f, 1.0f, 1.0f);
        records[i].startLifetime = 2.0f;
        records[i].remainingLifetime = 1.0f;
    }
    records[1].remainingLifetime = 0.0f;  // dies at once
    records[2].remainingLifetime = 10.0f; // clamped to its start lifetime
    records[2].size = Vector3f(4.0f, 1.0f, 1.0f);
    system.SetParticles(records, 3);
    std::vector<ScriptingParticle> out = Particles(system);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].position.x, 0.0f);
    EXPECT_EQ(out[1].position.x, 2.0f);
    EXPECT_FLOAT_EQ(out[1].remainingLifetime, 2.0f);
    EXPECT_EQ(system.GetState().maxScriptSize, 4.0f);
    EXPECT_FALSE(system.GetState().playing); // the playing state is kept
    EXPECT_TRUE(system.GetState().manuallyModified);

    // EmitOld appends as given; a particle without remaining lifetime is not emitted.
    ScriptingParticle single = records[0];
    single.angularVelocity = Vector3f(0.0f, 0.0f, 1.0f);
    system.Internal_EmitOld(single);
    single.remainingLifetime = -1.0f;
    system.Internal_EmitOld(single);
    EXPECT_EQ(system.GetParticles().GetParticleCount(), 3u);
    EXPECT_TRUE(system.GetParticles().angularVelocityPresent);
    EXPECT_TRUE(IsListed(system));
}

TEST_F(ParticleEmissionTest, ShapesPlaceAndAimTheParticles)
{
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), kPi / 2.0f); // +z to +x
    {
        // A box volume without random direction: along the emitter's +z, magnitude kept.
        ParticleSystem& system = MakeSystem();
        system.GetSettings().moveWithTransform = false;
        system.GetTransformPtr()->SetRotation(turned);
        ShapeModule& shape = system.GetShapeModule();
        shape.type = kShapeBoxVolume;
        shape.boxX = 2.0f;
        system.GetInitialModule().startSpeed.SetConstant(3.0f);
        system.Emit(50);
        for (const ScriptingParticle& r : Particles(system)) {
            ExpectNear(r.velocity, Vector3f(3.0f, 0.0f, 0.0f), 1e-5f, "box direction");
            EXPECT_LE(std::fabs(r.position.z), 1.0f + 1e-5f); // the box's x extent, turned
            EXPECT_LE(std::fabs(r.position.x), 0.5f + 1e-5f);
        }
    }
    {
        // Arc 90 on a circle edge stays in the first quadrant.
        ParticleSystem& system = MakeSystem();
        ShapeModule& shape = system.GetShapeModule();
        shape.type = kShapeCircleEdge;
        shape.arc = 90.0f;
        shape.radius = 2.0f;
        system.Emit(100);
        for (const ScriptingParticle& r : Particles(system)) {
            EXPECT_GE(r.position.x, -1e-5f);
            EXPECT_GE(r.position.y, -1e-5f);
            EXPECT_NEAR(Magnitude(r.position), 2.0f, 1e-4f);
            ExpectNear(Normalized(r.velocity), Normalized(r.position), 1e-5f, "edge direction");
        }
    }
    {
        // A shape scale (2, 1, 1) doubles the x extent of the offsets, not the directions.
        ParticleSystem& system = MakeSystem();
        system.GetSettings().scalingMode = kParticleScalingShape;
        system.GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
        system.GetShapeModule().type = kShapeSphereSurface;
        system.Emit(200);
        float largestX = 0.0f;
        for (const ScriptingParticle& r : Particles(system)) {
            const Vector3f unscaled(r.position.x / 2.0f, r.position.y, r.position.z);
            EXPECT_NEAR(Magnitude(unscaled), 1.0f, 1e-4f);
            ExpectNear(Normalized(r.velocity), unscaled, 1e-4f, "sphere direction");
            largestX = std::fmax(largestX, std::fabs(r.position.x));
        }
        EXPECT_GT(largestX, 1.5f);
    }
}

TEST_F(ParticleEmissionTest, TheAxisOfRotationFollowsTheShape)
{
    struct Case
    {
        int type;
        float angle;
        float box;
        const char* what;
    };
    // Circle edge: d in the xy plane, axis (-d.y, d.x, 0). Cone with angle 0: d along +z,
    // so the offset's cross product. Box of size 0: both degenerate, (0, 1, 0).
    const Case cases[] = {{kShapeCircleEdge, 25.0f, 1.0f, "circle"},
                          {kShapeConeBase, 0.0f, 1.0f, "cone"},
                          {kShapeBoxVolume, 25.0f, 0.0f, "box"}};
    for (const Case& c : cases) {
        ParticleSystem& system = MakeSystem();
        system.GetParticles().EnableAxisOfRotation();
        ShapeModule& shape = system.GetShapeModule();
        shape.type = c.type;
        shape.angle = c.angle;
        shape.boxX = shape.boxY = shape.boxZ = c.box;
        system.Emit(30);
        for (const ScriptingParticle& r : Particles(system)) {
            Vector3f expected(0.0f, 1.0f, 0.0f);
            if (c.type == kShapeCircleEdge)
                expected = Normalized(Vector3f(-r.velocity.y, r.velocity.x, 0.0f));
            else if (c.type == kShapeConeBase && r.position.x * r.position.x + r.position.y * r.position.y > 0.01f)
                expected = Normalized(Vector3f(-r.position.y, r.position.x, 0.0f));
            ExpectNear(r.axisOfRotation, expected, 1e-5f, c.what);
        }
    }
}

TEST_F(ParticleEmissionTest, GravityComesFromThePhysicsModule)
{
    // The physics module's gravity, scaled by the modifier, with no warning.
    class GravityPhysics : public NullPhysics
    {
    public:
        Vector3f GetGravity() override { return Vector3f(0.0f, -5.0f, 1.0f); }
    } module;
    IPhysics* physics = GetPhysicsInterface();
    SetPhysicsInterface(&module);
    ParticleSystem& system = MakeSystem();
    InitialModule& initial = system.GetInitialModule();
    initial.gravityModifier = 2.0f;
    system.GetSettings().moveWithTransform = false;
    {
        LogCapture log;
        ExpectNear(initial.GetGravity(system.GetSettings(), system.GetState()), Vector3f(0.0f, -10.0f, 2.0f), 1e-6f,
                   "module");
        EXPECT_FALSE(log.Contains(kStrippedPhysics));
    }
    SetPhysicsInterface(physics);
}

TEST_F(ParticleEmissionTest, GravityWithoutAPhysicsModule)
{
    IPhysics* physics = GetPhysicsInterface();
    SetPhysicsInterface(nullptr);
    ParticleSystem& system = MakeSystem();
    InitialModule& initial = system.GetInitialModule();
    {
        LogCapture log;
        EXPECT_EQ(initial.GetGravity(system.GetSettings(), system.GetState()), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_FALSE(log.Contains(kStrippedPhysics));
    }
    // Modifier 2 in a world-space system: twice the default gravity, warned once.
    initial.gravityModifier = 2.0f;
    system.GetSettings().moveWithTransform = false;
    {
        LogCapture log;
        ExpectNear(initial.GetGravity(system.GetSettings(), system.GetState()), Vector3f(0.0f, -19.62f, 0.0f), 1e-5f,
                   "world");
        initial.GetGravity(system.GetSettings(), system.GetState());
        int warnings = 0;
        for (const std::string& message : log.messages)
            warnings += message.find(kStrippedPhysics) != std::string::npos ? 1 : 0;
        EXPECT_EQ(warnings, 1);
    }
    // Simulated locally under a transform turned 90 degrees about z, the same gravity
    // points along local -x; and the particles' velocity takes it in each step.
    system.GetSettings().moveWithTransform = true;
    system.GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), kPi / 2.0f));
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().startSpeed.SetConstant(0.0f);
    system.Emit(1);
    system.Play(false);
    RunFrame(0.02f);
    ExpectNear(initial.GetGravity(system.GetSettings(), system.GetState()), Vector3f(-19.62f, 0.0f, 0.0f), 1e-4f,
               "local");
    ExpectNear(Particles(system)[0].velocity, Vector3f(-19.62f * 0.02f, 0.0f, 0.0f), 1e-4f, "integrated");
    SetPhysicsInterface(physics);
}

TEST_F(ParticleEmissionTest, SubEmissionsGoToTheirSystemsAfterTheUpdate)
{
    ParticleSystem& parent = MakeSystem();
    ParticleSystem& target = MakeSystem(99);
    target.GetShapeModule().enabled = false;
    target.GetInitialModule().startSpeed.SetConstant(1.0f);
    target.GetInitialModule().maxNumParticles = 6;
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitterDeath = target.GetInstanceID();
    RunFrame(0.02f); // both leave the list: stopped and empty
    ASSERT_FALSE(IsListed(target));

    // The frame's preparation copies the sub-emitter's parameters and makes room for the
    // update's records; the finishing pass emits them.
    parent.Play(false);
    parent.PrepareUpdate(false, 0.02f);
    ParticleRuntimeState& state = parent.GetState();
    ASSERT_EQ(state.subEmitterCounts[kSubEmitterDeath], 1);
    EXPECT_EQ(state.subEmitters[kSubEmitterDeath][0].system, &target);
    EXPECT_TRUE(target.GetState().isSubEmitter);
    ASSERT_GE(state.pendingSubEmissionCapacity, 3);
    SubEmission death = {};
    death.kind = kSubEmitterDeath;
    death.slot = 0;
    death.position = Vector3f(5.0f, 0.0f, 0.0f);
    death.velocity = Vector3f(0.0f, 2.0f, 0.0f); // the new particles leave along +y
    death.count = 4;
    death.emission.spacing = 1.0f;
    death.age = 0.05f; // two whole fixed steps of 0.02 s since the parent died
    SubEmission unknown = death;
    unknown.kind = 7;
    SubEmission missingSlot = death;
    missingSlot.slot = 1;
    SubEmission beyondLimit = death;
    beyondLimit.age = 0.0f;
    state.pendingSubEmissions[0] = death;
    state.pendingSubEmissions[1] = unknown;
    state.pendingSubEmissions[2] = missingSlot;
    state.pendingSubEmissions[3] = beyondLimit; // only 2 more fit the target's limit of 6
    state.pendingSubEmissionCount = 4;
    parent.FinishUpdate();
    EXPECT_EQ(state.pendingSubEmissionCount, 0);
    EXPECT_EQ(state.subEmitterCounts[kSubEmitterDeath], 0);

    // A target without particles starts playing without emission of its own.
    EXPECT_TRUE(IsListed(target));
    EXPECT_TRUE(target.GetState().playing);
    EXPECT_TRUE(target.GetState().stopEmitting);
    const std::vector<ScriptingParticle> records = Particles(target);
    ASSERT_EQ(records.size(), 6u);
    const float fixedStep = GetTimeManager().GetFixedDeltaTime();
    for (size_t i = 0; i < records.size(); ++i) {
        const float age = i < 4 ? 2.0f * fixedStep : 0.0f;
        ExpectNear(records[i].position, Vector3f(5.0f, age, 0.0f), 1e-5f, "along the parent's velocity");
        EXPECT_NEAR(records[i].remainingLifetime, 5.0f - age, 1e-5f);
    }
}

TEST_F(ParticleEmissionTest, ASimulatedProceduralSystemBuildsItsParticlesFromBatches)
{
    // A non-looping local system simulated for 1 s from the start runs the deferred,
    // closed-form path: rate 10 gives ten particles, each where its age put it.
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().startSpeed.SetConstant(2.0f);
    system.GetInitialModule().gravityModifier = 0.0f;
    ASSERT_TRUE(system.IsProceduralCompatible());
    system.Simulate(true, true, 1.0f);
    ASSERT_TRUE(system.CanCull());
    const std::vector<ScriptingParticle> records = Particles(system);
    ASSERT_GE(records.size(), 9u);
    ASSERT_LE(records.size(), 10u);
    EXPECT_LE(system.GetState().emissionBatches.size(), records.size());
    std::set<float> ages;
    for (const ScriptingParticle& r : records) {
        const float age = r.startLifetime - r.remainingLifetime;
        EXPECT_GE(age, 0.0f);
        EXPECT_LE(age, 1.0f + 1e-4f);
        ExpectNear(r.position, Vector3f(0.0f, 0.0f, 2.0f * age), 1e-4f, "closed form");
        ExpectNear(r.velocity, Vector3f(0.0f, 0.0f, 2.0f), 1e-5f, "velocity");
        ages.insert(age);
    }
    EXPECT_EQ(ages.size(), records.size());
    // The closed-form bounds reach along +z for the longest lifetime at the start speed.
    EXPECT_NEAR(system.GetState().boundsMax.z, 10.0f + 0.71f, 1e-4f);
}

TEST_F(ParticleEmissionTest, WorldSpaceParticlesInheritTheEmitterVelocity)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().moveWithTransform = false;
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().startSpeed.SetConstant(1.0f);
    system.GetEmissionModule().rate.SetConstant(100.0f);
    InheritVelocityModule& inherit = system.GetInheritVelocityModule();
    inherit.enabled = true;
    inherit.m_Mode = 0;
    inherit.m_Curve.SetConstant(0.5f);
    Transform& transform = *system.GetTransformPtr();
    system.Play(false);
    RunFrame(0.125f);
    system.Clear(0);
    transform.SetPosition(Vector3f(0.5f, 0.0f, 0.0f)); // 4 units/s along +x
    RunFrame(0.125f);
    const std::vector<ScriptingParticle> records = Particles(system);
    ASSERT_FALSE(records.empty());
    for (const ScriptingParticle& r : records)
        ExpectNear(r.velocity, Vector3f(2.0f, 0.0f, 1.0f), 1e-4f, "half the emitter's velocity");
}
