// The light matrices of a shadow map from the casters a camera's cull found: cascade
// splits, the cascade layout in tiles, cascades that miss the receivers, the casters'
// cascade masks, point light faces and the spot frustum.
#include <cmath>

#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/lighting/shadows/ShadowMatrices.h"
#include "Runtime/lighting/shadows/tests/ShadowTestSupport.h"

namespace {

const char* kPrograms = "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } }";

// A shader of one subshader with one pass per light mode ("" for none).
std::string ShaderText(const char* name, const std::vector<std::string>& lightModes)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader { ";
    for (const std::string& mode : lightModes)
        text += "Pass { Tags { " + (mode.empty() ? std::string() : "\"LightMode\" = \"" + mode + "\" ") + "} " +
                kPrograms + " } ";
    return text + "} }";
}

// The near and far planes of an OpenGL perspective matrix.
void PerspectiveDepthRange(const Matrix4x4f& m, float& outNear, float& outFar)
{
    outNear = m.Get(2, 3) / (m.Get(2, 2) - 1.0f);
    outFar = m.Get(2, 3) / (m.Get(2, 2) + 1.0f);
}

class ShadowMatricesTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        Level().shadowDistance = 100.0f;
        m_Caster = MakeMaterial(MakeShader(ShaderText("Vorla/ShadowCaster", {"", "ShadowCaster"})));
        m_Plain = MakeMaterial(MakeShader(ShaderText("Vorla/NoCaster", {""})));
    }
    void TearDown() override
    {
        m_Data.reset();
        m_Queue.reset();
        ShadowTest::TearDown();
    }
    LoopBoxRenderer& Caster(const char* name, const Vector3f& position, Material* material = nullptr)
    {
        return MakeRenderer(name, position, {material != nullptr ? material : m_Caster});
    }
    // Culls the camera, makes the light's caster nodes and runs the matrices job over them.
    ShadowMatricesData& Matrices(const Light& light, int32_t size = 2048)
    {
        CullCamera();
        const ShadowedLight* record = ShadowedOf(light);
        EXPECT_NE(record, nullptr);
        m_Data = std::make_unique<ShadowMatricesData>();
        m_Queue = std::make_unique<RenderNodeQueue>();
        if (record == nullptr)
            return *m_Data;
        RendererCullResults lists;
        for (int l = 0; l < kCullListCount; ++l) {
            lists.lists[l].nodes = record->casterCullingParameters.input[l].nodes;
            lists.lists[l].indices = record->casterIndices[l];
            lists.lists[l].count = record->casterCounts[l];
        }
        PrepareRenderNodes(lists, kPrepareShadowCastersOnly, *m_Queue);
        ShadowMatricesData& data = *m_Data;
        data.light = light.GetSharedLightData();
        data.receiverBounds = &m_Receivers;
        data.shadowProjectionMode = Level().shadowProjection;
        data.width = data.height = size;
        data.cullData = CullData();
        if (data.shadowProjectionMode == 1) {
            data.stableProjection = data.cullData.shadowProjection;
            data.stableCameraToWorld = data.cullData.cameraToWorld;
        }
        data.casterNodes = m_Queue.get();
        data.cascadedShadowsForTier = true;
        CalculateCascadeSplits(data);
        CalculateShadowMatricesJob(&data);
        return data;
    }

    Material* m_Caster = nullptr;
    Material* m_Plain = nullptr;
    // A floor under the whole view up to the shadow distance.
    MinMaxAABB m_Receivers{Vector3f(-200, -1, -20), Vector3f(200, 0, 120)};
    std::unique_ptr<ShadowMatricesData> m_Data;
    std::unique_ptr<RenderNodeQueue> m_Queue;
};

} // namespace

TEST_F(ShadowMatricesTest, TheCascadeSplitsFollowTheQualityLevel)
{
    Caster("Box", Vector3f(0, 1, 10));
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    struct Case
    {
        const char* what;
        int32_t cascades;
        bool allowed;
        int32_t count;
        float distances[5];
    };
    const Case cases[] = {
        {"two cascades", 2, true, 2, {0.3f, 33.201f, 100.0f, 101.0f, 102.01f}},
        {"three count as two", 3, true, 2, {0.3f, 33.201f, 100.0f, 101.0f, 102.01f}},
        {"none count as one", 0, true, 1, {0.3f, 100.0f, 101.0f, 102.01f, 103.0301f}},
        {"four", 4, true, 4, {0.3f, 10.27f, 20.24f, 50.15f, 100.0f}},
        {"five count as four", 5, true, 4, {0.3f, 10.27f, 20.24f, 50.15f, 100.0f}},
    };
    Level().shadowCascade2Split = 0.33f;
    Level().shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level().shadowCascades = c.cascades;
        ShadowMatricesData& data = Matrices(light);
        EXPECT_EQ(c.count, data.cascadeCount);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(c.distances[k], data.splitDistances[k], 1e-3f) << k;
        EXPECT_EQ(1.0f, data.splitPercentages[data.cascadeCount]);
    }
    // Cascades only where the device's tier allows them, only for directional lights.
    Level().shadowCascades = 4;
    ShadowMatricesData& data = Matrices(light);
    data.cascadedShadowsForTier = false;
    CalculateCascadeSplits(data);
    EXPECT_EQ(1, data.cascadeCount);
    EXPECT_FLOAT_EQ(100.0f, data.splitDistances[1]);
}

TEST_F(ShadowMatricesTest, FourCascadesShareTheMapAsTiles)
{
    Level().shadowCascades = 4;
    Level().shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.5f);
    Caster("Near", Vector3f(0, 1, 0));
    Caster("Far", Vector3f(0, 1, 60));
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0.3f));
    const ShadowMatricesData& data = Matrices(light);
    ASSERT_EQ(4, data.cascadeCount);
    EXPECT_EQ(2, data.cascadeColumns);
    EXPECT_EQ(2, data.cascadeRows);
    EXPECT_EQ(1024, data.tileWidth);
    EXPECT_EQ(1024, data.tileHeight);
    ASSERT_EQ(2u, data.casters.size());
    EXPECT_EQ(2u, data.drawEntries.size());
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const ShadowCascadeInfo& cascade = data.cascades[k];
        ASSERT_TRUE(cascade.valid);
        EXPECT_NEAR(data.splitDistances[k], cascade.nearDistance, 1e-2f);
        EXPECT_NEAR(data.splitDistances[k + 1], cascade.farDistance, 1e-2f);
        EXPECT_GT(cascade.texelSizeX, 0.0f);
        // The tile of cascade k: columns k % 2 and rows k / 2 of half the map each. A device
        // whose render textures keep their rows top first turns v over within the tile.
        const float offsetX = 0.5f * static_cast<float>(k % 2), offsetY = 0.5f * static_cast<float>(k / 2);
        const bool topFirst = !GetGraphicsCapabilities().usesOpenGLTextureCoords;
        for (int c = 0; c < 4; ++c) {
            const float w = cascade.worldToShadow.Get(3, c);
            const float v = topFirst ? w - cascade.worldToShadow.Get(1, c) : cascade.worldToShadow.Get(1, c);
            EXPECT_NEAR(0.5f * cascade.worldToShadow.Get(0, c) + offsetX * w, data.worldToShadow[k].Get(0, c), 1e-4f);
            EXPECT_NEAR(0.5f * v + offsetY * w, data.worldToShadow[k].Get(1, c), 1e-4f);
        }
    }
    // The near caster lies in the first cascade only, the far one in the last two.
    EXPECT_EQ(1, data.casters[0].cascadeMask & 1);
    EXPECT_EQ(0, data.casters[0].cascadeMask & 8);
    EXPECT_EQ(0, data.casters[1].cascadeMask & 1);
    EXPECT_EQ(8, data.casters[1].cascadeMask & 8);
    // A caster's centre lands inside its cascade's tile.
    const Vector3f center = data.casters[1].bounds->m_Center;
    const Vector3f shadow = data.worldToShadow[3].MultiplyPoint3(center);
    EXPECT_GT(shadow.x, 0.5f);
    EXPECT_LT(shadow.x, 1.0f);
    EXPECT_GT(shadow.y, 0.5f);
    EXPECT_LT(shadow.y, 1.0f);
}

TEST_F(ShadowMatricesTest, ACloseFitSliceThatMissesTheReceiversCopiesTheFirstValidCascade)
{
    Level().shadowCascades = 2;
    Level().shadowCascade2Split = 0.33f;
    m_Receivers = MinMaxAABB(Vector3f(-20, -1, -9), Vector3f(20, 0, 10));
    Caster("Box", Vector3f(0, 1, 0));
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    const ShadowMatricesData& data = Matrices(light);
    ASSERT_EQ(2, data.cascadeCount);
    EXPECT_TRUE(data.cascades[0].valid);
    EXPECT_FALSE(data.cascades[1].valid);
    for (int k = 1; k < 4; ++k)
        EXPECT_TRUE(data.worldToShadow[k].NearlyEqual(data.worldToShadow[0], 0.0f)) << k;
}

TEST_F(ShadowMatricesTest, OneCloseFitCascadeKeepsMaskOneOnEveryCaster)
{
    Caster("Near", Vector3f(0, 1, 0));
    Caster("Far", Vector3f(0, 1, 80));
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    const ShadowMatricesData& data = Matrices(light);
    ASSERT_EQ(1, data.cascadeCount);
    ASSERT_EQ(2u, data.casters.size());
    for (const ShadowCasterEntry& caster : data.casters)
        EXPECT_EQ(1, caster.cascadeMask);
    EXPECT_TRUE(data.cascades[0].valid);

    // Two cascades: each caster in the cascade of its slice only.
    Level().shadowCascades = 2;
    Level().shadowCascade2Split = 0.33f;
    const ShadowMatricesData& two = Matrices(light);
    ASSERT_EQ(2u, two.casters.size());
    EXPECT_EQ(1, two.casters[0].cascadeMask);
    EXPECT_EQ(2, two.casters[1].cascadeMask);
}

TEST_F(ShadowMatricesTest, WithoutAShadowCasterPassThereAreNoEntriesAndNoMatrices)
{
    Caster("Plain", Vector3f(0, 1, 10), m_Plain);
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    const ShadowMatricesData& data = Matrices(light);
    EXPECT_EQ(1u, m_Queue->GetNodeCount());
    EXPECT_TRUE(data.casters.empty());
    EXPECT_TRUE(data.drawEntries.empty());
    EXPECT_FALSE(data.cascades[0].valid);
    EXPECT_TRUE(data.worldToShadow[0].NearlyEqual(Matrix4x4f(), 0.0f));
}

TEST_F(ShadowMatricesTest, PointLightFacesAndTheSpotFrustum)
{
    Caster("Box", Vector3f(0, 1, 10));
    Light& point = MakeLight(kLightPoint, Vector3f(0, 1, 12), Vector3f(0, 0, 1));
    point.SetRange(10.0f);
    struct Case
    {
        float nearPlane, expectedNear;
    };
    for (const Case& c : {Case{0.2f, 0.2f}, Case{0.01f, 0.1f}}) {
        SCOPED_TRACE(c.nearPlane);
        point.SetShadowNearPlane(c.nearPlane);
        const ShadowMatricesData& data = Matrices(point);
        ASSERT_EQ(1u, data.casters.size());
        EXPECT_EQ(1, data.casters[0].cascadeMask);
        for (int f = 0; f < 6; ++f) {
            float nearDistance, farDistance;
            PerspectiveDepthRange(data.faceProjections[f], nearDistance, farDistance);
            EXPECT_NEAR(c.expectedNear, nearDistance, 1e-4f) << f;
            EXPECT_NEAR(10.1f, farDistance, 1e-3f) << f;
        }
        // Face 0 looks along +x: a point one unit that way lies straight ahead.
        const Vector3f ahead = data.faceViews[0].MultiplyPoint3(Vector3f(1, 1, 12));
        EXPECT_TRUE(CompareApproximately(ahead, Vector3f(0, 0, -1), 1e-5f));
        EXPECT_TRUE(CompareApproximately(data.faceDirections[0], Vector3f(1, 0, 0), 1e-6f));
        EXPECT_TRUE(CompareApproximately(data.faceDirections[3], Vector3f(0, -1, 0), 1e-6f));
    }

    Light& spot = MakeLight(kLightSpot, Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    spot.SetRange(20.0f);
    point.SetEnabled(false);
    const ShadowMatricesData& data = Matrices(spot);
    ASSERT_EQ(1u, data.casters.size());
    float nearDistance, farDistance;
    PerspectiveDepthRange(data.spotProjection, nearDistance, farDistance);
    EXPECT_NEAR(0.2f, nearDistance, 1e-4f);
    EXPECT_NEAR(20.0f, farDistance, 1e-3f);
    // The caster ahead of the spot maps to the middle of the map.
    const Matrix4x4f& toShadow = data.worldToShadow[0];
    const Vector3f p(0, 1, 10);
    const float w = toShadow.Get(3, 0) * p.x + toShadow.Get(3, 1) * p.y + toShadow.Get(3, 2) * p.z + toShadow.Get(3, 3);
    const Vector3f uv = toShadow.MultiplyPoint3(p) * (1.0f / w);
    EXPECT_NEAR(0.5f, uv.x, 1e-4f);
    EXPECT_NEAR(0.5f, uv.y, 1e-4f);
    EXPECT_GT(uv.z, 0.0f);
    EXPECT_LT(uv.z, 1.0f);
}

TEST_F(ShadowMatricesTest, StableFitCascadesAreSpheresThatDecideTheCasterMasks)
{
    Level().shadowProjection = 1;
    Level().shadowCascades = 2;
    Level().shadowCascade2Split = 0.33f;
    Caster("Near", Vector3f(0, 1, 0));
    Caster("Far", Vector3f(0, 1, 80));
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0.2f));
    const ShadowMatricesData& data = Matrices(light, 1024);
    ASSERT_EQ(2, data.cascadeCount);
    ASSERT_EQ(2u, data.casters.size());
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const ShadowCascadeInfo& cascade = data.cascades[k];
        ASSERT_TRUE(cascade.valid);
        EXPECT_GT(cascade.sphereRadius, 0.0f);
        EXPECT_FLOAT_EQ(cascade.sphereRadius * cascade.sphereRadius, data.splitSpheres[k].w);
        // The sphere's diameter plus a border of ten texels, over one 512-texel tile.
        const float width = 2.0f * cascade.sphereRadius;
        EXPECT_NEAR((width + width / 512.0f * 10.0f) / 512.0f, cascade.texelSizeX, 1e-4f);
        EXPECT_LE(cascade.farDistance, data.cullData.shadowDistance + 1e-3f);
    }
    // The spheres follow the view: the first lies nearer the camera.
    EXPECT_LT(data.cascades[0].sphereCenter.z, data.cascades[1].sphereCenter.z);
    EXPECT_EQ(1, data.casters[0].cascadeMask);
    EXPECT_EQ(2, data.casters[1].cascadeMask);
}
