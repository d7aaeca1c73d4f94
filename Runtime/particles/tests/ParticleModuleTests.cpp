// The motion modules through player-loop frames (force, local force on a rotated world
// system, clamped speed at two frame rates, inherited emitter velocity, rotation), their
// closed forms through the deferred rebuild and the procedural bounds, and the render-time
// modules (colour, size, texture sheet) through a geometry job's preparation of a system's
// particles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/ColorBySpeedModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationBySpeedModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"
#include "Runtime/particles/tests/ParticleTestFrames.h"
#include "Runtime/particles/tests/ParticleVectorExpect.h"

namespace {

class ParticleModuleTest : public ::testing::Test
{
protected:
    // The time manager's first frame of a program has its own delta time: one frame first.
    void SetUp() override { PlayerLoop(); }
    void TearDown() override
    {
        ParticleSystem::SyncJobs(true);
        GetTimeManager().SetTimeScale(1.0f);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }

    // A playing system made by code, without particles and without emission.
    ParticleSystem& MakeSystem()
    {
        ParticleSystem& system = MakeStoppedSystem(m_Objects, 4321);
        system.GetEmissionModule().enabled = false;
        system.GetShapeModule().enabled = false;
        system.GetInitialModule().startSpeed.SetConstant(0.0f);
        system.Play(false);
        return system;
    }

    // One particle with the velocity, its age as a share of its lifetime.
    static void AddParticle(ParticleSystem& system, const Vector3f& velocity, float lifetime, float ageShare = 0.0f,
                            uint32_t seed = 12345)
    {
        ScriptingParticle record = {};
        record.velocity = velocity;
        record.size = Vector3f(1.0f, 1.0f, 1.0f);
        record.color = ColorRGBA32(255, 255, 255, 255);
        record.randomSeed = seed;
        record.startLifetime = lifetime;
        record.remainingLifetime = lifetime * (1.0f - ageShare);
        system.EnsureChannels();
        system.GetParticles().AppendFromEmitRecords(&record, 1, Vector3f(0.0f, 0.0f, 0.0f));
    }

    static Vector3f Velocity(const ParticleSystem& system, uint64_t i = 0)
    {
        const ParticleArrays& p = system.GetParticles();
        return Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
    }

    std::vector<GameObject*> m_Objects;
};

} // namespace

TEST_F(ParticleModuleTest, MotionModulesThroughPlayerLoopFrames)
{
    struct Case
    {
        const char* name;
        std::function<void(ParticleSystem&)> setUp;
        float dt;
        int frames;
        std::function<void(ParticleSystem&)> check;
    };
    const Case cases[] = {
        {"constant force for 1 s in 0.1 s frames",
         [](ParticleSystem& s) {
             s.GetForceModule().enabled = true;
             s.GetForceModule().y.SetConstant(-9.81f);
             AddParticle(s, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
         },
         0.1f, 10,
         [](ParticleSystem& s) { ExpectNearAxes(Vector3f(0.0f, -9.81f, 0.0f), Velocity(s), 1e-4f, "force"); }},
        {"local force on a world system turned 90 degrees about z",
         [](ParticleSystem& s) {
             s.GetSettings().moveWithTransform = false;
             s.GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f));
             s.GetForceModule().enabled = true;
             s.GetForceModule().x.SetConstant(1.0f);
             AddParticle(s, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
         },
         0.1f, 10,
         [](ParticleSystem& s) { ExpectNearAxes(Vector3f(0.0f, 1.0f, 0.0f), Velocity(s), 1e-4f, "local force"); }},
        {"dampen 0.5 at 30 frames per second halves the excess",
         [](ParticleSystem& s) {
             ClampVelocityModule& clamp = s.GetClampVelocityModule();
             clamp.enabled = true;
             clamp.dampen = 0.5f;
             clamp.magnitude.SetConstant(2.0f);
             AddParticle(s, Vector3f(10.0f, 0.0f, 0.0f), 100.0f);
             AddParticle(s, Vector3f(1.0f, 0.3f, -0.7f), 100.0f); // below the limit
         },
         1.0f / 30.0f, 1,
         [](ParticleSystem& s) {
             ExpectNearAxes(Vector3f(6.0f, 0.0f, 0.0f), Velocity(s, 0), 1e-4f, "30 fps");
             const Vector3f kept = Velocity(s, 1);
             EXPECT_EQ(std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(kept.x));
             EXPECT_EQ(std::bit_cast<uint32_t>(0.3f), std::bit_cast<uint32_t>(kept.y));
             EXPECT_EQ(std::bit_cast<uint32_t>(-0.7f), std::bit_cast<uint32_t>(kept.z));
         }},
        {"dampen 0.5 at 60 frames per second removes about 29.3 %",
         [](ParticleSystem& s) {
             ClampVelocityModule& clamp = s.GetClampVelocityModule();
             clamp.enabled = true;
             clamp.dampen = 0.5f;
             clamp.magnitude.SetConstant(2.0f);
             AddParticle(s, Vector3f(0.0f, 0.0f, -10.0f), 100.0f);
         },
         1.0f / 60.0f, 1,
         [](ParticleSystem& s) {
             const float excess = 8.0f * std::sqrt(0.5f); // 29.3 % of 8 removed
             ExpectNearAxes(Vector3f(0.0f, 0.0f, -2.0f - excess), Velocity(s), 1e-4f, "60 fps");
         }},
        {"per-axis limits of a local module on a rotated world system",
         [](ParticleSystem& s) {
             s.GetSettings().moveWithTransform = false;
             s.GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f));
             ClampVelocityModule& clamp = s.GetClampVelocityModule();
             clamp.enabled = true;
             clamp.separateAxis = true;
             clamp.x.SetConstant(100.0f);
             clamp.y.SetConstant(1.0f); // a world x velocity is a local y velocity
             clamp.z.SetConstant(100.0f);
             AddParticle(s, Vector3f(5.0f, 0.0f, 0.0f), 100.0f);
         },
         0.02f, 1, [](ParticleSystem& s) { ExpectNearAxes(Vector3f(1.0f, 0.0f, 0.0f), Velocity(s), 1e-4f, "axes"); }},
        {"default rotation for 2 s",
         [](ParticleSystem& s) {
             s.GetRotationModule().enabled = true;
             AddParticle(s, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
         },
         0.1f, 20,
         [](ParticleSystem& s) {
             const ParticleArrays& p = s.GetParticles();
             ASSERT_TRUE(p.angularVelocityPresent);
             EXPECT_NEAR(0.7853982f, std::fabs(p.angularVelocity[2][0]), 1e-6f);
             EXPECT_NEAR(1.5707964f, std::fabs(p.rotation[2][0]), 1e-4f);
         }},
        {"randomizeRotationDirection 1 turns every particle with sign -1",
         [](ParticleSystem& s) {
             s.GetRotationModule().enabled = true;
             s.GetInitialModule().randomizeRotationDirection = 1.0f;
             for (uint32_t seed : {1u, 99u, 123456u})
                 AddParticle(s, Vector3f(0.0f, 0.0f, 0.0f), 100.0f, 0.0f, seed);
         },
         0.02f, 1,
         [](ParticleSystem& s) {
             const ParticleArrays& p = s.GetParticles();
             ASSERT_EQ(3u, p.GetParticleCount());
             for (uint64_t i = 0; i < 3; ++i)
                 EXPECT_FLOAT_EQ(-0.7853982f, p.angularVelocity[2][i]) << i;
         }},
        {"local velocity on a world system turned 90 degrees about z",
         [](ParticleSystem& s) {
             s.GetSettings().moveWithTransform = false;
             s.GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f));
             s.GetVelocityModule().enabled = true;
             s.GetVelocityModule().x.SetConstant(2.0f);
             AddParticle(s, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
         },
         0.02f, 1,
         [](ParticleSystem& s) {
             const ParticleArrays& p = s.GetParticles();
             ExpectNearAxes(Vector3f(0.0f, 2.0f, 0.0f),
                            Vector3f(p.animatedVelocity[0][0], p.animatedVelocity[1][0], p.animatedVelocity[2][0]),
                            1e-5f, "turned velocity");
         }},
        {"rotation by speed (0, 1): a particle at rest uses time 0, one at speed 2 time 1",
         [](ParticleSystem& s) {
             RotationBySpeedModule& bySpeed = s.GetRotationBySpeedModule();
             bySpeed.enabled = true;
             bySpeed.curve.minMaxState = kMinMaxCurve;
             bySpeed.curve.scalar = 3.0f;
             MakeLinearRampCurve(bySpeed.curve.maxCurve, bySpeed.curve.maxForm);
             bySpeed.curve.BuildOptimized();
             AddParticle(s, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
             AddParticle(s, Vector3f(0.0f, 2.0f, 0.0f), 100.0f);
         },
         0.02f, 1,
         [](ParticleSystem& s) {
             const ParticleArrays& p = s.GetParticles();
             EXPECT_EQ(0.0f, p.angularVelocity[2][0]);
             EXPECT_FLOAT_EQ(3.0f, std::fabs(p.angularVelocity[2][1]));
         }},
        {"velocity over lifetime is animated velocity, not accumulated",
         [](ParticleSystem& s) {
             s.GetVelocityModule().enabled = true;
             s.GetVelocityModule().z.SetConstant(3.0f);
             AddParticle(s, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
         },
         0.1f, 10,
         [](ParticleSystem& s) {
             const ParticleArrays& p = s.GetParticles();
             EXPECT_FLOAT_EQ(3.0f, p.animatedVelocity[2][0]);
             EXPECT_EQ(0.0f, p.velocity[2][0]);
             EXPECT_NEAR(3.0f, p.position[2][0], 1e-4f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = MakeSystem();
        c.setUp(system);
        for (int frame = 0; frame < c.frames; ++frame)
            RunParticleFrame(c.dt);
        ParticleSystem::SyncJobs(true);
        ASSERT_GE(system.GetParticles().GetParticleCount(), 1u);
        c.check(system);
    }
}

TEST_F(ParticleModuleTest, ForcePicksChangeEveryFrameOnlyWhenAsked)
{
    for (bool perFrame : {false, true}) {
        SCOPED_TRACE(perFrame);
        ParticleSystem& system = MakeSystem();
        ForceModule& force = system.GetForceModule();
        force.enabled = true;
        force.randomizePerFrame = perFrame;
        // Random between the constants -1 and 1 on x.
        force.x.minMaxState = kMinMaxRandomBetweenConstants;
        force.x.scalar = 1.0f;
        MakeConstantCurve(force.x.minCurve, force.x.minForm, -1.0f);
        MakeConstantCurve(force.x.maxCurve, force.x.maxForm, 1.0f);
        force.x.BuildOptimized();
        AddParticle(system, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
        std::vector<float> changes;
        float before = 0.0f;
        for (int frame = 0; frame < 4; ++frame) {
            RunParticleFrame(0.02f);
            ParticleSystem::SyncJobs(true);
            const float now = system.GetParticles().velocity[0][0];
            changes.push_back(now - before);
            before = now;
        }
        for (float change : changes)
            EXPECT_LE(std::fabs(change), 0.02f + 1e-6f);
        bool allSame = true;
        for (float change : changes)
            allSame = allSame && std::fabs(change - changes[0]) < 1e-6f;
        EXPECT_EQ(!perFrame, allSame);
    }
}

TEST_F(ParticleModuleTest, InheritedEmitterVelocityAtBirthAndEveryFrame)
{
    struct Case
    {
        int32_t mode;
        Vector3f afterBirth;    // velocity right after the emission (emitter at 1 unit/s)
        Vector3f animatedLater; // animated velocity after a frame moving at 4 units/s
    };
    const Case cases[] = {{0, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)},
                          {1, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(4.0f, 0.0f, 0.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ParticleSystem& system = MakeSystem();
        system.GetSettings().moveWithTransform = false;
        InheritVelocityModule& inherit = system.GetInheritVelocityModule();
        inherit.enabled = true;
        inherit.m_Mode = c.mode;
        inherit.m_Curve.SetConstant(1.0f);
        Transform& transform = *system.GetTransformPtr();
        RunParticleFrame(0.1f);
        transform.SetPosition(Vector3f(0.1f, 0.0f, 0.0f));
        RunParticleFrame(0.1f);
        system.Emit(1);
        ASSERT_EQ(1u, system.GetParticles().GetParticleCount());
        ExpectNearAxes(c.afterBirth, Velocity(system), 1e-4f, "birth");
        // Later movement of the emitter leaves the birth velocity alone.
        transform.SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
        RunParticleFrame(0.1f);
        ParticleSystem::SyncJobs(true);
        const ParticleArrays& p = system.GetParticles();
        ExpectNearAxes(c.afterBirth, Velocity(system), 1e-4f, "later");
        ExpectNearAxes(c.animatedLater,
                       Vector3f(p.animatedVelocity[0][0], p.animatedVelocity[1][0], p.animatedVelocity[2][0]), 1e-3f,
                       "animated");
    }

    // A local-space system inherits nothing in either mode.
    ParticleSystem& local = MakeSystem();
    local.GetInheritVelocityModule().enabled = true;
    local.GetInheritVelocityModule().m_Mode = 1;
    local.GetInheritVelocityModule().m_Curve.SetConstant(1.0f);
    AddParticle(local, Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
    RunParticleFrame(0.1f);
    local.GetTransformPtr()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    RunParticleFrame(0.1f);
    ParticleSystem::SyncJobs(true);
    EXPECT_EQ(0.0f, local.GetParticles().animatedVelocity[0][0]);
}

TEST_F(ParticleModuleTest, ClosedFormsOfTheDeferredRebuild)
{
    struct Case
    {
        const char* name;
        std::function<void(ParticleSystem&)> setUp;
        float lifetime;
        std::vector<float> ages; // one batch per age
        std::function<void(const ParticleArrays&)> check;
    };
    const Case cases[] = {
        {"constant force 1 on x, lifetime 2, half life",
         [](ParticleSystem& s) {
             s.GetForceModule().enabled = true;
             s.GetForceModule().x.SetConstant(1.0f);
         },
         2.0f,
         {1.0f},
         [](const ParticleArrays& p) {
             EXPECT_NEAR(1.0f, p.velocity[0][0], 1e-5f);
             EXPECT_NEAR(0.5f, p.position[0][0], 1e-5f);
         }},
        {"constant velocity 2 on x, lifetime 4, half life and birth",
         [](ParticleSystem& s) {
             s.GetVelocityModule().enabled = true;
             s.GetVelocityModule().x.SetConstant(2.0f);
         },
         4.0f,
         {2.0f, 0.0f},
         [](const ParticleArrays& p) {
             ASSERT_EQ(2u, p.GetParticleCount());
             // The batches' particles in batch order: half life, then just born.
             EXPECT_NEAR(4.0f, p.position[0][0], 1e-5f);
             EXPECT_EQ(0.0f, p.position[0][1]);
             EXPECT_FLOAT_EQ(2.0f, p.animatedVelocity[0][0]);
         }},
        {"default rotation, lifetime 2, half life",
         [](ParticleSystem& s) { s.GetRotationModule().enabled = true; },
         2.0f,
         {1.0f},
         [](const ParticleArrays& p) { EXPECT_NEAR(0.7853982f, std::fabs(p.rotation[2][0]), 1e-5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = MakeSystem();
        system.GetInitialModule().startLifetime.SetConstant(c.lifetime);
        c.setUp(system);
        system.EnsureChannels();
        ASSERT_TRUE(system.IsProceduralCompatible());
        for (float age : c.ages) {
            system.QueueEmissionBatch(0.0f, 0.02f, 1, 0);
            system.GetState().emissionBatches.back().age = age;
        }
        system.EmitQueuedBatches();
        ASSERT_EQ(c.ages.size(), system.GetParticles().GetParticleCount());
        c.check(system.GetParticles());
    }
}

TEST_F(ParticleModuleTest, ProceduralBoundsTakeTheForceAndVelocityDisplacement)
{
    ParticleSystem& system = MakeSystem();
    ForceModule& force = system.GetForceModule();
    force.x.SetConstant(2.0f);
    Vector3f low, high;
    force.CalculateProceduralBounds(low, high, system.GetState().worldToLocal, 3.0f);
    ExpectNearAxes(Vector3f(0.0f, 0.0f, 0.0f), low, 1e-6f, "force low");
    ExpectNearAxes(Vector3f(9.0f, 0.0f, 0.0f), high, 1e-3f, "force high");
    // A world-space force in a system turned 90 degrees about z runs along local -y.
    force.inWorldSpace = true;
    Matrix4x4f worldToLocal;
    worldToLocal.SetTranslationRotation(Vector3f(5.0f, 5.0f, 5.0f),
                                        AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), -1.5707964f));
    force.CalculateProceduralBounds(low, high, worldToLocal, 3.0f);
    EXPECT_NEAR(-9.0f, low.y, 1e-3f);
    EXPECT_NEAR(0.0f, high.y, 1e-3f);
    EXPECT_NEAR(0.0f, low.x, 1e-3f);

    VelocityModule& velocity = system.GetVelocityModule();
    velocity.CalculateProceduralBounds(low, high, system.GetState().worldToLocal, 3.0f);
    ExpectNearAxes(Vector3f(0.0f, 0.0f, 0.0f), low, 0.0f, "zero velocity");
    ExpectNearAxes(Vector3f(0.0f, 0.0f, 0.0f), high, 0.0f, "zero velocity");

    // The system's closed-form bounds grow by the force's displacement.
    force.inWorldSpace = false;
    system.GetInitialModule().startLifetime.SetConstant(3.0f);
    system.GetState().isProcedural = true;
    system.GetState().manuallyModified = false;
    ASSERT_TRUE(system.CanCull());
    system.UpdateBounds();
    const float without = system.GetState().boundsMax.x;
    force.enabled = true;
    system.UpdateBounds();
    EXPECT_NEAR(without + 9.0f, system.GetState().boundsMax.x, 1e-3f);
}

namespace {

// A geometry job over a system's particles as the renderer prepares it: the system's eight
// shared modules, its arrays, the job's own colour, size and frame arrays.
struct PreparedJob
{
    ParticleGeometryJobData job;
    explicit PreparedJob(ParticleSystem& system)
    {
        ParticleArrays& p = system.GetParticles();
        job.particleCount = p.GetParticleCount();
        job.arrays.Allocate(job.particleCount, p.size3D, system.GetUVModule().enabled);
        job.particles = system.RetainParticles();
        ParticleSystemModule* const modules[8] = {&system.GetColorModule(),           &system.GetColorBySpeedModule(),
                                                  &system.GetInitialModule(),         &system.GetRotationModule(),
                                                  &system.GetRotationBySpeedModule(), &system.GetSizeModule(),
                                                  &system.GetSizeBySpeedModule(),     &system.GetUVModule()};
        for (int k = 0; k < 8; ++k)
            job.modules[k] = modules[k];
        MakeParticleSnapshot(job.settings, system, job.renderer, Matrix4x4f(), true, 2.0f, 100.0f,
                             Vector3f(0.0f, 0.0f, 0.0f));
        PrepareParticleSnapshot(job);
    }
    ~PreparedJob()
    {
        job.arrays.Free();
        job.particles->Release();
    }
};

void SetRamp(MinMaxCurve& curve, float scalar)
{
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = scalar;
    MakeLinearRampCurve(curve.maxCurve, curve.maxForm);
    curve.BuildOptimized();
}

void SetRedToBlue(MinMaxGradient& gradient)
{
    const GradientNEW::ColorKey keys[] = {{ColorRGBA(1, 0, 0, 1), 0.0f}, {ColorRGBA(0, 0, 1, 1), 1.0f}};
    gradient.maxGradient.SetColorKeys(keys, 2);
    gradient.minMaxState = kMinMaxCurve;
}

std::vector<int> Channels(ColorRGBA32 c)
{
    return {c.r, c.g, c.b, c.a};
}

} // namespace

TEST_F(ParticleModuleTest, RenderTimeModulesChangeOnlyTheJobsCopies)
{
    struct Particle
    {
        float ageShare;
        Vector3f velocity;
    };
    struct Case
    {
        const char* name;
        std::function<void(ParticleSystem&)> setUp;
        std::vector<Particle> particles;
        std::function<void(const ParticleRenderArrays&)> check;
    };
    const Case cases[] = {
        {"colour state 0 keeps only red",
         [](ParticleSystem& s) {
             s.GetColorModule().enabled = true;
             s.GetColorModule().gradient.minMaxState = kMinMaxConstant;
             s.GetColorModule().gradient.maxColor = ColorRGBA32(255, 0, 0, 255);
             s.GetParticles().color[0] = ColorRGBA32(200, 100, 50, 255);
         },
         {{0.3f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             EXPECT_EQ(Channels(ColorRGBA32(200, 0, 0, 255)), Channels(a.colors[0]));
         }},
        {"colour state 2 from black to white: a fixed grey per particle, alpha kept",
         [](ParticleSystem& s) {
             MinMaxGradient& g = s.GetColorModule().gradient;
             s.GetColorModule().enabled = true;
             g.minMaxState = kMinMaxRandomBetweenCurves;
             g.minColor = ColorRGBA32(0, 0, 0, 255);
             g.maxColor = ColorRGBA32(255, 255, 255, 255);
         },
         {{0.1f, Vector3f(0, 0, 0)}, {0.9f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             for (int i = 0; i < 2; ++i) {
                 const ColorRGBA32 c = a.colors[i];
                 EXPECT_TRUE(c.r == c.g && c.g == c.b) << i;
                 EXPECT_LE(c.r, 254) << i;
                 EXPECT_EQ(255, c.a) << i;
             }
             EXPECT_NE(a.colors[0].r, a.colors[1].r); // each particle its own grey
         }},
        {"3D sizes with separate axes take one curve per axis",
         [](ParticleSystem& s) {
             SizeModule& size = s.GetSizeModule();
             size.enabled = true;
             size.separateAxes = true;
             size.curve.SetConstant(2.0f);
             size.y.SetConstant(0.5f);
             size.z.SetConstant(-1.0f);
             s.EnsureChannels();
             ParticleArrays& p = s.GetParticles();
             p.size[1][0] = p.size[2][0] = 1.0f;
         },
         {{0.5f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             ASSERT_NE(a.sizeX, a.sizeY);
             EXPECT_EQ(2.0f, a.sizeX[0]);
             EXPECT_EQ(0.5f, a.sizeY[0]);
             EXPECT_EQ(0.0f, a.sizeZ[0]);
         }},
        {"colour by speed (2, 4) at speeds 3, 1 and 10",
         [](ParticleSystem& s) {
             s.GetColorBySpeedModule().enabled = true;
             s.GetColorBySpeedModule().range = Vector2f(2.0f, 4.0f);
             SetRedToBlue(s.GetColorBySpeedModule().gradient);
         },
         {{0.0f, Vector3f(0, 3, 0)}, {0.0f, Vector3f(1, 0, 0)}, {0.0f, Vector3f(0, 0, 10)}},
         [](const ParticleRenderArrays& a) {
             EXPECT_EQ(Channels(ColorRGBA32(127, 0, 127, 255)), Channels(a.colors[0]));
             EXPECT_EQ(Channels(ColorRGBA32(255, 0, 0, 255)), Channels(a.colors[1]));
             EXPECT_EQ(Channels(ColorRGBA32(0, 0, 255, 255)), Channels(a.colors[2]));
         }},
        {"size by speed (2, 6): speed 4 uses t 0.5, 2 and below 0, 6 and above 1",
         [](ParticleSystem& s) {
             s.GetSizeBySpeedModule().enabled = true;
             s.GetSizeBySpeedModule().range = Vector2f(2.0f, 6.0f);
             SetRamp(s.GetSizeBySpeedModule().curve, 1.0f);
         },
         {{0.0f, Vector3f(4, 0, 0)}, {0.0f, Vector3f(1, 0, 0)}, {0.0f, Vector3f(0, 9, 0)}},
         [](const ParticleRenderArrays& a) {
             EXPECT_FLOAT_EQ(0.5f, a.sizeX[0]);
             EXPECT_EQ(0.0f, a.sizeX[1]);
             EXPECT_FLOAT_EQ(1.0f, a.sizeX[2]);
         }},
        {"a size curve below 0 draws size 0",
         [](ParticleSystem& s) {
             s.GetSizeModule().enabled = true;
             SetRamp(s.GetSizeModule().curve, -1.0f);
         },
         {{0.5f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) { EXPECT_EQ(0.0f, a.sizeX[0]); }},
        {"an animated speed range (3, 3) is a step",
         [](ParticleSystem& s) {
             s.GetSizeBySpeedModule().enabled = true;
             s.GetSizeBySpeedModule().range = Vector2f(3.0f, 3.0f); // as an animated write leaves it
             SetRamp(s.GetSizeBySpeedModule().curve, 1.0f);
         },
         {{0.0f, Vector3f(3, 0, 0)}, {0.0f, Vector3f(3.5f, 0, 0)}, {0.0f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             EXPECT_EQ(0.0f, a.sizeX[0]);
             EXPECT_EQ(1.0f, a.sizeX[1]);
             EXPECT_EQ(0.0f, a.sizeX[2]);
         }},
        {"4 x 4 tiles run through the sheet once without wrapping",
         [](ParticleSystem& s) {
             UVModule& sheet = s.GetUVModule();
             sheet.enabled = true;
             sheet.tilesX = sheet.tilesY = 4;
         },
         {{0.0f, Vector3f(0, 0, 0)},
          {0.25f, Vector3f(0, 0, 0)},
          {0.5f, Vector3f(0, 0, 0)},
          {0.999f, Vector3f(0, 0, 0)},
          {1.0f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             const int tiles[] = {0, 3, 7, 15, 15};
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(tiles[i], static_cast<int>(a.frames[i] * 16.0f)) << i;
         }},
        {"single row 2 of 4 stays in [0.5, 0.75)",
         [](ParticleSystem& s) {
             UVModule& sheet = s.GetUVModule();
             sheet.enabled = true;
             sheet.tilesX = 3;
             sheet.tilesY = 4;
             sheet.animationType = 1;
             sheet.randomRow = false;
             sheet.rowIndex = 2;
         },
         {{0.0f, Vector3f(0, 0, 0)}, {0.5f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             for (int i = 0; i < 3; ++i) {
                 EXPECT_GE(a.frames[i], 0.5f) << i;
                 EXPECT_LT(a.frames[i], 0.75f) << i;
             }
             EXPECT_LT(a.frames[0], a.frames[1]);
         }},
        {"a script's row -3 draws the first row",
         [](ParticleSystem& s) {
             UVModule& sheet = s.GetUVModule();
             sheet.enabled = true;
             sheet.tilesX = 2;
             sheet.tilesY = 4;
             sheet.animationType = 1;
             sheet.randomRow = false;
             sheet.rowIndex = -3;
         },
         {{0.0f, Vector3f(0, 0, 0)}, {0.9f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             EXPECT_GT(a.frames[1], 0.2f) << "inside the first row, not before the sheet";
             EXPECT_LT(a.frames[1], 0.25f);
         }},
        {"a script's row 9 of 4 draws the last row",
         [](ParticleSystem& s) {
             UVModule& sheet = s.GetUVModule();
             sheet.enabled = true;
             sheet.tilesX = 2;
             sheet.tilesY = 4;
             sheet.animationType = 1;
             sheet.randomRow = false;
             sheet.rowIndex = 9;
         },
         {{0.0f, Vector3f(0, 0, 0)}, {0.9f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             EXPECT_GE(a.frames[0], 0.75f);
             EXPECT_LT(a.frames[0], a.frames[1]) << "the frames advance along the row, not past the sheet";
             EXPECT_LT(a.frames[1], 1.0f);
         }},
        {"a random row drawn at exactly 1 stays on the sheet's last row",
         [](ParticleSystem& s) {
             UVModule& sheet = s.GetUVModule();
             sheet.enabled = true;
             sheet.tilesX = 2;
             sheet.tilesY = 4;
             sheet.animationType = 1;
             sheet.randomRow = true;
             s.GetParticles().randomSeed[0] = 148879; // its random-row draw is 1
         },
         {{0.9f, Vector3f(0, 0, 0)}},
         [](const ParticleRenderArrays& a) {
             EXPECT_GE(a.frames[0], 0.75f);
             EXPECT_LT(a.frames[0], 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = MakeSystem();
        for (size_t i = 0; i < c.particles.size(); ++i)
            AddParticle(system, c.particles[i].velocity, 10.0f, c.particles[i].ageShare,
                        777 + static_cast<uint32_t>(i));
        c.setUp(system);
        const ColorRGBA32 storedColor = system.GetParticles().color[0];
        PreparedJob prepared(system);
        c.check(prepared.job.arrays);
        // The stored particles never change.
        EXPECT_EQ(storedColor.GetUInt32(), system.GetParticles().color[0].GetUInt32());
        EXPECT_EQ(1.0f, system.GetParticles().size[0][0]);
    }
}

TEST_F(ParticleModuleTest, TheSheetWordKeepsTilesWithinItsFourteenBits)
{
    ParticleSystem& system = MakeSystem();
    UVModule& sheet = system.GetUVModule();
    sheet.enabled = true;
    sheet.tilesX = 20000; // beyond the renderer's 14 bits, as a script may set it
    sheet.tilesY = 0;
    int32_t tilesX = 0, tilesY = 0;
    system.GetTextureSheetTiles(tilesX, tilesY);
    EXPECT_EQ(UVModule::kMaxTiles, tilesX);
    EXPECT_EQ(1, tilesY);
    sheet.CheckConsistency();
    EXPECT_EQ(16383, sheet.tilesX);
    EXPECT_EQ(1, sheet.tilesY);
}
