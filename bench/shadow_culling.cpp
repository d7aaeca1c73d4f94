// Shadow caster culling of 10,000 renderers for one directional and one spot light through
// the caster jobs against a flat loop of the same plane and caster tests over the same
// bounds. Both run interleaved in one benchmark on the calling thread (no job queue); the
// counters give the min, median and max ratio of the two and each side's median time (goal:
// at most 1.4). Both sides must keep the same casters, or the run fails.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/shadows/ShadowCullData.h"
#include "Runtime/lighting/shadows/ShadowCulling.h"
#include "Runtime/lighting/shadows/ShadowCullingPredicates.h"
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
    void Place(const Vector3f& center)
    {
        m_TransformInfo.worldMatrix.SetTranslate(center);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
    }
};

struct BenchScene
{
    std::vector<BenchRenderer> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    CullingParameters camera;
    ShadowCullData data;
    ActiveLights lights;
    dynamic_array<ShadowedLight> shadowed{kMemLabelTempJobAlloc};
    SharedLightData* directional = nullptr;
    SharedLightData* spot = nullptr;
    // The planes the flat loop tests, taken from the jobs' records.
    std::vector<Plane> directionalPlanes, spotCasterPlanes;
    Plane spotPlanes[6];
    Matrix4x4f spotMatrix;

    ~BenchScene()
    {
        FreeShadowedLights(shadowed);
        lights.Clear();
        directional->Release();
        spot->Release();
    }
};

void ExtractPlanes(const Matrix4x4f& matrix, Plane* out)
{
    float planes[6][4];
    ExtractProjectionPlanes(matrix, planes);
    for (int p = 0; p < 6; ++p)
        out[p] = Plane(planes[p][0], planes[p][1], planes[p][2], planes[p][3]);
}

// A camera at the origin looking along +z with shadows to 50, a grid of boxes around it
// on layers 0-3, a directional light from above and a spot light at (0, 0, 10).
void MakeScene(BenchScene& scene)
{
    scene.renderers.resize(kCount);
    for (int i = 0; i < kCount; ++i) {
        const Vector3f center(static_cast<float>(i % 100) - 50.0f, static_cast<float>((i / 100) % 10) - 5.0f,
                              static_cast<float>(i / 1000) * 12.0f - 20.0f);
        scene.renderers[static_cast<size_t>(i)].Place(center);
        SceneNode node;
        node.renderer = &scene.renderers[static_cast<size_t>(i)];
        node.layer = i % 4;
        scene.nodes.push_back(node);
        scene.bounds.push_back(AABB(center, Vector3f(0.5f, 0.5f, 0.5f)));
    }
    Matrix4x4f projection, flip;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    flip.SetScale(Vector3f(1, 1, -1));
    const Matrix4x4f worldToClip = projection * flip;
    ShadowCullData& data = scene.data;
    data.worldToClip = data.cullingWorldToClip = worldToClip;
    worldToClip.Invert(data.cullingClipToWorld);
    data.viewDirection = Vector3f(0, 0, 1);
    data.projectionNear = data.nearClip = 0.3f;
    data.projectionFar = data.farClip = 1000.0f;
    data.shadowDistance = 50.0f;
    data.shadowDistanceRatio = 0.05f;
    data.cullingMask = ~(1u << 2);
    ExtractPlanes(worldToClip, data.frustumPlanes);
    data.frustumPlanes[kCullPlaneFar] = Plane(Vector3f(0, 0, -1), 50.0f);
    for (int p = 0; p < 6; ++p)
        data.viewFrustumPlanes[p] = data.frustumPlanes[p];
    data.layerCullDistances[1] = 40.0f;

    Plane cameraPlanes[6];
    ExtractPlanes(worldToClip, cameraPlanes);
    scene.camera.Init(false, LODParameters(), data.cullingMask, cameraPlanes, 6);
    scene.camera.cullShadowCasters = true;
    scene.camera.layerCullMode = kLayerCullPlanar;
    scene.camera.layerCullNormal = cameraPlanes[kCullPlaneFar].m_Normal;
    for (float& distance : scene.camera.layerCullDistances)
        distance = cameraPlanes[kCullPlaneFar].m_Distance;
    scene.camera.input[kCullListDynamic] = CullingInputList{scene.nodes.data(), scene.bounds.data(), kCount};
    data.cullingParameters = &scene.camera;

    scene.directional = new SharedLightData();
    scene.directional->m_Type = kLightDirectional;
    scene.directional->m_Shadows.m_Type = 1;
    scene.directional->localToWorld.SetPositionAndAxes(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1),
                                                       Vector3f(0, -1, 0));
    scene.directional->localToWorld.Invert(scene.directional->worldToLocal);
    scene.spot = new SharedLightData();
    scene.spot->m_Type = kLightSpot;
    scene.spot->m_Shadows.m_Type = 1;
    scene.spot->m_Range = 30.0f;
    scene.spot->m_SpotAngle = 60.0f;
    scene.spot->cotanHalfSpotAngle = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    scene.spot->invCosHalfSpotAngle = 1.0f / std::cos(30.0f * 3.14159265f / 180.0f);
    scene.spot->localToWorld.SetTranslate(Vector3f(0, 0, 10));
    scene.spot->localToWorld.Invert(scene.spot->worldToLocal);

    // One record each; each holds a reference, as the light step's records do.
    for (SharedLightData* light : {scene.directional, scene.spot}) {
        light->AddRef();
        ActiveLight& record = scene.lights.lights.emplace_back();
        record.light = light;
        record.lightType = light->m_Type;
        record.visible = record.shadowsInView = true;
    }
    scene.lights.lights[1].lightIndex = 0;
    scene.lights.spheres.push_back(Vector4f(0, 0, 10, 30.0f * scene.spot->invCosHalfSpotAngle));

    Matrix4x4f spotProjection;
    spotProjection.SetPerspectiveFromCotangent(scene.spot->cotanHalfSpotAngle, 0.0001f, scene.spot->m_Range);
    scene.spotMatrix = spotProjection * flip * scene.spot->worldToLocal;
    ExtractPlanes(scene.spotMatrix, scene.spotPlanes);
}

int32_t JobsPass(BenchScene& scene)
{
    FreeShadowedLights(scene.shadowed);
    for (int32_t i = 0; i < 2; ++i) {
        ShadowedLight& record = scene.shadowed.emplace_back();
        record.activeLightIndex = i;
    }
    CullDirectionalShadowCasters(1, scene.camera, scene.data, scene.lights, scene.shadowed);
    CullLocalShadowCasters(1, 2, scene.camera, scene.data, scene.lights, scene.shadowed);
    int32_t casters = 0;
    for (ShadowedLight& record : scene.shadowed) {
        WaitForJobGroup(record.cullFence);
        casters += record.casterCounts[kCullListDynamic];
    }
    return casters;
}

// The same tests, node by node, in one loop per light.
int32_t FlatPass(const BenchScene& scene)
{
    const CullingParameters& parameters = scene.camera;
    const ShadowCasterContext directional = MakeShadowCasterContext(scene.data, *scene.directional);
    const ShadowCasterContext spot = MakeShadowCasterContext(scene.data, *scene.spot);
    const int directionalCount = static_cast<int>(scene.directionalPlanes.size());
    const int spotCount = static_cast<int>(scene.spotCasterPlanes.size());
    int32_t casters = 0;
    for (int i = 0; i < kCount; ++i) {
        const SceneNode& node = scene.nodes[static_cast<size_t>(i)];
        const AABB& box = scene.bounds[static_cast<size_t>(i)];
        casters += IsNodeInCullingMask(node, parameters) &&
                           IntersectAABBPlanes(box, scene.directionalPlanes.data(), directionalCount) &&
                           IsNodeInLayerCullDistance(node, box, parameters) &&
                           IsShadowCasterCandidate(directional, node, box)
                       ? 1
                       : 0;
    }
    for (int i = 0; i < kCount; ++i) {
        const SceneNode& node = scene.nodes[static_cast<size_t>(i)];
        const AABB& box = scene.bounds[static_cast<size_t>(i)];
        if (!IsNodeInCullingMask(node, parameters) ||
            !IntersectAABBPlanes(box, scene.spotCasterPlanes.data(), spotCount) ||
            !IsNodeInLayerCullDistance(node, box, parameters) || !IsShadowCasterCandidate(spot, node, box) ||
            !IntersectAABBPlanes(box, scene.spotPlanes, 6))
            continue;
        const TransformInfo& transform = node.renderer->GetTransformInfo();
        Plane local[6];
        ExtractPlanes(scene.spotMatrix * transform.worldMatrix, local);
        casters += IntersectAABBPlanes(transform.localAABB, local, 6) ? 1 : 0;
    }
    return casters;
}

void ShadowCullingAgainstFlatLoop(benchmark::State& state)
{
    BenchScene scene;
    MakeScene(scene);
    JobsPass(scene);
    for (int l = 0; l < 2; ++l) {
        const CullingParameters& planes = scene.shadowed[static_cast<size_t>(l)].casterCullingParameters;
        std::vector<Plane>& out = l == 0 ? scene.directionalPlanes : scene.spotCasterPlanes;
        out.assign(planes.cullingPlanes, planes.cullingPlanes + planes.cullingPlaneCount);
    }
    int32_t jobs = 0, flat = 0;
    BenchInterleaved::Run(
        state, "shadow caster culling", [&] { jobs = JobsPass(scene); }, [&] { flat = FlatPass(scene); });
    state.counters["casters"] = jobs;
    state.counters["flat_casters"] = flat;
    if (jobs != flat)
        state.SkipWithError("the jobs kept other casters than the flat loop");
}
BENCHMARK(ShadowCullingAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
