// The camera's bloom and blurred copy: the chain's numbers from the source size and the
// fields, and the effects run by the camera's image-effect step on Mesa, read back as pixels,
// with the temporary pool checked after each frame.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/control/BlitEffect.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/effects/ImageEffect.h"
#include "Game/framework/effects/ImageEffectB.h"
#include "Game/framework/effects/RendererColor.h"
#include "Game/framework/effects/tests/EffectsOnMesa.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace {

using EffectTests::EffectsOnMesa;
using Game::ImageEffect;
using Game::ImageEffectB;
using VorlaEngine::Mathf;

class ImageEffects : public EffectsOnMesa
{
};

TEST_F(ImageEffects, BloomChainLengthAndSampleScaleFollowTheSourceHeightAndRadius)
{
    struct Case
    {
        int32_t height;
        float radius;
        int32_t iterations;
        float sampleScale;
    };
    const Case cases[] = {
        {1136, 2.0f, 3, 0.65f}, // log2(568) = 9.15: l = 3.15
        {1136, 0.0f, 1, 0.65f}, // l = 1.15
        {32, 2.0f, 1, 0.5f},    // l = -2: clamped to one iteration
        {1, 2.0f, 1, 0.5f},     // h = 0: no logarithm, still one iteration
        {1 << 20, 16.0f, 16, 0.5f},
    };
    Ref<ImageEffect> bloom = TarnicNew<ImageEffect>();
    for (const Case& c : cases) {
        bloom->m_Radius = c.radius;
        const ImageEffect::Parameters p = bloom->ComputeParameters(c.height);
        EXPECT_EQ(c.iterations, p.iterations) << c.height << " " << c.radius;
        EXPECT_NEAR(c.sampleScale, p.sampleScale, 0.001f) << c.height << " " << c.radius;
    }
}

TEST_F(ImageEffects, BloomThresholdIsKeptInGammaSpaceWithASoftKnee)
{
    Ref<ImageEffect> bloom = TarnicNew<ImageEffect>();
    EXPECT_FLOAT_EQ(0.9f, bloom->get_thresholdGamma());
    const ImageEffect::Parameters p = bloom->ComputeParameters(1136);
    EXPECT_NEAR(0.79f, p.threshold, 0.005f);
    EXPECT_FLOAT_EQ(p.threshold * 0.5f + 0.00001f, p.knee);

    bloom->set_thresholdLinear(Mathf::GammaToLinearSpace(0.6f));
    EXPECT_NEAR(0.6f, bloom->get_thresholdGamma(), 1e-4f);
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.6f), bloom->get_thresholdLinear(), 1e-5f);
    // A negative stored threshold reads as 0 in both spaces.
    bloom->set_thresholdGamma(-1.0f);
    EXPECT_EQ(0.0f, bloom->get_thresholdGamma());
    EXPECT_EQ(0.0f, bloom->get_thresholdLinear());
}

TEST_F(ImageEffects, BloomGlowsAroundAWhiteSquareAndGivesItsTemporariesBack)
{
    const int takenBefore = Taken();
    Ref<ImageEffect> bloom;
    RunInFrame([&] {
        Ref<VorlaEngine::GameObject> eye = MakeSquareScene();
        bloom = AddTo<ImageEffect>(eye);
        ASSERT_TRUE(bloom);
        bloom->m_Shader = EffectShader("Vorla/Effects/Bloom");
        eye->SetActive(true);
    });
    ASSERT_TRUE(bloom->m_Material) << "the material is made when the component is enabled";
    EXPECT_EQ(52, bloom->m_Material->get_hideFlags());
    EXPECT_EQ(takenBefore, Taken()) << "one iteration on a 64-pixel screen";
    // The second frame draws the first image.
    Frame();
    const std::vector<uint8_t> pixels = Mesa().ReadAll();
    // The square covers pixels 24 to 39.
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), Pixel(pixels, 32, 32));
    for (const auto& [x, y] : {std::pair{22, 32}, std::pair{41, 32}, std::pair{32, 22}, std::pair{32, 41}})
        EXPECT_GT(Pixel(pixels, x, y)[0], 0) << "glow just outside the square at " << x << ", " << y;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{62, 1}, std::pair{1, 62}, std::pair{62, 62}})
        EXPECT_EQ(0, Pixel(pixels, x, y)[0] + Pixel(pixels, x, y)[1] + Pixel(pixels, x, y)[2])
            << "far corner " << x << ", " << y;

    // A radius of 6 makes a chain of three on the same screen.
    bloom->m_Radius = 6.0f;
    ASSERT_EQ(3, bloom->ComputeParameters(64).iterations);
    Frame();
    EXPECT_EQ(takenBefore, Taken()) << "three iterations";
    for (int32_t i = 0; i < ImageEffect::kMaxIterations; ++i)
        EXPECT_FALSE(bloom->m_DownChain[i] || bloom->m_UpChain[i]) << "chain entry " << i << " cleared";
    EXPECT_GT(Mesa().ReadAll()[(32 * 64 + 44) * 4], 0) << "the longer chain glows further";
}

TEST_F(ImageEffects, BlurredCopyDrawsThroughHalfSizeTemporariesAndSoftensTheEdges)
{
    const int takenBefore = Taken();
    Ref<ImageEffectB> blur;
    RunInFrame([&] {
        Ref<VorlaEngine::GameObject> eye = MakeSquareScene();
        blur = AddTo<ImageEffectB>(eye);
        ASSERT_TRUE(blur);
        blur->m_CompositeMaterial = TarnicNew<VorlaEngine::Material>(EffectShader("Vorla/Effects/BlurComposite"));
        blur->m_BlurMaterial = TarnicNew<VorlaEngine::Material>(EffectShader("Vorla/Effects/Blur"));
        m_Made.push_back(blur->m_CompositeMaterial->GetInstanceID());
        m_Made.push_back(blur->m_BlurMaterial->GetInstanceID());
        eye->SetActive(true);
    });
    Frame();
    EXPECT_EQ(takenBefore, Taken());
    const std::vector<uint8_t> pixels = Mesa().ReadAll();
    EXPECT_GT(Pixel(pixels, 32, 32)[0], 200) << "the middle stays bright";
    EXPECT_GT(Pixel(pixels, 22, 32)[0], 0) << "outside the left edge";
    EXPECT_LT(Pixel(pixels, 24, 32)[0], 255) << "inside the left edge";
    EXPECT_GT(Pixel(pixels, 32, 41)[0], 0) << "outside the top edge";
    EXPECT_EQ(0, Pixel(pixels, 2, 2)[0]);
    // The blur size is scaled by the shift.
    ::Material* native = dynamic_cast<::Material*>(::Object::IDToPointer(blur->m_BlurMaterial->GetInstanceID()));
    ASSERT_NE(nullptr, native);
    EXPECT_FLOAT_EQ(1.5f, native->GetFloat(VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaBlurSize"))));

    // The three temporaries were 32 x 32 of format 16: one of them is taken again from the
    // free ones.
    const int freeBefore = GetRenderTexturePool().GetFreeCount();
    Ref<VorlaEngine::RenderTexture> again = VorlaEngine::RenderTexture::GetTemporary(32, 32, 0, 16);
    EXPECT_EQ(freeBefore - 1, GetRenderTexturePool().GetFreeCount());
    VorlaEngine::RenderTexture::ReleaseTemporary(again);
}

Game::ScreenBlitter* gBlitter = nullptr;
void RenderBlitter(Ref<VorlaEngine::Camera>)
{
    if (gBlitter != nullptr)
        gBlitter->Render();
}

TEST_F(ImageEffects, BlitsDrawTheCameraImageAndTheControlsRenderTextureThroughTheirMaterials)
{
    // The camera's image through a green tint: the square green, the background black.
    Ref<Game::BlitEffect> blit;
    RunInFrame([&] {
        Ref<VorlaEngine::GameObject> eye = MakeSquareScene();
        blit = AddTo<Game::BlitEffect>(eye);
        blit->m_Material = TarnicNew<VorlaEngine::Material>(EffectShader("Vorla/Effects/Blit"));
        m_Made.push_back(blit->m_Material->GetInstanceID());
        blit->m_Material->set_color(VorlaEngine::Color(0, 1, 0, 1));
        eye->SetActive(true);
    });
    Frame();
    std::vector<uint8_t> pixels = Mesa().ReadAll();
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), Pixel(pixels, 32, 32));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), Pixel(pixels, 2, 2));

    // The in-game control's render texture, filled white, drawn to the screen in red by the
    // screen blitter after the camera has drawn straight to the screen.
    Ref<Game::InGame::InGameControl> control = TarnicNew<Game::InGame::InGameControl>();
    Game::InGame::InGameSystem::GetStatics().control = control;
    RunInFrame([&] {
        blit->set_enabled(false);
        control->renderTexture = TarnicNew<VorlaEngine::RenderTexture>(64, 64, 0, 0);
        m_Made.push_back(control->renderTexture->GetInstanceID());
        Ref<VorlaEngine::Texture2D> white = TarnicNew<VorlaEngine::Texture2D>(4, 4);
        m_Made.push_back(white->GetInstanceID());
        Ref<Array<VorlaEngine::Color>> texels = Array<VorlaEngine::Color>::New(16);
        for (int32_t i = 0; i < 16; ++i)
            texels[i] = VorlaEngine::Color(1, 1, 1, 1);
        white->SetPixels(0, 0, 4, 4, texels);
        white->Apply(false);
        VorlaEngine::Graphics::Blit(white, control->renderTexture);
        Ref<Game::ScreenBlitter> blitter = AddTo<Game::ScreenBlitter>(MakeObject("Blitter"));
        blitter->m_Material = TarnicNew<VorlaEngine::Material>(EffectShader("Vorla/Effects/Blit"));
        m_Made.push_back(blitter->m_Material->GetInstanceID());
        blitter->m_Material->set_color(VorlaEngine::Color(1, 0, 0, 1));
        gBlitter = blitter.Get();
        VorlaEngine::Camera::GetStatics().onPostRender =
            TarnicNewStaticDelegate<VorlaEngine::Camera::CameraCallback, &RenderBlitter>();
    });
    VorlaEngine::Camera::GetStatics().onPostRender = nullptr;
    Game::InGame::InGameSystem::GetStatics().control = nullptr;
    pixels = Mesa().ReadAll();
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Pixel(pixels, 2, 2));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Pixel(pixels, 32, 32));
    gBlitter->Disable();
    EXPECT_FALSE(gBlitter->get_enabled());
    gBlitter = nullptr;
}

TEST_F(ImageEffects, RendererColorTintsOneRendererThroughItsPropertyBlock)
{
    Ref<Game::RendererColor> tint;
    RunInFrame([&] {
        MakeSquareScene()->SetActive(true);
        tint = AddTo<Game::RendererColor>(m_Square);
        tint->m_Renderer = m_Square->GetComponent<VorlaEngine::MeshRenderer>();
        tint->Init();
        tint->SetColor(VorlaEngine::Color(0, 0, 1, 1));
    });
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Pixel(Mesa().ReadAll(), 32, 32));
    EXPECT_EQ(VorlaEngine::Color(0, 0, 1, 1), tint->GetColor());
    tint->SetColor(0.5f, VorlaEngine::Color(1, 1, 0, 1));
    EXPECT_TRUE(tint->IsVisible());
    Frame();
    EXPECT_EQ((std::vector<int>{255, 255, 0, 255}), Pixel(Mesa().ReadAll(), 32, 32));
    tint->SetVisible(false);
    EXPECT_FALSE(tint->IsVisible());
    Frame();
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), Pixel(Mesa().ReadAll(), 32, 32));
    // The block's native sheet goes with the block, at its collection.
    tint->m_Block = nullptr;
    tint = nullptr;
    tarnic_gc_collect();
    tarnic_gc_wait_for_pending_finalizers();
}

} // namespace
