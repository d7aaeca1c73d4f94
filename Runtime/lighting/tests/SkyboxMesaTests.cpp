// Skyboxes on the OpenGL ES device under Mesa: the render settings' skybox drawn by a camera
// clearing to the sky, through the player loop; the pixels are read back.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/tests/SkyMesaSupport.h"

namespace {

const std::vector<ColorRGBA> kFaceColours = {
    ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 1, 0, 1), ColorRGBA(0, 0, 1, 1),
    ColorRGBA(1, 1, 0, 1), ColorRGBA(1, 0, 1, 1), ColorRGBA(0, 1, 1, 1),
};
const std::vector<int> kRed = {255, 0, 0}, kYellow = {255, 255, 0}, kWhite = {255, 255, 255};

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
    EXPECT_EQ(Pixel(pixels, 32, 32), kWhite);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {61, 61}, {2, 61}, {61, 2}, {32, 50}})
        EXPECT_EQ(Pixel(pixels, x, y), kRed) << x << ", " << y;

    m_Camera->GetGameObject().GetTransform()->SetRotation(
        Quaternionf::FromToRotation(Vector3f(0, 0, 1), Vector3f(-1, 0, 0)));
    pixels = RenderFrame();
    EXPECT_EQ(Pixel(pixels, 32, 32), kYellow);
    EXPECT_EQ(Pixel(pixels, 10, 32), kYellow);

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
