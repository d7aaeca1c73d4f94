// Culling 1,000 point and spot lights through the cull results' light step (the candidate
// walk, the sphere-plane tests in job blocks, the screen rectangles and the records) against
// a flat loop of the same sphere-plane tests, rectangles and record fill over the same
// lights. Both run interleaved in one benchmark (the order alternates per iteration) on the
// calling thread (no job queue); the counters give the min, median and max time of each pass
// and the ratio of the medians (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/foundation/geometry/FrustumGeometry.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightManager.h"

namespace {

constexpr int kCount = 1000;

struct BenchLights
{
    std::vector<Light*> lights;
    Matrix4x4f worldToClip;
    Plane planes[6];
};

// Point and spot lights on a grid around a camera at the origin looking along +z: about
// half in view, some just off screen, the rest culled.
void MakeLights(BenchLights& scene)
{
    CreateLightManager();
    for (int i = 0; i < kCount; ++i) {
        Light* light = new Light(kMemLabelBaseObject, kCreateUnregistered);
        SharedLightData& data = light->GetWritableLightData();
        data.Reset();
        data.m_Type = i % 2 == 0 ? kLightPoint : kLightSpot;
        data.m_Range = 2.0f + static_cast<float>(i % 5);
        const Vector3f position(static_cast<float>(i % 40) * 4.0f - 80.0f,
                                static_cast<float>((i / 40) % 5) * 4.0f - 8.0f,
                                static_cast<float>(i / 200) * 30.0f + 5.0f);
        data.localToWorld.SetTranslate(position);
        data.Precalc();
        GetLightManager().AddLight(*light);
        scene.lights.push_back(light);
    }
    Matrix4x4f projection, flip;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    flip.SetScale(Vector3f(1, 1, -1));
    scene.worldToClip = projection * flip;
    float planes[6][4];
    ExtractProjectionPlanes(scene.worldToClip, planes);
    for (int p = 0; p < 6; ++p)
        scene.planes[p] = Plane(planes[p][0], planes[p][1], planes[p][2], planes[p][3]);
}

void DestroyLights(BenchLights& scene)
{
    for (Light* light : scene.lights) {
        GetLightManager().RemoveLight(*light);
        delete light;
    }
    DestroyLightManager();
}

int32_t LightStepPass(BenchLights& scene)
{
    CullResults results;
    CullingParameters& parameters = results.GetCullingParameters();
    parameters.Init(false, LODParameters(), ~0u, scene.planes, 6);
    parameters.cullingMatrix = scene.worldToClip;
    parameters.cullShadowCasters = true;
    results.AllocateVisibleLists();
    results.FinishCull(nullptr);
    return static_cast<int32_t>(results.GetActiveLights().lights.size());
}

// The same tests and the same record fields, in one loop into a reserved array.
int32_t FlatPass(const BenchLights& scene, std::vector<ActiveLight>& records)
{
    records.clear();
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    const Plane clip(forward, -0.3f);
    for (size_t i = 0; i < scene.lights.size(); ++i) {
        SharedLightData& data = *scene.lights[i]->GetSharedLightData();
        const Vector3f center = data.GetPosition();
        const float r = data.m_Type == kLightSpot ? data.m_Range * data.invCosHalfSpotAngle : data.m_Range;
        const float d = PointDistanceOutsidePlanes(center, scene.planes, 6);
        if (d >= 2.0f * r)
            continue;
        ActiveLight& record = records.emplace_back();
        record.light = &data;
        record.visible = d < r;
        record.offscreen = !record.visible;
        record.fade = record.visible ? 1.0f : 1.0f - (d - r) / r;
        record.position = center;
        record.range = data.m_Range;
        record.lightType = data.m_Type;
        record.cullingMask = data.m_CullingMask;
        record.luminance = GetLightLuminance(data);
        record.bounds = AABB(center, Vector3f(r, r, r));
        if (record.visible) {
            Vector3f corners[8];
            for (int c = 0; c < 8; ++c)
                corners[c] = center + Vector3f((c & 1) ? r : -r, (c & 2) ? r : -r, (c & 4) ? r : -r);
            static const uint8_t kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
            Vector3f faces[24];
            uint8_t counts[6] = {4, 4, 4, 4, 4, 4};
            for (int f = 0; f < 6; ++f)
                for (int v = 0; v < 4; ++v)
                    faces[f * 4 + v] = corners[kFaces[f][v]];
            MinMaxAABB box;
            CalculateProjectedBounds(faces, counts, 6, clip, scene.worldToClip, box);
            record.screenRects[0] = Rectf((box.m_Min.x + 1.0f) * 0.5f, (box.m_Min.y + 1.0f) * 0.5f,
                                          (box.m_Max.x - box.m_Min.x) * 0.5f, (box.m_Max.y - box.m_Min.y) * 0.5f);
        }
    }
    return static_cast<int32_t>(records.size());
}

template <class F> double Seconds(F&& pass)
{
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LightCullingAgainstFlatLoop(benchmark::State& state)
{
    BenchLights scene;
    MakeLights(scene);
    std::vector<ActiveLight> records;
    records.reserve(kCount);
    std::vector<double> stepTimes, flatTimes;
    int32_t culled = 0, flat = 0;
    bool stepFirst = true;
    for (auto _ : state) {
        if (stepFirst) {
            stepTimes.push_back(Seconds([&] { culled = LightStepPass(scene); }));
            flatTimes.push_back(Seconds([&] { flat = FlatPass(scene, records); }));
        } else {
            flatTimes.push_back(Seconds([&] { flat = FlatPass(scene, records); }));
            stepTimes.push_back(Seconds([&] { culled = LightStepPass(scene); }));
        }
        stepFirst = !stepFirst;
        benchmark::DoNotOptimize(culled);
        benchmark::DoNotOptimize(flat);
    }
    std::sort(stepTimes.begin(), stepTimes.end());
    std::sort(flatTimes.begin(), flatTimes.end());
    auto median = [](const std::vector<double>& times) { return times[times.size() / 2]; };
    state.counters["step_min_us"] = stepTimes.front() * 1e6;
    state.counters["step_median_us"] = median(stepTimes) * 1e6;
    state.counters["step_max_us"] = stepTimes.back() * 1e6;
    state.counters["flat_min_us"] = flatTimes.front() * 1e6;
    state.counters["flat_median_us"] = median(flatTimes) * 1e6;
    state.counters["flat_max_us"] = flatTimes.back() * 1e6;
    state.counters["ratio_median"] = median(stepTimes) / median(flatTimes);
    state.counters["records"] = culled;
    state.counters["flat_records"] = flat;
    DestroyLights(scene);
}
BENCHMARK(LightCullingAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
