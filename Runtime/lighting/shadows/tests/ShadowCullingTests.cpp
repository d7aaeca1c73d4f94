// Shadow caster culling through Camera::Cull: the camera's shadow cull data, the caster
// planes of directional, point and spot lights, the caster tests, and the caster lists the
// jobs leave in each shadowed light's record.
#include <cmath>

#include "Runtime/lighting/shadows/ShadowCullingPredicates.h"
#include "Runtime/lighting/shadows/tests/ShadowTestSupport.h"
#include "Runtime/settings/BuildSettings.h"

namespace {

bool SamePlane(const Plane& a, const Plane& b)
{
    return CompareApproximately(a.m_Normal, b.m_Normal, 1e-5f) && std::fabs(a.m_Distance - b.m_Distance) < 1e-4f;
}

using Names = std::vector<std::string>;

} // namespace

TEST_F(ShadowTest, ADirectionalLightAlongTheViewIsLimitedBySilhouettePlanesAndTheFarPlaneOnly)
{
    Box("Behind", Vector3f(0, 1, -30));
    Box("InView", Vector3f(0, 1, 10));
    Box("Beyond", Vector3f(0, 1, 45));
    Box("Aside", Vector3f(200, 1, 0));
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    CullCamera();
    ASSERT_NE(m_Results->GetShadowCullingData(), nullptr);
    const ShadowedLight* record = ShadowedOf(light);
    ASSERT_NE(record, nullptr);
    // The far plane at the shadow distance, then the four edges of the far plane.
    const CullingParameters& planes = record->casterCullingParameters;
    ASSERT_EQ(5, planes.cullingPlaneCount);
    EXPECT_TRUE(SamePlane(CullData().frustumPlanes[kCullPlaneFar], planes.cullingPlanes[0]));
    EXPECT_NEAR(CullData().frustumPlanes[kCullPlaneFar].GetDistanceToPoint(Vector3f(0, 1, 40)), 0.0f, 1e-3f);
    for (int i = 1; i < planes.cullingPlaneCount; ++i)
        EXPECT_NEAR(0.0f, Dot(planes.cullingPlanes[i].m_Normal, Vector3f(0, 0, 1)), 1e-4f) << i;
    EXPECT_TRUE(CompareApproximately(record->lightDirection, Vector3f(0, 0, -1), 1e-5f));
    // The caster behind the camera throws its shadow into the view.
    EXPECT_EQ((Names{"Behind", "InView"}), CasterNames(light));
}

TEST_F(ShadowTest, ADirectionalLightFromAboveDropsCastersBehindTheCamera)
{
    Box("Behind", Vector3f(0, 1, -30));
    Box("InView", Vector3f(0, 1, 10));
    Box("Above", Vector3f(0, 40, 10));
    Box("Below", Vector3f(0, -40, 10));
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    CullCamera();
    // A caster high above the view still shadows it; one far below does not.
    EXPECT_EQ((Names{"Above", "InView"}), CasterNames(light));
}

TEST_F(ShadowTest, RenderersThatCastNoShadowOrAreLightmappedForAMixedLightAreNoCasters)
{
    Box("Caster", Vector3f(0, 1, 10));
    Box("NoShadows", Vector3f(1, 1, 10)).SetCastShadows(0);
    Box("Lightmapped", Vector3f(-1, 1, 10)).SetLightmapIndex(0);
    Light& realtime = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    Light& mixed = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    mixed.SetBakedIndex(0);
    mixed.SetLightmapping(kLightmappingMixed);
    CullCamera();
    // The camera still sees the renderer that casts no shadow.
    EXPECT_EQ(3, m_Results->GetVisible(kCullListDynamic).count);
    EXPECT_EQ((Names{"Caster", "Lightmapped"}), CasterNames(realtime));
    EXPECT_EQ((Names{"Caster"}), CasterNames(mixed));
}

TEST_F(ShadowTest, ALayerCullDistanceDropsCastersBeyondIt)
{
    float distances[32] = {};
    distances[3] = 30.0f;
    m_Camera->SetLayerCullDistances(distances);
    m_Camera->SetLayerCullSpherical(true);
    Box("Near", Vector3f(0, 1, 19), 3);
    Box("Far", Vector3f(0, 1, 21), 3);
    Box("OtherLayer", Vector3f(0, 1, 21), 0);
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    // A light that leaves layer 0 out.
    Light& masked = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    masked.SetCullingMask(~1u);
    CullCamera();
    EXPECT_EQ((Names{"Near", "OtherLayer"}), CasterNames(light));
    EXPECT_EQ((Names{"Near"}), CasterNames(masked));
}

TEST_F(ShadowTest, TheShadowDistanceIsTheFarClipWhenThatIsNearer)
{
    struct Case
    {
        float farClip, expected;
    };
    for (const Case& c : {Case{30.0f, 30.0f}, Case{1000.0f, 50.0f}}) {
        SCOPED_TRACE(c.farClip);
        m_Camera->SetFar(c.farClip);
        CullCamera();
        ASSERT_NE(m_Results->GetShadowCullingData(), nullptr);
        EXPECT_FLOAT_EQ(c.expected, CullData().shadowDistance);
        EXPECT_NEAR(0.0f, CullData().frustumPlanes[kCullPlaneFar].GetDistanceToPoint(Vector3f(0, 1, c.expected - 10)),
                    1e-3f);
        EXPECT_FLOAT_EQ(c.expected / c.farClip, CullData().shadowDistanceRatio);
    }
}

TEST_F(ShadowTest, WithoutShadowSupportNoShadowDataIsMade)
{
    Box("Caster", Vector3f(0, 1, 10));
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    struct Case
    {
        const char* what;
        bool samplers;
        int32_t shadows;
        float distance;
        bool expected;
    };
    const Case cases[] = {
        {"all there", true, 2, 50.0f, true},
        {"no shadow samplers", false, 2, 50.0f, false},
        {"quality without shadows", true, 0, 50.0f, false},
        {"no shadow distance", true, 2, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetGraphicsCapabilities().hasShadowSamplers = c.samplers;
        Level().shadows = c.shadows;
        Level().shadowDistance = c.distance;
        EXPECT_EQ(c.expected, IsShadowRenderingEnabled(true));
        CullCamera();
        EXPECT_EQ(c.expected, m_Results->GetShadowCullingData() != nullptr);
        const ShadowedLight* record = ShadowedOf(light);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(c.expected ? 1 : 0, record->casterCounts[kCullListDynamic]);
    }
    if (BuildSettings* build = GetBuildSettingsIfAvailable()) {
        build->hasShadows = false;
        EXPECT_FALSE(IsShadowRenderingEnabled(false));
        build->hasShadows = true;
    }
}

TEST_F(ShadowTest, APointLightInsideTheFrustumMovesNoPlaneAndOneNearAPlaneBuildsNoEdgeThere)
{
    Box("Caster", Vector3f(0, 1, 10));
    Light& inside = MakeLight(kLightPoint, Vector3f(0, 1, 10), Vector3f(0, 0, 1));
    // Both outside the left plane, one 0.5 and one 0.005 inside the near plane (z = -9.7).
    Light& clear = MakeLight(kLightPoint, Vector3f(-5, 1, -9.2f), Vector3f(0, 0, 1));
    Light& close = MakeLight(kLightPoint, Vector3f(-5, 1, -9.695f), Vector3f(0, 0, 1));
    CullCamera();
    const ShadowedLight* record = ShadowedOf(inside);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(6, record->casterCullingParameters.cullingPlaneCount);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(SamePlane(CullData().frustumPlanes[i], record->casterCullingParameters.cullingPlanes[i])) << i;
    EXPECT_EQ((Names{"Caster"}), CasterNames(inside));
    // Five planes (all but the left one), the edges of the left plane with bottom, top, near
    // and far; the near plane within 0.01 of the light makes no edge.
    const ShadowedLight* clearRecord = ShadowedOf(clear);
    const ShadowedLight* closeRecord = ShadowedOf(close);
    ASSERT_NE(clearRecord, nullptr);
    ASSERT_NE(closeRecord, nullptr);
    EXPECT_EQ(9, clearRecord->casterCullingParameters.cullingPlaneCount);
    EXPECT_EQ(8, closeRecord->casterCullingParameters.cullingPlaneCount);
}

TEST_F(ShadowTest, PointAndSpotLightsKeepTheCastersInTheirRangeAndCone)
{
    Box("InCone", Vector3f(0, 1, 10));
    Box("BehindSpot", Vector3f(0, 1, -4));
    Box("BesideCone", Vector3f(8, 1, 10));
    Box("NearPoint", Vector3f(20, 1, 20));
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    spot.SetRange(20.0f);
    spot.SetSpotAngle(30.0f);
    Light& point = MakeLight(kLightPoint, Vector3f(20, 1, 17), Vector3f(0, 0, 1));
    point.SetRange(5.0f);
    CullCamera();
    EXPECT_EQ((Names{"InCone"}), CasterNames(spot));
    EXPECT_EQ((Names{"NearPoint"}), CasterNames(point));
}

TEST_F(ShadowTest, CloseFitHasNoSphereAndStableFitFitsASphereToTheView)
{
    CullCamera();
    ASSERT_NE(m_Results->GetShadowCullingData(), nullptr);
    EXPECT_FALSE(CullData().hasCullingSphere);
    EXPECT_FLOAT_EQ(1e15f, CullData().cullingSphereRadius);
    // The far plane at the shadow distance (z = 40) decides.
    EXPECT_TRUE(IsInShadowCullingRange(CullData(), AABB(Vector3f(300, 1, 39), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsInShadowCullingRange(CullData(), AABB(Vector3f(0, 1, 41), Vector3f(0.5f, 0.5f, 0.5f))));

    Level().shadowProjection = 1;
    CullCamera();
    EXPECT_NEAR(0.26667f, GetShadowSphereFactor(false, 60.0f), 1e-5f);
    EXPECT_FLOAT_EQ(0.4f, GetShadowSphereFactor(true, 60.0f));
    EXPECT_TRUE(CullData().hasCullingSphere);
    EXPECT_TRUE(CompareApproximately(CullData().cullingSphereCenter, Vector3f(0, 1, -10 + 13.3333f), 1e-3f));
    EXPECT_NEAR(36.6667f, CullData().cullingSphereRadius, 1e-3f);
    EXPECT_TRUE(IsInShadowCullingRange(CullData(), AABB(Vector3f(0, 1, 40), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_TRUE(IsInShadowCullingRange(CullData(), AABB(Vector3f(0, 1, 40.4f), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsInShadowCullingRange(CullData(), AABB(Vector3f(0, 1, 41), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsInShadowCullingRange(CullData(), AABB(Vector3f(38, 1, 3.33f), Vector3f(0.5f, 0.5f, 0.5f))));
}

TEST_F(ShadowTest, CasterListsOverManyBlocksKeepListOrder)
{
    // More renderers than one block holds: each block writes its own range, the combine
    // step moves them together in order.
    constexpr int kCount = 4600;
    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "R" + std::to_string(i);
        const Vector3f position(static_cast<float>(i % 20) - 10.0f, 1.0f, static_cast<float>(i / 20) * 0.2f);
        LoopBoxRenderer& renderer = MakeRenderer(name.c_str(), position, {});
        if (i % 3 == 1)
            renderer.SetCastShadows(0);
        else if (position.z - 0.5f <= 40.0f)
            expected.push_back(name);
    }
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    CullCamera();
    const ShadowedLight* record = ShadowedOf(light);
    ASSERT_NE(record, nullptr);
    const int32_t* indices = record->casterIndices[kCullListDynamic];
    for (int32_t i = 1; i < record->casterCounts[kCullListDynamic]; ++i)
        ASSERT_LT(indices[i - 1], indices[i]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, CasterNames(light));
}

TEST_F(ShadowTest, CasterJobsKeepExactlyTheBoxesOutsideNoCasterPlane)
{
    // A dense grid around the view under a slanted light: many boxes straddle the caster
    // planes. The jobs' test must keep the same boxes as the plane-by-plane box test.
    for (int x = -10; x <= 10; ++x)
        for (int y = -3; y <= 3; ++y)
            for (int z = -8; z <= 14; ++z) {
                const std::string name = "B" + std::to_string(x) + "_" + std::to_string(y) + "_" + std::to_string(z);
                Box(name.c_str(),
                    Vector3f(static_cast<float>(x) * 3.7f, static_cast<float>(y) * 5.3f, static_cast<float>(z) * 3.9f));
            }
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Normalize(Vector3f(0.4f, -1.0f, 0.7f)));
    CullCamera();
    const ShadowedLight* record = ShadowedOf(light);
    ASSERT_NE(record, nullptr);
    const CullingParameters& parameters = record->casterCullingParameters;
    // More planes than one group of four holds.
    ASSERT_GT(parameters.cullingPlaneCount, 4);
    Names expected;
    size_t listed = 0;
    for (int l = 0; l < kCullListCount; ++l) {
        const CullingInputList& input = parameters.input[l];
        listed += static_cast<size_t>(input.count);
        for (int32_t i = 0; i < input.count; ++i) {
            bool inside = true;
            for (int p = 0; p < parameters.cullingPlaneCount; ++p)
                inside = inside && !IsAABBOutsidePlane(input.bounds[i], parameters.cullingPlanes[p]);
            if (inside)
                expected.push_back(static_cast<Renderer*>(input.nodes[i].renderer)->GetName());
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_GT(expected.size(), 100u);
    EXPECT_LT(expected.size() + 100u, listed);
    EXPECT_EQ(expected, CasterNames(light));
}
