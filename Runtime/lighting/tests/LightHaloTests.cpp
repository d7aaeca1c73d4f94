// The halo geometry: which halos a camera draws, how they fade near the camera and the
// strip each one becomes.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/lighting/LightHalos.h"

namespace {

HaloManager::Halo MakeHalo(const Vector3f& position, float size, uint32_t layerMask = 1u, int32_t handle = 1)
{
    return HaloManager::Halo{position, ColorRGBA32(200, 100, 40, 255), size, handle, layerMask};
}

// A camera at the origin looking down -z (camera space is world space).
const Matrix4x4f kIdentity;

} // namespace

TEST(LightHaloColor, FadesFromAlmostBlackAtOneSizeToFullColourAtTwoSizes)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    struct Case
    {
        float depth;
        int expected; // each channel of white at size 2
    } cases[] = {
        {-2.0f, 0},                 // at -size: k = 1, (255 * 1) >> 8
        {-2.0f - 2.0f / 255.0f, 1}, // one step further: k = 2
        {-3.0f, 128},               // half way: k = 129
        {-4.0f, 255},               // at -2 size the colour as stored
        {-10.0f, 255},              // and beyond
    };
    for (const Case& c : cases) {
        const ColorRGBA32 faded = HaloColorAtDepth(white, c.depth, 2.0f, false);
        EXPECT_EQ(c.expected, faded.r) << "depth " << c.depth;
        EXPECT_EQ(c.expected, faded.a) << "depth " << c.depth;
    }
    // In linear space the faded colour is converted, alpha unchanged.
    const ColorRGBA32 linear = HaloColorAtDepth(ColorRGBA32(128, 255, 0, 77), -8.0f, 2.0f, true);
    EXPECT_EQ(static_cast<int>(std::floor(GammaToLinearSpace(128.0f / 255.0f) * 255.0f + 0.5f)), linear.r);
    EXPECT_EQ(255, linear.g);
    EXPECT_EQ(0, linear.b);
    EXPECT_EQ(77, linear.a);
}

TEST(LightHaloBlocks, OnlyHalosInFrontOnSeenLayersAreGathered)
{
    dynamic_array<HaloManager::Halo> halos(kMemLabelTempAlloc);
    halos.push_back(MakeHalo(Vector3f(0, 0, -1.0f), 1.0f, 1u, 1));      // exactly at -size: drawn
    halos.push_back(MakeHalo(Vector3f(0, 0, -0.99f), 1.0f, 1u, 2));     // nearer than its size
    halos.push_back(MakeHalo(Vector3f(0, 0, 5.0f), 1.0f, 1u, 3));       // behind the camera
    halos.push_back(MakeHalo(Vector3f(0, 0, -5.0f), 1.0f, 1u << 4, 4)); // a layer the camera does not see
    halos.push_back(MakeHalo(Vector3f(1, 2, -5.0f), 1.0f, 1u << 3, 5));
    dynamic_array<HaloBlock> blocks(kMemLabelTempAlloc);
    GatherHaloBlocks(halos, kIdentity, ~(1u << 4), false, blocks);
    ASSERT_EQ(1u, blocks.size());
    ASSERT_EQ(2, blocks[0].count);
    EXPECT_EQ(1, blocks[0].halos[0].handle);
    EXPECT_EQ(5, blocks[0].halos[1].handle);
    EXPECT_FLOAT_EQ(-1.0f, blocks[0].depths[0]);
    EXPECT_FLOAT_EQ(-5.0f, blocks[0].depths[1]);

    // The camera's position comes from the inverse of world-to-camera.
    Matrix4x4f worldToCamera;
    worldToCamera.SetTranslate(Vector3f(-3, 0, 0)); // camera at x = 3
    GatherHaloBlocks(halos, worldToCamera, ~0u, false, blocks);
    ASSERT_EQ(1u, blocks.size());
    EXPECT_FLOAT_EQ(3.0f, blocks[0].cameraPosition.x);
}

TEST(LightHaloBlocks, SixtyFiveHalosMakeTwoBlocks)
{
    dynamic_array<HaloManager::Halo> halos(kMemLabelTempAlloc);
    for (int i = 0; i < 65; ++i)
        halos.push_back(MakeHalo(Vector3f(0, 0, -10.0f - i), 1.0f, 1u, i + 1));
    dynamic_array<HaloBlock> blocks(kMemLabelTempAlloc);
    GatherHaloBlocks(halos, kIdentity, ~0u, false, blocks);
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(64, blocks[0].count);
    EXPECT_EQ(1, blocks[1].count);
    EXPECT_EQ(65, blocks[1].halos[0].handle);
    halos.resize_uninitialized(64);
    GatherHaloBlocks(halos, kIdentity, ~0u, false, blocks);
    EXPECT_EQ(1u, blocks.size());
}

TEST(LightHaloGeometry, EachHaloIsAClosedFanFacingTheCamera)
{
    const HaloManager::Halo halo = MakeHalo(Vector3f(0, 0, -10.0f), 2.0f);
    HaloVertex v[kHaloVerticesPerHalo];
    WriteHaloVertices(halo, -10.0f, Vector3f(0, 0, 0), false, v);
    // The centre sits a third of the size behind the halo's position, away from the camera.
    const int centres[] = {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20};
    for (int i : centres) {
        EXPECT_NEAR(0.0f, v[i].x, 1e-5f) << i;
        EXPECT_NEAR(0.0f, v[i].y, 1e-5f) << i;
        EXPECT_NEAR(-10.0f - 0.666f, v[i].z, 1e-4f) << i;
        EXPECT_FLOAT_EQ(0.5f, v[i].u);
        EXPECT_FLOAT_EQ(0.5f, v[i].v);
    }
    // Rim points R0..R7 then R0 again, in the plane of the halo, with their uvs. Looking
    // towards the camera along +z with up hint +y, right is +x.
    struct Rim
    {
        int index;
        float u, v;
    } rims[] = {{2, 0, 0.5f}, {4, 0, 0},     {6, 0.5f, 0}, {8, 1, 0},    {10, 1, 0.5f},
                {12, 1, 1},   {14, 0.5f, 1}, {16, 0, 1},   {18, 0, 0.5f}};
    for (const Rim& r : rims) {
        EXPECT_FLOAT_EQ(-10.0f, v[r.index].z) << r.index;
        EXPECT_FLOAT_EQ(r.u, v[r.index].u) << r.index;
        EXPECT_FLOAT_EQ(r.v, v[r.index].v) << r.index;
        // Corners lie a size away in both axes, edge midpoints in one.
        const float du = (r.u - 0.5f) * 2.0f, dv = (r.v - 0.5f) * 2.0f;
        EXPECT_NEAR(2.0f * du, v[r.index].x, 1e-5f) << r.index;
        EXPECT_NEAR(2.0f * dv, v[r.index].y, 1e-5f) << r.index;
    }
    EXPECT_EQ(v[2].x, v[18].x); // closed back to R0
    for (const HaloVertex& vertex : v)
        EXPECT_EQ(200, vertex.color.r);
}
