// Lens flares on the OpenGL ES device under Mesa through the player loop on a fake clock:
// a directional light's flare drawn by the camera with the data builder's built-in flare
// shader where its source lies on screen, fading in and out at its fade speed; the pixels
// are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/lighting/Flare.h"
#include "Runtime/lighting/FlareManager.h"
#include "Runtime/lighting/LensFlare.h"
#include "Runtime/lighting/tests/LightTestSupport.h"
#include "Runtime/lighting/tests/LightingMesaSupport.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

// Frames of 1/32 s: exact in floats, so fade steps at speed 3 are exact as well.
constexpr double kFrame = 1.0 / 32.0;

class LensFlareOnMesa : public LightingOnMesa
{
protected:
    void SetUp() override
    {
        LightingOnMesa::SetUp();
        gNow = 100.0;
        SetRealClockSource(&FakeClock);
        if (GetTimeManagerPtr() == nullptr) {
            m_Time = static_cast<TimeManager*>(
                CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            m_Time->Reset();
            SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        }
        GetTimeManager().ResetTime(true);

        m_Files.Open();
        m_Shader = LoadBuiltinShader(m_Files, "Hidden/Internal-Flare");
        ASSERT_NE(nullptr, m_Shader);
        m_Settings = std::make_unique<BuiltinShaderOverride>(kBuiltinShaderLensFlare, m_Shader);

        m_Camera = MakeBlackCamera(m_Objects, Vector3f(0, 0, 0));
        ASSERT_NE(nullptr, m_Camera);
        ASSERT_NE(nullptr, AddComponent(m_Camera->GetGameObject(), FlareLayer::kClassID));

        m_Flare = &MakeFlare(MakeTexture(ColorRGBA32(255, 255, 255, 255)), 20.0f);
        // Frames for the time manager to settle on the fake clock's step.
        Frame();
        Frame();
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        m_Lights.reset();
        for (Object* asset : m_Assets)
            DestroySingleObject(asset);
        m_Assets.clear();
        m_Settings.reset();
        DestroyFlareManager();
        Renderer::ProcessPendingUpdates(true);
        CleanupShaders();
        m_Files.Close();
        if (m_Time != nullptr) {
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(m_Time);
        }
        SetRealClockSource(nullptr);
        LightingOnMesa::TearDown();
    }

    // A 4 x 4 texture of one colour.
    Texture2D& MakeTexture(ColorRGBA32 colour)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(texture);
        texture->Reset();
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
        ColorRGBA32* texels = reinterpret_cast<ColorRGBA32*>(texture->GetTextureData()->GetData());
        for (int i = 0; i < 16; ++i)
            texels[i] = colour;
        texture->UploadAsIs();
        return *texture;
    }
    // One white element of the size at the source, unzoomed, over the whole texture.
    Flare& MakeFlare(Texture2D& texture, float size)
    {
        Flare* flare =
            static_cast<Flare*>(CreateObjectByClassID(Flare::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(flare);
        flare->Reset();
        FlareElement& element = flare->m_Elements[0];
        element.m_Size = size;
        element.m_Zoom = false;
        element.m_Color = ColorRGBA(1, 1, 1, 1);
        flare->m_TextureLayout = 2; // one image over the whole texture
        flare->m_FlareTexture = PPtr<Texture>(texture.GetInstanceID());
        return *flare;
    }
    // A LensFlare component with the flare at the position.
    LensFlare& PlaceLensFlare(Flare& flare, const Vector3f& position)
    {
        GameObject* holder = CreateGameObjectWithTransform("Lens");
        m_Objects.push_back(holder);
        holder->GetTransform()->SetPosition(position);
        LensFlare* lens = static_cast<LensFlare*>(AddComponent(*holder, LensFlare::kClassID));
        EXPECT_NE(lens, nullptr);
        lens->Reset();
        lens->SetColor(ColorRGBA(1, 1, 1, 1));
        lens->SetFlare(&flare);
        return *lens;
    }

    // A directional light shining towards the camera from a little to the right: the
    // flare's source is at camera-space (0.2, 0, -1) x 2 x near / |(0.2, 0, 1)|, which is
    // 0.2 / tan 30 degrees of half the screen right of the centre (x = 43).
    Light& FlareLight()
    {
        Light& light = m_Lights->Make(kLightDirectional, Vector3f(0, 0, 5), "Sun");
        light.GetGameObject().GetTransform()->SetRotation(
            Quaternionf::FromToRotation(Vector3f(0, 0, 1), Normalize(Vector3f(-0.2f, 0.0f, -1.0f))));
        light.SetColor(ColorRGBA(1, 1, 1, 1));
        light.SetIntensity(1.0f);
        light.SetFlare(m_Flare->GetInstanceID());
        EXPECT_NE(light.GetFlareHandle(), -1);
        return light;
    }
    std::vector<uint8_t> Frame()
    {
        gNow += kFrame;
        PlayerLoop();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
        m_Device->SetRenderTargets(BackBuffer());
        return ReadAll();
    }
    float Fade(const Light& light) const
    {
        const dynamic_array<float>* fades = GetFlareManager().GetFades(*m_Camera);
        return fades != nullptr ? (*fades)[light.GetFlareHandle()] : -1.0f;
    }
    static int Red(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>((y * 64 + x) * 4)];
    }

    StoredShaderFolder m_Files;
    Shader* m_Shader = nullptr;
    std::unique_ptr<BuiltinShaderOverride> m_Settings;
    Camera* m_Camera = nullptr;
    Flare* m_Flare = nullptr;
    std::vector<Object*> m_Assets;
    TimeManager* m_Time = nullptr;
    std::vector<GameObject*> m_Objects;
    std::unique_ptr<LightObjects> m_Lights = std::make_unique<LightObjects>();
};

} // namespace

TEST_F(LensFlareOnMesa, ADirectionalLightsFlareDrawsAtItsSourceOnScreen)
{
    FlareLight();
    std::vector<uint8_t> pixels;
    for (int frame = 0; frame < 12; ++frame)
        pixels = Frame();
    // Half size 20 x 0.01 x depth: about 11 pixels each way around x = 43, y = 32.
    EXPECT_EQ(Red(pixels, 43, 32), 255);
    EXPECT_EQ(Red(pixels, 36, 32), 255);
    EXPECT_EQ(Red(pixels, 43, 24), 255);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 32}, {28, 32}, {43, 48}, {43, 15}, {60, 32}})
        EXPECT_EQ(Red(pixels, x, y), 0) << x << ", " << y;

    // Under a replacement shader the camera draws no flares.
    m_Camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, m_Shader, "");
    m_Device->SetRenderTargets(BackBuffer());
    EXPECT_EQ(Red(ReadAll(), 43, 32), 0);
}

TEST_F(LensFlareOnMesa, AtFadeSpeedThreeAFlareFadesInInAThirdOfASecondAndOutInTwoThirds)
{
    Light& light = FlareLight();
    std::vector<float> fades;
    std::vector<int> centre;
    // 10 frames are 0.3125 s, 11 are 0.34375 s.
    for (int frame = 0; frame < 11; ++frame) {
        centre.push_back(Red(Frame(), 43, 32));
        fades.push_back(Fade(light));
    }
    EXPECT_FLOAT_EQ(fades[0], 0.09375f);
    EXPECT_FLOAT_EQ(fades[9], 0.9375f);
    EXPECT_EQ(fades[10], 1.0f);
    // The flare brightens with its fade.
    EXPECT_GT(centre[0], 0);
    EXPECT_LT(centre[0], centre[5]);
    EXPECT_LT(centre[5], centre[10]);

    // Turned away (its source off screen), the flare fades out at half the speed: 21
    // frames are 0.65625 s, 22 are 0.6875 s.
    light.GetGameObject().GetTransform()->SetRotation(
        Quaternionf::FromToRotation(Vector3f(0, 0, 1), Vector3f(1.0f, 0.0f, 0.0f)));
    fades.clear();
    for (int frame = 0; frame < 22; ++frame) {
        Frame();
        fades.push_back(Fade(light));
    }
    EXPECT_FLOAT_EQ(fades[20], 0.015625f);
    EXPECT_EQ(fades[21], 0.0f);
}

TEST_F(LensFlareOnMesa, FlaresDrawWithTheirOwnTexturesWhateverTheOrderOfTheTextures)
{
    // Red, green, then red again: three runs of one texture each. At depth 10 a unit is
    // about 5.5 pixels, so the flares sit 11 pixels left of, right of and above the centre,
    // each about 4 pixels across each way.
    Flare& red = MakeFlare(MakeTexture(ColorRGBA32(255, 0, 0, 255)), 7.0f);
    Flare& green = MakeFlare(MakeTexture(ColorRGBA32(0, 255, 0, 255)), 7.0f);
    Flare& redAgain = MakeFlare(*static_cast<Texture2D*>(red.GetTexture()), 7.0f);
    PlaceLensFlare(red, Vector3f(-2, 0, 10));
    PlaceLensFlare(green, Vector3f(2, 0, 10));
    PlaceLensFlare(redAgain, Vector3f(0, 2, 10));
    std::vector<uint8_t> pixels;
    for (int frame = 0; frame < 12; ++frame)
        pixels = Frame();
    const auto colour = [&](int x, int y) {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2]};
    };
    EXPECT_EQ(colour(21, 32), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(colour(43, 32), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(colour(32, 43), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(colour(32, 32), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(colour(32, 21), (std::vector<int>{0, 0, 0}));
}
