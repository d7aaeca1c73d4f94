// Light culling of a camera rendered through the render manager, as the player loop renders
// its cameras: which lights get records, in which order, the main light, off-screen fades,
// and lights beyond the far clip.
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/tests/LightTestSupport.h"
#include "Runtime/settings/ScreenManager.h"

namespace {

// What the camera's cull handed to its render step.
struct CulledLights
{
    bool hasMainLight = false;
    bool hasShadowedDirectional = false;
    int32_t directional = 0, visibleSpot = 0, visiblePoint = 0, offScreenSpot = 0, offScreenPoint = 0;
    std::vector<ActiveLight> records;
};
CulledLights gCulled;
int gRenders = 0;

void RecordLights(Camera&, CullResults& results, int)
{
    ++gRenders;
    const ActiveLights& lights = results.GetActiveLights();
    gCulled.hasMainLight = lights.hasMainLight;
    gCulled.hasShadowedDirectional = lights.hasShadowedDirectional;
    gCulled.directional = lights.directionalCount;
    gCulled.visibleSpot = lights.visibleSpotCount;
    gCulled.visiblePoint = lights.visiblePointCount;
    gCulled.offScreenSpot = lights.offScreenSpotCount;
    gCulled.offScreenPoint = lights.offScreenPointCount;
    gCulled.records.assign(lights.lights.begin(), lights.lights.end());
}

class LightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetScreenManager().SetResolutionImmediate(100, 100, true, 0);
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Lights.m_Objects.push_back(eye);
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(m_Camera, nullptr);
        m_Previous = GetCameraRenderHooks().render;
        GetCameraRenderHooks().render = &RecordLights;
    }
    void TearDown() override { GetCameraRenderHooks().render = m_Previous; }

    // Renders the cameras once and returns what the cull found.
    const CulledLights& Cull()
    {
        gCulled = CulledLights();
        gRenders = 0;
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(1, gRenders);
        return gCulled;
    }
    static const ActiveLight* RecordOf(const CulledLights& culled, const Light& light)
    {
        for (const ActiveLight& record : culled.records)
            if (record.light == light.GetSharedLightData())
                return &record;
        return nullptr;
    }

    LightObjects m_Lights;
    Camera* m_Camera = nullptr;
    void (*m_Previous)(Camera&, CullResults&, int) = nullptr;
};

} // namespace

TEST_F(LightCullingTest, WithoutLightsThereAreNoRecordsAndNoMainLight)
{
    const CulledLights& culled = Cull();
    EXPECT_TRUE(culled.records.empty());
    EXPECT_FALSE(culled.hasMainLight);
    EXPECT_FALSE(culled.hasShadowedDirectional);
}

TEST_F(LightCullingTest, TheMainDirectionalLightIsTheBrightestUsableOneAndComesFirst)
{
    struct Case
    {
        const char* what;
        float intensityA, intensityB;
        int32_t renderModeA, shadowsB;
        bool mainIsA;
    };
    const Case cases[] = {
        {"equal lights: the older one", 1.0f, 1.0f, 0, 0, true},
        {"render mode 2 is never main", 2.0f, 1.0f, 2, 0, false},
        {"a shadowed light counts 16 times", 1.0f, 0.25f, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightObjects lights;
        Light& a = lights.Make(kLightDirectional, Vector3f(0, 0, 0), "A");
        Light& b = lights.Make(kLightDirectional, Vector3f(0, 0, 0), "B");
        a.SetIntensity(c.intensityA);
        a.SetRenderMode(c.renderModeA);
        b.SetIntensity(c.intensityB);
        b.SetShadows(c.shadowsB);
        const CulledLights& culled = Cull();
        ASSERT_EQ(2u, culled.records.size());
        EXPECT_TRUE(culled.hasMainLight);
        EXPECT_EQ(2, culled.directional);
        EXPECT_EQ(c.shadowsB != 0, culled.hasShadowedDirectional);
        const Light& main = c.mainIsA ? a : b;
        const Light& other = c.mainIsA ? b : a;
        EXPECT_EQ(main.GetSharedLightData(), culled.records[0].light);
        EXPECT_EQ(other.GetSharedLightData(), culled.records[1].light);
        for (const ActiveLight& record : culled.records) {
            EXPECT_TRUE(record.visible);
            EXPECT_FALSE(record.offscreen);
            EXPECT_EQ(1.0f, record.fade);
            EXPECT_EQ(1.0f, record.screenRects[0].width);
        }
    }
}

TEST_F(LightCullingTest, PointAndSpotLightsAreVisibleOffScreenWithAFadeOrCulled)
{
    // The far plane lies at z = 1000; a point light of range 10 outside it by 1.5 x its
    // range fades to 0.5, by twice its range it is culled.
    Light& near = m_Lights.Make(kLightPoint, Vector3f(0, 0, 20), "Near");
    near.SetRange(5.0f);
    Light& fading = m_Lights.Make(kLightPoint, Vector3f(0, 0, 1015), "Fading");
    Light& gone = m_Lights.Make(kLightPoint, Vector3f(0, 0, 1020), "Gone");
    // Just past the far plane but far outside the right one: its sphere passes the plane
    // test, its box projects beside the screen.
    Light& beside = m_Lights.Make(kLightPoint, Vector3f(900, 0, 1000.5f), "Beside");
    beside.SetRange(1.0f);
    // A spot light pointing away, starting beyond the far clip, and one from behind the
    // near plane.
    Light& beyond = m_Lights.Make(kLightSpot, Vector3f(0, 0, 1005), "Beyond");
    Light& spot = m_Lights.Make(kLightSpot, Vector3f(0, 0, 0.1f), "Spot");
    spot.SetRange(20.0f);
    const CulledLights& culled = Cull();
    EXPECT_FALSE(culled.hasMainLight);
    EXPECT_EQ(nullptr, RecordOf(culled, gone));
    // Visible spot lights, visible point lights, off-screen point lights.
    ASSERT_EQ(5u, culled.records.size());
    EXPECT_EQ(2, culled.visibleSpot);
    EXPECT_EQ(1, culled.visiblePoint);
    EXPECT_EQ(0, culled.offScreenSpot);
    EXPECT_EQ(2, culled.offScreenPoint);
    const Light* order[] = {&beyond, &spot, &near, &fading, &beside};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(order[i]->GetSharedLightData(), culled.records[i].light) << i;

    const ActiveLight& n = *RecordOf(culled, near);
    EXPECT_TRUE(n.visible);
    EXPECT_FALSE(n.offscreen);
    EXPECT_EQ(1.0f, n.fade);
    EXPECT_GT(n.screenRects[0].width, 0.0f);
    EXPECT_LT(n.screenRects[0].width, 1.0f);
    EXPECT_FALSE(n.intersectsNear);
    EXPECT_FALSE(n.intersectsFar);
    EXPECT_EQ(Vector3f(0, 0, 20), n.position);
    EXPECT_EQ(5.0f, n.range);
    EXPECT_EQ(Vector3f(5, 5, 5), n.bounds.m_Extent);

    const ActiveLight& f = *RecordOf(culled, fading);
    EXPECT_TRUE(f.offscreen);
    EXPECT_FALSE(f.visible);
    EXPECT_FLOAT_EQ(0.5f, f.fade);
    EXPECT_EQ(0.0f, f.screenRects[0].width);

    const ActiveLight& s = *RecordOf(culled, beside);
    EXPECT_TRUE(s.offscreen);
    EXPECT_EQ(1.0f, s.fade);

    const ActiveLight& b = *RecordOf(culled, beyond);
    EXPECT_FALSE(b.visible);
    EXPECT_FALSE(b.offscreen);
    EXPECT_EQ(0.0f, b.screenRects[0].width);

    const ActiveLight& p = *RecordOf(culled, spot);
    EXPECT_TRUE(p.visible);
    EXPECT_TRUE(p.intersectsNear);
}

TEST_F(LightCullingTest, BakedDimAndMaskedLightsGetNoRecord)
{
    struct Case
    {
        const char* what;
        int32_t bakedIndex, lightmapping;
        float intensity;
        uint32_t cullingMask;
        bool record;
    };
    const Case cases[] = {
        {"baked, lightmapping 2", 0, kLightmappingBaked, 1.0f, ~0u, false},
        {"baked, lightmapping 4", 0, kLightmappingRealtime, 1.0f, ~0u, false},
        {"baked, lightmapping 1", 0, kLightmappingMixed, 1.0f, ~0u, true},
        {"not baked, lightmapping 2", -1, kLightmappingBaked, 1.0f, ~0u, true},
        {"intensity 0.0005", -1, kLightmappingRealtime, 0.0005f, ~0u, false},
        {"outside the camera's layers", -1, kLightmappingRealtime, 1.0f, 0u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightObjects lights;
        Light& light = lights.Make(kLightPoint, Vector3f(0, 0, 10));
        light.SetBakedIndex(c.bakedIndex);
        light.SetLightmapping(c.lightmapping);
        light.SetIntensity(c.intensity);
        light.SetCullingMask(c.cullingMask);
        const CulledLights& culled = Cull();
        EXPECT_EQ(c.record ? 1u : 0u, culled.records.size());
        if (c.record) {
            EXPECT_EQ(c.bakedIndex >= 0 ? 1 : 0, culled.records[0].lightmapBakeType);
        }
    }
}

TEST_F(LightCullingTest, ManyLightsTestedInBlocksKeepTheListOrder)
{
    // Every third light behind the camera far enough to be culled, every third beside the
    // far plane (off screen), the others in view.
    std::vector<Light*> inView, offScreen;
    for (int i = 0; i < 300; ++i) {
        const float x = float(i % 10) - 5.0f;
        Light* light = nullptr;
        switch (i % 3) {
        case 0:
            light = &m_Lights.Make(kLightPoint, Vector3f(x, 0, 50));
            inView.push_back(light);
            break;
        case 1:
            light = &m_Lights.Make(kLightPoint, Vector3f(x, 0, -500));
            break;
        default:
            light = &m_Lights.Make(kLightPoint, Vector3f(x, 0, 1015));
            offScreen.push_back(light);
            break;
        }
    }
    const CulledLights& culled = Cull();
    ASSERT_EQ(inView.size() + offScreen.size(), culled.records.size());
    EXPECT_EQ(int32_t(inView.size()), culled.visiblePoint);
    EXPECT_EQ(int32_t(offScreen.size()), culled.offScreenPoint);
    for (size_t i = 0; i < inView.size(); ++i)
        EXPECT_EQ(inView[i]->GetSharedLightData(), culled.records[i].light) << i;
    for (size_t i = 0; i < offScreen.size(); ++i)
        EXPECT_EQ(offScreen[i]->GetSharedLightData(), culled.records[inView.size() + i].light) << i;
}

TEST_F(LightCullingTest, WithoutASunTheRenderSettingsTakeTheBrightestDirectionalLight)
{
    Object* object = CreateObjectByClassID(RenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    ASSERT_NE(nullptr, object);
    object->Reset();
    const RenderSettings& settings = *static_cast<RenderSettings*>(object);
    EXPECT_EQ(nullptr, settings.GetSun());
    m_Lights.Make(kLightPoint, Vector3f(0, 0, 0), "Point").SetIntensity(8.0f);
    Light& dim = m_Lights.Make(kLightDirectional, Vector3f(0, 0, 0), "Dim");
    dim.SetIntensity(0.5f);
    Light& bright = m_Lights.Make(kLightDirectional, Vector3f(0, 0, 0), "Bright");
    bright.SetIntensity(2.0f);
    EXPECT_EQ(&bright, settings.GetSun());
    bright.SetEnabled(false);
    EXPECT_EQ(&dim, settings.GetSun());
    DestroySingleObject(object);
}
