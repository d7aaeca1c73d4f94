// Culling 10,000 renderers (frustum, layer mask, one layer distance) through the cull
// results' jobs against a flat loop doing the same work over the same nodes and bounds:
// the layer mask and the node checks, the box-plane tests, the planar distance test of the
// layers that have one, and the visible indices written to a list. Both run interleaved in
// one benchmark (the order alternates per iteration) on the calling thread (no job queue);
// the ratio engine/flat is reported as its min, median and max (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "bench/Interleaved.h"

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
constexpr uint32_t kCullingMask = ~(1u << 2);
constexpr float kLayer1Distance = 40.0f;

int32_t CullPass(BenchScene& scene)
{
    CullResults results;
    CullingParameters& parameters = results.GetCullingParameters();
    parameters.Init(false, LODParameters(), kCullingMask, scene.planes, 6);
    parameters.layerCullMode = kLayerCullPlanar;
    parameters.layerCullNormal = scene.planes[kCullPlaneFar].m_Normal;
    for (float& distance : parameters.layerCullDistances)
        distance = scene.planes[kCullPlaneFar].m_Distance;
    parameters.layerCullDistances[1] = kLayer1Distance;
    parameters.input[kCullListDynamic] = CullingInputList{scene.nodes.data(), scene.bounds.data(), kCount};
    results.AllocateVisibleLists();
    results.FinishCull(nullptr);
    return results.GetVisible(kCullListDynamic).count;
}

// The flat loop's settings, as the engine's pass sets them: the mask, one distance a layer
// (the far plane's but for layer 1) along the far plane's normal.
struct FlatSettings
{
    uint32_t mask = kCullingMask;
    float distances[32];
    Vector3f normal;
    // The layers whose distance plane lies nearer than the far plane.
    uint32_t distanceLayers = 0;

    explicit FlatSettings(const BenchScene& scene) : normal(scene.planes[kCullPlaneFar].m_Normal)
    {
        for (float& distance : distances)
            distance = scene.planes[kCullPlaneFar].m_Distance;
        distances[1] = kLayer1Distance;
        for (int layer = 0; layer < 32; ++layer)
            if (distances[layer] < scene.planes[kCullPlaneFar].m_Distance)
                distanceLayers |= 1u << layer;
    }
};

[[gnu::noipa]] int32_t FlatPass(const BenchScene& scene, const FlatSettings& settings, int32_t* visible)
{
    int32_t kept = 0;
    for (int i = 0; i < kCount; ++i) {
        const SceneNode& node = scene.nodes[static_cast<size_t>(i)];
        const uint32_t layerBit = 1u << (node.layer & 31);
        if ((settings.mask & layerBit) == 0 || node.renderer == nullptr || node.pendingRemoval || node.lodMask != 0)
            continue;
        const AABB& box = scene.bounds[static_cast<size_t>(i)];
        if (!IntersectAABBPlanes(box, scene.planes, 6))
            continue;
        if ((settings.distanceLayers & layerBit) != 0) {
            const Vector3f& n = settings.normal;
            const float outside = n.x * box.m_Center.x + n.y * box.m_Center.y + n.z * box.m_Center.z +
                                  settings.distances[node.layer & 31] + std::fabs(n.x) * box.m_Extent.x +
                                  std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
            if (outside < 0.0f)
                continue;
        }
        visible[kept++] = i;
    }
    return kept;
}

void CullingAgainstFlatLoop(benchmark::State& state)
{
    BenchScene scene;
    MakeScene(scene);
    const FlatSettings settings(scene);
    std::vector<int32_t> visible(kCount);
    int32_t culled = 0, flat = 0;
    BenchInterleaved::Run(
        state, "culling 10000 renderers vs a flat loop of the same tests", [&] { culled = CullPass(scene); },
        [&] { flat = FlatPass(scene, settings, visible.data()); });
    benchmark::DoNotOptimize(culled);
    benchmark::DoNotOptimize(flat);
    state.counters["visible"] = culled;
    state.counters["flat_visible"] = flat;
    if (culled != flat)
        state.SkipWithError("the flat loop keeps a different number of renderers");
}
BENCHMARK(CullingAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
