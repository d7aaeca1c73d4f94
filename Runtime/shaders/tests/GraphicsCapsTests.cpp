#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace {

TEST(GraphicsCaps, Defaults)
{
    GraphicsCaps caps;
    EXPECT_EQ(20, caps.shaderCapsLevel);
    EXPECT_EQ(2, caps.activeTier);
    EXPECT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_TRUE(caps.textureFormatSupported[0]);
    EXPECT_TRUE(caps.textureFormatSupported[21]);
    EXPECT_FALSE(caps.textureFormatSupported[22]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[7]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[9]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[0]);
    EXPECT_EQ(-1, caps.sampleCountMasks[22]);
    EXPECT_TRUE(caps.hasBlendColorFactors);
    EXPECT_TRUE(caps.hasRenderTextures);
    EXPECT_FALSE(caps.hasDeferredShading);
    EXPECT_EQ(0u, caps.gles.level);
}

TEST(GraphicsCaps, DeferredShadingNeedsFeaturesAndMemory)
{
    GraphicsCaps caps;
    caps.shaderCapsLevel = 30;
    caps.renderTextureFormatSupported[1] = true;
    caps.deferredRequirementA = true;
    caps.hasLegacyDeferredLighting = true;
    FinishGraphicsCapsInit(caps, 400);
    EXPECT_FALSE(caps.hasDeferredShading);
    EXPECT_FALSE(caps.hasLegacyDeferredLighting);
    FinishGraphicsCapsInit(caps, 0);
    EXPECT_TRUE(caps.hasDeferredShading) << "unknown memory does not refuse";
    FinishGraphicsCapsInit(caps, 450);
    EXPECT_TRUE(caps.hasDeferredShading);
    caps.shaderCapsLevel = 25;
    FinishGraphicsCapsInit(caps, 0);
    EXPECT_FALSE(caps.hasDeferredShading);
}

TEST(GraphicsCaps, APIVersionCheck)
{
    struct Case
    {
        int renderer;
        uint32_t level, major, minor;
        const char* message;
    } cases[] = {
        {8, 1, 2, 0, ""},
        {8, 1, 1, 1, "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.1"},
        {11, 2, 0, 0, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {11, 2, 2, 0, "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {11, 2, 3, 0, ""},
        {11, 3, 3, 0, "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {11, 4, 3, 1, ""},
        {11, 7, 1, 0, ""},
        {17, 0, 3, 1, "OpenGL 3.2 is required. Your GPU (TestGPU) or OpenGL drivers only supports OpenGL 3.1"},
        {17, 0, 3, 2, ""},
        {16, 0, 0, 0, ""},
    };
    GraphicsCaps caps;
    caps.rendererString = "TestGPU";
    for (const Case& c : cases) {
        caps.gles.level = c.level;
        caps.gles.majorVersion = c.major;
        caps.gles.minorVersion = c.minor;
        EXPECT_EQ(std::string(c.message), CheckGraphicsAPIVersion(caps, c.renderer).c_str())
            << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
    }
}

TEST(GraphicsCaps, ClearingTheStrings)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.rendererString = "a";
    caps.apiString = "b";
    caps.maxTextureSize = 4096;
    ClearGraphicsCapsStrings();
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_TRUE(caps.apiString.empty());
    EXPECT_EQ(4096, caps.maxTextureSize);
    caps.ResetToDefaults();
    EXPECT_EQ(256, caps.maxTextureSize);
}

} // namespace
