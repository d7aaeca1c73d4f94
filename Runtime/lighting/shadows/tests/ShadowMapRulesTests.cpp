// The rules of a shadow map that need no drawing: its size, format, memory budget and job
// split, the receivers' shadow keywords and cascade values, and the camera's cache of maps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/shadows/CameraShadowMapCache.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/lighting/shadows/tests/ShadowTestSupport.h"

namespace {

ShadowMapSettings Settings(float videoMemoryMB)
{
    ShadowMapSettings s;
    s.videoMemoryMB = videoMemoryMB;
    s.maxRenderTextureSize = 8192;
    s.maxCubeMapSize = 8192;
    return s;
}

} // namespace

TEST(ShadowMapRules, MapSizesFollowTheLightTheViewportAndTheLevel)
{
    struct Case
    {
        const char* what;
        int32_t type, custom, shift;
        float w, h, vw, vh;
        int32_t cascades;
        float memory;
        int32_t width, height;
    };
    const Case cases[] = {
        {"spot on a quarter of 1024 x 768, level 3", kLightSpot, -1, 0, 0.5f, 0.5f, 1024, 768, 1, 256, 1024, 1024},
        {"spot clamped below 480 MB", kLightSpot, -1, 0, 1.0f, 1.0f, 1024, 768, 1, 256, 1024, 1024},
        {"spot on a large device", kLightSpot, -1, 0, 1.0f, 1.0f, 1024, 768, 1, 512, 2048, 2048},
        {"spot smaller than 16", kLightSpot, -1, 3, 0.01f, 0.01f, 100, 100, 1, 256, 16, 16},
        {"directional 640 x 1136 at level 2", kLightDirectional, -1, 1, 0, 0, 640, 1136, 1, 256, 2048, 2048},
        {"directional, two cascades", kLightDirectional, -1, 1, 0, 0, 640, 1136, 2, 256, 2048, 1024},
        {"directional on a large device", kLightDirectional, -1, 1, 0, 0, 640, 1136, 1, 1024, 4096, 4096},
        {"point light", kLightPoint, -1, 0, 0.5f, 0.25f, 1024, 768, 1, 256, 512, 512},
        {"point light, large", kLightPoint, -1, 0, 0.5f, 0.25f, 1024, 768, 1, 512, 512, 512},
        {"custom 300 at level 0", kLightSpot, 300, 3, 0.5f, 0.5f, 1024, 768, 1, 256, 512, 512},
        {"custom 300 at level 3", kLightDirectional, 300, 0, 0, 0, 640, 1136, 1, 256, 512, 512},
        {"area light", kLightArea, -1, 0, 1, 1, 1024, 768, 1, 256, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t width = 0, height = 0;
        CalculateShadowMapSize(c.type, c.custom, c.shift, c.w, c.h, c.vw, c.vh, c.cascades, Settings(c.memory), width,
                               height);
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
    }
    // The device's limit caps the map.
    ShadowMapSettings small = Settings(1024);
    small.maxRenderTextureSize = 1024;
    int32_t width = 0, height = 0;
    CalculateShadowMapSize(kLightDirectional, -1, 0, 0, 0, 640, 1136, 1, small, width, height);
    EXPECT_EQ(1024, width);
}

TEST(ShadowMapRules, PointLightFormatsFollowTheCaps)
{
    bool formats[kRenderTextureFormatCount] = {};
    ShadowMapSettings s = Settings(256);
    s.supportsRenderTextureFormat = formats;
    int32_t format = -1;
    bool cube = false;

    s.nativeShadowMaps = true;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightSpot, s, format, cube));
    EXPECT_EQ(kShadowFormatShadowmap, format);
    EXPECT_FALSE(cube);
    s.nativeShadowMaps = false;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightDirectional, s, format, cube));
    EXPECT_EQ(kShadowFormatDepth, format);

    EXPECT_FALSE(ChooseShadowMapFormat(kLightPoint, s, format, cube)) << "no cube shadow maps";
    s.cubeShadowMaps = true;
    EXPECT_FALSE(ChooseShadowMapFormat(kLightPoint, s, format, cube)) << "no distance format";
    formats[kShadowFormatRHalf] = true;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightPoint, s, format, cube));
    EXPECT_EQ(kShadowFormatRHalf, format);
    EXPECT_TRUE(cube);
    formats[kShadowFormatRGFloat] = true;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightPoint, s, format, cube));
    EXPECT_EQ(kShadowFormatRGFloat, format);
    formats[kShadowFormatRFloat] = true;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightPoint, s, format, cube));
    EXPECT_EQ(kShadowFormatRFloat, format);
    // Encoded distances take the 8-bit format or nothing.
    s.encodedPointShadows = true;
    EXPECT_FALSE(ChooseShadowMapFormat(kLightPoint, s, format, cube));
    formats[kShadowFormatARGB32] = true;
    ASSERT_TRUE(ChooseShadowMapFormat(kLightPoint, s, format, cube));
    EXPECT_EQ(kShadowFormatARGB32, format);
}

TEST(ShadowMapRules, TheMemoryBudgetHalvesTheMapUntilItFits)
{
    // 2048^2 with 16-bit depth: 8 MB; 30% of 16 MB is 4.8 MB, so one halving.
    int32_t width = 2048, height = 2048;
    FitShadowMapToMemoryBudget(width, height, kShadowFormatShadowmap, false, 16.0f, 0);
    EXPECT_EQ(1024, width);
    EXPECT_EQ(1024, height);
    // What the device already holds counts against the budget.
    width = height = 2048;
    FitShadowMapToMemoryBudget(width, height, kShadowFormatShadowmap, false, 16.0f, 12 * 1024 * 1024);
    EXPECT_EQ(512, width);
    // Nothing left: the halving stops below 10 texels.
    width = height = 1024;
    FitShadowMapToMemoryBudget(width, height, kShadowFormatRFloat, true, 0.0f, 0);
    EXPECT_EQ(8, width);
    EXPECT_EQ(8, height);
    EXPECT_EQ(int64_t(64) * 64 * 6 * 6, EstimateShadowMapMemory(64, 64, kShadowFormatRFloat, true));
}

TEST(ShadowMapRules, CastersAreSplitIntoJobsByCountAndWorkers)
{
    struct Case
    {
        bool point;
        int32_t workers, casters, jobs;
    };
    const Case cases[] = {
        {true, 4, 300, 2},  {true, 8, 800, 6},   {true, 5, 800, 3},   {true, 6, 768, 3},
        {true, 1, 5000, 1}, {true, 2, 256, 1},   {false, 3, 1000, 3}, {false, 8, 127, 1},
        {false, 8, 128, 2}, {false, 1, 1000, 1}, {false, 4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point << " " << c.workers << " " << c.casters);
        EXPECT_EQ(c.jobs, CalculateShadowMapJobCount(c.point, c.workers, c.casters));
    }
    int32_t first = 0, last = 0;
    const int32_t shares[3][2] = {{0, 333}, {333, 666}, {666, 1000}};
    for (int32_t j = 0; j < 3; ++j) {
        GetShadowMapJobShare(false, 3, j, 1000, first, last);
        EXPECT_EQ(shares[j][0], first);
        EXPECT_EQ(shares[j][1], last);
    }
    GetShadowMapJobShare(true, 2, 0, 300, first, last);
    EXPECT_EQ(0, first);
    EXPECT_EQ(2, last);
    GetShadowMapJobShare(true, 2, 1, 300, first, last);
    EXPECT_EQ(3, first);
    EXPECT_EQ(5, last);
}

TEST(ShadowMapRules, ShadowKeywordsFollowTheLightAndTheFit)
{
    struct Case
    {
        int32_t type, shadowType;
        bool stable, screen, soft;
        int keyword;
        bool splitSpheres, softOn;
    };
    const Case cases[] = {
        {kLightSpot, 1, false, false, true, kShaderKeywordShadowsDepth, false, false},
        {kLightPoint, 2, true, false, true, kShaderKeywordShadowsCube, false, true},
        {kLightPoint, 2, true, false, false, kShaderKeywordShadowsCube, false, false},
        {kLightDirectional, 2, true, true, true, kShaderKeywordShadowsScreen, true, true},
        {kLightDirectional, 1, false, false, true, kShaderKeywordShadowsDepth, false, false},
        {kLightDirectional, 0, true, false, true, kShaderKeywordShadowsDepth, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.shadowType << " " << c.stable << c.screen << c.soft);
        ShaderPassState state;
        state.keywords.Enable(kShaderKeywordShadowsCube);
        state.keywords.Enable(kShaderKeywordShadowsScreen);
        SetShadowKeywords(state, c.type, c.shadowType, c.stable, c.screen, c.soft);
        for (int k : {kShaderKeywordShadowsDepth, kShaderKeywordShadowsScreen, kShaderKeywordShadowsCube})
            EXPECT_EQ(k == c.keyword, state.keywords.IsEnabled(k)) << k;
        EXPECT_EQ(c.splitSpheres, state.keywords.IsEnabled(kShaderKeywordShadowsSplitSpheres));
        EXPECT_EQ(c.softOn, state.keywords.IsEnabled(kShaderKeywordShadowsSoft));
        state.keywords.Enable(kShaderKeywordShadowsSingleCascade);
        ClearShadowKeywords(state);
        for (int k = kShaderKeywordShadowsDepth; k <= kShaderKeywordShadowsSingleCascade; ++k)
            EXPECT_FALSE(state.keywords.IsEnabled(k));
    }
    EXPECT_TRUE(AreSoftShadowsAllowed(true, true, 2, 50.0f));
    EXPECT_FALSE(AreSoftShadowsAllowed(true, false, 2, 50.0f));
    EXPECT_FALSE(AreSoftShadowsAllowed(true, true, 1, 50.0f));
    EXPECT_FALSE(AreSoftShadowsAllowed(true, true, 2, 0.0f));
}

class ShadowMapValuesTest : public ShadowTest
{
};

TEST_F(ShadowMapValuesTest, CascadeParametersGoToTheDeviceBuiltIns)
{
    Matrix4x4f worldToShadow[4];
    for (int k = 0; k < 4; ++k)
        worldToShadow[k].SetScale(Vector3f(float(k + 1), 1.0f, 1.0f));
    const float splits[5] = {0.3f, 10.0f, 20.0f, 40.0f, 50.0f};
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(0, 0, 0, 9),
                                 Vector4f(0, 0, 0, 16)};
    ShaderPassState state;
    SetCascadeShadowParams(*m_Device, worldToShadow, splits, spheres, 4, state);
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    const auto vector = [&](const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return values.GetVectorParam(static_cast<BuiltinShaderVectorParam>(index));
    };
    int32_t matrix = -1;
    ASSERT_TRUE(FindBuiltinMatrixParam("vorla_WorldToShadow2", &matrix));
    EXPECT_FLOAT_EQ(3.0f, values.GetMatrixParam(static_cast<BuiltinShaderMatrixParam>(matrix)).Get(0, 0));
    EXPECT_FLOAT_EQ(0.3f, vector("_LightSplitsNear").x);
    EXPECT_FLOAT_EQ(40.0f, vector("_LightSplitsNear").w);
    EXPECT_FLOAT_EQ(10.0f, vector("_LightSplitsFar").x);
    EXPECT_FLOAT_EQ(50.0f, vector("_LightSplitsFar").w);
    EXPECT_FLOAT_EQ(6.0f, vector("vorla_ShadowSplitSpheres1").y);
    EXPECT_FLOAT_EQ(16.0f, vector("vorla_ShadowSplitSqRadii").w);
    const Vector4f scales = vector("vorla_ShadowCascadeScales");
    EXPECT_FLOAT_EQ(1.0f, scales.x);
    EXPECT_NEAR(0.5f, scales.y, 1e-5f);
    EXPECT_NEAR(0.25f, scales.w, 1e-5f);
    EXPECT_FALSE(state.keywords.IsEnabled(kShaderKeywordShadowsSingleCascade));
    SetCascadeShadowParams(*m_Device, worldToShadow, splits, spheres, 1, state);
    EXPECT_TRUE(state.keywords.IsEnabled(kShaderKeywordShadowsSingleCascade));
}

TEST_F(ShadowMapValuesTest, TheShadowFadeRunsOverTheLastFifthOfTheDistance)
{
    // Close fit: the camera's position, the distance as radius.
    Vector4f center;
    float distance = 0.0f, radius = 0.0f;
    CalculateShadowFadeCenterAndType(*m_Camera, center, distance, radius);
    EXPECT_FLOAT_EQ(50.0f, distance);
    EXPECT_FLOAT_EQ(50.0f, radius);
    EXPECT_FLOAT_EQ(1.0f, center.y);
    EXPECT_FLOAT_EQ(-10.0f, center.z);
    EXPECT_FLOAT_EQ(0.0f, center.w);
    Vector4f fade;
    CalculateShadowFadeParams(*m_Camera, fade, 0.75f, distance, radius);
    EXPECT_FLOAT_EQ(0.25f, fade.x);
    EXPECT_FLOAT_EQ(1000.0f / 50.0f, fade.y);
    EXPECT_FLOAT_EQ(0.1f, fade.z);
    EXPECT_FLOAT_EQ(-4.0f, fade.w);
    // The shadow strength at radius - 0.2 d is full, at the radius gone: z * r + w runs 0 to 1.
    EXPECT_NEAR(1.0f, fade.z * radius + fade.w, 1e-5f);
    CalculateShadowFadeParams(*m_Camera, fade, 1.0f, distance, 0.0f);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), fade.y);
    EXPECT_FLOAT_EQ(1.0f, fade.w);
    // Stable fit: the culling sphere's centre, type 1.
    Level().shadowProjection = 1;
    CalculateShadowFadeCenterAndType(*m_Camera, center, distance, radius);
    EXPECT_FLOAT_EQ(1.0f, center.w);
    EXPECT_GT(center.z, -10.0f);
}

class CameraShadowCacheTest : public ShadowTest
{
protected:
    RenderTexture* Temporary() { return GetRenderTexturePool().GetTemporary(16, 16, 1, 0, 0, 1, 0, 1); }
};

TEST_F(CameraShadowCacheTest, TheFirstInsertWinsAndClearReleasesEachTextureOnce)
{
    CameraShadowMapCache& cache = m_Camera->GetShadowCache();
    EXPECT_EQ(0u, cache.GetCount());
    const int taken = GetRenderTexturePool().GetTakenCount();
    CachedShadowMap first, second;
    first.shadowTexture = Temporary();
    first.cascadeValue = 1;
    second.shadowTexture = Temporary();
    second.cascadeValue = 2;
    ASSERT_NE(first.shadowTexture, nullptr);
    cache.Insert(first, 7);
    cache.Insert(second, 7);
    ASSERT_NE(cache.Find(7), nullptr);
    EXPECT_EQ(1, cache.Find(7)->cascadeValue);
    EXPECT_EQ(first.shadowTexture, cache.Find(7)->shadowTexture);
    EXPECT_EQ(nullptr, cache.Find(8));
    CachedShadowMap third;
    third.shadowTexture = Temporary();
    cache.Insert(third, -3);
    EXPECT_EQ(taken + 3, GetRenderTexturePool().GetTakenCount());
    cache.Clear();
    EXPECT_EQ(0u, cache.GetCount());
    // The discarded second entry's texture stays the inserter's.
    EXPECT_EQ(taken + 1, GetRenderTexturePool().GetTakenCount());
    GetRenderTexturePool().ReleaseTemporary(second.shadowTexture);
    cache.Clear();
    EXPECT_EQ(taken, GetRenderTexturePool().GetTakenCount());
    // Filled again after a clear.
    first.shadowTexture = Temporary();
    cache.Insert(first, 7);
    EXPECT_EQ(first.shadowTexture, cache.Find(7)->shadowTexture);
    cache.Clear();
    EXPECT_EQ(taken, GetRenderTexturePool().GetTakenCount());
}

TEST_F(CameraShadowCacheTest, ARenderEmptiesTheCacheAndPointsTheLoopAtIt)
{
    CameraShadowMapCache& cache = m_Camera->GetShadowCache();
    const int taken = GetRenderTexturePool().GetTakenCount();
    CameraShadowMapCache* seen = nullptr;
    static CameraShadowMapCache** s_Seen = nullptr;
    s_Seen = &seen;
    GetRenderLoopSteps().forwardShaderRenderLoop = [](RenderLoopContext& context, RenderObjectList&, bool, bool, bool,
                                                      int) { *s_Seen = context.shadowCache; };
    CachedShadowMap entry;
    entry.shadowTexture = Temporary();
    cache.Insert(entry, 1);
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    EXPECT_EQ(&cache, seen);
    EXPECT_EQ(0u, cache.GetCount());
    EXPECT_EQ(taken, GetRenderTexturePool().GetTakenCount());
    // A stereo render keeps the maps for the other eye.
    entry.shadowTexture = Temporary();
    cache.Insert(entry, 1);
    m_Camera->SetIsRenderingStereo(true);
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    m_Camera->SetIsRenderingStereo(false);
    EXPECT_EQ(1u, cache.GetCount());
    cache.Clear();
}
