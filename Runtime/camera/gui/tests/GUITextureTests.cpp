#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/camera/gui/GUITexture.h"
#include "Runtime/testing/LogCapture.h"

TEST(GUITextureGeometry, CoordinatesSnapToWholePixels)
{
    const struct
    {
        float value, snapped;
    } cases[] = {{10.4f, 10.0f}, {30.6f, 31.0f}, {10.5f, 11.0f}, {-0.7f, -1.0f}, {-0.5f, 0.0f},
                 {-0.2f, 0.0f},  {-1.6f, -2.0f}, {0.0f, 0.0f},   {63.49f, 63.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.snapped, SnapGUICoordinate(c.value)) << c.value;
}

TEST(GUITextureGeometry, APlainRectangleIsOneQuadOfTheSourceRectangle)
{
    GUIVertex v[16];
    uint16_t indices[54];
    int indexCount = 0;
    ASSERT_EQ(4, BuildGUITextureGeometry(Rectf(10.4f, 2.0f, 20.2f, 8.0f), Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0,
                                         0xff00ff00u, 1.0f, 64, 64, v, indices, indexCount));
    ASSERT_EQ(6, indexCount);
    const uint16_t expected[6] = {0, 2, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], indices[i]);
    // x0 10, x1 31, y0 2, y1 10; v t0 at y1.
    const float corners[4][4] = {
        {10, 10, 0.25f, 0.5f}, {31, 10, 0.75f, 0.5f}, {10, 2, 0.25f, 0.75f}, {31, 2, 0.75f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i][0], v[i].x);
        EXPECT_EQ(corners[i][1], v[i].y);
        EXPECT_EQ(corners[i][2], v[i].u);
        EXPECT_EQ(corners[i][3], v[i].v);
        EXPECT_EQ(0.0f, v[i].z);
        EXPECT_EQ(0xff00ff00u, v[i].color);
    }
}

TEST(GUITextureGeometry, ANineSliceScalesItsBordersIntoTextureCoordinates)
{
    GUIVertex v[16];
    uint16_t indices[54];
    int indexCount = 0;
    ASSERT_EQ(16, BuildGUITextureGeometry(Rectf(0, 0, 100, 50), Rectf(0.5f, 0, 0.5f, 1), 4, 8, 2, 6, 0u, 1.0f, 64, 32,
                                          v, indices, indexCount));
    ASSERT_EQ(54, indexCount);
    const float xs[4] = {0, 4, 92, 100}, ys[4] = {50, 44, 2, 0};
    const float us[4] = {0.5f, 0.5f + 0.0625f, 1.0f - 0.125f, 1.0f};
    const float vs[4] = {0.0f, 6.0f / 32.0f, 1.0f - 2.0f / 32.0f, 1.0f};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const GUIVertex& vertex = v[r * 4 + c];
            EXPECT_EQ(xs[c], vertex.x);
            EXPECT_EQ(ys[r], vertex.y);
            EXPECT_FLOAT_EQ(us[c], vertex.u);
            EXPECT_FLOAT_EQ(vs[r], vertex.v);
        }
    }
    // The centre cell (row 1, column 1) and the last.
    const uint16_t centre[6] = {5, 9, 6, 6, 9, 10};
    const uint16_t last[6] = {10, 14, 11, 11, 14, 15};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(centre[i], indices[4 * 6 + i]);
        EXPECT_EQ(last[i], indices[8 * 6 + i]);
    }

    // Pixel scale 2 doubles the borders in texture coordinates only.
    BuildGUITextureGeometry(Rectf(0, 0, 100, 50), Rectf(0, 0, 1, 1), 4, 0, 0, 0, 0u, 2.0f, 64, 64, v, indices,
                            indexCount);
    EXPECT_EQ(4.0f, v[1].x);
    EXPECT_FLOAT_EQ(0.125f, v[1].u);
}

TEST(GUITextureDraw, ANullTextureIsReportedAndDrawsNothing)
{
    LogCapture log;
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, 0xffffffffu, nullptr);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("DrawGUITexture: texture is null", log.messages[0]);
}
