// Culling 10,000 renderers (frustum, layer mask, one layer distance) through the cull
// results' jobs against a flat loop of the same box-plane tests over the same bounds. Both
// run interleaved in one benchmark (the order alternates per iteration) on the calling
// thread (no job queue); the counters give the min, median and max time of each pass and
// the ratio of the medians (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/geometry/Intersection.h"

namespace {

constexpr int kCount = 10000;

class BenchRenderer : public BaseRenderer
{
public:
    BenchRenderer() : BaseRenderer(kRendererTypeMesh) {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterial(int32_t) const override { return 0; }
    void UpdateTransformInfo() override {}
};

struct BenchScene
{
    BenchRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    Plane planes[6];
};

// A grid around a camera at the origin looking along +z, on layers 0-3.
void MakeScene(BenchScene& scene)
{
    for (int i = 0; i < kCount; ++i) {
        SceneNode node;
        node.renderer = &scene.renderer;
        node.layer = i % 4;
        scene.nodes.push_back(node);
        const Vector3f center(static_cast<float>(i % 100) - 50.0f, static_cast<float>((i / 100) % 10) - 5.0f,
                              static_cast<float>(i / 1000) * 12.0f - 20.0f);
        scene.bounds.push_back(AABB(center, Vector3f(0.5f, 0.5f, 0.5f)));
    }
    Matrix4x4f projection, flip;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    flip.SetScale(Vector3f(1, 1, -1));
    float planes[6][4];
    ExtractProjectionPlanes(projection * flip, planes);
    for (int p = 0; p < 6; ++p)
        scene.planes[p] = Plane(planes[p][0], planes[p][1], planes[p][2], planes[p][3]);
}

// Layer 2 masked out, layer 1 ends at 40 units along the view axis.
int32_t CullPass(BenchScene& scene)
{
    CullResults results;
    CullingParameters& parameters = results.GetCullingParameters();
    parameters.Init(false, LODParameters(), ~(1u << 2), scene.planes, 6);
    parameters.layerCullMode = kLayerCullPlanar;
    parameters.layerCullNormal = scene.planes[kCullPlaneFar].m_Normal;
    for (float& distance : parameters.layerCullDistances)
        distance = scene.planes[kCullPlaneFar].m_Distance;
    parameters.layerCullDistances[1] = 40.0f;
    parameters.input[kCullListDynamic] = CullingInputList{scene.nodes.data(), scene.bounds.data(), kCount};
    results.AllocateVisibleLists();
    results.FinishCull(nullptr);
    return results.GetVisible(kCullListDynamic).count;
}

int32_t FlatPass(const BenchScene& scene)
{
    int32_t visible = 0;
    for (int i = 0; i < kCount; ++i)
        visible += IntersectAABBPlanes(scene.bounds[static_cast<size_t>(i)], scene.planes, 6) ? 1 : 0;
    return visible;
}

template <class F> double Seconds(F&& pass)
{
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void CullingAgainstFlatLoop(benchmark::State& state)
{
    BenchScene scene;
    MakeScene(scene);
    std::vector<double> cullTimes, flatTimes;
    int32_t culled = 0, flat = 0;
    bool cullFirst = true;
    for (auto _ : state) {
        if (cullFirst) {
            cullTimes.push_back(Seconds([&] { culled = CullPass(scene); }));
            flatTimes.push_back(Seconds([&] { flat = FlatPass(scene); }));
        } else {
            flatTimes.push_back(Seconds([&] { flat = FlatPass(scene); }));
            cullTimes.push_back(Seconds([&] { culled = CullPass(scene); }));
        }
        cullFirst = !cullFirst;
        benchmark::DoNotOptimize(culled);
        benchmark::DoNotOptimize(flat);
    }
    std::sort(cullTimes.begin(), cullTimes.end());
    std::sort(flatTimes.begin(), flatTimes.end());
    auto median = [](const std::vector<double>& times) { return times[times.size() / 2]; };
    state.counters["cull_min_us"] = cullTimes.front() * 1e6;
    state.counters["cull_median_us"] = median(cullTimes) * 1e6;
    state.counters["cull_max_us"] = cullTimes.back() * 1e6;
    state.counters["flat_min_us"] = flatTimes.front() * 1e6;
    state.counters["flat_median_us"] = median(flatTimes) * 1e6;
    state.counters["flat_max_us"] = flatTimes.back() * 1e6;
    state.counters["ratio_median"] = median(cullTimes) / median(flatTimes);
    state.counters["visible"] = culled;
    state.counters["flat_visible"] = flat;
}
BENCHMARK(CullingAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
