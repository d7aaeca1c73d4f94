// Render textures on the recording device with capabilities for every path: render
// textures up to 2048, every format, cube targets, 2 and 4 samples, native depth
// textures, readable depth buffers and mip-mapped targets.
#pragma once

#include <string>

#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/tests/RecordingTextureFixture.h"

struct RenderTextureTestAccess
{
    static void SetStored(RenderTexture& texture, int width, int height, int antiAliasing, int dimension)
    {
        texture.m_Width = width;
        texture.m_Height = height;
        texture.m_AntiAliasing = antiAliasing;
        texture.m_Dimension = dimension;
    }
};

class RenderTextureTest : public RecordingTextureTest
{
protected:
    void SetUp() override
    {
        RecordingTextureTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.hasRenderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        caps.hasCubeRenderTextures = true;
        caps.hasMultiSample = true;
        caps.hasMultiSampleAutoResolve = false;
        caps.hasNativeDepthTexture = true;
        caps.hasNativeShadowMap = true;
        caps.hasReadableDepthBuffer = true;
        caps.forbidDepthBufferSampling = false;
        caps.hasMipMappedRenderTextures = true;
        caps.usesOpenGLTextureCoords = true;
        for (int i = 0; i < kRenderTextureFormatCount; ++i) {
            caps.renderTextureFormatSupported[i] = true;
            caps.sampleCountMasks[i] = caps.sampleCountMasksSRGB[i] = (1 << 1) | (1 << 2) | (1 << 4);
        }
        for (int i = 0; i < kDepthFormatCount; ++i)
            caps.depthSampleCountMasks[i] = (1 << 1) | (1 << 2) | (1 << 4);
        RenderTexture::SetActive(nullptr);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        RecordingTextureTest::TearDown();
    }

    RenderTexture& Make(int width, int height)
    {
        RenderTexture& texture = *New<RenderTexture>();
        texture.AwakeAfterLoad(4);
        texture.SetWidth(width);
        texture.SetHeight(height);
        return texture;
    }
};
