// Skyboxes on the OpenGL ES device under Mesa: the render settings' skybox drawn by a camera
// clearing to the sky, through the player loop; the pixels are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/SphericalHarmonicsParams.h"
#include "Runtime/lighting/tests/SkyMesaSupport.h"

namespace {

const std::vector<ColorRGBA> kFaceColours = {
    ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 1, 0, 1), ColorRGBA(0, 0, 1, 1),
    ColorRGBA(1, 1, 0, 1), ColorRGBA(1, 0, 1, 1), ColorRGBA(0, 1, 1, 1),
};
const std::vector<int> kSkyRed = {255, 0, 0}, kSkyYellow = {255, 255, 0}, kSkyWhite = {255, 255, 255};

using SkyboxOnMesa = SkyOnMesa;

} // namespace

TEST_F(SkyboxOnMesa, TheBoxShowsFaceZeroAlongPlusZAndFaceThreeAlongMinusXBehindOpaqueGeometry)
{
    Material* sky = SixFaceSky(kFaceColours);
    ASSERT_NE(nullptr, sky);
    m_Settings->SetSkybox(sky);
    // Far beyond the far clip the sky still covers everything.
    m_Camera->SetFar(50.0f);
    Quad(FlatColour(ColorRGBA(1, 1, 1, 1)), Vector3f(0, 0, 10), 1.0f);

    std::vector<uint8_t> pixels = RenderFrame();
    EXPECT_EQ(Pixel(pixels, 32, 32), kSkyWhite);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {61, 61}, {2, 61}, {61, 2}, {32, 50}})
        EXPECT_EQ(Pixel(pixels, x, y), kSkyRed) << x << ", " << y;

    m_Camera->GetGameObject().GetTransform()->SetRotation(
        Quaternionf::FromToRotation(Vector3f(0, 0, 1), Vector3f(-1, 0, 0)));
    pixels = RenderFrame();
    EXPECT_EQ(Pixel(pixels, 32, 32), kSkyYellow);
    EXPECT_EQ(Pixel(pixels, 10, 32), kSkyYellow);

    // Without the skybox clear the camera's background shows instead.
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    EXPECT_EQ(Pixel(RenderFrame(), 32, 32), (std::vector<int>{0, 0, 0}));
}

TEST_F(SkyboxOnMesa, ASphereSkyShadingByDirectionIsLighterAtTheTopThanAtTheBottom)
{
    Material* sky = ProgramMaterial({kDirectionSkyProgram}, "ZWrite Off Cull Off");
    ASSERT_NE(nullptr, sky);
    m_Settings->SetSkybox(sky);
    const std::vector<uint8_t> pixels = RenderFrame();
    const int top = Pixel(pixels, 32, 62)[0], middle = Pixel(pixels, 32, 32)[0], bottom = Pixel(pixels, 32, 1)[0];
    EXPECT_GT(top, middle + 20);
    EXPECT_GT(middle, bottom + 20);
    EXPECT_NEAR(128, middle, 3);
}

TEST_F(SkyboxOnMesa, ASkyReadsTheAmbientProbeOfTheRenderSettings)
{
    // The constant terms of the red, green and blue ambient vectors.
    Material* sky = ProgramMaterial(
        {PositionOnlyProgram("uniform highp vec4 vorla_SHAr;\nuniform highp vec4 vorla_SHAg;\n"
                             "uniform highp vec4 vorla_SHAb;\nout lowp vec4 color;\n"
                             "void main() { color = vec4(vorla_SHAr.w, vorla_SHAg.w, vorla_SHAb.w, 1.0); }\n")},
        "ZWrite Off Cull Off");
    ASSERT_NE(nullptr, sky);
    m_Settings->SetSkybox(sky);
    // A flat ambient colour.
    m_Settings->SetAmbientMode(3);
    const ColorRGBA ambient(1.0f, 0.5f, 0.0f, 1.0f);
    m_Settings->SetAmbientColors(ambient, ambient, ambient);
    m_Settings->ComputeAmbientProbe();
    Vector4f vectors[kSphericalHarmonicsVectorCount];
    ComputeSphericalHarmonicsVectors(m_Settings->GetAmbientProbeInUse().sh, vectors);
    const std::vector<int> pixel = Pixel(RenderFrame(), 32, 32);
    const float expected[3] = {vectors[0].w, vectors[1].w, vectors[2].w};
    EXPECT_GT(expected[0], expected[1]);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(std::min(expected[c], 1.0f) * 255.0f, pixel[static_cast<size_t>(c)], 1.5f) << c;
}
