// Seed corpus of the particle values fuzzer, written with the values' own writers: run
// this program with --gtest_also_run_disabled_tests --gtest_filter=*WriteParticleValueSeeds
// to rewrite fuzz/corpus/ParticleValuesRead after a change of a stored form. The enabled
// test reads every seed back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/ColorBySpeedModule.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/ExternalForcesModule.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationBySpeedModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/SubModule.h"
#include "Runtime/particles/modules/TriggerModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"

namespace {

const std::filesystem::path kCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "ParticleValuesRead";
const std::filesystem::path kModuleCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "ParticleModulesRead";

// Selector byte: value in the low two bits (0 curve, 1 gradient, 2 settings), reader in the
// next two (0 stream, 1 swapped, 2 checked).
template <class T>
void WriteSeed(const char* name, uint8_t selector, T& value, const std::filesystem::path& folder = kCorpusFolder)
{
    const dynamic_array<uint8_t> bytes = WriteLayout(value);
    std::ofstream out(folder / name, std::ios::binary);
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadSeed(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads every seed of folder with the stream reader into the value its selector names (the
// low two bits, through read) and expects each read to succeed; the number of seeds.
template <class ReadValue> int ReadEverySeed(const std::filesystem::path& folder, ReadValue read)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::vector<uint8_t> bytes = ReadSeed(entry.path());
        EXPECT_FALSE(bytes.empty()) << entry.path();
        if (bytes.empty())
            continue;
        dynamic_array<uint8_t> data(kMemLabelTempAlloc);
        data.AssignRange(bytes.data() + 1, bytes.data() + bytes.size());
        MemoryCacheReader source(data);
        StreamReadTransfer transfer(0, kMemLabelTempAlloc);
        transfer.GetCacheReader().InitRead(source, 0, data.size());
        read(bytes[0] & 3, transfer);
        EXPECT_FALSE(transfer.GetCacheReader().HasFailed()) << entry.path();
        transfer.GetCacheReader().EndRead();
        ++seeds;
    }
    return seeds;
}

} // namespace

TEST(ParticleSeedCorpus, DISABLED_WriteParticleValueSeeds)
{
    std::filesystem::create_directories(kCorpusFolder);
    MinMaxCurve curve;
    WriteSeed("curve_default", 0, curve);
    curve.minMaxState = kMinMaxCurve;
    const Keyframe three[3] = {Keyframe(0.0f, 0.0f), Keyframe(0.3f, 1.0f), Keyframe(1.0f, 0.0f)};
    curve.maxCurve.Assign(three, three + 3);
    curve.scalar = 2.0f;
    WriteSeed("curve_three_keys", 0, curve);
    curve.minMaxState = kMinMaxRandomBetweenCurves;
    const Keyframe four[4] = {Keyframe(0.0f, 0.0f), Keyframe(0.3f, 1.0f), Keyframe(0.6f, 0.0f), Keyframe(1.0f, 1.0f)};
    curve.minCurve.Assign(four, four + 4);
    WriteSeed("curve_random_curves_four_keys", 8, curve);

    MinMaxGradient gradient;
    gradient.minMaxState = 2;
    gradient.minColor = ColorRGBA32(255, 0, 128, 64);
    WriteSeed("gradient_colours", 1, gradient);
    gradient.minMaxState = 3;
    const GradientNEW::ColorKey keys[] = {{ColorRGBA(1, 0, 0, 1), 0.0f}, {ColorRGBA(0, 0, 1, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[] = {{1.0f, 0.0f}, {0.5f, 0.4f}, {0.0f, 1.0f}};
    gradient.minGradient.SetKeys(keys, 2, alphas, 3);
    WriteSeed("gradient_two_gradients_checked", 9, gradient);

    ParticleMainSettings settings;
    WriteSeed("settings_default", 2, settings);
    settings.lengthInSec = 0.0f;
    settings.speed = -3.0f;
    settings.looping = false;
    settings.prewarm = true;
    settings.randomSeed = 1234;
    WriteSeed("settings_clamped_checked", 10, settings);
}

TEST(ParticleSeedCorpus, EverySeedReadsBack)
{
    const int seeds = ReadEverySeed(kCorpusFolder, [](int value, StreamReadTransfer& transfer) {
        if (value == 0) {
            MinMaxCurve curve;
            curve.Transfer(transfer);
        } else if (value == 1) {
            MinMaxGradient gradient;
            gradient.Transfer(transfer);
        } else {
            ParticleMainSettings settings;
            settings.Transfer(transfer);
        }
    });
    EXPECT_GE(seeds, 7);
}

// The modules fuzzer's seeds: selector byte with the module in the low two bits (0 initial,
// 1 shape, 2 emission) and the reader in the next two.
TEST(ParticleSeedCorpus, DISABLED_WriteParticleModuleSeeds)
{
    std::filesystem::create_directories(kModuleCorpusFolder);
    InitialModule initial;
    WriteSeed("initial_default", 0, initial, kModuleCorpusFolder);
    initial.size3D = initial.rotation3D = true;
    initial.startColor.minMaxState = kMinMaxCurve;
    initial.startLifetime.minMaxState = kMinMaxRandomBetweenConstants;
    initial.gravityModifier = 2.0f;
    WriteSeed("initial_3d_checked", 8, initial, kModuleCorpusFolder);
    ShapeModule shape;
    WriteSeed("shape_default", 1, shape, kModuleCorpusFolder);
    shape.type = kShapeConeVolume;
    shape.randomDirection = true;
    shape.arc = 90.0f;
    WriteSeed("shape_cone_volume_checked", 9, shape, kModuleCorpusFolder);
    shape.type = kShapeCircle;
    WriteSeed("shape_circle_swapped", 5, shape, kModuleCorpusFolder);
    EmissionModule emission;
    WriteSeed("emission_default", 2, emission, kModuleCorpusFolder);
    emission.m_BurstCount = 2;
    emission.burstMin[0] = 2;
    emission.burstMax[0] = 6;
    emission.burstTime[1] = 4.0f;
    emission.burstMin[1] = emission.burstMax[1] = 7;
    WriteSeed("emission_bursts_checked", 10, emission, kModuleCorpusFolder);
}

TEST(ParticleSeedCorpus, EveryModuleSeedReadsBack)
{
    const int seeds = ReadEverySeed(kModuleCorpusFolder, [](int module, StreamReadTransfer& transfer) {
        if (module == 0) {
            InitialModule initial;
            initial.Transfer(transfer);
        } else if (module == 1) {
            ShapeModule shape;
            shape.Transfer(transfer);
        } else {
            EmissionModule emission;
            emission.Transfer(transfer);
        }
    });
    EXPECT_GE(seeds, 7);
}

namespace {

const std::filesystem::path kRendererCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "ParticleRendererRead";

} // namespace

// The renderer fuzzer's seeds: selector byte with the reader in the low two bits.
TEST(ParticleSeedCorpus, DISABLED_WriteParticleRendererSeeds)
{
    std::filesystem::create_directories(kRendererCorpusFolder);
    ParticleSystemRenderer renderer(kMemLabelBaseObject, kCreateUnregistered);
    renderer.Reset();
    WriteSeed("renderer_default", 0, renderer, kRendererCorpusFolder);
    renderer.SetRenderMode(kParticleBillboardStretched);
    renderer.SetVelocityScale(0.5f);
    renderer.SetPivot(Vector3f(0.5f, -0.25f, 1.0f));
    WriteSeed("renderer_stretched_pivot_checked", 2, renderer, kRendererCorpusFolder);
    renderer.SetRenderMode(kParticleBillboardVertical);
    renderer.SetMinParticleSize(-1.0f);
    renderer.SetMaxParticleSize(-3.0f);
    renderer.SetNormalDirection(1.5f);
    WriteSeed("renderer_vertical_bad_sizes", 0, renderer, kRendererCorpusFolder);
    WriteSeed("renderer_vertical_swapped", 1, renderer, kRendererCorpusFolder);
}

TEST(ParticleSeedCorpus, EveryRendererSeedReadsBack)
{
    const int seeds = ReadEverySeed(kRendererCorpusFolder, [](int, StreamReadTransfer& transfer) {
        ParticleSystemRenderer renderer(kMemLabelBaseObject, kCreateUnregistered);
        renderer.Transfer(transfer);
    });
    EXPECT_GE(seeds, 4);
}

namespace {

const std::filesystem::path kSystemCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "ParticleSystemRead";

} // namespace

// The system fuzzer's seeds: selector byte with the reader in the low two bits.
TEST(ParticleSeedCorpus, DISABLED_WriteParticleSystemSeeds)
{
    std::filesystem::create_directories(kSystemCorpusFolder);
    ParticleSystem system(kMemLabelBaseObject, kCreateUnregistered);
    WriteSeed("system_default", 0, system, kSystemCorpusFolder);
    system.GetSettings().looping = false;
    system.GetSettings().prewarm = true;
    system.GetSettings().lengthInSec = 1e9f;
    system.GetShapeModule().angle = 120.0f;
    WriteSeed("system_bad_settings", 0, system, kSystemCorpusFolder);
    WriteSeed("system_bad_settings_swapped", 1, system, kSystemCorpusFolder);
    system.GetShapeModule().radius = 0.0f;
    system.GetEmissionModule().m_BurstCount = 1;
    WriteSeed("system_shape_burst_checked", 2, system, kSystemCorpusFolder);
    // The motion and render-time modules on, with values their consistency steps correct.
    ParticleSystem modules(kMemLabelBaseObject, kCreateUnregistered);
    modules.GetVelocityModule().enabled = modules.GetForceModule().enabled = true;
    modules.GetForceModule().y.SetConstant(-9.81f);
    modules.GetClampVelocityModule().enabled = true;
    modules.GetClampVelocityModule().dampen = 1.5f;
    modules.GetInheritVelocityModule().enabled = true;
    modules.GetInheritVelocityModule().m_Curve.SetConstant(1e6f);
    modules.GetRotationModule().enabled = modules.GetRotationBySpeedModule().enabled = true;
    modules.GetRotationBySpeedModule().range = Vector2f(2.0f, 2.0f);
    modules.GetColorModule().enabled = modules.GetColorBySpeedModule().enabled = true;
    modules.GetColorBySpeedModule().range = Vector2f(5.0f, 1.0f);
    modules.GetSizeModule().enabled = modules.GetSizeBySpeedModule().enabled = true;
    modules.GetSizeBySpeedModule().separateAxes = true;
    UVModule& sheet = modules.GetUVModule();
    sheet.enabled = true;
    sheet.tilesX = 0;
    sheet.tilesY = 3;
    sheet.rowIndex = 7;
    sheet.cycles = 2.7f;
    sheet.animationType = 1;
    WriteSeed("system_motion_render_modules", 0, modules, kSystemCorpusFolder);
    WriteSeed("system_motion_render_modules_checked", 2, modules, kSystemCorpusFolder);
    // The scene modules on: wind, world collision with reversed kill speeds, triggers with
    // callbacks and a radius scale of 0, sub-emitter references.
    ParticleSystem scene(kMemLabelBaseObject, kCreateUnregistered);
    scene.GetExternalForcesModule().enabled = true;
    scene.GetExternalForcesModule().multiplier = 0.5f;
    CollisionModule& collision = scene.GetCollisionModule();
    collision.enabled = true;
    collision.type = 1;
    collision.quality = 1;
    collision.minKillSpeed = 20.0f;
    collision.maxKillSpeed = 10.0f;
    collision.m_Bounce.SetConstant(3.0f);
    collision.collisionMessages = true;
    collision.planes[0] = 5;
    TriggerModule& trigger = scene.GetTriggerModule();
    trigger.enabled = true;
    trigger.enter = trigger.exit = 2;
    trigger.radiusScale = 0.0f;
    trigger.collisionShapes[2] = 7;
    scene.GetSubModule().enabled = true;
    scene.GetSubModule().subEmitterDeath1 = 9;
    WriteSeed("system_scene_modules", 0, scene, kSystemCorpusFolder);
    WriteSeed("system_scene_modules_swapped", 1, scene, kSystemCorpusFolder);
    WriteSeed("system_scene_modules_checked", 2, scene, kSystemCorpusFolder);
}

TEST(ParticleSeedCorpus, EverySystemSeedReadsBack)
{
    const int seeds = ReadEverySeed(kSystemCorpusFolder, [](int, StreamReadTransfer& transfer) {
        ParticleSystem system(kMemLabelBaseObject, kCreateUnregistered);
        system.Transfer(transfer);
        EXPECT_LE(system.GetSettings().lengthInSec, 100000.0f);
        EXPECT_GE(system.GetUVModule().tilesX, 1);
        EXPECT_LE(system.GetClampVelocityModule().dampen, 1.0f);
        EXPECT_LE(system.GetCollisionModule().minKillSpeed, system.GetCollisionModule().maxKillSpeed);
        EXPECT_GE(system.GetTriggerModule().radiusScale, 0.01f);
    });
    EXPECT_GE(seeds, 9);
}
