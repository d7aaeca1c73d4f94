// Light halos on the OpenGL ES device under Mesa: a point light with a halo in front of a
// perspective camera, drawn by the camera's render with the data builder's built-in halo
// shader; the pixels are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/HaloManager.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/lighting/LightHalos.h"
#include "Runtime/lighting/tests/LightTestSupport.h"
#include "Runtime/lighting/tests/LightingMesaSupport.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

class LightHaloOnMesa : public LightingOnMesa
{
protected:
    void SetUp() override
    {
        LightingOnMesa::SetUp();
        if (GetHaloManagerPtr() == nullptr) {
            CreateHaloManager();
            m_MadeHalos = true;
        }
        m_Files.Open();
        m_Shader = LoadBuiltinShader(m_Files, "Hidden/Internal-Halo");
        ASSERT_NE(nullptr, m_Shader);

        m_Camera = MakeBlackCamera(m_Objects, Vector3f(0, 0, -10));
        ASSERT_NE(nullptr, m_Camera);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        m_Lights.reset();
        DestroyHaloMaterial();
        Renderer::ProcessPendingUpdates(true);
        CleanupShaders();
        m_Files.Close();
        if (m_MadeHalos)
            DestroyHaloManager();
        LightingOnMesa::TearDown();
    }

    // A white point light of range 4 at the origin: with the default halo strength of 0.5
    // its halo is 2 units across each way.
    Light& MakeHaloLight(int layer = 0)
    {
        Light& light = m_Lights->Make(kLightPoint, Vector3f(0, 0, 0), "Lamp");
        light.GetGameObject().SetLayer(static_cast<uint32_t>(layer));
        light.SetColor(ColorRGBA(1, 1, 1, 1));
        light.SetIntensity(1.0f);
        light.SetRange(4.0f);
        light.SetDrawHalo(true);
        return light;
    }
    // The screen cameras as the player loop's render step runs them.
    std::vector<uint8_t> RenderFrame()
    {
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
        m_Device->SetRenderTargets(BackBuffer());
        return ReadAll();
    }
    static int Red(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>((y * 64 + x) * 4)];
    }

    StoredShaderFolder m_Files;
    Shader* m_Shader = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::unique_ptr<LightObjects> m_Lights = std::make_unique<LightObjects>();
    bool m_MadeHalos = false;
};

} // namespace

TEST_F(LightHaloOnMesa, APointLightsHaloGlowsAtItsScreenPositionAndFadesOutwards)
{
    BuiltinShaderOverride settings(kBuiltinShaderLightHalo, m_Shader);
    MakeHaloLight();
    ASSERT_EQ(1u, GetHaloManager().GetHalos().size());
    const std::vector<uint8_t> pixels = RenderFrame();
    // Size 2 at distance 10 under a 60 degree view: about 11 pixels from the centre.
    const int centre = Red(pixels, 32, 32);
    const int middle = Red(pixels, 37, 32);
    const int rim = Red(pixels, 41, 32);
    EXPECT_GT(centre, 120);
    EXPECT_LT(middle, centre);
    EXPECT_GT(middle, 0);
    EXPECT_LT(rim, middle);
    EXPECT_EQ(Red(pixels, 32, 37), middle); // round: the same along both axes, give or take
    for (int x : {0, 20, 44, 63})
        EXPECT_EQ(0, Red(pixels, x, 5)) << x;
}

TEST_F(LightHaloOnMesa, NothingGlowsWhenTheCameraDoesNotSeeTheLightsLayerOrHasNoHaloShader)
{
    {
        BuiltinShaderOverride settings(kBuiltinShaderLightHalo, m_Shader);
        MakeHaloLight(5);
        m_Camera->SetCullingMask(~(1u << 5));
        EXPECT_EQ(0, Red(RenderFrame(), 32, 32));
        m_Camera->SetCullingMask(~0u);
        EXPECT_GT(Red(RenderFrame(), 32, 32), 120);
    }
    // With the built-in shader's setting restored (no shader) the material made above is
    // not used: nothing is drawn.
    EXPECT_EQ(0, Red(RenderFrame(), 32, 32));
}
