// Billboard geometry of the particle renderer: 10,000 view-aligned particles written by the
// geometry job's vertex writer, against a flat loop writing the same 40,000 vertices
// (corner offsets computed once, then position, normal, colour, coordinates per vertex),
// interleaved (ratio = writer / flat loop; the goal is at most 1.5).
//
// The particle update: one system of 10,000 particles with the velocity, force, rotation and
// clamp-velocity modules, stepped through UpdateAll (its job, then the frame's sync), against
// a flat loop doing the same step over plain arrays: animated values cleared, constant
// velocity and force, a turning rate signed by each particle's seed, the speed clamp,
// integration of age, position and rotation, and the bounds (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "bench/Interleaved.h"

namespace {

const int kParticles = 10000;

struct FlatVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(FlatVertex) == 52, "the billboard vertex");

void FlatLoop(const ParticleArrays& p, const ColorRGBA32* colors, const float* sizes, FlatVertex* out)
{
    const Vector3f right(1, 0, 0), up(0, 1, 0), facing(0, 0, -1);
    const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
    for (int i = 0; i < kParticles; ++i) {
        const Vector3f c(p.position[0][i], p.position[1][i], p.position[2][i]);
        const float h = sizes[i] * 0.5f;
        for (int k = 0; k < 4; ++k, ++out) {
            out->position = c + right * (sx[k] * h) + up * (sy[k] * h);
            out->normal = facing;
            out->color = colors[i];
            out->uv[0] = out->tangent[0] = u[k];
            out->uv[1] = out->tangent[1] = v[k];
            out->tangent[2] = 0.0f;
            out->tangent[3] = 0.0f;
        }
    }
}

void BM_BillboardWriterAgainstFlatLoop(benchmark::State& state)
{
    ParticleArrays* arrays = ParticleArrays::Create();
    arrays->Resize(kParticles);
    for (int i = 0; i < kParticles; ++i) {
        arrays->position[0][i] = 0.01f * static_cast<float>(i % 100);
        arrays->position[1][i] = 0.01f * static_cast<float>(i / 100);
        arrays->position[2][i] = 5.0f;
        arrays->velocity[0][i] = arrays->velocity[1][i] = arrays->velocity[2][i] = 0.0f;
        arrays->rotation[2][i] = 0.0f;
        arrays->size[0][i] = 0.1f;
        arrays->color[i] = ColorRGBA32(255, 128, 0, 255);
    }
    ParticleGeometryJobData job;
    job.particles = arrays;
    job.particleCount = kParticles;
    job.arrays.Allocate(kParticles, false, false);
    job.settings.depthRow = Vector4f(0, 0, -1, 0);
    ComputeParticleSizeLimits(job.settings, job.renderer, true, 20.0f, 100.0f);
    PrepareParticleSnapshot(job);
    std::vector<uint8_t> written(static_cast<size_t>(kParticles) * 4 * kParticleBillboardStride);
    std::vector<FlatVertex> flat(static_cast<size_t>(kParticles) * 4);

    BenchInterleaved::Run(
        state, "GenerateParticleVertices / flat loop, 10000 view billboards",
        [&] {
            GenerateParticleVertices(written.data(), job);
            benchmark::DoNotOptimize(written.data());
            benchmark::ClobberMemory();
        },
        [&] {
            FlatLoop(*arrays, job.arrays.colors, job.arrays.sizeX, flat.data());
            benchmark::DoNotOptimize(flat.data());
            benchmark::ClobberMemory();
        });
    state.counters["particles"] = kParticles;
    job.arrays.Free();
    arrays->Release();
}
BENCHMARK(BM_BillboardWriterAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

// The engine with the time and quality managers the player loop reads; one frame of 1/60 s
// so that the time manager's delta time is set for the update steps that follow.
bool StartEngine()
{
    static const bool started = [] {
        ExecuteInitCallbacks();
        if (!InitializeEngine())
            return false;
        // The player's graphics start-up makes the main job queue with the default worker
        // count; the update job runs on it as it does in the player.
        if (GetJobQueue() == nullptr)
            CreateJobQueue("Vorla Job System", "Worker Thread");
        const int slots[][2] = {{ManagerContext::kTimeManager, 5}, {ManagerContext::kQualitySettings, 47}};
        for (const auto& slot : slots) {
            if (GetManagerFromContext(slot[0]) != nullptr)
                continue;
            Object* manager = CreateObjectByClassID(slot[1], 0, kMemLabelBaseObject, kCreateAndRegister);
            SetManagerInContext(slot[0], manager);
            manager->Reset();
            manager->AwakeAfterLoad(0);
        }
        PlayerLoop();
        GetTimeManager().SetTimeScale((1.0f / 60.0f) / 0.02f);
        GetTimeManager().DidChangePauseState();
        PlayerLoop();
        return GetTimeManager().GetDeltaTime() > 0.0f;
    }();
    return started;
}

const float kSpeedLimit = 3.0f;
const float kRate = 0.7853982f;

struct FlatParticles
{
    std::vector<float> position[3], velocity[3], animated[3], rotation, angular, age, inverseLifetime;
    std::vector<uint32_t> seed;
};

void FlatStep(FlatParticles& p, float dt, float (&bounds)[6])
{
    const float gain = 1.0f - std::pow(0.0f, dt * 30.0f); // dampen 1
    for (int i = 0; i < kParticles; ++i) {
        p.animated[0][i] = p.animated[1][i] = p.animated[2][i] = 0.0f;
        p.angular[i] = 0.0f;
        XorshiftRandom direction(p.seed[i] + InitialModule::kRotationDirectionOffset);
        p.angular[i] += direction.GetFloat() > 0.0f ? kRate : -kRate;
        p.animated[0][i] += 0.5f;
        p.velocity[1][i] += -9.81f * dt;
        const float vx = p.velocity[0][i] + p.animated[0][i], vy = p.velocity[1][i] + p.animated[1][i],
                    vz = p.velocity[2][i] + p.animated[2][i];
        const float s = std::sqrt(vx * vx + vy * vy + vz * vz);
        if (s > kSpeedLimit) {
            const float k = (gain * kSpeedLimit + (1.0f - gain) * s) / s;
            p.velocity[0][i] = vx * k - p.animated[0][i];
            p.velocity[1][i] = vy * k - p.animated[1][i];
            p.velocity[2][i] = vz * k - p.animated[2][i];
        }
    }
    for (int i = 0; i < kParticles; ++i) {
        p.age[i] += dt * 100.0f * p.inverseLifetime[i];
        for (int axis = 0; axis < 3; ++axis)
            p.position[axis][i] += (p.velocity[axis][i] + p.animated[axis][i]) * dt;
    }
    for (int i = 0; i < kParticles; ++i)
        p.rotation[i] += p.angular[i] * dt;
    for (int axis = 0; axis < 3; ++axis) {
        bounds[axis] = bounds[axis + 3] = p.position[axis][0];
        for (int i = 1; i < kParticles; ++i) {
            bounds[axis] = std::min(bounds[axis], p.position[axis][i]);
            bounds[axis + 3] = std::max(bounds[axis + 3], p.position[axis][i]);
        }
    }
}

void BM_ModuleUpdateAgainstFlatLoop(benchmark::State& state)
{
    if (!StartEngine()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    GameObject* gameObject = CreateGameObject("Effect", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(gameObject->FindComponentExact(ParticleSystem::kClassID));
    system.Stop();
    system.Clear(ParticleSystem::kClearRecomputeBounds);
    system.GetEmissionModule().enabled = false;
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().maxNumParticles = kParticles;
    system.GetVelocityModule().enabled = true;
    system.GetVelocityModule().x.SetConstant(0.5f);
    system.GetForceModule().enabled = true;
    system.GetForceModule().y.SetConstant(-9.81f);
    system.GetRotationModule().enabled = true;
    system.GetClampVelocityModule().enabled = true;
    system.GetClampVelocityModule().magnitude.SetConstant(kSpeedLimit);
    system.Play(false);
    std::vector<ScriptingParticle> records(kParticles);
    FlatParticles flat;
    for (int axis = 0; axis < 3; ++axis) {
        flat.position[axis].assign(kParticles, 0.0f);
        flat.velocity[axis].assign(kParticles, 0.0f);
        flat.animated[axis].assign(kParticles, 0.0f);
    }
    flat.rotation.assign(kParticles, 0.0f);
    flat.angular.assign(kParticles, 0.0f);
    flat.age.assign(kParticles, 0.0f);
    flat.inverseLifetime.assign(kParticles, 1e-6f);
    flat.seed.resize(kParticles);
    for (int i = 0; i < kParticles; ++i) {
        ScriptingParticle& r = records[static_cast<size_t>(i)];
        r = ScriptingParticle();
        r.velocity = Vector3f(0.001f * static_cast<float>(i % 5000), 1.0f, 0.0f);
        r.size = Vector3f(0.1f, 0.1f, 0.1f);
        r.color = ColorRGBA32(255, 255, 255, 255);
        r.randomSeed = static_cast<uint32_t>(i) * 2654435761u;
        r.startLifetime = r.remainingLifetime = 1e6f;
        for (int axis = 0; axis < 3; ++axis)
            flat.velocity[axis][static_cast<size_t>(i)] = r.velocity[axis];
        flat.seed[static_cast<size_t>(i)] = r.randomSeed;
    }
    system.SetParticles(records.data(), kParticles);
    const float dt = GetTimeManager().GetDeltaTime();
    float bounds[6];

    BenchInterleaved::Run(
        state, "UpdateAll / flat loop, 10000 particles with four motion modules",
        [&] {
            ParticleSystem::UpdateAll();
            ParticleSystem::SyncJobs(true);
        },
        [&] {
            FlatStep(flat, dt, bounds);
            benchmark::DoNotOptimize(bounds);
            benchmark::ClobberMemory();
        });
    state.counters["particles"] = static_cast<double>(system.GetParticles().GetParticleCount());
    DestroyObjectImmediate(gameObject);
}
BENCHMARK(BM_ModuleUpdateAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
