// The GI solver's light and environment inputs, sent from the runtime's frame: light hashes
// and the lights that reach the solver, the environment hash and the environment cube.
#include <cmath>

#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/gi/GIInputs.h"
#include "Runtime/lighting/gi/tests/GIRuntimeTestSupport.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/shaders/materials/Material.h"

namespace {

class GIInputsTest : public GIRuntimeTest
{
protected:
    void SetUp() override
    {
        GIRuntimeTest::SetUp();
        m_Render = GetRenderSettingsPtr();
        ASSERT_NE(m_Render, nullptr);
        m_Render->SetAmbientMode(RenderSettings::kAmbientFlat);
        m_Render->SetAmbientIntensity(1.0f);
        m_Render->SetAmbientColors(ColorRGBA(0.2f, 0.2f, 0.2f, 1), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1));
        MapSampleBox();
        m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        GIRuntimeTest::TearDown();
    }
    Light& MakeLight(int32_t type, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithTransform("GI light");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        Light* light = static_cast<Light*>(AddComponent(*gameObject, Light::kClassID));
        light->SetType(type);
        return *light;
    }
    uint32_t SolverLights() const
    {
        m_Runtime->GetUpdateManager()->Flush();
        return m_Runtime->GetUpdateManager()->GetWorker()->GetLightCount();
    }

    RenderSettings* m_Render = nullptr;
    std::vector<GameObject*> m_Objects;
};

TEST_F(GIInputsTest, APointLightKeepsItsHashUnderHalfAThousandthAndIsResentPastIt)
{
    Light& light = MakeLight(kLightPoint, Vector3f(0.2f, 0, 0));
    Frame();
    ASSERT_EQ(m_Runtime->GetLights().size(), 1u);
    const Hash128 first = m_Runtime->GetLights()[0].hash;
    EXPECT_EQ(first, ComputeLightHash(light));
    EXPECT_EQ(SolverLights(), 1u);
    light.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(0.2004f, 0, 0));
    Frame();
    EXPECT_EQ(m_Runtime->GetLights()[0].hash, first);
    light.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(0.202f, 0, 0));
    Frame();
    ASSERT_EQ(m_Runtime->GetLights().size(), 1u);
    EXPECT_NE(m_Runtime->GetLights()[0].hash, first);
    EXPECT_EQ(SolverLights(), 1u); // the old GUID removed, the new one added
}

TEST_F(GIInputsTest, ADirectionalLightIgnoresTranslationButNotRotation)
{
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    const Hash128 first = ComputeLightHash(light);
    Transform& transform = *light.GetGameObjectPtr()->GetTransform();
    transform.SetPosition(Vector3f(5, -3, 2));
    EXPECT_EQ(ComputeLightHash(light), first);
    transform.SetRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.9238795f));
    EXPECT_NE(ComputeLightHash(light), first);
}

TEST_F(GIInputsTest, OnlyRealtimeNonAreaLightsReachTheSolverAndTwinsCollapse)
{
    Light& mixed = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    mixed.SetLightmapping(1);
    Light& baked = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    baked.SetLightmapping(2);
    MakeLight(kLightArea, Vector3f(0, 0, 0));
    Frame();
    EXPECT_EQ(m_Runtime->GetLights().size(), 0u);
    EXPECT_EQ(SolverLights(), 0u);
    // Two realtime lights of identical state hash alike: the solver gets one.
    MakeLight(kLightSpot, Vector3f(0, 0.5f, 0));
    MakeLight(kLightSpot, Vector3f(0, 0.5f, 0));
    Frame();
    EXPECT_EQ(m_Runtime->GetLights().size(), 1u);
    EXPECT_EQ(SolverLights(), 1u);
}

TEST_F(GIInputsTest, TheEnvironmentIsSentOnChangeAndClearedWithoutAmbient)
{
    Frame();
    const Hash128 lit = m_Runtime->GetEnvironmentHash();
    EXPECT_NE(lit, Hash128());
    EXPECT_EQ(m_Runtime->GetEnvironmentBufferSize(), 6144u);
    m_Runtime->GetUpdateManager()->Flush();
    EXPECT_TRUE(m_Runtime->GetUpdateManager()->GetWorker()->HasEnvironment());
    const float* buffer = m_Runtime->GetEnvironmentBuffer();
    EXPECT_FLOAT_EQ(buffer[0], GammaToLinearSpace(0.2f));
    EXPECT_FLOAT_EQ(buffer[6 * 64 * 4 - 4], GammaToLinearSpace(0.2f));
    // The environment lights the probes.
    EXPECT_GT(m_Runtime->GetProbeOutput()[0].sh[0], 0.0f);

    // A black flat sky hashes its intensity and the constant alone: still not zero.
    m_Render->SetAmbientColors(ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1));
    Frame();
    EXPECT_NE(m_Runtime->GetEnvironmentHash(), Hash128());
    EXPECT_NE(m_Runtime->GetEnvironmentHash(), lit);

    m_Render->SetAmbientIntensity(0.0f);
    EXPECT_EQ(ComputeEnvironmentHash(), Hash128());
    Frame();
    EXPECT_EQ(m_Runtime->GetEnvironmentHash(), Hash128());
    m_Runtime->GetUpdateManager()->Flush();
    EXPECT_FALSE(m_Runtime->GetUpdateManager()->GetWorker()->HasEnvironment());
    // Baked environment lighting (with baked lightmaps on) leaves the environment alone.
    m_Render->SetAmbientIntensity(1.0f);
    m_Settings->GetGISettings().m_EnvironmentLightingMode = 1;
    EXPECT_EQ(ComputeEnvironmentHash(), Hash128());
}

TEST_F(GIInputsTest, ASkyThatCannotBeRenderedIsNotRecordedAndTriedAgain)
{
    // Without a device that renders, the skybox environment fails to render.
    Material* sky = Material::CreateMaterial(nullptr, 0);
    ASSERT_NE(sky, nullptr);
    m_Render->SetSkybox(sky);
    m_Render->SetAmbientMode(RenderSettings::kAmbientSkybox);
    const Hash128 wanted = ComputeEnvironmentHash();
    EXPECT_NE(wanted, Hash128());
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        EXPECT_NE(m_Runtime->GetEnvironmentHash(), wanted) << frame;
        m_Runtime->GetUpdateManager()->Flush();
        EXPECT_FALSE(m_Runtime->GetUpdateManager()->GetWorker()->HasEnvironment()) << frame;
    }
    // The sky's hash follows the intensity.
    m_Render->SetAmbientIntensity(0.5f);
    EXPECT_NE(ComputeEnvironmentHash(), wanted);
    m_Render->SetSkybox(nullptr);
    DestroySingleObject(sky);
}

TEST_F(GIInputsTest, TrilightFacesTakeSkyGroundAndEquator)
{
    m_Render->SetAmbientMode(RenderSettings::kAmbientTrilight);
    m_Render->SetAmbientColors(ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 1, 0, 1), ColorRGBA(0, 0, 1, 1));
    std::vector<float> buffer(6 * 8 * 8 * 4, -1.0f);
    ASSERT_TRUE(RenderEnvironmentCube(8, buffer.data()));
    // Faces +x, -x, +y, -y, +z, -z: equator (green), sky (red) up, ground (blue) down.
    const int dominant[6] = {1, 1, 0, 2, 1, 1};
    for (int face = 0; face < 6; ++face) {
        const float* texel = &buffer[size_t(face) * 64 * 4 + 63 * 4];
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(texel[c], c == dominant[face] ? 1.0f : 0.0f) << face << " " << c;
        EXPECT_EQ(texel[3], 1.0f);
    }
    EXPECT_FALSE(RenderEnvironmentCube(8, nullptr));
}

} // namespace
